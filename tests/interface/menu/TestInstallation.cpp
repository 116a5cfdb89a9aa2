// Installation des mises à jour depuis le tableau de bord : fenêtres du compte rendu et de
// l'attente, installation au démarrage et par le bouton, version temporaire. Les routines du noyau
// sont essayées seules dans tests/noyau/installation/TestInstallationNoyau.cpp.
#include "ArchivesTest.h"
#include "ControleTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "InstallationTest.h"
#include "OutilsExternes.h"
#include "SignatureTest.h"

#include "interface/TFormMiseAJour.h"
#include "interface/TForm_Menu.h"
#include "interface/TForm_suppression_dossier.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/fichiers/Profil.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// These texts are compared character for character with the recorded boxes. Adjacent literals are
// joined with nothing between them, so the space at the end of each piece belongs to the message.
// versionTemporaire also recognises the moment of the notice by comparing the box text with this
// one.
const QString VersionTemporaireDetectee = QStringLiteral(
    "Une version temporaire du logiciel a été détectée sur votre clé. Elle est inutile et va être supprimée. Votre version "
    "principale ne sera pas effacée. Veuillez cliquer sur [Ok] afin de procéder à sa suppression.");
const QString VersionTemporaireSupprimee =
    QStringLiteral("La suppression de la version temporaire est terminée ! Poursuite du chargement du tableau de bord.");
const QString VersionTemporaireRestee = QStringLiteral(
    "La suppression de la version temporaire ne s'est pas terminée normalement ! Le tableau de bord essaiera lors de son "
    "prochain lancement !");

// Note le nombre de paragraphes du texte à chacun de ses dessins.
class CompteurDeDessins : public QObject {
public:
    // The filter goes on the viewport because a scroll area such as QPlainTextEdit receives its
    // paint events there, not on the widget itself. Build the counter after the window that owns
    // the text: being destroyed first, it is gone before the text it points to.
    explicit CompteurDeDessins(QPlainTextEdit* texte) : m_texte(texte) { texte->viewport()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* evenement) override
    {
        // A filter runs before the widget handles the event, so the number noted is the content
        // about to be drawn.
        if (evenement->type() == QEvent::Paint)
            blocsDessines << m_texte->document()->blockCount();
        // Returning false lets the paint go on to the text. Returning true would swallow it and
        // the window would stay undrawn.
        return false;
    }
    // One entry per paint. The size gives the number of paints, and the last entry tells how many
    // paragraphs the document had at the latest one.
    QList<int> blocsDessines;

private:
    QPlainTextEdit* m_texte;
};

}  // namespace

// Runs whole installations through the menu window and checks what they leave behind. A test lays
// out the application folder A() and the download folder, writes config.ini, then builds a
// TForm_Menu and starts the work through its first display, FormShow, the install button or
// SupprimerVersionTemporaire. It then compares the recorded boxes, the remaining files, the logs
// and the saved version. The files and the prepared answers must be in place before the call,
// because the installation finishes inside it. The first tests handle the report and waiting
// windows alone.
class TestInstallation : public QObject, private EnvironnementInstallation {
    Q_OBJECT

private:
    // Clés de l'éditeur et d'un autre, faites pour ces tests.
    const CleDeSignature m_editeur = CleDeSignature::nouvelle();
    // Signs FICHIERS.INI in the row "autre clé" of installationSignee. Its public half is never
    // declared as accepted, so a well-formed signature made with it must still be refused. Both
    // keys are made once with the test object and serve all its rows.
    const CleDeSignature m_autre = CleDeSignature::nouvelle();

    // Call it before building the TForm_Menu, so that the window starts from these settings.
    void ecrireConfig(const char* texte) { ecrireOctets(A() + QStringLiteral("config.ini"), ini(texte)); }

    // Reads the file again on each call, so it sees what the window saved and not what it holds in
    // memory. The default "<absente>" tells a missing key from a key with an empty value.
    QString lireConfig(const char* section, const char* cle)
    {
        return noyau::Profil(A() + QStringLiteral("config.ini")).lire(QLatin1String(section), QLatin1String(cle), QStringLiteral("<absente>"));
    }

    // The pointer from findChild is used directly: the window must own a QLabel named
    // Label_Version, otherwise the test crashes instead of failing.
    static QString texteVersion(TForm_Menu& fenetre) { return fenetre.findChild<QLabel*>(QStringLiteral("Label_Version"))->text(); }

private slots:
    void initTestCase()
    {
        // Listes non signées, sauf dans les tests de signature qui choisissent leur clé.
        noyau::definirClesDeConfiance(QStringList());
    }

    // Qt Test calls init and cleanup around each test function and each of its data rows, so one
    // row never sees the files of the row before. The list of accepted signing keys is not reset
    // here: a test that changes it has to put it back itself.
    void init() { preparerInstallation(); }
    void cleanup() { libererInstallation(); }

    // --- Fenêtres ----------------------------------------------------------

