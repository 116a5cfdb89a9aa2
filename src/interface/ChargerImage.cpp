/*
 * Reads the whole image file into memory and picks the decoder from its first bytes, so the file
 * extension plays no part.
 */
#include "ChargerImage.h"

#include "ImageJpeg.h"

#include "noyau/fichiers/Fichiers.h"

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
    return interface::estJpeg(octets) ? interface::decoderImageJpeg(octets) : QImage::fromData(octets);
}

}  // namespace interface
