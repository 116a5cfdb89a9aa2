// Protocole de la mise à jour en ligne sans fenêtre : ce qu'il rapporte, dans quel ordre, et les
// bornes de temps de la vérification au démarrage, contre un vrai serveur HTTP sur 127.0.0.1.
#include "ArchivesTest.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"
#include "ServeurHttpTest.h"
#include "SignatureTest.h"

#include "noyau/VerificationSignature.h"
#include "noyau/MiseAJourEnLigne.h"
#include "noyau/TelechargementHttp.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

using noyau::MiseAJourEnLigne;

namespace {

// Note ce que le service rapporte, hors progression.
class SuiviNote : public noyau::SuiviMiseAJour {
public:
    // Ordered trace that the tests compare as a whole, so a report that is added, missing or out
    // of order fails the comparison. The calls counted below leave nothing in it.
    QStringList evenements;
    int blocages = 0;
    int retablissements = 0;
    int progressions = 0;
    // A position past the end of this list counts as unchecked, so with the default empty list the
    // tracker answers false for every line.
    QList<bool> cochees;  // réponse de ligneCochee par position

    // The answer is a fixed true, and retablirRecherche ignores its argument. Just the number of
    // calls is kept, so that a test can check that blocks and restores balance.
    bool bloquerRecherche() override
    {
        ++blocages;
        return true;
    }
    void retablirRecherche(bool) override { ++retablissements; }
    void progression(const noyau::EtatProgression&) override { ++progressions; }
    void listeVidee() override { evenements << QStringLiteral("vidée"); }
    void sectionLue(const QString& nom) override { evenements << QStringLiteral("section ") + nom; }
    void entreeAjoutee(const TUnEnregistrement& e) override { evenements << QStringLiteral("entrée ") + e.NomDuFichier; }
    void entreeRetiree(int position) override { evenements << QStringLiteral("retirée %1").arg(position); }
    void selectionResumee(const noyau::ResumeSelection& r) override
    {
        // This form of arg fills all the markers in one pass, so a percent sign inside a title
        // would not be taken for a marker. An empty field between two bars, as in "résumé
        // ...||...", means that aucuneLigne was false.
        evenements << QStringLiteral("résumé %1|%2|%3|%4").arg(r.total, r.aucuneLigne ? "sans ligne" : "", r.boutonTelecharger, r.titreListe);
    }
    void telechargementPossible(bool oui) override { evenements << QStringLiteral("possible %1").arg(oui); }
    void barresAZero(bool lesDeux) override { evenements << QStringLiteral("barres %1").arg(lesDeux ? 2 : 1); }
    void textesAuRepos() override { evenements << QStringLiteral("repos"); }
    void telechargementsEnCours(bool enCours) override { evenements << QStringLiteral("en cours %1").arg(enCours); }
    bool ligneCochee(int position) override { return position < cochees.size() && cochees.at(position); }
    // The unnamed third argument is dropped, so the expected traces say nothing about it.
    void statutEntree(int position, const QString& statut, const QString&) override
    {
        evenements << QStringLiteral("statut %1 %2").arg(position).arg(statut);
    }
    void entreeMontree(int position) override { evenements << QStringLiteral("montrée %1").arg(position); }
};

// Modification d'un arbre signé avant de le servir (nom du fichier, contenu ou signature).
enum class Alteration { Aucune, SignatureAbsente, AutreCle, ListeModifiee, CommentaireModifie, UrlmajNonSigne, EntreeSansEmpreinte };

// Served as ondrel.ini. Each section gives the name of a list, and publier serves these three
// names in the same folder.
const QByteArray Description = "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n";

}  // namespace

