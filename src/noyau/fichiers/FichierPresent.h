// Présence d'un fichier dans un dossier de l'application (une mise à jour attend-elle ?).
#pragma once

#include <QString>

namespace noyau {

// Vrai si le fichier dossier de l'application + `nomDossier` + « \ » + `nomFichier` existe.
bool FichierPresent(const QString& nomFichier, const QString& nomDossier);

}  // namespace noyau
