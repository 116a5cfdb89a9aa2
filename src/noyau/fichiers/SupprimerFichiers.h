// Suppression des fichiers d'un dossier qui correspondent à un motif générique.
#pragma once

#include <QList>
#include <QString>

namespace noyau {

// Un fichier que la suppression par motif n'a pu effacer.
struct EchecSuppression {
    QString chemin;
    QString raison;  // donnée par le système, vide si inconnue

    // « Impossible de supprimer le fichier : » suivi du chemin, la raison à la ligne.
    QString texte() const;
};

// Supprime chaque fichier ordinaire de `dossier` (sans les sous-dossiers) dont le nom
// correspond à `motif`, et rend ceux qui n'ont pu l'être, dans l'ordre ; un échec n'arrête pas
// les suivants. Comme sous Windows, un fichier en lecture seule n'est pas supprimé.
QList<EchecSuppression> supprimerFichiersSelonMotif(const QString& dossier, const QString& motif);

}  // namespace noyau
