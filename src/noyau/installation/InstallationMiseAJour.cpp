/*
 * Carries a downloaded update through its stages, leaving the file work to free functions and
 * keeping the journal, the error texts and the version between calls. ListesAcceptees must run
 * before the later stages, since it reads m_version and starts the journal they write to. From
 * ArchivesIntactes on, a stage that returns false has marked the journal and replaced m_echecs, so
 * the caller stops there. EnregistrerVersion and then EffacerListes close a run whose stages all
 * succeeded.
 */
#include "noyau/installation/InstallationMiseAJour.h"

#include "noyau/commun/Erreur.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/FichierPresent.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/installation/ArchiveMiseAJour.h"
#include "noyau/installation/TraiterDossiers.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/reglages/Reglages.h"

#include <QFile>

namespace noyau {

namespace {

const QString EchecDesFichiers =
    QStringLiteral("Une erreur est survenue lors de la tentative de modification de fichiers. La mise à jour a échouée!");

}  // namespace

// Members are initialised in the order the class declares them, so m_telechargement must stay
// declared ahead of m_journal, which is built from it.
InstallationMiseAJour::InstallationMiseAJour(Reglages& reglages, Extracteur extraire)
    : m_reglages(reglages),
      m_extraire(std::move(extraire)),
      m_telechargement(dossierApplication() + QStringLiteral("DOWNLOAD\\")),
      m_journal(m_telechargement)
{
}

Extracteur InstallationMiseAJour::extraireToutOuRien()
{
    // The percentage is dropped: each change only serves as a moment to pump the interface.
    return [](const QString& archive, const QString& destination, QString& raison) {
        return ExtraireArchiveDeMiseAJour(archive, destination, raison, [](int) { horloge().pomper(); });
    };
}

bool InstallationMiseAJour::EnAttente()
{
    return fichierExiste(dossierApplication() + QStringLiteral("Download\\AFaire.maj")) ||
           JournalInstallation::present(dossierApplication() + QStringLiteral("DOWNLOAD\\"));
}

QList<EchecSuppression> InstallationMiseAJour::EffacerMarqueurs()
{
    return supprimerFichiersSelonMotif(dossierApplication(), QStringLiteral("*.maj"));
}

bool InstallationMiseAJour::ListesPresentes()
{
    if (FichierPresent(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD")))
        return true;
    m_journal.supprimer();  // sans liste, il n'y a rien à reprendre
    return false;
}

bool InstallationMiseAJour::ListesAcceptees()
{
    const QString refus = refusDesListesSignees(m_telechargement, m_reglages.FichierEnLigne, m_reglages.VersionInstallee);
    if (!refus.isEmpty()) {
        for (const QString& nom : {QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI"), QStringLiteral("AFaire.maj"),
                                   QStringLiteral("SELECTION.INI"), m_reglages.FichierEnLigne}) {
            // Only FichierEnLigne can fail this test: it comes from the settings, and a value
            // holding a path must not lead the deletion out of the download folder.
            if (!estNomDeFichierSimple(nom))
                continue;
            QFile::remove(resoudre(m_telechargement + nom));
            QFile::remove(resoudre(m_telechargement + nom + QStringLiteral(".minisig")));
        }
        // A journal left here would keep EnAttente true at the next start, even with AFaire.maj
        // gone.
        m_journal.supprimer();
        m_echecs = {refus};
        return false;
    }
    // Lue avant les étapes ; la liste reste jusqu'à ce que la version soit enregistrée.
    m_version = versionDeLaListe(m_telechargement + QStringLiteral("FICHIERS.INI"));
    m_journal.commencer({QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI")});
    return true;
}

bool InstallationMiseAJour::ArchivesIntactes()
{
    const QString refus = RefusDesArchives(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"));
    if (refus.isEmpty())
        return true;
    m_journal.noterEchec();
    m_echecs = {refus, EchecDesFichiers};
    return false;
}

bool InstallationMiseAJour::TraiterDossiers(RapportInstallation& rapport, AttenteSuppression& attente)
{
    // The noyau:: prefix reaches the free function; without it the name would resolve to this
    // method.
    if (noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente, &m_journal))
        return true;
    m_journal.noterEchec();
    m_echecs = {QStringLiteral("Une erreur est survenue lors de la tentative de modification de dossiers/suppression de fichiers. "
                               "La mise à jour a échouée!")};
    return false;
}

bool InstallationMiseAJour::InstallerFichiers(RapportInstallation& rapport)
{
    bool installes = false;
    try {
        installes = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, m_extraire, &m_journal,
                                             &m_programmeRemplace);
    } catch (const Erreur&) {
        // An exception skips the failure branch below, so the journal is marked here; m_echecs
        // keeps its old content and the text travels in the Erreur.
        m_journal.noterEchec();
        throw;
    }
    if (installes)
        return true;
    m_journal.noterEchec();
    m_echecs = {EchecDesFichiers};
    return false;
}

void InstallationMiseAJour::EnregistrerVersion()
{
    // Les fichiers installés sont sur le disque avant la version qui les annonce.
    m_journal.valider();
    // If saving throws, noterVersion is not reached, so the journal never claims a version that
    // was not written.
    if (m_version.isEmpty())
        m_reglages.relireVersionInstallee();
    else if (!m_reglages.enregistrerVersionInstallee(m_version))
        throw Erreur(QStringLiteral("Impossible d'écrire dans ") + Reglages::fichier());
    // Les listes restent jusqu'ici : un arrêt avant cette ligne refait la fin avec la même version.
    m_journal.noterVersion();
}

QList<EchecSuppression> InstallationMiseAJour::EffacerListes()
{
    QList<EchecSuppression> echecs = supprimerFichiersSelonMotif(dossierApplication() + QStringLiteral("\\DOWNLOAD"), QStringLiteral("*.ini"));
    // Les signatures des listes partent avec elles.
    echecs += supprimerFichiersSelonMotif(dossierApplication() + QStringLiteral("\\DOWNLOAD"), QStringLiteral("*.ini.minisig"));
    // Last, so that a stop during the deletions leaves a journal for EnAttente to find. It goes
    // even if some lists remain, and those are returned to the caller.
    m_journal.supprimer();
    return echecs;
}

}  // namespace noyau