// Each test drives a real service against a local server, then reads the results from the service,
// its history, the recorded dialogs, the disk and sometimes the server's own request log. The
// trusted keys are set through a free function and not on the service, so tests that set them also
// clear them.
class TestMiseAJourEnLigne : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Both objects are rebuilt by init, so entries, history and served paths do not pass from one
    // test to the next through them.
    std::unique_ptr<ServeurHttpTest> m_serveur;
    std::unique_ptr<MiseAJourEnLigne> m_service;

    QString telechargements() const { return dossier() + QStringLiteral("Download/"); }

    // Publishes an unsigned tree as a chain: URLMAJ.INI under /maj leads through Lien to
    // /fichiers, where the description names the lists. The link holds the server's address, so
    // m_serveur must exist first. The argument becomes FICHIERS.INI, the list of updates on offer.
    void publier(const QByteArray& liste)
    {
        m_serveur->servir("/maj/URLMAJ.INI", "[SERVEUR]\r\nLien=" + m_serveur->adresse("/fichiers").toUtf8() + "\r\n");
        m_serveur->servir("/fichiers/ondrel.ini", Description);
        m_serveur->servir("/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n");
        m_serveur->servir("/fichiers/DOSSIERS.INI", "[htdocs]\r\nOperation=1\r\n");
        m_serveur->servir("/fichiers/FICHIERS.INI", liste);
    }

    // Télécharge un fichier de description ; vrai s'il est arrivé.
    bool chercher(const QString& chemin)
    {
        // mid(1) drops the leading slash: "/lent.ini" is asked for as "lent.ini" under the
        // server's root. Whatever the requested name, the local copy is called URLMAJ.INI, which
        // is the file that bornes looks for.
        return m_service->telechargerFichier(m_serveur->adresse(), chemin.mid(1), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                             QStringLiteral("-"));
    }

    // Clés de l'éditeur et d'un autre, faites pour ces tests.
    const CleDeSignature m_editeur = CleDeSignature::nouvelle();
    // The tests declare just m_editeur as trusted, so a signature made with this key is well
    // formed but comes from a stranger.
    const CleDeSignature m_autre = CleDeSignature::nouvelle();

    // Arbre signé par l'éditeur : URLMAJ.INI, description et listes, chacun avec son « .minisig ».
    void publierSigne(const QByteArray& liste, Alteration alteration)
    {
        const QByteArray urlmaj = "[SERVEUR]\r\nLien=" + m_serveur->adresse("/fichiers").toUtf8() + "\r\n";
        const QList<std::pair<QString, QByteArray>> fichiers = {{"/maj/URLMAJ.INI", urlmaj},
                                                                {"/fichiers/ondrel.ini", Description},
                                                                {"/fichiers/FICHIERS.INI", liste},
                                                                {"/fichiers/DOSSIERS.INI", "[htdocs]\r\nOperation=1\r\n"}};
        // Served without a signature in every variant, including the correct tree whose search
        // must succeed.
        m_serveur->servir("/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n");
        for (const auto& [chemin, contenu] : fichiers) {
            // Hides the parameter of the same name inside the loop. It is true for FICHIERS.INI
            // alone, so the three list alterations and the missing list signature leave the other
            // files intact.
            const bool liste = chemin.endsWith("FICHIERS.INI");
            QByteArray servi = contenu;
            // The signature is computed on the content before any alteration. The text passed with
            // it uses the bare file name: "/fichiers/FICHIERS.INI" gives "fichier FICHIERS.INI".
            QByteArray signature = (liste && alteration == Alteration::AutreCle ? m_autre : m_editeur)
                                       .signer(contenu, "fichier " + chemin.mid(chemin.lastIndexOf('/') + 1).toUtf8());
            QVERIFY(!signature.isEmpty());
            // Changing one byte after signing keeps the length and leaves a signature that matches
            // the old bytes. The list given by the caller must contain "Taille=3", otherwise
            // nothing is replaced and the tree stays correct.
            if (liste && alteration == Alteration::ListeModifiee)
                servi.replace("Taille=3", "Taille=4");
            // Only the comment text changes, by one added "x"; the signature's own bytes are
            // untouched. replace acts on every occurrence, so an "untrusted comment: " line would
            // change as well.
            if (liste && alteration == Alteration::CommentaireModifie)
                signature.replace("trusted comment: ", "trusted comment: x");
            m_serveur->servir(chemin, servi);
            // The file itself is still served in these two cases; what is left out is its
            // ".minisig" companion.
            const bool sansSignature = (liste && alteration == Alteration::SignatureAbsente)
                                       || (chemin.endsWith("URLMAJ.INI") && alteration == Alteration::UrlmajNonSigne);
            if (!sansSignature)
                m_serveur->servir(chemin + ".minisig", signature);
        }
    }

    // Gives 64 lowercase hexadecimal characters, the form written after "Sha256=" in the lists.
    static QByteArray sha256(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex(); }

