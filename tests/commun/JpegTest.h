// Images JPEG des tests, encodées par libjpeg : le module JPEG de Qt n'est pas toujours là
// (la construction Windows ne l'a pas, le programme décodant ses JPEG lui-même).
#pragma once

#include <QByteArray>
#include <QImage>

// Octets JPEG de l'image (qualité 0 à 100) ; vide si l'encodage échoue.
QByteArray enJpeg(const QImage& image, int qualite = 95);
