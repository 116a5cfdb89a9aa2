// Installation au démarrage sans fenêtre : les étapes du service dans l'ordre de la fenêtre,
// journal, version enregistrée, ménage, reprise pendant le ménage et échecs.
#include "FichiersTest.h"
#include "InstallationTest.h"

#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/installation/InstallationMiseAJour.h"
#include "noyau/installation/JournalInstallation.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/reglages/Reglages.h"

#include <QDir>
#include <QTest>

namespace {

// Passed to each InstallationMiseAJour built here. It reports success without copying anything, so
// the content found in htdocs/a.txt does not come from it.
bool copier(const QString&, const QString&, QString&) { return true; }

}  // namespace

// Drives the installation service through real files in the test folders. Each test prepares
// config.ini and the download folder, then calls the steps in order: lists present, lists
// accepted, folders, files, version, cleanup. Results are checked on disk, in m_reglages and in
// the recorded dialog boxes.
class TestInstallationMiseAJour : public QObject, private EnvironnementInstallation {
    Q_OBJECT

private:
    void ecrireConfig(const char* texte) { ecrireOctets(A() + QStringLiteral("config.ini"), ini(texte)); }

    QString versionEnregistree() const
    {
        // Opens config.ini afresh on each call instead of trusting m_reglages, so the tests can
        // tell what was written from what is only in memory. A missing entry gives an empty
        // string.
        return noyau::Profil(A() + QStringLiteral("config.ini")).lire(QStringLiteral("VERSION"), QStringLiteral("VersionInstallee"), QString());
    }

    // Sorted by name, so the result can be compared directly with a fixed list.
    QStringList telecharges() const { return QDir(telechargement()).entryList(QDir::Files, QDir::Name); }

