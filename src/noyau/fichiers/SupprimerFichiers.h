// Suppression des fichiers d'un dossier qui correspondent à un motif générique.
#pragma once

#include <QString>

namespace noyau {

// Supprime chaque fichier ordinaire de `dossier` (sans les sous-dossiers) dont le nom
// correspond à `motif` ; chaque échec est signalé par une boîte simple, puis on continue.
// Comme sous Windows, un fichier en lecture seule n'est pas supprimé.
void SupprimerFichiers(const QString& dossier, const QString& motif);

}  // namespace noyau
