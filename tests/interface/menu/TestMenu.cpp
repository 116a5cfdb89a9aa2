// Fenêtre du tableau de bord : disposition, réglages, lancement, navigateur, mode manuel, fermeture.
#include "ControleTest.h"
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Menu.h"
#include "interface/TTimer.h"
#include "noyau/commun/Minuterie.h"
#include "noyau/fichiers/Profil.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

namespace {

// Script exécutable factice (le shell factice ne l'exécute pas, mais il doit exister).
void creerScript(const QString& dossier, const QString& nom)
{
    // The folder and the name are joined without a separator, so the folder passed in must already
    // end with a slash. The tests call it with dossier(), which they join to file names in the
    // same way.
    ecrireOctets(dossier + nom, "#!/bin/sh\n");
    // setPermissions replaces the whole set of rights instead of adding to it, so the file ends up
    // readable, writable and executable by its owner and closed to group and others.
    QFile::setPermissions(dossier + nom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Exact caption of Button_Automatique while manual mode is on, compared in lectureDesReglages()
// and modeManuel(). The inner quotation marks belong to the text, so a change of wording in the
// window has to be repeated here.
const QString TexteModeAutoDesactive = QStringLiteral("Mode automatique désactivé, voir \"Options avancées\"");

// Port de 127.0.0.1 libre à cet instant.
quint16 portLibre()
{
    // Port 0 asks the system to pick a free port, and serverPort() then tells which one. The local
    // server is destroyed on return, which releases the port: the caller gets a number on which
    // nothing listens, as serveurWebMuet() needs, and may listen on it itself later, as
    // serveurWebQuiRepondEnRetard() does.
    QTcpServer serveur;
    serveur.listen(QHostAddress::LocalHost, 0);
    return serveur.serverPort();
}

// Le navigateur quand le serveur Web répond aussitôt : Attendre(1) trois fois, 4,5 s après « Démarrer ».
constexpr qint64 InstantDuNavigateur = 4500;

}  // namespace

// Tests of TForm_Menu against doubles: m_shell records the launches instead of running them,
// m_dialogues stores the boxes and hands out prepared answers, m_horloge supplies virtual time. Qt
// Test runs the private slots, and a slot named like another plus _data feeds it its rows; the
// helpers under the plain private section are not run as tests. QObject has to stay the first base
// class, because moc requires it.
class TestMenu : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Path of the config.ini that the window reads and saves. dossier() has to end with a slash,
    // since nothing is inserted between the two parts.
    QString config() const { return dossier() + QStringLiteral("config.ini"); }

    // The content is passed as raw bytes, with its \r\n written out, so that a test can compare
    // the file byte for byte after the window has saved it.
    void ecrireConfig(const QByteArray& contenu) { ecrireOctets(config(), contenu); }

    // Serveur Web du lancement : un vrai port d'écoute de 127.0.0.1, nommé dans la section EDIT.
    QByteArray avecServeurWeb(const QByteArray& config)
    {
        // The server starts listening at the first call and is kept afterwards, so a second call
        // in the same test names the same port. A real socket is needed because the window's wait
        // for the web server is ended by a real listener on the port, not by what the shell double
        // declares.
        if (!m_serveurWeb.isListening())
            m_serveurWeb.listen(QHostAddress::LocalHost, 0);
        // The key goes right after the section header. With port 40000, "[EDIT]\r\nlancer=x\r\n"
        // becomes "[EDIT]\r\nPortServeurApache=40000\r\nlancer=x\r\n". The header is searched for
        // with this exact case and line ending; when it is not found, a section is appended, so
        // the text received must end with a line break.
        const QByteArray cle = "PortServeurApache=" + QByteArray::number(m_serveurWeb.serverPort()) + "\r\n";
        QByteArray resultat = config;
        if (resultat.contains("[EDIT]\r\n"))
            resultat.replace("[EDIT]\r\n", "[EDIT]\r\n" + cle);
        else
            resultat += "[EDIT]\r\n" + cle;
        return resultat;
    }

    // Belongs to the test object, which outlives each single test. cleanup() therefore closes it,
    // otherwise the port of one test would still be listening in the next.
    QTcpServer m_serveurWeb;

    // « Démarrer » cliqué, la séquence menée par l'horloge virtuelle jusqu'au navigateur (sans le
    // lancement retardé).
    void lancerSequence(TForm_Menu& fenetre)
    {
        // click() runs the button's handler before it returns. The clock then advances for as long
        // as LancementEnCours() is true, so the method returns when the launch is finished,
        // abandoned or refused. The delayed print server script is still pending at that point,
        // unless the launch itself lasted longer than its delay, as it does when the web server
        // stays silent.
        controle<QPushButton>(fenetre, "Button_Automatique")->click();
        m_horloge->avancerTantQue([&] { return fenetre.LancementEnCours(); });
    }

    // Instant virtuel du lancement dont le fichier se termine par `fin` (-1 s'il n'y en a pas).
    qint64 instantDe(const std::string& fin) const
    {
        // Looks for the first recorded call whose file ends with the given text, so tests need not
        // spell out the folder. The length is compared first because the sizes are unsigned: with
        // a shorter file name the subtraction would wrap round and compare() would throw
        // std::out_of_range.
        for (const ShellFactice::Appel& appel : m_shell->appels)
            if (appel.fichier.size() >= fin.size() && appel.fichier.compare(appel.fichier.size() - fin.size(), fin.size(), fin) == 0)
                return appel.instant;
        return -1;
    }

    // Creates the four scripts launched by the tests: configuration, web server, print server, and
    // the "pause" variant used by manual phase 2. Tests about a missing script either skip this
    // call or delete one of the files afterwards.
    void preparerScripts()
    {
        for (const char* nom : {"_apache_alone_setup.bat", "_apache_alone_start.bat", "_apache_alone_tomcat_start.bat",
                                "_apache_alone_start_pause.bat"})
            creerScript(dossier(), QLatin1String(nom));
    }

private slots:
    // Runs before each test and before each data row, so every row starts from a new environment
    // and no recorded call, box or file is carried over from the previous one.
    void init() { preparerEnvironnement(); }

    // Runs after each test or row, even when a check has failed and cut the test short. That is
    // why the listening server is closed here and not at the end of the tests that use it.
    void cleanup()
    {
        m_serveurWeb.close();
        libererEnvironnement();
    }

    // --- Disposition -------------------------------------------------------

    void disposition_data()
    {
        // One row per control: object name, then expected position and size. The positions are
        // those of pos(), thus relative to the parent widget: a field inside a tab page is
        // measured from that page and not from the window.
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");  // largeur/hauteur 0 : non vérifiées
        // The panel fills the inside of the window: 643 x 281 here against an outer frame of 645 x
        // 283 in fenetreEtPanneaux(), that is two pixels more in each direction.
        QTest::newRow("Panel_MenuPrincipal") << "Panel_MenuPrincipal" << QRect(0, 0, 643, 281);
        QTest::newRow("Button_Automatique") << "Button_Automatique" << QRect(88, 84, 503, 39);
        QTest::newRow("Button_OptionsAvancees") << "Button_OptionsAvancees" << QRect(88, 137, 503, 39);
        QTest::newRow("Button_QuitterLeMenu") << "Button_QuitterLeMenu" << QRect(249, 232, 154, 28);
        QTest::newRow("Label_Menu") << "Label_Menu" << QRect(242, 5, 175, 15);
        QTest::newRow("Label_NumeroVersionDisponible") << "Label_NumeroVersionDisponible" << QRect(424, 222, 170, 43);
        QTest::newRow("Image_MAJ_Disponible") << "Image_MAJ_Disponible" << QRect(601, 218, 31, 31);
        QTest::newRow("Image_Reduire") << "Image_Reduire" << QRect(622, 1, 13, 15);
        QTest::newRow("LabelTransparent3") << "LabelTransparent3" << QRect(89, 64, 0, 0);
        QTest::newRow("Label_NoticeLanceur") << "Label_NoticeLanceur" << QRect(378, 183, 0, 0);
        QTest::newRow("PageControl") << "PageControl" << QRect(7, 56, 629, 201);
        QTest::newRow("Button_Retour") << "Button_Retour" << QRect(475, 236, 154, 29);
        QTest::newRow("E_EntreEtape1et2") << "E_EntreEtape1et2" << QRect(324, 60, 22, 22);
        QTest::newRow("E_LancementduServeurEnRetard") << "E_LancementduServeurEnRetard" << QRect(359, 139, 22, 22);
        QTest::newRow("CB_ActiverLeModeManuel") << "CB_ActiverLeModeManuel" << QRect(272, 9, 13, 13);
        QTest::newRow("Edit_Configurer") << "Edit_Configurer" << QRect(358, 25, 192, 22);
        QTest::newRow("Button_Lancer_Application") << "Button_Lancer_Application" << QRect(555, 69, 60, 22);
        QTest::newRow("Edit_PortServeurTomcat") << "Edit_PortServeurTomcat" << QRect(359, 136, 45, 22);
        QTest::newRow("Button_AppliquerChangementServeurApache") << "Button_AppliquerChangementServeurApache" << QRect(409, 114, 24, 23);
        QTest::newRow("Button_VerificationMAJ") << "Button_VerificationMAJ" << QRect(144, 22, 442, 35);
        QTest::newRow("Button_InstallerMAJ") << "Button_InstallerMAJ" << QRect(144, 60, 442, 35);
        QTest::newRow("CB_FermerAutoFenetreServeurWeb") << "CB_FermerAutoFenetreServeurWeb" << QRect(164, 61, 13, 13);
        QTest::newRow("RpnButton_Sauvegarder") << "RpnButton_Sauvegarder" << QRect(65, 98, 176, 23);
        QTest::newRow("RpnButton_Restaurer") << "RpnButton_Restaurer" << QRect(247, 98, 176, 23);
    }

    void disposition()
    {
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        // The window is neither shown nor given a config.ini: the positions must already be right
        // when the constructor returns.
        TForm_Menu fenetre;
        // findChild() searches the whole tree by object name, so the rows need not say which panel
        // or tab holds the control. The pointer is checked before use, because a renamed control
        // would give null.
        const QWidget* c = fenetre.findChild<QWidget*>(nom);
        QVERIFY(c);
        QCOMPARE(c->pos(), attendu.topLeft());
        // A zero width turns off the whole size check, as in the rows LabelTransparent3 and
        // Label_NoticeLanceur, where just the position counts. The height is not examined
        // separately.
        if (attendu.width() > 0)
            QCOMPARE(c->size(), attendu.size());
    }

    void fenetreEtPanneaux()
    {
        // A nearly empty file is enough here. With no file at all, FormShow() would report an
        // error, as sansConfiguration() shows.
        ecrireConfig("[CHECK]\r\n");
        TForm_Menu fenetre;
        fenetre.show();
        // The frame size and the isVisible() checks below mean something only once the window is
        // really on screen: a child of a hidden window answers false to isVisible() whatever its
        // own state.
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QCOMPARE(fenetre.frameGeometry().size(), QSize(645, 283));
        QVERIFY(fenetre.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(fenetre.windowTitle(), QCoreApplication::applicationName());
        // A factor of 1.0 is what makes the pixel values of this test and of disposition()
        // comparable as they stand.
        QCOMPARE(fenetre.FacteurEchelle, 1.0);

        auto* options = controle(fenetre, "Panel_OptionsAvancees");
        QVERIFY(!options->isVisible());
        QCOMPARE(options->geometry(), QRect(0, 0, 643, 281));
        auto* onglets = controle<QTabWidget>(fenetre, "PageControl");
        QCOMPARE(onglets->count(), 4);
        QStringList titres;
        for (int i = 0; i < onglets->count(); ++i)
            titres << onglets->tabText(i);
        QCOMPARE(titres, (QStringList{"Mode 'Automatique'", "Mode 'Manuel'", "Mise à jour...", "Autres options"}));
        QCOMPARE(onglets->currentWidget()->objectName(), QStringLiteral("Tab_Automatique"));

        controle<QPushButton>(fenetre, "Button_OptionsAvancees")->click();
        QVERIFY(options->isVisible());
        // The third tab is selected, the panel closed and opened again: the index must still be 2,
        // so reopening the options does not bring the user back to the first tab.
        onglets->setCurrentIndex(2);
        controle<QPushButton>(fenetre, "Button_Retour")->click();
        QVERIFY(!options->isVisible());
        controle<QPushButton>(fenetre, "Button_OptionsAvancees")->click();
        QCOMPARE(onglets->currentIndex(), 2);
    }

    void etiquettesMarqueesPourLEchelle()
    {
        // The dynamic property AEchelle must be 1 on the first group of controls and 0 on the
        // second. property() returns an invalid value when the property is absent, and toInt()
        // turns that into 0, so the second group passes both with an explicit 0 and with no
        // property at all.
        TForm_Menu fenetre;
        for (const char* nom : {"Label_Menu", "Button_Automatique", "PageControl", "Image_Executer", "RpnButton_Restaurer"})
            QCOMPARE(controle(fenetre, nom)->property("AEchelle").toInt(), 1);
        for (const char* nom : {"Label_Version", "Label_MA_Parametres", "CB_ActiverLeModeManuel"})
            QCOMPARE(controle(fenetre, nom)->property("AEchelle").toInt(), 0);
    }

    // --- Réglages ----------------------------------------------------------

    void sansConfiguration()
    {
        // With no config.ini, the constructor must leave usable defaults: start button enabled,
        // delays of 1, 1 and 10, empty paths and ports, port fields hidden.
        TForm_Menu fenetre;
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");
        QVERIFY(demarrer->isEnabled());
        QCOMPARE(demarrer->text(), QStringLiteral("Démarrer"));
        QCOMPARE(controle<QLineEdit>(fenetre, "E_EntreEtape1et2")->text(), QStringLiteral("1"));
        QCOMPARE(controle<QLineEdit>(fenetre, "E_EntreEtape2et3")->text(), QStringLiteral("1"));
        QCOMPARE(controle<QLineEdit>(fenetre, "E_LancementduServeurEnRetard")->text(), QStringLiteral("10"));
        QVERIFY(controle<QLineEdit>(fenetre, "Edit_PortServeurApache")->text().isEmpty());
        QVERIFY(controle<QLineEdit>(fenetre, "Edit_Configurer")->text().isEmpty());
        // isHidden() is used and not !isVisible(): the window has not been shown, so every child
        // would count as not visible. isHidden() tells whether this field itself was hidden.
        QVERIFY(controle(fenetre, "Edit_PortServeurApache")->isHidden());
        QVERIFY(!fenetre.Reglages.SUPPRIMERDOSSIER);

        // The missing file is reported here and not by the constructor: the comparison with a list
        // of exactly one text would fail if a box had already been raised above.
        fenetre.FormShow();
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Le fichier de configuration 'config.ini' est introuvable! Contacter l'assistance."});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Erreur);
        QVERIFY(!QFile::exists(config()));  // la fermeture n'a rien créé
    }

    void lectureDesReglages()
    {
        // Three hundred characters, to pass the limit of 255 that one setting has and another
        // lacks. The same value is given below to two keys: Edit_Configurer keeps all 300
        // characters, while CheminAccesAuFichierConfig is cut to 255.
        const QByteArray long300(300, 'x');
        // The file mixes awkward spellings: sections and keys in another case, an unknown section,
        // spaces round the equals sign, quotes, empty values. An empty value does not read alike
        // everywhere: activerlemodemanuel= ends up checked,
        // AfficherFenetreServeurDansBarreDeTaches= unchecked. Likewise "non" and 2 count as on for
        // their options, and 0 as off.
        ecrireConfig("; configuration de démonstration\r\n"
                     "[inconnue]\r\nclef=valeur\r\n"
                     "[check]\r\nactiverlemodemanuel=\r\nAfficherFenetreServeurDansBarreDeTaches=\r\n"
                     "ExecuterIECommeNavigateur=non\r\nUtiliser_http_127_0_0_1 = 1 \r\nMettreAEchelle=0\r\nSUPPRIMERDOSSIER=2\r\n"
                     "[Edit]\r\nEntreEtape1et2=\"  3  \"\r\nlancer=http://localhost:8082/ondrel/\r\n"
                     "CheminAccesAuFichierConfig=" + long300 + "\r\nConfigurer=" + long300 + "\r\n"
                     "[SESSION]\r\nEffacementSessionsAuDemarrageApache=0\r\n");
        TForm_Menu fenetre;
        QVERIFY(controle<QCheckBox>(fenetre, "CB_ActiverLeModeManuel")->isChecked());
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");
        QVERIFY(!demarrer->isEnabled());
        QCOMPARE(demarrer->text(), TexteModeAutoDesactive);
        QVERIFY(!controle<QCheckBox>(fenetre, "CB_AfficherFenetreServeurDansBarreDeTaches")->isChecked());
        QVERIFY(controle<QCheckBox>(fenetre, "CB_ExecuterIECommeNavigateur")->isChecked());
        QVERIFY(controle<QCheckBox>(fenetre, "CB_http_127_0_0_1")->isChecked());
        QVERIFY(controle<QCheckBox>(fenetre, "CB_LancementServeurTomcatEnRetard")->isChecked());
        // The quotes round the value are removed but the spaces inside them are kept: "  3  " in
        // the file gives the same five characters in the field.
        QCOMPARE(controle<QLineEdit>(fenetre, "E_EntreEtape1et2")->text(), QStringLiteral("  3  "));
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_Lancer")->text(), QStringLiteral("http://localhost:8082/ondrel/"));
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_Configurer")->text().size(), 300);
        QCOMPARE(fenetre.Reglages.CheminAccesAuFichierConfig.size(), 255);
        // Nothing in the file names the server script, so this field shows an error text. Other
        // missing keys fall back to a working value instead: 8081 for the print server port,
        // "sessions" for the folder.
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_LancerLeServeur")->text(),
                 QStringLiteral("Erreur de lecture du fichier de configuration"));
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_PortServeurTomcat")->text(), QStringLiteral("8081"));
        QCOMPARE(fenetre.Reglages.SessionDossier, QStringLiteral("sessions"));
        QVERIFY(!fenetre.Reglages.EffacementSessionsAuDemarrageApache);
        QVERIFY(!fenetre.Reglages.MettreAEchelle);
        QVERIFY(fenetre.Reglages.SUPPRIMERDOSSIER);
        QCOMPARE(fenetre.Reglages.VersionInstallee, QStringLiteral("1.00"));
        QCOMPARE(fenetre.Reglages.CheminDesFichiersASauvegarder, QStringLiteral("htdocs/mesdonnees/"));
        // L'option forcée par les options du serveur.
        QVERIFY(controle<QCheckBox>(fenetre, "CB_FermerAutoFenetreServeurWeb")->isChecked());
        // AfficherFenetreServeurDansBarreDeTaches is off in this file, which checks the automatic
        // closing option and locks it. etiquettesInversentLeurOption() follows the same link while
        // the boxes are being clicked.
        QVERIFY(!controle<QCheckBox>(fenetre, "CB_FermerAutoFenetreServeurWeb")->isEnabled());
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    void enregistrementNeChangeQueLesClesEcrites()
    {
        // Toutes les clés enregistrées sont présentes avec leurs valeurs : le fichier ne doit pas bouger d'un octet.
        const QByteArray contenu =
            "; réglages\r\n[CHECK]\r\nReduitTableauDeBordAuLancementOndrel=0\r\nactiverLeModeManuel=0\r\n"
            "ExecuterIECommeNavigateur=1\r\nAfficherFenetreServeurDansBarreDeTaches=1\r\nFermerAutoFenetreServeurWeb=1\r\n"
            "Utiliser_http_127_0_0_1=0\r\nLancementServeurTomcatEnRetard=1\r\nRechercheMAJAuto_2=1\r\nMettreAEchelle=1\r\n"
            "SUPPRIMERDOSSIER=1\r\n\r\n[inconnue]\r\n# rien\r\n[EDIT]\r\nEntreEtape1et2=1\r\nEntreEtape2et3=1\r\n"
            "LancementduServeurEnRetard=10\r\nConfigurer=_apache_alone_setup.bat\r\nLancerLeServeur=_apache_alone_start.bat\r\n"
            "lancer=http://localhost:8082/\r\nPortServeurApache=8082\r\nPortServeurTomcat=8081\r\n"
            "[SESSION]\r\nDossier=sessions\r\nEffacementSessionsAuDemarrageApache=1\r\n[DOSSIER]\r\nSUPPRIMER=ondrel-zol\r\n"
            "[FICHIER]\r\nSUPPRIMER=Lancer-version-speciale-zol.bat\r\n[MAJ]\r\nMiseAjourURL=1\r\n";
        // Saving must keep comments, unknown sections, blank lines, order and the case of the
        // keys. Because the file already holds every key with the value that will be written, any
        // byte that differs afterwards comes from the way the file is rewritten.
        ecrireConfig(contenu);
        // The folder named by the [SESSION] section has to exist: closing the window without it
        // raises the warning tested in dossierDeSessionsAbsent().
        QDir().mkpath(dossier() + "sessions");
        {
            // The inner block destroys the window before the file is read, so whatever close() or
            // the destructor writes is part of the comparison.
            TForm_Menu fenetre;
            fenetre.close();
        }
        QCOMPARE(lireOctets(config()), contenu);

        // Une option changée : seule sa valeur change.
        {
            TForm_Menu fenetre;
            controle<QCheckBox>(fenetre, "CB_http_127_0_0_1")->setChecked(true);
            controle<QLineEdit>(fenetre, "E_EntreEtape2et3")->setText("4");
            fenetre.close();
        }
        // The expected bytes are derived from the original text by two replacements, each matching
        // a single place. A key that was added, moved or reformatted would thus fail the
        // comparison even though its value were right.
        QByteArray attendu = contenu;
        attendu.replace("Utiliser_http_127_0_0_1=0", "Utiliser_http_127_0_0_1=1");
        attendu.replace("EntreEtape2et3=1", "EntreEtape2et3=4");
        QCOMPARE(lireOctets(config()), attendu);
    }

    void adressesParDefautEtPurgeRemiseAUn()
    {
        // MiseAjourURL=0 asks for the default download addresses. Saving writes both of them and
        // sets the key to 1. The session purge key, read as 0, is also saved as 1.
        ecrireConfig("[MAJ]\r\nMiseAjourURL=0\r\n[SESSION]\r\nEffacementSessionsAuDemarrageApache=0\r\n");
        TForm_Menu fenetre;
        fenetre.EnregistrerConfiguration();
        const noyau::Profil ini(config());
        // The host names are macros holding string literals, joined to the rest of the address at
        // compile time. The default passed to lire() is empty, so a key that was not written would
        // not match.
        QCOMPARE(ini.lire("MAJ", "URLDeTelechargement1", ""), QStringLiteral("http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel"));
        QCOMPARE(ini.lire("MAJ", "URLDeTelechargement2", ""), QStringLiteral("http://" ONDREL_HOTE_MAJ_2 "/logiciels/ci/ondrel"));
        QCOMPARE(ini.lire("MAJ", "MiseAjourURL", ""), QStringLiteral("1"));
        QCOMPARE(ini.lire("SESSION", "EffacementSessionsAuDemarrageApache", ""), QStringLiteral("1"));
        // The file now says 1 but the value in memory is still the 0 that was read. This is why
        // the second save below puts the default address back over "autre"; a window opened
        // afterwards would read 1.
        QVERIFY(!fenetre.Reglages.MiseAjourURL);
        // Même exécution : les adresses sont réécrites.
        noyau::Profil(config()).ecrire("MAJ", "URLDeTelechargement1", "autre");
        fenetre.EnregistrerConfiguration();
        QCOMPARE(noyau::Profil(config()).lire("MAJ", "URLDeTelechargement1", ""),
                 QStringLiteral("http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel"));
    }

    void configurationEnLectureSeule()
    {
        const QByteArray contenu = "[CHECK]\r\nActiverLeModeManuel=0\r\n";
        ecrireConfig(contenu);
        // Takes the right to write away from everybody, the owner included. The test needs an
        // account to which file permissions apply; an administrator account can write regardless.
        QFile::setPermissions(config(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        {
            // The option is changed so that there is something to save, and the save is called
            // directly instead of through close(). Exactly one box must result, which also covers
            // the destruction of the window at the end of the block.
            TForm_Menu fenetre;
            controle<QCheckBox>(fenetre, "CB_ActiverLeModeManuel")->setChecked(true);
            fenetre.EnregistrerConfiguration();
        }
        QCOMPARE(m_dialogues->boites.size(), 1);
        const QString texte = m_dialogues->boites.first().texte;
        QVERIFY(texte.startsWith("L'enregistrement du fichier de configuration (config.ini) a échoué! Vérifiez que vous avez les droits "
                                 "en écriture dans le dossier d'installation de l'application ("));
        const QString dossierApp = noyau::dossierApplication();
        // The folder in the message is the application folder without its last six characters: a
        // path of 40 characters is shown as its first 34, followed by the closing bracket and the
        // full stop.
        QVERIFY(texte.endsWith(dossierApp.left(dossierApp.size() - 6) + ")."));
        QCOMPARE(lireOctets(config()), contenu);
    }

    void fichiersAbimes_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QByteArray aleatoire(4096, '\0');
        // The fixed seed gives the same 4096 bytes at each run, so a failure can be reproduced.
        // The values range from 0 to 255 and may therefore include zero bytes, line breaks and
        // brackets.
        QRandomGenerator generateur(42);
        for (char& c : aleatoire)
            c = static_cast<char>(generateur.bounded(256));
        QTest::newRow("octets aléatoires") << aleatoire;
        QTest::newRow("aucune clé") << QByteArray("[CHECK]\r\n[EDIT]\r\n; rien\r\n");
        QTest::newRow("ligne de 100 ko") << ("[EDIT]\r\nlancer=" + QByteArray(100 * 1024, 'a') + "\r\n");
        QTest::newRow("vide") << QByteArray();
    }

    void fichiersAbimes()
    {
        QFETCH(QByteArray, contenu);
        ecrireConfig(contenu);
        // The damaged contents are not expected to name a session folder, so the default
        // "sessions" is created. Without it the closing warning would fill the list of boxes that
        // must stay empty.
        QDir().mkpath(dossier() + "sessions");
        // Each content goes through a whole life of the window: reading, display, then the save on
        // closing. Unreadable settings have to be replaced by defaults silently, so no box may
        // appear.
        TForm_Menu fenetre;
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        fenetre.close();
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // --- Lancement automatique --------------------------------------------

    void delaisDuLancement_data()
    {
        // The first and second delay as typed, then the instants in milliseconds of the three
        // launches. A delay of n seconds lasts n + 0.5 s: with 2 and 10, the configuration starts
        // at 1500, the servers at 1500 + 2500 = 4000 and the browser at 4000 + 10500 = 14500.
        QTest::addColumn<QString>("delai1");
        QTest::addColumn<QString>("delai2");
        QTest::addColumn<QList<qint64>>("instants");  // configuration, serveurs, navigateur
        QTest::newRow("1, 1") << "1" << "1" << QList<qint64>{1500, 3000, 4500};
        // The texts "0" and "" skip the wait altogether, so the three launches share the instant
        // 1500. In the next row "00" is not the text "0": it is read as the number 0 and still
        // costs the extra half second, 1500 + 500 = 2000, whereas -5 adds nothing.
        QTest::newRow("0 et vide sautent") << "0" << "" << QList<qint64>{1500, 1500, 1500};
        QTest::newRow("00 attend une demi-seconde") << "00" << "-5" << QList<qint64>{1500, 2000, 2000};
        QTest::newRow("2, 10") << "2" << "10" << QList<qint64>{1500, 4000, 14500};
    }

    void delaisDuLancement()
    {
        QFETCH(QString, delai1);
        QFETCH(QString, delai2);
        QFETCH(QList<qint64>, instants);
        preparerScripts();
        // The web server really listens, so no wait for it is added after the second delay and the
        // instants depend on the two fields alone.
        ecrireConfig(avecServeurWeb("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nlancer=http://localhost:8082/\r\n"));
        TForm_Menu fenetre;
        // The delays are typed into the fields without being saved, which shows that the launch
        // reads the fields and not config.ini.
        controle<QLineEdit>(fenetre, "E_EntreEtape1et2")->setText(delai1);
        controle<QLineEdit>(fenetre, "E_EntreEtape2et3")->setText(delai2);
        lancerSequence(fenetre);

        QCOMPARE(m_shell->appels.size(), 3);  // serveur d'impression retardé
        QVERIFY(QString::fromStdString(m_shell->appels[0].fichier).endsWith("_apache_alone_setup.bat"));
        QCOMPARE(m_shell->appels[0].mode, plateforme::ModeAffichage::Defaut);
        QVERIFY(QString::fromStdString(m_shell->appels[1].fichier).endsWith("_apache_alone_start.bat"));
        QCOMPARE(m_shell->appels[1].mode, plateforme::ModeAffichage::Minimise);
        QCOMPARE(m_shell->appels[2].fichier, std::string("http://localhost:8082/"));
        QCOMPARE((QList<qint64>{m_shell->appels[0].instant, m_shell->appels[1].instant, m_shell->appels[2].instant}), instants);
        // The default delay of 10 seconds becomes an interval of 10000 ms. The timer is armed but
        // has not fired, because lancerSequence() stops the clock as soon as the sequence is over;
        // hence three calls and not four.
        QCOMPARE(fenetre.TimerLancementServeurTomcatEnRetard->Interval(), 10000);
        QVERIFY(fenetre.TimerLancementServeurTomcatEnRetard->Enabled());
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), QStringLiteral("Démarrer"));
        QCOMPARE(m_shell->consolesRetenues.size(), 1);
        // On failure the texts of the boxes are printed, joined by character 10, the line feed.
        // This tells at once which unexpected message came up.
        QVERIFY2(m_dialogues->boites.isEmpty(), qPrintable(m_dialogues->textes().join(QLatin1Char(10))));
    }

    void serveurImpressionNonRetarde()
    {
        preparerScripts();
        // With LancementServeurTomcatEnRetard=0 the print server script is launched inside the
        // sequence, between the web server and the browser, which gives four calls.
        // AfficherFenetreServeurDansBarreDeTaches=0 turns the mode of the web server window from
        // Minimise into Cache; the print server window stays Normal.
        ecrireConfig(avecServeurWeb("[CHECK]\r\nLancementServeurTomcatEnRetard=0\r\nAfficherFenetreServeurDansBarreDeTaches=0\r\n"
                                    "ExecuterIECommeNavigateur=0\r\n"));
        TForm_Menu fenetre;
        lancerSequence(fenetre);
        QCOMPARE(m_shell->appels.size(), 4);
        QVERIFY(QString::fromStdString(m_shell->appels[2].fichier).endsWith("_apache_alone_tomcat_start.bat"));
        QCOMPARE(m_shell->appels[1].mode, plateforme::ModeAffichage::Cache);
        QCOMPARE(m_shell->appels[2].mode, plateforme::ModeAffichage::Normal);
        // Le même script repart au déclenchement de la minuterie, 10 s après le navigateur.
        m_horloge->avancer(10000);
        QCOMPARE(m_shell->appels.size(), 5);
        QCOMPARE(m_shell->appels[4].instant, InstantDuNavigateur + 10000);
        QVERIFY(QString::fromStdString(m_shell->appels[4].fichier).endsWith("_apache_alone_tomcat_start.bat"));
        // The timer fires once and stops, so the script is not launched again every ten seconds.
        QVERIFY(!fenetre.TimerLancementServeurTomcatEnRetard->Enabled());
        // Three consoles are kept: the web server's, and one for each of the two launches of the
        // print server script. The configuration script and the browser do not add any.
        QCOMPARE(m_shell->consolesRetenues.size(), 3);
    }

    void delaiQuiNestPasUnEntier_data()
    {
        // The field that receives "abc", the number of calls made before the sequence stops, and
        // the caption it leaves behind. A bad first delay stops it after the configuration (1
        // call), a bad second delay after the web server (2 calls).
        QTest::addColumn<QString>("champ");
        QTest::addColumn<int>("appelsAttendus");
        QTest::addColumn<QString>("legende");
        QTest::newRow("phase 1-2") << "E_EntreEtape1et2" << 1 << "Exécution du serveur, patientez...";
        QTest::newRow("phase 2-3") << "E_EntreEtape2et3" << 2 << "Exécution du navigateur, patientez...";
        // The delay of the print server is read before the browser is opened, so an unusable value
        // also stops the sequence at 2 calls.
        QTest::newRow("retard") << "E_LancementduServeurEnRetard" << 2 << "Exécution du navigateur, patientez...";
    }

    void delaiQuiNestPasUnEntier()
    {
        QFETCH(QString, champ);
        QFETCH(int, appelsAttendus);
        QFETCH(QString, legende);
        preparerScripts();
        ecrireConfig("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n");
        TForm_Menu fenetre;
        fenetre.findChild<QLineEdit*>(champ)->setText("abc");
        lancerSequence(fenetre);
        // The sequence is abandoned at the point where the delay is converted. The only box is the
        // conversion error, which quotes the text typed; the wait for the web server is not
        // reached, otherwise its silence would add a second box. The button keeps the caption of
        // the interrupted phase.
        QCOMPARE(m_shell->appels.size(), appelsAttendus);
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Erreur);
        QVERIFY(m_dialogues->boites.first().texte.contains("'abc'"));
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), legende);
        QVERIFY(!fenetre.TimerLancementServeurTomcatEnRetard->Enabled());
    }

    void scriptsManquants_data()
    {
        // The last column counts attempts, including the one that fails: 1 when the configuration
        // script is missing, since everything stops there, and 3 when the web server script is
        // missing, for configuration, web server and print server. The browser is opened in
        // neither case.
        QTest::addColumn<QString>("manquant");
        QTest::addColumn<QString>("legende");
        QTest::addColumn<int>("appels");
        QTest::newRow("configuration") << "_apache_alone_setup.bat"
                                       << "Erreur de configuration du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."
                                       << 1;
        // Le script du serveur d'impression est tenté malgré l'échec du serveur Web.
        QTest::newRow("serveur web") << "_apache_alone_start.bat"
                                     << "Erreur de lancement du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."
                                     << 3;
    }

    void scriptsManquants()
    {
        QFETCH(QString, manquant);
        QFETCH(QString, legende);
        QFETCH(int, appels);
        preparerScripts();
        // All four scripts are created and then one is removed, so the failure can only come from
        // that file.
        QFile::remove(dossier() + manquant);
        ecrireConfig("[CHECK]\r\nLancementServeurTomcatEnRetard=0\r\n");
        TForm_Menu fenetre;
        lancerSequence(fenetre);
        // Comparing the whole list proves that the missing script is reported once and that no
        // other box follows, although no web server answers in this test.
        QCOMPARE(m_dialogues->textes(), QStringList{"Impossible de trouver : \"" + noyau::dossierApplication() + manquant + "\"!"});
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), legende);
        QCOMPARE(m_shell->appels.size(), appels);
        // A failed launch must not leave the delayed print server launch armed, or a script would
        // start ten seconds after the error was shown.
        QVERIFY(!fenetre.TimerLancementServeurTomcatEnRetard->Enabled());
    }

    void lancementRetardeEnEchec()
    {
        ecrireConfig("[CHECK]\r\n");
        TForm_Menu fenetre;
        // The timer is switched on as it would be after a launch, then its handler is called
        // directly, without going through the clock. preparerScripts() is not called, so the print
        // server script is missing: one box and an error caption are expected.
        fenetre.TimerLancementServeurTomcatEnRetard->setEnabled(true);
        fenetre.TimerLancementServeurTomcatEnRetardTimer();
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), QStringLiteral("Erreur de lancement du serveur Tomcat!"));
        QCOMPARE(m_dialogues->boites.size(), 1);
    }

    void miseAJourAnnonceeAvantLeLancement()
    {
        preparerScripts();
        ecrireConfig("[CHECK]\r\n");
        TForm_Menu fenetre;
        // These lines put the window in the state it has when an update was found: a name, a
        // visible label and a running timer. No search on the network is needed.
        fenetre.NomMiseAJourDisponible = "ONDREL v.2.29";
        controle(fenetre, "Label_NumeroVersionDisponible")->setVisible(true);
        fenetre.show();
        fenetre.Timer_MiseAJourDisponible->setEnabled(true);
        // The answers are consumed in the order of the questions: yes to the update screen, then
        // no to the creation of the download folder. Swapping them would decline the first
        // question and start the servers.
        m_dialogues->repondre(noyau::Reponse::Oui);
        m_dialogues->repondre(noyau::Reponse::Non);  // pas de dossier de téléchargement : ne pas le créer
        // L'écran de mise à jour est modal : on le ferme dès qu'il paraît.
        QTimer fermeture;
        // A real Qt timer is used here because the modal screen runs its own event loop, inside
        // which the virtual clock is not advanced. With an interval of 0 it fires at each turn of
        // that loop. The pointer is tested first, as the screen may not have been created yet.
        connect(&fermeture, &QTimer::timeout, [&] {
            if (fenetre.MajOnLine->Form_Download() && fenetre.MajOnLine->Form_Download()->isVisible())
                fenetre.MajOnLine->Form_Download()->close();
        });
        fermeture.start(0);
        lancerSequence(fenetre);
        // Stopped before the second part, where nothing remains to be closed. The timer's slot
        // refers to the window, so it should not go on running longer than needed.
        fermeture.stop();
        QVERIFY(fenetre.MajOnLine->FonctionAfficheFenetreAppelee());
        QCOMPARE(m_dialogues->textes().first(),
                 QStringLiteral("Une nouvelle mise à jour pour votre logiciel est disponible. Il s'agit de ONDREL v.2.29. Voulez-vous "
                                "accéder à l'écran de mise à jour ?"));
        m_dialogues->boites.clear();
        // Accepting the update replaces the launch: no script has started, the options panel is
        // open on the update tab and the button is back to its initial caption, ready for another
        // click.
        QVERIFY(m_shell->appels.isEmpty());
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
        QVERIFY(controle(fenetre, "Image_MAJ_Disponible")->isVisible());
        QVERIFY(controle(fenetre, "Panel_OptionsAvancees")->isVisible());
        QCOMPARE(controle<QTabWidget>(fenetre, "PageControl")->currentWidget()->objectName(), QStringLiteral("Tab_MAJ"));
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), QStringLiteral("Démarrer"));

        // Non : le lancement a lieu (le serveur Web muet, le serveur d'impression retardé part pendant son attente).
        m_dialogues->repondre(noyau::Reponse::Non);
        lancerSequence(fenetre);
        // Four calls: configuration, web server, delayed print server, browser. The silent web
        // server holds the sequence for 20 seconds, longer than the 10 seconds of the print
        // server's timer, so the latter fires before the browser is opened.
        QCOMPARE(m_shell->appels.size(), 4);
        fenetre.hide();
    }

    // --- Ports pris avant le lancement ------------------------------------

    void portPrisAvantLeLancement_data()
    {
        QTest::addColumn<QByteArray>("edit");  // clés de la section EDIT
        QTest::addColumn<int>("port");
        QTest::addColumn<qint64>("processus");
        QTest::addColumn<QString>("programme");
        QTest::addColumn<bool>("console");
        QTest::addColumn<QString>("question");
        // Common end of the five questions. What precedes it depends on what is known about the
        // occupant: name and process number, number alone, nothing, or a console that the
        // dashboard started itself.
        const QString suite = QStringLiteral(" Voulez-vous lancer les serveurs malgré tout ?");
        QTest::newRow("programme nommé") << QByteArray() << 8082 << qint64(1234) << "nginx" << false
                                         << "Le port 8082 du serveur Web est déjà utilisé par le programme «\u00A0nginx\u00A0» (processus 1234)." + suite;
        QTest::newRow("processus illisible") << QByteArray("PortServeurApache=8090\r\n") << 8090 << qint64(0) << "" << false
                                             << "Le port 8090 du serveur Web est déjà utilisé par un processus inconnu." + suite;
        QTest::newRow("numéro sans nom") << QByteArray() << 8082 << qint64(4) << "" << false
                                         << "Le port 8082 du serveur Web est déjà utilisé par un programme inconnu (processus 4)." + suite;
        // When the occupant is one of the dashboard's own consoles, the question says that the
        // server is already running and leaves out the name and process number given in the row.
        QTest::newRow("console du tableau de bord") << QByteArray() << 8082 << qint64(99) << "apache2" << true
                                                    << "Le serveur Web est déjà en cours d'exécution : il écoute sur le port 8082." + suite;
        // The print server port is checked because PresenceServeurTomcat is 1. The other rows do
        // not set this key and are about the web server port, 8082 when the file gives none.
        QTest::newRow("serveur d'impression") << QByteArray("PresenceServeurTomcat=1\r\nPortServeurTomcat=8095\r\n") << 8095 << qint64(77)
                                              << "java" << false
                                              << "Le port 8095 du serveur d'impression est déjà utilisé par le programme «\u00A0java\u00A0» (processus 77)." + suite;
    }

    void portPrisAvantLeLancement()
    {
        QFETCH(QByteArray, edit);
        QFETCH(int, port);
        QFETCH(qint64, processus);
        QFETCH(QString, programme);
        QFETCH(bool, console);
        QFETCH(QString, question);
        preparerScripts();
        ecrireConfig("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\n" + edit);
        // This only declares the port as taken in the shell double; no real socket is opened. The
        // question before the launch relies on this declaration, while the later wait for the
        // server still finds nobody answering.
        m_shell->occuperPort(static_cast<std::uint16_t>(port), {processus, programme.toStdString(), console});
        TForm_Menu fenetre;
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");

        // Non : rien n'est lancé, ni attendu.
        m_dialogues->repondre(noyau::Reponse::Non);
        lancerSequence(fenetre);
        QCOMPARE(m_dialogues->textes(), QStringList{question});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Confirmation);
        QCOMPARE(m_dialogues->boites.first().boutons, noyau::Boutons::OuiNon);
        QVERIFY(m_shell->appels.isEmpty());
        // No virtual timer was requested, so the refusal takes effect before the first pause of
        // the sequence and not after it.
        QVERIFY(m_horloge->minuteries.isEmpty());
        QCOMPARE(demarrer->text(), QStringLiteral("Démarrer"));
        QVERIFY(demarrer->isEnabled());
        QVERIFY(!fenetre.TimerLancementServeurTomcatEnRetard->Enabled());

        // Oui : le lancement a lieu comme d'habitude (le serveur Web, qui ne répond pas ici, est signalé ensuite).
        m_dialogues->boites.clear();
        m_dialogues->repondre(noyau::Reponse::Oui);
        lancerSequence(fenetre);
        // Just the first text is compared, because the silence of the web server adds its own box
        // later in the sequence.
        QCOMPARE(m_dialogues->textes().first(), question);
        QCOMPARE(m_shell->appels.size(), 4);  // le serveur d'impression retardé part pendant l'attente
        QVERIFY(QString::fromStdString(m_shell->appels[0].fichier).endsWith("_apache_alone_setup.bat"));
        // Son attente à lui suit celle du serveur Web ; la légende revient ensuite.
        m_horloge->avancer(30000);
        QCOMPARE(demarrer->text(), QStringLiteral("Démarrer"));
    }

    void portsLibresRienNestDemande()
    {
        preparerScripts();
        // Both servers are given ports other than the default ones, so that the fake occupant of
        // 8082 declared below concerns neither of them.
        ecrireConfig("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\nPortServeurApache=8090\r\n"
                     "PortServeurTomcat=8091\r\n");
        // Un autre port pris ne gêne pas.
        m_shell->occuperPort(8082, {1234, "nginx", false});
        TForm_Menu fenetre;
        // Les ports vérifiés sont ceux en vigueur (dernier enregistrement), pas un texte tapé sans « Ok ».
        controle<QLineEdit>(fenetre, "Edit_PortServeurApache")->setText("8082");
        lancerSequence(fenetre);
        // Aucune question (le serveur Web muet et l'adresse par défaut, qui ne s'ouvre pas, sont seulement signalés).
        for (const DialoguesScriptes::Boite& boite : m_dialogues->boites)
            QVERIFY(boite.type != noyau::TypeBoite::Confirmation);
        // Web server first, then print server. The comparison is limited to the first two entries
        // because ports may be checked again later, while the servers are being waited for.
        QCOMPARE(m_shell->portsVerifies.mid(0, 2), (QList<std::uint16_t>{8090, 8091}));
        QCOMPARE(m_shell->appels.size(), 4);  // le serveur d'impression retardé part pendant l'attente
    }

    // --- Serveurs qui ne répondent pas ------------------------------------

    void serveurWebQuiRepondAussitot()
    {
        preparerScripts();
        ecrireConfig(avecServeurWeb("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nlancer=http://localhost:8082/\r\n"));
        TForm_Menu fenetre;
        QStringList legendes;
        // Records the button caption each time the clock pumps events. A caption shown for a
        // moment and then replaced would be missed by a check made after the sequence.
        m_horloge->aChaquePompage = [&] { legendes << controle<QPushButton>(fenetre, "Button_Automatique")->text(); };
        lancerSequence(fenetre);
        QCOMPARE(instantDe("http://localhost:8082/"), InstantDuNavigateur);
        // A server that answers at the first check costs no time, so the browser opens at 4500 ms
        // and the waiting caption is not displayed even once.
        QVERIFY(!legendes.contains(QStringLiteral("Démarrage du serveur Web…")));
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(m_shell->appels.size(), 3);
        QCOMPARE(m_shell->appels[2].fichier, std::string("http://localhost:8082/"));
    }

    void serveurWebQuiRepondEnRetard()
    {
        preparerScripts();
        // Nobody listens on this port at first. The window is told about it through config.ini,
        // and the test opens it later, in the middle of the wait.
        const quint16 port = portLibre();
        ecrireConfig("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nlancer=http://localhost:8082/\r\nPortServeurApache=" +
                     QByteArray::number(port) + "\r\n");
        TForm_Menu fenetre;
        // Le serveur se met à écouter au sixième pompage de l'attente (le lancement en fait neuf avant).
        QTcpServer serveur;
        QStringList legendes;
        m_horloge->aChaquePompage = [&] {
            const QString legende = controle<QPushButton>(fenetre, "Button_Automatique")->text();
            legendes << legende;
            // The count stays at 6 once the caption has changed back, so isListening() is needed
            // to avoid a second call to listen(), which would fail. The QVERIFY inside leaves the
            // lambda and not the test.
            if (legendes.count(QStringLiteral("Démarrage du serveur Web…")) == 6 && !serveur.isListening())
                QVERIFY(serveur.listen(QHostAddress::LocalHost, port));
        };
        lancerSequence(fenetre);
        // Six polls of 500 ms are added: 4500 + 3000 = 7500 ms. This is earlier than the instant
        // 14500 at which the delayed print server would start, so there are three calls and no
        // box.
        QCOMPARE(instantDe("http://localhost:8082/"), InstantDuNavigateur + 6 * 500);
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(m_shell->appels.size(), 3);
        QCOMPARE(m_shell->appels[2].fichier, std::string("http://localhost:8082/"));
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), QStringLiteral("Démarrer"));
    }

    void serveurWebMuet_data()
    {
        // Content of the log, pieces the box must contain, pieces it must not contain. The first
        // row covers truncation, the second a log without any useful line, the third a
        // configuration that names no log.
        QTest::addColumn<QByteArray>("journal");     // contenu de logs/error.log, vide : pas de journal nommé
        QTest::addColumn<QStringList>("attendus");   // morceaux du texte de la boîte
        QTest::addColumn<QStringList>("absents");
        QByteArray quinze;
        for (int i = 1; i <= 15; ++i)
            quinze += "[erreur] ligne " + QByteArray::number(i) + "\r\n";
        QTest::newRow("dix dernières lignes du journal")
            << quinze
            << QStringList{"Dernières lignes du journal « logs/error.log » :\n[erreur] ligne 6\n", "[erreur] ligne 15"}
            << QStringList{"ligne 5\n"};
        // The log holds a line break and not zero bytes: an empty array would mean "no log named"
        // for the test below, and the key would not be written.
        QTest::newRow("journal vide") << QByteArray("\r\n") << QStringList{"Le journal d'erreurs « logs/error.log » est vide."}
                                      << QStringList{};
        QTest::newRow("sans journal") << QByteArray() << QStringList{} << QStringList{"journal"};
    }

    void serveurWebMuet()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QStringList, attendus);
        QFETCH(QStringList, absents);
        preparerScripts();
        const quint16 port = portLibre();
        QByteArray config = "[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nlancer=http://localhost:8082/\r\nPortServeurApache=" +
                            QByteArray::number(port) + "\r\n";
        // The key and the file go together. Without a log, the box must not contain the word
        // "journal" at all.
        if (!journal.isEmpty()) {
            config += "LogServeurWeb=logs/error.log\r\n";
            ecrireOctets(dossier() + "logs/error.log", journal);
        }
        ecrireConfig(config);
        // Declares that the web server script has ended with code 1. The window asks the shell for
        // this state and quotes the code in the box.
        m_shell->finPour("_apache_alone_start.bat", {plateforme::EtatProcessus::Termine, 1});
        TForm_Menu fenetre;
        QStringList legendes;
        m_horloge->aChaquePompage = [&] { legendes << controle<QPushButton>(fenetre, "Button_Automatique")->text(); };
        lancerSequence(fenetre);

        // Vingt secondes d'attente de plus, un sondage à chaque demi-seconde, puis la boîte.
        QCOMPARE(instantDe("http://localhost:8082/"), InstantDuNavigateur + 40 * 500);
        // The wait is 40 polls of 500 ms, so the browser opens at 4500 + 20000 = 24500 ms. During
        // it the caption changes, which distinguishes this case from
        // serveurWebQuiRepondAussitot().
        QVERIFY(legendes.contains(QStringLiteral("Démarrage du serveur Web…")));
        QCOMPARE(m_dialogues->boites.size(), 1);
        const DialoguesScriptes::Boite boite = m_dialogues->boites.first();
        QCOMPARE(boite.type, noyau::TypeBoite::Avertissement);
        QCOMPARE(boite.boutons, noyau::Boutons::Ok);
        QVERIFY2(boite.texte.startsWith(QStringLiteral("Le serveur Web ne répond pas sur le port %1, 20 secondes après son lancement.").arg(port)),
                 qPrintable(boite.texte));
        QVERIFY(boite.texte.contains(QStringLiteral("Son script « _apache_alone_start.bat » s'est arrêté avec le code 1.")));
        QVERIFY(boite.texte.endsWith(QStringLiteral("Le navigateur s'ouvre malgré tout.")));
        for (const QString& morceau : attendus)
            QVERIFY2(boite.texte.contains(morceau), qPrintable(boite.texte));
        for (const QString& morceau : absents)
            QVERIFY2(!boite.texte.contains(morceau), qPrintable(boite.texte));
        // Le navigateur s'ouvre malgré tout, après le serveur d'impression retardé parti pendant l'attente.
        QCOMPARE(m_shell->appels.size(), 4);
        // The delayed print server comes third and the browser last: its timer, armed at 4500 ms,
        // fires at 14500 ms, in the middle of a wait that ends at 24500 ms.
        QVERIFY(QString::fromStdString(m_shell->appels[2].fichier).endsWith("_apache_alone_tomcat_start.bat"));
        QCOMPARE(m_shell->appels[3].fichier, std::string("http://localhost:8082/"));
        QCOMPARE(controle<QPushButton>(fenetre, "Button_Automatique")->text(), QStringLiteral("Démarrer"));
    }

    void portDuServeurWebTenuParUnAutre()
    {
        preparerScripts();
        // Un autre programme écoute sur le port avant le lancement et le garde.
        ecrireConfig(avecServeurWeb("[CHECK]\r\nExecuterIECommeNavigateur=0\r\n[EDIT]\r\nlancer=http://localhost:8082/\r\n"));
        const quint16 port = m_serveurWeb.serverPort();
        // Two facts are combined here: a real socket answers on the port, and the shell attributes
        // it to a program that is not one of the dashboard's consoles. An answer alone would pass
        // for the server having started.
        m_shell->occuperPort(port, {4321, "nginx", false});
        // The script is declared as still running, which changes its sentence in the box: "tourne
        // toujours" instead of the exit code seen in serveurWebMuet().
        m_shell->finPour("_apache_alone_start.bat", {plateforme::EtatProcessus::EnCours, 0});
        TForm_Menu fenetre;
        m_dialogues->repondre(noyau::Reponse::Oui);
        lancerSequence(fenetre);

        // Nommé aussitôt, sans attente : le serveur ne peut pas avoir pris le port.
        QCOMPARE(instantDe("http://localhost:8082/"), InstantDuNavigateur);
        // First the question asked before the launch, answered yes, then the explanation once the
        // web server script has been started. The second box names the occupant again, since the
        // user chose to continue.
        QCOMPARE(m_dialogues->boites.size(), 2);
        QCOMPARE(m_dialogues->boites[0].type, noyau::TypeBoite::Confirmation);
        const QString texte = m_dialogues->boites[1].texte;
        QCOMPARE(texte, QStringLiteral("Le serveur Web ne peut pas répondre sur le port %1 : un autre programme le tient.\n\n"
                                       "Le port %1 du serveur Web est déjà utilisé par le programme «\u00A0nginx\u00A0» (processus 4321).\n\n"
                                       "Son script « _apache_alone_start.bat » tourne toujours.\n\n"
                                       "Le navigateur s'ouvre malgré tout.")
                            .arg(port));
        // Without a 20-second wait the sequence ends before the print server's timer fires, so the
        // calls are the configuration, the web server and the browser.
        QCOMPARE(m_shell->appels.size(), 3);
        QCOMPARE(m_shell->appels[2].fichier, std::string("http://localhost:8082/"));
    }

    void serveurImpressionRetardeMuet()
    {
        preparerScripts();
        const quint16 port = portLibre();
        ecrireConfig("[CHECK]\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\nPortServeurTomcat=" + QByteArray::number(port) + "\r\n");
        TForm_Menu fenetre;
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");
        QStringList legendes;
        m_horloge->aChaquePompage = [&] { legendes << demarrer->text(); };
        // The handler is called directly, which isolates the print server: the web server is
        // neither launched nor waited for. PresenceServeurTomcat=1 and the port in config.ini tell
        // the window what to wait for.
        fenetre.TimerLancementServeurTomcatEnRetardTimer();
        // Checks the limit to the millisecond: nothing after 19999 ms, the box at 20000 ms. The
        // handler has returned long before, so the wait lives on the virtual clock and does not
        // block.
        m_horloge->avancer(20000 - 1);
        QVERIFY(m_dialogues->boites.isEmpty());
        m_horloge->avancer(1);
        QCOMPARE(m_shell->appels.size(), 1);  // le script seul, aucun navigateur
        QVERIFY(legendes.contains(QStringLiteral("Démarrage du serveur d'impression…")));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{QStringLiteral("Le serveur d'impression ne répond pas sur le port %1, 20 secondes après son lancement.").arg(port)});
        QCOMPARE(demarrer->text(), QStringLiteral("Démarrer"));

        // Il répond : rien ne change.
        m_dialogues->boites.clear();
        QTcpServer serveur;
        QVERIFY(serveur.listen(QHostAddress::LocalHost, port));
        // The captions of the first wait have to be forgotten, or the check below would find the
        // waiting text recorded before the server was listening.
        legendes.clear();
        fenetre.TimerLancementServeurTomcatEnRetardTimer();
        m_horloge->avancer(500);
        QVERIFY(!legendes.contains(QStringLiteral("Démarrage du serveur d'impression…")));
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    void portPrisAvantLaPhase2Manuelle()
    {
        preparerScripts();
        ecrireConfig("[CHECK]\r\nActiverLeModeManuel=1\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\nPortServeurTomcat=8095\r\n");
        // Both ports are declared as taken so that the test can tell them apart: a check of the
        // print server port would give a second question and a second entry in portsVerifies.
        m_shell->occuperPort(8082, {1234, "nginx", false});
        m_shell->occuperPort(8095, {77, "java", false});
        TForm_Menu fenetre;
        auto* phase2 = controle<QPushButton>(fenetre, "Button_Lancer_Serveur_Manuel");
        m_dialogues->repondre(noyau::Reponse::Non);
        phase2->click();
        // Cette phase ne lance que le serveur Web : le port d'impression n'est pas demandé.
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Le port 8082 du serveur Web est déjà utilisé par le programme «\u00A0nginx\u00A0» (processus 1234). Voulez-vous lancer "
                             "les serveurs malgré tout ?"});
        QCOMPARE(m_shell->portsVerifies, QList<std::uint16_t>{8082});
        QVERIFY(m_shell->appels.isEmpty());
        // Bold type marks the last manual phase launched. A refused phase was not launched and
        // must not be marked.
        QVERIFY(!phase2->font().bold());

        m_dialogues->repondre(noyau::Reponse::Oui);
        phase2->click();
        QCOMPARE(m_shell->appels.size(), 1);
        // Manual phase 2 launches the "pause" script and not the one used by the automatic
        // sequence, so the two modes must not be merged without keeping this difference.
        QVERIFY(QString::fromStdString(m_shell->appels[0].fichier).endsWith("_apache_alone_start_pause.bat"));
        QVERIFY(phase2->font().bold());

        // Port libre : rien n'est demandé.
        m_dialogues->boites.clear();
        // An empty occupant declares the port as free again, cancelling the declaration made at
        // the beginning of the test.
        m_shell->occuperPort(8082, {});
        ecrireConfig("[CHECK]\r\nActiverLeModeManuel=1\r\n[EDIT]\r\nPortServeurApache=8083\r\n");
        phase2->click();
        QVERIFY(m_dialogues->boites.isEmpty());
        // The second accepted click adds one call to the previous one. No answer was prepared for
        // it, since no question may be asked.
        QCOMPARE(m_shell->appels.size(), 2);
    }

    // --- Changement de port vers un port pris --------------------------------

    void changementVersUnPortPris_data()
    {
        // The port that is declared as taken, whether a dashboard console holds it, and the
        // question expected. Both ports are changed at once in the test, so the port of the row
        // decides which server the question is about.
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("console");
        QTest::addColumn<QString>("question");
        const QString suite = QStringLiteral(" Voulez-vous changer le port malgré tout ?");
        QTest::newRow("serveur Web") << 8090 << false
                                     << "Le port 8090 choisi pour le serveur Web est déjà utilisé par le programme «\u00A0nginx\u00A0» (processus 1234)." + suite;
        QTest::newRow("serveur d'impression")
            << 8091 << false
            << "Le port 8091 choisi pour le serveur d'impression est déjà utilisé par le programme «\u00A0nginx\u00A0» (processus 1234)." + suite;
        QTest::newRow("console du tableau de bord") << 8090 << true
                                                    << "Le serveur Web est déjà en cours d'exécution : il écoute sur le port 8090." + suite;
    }

    void changementVersUnPortPris()
    {
        QFETCH(int, port);
        QFETCH(bool, console);
        QFETCH(QString, question);
        ecrireConfig("[CHECK]\r\nActiverLeModeManuel=1\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\nlancer=http://localhost:8082/\r\n"
                     "CheminAccesAuFichierConfig=htdocs/\r\nCheminAccesAuFichierConfigTomcat=tomcat/\r\nPortServeurApache=8082\r\n"
                     "PortServeurTomcat=8081\r\n");
        // Four files carry the ports: config.ini, the web server template, the PHP definition and
        // the print server's XML. The last two are found through the paths given in config.ini,
        // htdocs/ and tomcat/.
        ecrireOctets(dossier() + "conf/httpd.conf.tpl", "Listen 8082\r\nServerName localhost:8082\r\n");
        ecrireOctets(dossier() + "htdocs/port_tomcat.php", "<?php define(\"PORT_TOMCAT\",8081);\r\n");
        ecrireOctets(dossier() + "tomcat/server.xml", "<Connector port=\"8081\"/>\r\n");
        QDir().mkpath(dossier() + "sessions");
        const QStringList fichiers{"config.ini", "conf/httpd.conf.tpl", "htdocs/port_tomcat.php", "tomcat/server.xml"};
        // Bytes of the four files before the click. They are compared after a refusal, to prove
        // that the question is asked before the first write and that no file is left half changed.
        QList<QByteArray> avant;
        for (const QString& f : fichiers)
            avant << lireOctets(dossier() + f);
        m_shell->occuperPort(static_cast<std::uint16_t>(port), {1234, "nginx", console});

        TForm_Menu fenetre;
        // Both fields get new values but a single port is taken, so a single question is expected
        // for one click on the button.
        controle<QLineEdit>(fenetre, "Edit_PortServeurApache")->setText("8090");
        controle<QLineEdit>(fenetre, "Edit_PortServeurTomcat")->setText("8091");
        auto* ok = controle<QPushButton>(fenetre, "Button_AppliquerChangementServeurApache");

        // Non : aucun fichier ne change, l'adresse non plus.
        m_dialogues->repondre(noyau::Reponse::Non);
        ok->click();
        QCOMPARE(m_dialogues->textes(), QStringList{question});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Confirmation);
        for (int i = 0; i < fichiers.size(); ++i)
            QCOMPARE(lireOctets(dossier() + fichiers[i]), avant[i]);
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_Lancer")->text(), QStringLiteral("http://localhost:8082/"));

        // Oui : le changement a lieu.
        m_dialogues->boites.clear();
        // The fields still hold 8090 and 8091 after the refusal, so the same click can be repeated
        // without typing anything again.
        m_dialogues->repondre(noyau::Reponse::Oui);
        ok->click();
        QCOMPARE(m_dialogues->textes(), QStringList{question});
        // Every 8082 in the template becomes 8090, in the Listen line and in ServerName. The
        // address of the application follows, from localhost:8082 to localhost:8090, so that the
        // browser does not open the old port.
        QCOMPARE(lireOctets(dossier() + "conf/httpd.conf.tpl"), QByteArray("Listen 8090\r\nServerName localhost:8090\r\n"));
        QCOMPARE(noyau::Profil(config()).lire("EDIT", "PortServeurTomcat", ""), QStringLiteral("8091"));
        QCOMPARE(controle<QLineEdit>(fenetre, "Edit_Lancer")->text(), QStringLiteral("http://localhost:8090/"));
    }

    void changementVersDesPortsLibres()
    {
        ecrireConfig("[CHECK]\r\nActiverLeModeManuel=1\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\nCheminAccesAuFichierConfig=htdocs/\r\n"
                     "CheminAccesAuFichierConfigTomcat=tomcat/\r\nPortServeurApache=8082\r\nPortServeurTomcat=8081\r\n");
        ecrireOctets(dossier() + "conf/httpd.conf.tpl", "Listen 8082\r\n");
        ecrireOctets(dossier() + "htdocs/port_tomcat.php", "");
        ecrireOctets(dossier() + "tomcat/server.xml", "8081");
        QDir().mkpath(dossier() + "sessions");
        // Le serveur d'impression tourne sur son port, qui ne change pas : il n'est pas vérifié.
        m_shell->occuperPort(8081, {55, "java", true});
        TForm_Menu fenetre;
        // Only the web server field is changed. The print server field keeps 8081, the value read
        // from config.ini.
        controle<QLineEdit>(fenetre, "Edit_PortServeurApache")->setText("8090");
        controle<QPushButton>(fenetre, "Button_AppliquerChangementServeurApache")->click();
        QVERIFY(m_dialogues->boites.isEmpty());
        // One check, for 8090. Checking the unchanged 8081 as well would find the running print
        // server on its own port and ask a pointless question.
        QCOMPARE(m_shell->portsVerifies, QList<std::uint16_t>{8090});
        QCOMPARE(lireOctets(dossier() + "conf/httpd.conf.tpl"), QByteArray("Listen 8090\r\n"));
    }

    // --- Navigateur --------------------------------------------------------

    void sansNavigateur_data()
    {
        // In these rows a shell result of 31 or 2 is a refusal and 42 a success. After a success,
        // the end of the opener decides: a code other than 0 counts as a failure, while a program
        // still running is looked at again later.
        QTest::addColumn<int>("resultatShell");
        QTest::addColumn<int>("etat");  // fin de l'ouvreur : 0 inconnue, 1 en cours, 2 terminé
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<bool>("boite");
        QTest::addColumn<QList<int>>("attentes");
        QTest::newRow("shell qui refuse") << 31 << 0 << 0 << false << true << QList<int>{};
        QTest::newRow("ouvreur qui échoue") << 42 << 2 << 3 << false << true << QList<int>{};
        QTest::newRow("ouvreur qui réussit") << 42 << 2 << 0 << false << false << QList<int>{};
        // A browser that stays open is checked twice more, 500 ms apart, and then considered
        // opened. The list holds the durations requested from the clock, so {500, 500} also proves
        // that the checks stop.
        QTest::newRow("navigateur qui reste ouvert") << 42 << 1 << 0 << false << false << QList<int>{500, 500};
        QTest::newRow("Internet Explorer absent : rien") << 2 << 0 << 0 << true << false << QList<int>{};
    }

    void sansNavigateur()
    {
        QFETCH(int, resultatShell);
        QFETCH(int, etat);
        QFETCH(int, code);
        QFETCH(bool, explorer);
        QFETCH(bool, boite);
        QFETCH(QList<int>, attentes);
        ecrireConfig("[CHECK]\r\nUtiliser_http_127_0_0_1=1\r\n[EDIT]\r\nlancer=http://localhost:8082/index.php\r\n");
        // The same result is set for the address and for iexplore.exe, because the explorer column
        // decides which of the two is launched.
        m_shell->resultatPour("index.php", resultatShell);
        m_shell->resultatPour("iexplore.exe", resultatShell);
        m_shell->finPour("index.php", {static_cast<plateforme::EtatProcessus>(etat), code});
        TForm_Menu fenetre;
        controle<QCheckBox>(fenetre, "CB_ExecuterIECommeNavigateur")->setChecked(explorer);
        fenetre.Button_Lancer_ApplicationClick();
        // Two seconds exceed the 1000 ms of the longest row, so a third check, if there were one,
        // would appear in the list of timers.
        m_horloge->avancer(2000);
        QCOMPARE(m_shell->appels.size(), 1);
        QCOMPARE(m_horloge->minuteries, attentes);
        if (boite) {
            QCOMPARE(m_dialogues->boites.size(), 1);
            QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Information);
            QCOMPARE(m_dialogues->boites.first().texte,
                     QStringLiteral("Aucun navigateur n'a pu ouvrir l'application. Ouvrez vous-même cette adresse dans un navigateur :\n\n"
                                    "http://127.0.0.1:8082/index.php"));
        } else {
            QVERIFY(m_dialogues->boites.isEmpty());
        }
        // The button turns bold in every row, failures included: the mark shows which phase was
        // tried last, not that it succeeded.
        QVERIFY(controle<QPushButton>(fenetre, "Button_Lancer_Application")->font().bold());
    }

    void navigateur_data()
    {
        // The first four columns and the shell result are the inputs; then come the file launched,
        // its parameters and whether the window ends up minimised. Without Internet Explorer the
        // address is itself the file launched; with it, the address becomes the parameter.
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("boucleLocale");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<bool>("reduire");
        QTest::addColumn<int>("resultatShell");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("parametres");
        QTest::addColumn<bool>("reduit");
        QTest::newRow("boucle locale") << "http://localhost:8082/ondrel/" << true << false << true << 42 << "http://127.0.0.1:8082/ondrel/"
                                       << "" << false;
        QTest::newRow("casse mêlée, première seule") << "http://LocalHost:8082/localhost/" << true << false << false << 42
                                                     << "http://127.0.0.1:8082/localhost/" << "" << false;
        QTest::newRow("sans boucle locale") << "http://localhost:8082/" << false << false << false << 42 << "http://localhost:8082/"
                                            << "" << false;
        // The only row that ends minimised. The first row asks for it too but without Internet
        // Explorer, and the last row asks for it with an Internet Explorer that cannot be
        // launched; in both the window stays as it is.
        QTest::newRow("explorer et réduire") << "http://localhost:8082/" << false << true << true << 42 << "iexplore.exe"
                                             << "http://localhost:8082/" << true;
        QTest::newRow("explorer absent") << "http://localhost:8082/" << true << true << true << 2 << "iexplore.exe"
                                         << "http://127.0.0.1:8082/" << false;
    }

    void navigateur()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, boucleLocale);
        QFETCH(bool, explorer);
        QFETCH(bool, reduire);
        QFETCH(int, resultatShell);
        QFETCH(QString, fichier);
        QFETCH(QString, parametres);
        QFETCH(bool, reduit);
        ecrireConfig("[CHECK]\r\n");
        TForm_Menu fenetre;
        // The window has to be on screen for its minimised state to be a meaningful result of the
        // launch.
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        controle<QLineEdit>(fenetre, "Edit_Lancer")->setText(adresse);
        controle<QCheckBox>(fenetre, "CB_http_127_0_0_1")->setChecked(boucleLocale);
        controle<QCheckBox>(fenetre, "CB_ExecuterIECommeNavigateur")->setChecked(explorer);
        controle<QCheckBox>(fenetre, "CB_ReduitTableauDeBordAuLancementOndrel")->setChecked(reduire);
        m_shell->resultatPour("iexplore.exe", resultatShell);
        fenetre.Button_Lancer_ApplicationClick();
        QCOMPARE(m_shell->appels.size(), 1);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].fichier), fichier);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].parametres), parametres);
        QCOMPARE(fenetre.isMinimized(), reduit);
        QVERIFY(controle<QPushButton>(fenetre, "Button_Lancer_Application")->font().bold());
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // --- Mode manuel -------------------------------------------------------

    void modeManuel()
    {
        preparerScripts();
        ecrireConfig("[EDIT]\r\nConfigurer=_apache_alone_setup.bat\r\n[CHECK]\r\nExecuterIECommeNavigateur=0\r\n");
        TForm_Menu fenetre;
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");
        auto* manuel = controle<QCheckBox>(fenetre, "CB_ActiverLeModeManuel");
        auto* phase1 = controle<QPushButton>(fenetre, "Button_Configurer_Manuel");
        auto* phase2 = controle<QPushButton>(fenetre, "Button_Lancer_Serveur_Manuel");
        auto* phase3 = controle<QPushButton>(fenetre, "Button_Lancer_Application");
        // Avant la première ouverture du panneau : états de la conception.
        QVERIFY(phase1->isEnabled());
        // Here the states set by the design still apply: the phase 1 button is enabled and its
        // field is not. They are replaced when the options panel is first opened.
        QVERIFY(!controle(fenetre, "Edit_Configurer")->isEnabled());

        // Opening the panel applies the states of the current mode, automatic here, so the phase 1
        // button becomes disabled although nothing else was clicked.
        controle<QPushButton>(fenetre, "Button_OptionsAvancees")->click();
        QVERIFY(!phase1->isEnabled());
        QVERIFY(demarrer->isEnabled());

        // One click swaps the two modes: the start button is disabled and gets another caption,
        // while the fields and buttons of the manual phases become usable.
        manuel->click();
        QVERIFY(!demarrer->isEnabled());
        QCOMPARE(demarrer->text(), TexteModeAutoDesactive);
        for (const char* nom : {"Edit_Configurer", "Edit_LancerLeServeur", "Edit_PortServeurApache", "Edit_PortServeurTomcat",
                                "Button_Configurer_Manuel", "Button_Lancer_Serveur_Manuel", "Button_Lancer_Application",
                                "Button_AppliquerChangementServeurApache"})
            QVERIFY2(controle(fenetre, nom)->isEnabled(), nom);
        // The address field is the exception: it stays disabled even in manual mode.
        QVERIFY(!controle(fenetre, "Edit_Lancer")->isEnabled());

        // The phases are deliberately run as 2, 1, 3: no order is imposed. After each one, bold
        // type moves to the button just used and leaves the others.
        phase2->click();
        QVERIFY(QString::fromStdString(m_shell->appels.last().fichier).endsWith("_apache_alone_start_pause.bat"));
        QVERIFY(phase2->font().bold() && !phase1->font().bold() && !phase3->font().bold());
        phase1->click();
        QVERIFY(QString::fromStdString(m_shell->appels.last().fichier).endsWith("_apache_alone_setup.bat"));
        QVERIFY(phase1->font().bold() && !phase2->font().bold());
        phase3->click();
        QVERIFY(phase3->font().bold() && !phase1->font().bold());

        // L'option Internet Explorer réapplique les états du mode.
        controle<QCheckBox>(fenetre, "CB_ExecuterIECommeNavigateur")->click();
        QVERIFY(!demarrer->isEnabled());

        // Leaving manual mode must restore both the state and the caption of the start button, and
        // lock the manual buttons again.
        manuel->click();
        QVERIFY(demarrer->isEnabled());
        QCOMPARE(demarrer->text(), QStringLiteral("Démarrer"));
        QVERIFY(!phase1->isEnabled());
    }

    void scriptManuelIntrouvable()
    {
        ecrireConfig("[EDIT]\r\nConfigurer=config\\absent.bat\r\n");
        TForm_Menu fenetre;
        // The options panel is not opened first: in automatic mode that would disable this button,
        // and click() does nothing on a disabled button.
        controle<QPushButton>(fenetre, "Button_Configurer_Manuel")->click();
        // The path is quoted with the backslash written in config.ini, which is doubled here only
        // for C++. The button still turns bold below, since the phase was tried.
        QCOMPARE(m_dialogues->textes(), QStringList{"Impossible de trouver : \"" + noyau::dossierApplication() + "config\\absent.bat\"!"});
        QVERIFY(controle<QPushButton>(fenetre, "Button_Configurer_Manuel")->font().bold());
    }

    void panneauDOptionsGardeLEchecDuLancement()
    {
        ecrireConfig("[CHECK]\r\n");
        TForm_Menu fenetre;
        auto* demarrer = controle<QPushButton>(fenetre, "Button_Automatique");
        // The caption is set by hand to imitate a failed launch. Opening the options applies the
        // states of the mode, and in automatic mode this must leave the error readable instead of
        // writing "Démarrer" over it.
        demarrer->setText("Erreur de lancement du serveur Tomcat!");
        controle<QPushButton>(fenetre, "Button_OptionsAvancees")->click();
        QVERIFY(demarrer->isEnabled());
        QCOMPARE(demarrer->text(), QStringLiteral("Erreur de lancement du serveur Tomcat!"));
    }

    // --- Étiquettes et options du serveur ----------------------------------

    void etiquettesInversentLeurOption()
    {
        // The two options start in the free state: the server window is displayed, so the
        // automatic closing can be switched off.
        ecrireConfig("[CHECK]\r\nAfficherFenetreServeurDansBarreDeTaches=1\r\nFermerAutoFenetreServeurWeb=0\r\n");
        TForm_Menu fenetre;
        auto* reduire = controle<QCheckBox>(fenetre, "CB_ReduitTableauDeBordAuLancementOndrel");
        auto* afficher = controle<QCheckBox>(fenetre, "CB_AfficherFenetreServeurDansBarreDeTaches");
        auto* fermer = controle<QCheckBox>(fenetre, "CB_FermerAutoFenetreServeurWeb");
        QVERIFY(!reduire->isChecked());
        // This label is tested with a real mouse event, which also checks that the label is
        // connected to its handler. The others are tested by calling the handler directly.
        QTest::mouseClick(controle(fenetre, "Label_AO_Reduire"), Qt::LeftButton);
        QVERIFY(reduire->isChecked());

        QVERIFY(!fermer->isChecked() && fermer->isEnabled());
        fenetre.Label_AO_FemerAutomatiquementClick();
        QVERIFY(fermer->isChecked());

        fenetre.Label_AO_AfficherLaFenetreClick();
        QVERIFY(!afficher->isChecked());
        // Hiding the server window forces the automatic closing: the box is checked and locked,
        // because the user could no longer close a window that is not displayed.
        QVERIFY(fermer->isChecked() && !fermer->isEnabled());
        // Case décochée verrouillée : l'étiquette ne peut la décocher.
        fenetre.Label_AO_FemerAutomatiquementClick();
        QVERIFY(fermer->isChecked());

        afficher->click();
        QVERIFY(afficher->isChecked());
        // Displaying the window again unlocks the option but does not bring back an earlier
        // choice: it stays checked until the user changes it.
        QVERIFY(fermer->isChecked() && fermer->isEnabled());

        auto* manuel = controle<QCheckBox>(fenetre, "CB_ActiverLeModeManuel");
        // The label must go through the same path as the box itself: the option is switched on and
        // the start button is disabled as well.
        fenetre.Label_MM_ActiverModeManuelClick();
        QVERIFY(manuel->isChecked());
        QVERIFY(!controle(fenetre, "Button_Automatique")->isEnabled());
    }

    void blocDesPorts_data()
    {
        // Only the value 1 shows the ports. "oui" does not, so this key is read more strictly than
        // ExecuterIECommeNavigateur, for which "non" counts as on in lectureDesReglages().
        QTest::addColumn<QByteArray>("valeur");
        QTest::addColumn<bool>("visible");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("oui") << QByteArray("oui") << false;
        QTest::newRow("vide") << QByteArray("") << false;
    }

    void blocDesPorts()
    {
        QFETCH(QByteArray, valeur);
        QFETCH(bool, visible);
        ecrireConfig("[EDIT]\r\nPresenceServeurTomcat=" + valeur + "\r\n");
        TForm_Menu fenetre;
        // The window is not shown, hence isHidden(): it reflects the state of each control,
        // whereas isVisible() would be false for all of them. The five controls have to change
        // together.
        for (const char* nom : {"Label_Ports", "Edit_PortServeurApache", "Edit_PortServeurTomcat", "Button_AppliquerChangementServeurApache",
                                "Label_PortDuServeurTomcatPort"})
            QCOMPARE(!controle(fenetre, nom)->isHidden(), visible);
    }

    // --- Fermeture ---------------------------------------------------------

    void fermetureFermeLesConsolesEtPurgeLesSessions()
    {
        // The file switches the automatic closing off, but the hidden server window forces it on,
        // so the consoles are closed nevertheless. The purge of the sessions is not mentioned in
        // the file and takes place by default.
        ecrireConfig("[CHECK]\r\nFermerAutoFenetreServeurWeb=0\r\nAfficherFenetreServeurDansBarreDeTaches=0\r\n");
        QDir().mkpath(dossier() + "sessions/sous");
        // Two files to delete and two to keep. The prefix sess_ is recognised in any case, so
        // SESS_2 goes; garder.txt lacks the prefix, and sess_3 lies in a subfolder, which the
        // purge does not enter.
        for (const char* nom : {"sessions/sess_1", "sessions/SESS_2", "sessions/garder.txt", "sessions/sous/sess_3"})
            ecrireOctets(dossier() + nom, "x");
        // Three consoles are declared as kept, yet exactly two closings are expected at the end.
        // Keep both numbers in mind when changing the list of consoles or the closing loop.
        m_shell->retenirConsoleServeur(1);
        m_shell->retenirConsoleServeur(2);
        m_shell->retenirConsoleServeur(3);
        {
            TForm_Menu fenetre;
            fenetre.show();
            fenetre.close();
            // La pause entre les deux consoles ne dort pas : la fenêtre reste ouverte et répond.
            QCOMPARE(m_shell->fermetures, 1);
            QVERIFY(fenetre.isVisible());
            // The closing resumes on the virtual clock. The events are then processed, so that
            // whatever the closing has posted is handled before the window is checked.
            m_horloge->avancer(3000);
            QCoreApplication::processEvents();
            QVERIFY(fenetre.FermetureFaite());
            QVERIFY(!fenetre.isVisible());
        }
        QCOMPARE(m_shell->fermetures, 2);
        QVERIFY(!QFile::exists(dossier() + "sessions/sess_1"));
        QVERIFY(!QFile::exists(dossier() + "sessions/SESS_2"));
        QVERIFY(QFile::exists(dossier() + "sessions/garder.txt"));
        QVERIFY(QFile::exists(dossier() + "sessions/sous/sess_3"));
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    void dossierDeSessionsAbsent()
    {
        // An explicit folder that does not exist. The doubled backslash is a single one in the
        // file, and the message must quote it unchanged after the application folder.
        ecrireConfig("[SESSION]\r\nDossier=sessions\\web\r\n");
        {
            TForm_Menu fenetre;
            fenetre.close();
        }
        // One box, of the warning type and not an error. Comparing the whole list proves that the
        // missing folder is reported once, although the window is both closed and destroyed.
        QCOMPARE(m_dialogues->textes(), QStringList{"Le dossier d'enregistrement des sessions de travail \"" + noyau::dossierApplication() +
                                                    "sessions\\web\" est introuvable! Veuillez vérifier la présence de ce dossier."});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Avertissement);
    }
};

QTEST_MAIN(TestMenu)
#include "TestMenu.moc"
