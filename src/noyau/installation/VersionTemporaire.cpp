#include "noyau/installation/VersionTemporaire.h"

#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/reglages/Reglages.h"

#include <QFile>

namespace noyau {

void SupprimerVersionTemporaire(Reglages& reglages)
{
    if (reglages.SUPPRIMERDOSSIER != 1)
        return;
    const QString lecteur = texteCourt(lecteurDuProgramme());
    if (lecteur == lecteurSysteme())
        return;
    if (!estNomDeFichierSimple(reglages.DossierSUPPRIMER) || !estNomDeFichierSimple(reglages.FichierSUPPRIMER))
        return;
    const QString dossier = texteCourt(lecteur + QLatin1Char('\\') + reglages.DossierSUPPRIMER);
    const QString lanceur = texteCourt(lecteur + QLatin1Char('\\') + reglages.FichierSUPPRIMER);
    if (!dossierExiste(dossier))
        return;
    dialogues().message(TypeBoite::Information, Boutons::Ok,
                        QStringLiteral("Une version temporaire du logiciel a été détectée sur votre clé. Elle est inutile "
                                       "et va être supprimée. Votre version principale ne sera pas effacée. Veuillez "
                                       "cliquer sur [Ok] afin de procéder à sa suppression."));
    if (fichierExiste(lanceur))
        QFile::remove(resoudre(lanceur));
    if (effacerDossier(dossier)) {
        dialogues().message(TypeBoite::Information, Boutons::Ok,
                            QStringLiteral("La suppression de la version temporaire est terminée ! Poursuite du "
                                           "chargement du tableau de bord."));
        reglages.SUPPRIMERDOSSIER = 0;
    } else {
        dialogues().message(TypeBoite::Information, Boutons::Ok,
                            QStringLiteral("La suppression de la version temporaire ne s'est pas terminée normalement ! "
                                           "Le tableau de bord essaiera lors de son prochain lancement !"));
        reglages.SUPPRIMERDOSSIER = 1;
    }
}

}  // namespace noyau
