/*
 * Lists the entries of one folder that match a pattern, tries to delete each one that is not
 * itself a folder, and hands back the failures with their reasons for the caller to display.
 */
#include "noyau/fichiers/SupprimerFichiers.h"

#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/Profil.h"

#include "plateforme/Plateforme.h"

namespace noyau {

QString EchecSuppression::texte() const
{
    return QStringLiteral("Impossible de supprimer le fichier : ") + chemin + (raison.isEmpty() ? QString() : QLatin1Char('\n') + raison);
}

QList<EchecSuppression> supprimerFichiersSelonMotif(const QString& dossier, const QString& motif)
{
    QList<EchecSuppression> echecs;
    const QString dossierCourt = texteCourt(dossier);
    const auto entrees = plateforme::lister(dossierCourt.toStdString(), texteCourt(motif).toStdString());
    for (const plateforme::EntreeDossier& entree : entrees) {
        if (entree.attributs & plateforme::AttributDossier)
            continue;
        // Built from the shortened folder, not from the argument, so the file deleted sits in the
        // folder that was listed.
        const QString chemin = dossierCourt + QLatin1Char('\\') + QString::fromStdString(entree.nom);
        QString raison;
        if (!supprimerFichier(chemin, &raison))
            echecs.append({chemin, raison});
    }
    return echecs;
}

}  // namespace noyau