private slots:
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    // Qt Test runs this before each test function and again before each data row. The environment
    // comes first because telechargements() depends on its folder, and the server comes before the
    // settings because they contain its address.
    void init()
    {
        preparerEnvironnement();
        QVERIFY(QDir().mkpath(telechargements()));
        m_serveur = std::make_unique<ServeurHttpTest>();
        m_service = std::make_unique<MiseAJourEnLigne>();
        // A reference, so the assignments below change the service's own settings and not a copy.
        MiseAJourEnLigne::Parametres& p = m_service->parametres();
        p.URLDeTelechargement = m_serveur->adresse("/maj");
        p.FichierEnLigne = QStringLiteral("ondrel.ini");
        p.CheminLocal = QStringLiteral("Download");
        // Reference point for the versions in the lists: 2.29 is newer, while 2.28 counts as
        // already installed.
        p.VersionLogiciel = QStringLiteral("2.28");
        p.NomDuFichierLog = QStringLiteral("historique.log");
    }

    // Undoes init in reverse order, so the service goes away while the server and the test folder
    // still exist.
    void cleanup()
    {
        m_service.reset();
        m_serveur.reset();
        libererEnvironnement();
    }

    // Fixes the per-file limit exactly and gives the total a ceiling. With these values, two files
    // that use their full 10 s leave at most 5 s for all the others.
    void limitesParDefaut()
    {
        QCOMPARE(m_service->limitesDemarrage().parFichierMs, 10000);
        QVERIFY(m_service->limitesDemarrage().totalMs <= 25000);
    }

    // L'ordre de ce qui est rapporté pendant une recherche : liste vidée, sections et entrées,
    // entrées déjà téléchargées retirées, résumé, état du bouton, remise au repos.
    void rapportsDeLaRecherche()
    {
        // a.maj is already in the history, b.maj has VersionMini=2.3 and no Destination, and c.maj
        // is optional. The expected trace shows an entry added for a.maj and c.maj, but just a
        // section for b.maj.
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n"
                "[b.maj]\r\nVersionMini=2.3\r\nTaille=1\r\n"
                "[c.maj]\r\nDestination=htdocs\r\nVersion=1\r\nTaille=5\r\nobligatoire=0\r\n");
        // Same name, version and size as a.maj in the list, which is why that entry is withdrawn.
        // In a history row the tests read column 0 as the file name, column 5 as the status and
        // column 7 as "True" or "False" for success.
        m_service->ajouterAHistorique({"a.maj", "2.29", "3", "d", "h", "Téléchargement = Ok", "x", "True"});
        SuiviNote suivi;
        // The service receives the address of a local object, so suivi must outlive the calls that
        // report to it.
        m_service->definirSuivi(&suivi);
        QVERIFY(m_service->rechercherMisesAJour());
        // "retirée 0" is the position of a.maj. c.maj stays listed, hence the empty second field
        // of the summary, but it is not selected, and the button stays disabled with "possible 0".
        QCOMPARE(suivi.evenements,
                 (QStringList{"vidée", "section a.maj", "entrée a.maj", "section b.maj", "section c.maj", "entrée c.maj", "retirée 0",
                              "résumé Aucun fichier sélectionné !||Télécharger la mise à jour sélectionnée...|Mise à jour disponible :",
                              "possible 0", "barres 2", "repos"}));
        QCOMPARE(m_dialogues->textes(), QStringList{"Aucune mise à jour disponible."});
        // Cinq fichiers : la recherche est bloquée pendant chacun, puis rétablie.
        QCOMPARE(suivi.blocages, 5);
        QCOMPARE(suivi.retablissements, 5);
        // La ligne d'avant, celle des listes non signées, puis les quatre fichiers de la recherche.
        QCOMPARE(m_service->historique().nombre(), 1 + 1 + 4);
        // Rows are read from the newest: of the six, 0 to 3 are the downloaded files, 4 is the
        // note on unsigned lists and 5 is the row added by this test.
        QCOMPARE(m_service->historique().lignes().at(4).at(5), QStringLiteral("non signé"));
    }

    // Sans fenêtre, le service va au bout : l'interface est pompée pendant les téléchargements.
    void sansSuivi()
    {
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n");
        m_serveur->servir("/fichiers/a.maj", "abc");
        // definirSuivi is not called here, so the search and the download must both cope with
        // having nobody to report to or to ask which lines are checked.
        QVERIFY(m_service->rechercherMisesAJour());
        QCOMPARE(m_service->entrees().size(), 1);
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        QVERIFY(resultat.reussi);
        QVERIFY(resultat.fermer);
        QCOMPARE(lireOctets(telechargements() + QStringLiteral("a.maj")), QByteArray("abc"));
        // A lower bound and not an exact count, because the number of pumps depends on how the
        // transfers are paced.
        QVERIFY(m_horloge->pompages >= 4);
        QCOMPARE(m_dialogues->textes().last(),
                 QStringLiteral("Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin "
                                "d'appliquer les mises à jour..."));
    }

    // La case d'une ligne décide au moment du téléchargement ; chaque entrée traitée est montrée.
    void lignesDecochees()
    {
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n[b.maj]\r\nDestination=htdocs\r\nTaille=2\r\n");
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/b.maj", "de");
        QVERIFY(m_service->rechercherMisesAJour());
        // Attached after the search, so the trace starts with the download.
        SuiviNote suivi;
        // Position 0 is a.maj and stays on the server; position 1 is b.maj and is fetched.
        suivi.cochees = {false, true};
        m_service->definirSuivi(&suivi);
        // An unchecked line is not a failure: the run still ends with a request to close.
        QVERIFY(m_service->telechargerMisesAJour().fermer);
        // The summaries still announce 2 files and 5 bytes (3 + 2) although a.maj is unchecked.
        // Its box takes effect when its turn comes, with its own status and "montrée 0".
        QCOMPARE(suivi.evenements,
                 (QStringList{"en cours 1", "barres 2",
                              "résumé 2 fichiers sélectionnés pour 5 octets au total.||Télécharger les mises à jour "
                              "sélectionnées...|Mise(s) à jour disponible(s) :",
                              "résumé 2 fichiers sélectionnés pour 5 octets au total.||Télécharger les mises à jour "
                              "sélectionnées...|Mise(s) à jour disponible(s) :",
                              "barres 1", "statut 0 Fichier non téléchargé", "montrée 0", "barres 1",
                              "statut 1 Téléchargement = Ok", "montrée 1"}));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("a.maj")));
        QCOMPARE(lireOctets(telechargements() + QStringLiteral("b.maj")), QByteArray("de"));
    }

    // Vérification au démarrage : chaque fichier a sa durée maximale et l'ensemble son échéance ;
    // hors de la vérification, les longues limites restent. Le serveur envoie un octet toutes les
    // 50 ms (jamais bloqué) : environ 600 ms pour 12 octets.
    void bornes_data()
    {
        QTest::addColumn<std::optional<int>>("parFichierMs");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<bool>("reussi");
        // An empty optional means that no Borne is created, so the 0 beside it is not used.
        QTest::newRow("hors vérification") << std::optional<int>() << 0 << true;
        // In this row and the next, one limit is far below the sending time and the other far
        // above it, so each failure can be put down to a single limit.
        QTest::newRow("durée par fichier") << std::optional<int>(150) << 20000 << false;
        QTest::newRow("échéance commune") << std::optional<int>(20000) << 150 << false;
    }

    void bornes()
    {
        QFETCH(std::optional<int>, parFichierMs);
        QFETCH(int, totalMs);
        QFETCH(bool, reussi);
        // The body is 11 bytes, so sending it takes about 550 ms: well over 150 ms and well under
        // 20000 ms.
        m_serveur->servirGoutteAGoutte("/lent.ini", "[SERVEUR]\r\n", 50);
        // Held in an optional declared outside the if, so that the limit, when there is one, is
        // still in force during chercher and until the end of the test.
        std::optional<MiseAJourEnLigne::Borne> borne;
        if (parFichierMs) {
            m_service->definirLimitesDemarrage({*parFichierMs, totalMs});
            borne.emplace(*m_service);
        }
        QCOMPARE(chercher(QStringLiteral("/lent.ini")), reussi);
        QCOMPARE(m_service->historique().lignes().first().at(7), reussi ? QStringLiteral("True") : QStringLiteral("False"));
        // After an interrupted download, no partial file may be left under the final name.
        QCOMPARE(QFile::exists(dossier() + QStringLiteral("URLMAJ.INI")), reussi);
    }

    // Avec une clé de l'éditeur : chaque fichier de description doit être signé par elle, sinon rien de
    // ce serveur n'est proposé et la copie locale d'avant reste telle quelle.
    void rechercheSignee_data()
    {
        QTest::addColumn<Alteration>("alteration");
        QTest::addColumn<QString>("fichierRefuse");
        QTest::addColumn<QString>("raison");
        // An empty fichierRefuse marks the row that must succeed; rechercheSignee chooses its
        // branch on it.
        QTest::newRow("arbre correct") << Alteration::Aucune << QString() << QString();
        QTest::newRow("signature absente") << Alteration::SignatureAbsente << "FICHIERS.INI" << "signature absente";
        QTest::newRow("autre clé") << Alteration::AutreCle << "FICHIERS.INI" << "signée par une autre clé";
        QTest::newRow("liste changée d'un octet") << Alteration::ListeModifiee << "FICHIERS.INI" << "signature invalide";
        QTest::newRow("commentaire de confiance changé") << Alteration::CommentaireModifie << "FICHIERS.INI"
                                                         << "commentaire de confiance modifié";
        QTest::newRow("URLMAJ.INI sans signature") << Alteration::UrlmajNonSigne << "URLMAJ.INI" << "signature absente";
    }

    void rechercheSignee()
    {
        QFETCH(Alteration, alteration);
        QFETCH(QString, fichierRefuse);
        QFETCH(QString, raison);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        const QByteArray ancienneListe = "[ancien.maj]\r\nTaille=1\r\n";
        // Old copies are put in place before the search, so that a refusal can be told apart from
        // a replacement.
        ecrireOctets(telechargements() + "FICHIERS.INI", ancienneListe);
        ecrireOctets(telechargements() + "URLMAJ.INI", "ancien");
        publierSigne("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\nSha256=" + sha256("abc") + "\r\n", alteration);
        m_serveur->servir("/fichiers/a.maj", "abc");
        // Taken after the old copies are written and before the search, so any later difference
        // comes from the service.
        const Arbre avant = arbre(dossier());

        const bool reussi = m_service->rechercherMisesAJour();
        // Cleared before the first check, because a failing QVERIFY leaves the function at once
        // and would skip a later reset. The download in the success branch therefore runs without
        // a trusted key.
        noyau::definirClesDeConfiance(QStringList());
        if (fichierRefuse.isEmpty()) {
            QVERIFY(reussi);
            QCOMPARE(m_service->entrees().size(), 1);
            QCOMPARE(m_dialogues->textes(), QStringList());
            // Les signatures restent à côté des listes, pour l'installation au prochain démarrage.
            QVERIFY(QFile::exists(telechargements() + "FICHIERS.INI.minisig"));
            QVERIFY(QFile::exists(telechargements() + "DOSSIERS.INI.minisig"));
            QVERIFY(m_service->telechargerMisesAJour().fermer);
            QCOMPARE(lireOctets(telechargements() + "a.maj"), QByteArray("abc"));
            return;
        }
        QVERIFY(!reussi);
        QCOMPARE(m_service->entrees().size(), 0);
        QCOMPARE(m_dialogues->textes().size(), 1);
        QVERIFY2(m_dialogues->textes().first().contains("\"" + fichierRefuse + "\"") && m_dialogues->textes().first().contains(raison),
                 qPrintable(m_dialogues->textes().first()));
        // La ligne d'historique du fichier refusé garde la raison, montrée au survol de son statut.
        const auto& lignes = m_service->historique().lignes();
        // Turns the iterator into an index, because the same number is needed for lignes and for
        // raison. If the file is not found, the index equals the size, which the next check
        // rejects before at() is called.
        const qsizetype ligne = std::find_if(lignes.begin(), lignes.end(), [&](const QStringList& l) { return l.first() == fichierRefuse; })
                                - lignes.begin();
        QVERIFY(ligne < lignes.size());
        QCOMPARE(lignes.at(ligne).at(5), QStringLiteral("Téléchargement = Erreur"));
        QVERIFY2(m_service->historique().raison(ligne).contains(raison), qPrintable(m_service->historique().raison(ligne)));
        // La copie refusée n'a rien remplacé, et rien n'a été laissé hors des copies d'avant.
        const Arbre apres = arbre(dossier());
        // Holds for every refused row, including the one where URLMAJ.INI is at fault: the old
        // list must survive byte for byte.
        QCOMPARE(apres.value("Download/FICHIERS.INI"), ancienneListe);
        // Checked less strictly than the list: when FICHIERS.INI is the refused file, URLMAJ.INI
        // carries a valid signature and may have been replaced.
        QCOMPARE(apres.value("Download/URLMAJ.INI").isEmpty(), false);
        // New files are accepted under Download/ alone; the two checks after the loop then exclude
        // the copy awaiting verification and the update itself.
        for (const QString& nom : apres.keys())
            QVERIFY2(avant.contains(nom) || nom.startsWith("Download/"), qPrintable(nom));
        QVERIFY(!apres.contains("Download/FICHIERS.INI.a-verifier"));
        QVERIFY(!apres.contains("Download/a.maj"));
    }

    // Une liste signée rejouée, qui n'apporte pas de version plus récente que celle du logiciel (2.28),
    // ne propose rien : elle ferait réinstaller une version passée.
    void listeSigneeRejouee_data()
    {
        QTest::addColumn<QByteArray>("versionApportee");
        QTest::addColumn<int>("entrees");
        QTest::newRow("version plus récente") << QByteArray("2.29") << 2;
        // An equal version is refused too: the list must bring something strictly newer than 2.28.
        QTest::newRow("même version, rejouée") << QByteArray("2.28") << 0;
        QTest::newRow("version ancienne, rejouée") << QByteArray("2.1") << 0;
    }

    void listeSigneeRejouee()
    {
        QFETCH(QByteArray, versionApportee);
        QFETCH(int, entrees);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        // Only AFaire.maj carries a Version; a.maj has just a minimum that is met. With 2.29 both
        // entries are offered, with 2.28 neither is, so the version judges the whole list and not
        // its entry alone.
        publierSigne("[AFaire.maj]\r\nDestination=\r\nVersion=" + versionApportee + "\r\nTaille=1\r\nSha256=" + sha256("m") +
                         "\r\n[a.maj]\r\nVersionMini=2.0\r\nDestination=htdocs\r\nTaille=3\r\nSha256=" + sha256("abc") + "\r\n",
                     Alteration::Aucune);
        const bool reussi = m_service->rechercherMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QCOMPARE(reussi, entrees > 0);
        QCOMPARE(m_service->entrees().size(), entrees);
        if (entrees == 0)
            QCOMPARE(m_dialogues->textes(),
                     QStringList{"La liste signée du serveur de mise à jour apporte la version " + versionApportee +
                                 ", qui n'est pas plus récente que la version installée 2.28 : rien n'est proposé."});
    }

    // Dans une liste signée, une entrée sans empreinte est refusée ; un fichier changé après la
    // signature de la liste échoue au téléchargement par son empreinte.
    void empreintesDUneListeSignee()
    {
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        publierSigne("[a.maj]\r\nDestination=htdocs\r\nTaille=3\r\nSha256=" + sha256("abc") + "\r\n"
                     "[b.maj]\r\nDestination=htdocs\r\nTaille=2\r\n",
                     Alteration::Aucune);
        // "abd" has the same 3 bytes as the signed "abc", so a size check would let it through;
        // only the Sha256 differs.
        m_serveur->servir("/fichiers/a.maj", "abd");
        const bool reussi = m_service->rechercherMisesAJour();
        // The search reports failure because of b.maj, yet a.maj, whose hash is present, stays
        // among the entries and can still be downloaded.
        QVERIFY(!reussi);
        QCOMPARE(m_service->entrees().size(), 1);
        QVERIFY(m_dialogues->textes().first().contains("\"b.maj\" : empreinte Sha256 absente"));
        m_dialogues->boites.clear();
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        // The keys stay set until here, so the download also runs with the publisher's key in
        // force.
        noyau::definirClesDeConfiance(QStringList());
        QVERIFY(!resultat.reussi);
        QVERIFY(!QFile::exists(telechargements() + "a.maj"));
        QCOMPARE(m_service->historique().lignes().first().at(5), QStringLiteral("Téléchargement = Erreur"));
    }

    // Échéance passée : plus aucune demande, comme si le serveur ne répondait pas ; levée, tout reprend.
    void echeancePassee()
    {
        m_serveur->servir("/URLMAJ.INI", "[SERVEUR]\r\n");
        // A total of 0 ms means the deadline has passed as soon as the Borne is built, while the
        // 10 s per file would be ample.
        m_service->definirLimitesDemarrage({10000, 0});
        {
            const MiseAJourEnLigne::Borne borne(*m_service);
            QVERIFY(!chercher(QStringLiteral("/URLMAJ.INI")));
            QVERIFY(m_service->raison().contains(QStringLiteral("ne répond pas")));
            // The empty log proves that the failure was decided locally, with no request sent. The
            // history still gets its error row.
            QCOMPARE(m_serveur->requetes(), QStringList());
            QCOMPARE(m_service->historique().lignes().first().at(5), QStringLiteral("Téléchargement = Erreur"));
        }
        // The Borne was destroyed at the closing brace, which lifts the deadline: the same request
        // on the same service now succeeds.
        QVERIFY(chercher(QStringLiteral("/URLMAJ.INI")));
        // The log covers the whole test, so a single entry also confirms that the first attempt
        // sent nothing late.
        QCOMPARE(m_serveur->requetes(), QStringList{"/URLMAJ.INI"});
    }
};

// Supplies main with a Qt application object and runs the private slots. The .moc include that
// follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMiseAJourEnLigne)
#include "TestMiseAJourEnLigne.moc"
