#include "ChargerImage.h"

#include "noyau/Fichiers.h"
#include "noyau/ImageJpeg.h"

#include <QFile>

namespace interface {

QImage ChargerImage(const QString& chemin)
{
    if (!noyau::fichierExiste(chemin))
        return QImage();
    QFile fichier(noyau::resoudre(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray octets = fichier.readAll();
    return noyau::estJpeg(octets) ? noyau::decoderImageJpeg(octets) : QImage::fromData(octets);
}

}  // namespace interface
