// Décodage d'une image JPEG en QImage par l'API libjpeg de libjpeg-turbo.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace interface {

// Vrai si les octets commencent par la signature d'un fichier JPEG.
bool estJpeg(QByteArrayView octets);

// Image décodée (QImage::Format_RGB32, celui de l'affichage) ; image nulle si les données ne forment pas un JPEG lisible.
// Les avertissements de la bibliothèque (données corrompues en fin d'image...) ne font pas échouer.
QImage decoderImageJpeg(QByteArrayView octets);

}  // namespace interface
