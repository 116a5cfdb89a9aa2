/*
 * Finds a leftover folder and its launcher at the root of the program's drive and removes them on
 * request. detectee() builds an object only when its checks pass, so supprimer() starts from two
 * paths already joined to the drive. Both share the SUPPRIMERDOSSIER flag: the first reads it, the
 * second writes the outcome back to it.
 */
#include "noyau/installation/VersionTemporaire.h"

#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/reglages/Reglages.h"

#include <QFile>

namespace noyau {

std::optional<VersionTemporaire> VersionTemporaire::detectee(const Reglages& reglages)
{
    if (reglages.SUPPRIMERDOSSIER != 1)
        return std::nullopt;
    const QString lecteur = texteCourt(lecteurDuProgramme());
    if (lecteur == lecteurSysteme())
        return std::nullopt;
    if (!estNomDeFichierSimple(reglages.DossierSUPPRIMER) || !estNomDeFichierSimple(reglages.FichierSUPPRIMER))
        return std::nullopt;
    const QString dossier = texteCourt(lecteur + QLatin1Char('\\') + reglages.DossierSUPPRIMER);
    if (!dossierExiste(dossier))
        return std::nullopt;
    return VersionTemporaire(dossier, texteCourt(lecteur + QLatin1Char('\\') + reglages.FichierSUPPRIMER));
}

QString VersionTemporaire::avis()
{
    return QStringLiteral("Une version temporaire du logiciel a été détectée sur votre clé. Elle est inutile "
                          "et va être supprimée. Votre version principale ne sera pas effacée. Veuillez "
                          "cliquer sur [Ok] afin de procéder à sa suppression.");
}

QString VersionTemporaire::supprimer(Reglages& reglages) const
{
    // The path was joined with a backslash, Windows style, so it goes through resoudre() before
    // QFile uses it.
    if (fichierExiste(m_lanceur))
        QFile::remove(resoudre(m_lanceur));
    // The folder alone decides the outcome: 0 makes detectee() stop at its first test, 1 lets it
    // go on to the others.
    if (effacerDossier(m_dossier)) {
        reglages.SUPPRIMERDOSSIER = 0;
        return QStringLiteral("La suppression de la version temporaire est terminée ! Poursuite du "
                              "chargement du tableau de bord.");
    }
    reglages.SUPPRIMERDOSSIER = 1;
    return QStringLiteral("La suppression de la version temporaire ne s'est pas terminée normalement ! "
                          "Le tableau de bord essaiera lors de son prochain lancement !");
}

}  // namespace noyau
