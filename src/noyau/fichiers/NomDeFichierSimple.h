// Nom de fichier venu du serveur de mise à jour : accepté seulement s'il ne désigne qu'un fichier
// du dossier où on l'écrit.
#pragma once

#include <QString>

namespace noyau {

// Vrai pour un nom simple : ni vide, ni « . » ou « .. », sans séparateur de dossier, 255 caractères
// au plus, et que Windows lit tel qu'il est écrit (voir refusComposanteWindows).
bool estNomDeFichierSimple(const QString& nom);

// Pourquoi Windows lirait autrement cette composante d'un chemin (ni vide, ni « . » ou « .. ») :
// caractère de contrôle ou interdit (« : » désignerait un lecteur ou un flux de données), blanc ou
// point final (Windows les ôte), nom de périphérique (CON, PRN, AUX, NUL, COM0 à COM9, LPT0 à LPT9,
// COM¹ à COM³, LPT¹ à LPT³, CONIN$, CONOUT$), avec ou sans extension, une fois ôtés les blancs qui
// l'entourent, comme le fait Windows. Vide si elle est lue telle quelle.
QString refusComposanteWindows(const QString& composante);

}  // namespace noyau
