// Nom de fichier venu du serveur de mise à jour : accepté seulement s'il ne désigne qu'un fichier
// du dossier où on l'écrit.
#pragma once

#include <QString>

namespace noyau {

// Vrai pour un nom simple : ni vide, ni « . » ou « .. », sans séparateur de dossier, lecteur,
// caractère de contrôle ni caractère interdit par Windows, sans blanc ni point final, pas un nom
// réservé de périphérique (CON, NUL, COM1...), 255 caractères au plus.
bool estNomDeFichierSimple(const QString& nom);

}  // namespace noyau