    void fenetreDuCompteRendu()
    {
        // Declared before the window so that it is destroyed after it. A Qt parent destroyed first
        // would delete its children, and this window lives on the stack.
        QWidget proprietaire;
        TFormMiseAJour fenetre(&proprietaire);
        QCOMPARE(fenetre.windowTitle(), QStringLiteral(" Mise à jour..."));
        QVERIFY(fenetre.windowFlags() & Qt::Tool);
        QVERIFY(!(fenetre.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!fenetre.isModal());
        QCOMPARE(fenetre.size(), QSize(689, 306));
        QCOMPARE(controle<QLabel>(fenetre, "Label1")->geometry(), QRect(16, 32, 649, 16));
        // 22 pixels de haut : une ligne d'Arial 19 pixels en demande 22, sinon le bas du titre est coupé.
        QCOMPARE(controle<QLabel>(fenetre, "Label2")->geometry(), QRect(16, 6, 649, 22));
        QCOMPARE(controle<QPlainTextEdit>(fenetre, "Memo_Installation")->geometry(), QRect(16, 56, 657, 241));
        QCOMPARE(controle<QLabel>(fenetre, "Label1")->font().pixelSize(), 13);
        QCOMPARE(controle<QLabel>(fenetre, "Label2")->font().pixelSize(), 19);
        QCOMPARE(controle<QLabel>(fenetre, "Label1")->font().family(), QStringLiteral("Arial"));
        QVERIFY(controle<QLabel>(fenetre, "Label1")->alignment() & Qt::AlignHCenter);
        QCOMPARE(fenetre.detail(), QStringLiteral("Mise à jour..."));
        QCOMPARE(fenetre.titre(), QStringLiteral("Mise à jour"));
        // A new report already counts one empty line, and added lines come after it. The expected
        // logs further down begin with the same empty line.
        QCOMPARE(fenetre.lignes(), QStringList{QString()});
        fenetre.ajouterLigne(QStringLiteral("-> un"));
        // A line holding a single space stays as it is, neither trimmed nor dropped. The reports
        // use such lines as spacers.
        fenetre.ajouterLigne(QStringLiteral(" "));
        QCOMPARE(fenetre.lignes(), (QStringList{QString(), "-> un", " "}));
        fenetre.afficher();
        QVERIFY(fenetre.isVisible());
        fenetre.masquer();
        QVERIFY(!fenetre.isVisible());
    }

    // Les lignes rendues sont celles que le texte entier de la fenêtre donnerait, sans le relire.
    void lignesDuCompteRendu_data()
    {
        // Each row gives a line as it is added and the lines that must come back. A break inside
        // the text splits it in two, whatever its form: LF, CR LF counted once, U+2028 or U+2029.
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QStringList>("attendues");
        QTest::newRow("simple") << QStringLiteral("Copie en cours : a.txt(1/2)") << QStringList{"Copie en cours : a.txt(1/2)"};
        QTest::newRow("vide") << QString() << QStringList{QString()};
        QTest::newRow("tabulation") << QStringLiteral("a\tb") << QStringList{"a\tb"};
        // QPlainTextEdit turns a no-break space into an ordinary space when it gives its text
        // back, so the list kept by the window has to do the same.
        QTest::newRow("espace insécable") << QStringLiteral("a\u00A0b") << QStringList{"a b"};
        QTest::newRow("LF") << QStringLiteral("a\nb") << QStringList{"a", "b"};
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("séparateur de ligne") << QStringLiteral("a\u2028b") << QStringList{"a", "b"};
        QTest::newRow("séparateur de paragraphe") << QStringLiteral("a\u2029b") << QStringList{"a", "b"};
        // A break at the very end still opens a line: "a\n" gives "a" and then an empty line, as a
        // split on the break would.
        QTest::newRow("fin finale") << QStringLiteral("a\n") << QStringList{"a", ""};
    }

    void lignesDuCompteRendu()
    {
        QFETCH(QString, ligne);
        QFETCH(QStringList, attendues);
        QWidget proprietaire;
        TFormMiseAJour fenetre(&proprietaire);
        // The line under test sits between two plain ones, to show that its breaks neither swallow
        // a neighbour nor add a line around it. For the row "LF" the whole list is an empty line,
        // "avant", "a", "b" and "après".
        fenetre.ajouterLigne(QStringLiteral("avant"));
        fenetre.ajouterLigne(ligne);
        fenetre.ajouterLigne(QStringLiteral("après"));
        // Compared twice: first with what the text control really holds, then with the list
        // written by hand. The first check catches a drift between the window's own list and the
        // display, the second an error common to both.
        QCOMPARE(fenetre.lignes(), controle<QPlainTextEdit>(fenetre, "Memo_Installation")->toPlainText().split(u'\n'));
        QCOMPARE(fenetre.lignes(), (QStringList{QString(), "avant"} + attendues + QStringList{"après"}));
    }

    // Des lignes à la suite, pompées une à une : la fenêtre se dessine au plus une fois par
    // intervalle, et repeindre() dessine tout de suite le dernier état.
    void compteRenduDessinsEspaces()
    {
        QWidget proprietaire;
        TFormMiseAJour fenetre(&proprietaire);
        auto* texte = controle<QPlainTextEdit>(fenetre, "Memo_Installation");
        CompteurDeDessins dessins(texte);
        fenetre.afficher();
        // The paints caused by the first display must be over before the count starts, otherwise
        // they would be charged to the loop.
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QElapsedTimer duree;
        duree.start();
        const int avant = dessins.blocsDessines.size();
        for (int i = 0; i < 3000; ++i) {
            fenetre.definirTitre(QStringLiteral("Application d'une mise à jour : %1/3000").arg(i + 1));
            fenetre.ajouterLigne(QStringLiteral("Copie en cours : f%1.php").arg(i));
            // The event loop runs after each line, so a window that drew at each addition would
            // get about 3000 chances to do so here.
            QCoreApplication::processEvents();
        }
        const qint64 ecoule = duree.elapsed();
        const qsizetype faits = dessins.blocsDessines.size() - avant;
        const QString bilan = QStringLiteral("%1 dessins en %2 ms").arg(faits).arg(ecoule);
        // The bound follows the real duration, so a slow machine does not make the test fail. The
        // division drops the remainder: with an interval of 100 ms and 450 ms elapsed, 2 + 4 = 6
        // paints would be allowed. The 2 leaves room for paints at the two ends of the measured
        // time.
        QVERIFY2(faits <= 2 + ecoule / TFormMiseAJour::IntervalleDessin, qPrintable(bilan));
        // L'utilisateur voit le compte rendu avancer.
        if (ecoule >= 3 * TFormMiseAJour::IntervalleDessin)
            QVERIFY2(faits >= 1, qPrintable(bilan));
        // No event is processed between this call and the comparison, so the paint has to happen
        // inside repeindre. A paint merely scheduled would leave an older paragraph count at the
        // end of the list.
        fenetre.repeindre();
        QCOMPARE(dessins.blocsDessines.constLast(), texte->document()->blockCount());
        // Cachée puis remontrée, la fenêtre dessine ses nouvelles lignes.
        fenetre.ajouterLigne(QStringLiteral("fin"));
        fenetre.masquer();
        fenetre.afficher();
        // Wait until the window is really back on screen. A widget that is not shown gets no
        // paint, and the count compared below would date from before it was hidden.
        QVERIFY(QTest::qWaitFor([&] { return fenetre.testAttribute(Qt::WA_Mapped); }));
        fenetre.ajouterLigne(QStringLiteral("reprise"));
        fenetre.repeindre();
        QCOMPARE(dessins.blocsDessines.constLast(), texte->document()->blockCount());
    }

    void fenetreDAttente()
    {
        QWidget proprietaire;
        TForm_suppression_dossier fenetre(&proprietaire);
        QCOMPARE(fenetre.windowTitle(), QStringLiteral("Suppression, patientez..."));
        QVERIFY(fenetre.windowFlags() & Qt::Tool);
        QVERIFY(fenetre.windowFlags() & Qt::WindowStaysOnTopHint);
        // Without a close button the user cannot dismiss the window from its title bar while the
        // deletion is running.
        QVERIFY(!(fenetre.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(fenetre.size(), QSize(585, 73));
        QCOMPARE(controle<QLabel>(fenetre, "Label1")->geometry(), QRect(8, 4, 569, 33));
        QCOMPARE(controle<QLabel>(fenetre, "Label_nom")->geometry(), QRect(224, 42, 352, 18));
        QCOMPARE(controle<QLabel>(fenetre, "Label2")->geometry(), QRect(8, 42, 205, 16));
        QVERIFY(controle<QLabel>(fenetre, "Label1")->wordWrap());
        QVERIFY(controle<QLabel>(fenetre, "Label_nom")->font().bold());
        QCOMPARE(controle<QLabel>(fenetre, "Label_nom")->palette().color(QPalette::WindowText), QColor(Qt::red));
        QCOMPARE(controle<QLabel>(fenetre, "Label_nom")->text(), QStringLiteral("Nom"));
        QCOMPARE(controle<QLabel>(fenetre, "Label2")->text(), QStringLiteral("Élément en cours de suppression :"));
        // One call both sets the name and shows the window. The name set in the form, "Nom", must
        // be gone as soon as the window is visible.
        fenetre.montrer(QStringLiteral("htdocs\\vieux"));
        QVERIFY(fenetre.isVisible());
        QCOMPARE(controle<QLabel>(fenetre, "Label_nom")->text(), QStringLiteral("htdocs\\vieux"));
        fenetre.masquer();
        QVERIFY(!fenetre.isVisible());
    }

    // --- Installation depuis le tableau de bord -----------------------------

    // Un dossier de téléchargement complet : marqueur, deux listes, une archive zip, des fichiers seuls.
    void installationAuDemarrage()
    {
        OUTILS_LINUX_REQUIS();
        // The automatic search is left on in the settings. The check near the end, that no 1500 ms
        // wait took place, therefore shows that the installation took its place and not that the
        // search was turned off.
        ecrireConfig("[CHECK]|RechercheMAJAuto_2=1|[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=1|");
        // In these lists "path=content" sets the content, a path alone gets its own path as
        // content, a final slash makes a folder and a leading "!" makes the file read-only. The
        // two markers differ in case, and both must be gone at the end while garde.txt remains.
        creerArbre(A(), {QStringLiteral("htdocs/index.php=ancien"), QStringLiteral("liste.maj"), QStringLiteral("AUTRE.MAJ"),
                         QStringLiteral("garde.txt")});
        creerZip(QStringLiteral("lib.zip"), {QStringLiteral("lib/a.php=a"), QStringLiteral("lib/sous/b.txt=b")});
        creerArbre(telechargement(),
                   {QStringLiteral("AFaire.maj=marqueur"), QStringLiteral("index.ph_=<?php echo 2;"), QStringLiteral("lanceur.pdf=pdf")});
        // The section name is the folder to handle and Chemin its parent, so this entry creates
        // htdocs\sauvegardes, as the folder log below says.
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[sauvegardes]|Chemin=htdocs|Operation=1|bloquant=1|"));
        // The order of the sections gives the numbering from 1/5 to 5/5. The first one only
        // carries the version, lib.zip is unpacked into htdocs, and index.ph_ arrives there as
        // index.php. absent.txt was never downloaded: it is reported as not needed and does not
        // stop the installation, yet its destination folder htdocs\neuf is created all the same.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[AFaire.maj]|Version=1.80|Denomination=Version 1.80|Destination=|"
                         "[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|"
                         "[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|"
                         "[lanceur.pdf]|Destination=|nouveaunom=lanceur.pdf|"
                         "[absent.txt]|Destination=htdocs\\neuf|nouveaunom=absent.txt|"));

        TForm_Menu fenetre;
        fenetre.FormShow();

        QCOMPARE(m_dialogues->textes(), QStringList{InstallationDetectee});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Information);
        // Le compte rendu des dossiers : les sept lignes d'une création réussie.
        QCOMPARE(lireOctets(telechargement() + QStringLiteral("dossiers.log")),
                 noyau::versPageDeCode(QStringList{QString(), Demarrage, " ", "-> Création du dossier : htdocs\\sauvegardes",
                                                   FinDossiers, " ", EnregistrementDossiers}
                                           .join(QStringLiteral("\r\n")) +
                                       QStringLiteral("\r\n")));
        // The expected log follows the sections of FICHIERS.INI one by one. The lines of the
        // unpacking come right after the line of lib.zip, before the third entry.
        QStringList modele{QString(), DemarrageCopie, " ", "Copie en cours : AFaire.maj(1/5)", "Copie en cours : lib.zip(2/5)"};
        modele << lignesDecompression(true) << "Copie en cours : index.ph_(3/5)" << "Copie en cours : lanceur.pdf(4/5)"
               << "La mise à jour   absent.txt   n'est pas nécessaire. ( 5 / 5 )" << " " << Effacement << " " << FinInstallation
               << " " << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());