    // Une mise à jour qui attend : une opération sur les dossiers et un fichier.
    void preparerMiseAJour(const char* fichiers = "[AFaire.maj]|Version=1.80|[a.txt]|Destination=htdocs|nouveaunom=a.txt|")
    {
        // The installed version starts at 1.70 and the default list announces 1.80; tests tell
        // success from failure by which of the two config.ini holds at the end.
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        creerArbre(telechargement(), {QStringLiteral("AFaire.maj"), QStringLiteral("a.txt=neuf")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[htdocs]|Operation=1|"));
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini(fichiers));
    }

    // Shared with the service, which updates VersionInstallee in it; init() replaces it so that no
    // value passes from one test to the next.
    noyau::Reglages m_reglages;

private slots:
    // Set once for the whole class. The lists written by preparerMiseAJour() have no .minisig
    // beside them, and the tests expect ListesAcceptees() to return true for them.
    void initTestCase() { noyau::definirClesDeConfiance(QStringList()); }

    void init()
    {
        preparerInstallation();
        m_reglages = noyau::Reglages();
        m_reglages.FichierEnLigne = QStringLiteral("ondrel.ini");
    }

    void cleanup() { libererInstallation(); }

    void etapesDansLOrdre()
    {
        preparerMiseAJour();
        m_reglages.relireVersionInstallee();
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        QVERIFY(!installation.VersionDejaEnregistree());
        QVERIFY(installation.ListesPresentes());
        QVERIFY(installation.ListesAcceptees());
        QCOMPARE(installation.Version(), QStringLiteral("1.80"));
        // The journal must already be on disk once the lists are accepted, before any folder or
        // file step runs.
        QVERIFY(noyau::JournalInstallation::present(telechargement()));
        RapportFactice rapport;
        AttenteFactice attente;
        // Folders go before files: the file entry is destined for htdocs, which is also the
        // subject of the folder operation.
        QVERIFY(installation.TraiterDossiers(rapport, attente));
        QVERIFY(installation.InstallerFichiers(rapport));
        QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/a.txt")), QByteArray("neuf"));
        // Les listes restent jusqu'à la version : un arrêt avant refait la fin avec la même version.
        QCOMPARE(versionEnregistree(), QStringLiteral("1.70"));
        QVERIFY(telecharges().contains(QStringLiteral("FICHIERS.INI")));
        installation.EnregistrerVersion();
        QCOMPARE(versionEnregistree(), QStringLiteral("1.80"));
        // The version must reach both config.ini and the settings in memory.
        QCOMPARE(m_reglages.VersionInstallee, QStringLiteral("1.80"));

        // Arrêt pendant le ménage : le démarrage suivant n'a plus qu'à le finir.
        noyau::InstallationMiseAJour reprise(m_reglages, copier);
        // ListesPresentes() was not called on this new object, so its answer has to come from what
        // the first one left behind: the lists on disk and the recorded version.
        QVERIFY(reprise.VersionDejaEnregistree());
        QVERIFY(reprise.EffacerListes().isEmpty());
        // The cleanup also removes AFaire.maj and the journal; only the two logs remain.
        QCOMPARE(telecharges(), (QStringList{"dossiers.log", "installation.log"}));
        QVERIFY(!noyau::JournalInstallation::present(telechargement()));
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // Le ménage rend les listes restées, sans boîte : celles du premier motif, puis les signatures.
    void listesRestees()
    {
        for (const char* nom : {"FICHIERS.INI", "DOSSIERS.INI", "FICHIERS.INI.minisig"})
            ecrireOctets(telechargement() + QLatin1String(nom), "x");
        // The two read-only files are the ones expected to stay, while DOSSIERS.INI, left
        // writable, must go. One comes from each pattern, which lets the order of the returned
        // failures be checked.
        for (const char* nom : {"FICHIERS.INI", "FICHIERS.INI.minisig"})
            QFile::setPermissions(telechargement() + QLatin1String(nom), QFile::ReadOwner);
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        const QList<noyau::EchecSuppression> echecs = installation.EffacerListes();
        QCOMPARE(echecs.size(), 2);
        QVERIFY2(echecs.at(0).chemin.endsWith(QStringLiteral("\\FICHIERS.INI")), qPrintable(echecs.at(0).chemin));
        QVERIFY2(echecs.at(1).chemin.endsWith(QStringLiteral("\\FICHIERS.INI.minisig")), qPrintable(echecs.at(1).chemin));
        QCOMPARE(telecharges(), (QStringList{"FICHIERS.INI", "FICHIERS.INI.minisig"}));
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // Sans version dans la liste, la version installée reste celle de config.ini.
    void listeSansVersion()
    {
        preparerMiseAJour("[AFaire.maj]|Denomination=sans version|");
        // A value that differs from config.ini on purpose: after EnregistrerVersion() the settings
        // must show 1.70 again, which proves they were reread from the file.
        m_reglages.VersionInstallee = QStringLiteral("périmée");
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        QVERIFY(installation.ListesPresentes() && installation.ListesAcceptees());
        QVERIFY(installation.Version().isEmpty());
        RapportFactice rapport;
        // The file step succeeds here without TraiterDossiers() having been called first.
        QVERIFY(installation.InstallerFichiers(rapport));
        installation.EnregistrerVersion();
        QCOMPARE(versionEnregistree(), QStringLiteral("1.70"));
        QCOMPARE(m_reglages.VersionInstallee, QStringLiteral("1.70"));
    }

    void sansListe()
    {
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        // A journal left with no list beside it. ListesPresentes() must return false and also
        // remove that journal, so it is more than a plain query.
        ecrireOctets(telechargement() + QStringLiteral("installation.journal"), "");
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        QVERIFY(!installation.ListesPresentes());
        QVERIFY(!noyau::JournalInstallation::present(telechargement()));
    }

    void echecs_data()
    {
        // Chooses which step is made to fail; the second column holds the failure text expected
        // from Echecs().
        QTest::addColumn<bool>("dossiers");  // l'échec vient des opérations sur les dossiers
        QTest::addColumn<QString>("boite");
        QTest::newRow("dossiers") << true << EchecDossiers;
        QTest::newRow("fichiers") << false << EchecFichiers;
    }

    // Un échec est dit, la version reste, et le journal garde l'installation pour un nouvel essai.
    void echecs()
    {
        QFETCH(bool, dossiers);
        QFETCH(QString, boite);
        preparerMiseAJour();
        // The first case replaces DOSSIERS.INI with a blocking operation on a missing path. The
        // other keeps the normal lists but puts an older a.txt at the destination beforehand.
        if (dossiers)
            ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[x]|Chemin=manque|Operation=1|bloquant=1|"));
        else
            creerArbre(A(), {QStringLiteral("!htdocs/a.txt=ancien")});
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        QVERIFY(installation.ListesPresentes() && installation.ListesAcceptees());
        RapportFactice rapport;
        AttenteFactice attente;
        // The && stops at the first failure, so the file step does not run after a folder failure
        // and Echecs() holds exactly one text.
        const bool reussi = installation.TraiterDossiers(rapport, attente) &&
                            installation.InstallerFichiers(rapport);
        QVERIFY(!reussi);
        // L'échec de l'étape est rendu à la fenêtre, qui le montre après celui de l'entrée.
        QCOMPARE(installation.Echecs(), QStringList{boite});
        QCOMPARE(m_dialogues->boites.last().type, noyau::TypeBoite::Erreur);
        QCOMPARE(versionEnregistree(), QStringLiteral("1.70"));
        QVERIFY(telecharges().contains(QStringLiteral("FICHIERS.INI")));
        QVERIFY(noyau::JournalInstallation::present(telechargement()));
    }

    // config.ini qui refuse la version : l'erreur est levée, rien n'est noté comme enregistré.
    void versionRefusee()
    {
        preparerMiseAJour();
        noyau::InstallationMiseAJour installation(m_reglages, copier);
        QVERIFY(installation.ListesPresentes() && installation.ListesAcceptees());
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY(installation.TraiterDossiers(rapport, attente) && installation.InstallerFichiers(rapport));
        // Made read-only only after both steps have succeeded, so the refusal concerns
        // EnregistrerVersion() alone.
        QFile::setPermissions(A() + QStringLiteral("config.ini"), QFile::ReadOwner);
        QVERIFY_THROWS_EXCEPTION(noyau::Erreur, installation.EnregistrerVersion());
        QCOMPARE(versionEnregistree(), QStringLiteral("1.70"));
        // A new object must still see the version as not recorded, otherwise the next start would
        // go straight to the cleanup.
        QVERIFY(!noyau::InstallationMiseAJour(m_reglages, copier).VersionDejaEnregistree());
    }
};

QTEST_MAIN(TestInstallationMiseAJour)
#include "TestInstallationMiseAJour.moc"
