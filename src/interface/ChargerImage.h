// Chargement des images que les habillages prennent dans le dossier de l'application.
#pragma once

#include <QImage>
#include <QString>

namespace interface {

// Image d'un fichier JPEG (décodé par libjpeg) ou d'un autre format lisible par Qt (BMP...) ;
// image nulle si le fichier manque, est un dossier ou ne se lit pas.
QImage ChargerImage(const QString& chemin);

}  // namespace interface