        QStringList application = instantane(A());
        // config.ini is rewritten during the run, so it leaves the snapshot. The keys that matter
        // are read one by one below.
        application.removeIf([](const QString& e) { return e.startsWith(QLatin1String("config.ini")); });
        // The whole tree is compared, so a leftover fails the test as surely as a missing file:
        // lists, archive and markers must have disappeared. Each log is compared with its own
        // content, because only its presence matters here; the text was checked above.
        QCOMPARE(application, (QStringList{"Download/", "Download/dossiers.log=" + QString::fromUtf8(lireOctets(telechargement() + "dossiers.log")),
                                           "Download/installation.log=" + QString::fromUtf8(lireOctets(telechargement() + "installation.log")),
                                           "garde.txt=garde.txt", "htdocs/", "htdocs/index.php=<?php echo 2;", "htdocs/lib/",
                                           "htdocs/lib/a.php=a", "htdocs/lib/sous/", "htdocs/lib/sous/b.txt=b", "htdocs/neuf/",
                                           "htdocs/sauvegardes/", "lanceur.pdf=pdf"}));
        // The new version must show in three places: the file on disk, the label and the settings
        // in memory. If the last one kept 1.70, saving the settings on closing would write the old
        // version back.
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.80"));
        QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.80"));
        QCOMPARE(fenetre.Reglages.VersionInstallee, QStringLiteral("1.80"));
        // La recherche de mises à jour au démarrage n'a pas tourné (son attente de 1500 ms).
        QVERIFY(!m_horloge->attentes.contains(1500));
        // After a successful installation no report window is left among the top-level windows,
        // even hidden. The abandoned installation below is the opposite case, where the report
        // stays open.
        const QWidgetList fenetres = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(fenetres.begin(), fenetres.end(), [](QWidget* w) { return qobject_cast<TFormMiseAJour*>(w); }));
    }

    void marqueurSansListe_data()
    {
        QTest::addColumn<bool>("bloque");
        QTest::newRow("marqueur effacé") << false;
        QTest::newRow("marqueur en lecture seule") << true;
    }

    // Le ménage des marqueurs suit l'installation ; un marqueur resté a sa boîte simple, après l'avis.
    void marqueurSansListe()
    {
        QFETCH(bool, bloque);
        ecrireConfig("[CHECK]|RechercheMAJAuto_2=1|");
        creerArbre(A(), {QStringLiteral("a.maj"), QStringLiteral("garde.txt")});
        creerArbre(telechargement(), {QStringLiteral("AFaire.maj")});
        // The row relies on the deletion of a read-only marker failing, which brings the second
        // box. The installation notice comes first in both rows.
        if (bloque)
            QFile::setPermissions(A() + QStringLiteral("a.maj"), QFile::ReadOwner);
        TForm_Menu fenetre;
        fenetre.FormShow();
        QCOMPARE(m_dialogues->boites.size(), bloque ? 2 : 1);
        QCOMPARE(m_dialogues->boites.first().texte, InstallationDetectee);
        if (bloque) {
            QCOMPARE(m_dialogues->boites.last().type, noyau::TypeBoite::Simple);
            const QString texte = m_dialogues->boites.last().texte;
            // Only the first line of the message is checked, for its beginning and its end. The
            // full path in the middle and whatever follows the line break are left free.
            QVERIFY2(texte.startsWith(QStringLiteral("Impossible de supprimer le fichier : ")) && texte.section(u'\n', 0, 0).endsWith(QLatin1String("a.maj")),
                     qPrintable(texte));
        }
        QCOMPARE(QFile::exists(A() + QStringLiteral("a.maj")), bloque);
        QVERIFY(QFile::exists(A() + QStringLiteral("garde.txt")));
        // The clean-up of markers concerns the application folder: the one in the download folder
        // stays. With no list beside it no step was carried out, hence no dossiers.log, yet the
        // start-up search is still skipped.
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("AFaire.maj")));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("dossiers.log")));
        QVERIFY(!m_horloge->attentes.contains(1500));
    }

    // With nothing in the download folder the button must be silent: no box, no log, no change of
    // the version shown.
    void aucuneListeAucunEffet()
    {
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        TForm_Menu fenetre;
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(texteVersion(fenetre), avant);
        QCOMPARE(instantane(telechargement()), QStringList{});
    }

    void serveurEnMarche_data()
    {
        QTest::addColumn<bool>("poursuivre");
        QTest::newRow("oui") << true;
        QTest::newRow("non") << false;
    }

    // With a server console open, the button asks before touching anything. "Oui" closes that
    // console once, installs and uses up the list. "Non" leaves the console, the list and version
    // 1.70 as they were, so the installation can be started again later.
    void serveurEnMarche()
    {
        QFETCH(bool, poursuivre);
        ecrireConfig("[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=1|");
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Version=1.80|"));
        m_shell->retenirConsoleServeur(1234);
        // The answer is prepared before the click, because the question is asked and answered
        // inside the call.
        m_dialogues->repondre(poursuivre ? noyau::Reponse::Oui : noyau::Reponse::Non);
        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(m_dialogues->textes().first(),
                 QStringLiteral("Le serveur Web est en cours d'exécution! Afin de poursuivre l'installation des mises à jour, "
                                "celui-ci doit-être arrêté. Voulez-vous poursuivre l'installation des mises à jour?"));
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Confirmation);
        QCOMPARE(m_dialogues->boites.first().boutons, noyau::Boutons::OuiNon);
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_shell->fermetures, poursuivre ? 1 : 0);
        QCOMPARE(QFile::exists(telechargement() + QStringLiteral("installation.log")), poursuivre);
        QCOMPARE(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")), !poursuivre);
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), poursuivre ? QStringLiteral("1.80") : QStringLiteral("1.70"));
    }

    void version1745_data()
    {
        QTest::addColumn<QString>("miseAjourURL");
        QTest::newRow("adresses à remplacer : fermeture") << "0";
        QTest::newRow("adresses déjà remplacées") << "1";
    }

    // Version 1.745 is a stage with its own ending. When MiseAjourURL is 0, the window announces
    // the next step and closes; when it is 1, the installation ends like any other. The version is
    // saved in both cases, before any closing.
    void version1745()
    {
        QFETCH(QString, miseAjourURL);
        ecrireConfig(("[CHECK]|RechercheMAJAuto_2=0|[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=" + miseAjourURL.toLatin1() + "|")
                         .constData());
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Version=1.745|"));
        creerArbre(A(), {QStringLiteral("sessions/")});  // la fermeture y purge les sessions
        TForm_Menu fenetre;
        fenetre.show();
        QCoreApplication::processEvents();  // premier affichage fait avant le clic
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.745"));
        QVERIFY(fenetre.isVisible());  // la fermeture est postée, pas faite
        // Carries out the posted closing. Before this call the window must still be visible, and
        // after it the two rows part.
        QCoreApplication::sendPostedEvents();
        if (miseAjourURL == QLatin1String("0")) {
            QCOMPARE(m_dialogues->textes(),
                     QStringList{"La version 1.745 de Ondrel est désormais installée. Le Tableau de Bord va se fermer "
                                 "automatiquement. Relancez celui-ci puis recherchez et installez la dernière mise à jour "
                                 "disponible de Ondrel (version 1.77)."});
            QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Avertissement);
            // The label still shows the former version, although 1.745 is already in config.ini:
            // on this path the window closes without refreshing it.
            QCOMPARE(texteVersion(fenetre), avant);
            QVERIFY(!fenetre.isVisible());
            // La fermeture a enregistré les réglages : les nouvelles adresses des serveurs.
            QCOMPARE(lireConfig("MAJ", "MiseAjourURL"), QStringLiteral("1"));
        } else {
            QVERIFY(m_dialogues->boites.isEmpty());
            QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.745"));
            QVERIFY(fenetre.isVisible());
        }
    }

    // A list whose marker entry has no Version installs normally and is used up, but the recorded
    // version stays at 1.70 and is neither emptied nor replaced.
    void sansVersionDansLaListe()
    {
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Denomination=sans version|"));
        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.70"));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
    }

    void echecs_data()
    {
        QTest::addColumn<QByteArray>("dossiers");
        QTest::addColumn<QByteArray>("fichiers");
        QTest::addColumn<QStringList>("arbre");
        // In the expected texts "%A" stands for the application folder, which changes from run to
        // run; avecA puts the real path in just before the comparison.
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("restants");  // dans le dossier de téléchargement (le journal y reste pour la reprise)

        // The parent folder "manque" does not exist, so creating manque\x fails, and bloquant=1
        // stops everything before the files. a.txt is therefore still waiting and there is no
        // installation.log.
        QTest::newRow("opération bloquante sur les dossiers")
            << ini("[x]|Chemin=manque|Operation=1|bloquant=1|") << ini("[AFaire.maj]|Version=1.80|[a.txt]|nouveaunom=a.txt|")
            << QStringList{"Download/a.txt"} << QStringList{"Le dossier \"%Amanque\\x ne peut être créé!", EchecDossiers}
            << QStringList{"DOSSIERS.INI", "FICHIERS.INI", "a.txt", "dossiers.log", "installation.journal"};
        // The folder step succeeds, then the copies stop at the first failure. AFaire.maj and
        // a.txt have already left the download folder, b.txt is refused by its read-only target
        // and c.txt is never tried, so both remain for the next attempt.
        QTest::newRow("copie sur une destination en lecture seule")
            << ini("[z]|Operation=1|")
            << ini("[AFaire.maj]|Version=1.80|[a.txt]|nouveaunom=a.txt|[b.txt]|nouveaunom=b.txt|[c.txt]|nouveaunom=c.txt|")
            << QStringList{"Download/AFaire.maj", "Download/a.txt", "Download/b.txt", "Download/c.txt", "!b.txt=ancien"}
            << QStringList{echecCopie("b.txt"), EchecFichiers}
            << QStringList{"DOSSIERS.INI", "FICHIERS.INI", "b.txt", "c.txt", "dossiers.log", "installation.journal",
                           "installation.log"};
        // Refusée avant la première étape : rien n'a commencé, pas de compte rendu.
        QTest::newRow("archive corrompue")
            << QByteArray() << ini("[AFaire.maj]|Version=1.80|[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|")
            << QStringList{"Download/AFaire.maj", "Download/lib.zip=PK pas une archive"}
            << QStringList{"La mise à jour \"lib.zip\" est refusée : l'archive est illisible (absente, tronquée ou qui n'est pas "
                           "une archive zip)",
                           EchecFichiers}
            << QStringList{"AFaire.maj", "FICHIERS.INI", "installation.journal", "lib.zip"};
    }

    void echecs()
    {
        QFETCH(QByteArray, dossiers);
        QFETCH(QByteArray, fichiers);
        QFETCH(QStringList, arbre);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, restants);
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        creerArbre(A(), arbre);
        // An empty value means that there is no DOSSIERS.INI at all, which is not the same case as
        // a list without entries.
        if (!dossiers.isEmpty())
            ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), dossiers);
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), fichiers);
        TForm_Menu fenetre;
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Erreur);
        // The list must match exactly, so an unexpected file fails too. Write the expected names
        // in the order QDir::Name gives, with capitals first: FICHIERS.INI comes before a.txt.
        QCOMPARE(QDir(telechargement()).entryList(QDir::Files, QDir::Name), restants);
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QCOMPARE(texteVersion(fenetre), avant);
    }

    // Avec une clé de l'éditeur : seule une publication signée par lui (fichier de description gardé
    // à côté des listes), qui lie ces listes-là à une version plus récente que celle installée, et des
    // fichiers dont l'empreinte est encore celle de la liste, sont installés ; des listes refusées
    // partent avec le marqueur.
    void installationSignee_data()
    {
        QTest::addColumn<QString>("alteration");
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("restants");
        const QString rien = QStringLiteral(" Rien n'a été installé ; téléchargez de nouveau la mise à jour.");
        // Filled by a single arg call with two values, the name of the list and then the reason.
        // The closing sentence comes from the text above, which starts with its own space.
        const QString refus = QStringLiteral("La mise à jour est refusée : la liste \"%1\" n'a pas de signature valide de l'éditeur (%2).") + rien;
        const QString horsPublication =
            QStringLiteral("La mise à jour est refusée : le fichier \"%1\" ne correspond pas à la publication signée (%2).") + rien;
        // What a refused publication leaves: the lists, the marker, the description and their
        // signatures are gone, and only the downloaded file remains, which nothing will install
        // without a list.
        const QStringList partis{"a.txt"};
        QTest::newRow("publication signée") << QString() << QStringList() << QStringList{"dossiers.log", "installation.log"};
        QTest::newRow("liste des fichiers sans signature")
            << "sans signature" << QStringList{refus.arg("FICHIERS.INI", "signature absente")} << partis;
        QTest::newRow("signée par une autre clé")
            << "autre clé" << QStringList{refus.arg("FICHIERS.INI", "signée par une autre clé")} << partis;
        QTest::newRow("liste des dossiers changée après sa signature")
            << "dossiers changés" << QStringList{refus.arg("DOSSIERS.INI", "signature invalide")} << partis;
        // This one is found later than the others. The lists are authentic, so the folders are
        // made and AFaire.maj is handled before the digest of a.txt is compared. That is why both
        // logs and the journal exist, and why the lists stay for another attempt.
        QTest::newRow("fichier changé après la signature de la liste")
            << "fichier changé"
            << QStringList{"La mise à jour \"a.txt\" est refusée : son contenu ne correspond pas à l'empreinte de la liste signée!",
                           EchecFichiers}
            << QStringList{"DOSSIERS.INI", "DOSSIERS.INI.minisig", "FICHIERS.INI", "FICHIERS.INI.minisig", "a.txt", "dossiers.log",
                           "installation.journal", "installation.log", "ondrel.ini", "ondrel.ini.minisig"};
        // The signatures are all valid here. Only the comparison of versions refuses the update,
        // since 1.60 is not above the installed 1.70.
        QTest::newRow("version d'avant la version installée")
            << "rejouée" << QStringList{"La mise à jour est refusée : elle apporte la version 1.60, qui n'est pas plus récente que la "
                                        "version installée 1.70. Rien n'a été installé."} << partis;
        QTest::newRow("liste des dossiers d'une autre version")
            << "mélange" << QStringList{horsPublication.arg("DOSSIERS.INI", "empreinte différente de celle de la publication \"ondrel.ini\"")}
            << partis;
        QTest::newRow("liste des dossiers restée d'une autre mise à jour")
            << "dossiers non nommés"
            << QStringList{horsPublication.arg("DOSSIERS.INI", "liste des dossiers que la publication \"ondrel.ini\" ne nomme pas")}
            << partis;
        QTest::newRow("sans fichier de description")
            << "sans description"
            << QStringList{"La mise à jour est refusée : le fichier de description \"ondrel.ini\" n'a pas de signature valide de l'éditeur "
                           "(signature absente)." + rien}
            << partis;
    }

    // Builds a complete, correctly signed publication, then spoils one thing chosen by the row. An
    // empty alteration spoils nothing and must install.
    void installationSignee()
    {
        QFETCH(QString, alteration);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, restants);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        // FichierEnLigne gives the name of the description file, which must match the ondrel.ini
        // written below.
        ecrireConfig("[VERSION]|VersionInstallee=1.70|[MAJ]|FichierEnLigne=ondrel.ini|");
        // The digest is always that of "nouveau". In the row "fichier changé" the file holds other
        // bytes, so the signed list and the file no longer agree.
        const QByteArray sha = QCryptographicHash::hash("nouveau", QCryptographicHash::Sha256).toHex();
        const QByteArray version = alteration == "rejouée" ? "1.60" : "1.80";
        ecrireOctets(telechargement() + "AFaire.maj", "marqueur");
        ecrireOctets(telechargement() + "a.txt", alteration == "fichier changé" ? "piégé" : "nouveau");
        const QByteArray dossiers = ini("[neuf]|Operation=1|bloquant=1|");
        const QByteArray fichiers =
            ini("[AFaire.maj]|Version=" + version + "|Sha256=" + QCryptographicHash::hash("marqueur", QCryptographicHash::Sha256).toHex() +
                "|[a.txt]|Destination=|nouveaunom=a.txt|Sha256=" + sha + "|");
        ecrireOctets(telechargement() + "DOSSIERS.INI", dossiers);
        ecrireOctets(telechargement() + "FICHIERS.INI", fichiers);
        // The description ties the digests of the two lists to one version. For "dossiers non
        // nommés" it is built without the folder list, although DOSSIERS.INI is on disk with a
        // valid signature.
        ecrireOctets(telechargement() + "ondrel.ini",
                     descriptionPubliee(fichiers, alteration == "dossiers non nommés" ? QByteArray() : dossiers, version));
        // The && binds tighter than the ?:, so the other key signs only FICHIERS.INI, and only in
        // the row "autre clé". All the other signatures are the publisher's.
        for (const QString nom : {"DOSSIERS.INI", "FICHIERS.INI", "ondrel.ini"}) {
            (nom == QLatin1String("FICHIERS.INI") && alteration == "autre clé" ? m_autre : m_editeur)
                .signerFichier(telechargement() + nom, commentairePublication(version, nom.toUtf8()));
        }
        // The alterations from here on must come after the signing. Made earlier, they would be
        // covered by the signatures and the row would no longer show what its name says.
        if (alteration == "sans signature")
            QVERIFY(QFile::remove(telechargement() + "FICHIERS.INI.minisig"));
        if (alteration == "sans description")
            QVERIFY(QFile::remove(telechargement() + "ondrel.ini.minisig") && QFile::remove(telechargement() + "ondrel.ini"));
        if (alteration == "dossiers changés")
            ecrireOctets(telechargement() + "DOSSIERS.INI", ini("[neuf]|Operation=1|bloquant=1|[htdocs]|Operation=0|"));
        if (alteration == "mélange") {
            // Une liste des dossiers authentique, signée, d'une autre version, de même taille.
            ecrireOctets(telechargement() + "DOSSIERS.INI", ini("[mesd]|Operation=0|bloquant=1|"));
            // Signed again because the old signature no longer fits the new bytes. Without this
            // the row would stop at "signature invalide", like "dossiers changés", and would never
            // reach the comparison with the description.
            m_editeur.signerFichier(telechargement() + "DOSSIERS.INI", commentairePublication("1.60", "DOSSIERS.INI"));
        }

        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        // Put back before the first check: a failing QCOMPARE leaves the function at once, and the
        // key would then stay in force for the tests that follow, which use unsigned lists.
        noyau::definirClesDeConfiance(QStringList());
        QCOMPARE(m_dialogues->textes(), boites);
        QCOMPARE(QDir(telechargement()).entryList(QDir::Files, QDir::Name), restants);
        const bool installee = alteration.isEmpty();
        QCOMPARE(lireOctets(A() + "a.txt"), installee ? QByteArray("nouveau") : QByteArray());
        // The folder "neuf" is also there for "fichier changé", because the folder step is over
        // when the file is refused. Every other refusal comes before that step.
        QCOMPARE(QFileInfo::exists(A() + "neuf"), installee || alteration == "fichier changé");
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), installee ? QStringLiteral("1.80") : QStringLiteral("1.70"));
    }

    // Une entrée que le téléchargement a reçue (notée dans SELECTION.INI) et dont le fichier manque
    // fait échouer l'installation au lieu de compter comme « pas nécessaire » ; une entrée que le
    // téléchargement n'a pas reçue reste sans effet.
    void entreeRecueManquante_data()
    {
        // Each section of SELECTION.INI names an entry that was received. In both rows index.ph_
        // is missing from the download folder; only this note decides whether that is an error.
        QTest::addColumn<QByteArray>("selection");
        QTest::addColumn<bool>("installee");
        QTest::newRow("reçue puis disparue") << QByteArray("[index.ph_]\r\n") << false;
        QTest::newRow("jamais choisie") << QByteArray("[autre.txt]\r\n") << true;
    }

    // The version goes to 2.32 only when the missing file was never selected. In both rows
    // index.php keeps its old content, and after the refusal FICHIERS.INI stays for another
    // attempt.
    void entreeRecueManquante()
    {
        QFETCH(QByteArray, selection);
        QFETCH(bool, installee);
        ecrireConfig("[VERSION]|VersionInstallee=2.30|");
        creerArbre(A(), {QStringLiteral("htdocs/index.php=ancien")});
        ecrireOctets(telechargement() + "AFaire.maj", "marqueur");
        ecrireOctets(telechargement() + "SELECTION.INI", selection);
        ecrireOctets(telechargement() + "FICHIERS.INI", ini("[AFaire.maj]|Version=2.32|Destination=|[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|"));
        TForm_Menu fenetre;
        fenetre.FormShow();
        const QString manque = "La mise à jour \"index.ph_\" est refusée : son fichier téléchargé manque, la version ne serait installée "
                               "qu'en partie!";
        const QStringList attendues = installee ? QStringList{InstallationDetectee} : QStringList{InstallationDetectee, manque, EchecFichiers};
        QCOMPARE(m_dialogues->textes(), attendues);
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), installee ? QStringLiteral("2.32") : QStringLiteral("2.30"));
        QCOMPARE(lireOctets(A() + "htdocs/index.php"), QByteArray("ancien"));
        QCOMPARE(QFile::exists(telechargement() + "FICHIERS.INI"), !installee);
    }

    // Après un échec rapporté, le nouvel essai ne refait pas ce qui est fait (le renommage, redonné
    // au compte rendu) et refait l'entrée en échec.
    void nouvelEssaiApresUnEchec()
    {
        // The first attempt renames htdocs\ancien to neuf and copies a.txt, then fails on b.txt,
        // which is read-only. The second runs once b.txt can be written and must take up from
        // there.
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        creerArbre(A(), {QStringLiteral("htdocs/ancien/f.txt"), QStringLiteral("!b.txt=ancien"), QStringLiteral("Download/a.txt"),
                         QStringLiteral("Download/b.txt")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[ancien]|Chemin=htdocs|Operation=3|NouveauNom=neuf|bloquant=1|"));
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[AFaire.maj]|Version=1.80|[a.txt]|nouveaunom=a.txt|[b.txt]|nouveaunom=b.txt|"));
        {
            // This window is destroyed before the second one is built, so nothing can pass from
            // one attempt to the next in its memory. What is already done must be found again on
            // disk.
            TForm_Menu fenetre;
            fenetre.Button_InstallerMAJClick();
        }
        QCOMPARE(m_dialogues->textes(), (QStringList{echecCopie(QStringLiteral("b.txt")), EchecFichiers}));
        const QByteArray premierCompteRendu = lireOctets(telechargement() + QStringLiteral("dossiers.log"));
        QVERIFY(QFile::setPermissions(A() + QStringLiteral("b.txt"), QFile::ReadOwner | QFile::WriteOwner));
        // Only the boxes of the second attempt are to be compared below, and there must be none.
        m_dialogues->boites.clear();

        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(m_dialogues->textes(), QStringList{});
        // The same bytes as after the first attempt: the rename is reported again without being
        // done again. Repeating it would fail, since htdocs\ancien no longer exists, as
        // echecRapporteRepete shows.
        QCOMPARE(lireOctets(telechargement() + QStringLiteral("dossiers.log")), premierCompteRendu);
        QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/neuf/f.txt")), QByteArray("htdocs/ancien/f.txt"));
        QCOMPARE(lireOctets(A() + QStringLiteral("b.txt")), QByteArray("Download/b.txt"));
        // a.txt left the download folder during the first attempt, yet its line still says it was
        // copied, at its place 2/3. AFaire.maj never existed there, so it is counted as not
        // needed.
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")),
                       {QString(), DemarrageCopie, " ", "La mise à jour   AFaire.maj   n'est pas nécessaire. ( 1 / 3 )",
                        "Copie en cours : a.txt(2/3)", "Copie en cours : b.txt(3/3)", " ", Effacement, " ", FinInstallation, " ",
                        EnregistrementInstallation},
                       A());
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.80"));
        // The journal disappears with the lists once everything has succeeded. If it stayed, the
        // next update could start from the state of this one.
        QCOMPARE(QDir(telechargement()).entryList(QDir::Files, QDir::Name), (QStringList{"dossiers.log", "installation.log"}));
    }

    // Une entrée en échec rapporté n'est pas tenue pour faite au nouvel essai, même si sa cible
    // ressemble à ce qu'elle aurait fait.
    void echecRapporteRepete()
    {
        // htdocs\neuf exists and htdocs\ancien does not, which is just what a successful rename
        // would leave. The second attempt must not be misled by it: the failure was reported, so
        // the entry is tried again.
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        creerArbre(A(), {QStringLiteral("htdocs/neuf/")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[ancien]|Chemin=htdocs|Operation=3|NouveauNom=neuf|bloquant=1|"));
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Version=1.80|"));
        for (int essai = 0; essai < 2; ++essai) {
            TForm_Menu fenetre;
            fenetre.Button_InstallerMAJClick();
        }
        const QString echec = "Le dossier \"" + A() + "htdocs\\ancien ne peut être renommé car il n'existe pas!";
        // The same two boxes twice, in the same order: the reason, then the general failure
        // message.
        QCOMPARE(m_dialogues->textes(), (QStringList{echec, EchecDossiers, echec, EchecDossiers}));
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
    }

    // Installation abandonnée au démarrage : la boîte d'erreur standard, la suite du démarrage sautée.
    void installationAbandonneeAuDemarrage()
    {
        // The flag, the folder ondrel-zol and the marker liste.maj are witnesses here. The steps
        // that would remove them come after the installation, so finding them intact proves that
        // those steps were skipped.
        ecrireConfig("[CHECK]|SUPPRIMERDOSSIER=1|[VERSION]|VersionInstallee=1.70|");
        creerArbre(racine(), {QStringLiteral("ondrel-zol/f.txt")});
        creerArbre(A(), {QStringLiteral("liste.maj")});
        creerArbre(telechargement(), {QStringLiteral("AFaire.maj"), QStringLiteral("a.txt")});
        // Both levels of manque\sous are missing, so the folder cannot be created. In
        // installationAuDemarrage the parent htdocs exists, and creating htdocs\neuf succeeds.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[AFaire.maj]|Version=1.80|[a.txt]|Destination=manque\\sous|nouveaunom=a.txt|"));
        TForm_Menu fenetre;
        fenetre.show();
        QCoreApplication::processEvents();  // le premier affichage, sous la garde d'erreur standard
        const QString texte = QStringLiteral("Impossible de créer le dossier \"") + A() + QStringLiteral("manque\\sous\".");
        QCOMPARE(m_dialogues->textes(), (QStringList{InstallationDetectee, texte}));
        QCOMPARE(m_dialogues->boites.last().type, noyau::TypeBoite::Erreur);
        QVERIFY(fenetre.isVisible());
        // Le compte rendu reste ouvert, avec la ligne de l'échec.
        TFormMiseAJour* rapport = nullptr;
        // The test has no direct access to the report window, so it looks for it among the
        // top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFormMiseAJour*>(w))
                rapport = r;
        QVERIFY(rapport);
        QVERIFY(rapport->isVisible());
        QCOMPARE(rapport->lignes().last(), texte);
        // Ménage et version temporaire sautés, version non enregistrée.
        QVERIFY(QFile::exists(A() + QStringLiteral("liste.maj")));
        QVERIFY(QFile::exists(racine() + QStringLiteral("ondrel-zol/f.txt")));
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
        // L'utilisateur le ferme : il est libéré.
        QPointer<TFormMiseAJour> garde(rapport);
        rapport->close();
        // A deletion asked for with deleteLater waits for the event loop, which does not run here,
        // so it is delivered by hand. The raw pointer must not be used afterwards; the QPointer
        // turns null by itself and serves as proof.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(garde.isNull());
    }

    // --- Version temporaire ----------------------------------------------

    void versionTemporaire_data()
    {
        // The last column is the flag found in config.ini once the window has closed. It goes to 0
        // when the deletion succeeds. When nothing was done it keeps its value, and it is written
        // as 1 if the key was missing.
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("arbre");  // à la racine du lecteur
        QTest::addColumn<bool>("lecteurSysteme");
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("restant");  // ondrel-zol et lanceur à la racine du lecteur
        QTest::addColumn<QString>("drapeau");      // CHECK/SUPPRIMERDOSSIER après la fermeture

        const QStringList complet{"ondrel-zol/f.txt", "ondrel-zol/sous/.cache", "Lancer-version-speciale-zol.bat"};
        QTest::newRow("supprimée") << ini("[CHECK]|") << complet << false
                                   << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee} << QStringList{} << "0";
        // The launcher is optional: the folder alone is enough to start the deletion. The reverse
        // does not hold, as the row "dossier absent" shows, where a launcher on its own is left in
        // place without a box.
        QTest::newRow("sans lanceur") << ini("[CHECK]|") << QStringList{"ondrel-zol/"} << false
                                      << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee} << QStringList{} << "0";
        // Names given in config.ini replace the usual ones, so ondrel-zol is left alone here.
        // "Temp" also matches the folder temp: case does not count.
        QTest::newRow("noms réglés") << ini("[DOSSIER]|SUPPRIMER=Temp|[FICHIER]|SUPPRIMER=go.bat|")
                                     << QStringList{"temp/f.txt", "go.bat", "ondrel-zol/"} << false
                                     << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee}
                                     << QStringList{"ondrel-zol/"} << "0";
        // When the program runs from the system drive, nothing is deleted and nothing is said,
        // even if the names match.
        QTest::newRow("lecteur du système") << ini("[CHECK]|") << complet << true << QStringList{} << complet << "1";
        QTest::newRow("dossier absent") << ini("[CHECK]|") << QStringList{"Lancer-version-speciale-zol.bat"} << false
                                        << QStringList{} << QStringList{"Lancer-version-speciale-zol.bat"} << "1";
        QTest::newRow("drapeau à zéro") << ini("[CHECK]|SUPPRIMERDOSSIER=0|") << complet << false << QStringList{} << complet << "0";
        // An empty name would point to the root of the drive itself. Like the two rows below,
        // where the name climbs out of the root or contains a separator, it cancels the whole
        // deletion, including that of the valid name beside it.
        QTest::newRow("nom de dossier vide") << ini("[DOSSIER]|SUPPRIMER=|") << complet << false << QStringList{} << complet << "1";
        QTest::newRow("nom de dossier qui remonte") << ini("[DOSSIER]|SUPPRIMER=..\\dehors|") << complet << false << QStringList{}
                                                    << complet << "1";
        QTest::newRow("nom de lanceur avec séparateur") << ini("[FICHIER]|SUPPRIMER=app\\config.ini|") << complet << false
                                                        << QStringList{} << complet << "1";
    }

    void versionTemporaire()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, arbre);
        QFETCH(bool, lecteurSysteme);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, restant);
        QFETCH(QString, drapeau);
        ecrireOctets(A() + QStringLiteral("config.ini"), config);
        creerArbre(racine(), arbre);
        // Makes the drive of the program the same as the drive of the system, which is the case
        // the deletion must decline.
        if (lecteurSysteme)
            noyau::definirLecteurDuProgramme(QString::fromStdString(plateforme::lecteurSysteme()));
        // Keeps only the names this test deals with, since the root holds other entries too, and
        // cuts each one at "=" to drop the content of the file.
        const auto aLaRacine = [this] {
            QStringList liste;
            for (const QString& e : instantane(racine()))
                if (e.startsWith(QLatin1String("ondrel-zol")) || e.startsWith(QLatin1String("temp")) ||
                    e.startsWith(QLatin1String("Lancer")) || e.startsWith(QLatin1String("go.bat")))
                    liste << e.section(u'=', 0, 0);
            return liste;
        };
        QStringList attendu;
        // Adds the folders on the way to each path. For "ondrel-zol/sous/.cache" the slashes at 10
        // and 15 add "ondrel-zol/" and "ondrel-zol/sous/". For "ondrel-zol/" the only slash is the
        // last character, so the loop adds nothing.
        for (const QString& e : restant) {
            attendu << e;
            // Les dossiers intermédiaires apparaissent aussi dans l'instantané.
            for (qsizetype i = e.indexOf(u'/'); i >= 0 && i < e.size() - 1; i = e.indexOf(u'/', i + 1))
                attendu << e.left(i + 1);
        }
        // Two files of one folder both add that folder, hence the removal of duplicates. The sort
        // puts the list in the order of the snapshot, as the comparison depends on the order.
        attendu.removeDuplicates();
        attendu.sort();

        // Rien n'est supprimé tant que l'avis est à l'écran.
        QStringList pendantLAvis;
        // The hook runs while the box is displayed and notes what the root holds at that moment.
        // It must be set before the call, because the notice and the deletion both take place
        // inside it.
        m_dialogues->aLAffichage([&](const auto& boite) {
            if (boite.texte == VersionTemporaireDetectee)
                pendantLAvis = aLaRacine();
        });
        TForm_Menu fenetre;
        fenetre.SupprimerVersionTemporaire();
        QCOMPARE(m_dialogues->textes(), boites);
        if (!boites.isEmpty())
            QVERIFY(!pendantLAvis.isEmpty() && pendantLAvis != attendu);
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Information);
        QCOMPARE(aLaRacine(), attendu);
        // Closing is what writes the settings to config.ini. Read before it, the flag would not
        // yet show the outcome.
        fenetre.close();
        QCOMPARE(lireConfig("CHECK", "SUPPRIMERDOSSIER"), drapeau);
    }

    void versionTemporaireQuiResiste_data()
    {
        QTest::addColumn<bool>("lien");
        QTest::newRow("fichier impossible à supprimer") << false;
        QTest::newRow("dossier qui est un lien") << true;
    }

    // When the deletion does not succeed, the user gets the notice and then the failure message,
    // and the flag stays set in memory and on disk so that the next launch tries again.
    void versionTemporaireQuiResiste()
    {
        QFETCH(bool, lien);
        ecrireConfig("[CHECK]|");
        if (lien) {
            LIENS_SYMBOLIQUES_REQUIS();
            // The first argument is the target and the second the link, so ondrel-zol is only a
            // link to another place. The deletion must refuse it and not follow it.
            QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), racine() + QStringLiteral("ondrel-zol")));
        } else {
            creerArbre(racine(), {QStringLiteral("ondrel-zol/bloque.txt")});
            rendreImmuable(racine() + QStringLiteral("ondrel-zol/bloque.txt"));
        }
        TForm_Menu fenetre;
        fenetre.SupprimerVersionTemporaire();
        QCOMPARE(m_dialogues->textes(), (QStringList{VersionTemporaireDetectee, VersionTemporaireRestee}));
        QVERIFY(fenetre.Reglages.SUPPRIMERDOSSIER);
        fenetre.close();
        QCOMPARE(lireConfig("CHECK", "SUPPRIMERDOSSIER"), QStringLiteral("1"));
        // The link must still be there, so this removal also proves that the window left it alone.
        // QFile::remove takes away the link, not what it points to.
        if (lien)
            QVERIFY(QFile::remove(racine() + QStringLiteral("ondrel-zol")));
    }
};

// QTEST_MAIN creates the application object that the widgets need, then runs the tests. The class
// has Q_OBJECT and is declared in a .cpp, so the moc output has to be included after it, otherwise
// its meta-object would be missing at link time.
QTEST_MAIN(TestInstallation)
#include "TestInstallation.moc"
