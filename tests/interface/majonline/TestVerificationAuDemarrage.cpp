// Vérification des mises à jour par le tableau de bord : au démarrage (attente, annonce de la
// version, serveurs muets ou refusés), bouton de vérification, serveur de la démonstration signé
// de la recherche à l'installation.
#include "ControleTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "MajOnLineTest.h"
#include "ServeurHttpTest.h"
#include "SignatureTest.h"

#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "interface/TForm_Menu.h"
#include "interface/TTimer.h"
#include "noyau/maj/CleDeDemonstration.h"
#include "noyau/maj/HistoriqueTelechargements.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/installation/InstallationMiseAJour.h"
#include "noyau/maj/TelechargementHttp.h"
#include "noyau/maj/VerificationSignature.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTreeView>

using noyau::Reponse;
using noyau::TypeBoite;

// Each test follows the same path: write config.ini, publish files on the local HTTP server, build
// a TForm_Menu, then trigger the update check and compare labels, dialogs, requests and download
// history. The configuration is written before the window is constructed in every test. The
// server, dialog recorder, shell recorder and simulated clock come from EnvironnementMajOnLine, so
// a test reads their recorded calls instead of watching a screen.
class TestVerificationAuDemarrage : public QObject, private EnvironnementMajOnLine {
    Q_OBJECT

private:
    // Fenêtres de mise à jour existantes, par classe, triées.
    static QStringList fenetresDeMiseAJour()
    {
        // topLevelWidgets() also returns windows that exist but are hidden, so this detects
        // construction, not display. The list keeps one entry per window, so a second
        // TForm_Download would show up as a repeated name.
        QStringList classes;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<const TForm_Download*>(w) || qobject_cast<const TForm_Log*>(w))
                classes << QString::fromLatin1(w->metaObject()->className());
        // Qt gives no order for topLevelWidgets(); without the sort, comparisons with a fixed list
        // could fail at random.
        classes.sort();
        return classes;
    }

    // Adresse d'un serveur arrêté : la connexion est refusée.
    static QString adresseFermee()
    {
        // The returned address is computed while the server still listens, then the local object
        // is destroyed on return, leaving a well-formed address with nobody behind its port.
        const ServeurHttpTest serveur;
        return serveur.adresse(QStringLiteral("/maj"));
    }

    // `plus` : sections ajoutées à la fin.
    void ecrireConfiguration(const QString& rechercheAuto, const QString& url1, const QString& url2, const QString& installee,
                             const QString& plus = QString())
    {
        // The five values are substituted in one pass, so a percent sign inside a URL or in `plus`
        // is not taken for another placeholder. `plus` lands right after the last line of
        // [SESSION] and must therefore begin with its own section header, or its keys would belong
        // to [SESSION]. Version stays at 2.28; only VersionInstallee varies.
        ecrireOctets(A() + QStringLiteral("config.ini"),
                     QStringLiteral("[CHECK]\r\nRechercheMAJAuto_2=%1\r\n[MAJ]\r\nURLDeTelechargement1=%2\r\nURLDeTelechargement2=%3\r\n"
                                    "FichierEnLigne=ondrel.ini\r\nNomLogiciel=Ondrel\r\nCheminLocal=Download\r\n"
                                    "NomDuFichierLog=historique.log\r\nMiseAjourURL=1\r\n[VERSION]\r\nVersion=2.28\r\n"
                                    "VersionInstallee=%4\r\n[SESSION]\r\nEffacementSessionsAuDemarrageApache=0\r\n%5")
                         .arg(rechercheAuto, url1, url2, installee, plus)
                         .toUtf8());
    }

    // Liste des mises à jour du serveur pour le tableau de bord, `avant` en tête.
    void publierVersion(const QByteArray& version, const QByteArray& denomination, const QByteArray& avant = QByteArray())
    {
        // A null `version` or `denomination` leaves the whole section out, whereas an empty but
        // non-null array would still write it with an empty value. `avant` goes first, so the
        // AFaire sections are at the very end of the list however long it becomes.
        QByteArray liste = avant + entree("a.maj", 3);
        if (!version.isNull())
            liste += section("AFaire.maj", {{"Version", version}, {"Taille", "1"}, {"Destination", "htdocs"}});
        if (!denomination.isNull())
            liste += section("AFaireDebut.maj", {{"Denomination", denomination}, {"Taille", "1"}, {"Destination", "htdocs"}});
        publier(liste);
        // The bodies match the sizes declared in the list: three bytes for a.maj, one for each
        // AFaire file. Change both together.
        m_serveur->servir(QStringLiteral("/fichiers/a.maj"), "abc");
        m_serveur->servir(QStringLiteral("/fichiers/AFaire.maj"), "x");
        m_serveur->servir(QStringLiteral("/fichiers/AFaireDebut.maj"), "y");
    }

    // Lance la vérification du démarrage et attend sa fin (serveurs de test de la boucle locale).
    static void verifierAuDemarrage(TForm_Menu& fenetre)
    {
        // A failing QVERIFY leaves only this helper, not the calling test, which goes on with its
        // own checks. QTRY_VERIFY processes events while it polls, for five seconds by default, so
        // limits set by a test must let the check end sooner.
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        QTRY_VERIFY(!fenetre.VerificationEnCours());
    }

    // Lectures de URLMAJ.INI réussies d'après l'historique : un serveur a répondu.
    static bool serveurJoint(TForm_Menu& fenetre)
    {
        // History lines are read by position: column 0 is the file name, column 5 the status text
        // that other tests compare, and column 7 is "True" for a successful read.
        for (const QStringList& l : fenetre.MajOnLine->Service().historique().lignes())
            if (l[0] == QLatin1String("URLMAJ.INI") && l[7] == QLatin1String("True"))
                return true;
        return false;
    }

    // Asking for Form_Download() builds the window if it does not exist yet, so calling this
    // before a check that no update window exists would break that check.
    static QPushButton* bouton(TForm_Menu& fenetre, const char* nom)
    {
        return controle<QPushButton>(*fenetre.MajOnLine->Form_Download(), nom);
    }

private slots:
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    // Qt Test calls this before every test function and again before every data row, but after the
    // matching _data function has run. Data rows therefore cannot use what is prepared here.
    void init() { preparerMajOnLine(); }

    // Qt Test also calls this when a check has failed and the test returned early, so tests need
    // no release code of their own for the shared environment.
    void cleanup() { libererMajOnLine(); }

    void demarrage_data()
    {
        QTest::addColumn<QString>("installee");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("denomination");
        QTest::addColumn<QString>("annonce");  // vide : rien
        QTest::newRow("1.00 contre 2.28") << "1.00" << QByteArray("2.28") << QByteArray("Ondrel v.2.28") << "Ondrel v.2.28 disponible.";
        QTest::newRow("2.28 égale") << "2.28" << QByteArray("2.28") << QByteArray("Ondrel v.2.28") << "";
        // No announcement is expected here although 10.0 is the larger number. That is the result
        // of comparing character by character, where "1" sorts before "9"; a numeric comparison
        // would change this row.
        QTest::newRow("10.0 contre 9.0") << "9.0" << QByteArray("10.0") << QByteArray("Ondrel v.10") << "";
        // The version alone decides whether something is announced; the denomination only supplies
        // the text. Without it a stock sentence appears, and its two consecutive spaces are part
        // of the expected string.
        QTest::newRow("sans AFaireDebut") << "1.00" << QByteArray("2.28") << QByteArray() << "Aucune  information disponible.";
        // Without the AFaire.maj section there is no published version to compare, so nothing is
        // announced even though a denomination is present.
        QTest::newRow("sans AFaire") << "1.00" << QByteArray() << QByteArray("X") << "";
    }

    // Runs one complete check against a server that answers, with a second address on the same
    // server that must stay unused. It covers the display during the check, the result, the files
    // left behind, the requests and the history.
    void demarrage()
    {
        QFETCH(QString, installee);
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, denomination);
        QFETCH(QString, annonce);
        ecrireConfiguration("1", base(), m_serveur->adresse("/autre"), installee);
        publierVersion(version, denomination);
        TForm_Menu fenetre;
        auto* etiquetteVersion = controle<QLabel>(fenetre, "Label_Version");
        const QString texteVersion = etiquetteVersion->text();
        // Counted after the main window is built, so the comparison below sees only windows added
        // by the check itself.
        const int fenetres = QApplication::topLevelWidgets().size();
        // Pendant la vérification, une indication à la place de la version ; aucune fenêtre ne couvre le tableau de bord.
        QVERIFY(fenetre.VerifierMAJAuDemarrage());
        QCOMPARE(etiquetteVersion->text(), QStringLiteral("Recherche de mises à jour..."));
        QCOMPARE(QApplication::topLevelWidgets().size(), fenetres);
        QTRY_VERIFY(!fenetre.VerificationEnCours());

        // The progress text only borrows the version label; the text saved before the check has to
        // come back, whether or not something is announced.
        QCOMPARE(etiquetteVersion->text(), texteVersion);
        QCOMPARE(m_dialogues->textes(), QStringList());
        auto* etiquette = controle<QLabel>(fenetre, "Label_NumeroVersionDisponible");
        // isHidden() is used rather than isVisible() because this window is never shown: every
        // child of an unshown window reports isVisible() as false, while isHidden() reflects the
        // explicit state of the label.
        QCOMPARE(!etiquette->isHidden(), !annonce.isEmpty());
        QCOMPARE(fenetre.Timer_MiseAJourDisponible->Enabled(), !annonce.isEmpty());
        if (!annonce.isEmpty()) {
            QCOMPARE(etiquette->text(), annonce);
            QCOMPARE(controle(fenetre, "Button_VerificationMAJ")->property("RechercheImmediate").toInt(), 1);
        }
        // The published version is kept even when it is not announced: the 10.0 row stores "10.0".
        // Only the row without AFaire.maj ends with "0".
        QCOMPARE(fenetre.VersionMiseAJourDisponible, version.isNull() ? QStringLiteral("0") : QString::fromUtf8(version));
        QCOMPARE(fenetre.Reglages.VersionInstallee, installee);
        // The check must not leave its working copies in the application folder.
        for (const char* nom : {"URLMAJ.INI", "VERSION.INI", "FICHIERS.INI"})
            QVERIFY2(!QFile::exists(A() + QLatin1String(nom)), nom);
        // Exact list and order: URLMAJ.INI is read twice, then the description file, then the
        // list. No request to /autre appears, because the first server answered.
        QCOMPARE(m_serveur->requetes(),
                 (QStringList{"/maj/URLMAJ.INI", "/maj/URLMAJ.INI", "/fichiers/ondrel.ini", "/fichiers/FICHIERS.INI"}));
        // Toutes ces lectures entrent dans l'historique, fichier de description compris.
        QStringList noms;
        // The history puts the most recent line first, so the expected names are the requests
        // above in reverse order.
        for (const QStringList& l : fenetre.MajOnLine->Service().historique().lignes())
            noms << l[0] + ":" + l[7];
        QCOMPARE(noms, (QStringList{"FICHIERS.INI:True", "ondrel.ini:True", "URLMAJ.INI:True", "URLMAJ.INI:True"}));
    }

    // With RechercheMAJAuto_2 at 0 the call returns false and sends nothing. A newer version is
    // published on purpose (2.28 against 1.00), so only the setting can explain the silence.
    void demarrageSansRecherche()
    {
        ecrireConfiguration("0", base(), base(), "1.00");
        publierVersion("2.28", "X");
        TForm_Menu fenetre;
        QVERIFY(!fenetre.VerifierMAJAuDemarrage());
        QCOMPARE(m_serveur->requetes(), QStringList());
        QVERIFY(!fenetre.VerificationEnCours());
        QVERIFY(controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());
    }

    void demarrageSansServeur_data()
    {
        // `absent` is the file answered with a 404, and `resultat` tells whether a server still
        // counts as reached. Losing URLMAJ.INI means no server at all; losing the description or
        // the list comes later, after URLMAJ.INI was read successfully.
        QTest::addColumn<QString>("absent");
        QTest::addColumn<bool>("resultat");
        QTest::newRow("aucun serveur") << "URLMAJ.INI" << false;
        QTest::newRow("sans description") << "ondrel.ini" << true;
        QTest::newRow("sans liste") << "FICHIERS.INI" << true;
    }

    // The second address refuses connections, so it cannot make up for the missing file. Whichever
    // file is absent, the startup check ends without any dialog, unlike the button, which reports
    // an unreachable server.
    void demarrageSansServeur()
    {
        QFETCH(QString, absent);
        QFETCH(bool, resultat);
        ecrireConfiguration("1", base(), adresseFermee(), "1.00");
        publierVersion("2.28", "X");
        // URLMAJ.INI is served under /maj/, the description and the list under /fichiers/, hence
        // the choice of prefix.
        m_serveur->repondreStatut((absent == QLatin1String("URLMAJ.INI") ? QStringLiteral("/maj/") : QStringLiteral("/fichiers/")) + absent,
                                  404);
        TForm_Menu fenetre;
        verifierAuDemarrage(fenetre);
        QCOMPARE(serveurJoint(fenetre), resultat);
        QCOMPARE(m_dialogues->textes(), QStringList());
        QVERIFY(controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
    }

    // Les fenêtres de mise à jour ne sont construites qu'au premier usage, une seule fois.
    void fenetresAuPremierUsage()
    {
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "X");
        TForm_Menu fenetre;
        verifierAuDemarrage(fenetre);
        QCOMPARE(fenetresDeMiseAJour(), QStringList());
        // The callback is armed before the click because it runs inside it, while the window is
        // displayed. The inner call does the same for the history window, opened from the download
        // window.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            pendantLAffichage(fenetre.MajOnLine->Form_Log());
            bouton(fenetre, "RpnButton_AfficherLog")->click();
        });
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetresDeMiseAJour(), (QStringList{"TForm_Download", "TForm_Log"}));
        // L'historique noté avant la création de sa fenêtre y est montré.
        const auto* vue = controle<QTreeView>(*fenetre.MajOnLine->Form_Log(), "ListView_Log");
        // Four lines were recorded before the history window existed. A view that only received
        // new lines would show 6 rows here instead of 10.
        QCOMPARE(vue->model()->rowCount(), int(fenetre.MajOnLine->Service().historique().nombre()));
        QCOMPARE(vue->model()->rowCount(), 4 + 1 + 1 + 4);  // démarrage, serveur trouvé, listes non signées, recherche
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        // The second click reuses both windows; building them again would give repeated names in
        // this list.
        QCOMPARE(fenetresDeMiseAJour(), (QStringList{"TForm_Download", "TForm_Log"}));
    }

    // Deux serveurs qui acceptent la connexion et ne répondent jamais : la vérification abandonne
    // par le chemin « pas de réponse » à son échéance (réduite ici), sans message, et le panneau
    // principal répond ensuite.
    void demarrageServeursMuets()
    {
        ServeurHttpTest muet1;
        ServeurHttpTest muet2;
        muet1.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        muet2.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        ecrireConfiguration("1", muet1.adresse("/maj"), muet2.adresse("/maj"), "1.00");
        // Les longues limites de production : seules les bornes du démarrage peuvent arrêter l'attente.
        const noyau::TelechargementHttp::Delais courts = noyau::TelechargementHttp::delaisParDefaut();
        // Test runs normally use short network delays. They are saved first and replaced here, so
        // that a short delay cannot end the wait in place of the startup limits under test.
        noyau::TelechargementHttp::definirDelaisParDefaut({});
        // The delays are global to the process. The guard puts the short ones back even when a
        // check fails and returns early, otherwise later tests would inherit the long ones.
        const auto remettre = qScopeGuard([courts] { noyau::TelechargementHttp::definirDelaisParDefaut(courts); });
        TForm_Menu fenetre;
        // Values are in milliseconds, the first being the limit for one file. They must stay well
        // below the five seconds that verifierAuDemarrage() waits.
        fenetre.MajOnLine->Service().definirLimitesDemarrage({300, 500});
        verifierAuDemarrage(fenetre);
        QVERIFY(!serveurJoint(fenetre));
        QCOMPARE(muet1.requetes(), QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(muet2.requetes(), QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(m_dialogues->textes(), QStringList());
        QVERIFY(controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
        QStringList lignes;
        for (const QStringList& l : fenetre.MajOnLine->Service().historique().lignes())
            lignes << l[0] + "|" + l[5];
        // Three failed reads are recorded although each silent server received a single request,
        // so the number of history lines is not the number of requests sent.
        QCOMPARE(lignes, QStringList(3, "URLMAJ.INI|" + Erreur));
        // Les fenêtres de mise à jour n'ont pas été construites pour la vérification.
        QCOMPARE(fenetresDeMiseAJour(), QStringList());

        // The main panel is exercised after the failed check to show that giving up leaves the
        // start sequence usable. The clock is simulated, so advancing it costs no real time.
        controle<QPushButton>(fenetre, "Button_Automatique")->click();
        m_horloge->avancer(1500);  // la phase 1 part au bout d'Attendre(1)
        QVERIFY(!m_shell->appels.isEmpty());
    }

    // Un premier serveur qui accepte la connexion et ne répond jamais : pendant la vérification le
    // tableau de bord répond, « Démarrer » lance la séquence sans la question, et l'annonce du second
    // serveur paraît quand la vérification finit.
    void tableauDeBordUtilisablePendantLaVerification()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows, la vérification du démarrage reste sur le fil de la fenêtre");
#endif
        ServeurHttpTest muet;
        muet.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        QTcpServer serveurWeb;
        // Port 0 lets the system choose a free port. The socket stays open for the whole test, so
        // the port written into the configuration below really accepts connections.
        QVERIFY(serveurWeb.listen(QHostAddress::LocalHost, 0));
        const QString port = QString::number(serveurWeb.serverPort());
        ecrireConfiguration("1", muet.adresse("/maj"), base(), "1.00",
                            "[EDIT]\r\nPortServeurApache=" + port + "\r\nlancer=http://localhost:" + port + "/\r\n");
        publierVersion("2.28", "Ondrel v.2.28");
        TForm_Menu fenetre;
        // Le premier serveur est abandonné à la borne d'un fichier, réduite ici à deux secondes.
        fenetre.MajOnLine->Service().definirLimitesDemarrage({2000, 24000});
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        // Waiting for the request proves that the check, started by showing the window, is now
        // stuck on the silent server. Clicking earlier could test the window before the check had
        // begun.
        QTRY_COMPARE(muet.requetes(), QStringList{"/maj/URLMAJ.INI"});
        QVERIFY(fenetre.VerificationEnCours());

        // Le clic est servi dès le traitement des événements en attente, la vérification toujours en cours.
        QTest::mouseClick(controle(fenetre, "Button_OptionsAvancees"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!controle(fenetre, "Panel_OptionsAvancees")->isHidden());
        QVERIFY(fenetre.VerificationEnCours());
        QTest::mouseClick(controle(fenetre, "Button_Retour"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(controle(fenetre, "Panel_OptionsAvancees")->isHidden());

        // « Démarrer » : les scripts à leurs instants, aucune question.
        const qint64 depart = m_horloge->maintenant();
        QTest::mouseClick(controle(fenetre, "Button_Automatique"), Qt::LeftButton);
        // Six simulated seconds cover the three launches expected at 1500, 3000 and 4500 ms. No
        // real time passes in step with them, which is why the check is still running afterwards,
        // its two-second limit not yet reached.
        m_horloge->avancer(6000);
        QCOMPARE(m_shell->appels.size(), 3);
        QVERIFY(QString::fromStdString(m_shell->appels[0].fichier).endsWith("_apache_alone_setup.bat"));
        QVERIFY(QString::fromStdString(m_shell->appels[1].fichier).endsWith("_apache_alone_start.bat"));
        QCOMPARE((QList<qint64>{m_shell->appels[0].instant - depart, m_shell->appels[1].instant - depart,
                                m_shell->appels[2].instant - depart}),
                 (QList<qint64>{1500, 3000, 4500}));
        // The question before starting belongs to an update already announced, as in
        // demarrageReelEtFermeture(). Here the check has not finished, so the sequence must run
        // without any box.
        QVERIFY2(m_dialogues->boites.isEmpty(), qPrintable(m_dialogues->textes().join(u'\n')));
        QVERIFY(fenetre.VerificationEnCours());

        // The label appears only after the first server is dropped at two seconds and the second
        // one answers, which fits in the default five seconds of QTRY_VERIFY.
        QTRY_VERIFY(!controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());
        QCOMPARE(controle<QLabel>(fenetre, "Label_NumeroVersionDisponible")->text(), QStringLiteral("Ondrel v.2.28 disponible."));
        QVERIFY(fenetre.Timer_MiseAJourDisponible->Enabled());
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // « Quitter » pendant la vérification : la fenêtre se ferme aussitôt et la vérification s'arrête
    // sur la connexion figée, sans attendre les bornes (longues ici), ni aller au second serveur.
    void quitterPendantLaVerification()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows, la vérification du démarrage reste sur le fil de la fenêtre");
#endif
        ServeurHttpTest muet;
        muet.seTaire(QStringLiteral("/maj/URLMAJ.INI"));
        ecrireConfiguration("1", muet.adresse("/maj"), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28");
        const noyau::TelechargementHttp::Delais courts = noyau::TelechargementHttp::delaisParDefaut();
        noyau::TelechargementHttp::definirDelaisParDefaut({});
        const auto remettre = qScopeGuard([courts] { noyau::TelechargementHttp::definirDelaisParDefaut(courts); });
        // Held by pointer so that the test chooses when the window is destroyed and can check the
        // state left afterwards.
        auto fenetre = std::make_unique<TForm_Menu>();
        // Both limits are ten minutes: the test can only end in reasonable time if quitting really
        // interrupts the stalled connection.
        fenetre->MajOnLine->Service().definirLimitesDemarrage({600000, 600000});
        fenetre->show();
        QVERIFY(QTest::qWaitForWindowExposed(fenetre.get()));
        QTRY_COMPARE(muet.requetes(), QStringList{"/maj/URLMAJ.INI"});

        QTest::mouseClick(controle(*fenetre, "Button_QuitterLeMenu"), Qt::LeftButton);
        QVERIFY(!fenetre->isVisible());
        // This is already false right after quitting, while the worker may still be ending. It
        // therefore does not show that the thread is finished; only the destruction below does.
        QVERIFY(!fenetre->VerificationEnCours());
        // La destruction attend la fin du fil : il voit l'annulation au rappel de progression suivant.
        fenetre.reset();
        // Checked after the destruction, when no thread can send anything more: m_serveur is the
        // second address, and a cancelled check must not move on to it as it would after a
        // failure.
        QCOMPARE(m_serveur->requetes(), QStringList());
        QCOMPARE(m_dialogues->textes(), QStringList());
        for (const char* nom : {"URLMAJ.INI", "VERSION.INI", "FICHIERS.INI"})
            QVERIFY2(!QFile::exists(A() + QLatin1String(nom)), nom);
    }

    // Aucun serveur ne donne URLMAJ.INI : l'écran de mise à jour dit que le serveur est injoignable,
    // aussi dans une construction de démonstration, dont la clé ne vaut que pour un serveur local.
    void aucunServeurAvecLaCleDeDemonstration_data()
    {
        QTest::addColumn<bool>("injoignables");
        QTest::newRow("deux 404") << false;
        QTest::newRow("deux injoignables") << true;
    }

    // The demonstration key is made the only trusted key, then both addresses fail, either with a
    // 404 or by refusing the connection. Both cases must give the same "unreachable" message, not
    // a message about signatures.
    void aucunServeurAvecLaCleDeDemonstration()
    {
        QFETCH(bool, injoignables);
        noyau::definirClesDeConfiance(QStringList{noyau::cleDeDemonstration()});
        // The trusted keys are global to the process; the guard replaces the demonstration key
        // with an empty list on every way out of the test.
        const auto remettre = qScopeGuard([] { noyau::definirClesDeConfiance(QStringList()); });
        if (injoignables) {
            ecrireConfiguration("1", adresseFermee(), adresseFermee(), "2.28");
        } else {
            m_serveur->repondreStatut(QStringLiteral("/maj/URLMAJ.INI"), 404);
            m_serveur->repondreStatut(QStringLiteral("/autre/URLMAJ.INI"), 404);
            ecrireConfiguration("1", base(), m_serveur->adresse("/autre"), "2.28");
        }
        TForm_Menu fenetre;
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        // "Pas de resultat" is the text stored in place of an address when no server could be
        // retained.
        QCOMPARE(fenetre.MajOnLine->URLDeTelechargement(), QStringLiteral("Pas de resultat"));
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
    }

    // La vérification du démarrage admet les listes que la recherche admet ; une liste trop grande
    // n'est pas annoncée, et l'historique dit pourquoi.
    void tailleDeLaListeAuDemarrage_data()
    {
        QTest::addColumn<int>("taille");   // octets au moins, entrées ordinaires puis commentaires
        QTest::addColumn<QString>("raison");  // vide : annoncée
        QTest::newRow("plus de 64 Kio, 900 entrées") << 0 << "";
        // The size asked for is 4194305 bytes, one more than the limit of 4194304 quoted in the
        // expected reason.
        QTest::newRow("au-delà de 4 Mio") << 4 * 1024 * 1024 + 1 << "taille trop grande, au-delà de la limite de 4194304 octets";
    }

    void tailleDeLaListeAuDemarrage()
    {
        QFETCH(int, taille);
        QFETCH(QString, raison);
        QByteArray avant;
        // Ordinary entries alone take the list past 64 KiB, and the AFaire sections follow them. A
        // read cut short at 64 KiB would miss the version, so the first row would fail. The check
        // below keeps that premise true if the entry format changes.
        for (int i = 0; i < 900; ++i)
            avant += entree("module" + QByteArray::number(i) + ".zip", 100);
        QVERIFY(avant.size() > 64 * 1024);
        // Each comment line adds 1004 bytes (2 + 1000 + 2) and no entry, so the second row differs
        // from the first in size only. The first row asks for 0 bytes and skips the loop.
        while (avant.size() < taille)
            avant += "; " + QByteArray(1000, 'x') + "\r\n";
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28", avant);
        TForm_Menu fenetre;
        verifierAuDemarrage(fenetre);
        QCOMPARE(controle(fenetre, "Label_NumeroVersionDisponible")->isHidden(), !raison.isEmpty());
        const noyau::HistoriqueTelechargements& historique = fenetre.MajOnLine->Service().historique();
        QCOMPARE(historique.lignes().first()[0], QStringLiteral("FICHIERS.INI"));
        // Index 0 is the most recent read, the same line as first() above. The reason is empty
        // when the list was accepted.
        QCOMPARE(historique.raison(0), raison);
        QCOMPARE(m_dialogues->textes(), QStringList());
    }

    // Une installation en attente qui échoue encore n'enferme pas l'utilisateur : l'échec est dit,
    // puis la vérification du démarrage annonce la publication suivante.
    void installationEnEchecEtPublicationSuivante_data()
    {
        QTest::addColumn<QByteArray>("dossiers");  // DOSSIERS.INI
        QTest::addColumn<QByteArray>("fichiers");  // FICHIERS.INI
        QTest::addColumn<QString>("echec");        // dernière boîte, d'erreur
        QTest::newRow("opération de dossier en échec")
            << QByteArray("[ancien]\r\nChemin=htdocs\r\nOperation=3\r\nNouveauNom=neuf\r\nbloquant=1\r\n")
            << QByteArray("[AFaire.maj]\r\nVersion=2.28\r\nTaille=1\r\n")
            << "Une erreur est survenue lors de la tentative de modification de dossiers/suppression de fichiers. La mise à jour a échouée!";
        // The %1 stands for the application folder. Qt Test runs this function before init(), so
        // the path is filled in by the test body.
        QTest::newRow("installation abandonnée")
            << QByteArray() << QByteArray("[AFaire.maj]\r\nVersion=2.28\r\nTaille=1\r\n[a.txt]\r\nDestination=manque\\sous\r\nnouveaunom=a.txt\r\n")
            << "Impossible de créer le dossier \"%1manque\\sous\".";
    }

    // Builds a pending installation by hand in the download folder, with AFaire.maj as its marker,
    // while the server already offers 2.29. Each start must try the installation, report its
    // failure, then still check for updates.
    void installationEnEchecEtPublicationSuivante()
    {
        QFETCH(QByteArray, dossiers);
        QFETCH(QByteArray, fichiers);
        QFETCH(QString, echec);
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.29", "Ondrel v.2.29");
        QVERIFY(QDir().mkpath(telechargements()));
        ecrireOctets(telechargements() + QStringLiteral("AFaire.maj"), "x");
        ecrireOctets(telechargements() + QStringLiteral("a.txt"), "a");
        ecrireOctets(telechargements() + QStringLiteral("FICHIERS.INI"), fichiers);
        if (!dossiers.isEmpty())
            ecrireOctets(telechargements() + QStringLiteral("DOSSIERS.INI"), dossiers);
        // Two starts, because the failed installation stays pending: the second pass must show the
        // same boxes and the same announcement as the first.
        for (int demarrage = 0; demarrage < 2; ++demarrage) {
            // The recorder outlives the window, so boxes from the previous start would otherwise
            // be taken as the first ones of this start.
            m_dialogues->boites.clear();
            TForm_Menu fenetre;
            fenetre.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
            QTRY_VERIFY(!controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());
            QCOMPARE(m_dialogues->textes().first(),
                     QStringLiteral("L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont maintenant être "
                                    "installés."));
            // arg() is applied only to the row that has a placeholder; on a text without one Qt
            // prints a warning.
            QCOMPARE(m_dialogues->textes().last(), echec.contains(QLatin1String("%1")) ? echec.arg(A()) : echec);
            QCOMPARE(m_dialogues->boites.last().type, TypeBoite::Erreur);
            QCOMPARE(controle<QLabel>(fenetre, "Label_NumeroVersionDisponible")->text(), QStringLiteral("Ondrel v.2.29 disponible."));
            // The failure neither removes the marker nor changes the installed version, which is
            // what makes the next start try again.
            QVERIFY(noyau::InstallationMiseAJour::EnAttente());
            QCOMPARE(fenetre.Reglages.VersionInstallee, QStringLiteral("1.00"));
        }
    }

    // Premier clic du bouton : recherche avant l'affichage ; second clic : fenêtre sans recherche.
    void boutonVerification()
    {
        ecrireConfiguration("1", base(), base(), "2.28");
        publierVersion("2.29", "X");
        TForm_Menu fenetre;
        auto* verifier = controle<QPushButton>(fenetre, "Button_VerificationMAJ");
        // RechercheImmediate carries the state between clicks: at 1 the next click searches before
        // the window opens, then it drops to 0. An announcement at startup leaves it at 1.
        QCOMPARE(verifier->property("RechercheImmediate").toInt(), 1);
        QStringList requetesAvantAffichage;
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] { requetesAvantAffichage = m_serveur->requetes(); });
        verifier->click();
        // The list is captured inside the display callback, so it holds only what was requested
        // before the window appeared. LOGICIEL.INI and DOSSIERS.INI are requested here but not by
        // the startup check.
        QCOMPARE(requetesAvantAffichage, (QStringList{"/maj/URLMAJ.INI", "/maj/URLMAJ.INI", "/fichiers/ondrel.ini",
                                                      "/fichiers/LOGICIEL.INI", "/fichiers/FICHIERS.INI", "/fichiers/DOSSIERS.INI"}));
        QCOMPARE(verifier->property("RechercheImmediate").toInt(), 0);
        TMajOnLine* maj = fenetre.MajOnLine;
        QCOMPARE(maj->URLDeTelechargement(), base());
        QCOMPARE(maj->FichierEnLigne(), QStringLiteral("ondrel.ini"));
        QCOMPARE(maj->NomLogiciel(), QStringLiteral("Ondrel"));
        QCOMPARE(maj->CheminLocal(), QStringLiteral("Download"));
        QCOMPARE(maj->NomDuFichierLog(), QStringLiteral("historique.log"));
        QCOMPARE(maj->VersionLogiciel(), QStringLiteral("2.28"));
        // The three entries are a.maj, AFaire.maj and AFaireDebut.maj, as written by
        // publierVersion().
        QCOMPARE(maj->Entrees().size(), 3);

        m_serveur->oublierRequetes();
        pendantLAffichage(maj->Form_Download(), [&] { requetesAvantAffichage = m_serveur->requetes(); });
        verifier->click();
        // The second click still looks for the server, hence one URLMAJ.INI request, but reads no
        // list again.
        QCOMPARE(requetesAvantAffichage, QStringList{"/maj/URLMAJ.INI"});
        QCOMPARE(m_dialogues->textes(), QStringList());
    }

    void serveursInjoignablesALOuverture()
    {
        ecrireConfiguration("1", adresseFermee(), adresseFermee(), "2.28");
        TForm_Menu fenetre;
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetre.MajOnLine->URLDeTelechargement(), QStringLiteral("Pas de resultat"));
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
        // A lambda rather than a stored copy, because the history grows between the two clicks and
        // must be read again each time.
        const auto lignes = [&] { return fenetre.MajOnLine->Service().historique().lignes(); };
        // Three failed reads of URLMAJ.INI plus one "non signé" line, which sits at index 1, just
        // behind the most recent line.
        QCOMPARE(lignes().size(), 3 + 1);
        QCOMPARE(lignes().at(1)[5], QStringLiteral("non signé"));
        for (const QStringList& l : lignes())
            if (l[5] != QStringLiteral("non signé"))
                QCOMPARE(l[0] + "|" + l[5], "URLMAJ.INI|" + Erreur);
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        // The second click only opens the window without a search, so it adds two failed reads and
        // no further "non signé" line: 4 lines become 6.
        QCOMPARE(lignes().size(), 5 + 1);
    }

    // Un URLMAJ.INI altéré, refusé sur les deux serveurs : l'utilisateur lit pourquoi, pas un problème de connexion.
    void urlmajRefuseALOuverture()
    {
        // A fresh key pair whose public half becomes the only trusted key, so the refusal below
        // comes from the content and not from an unknown key.
        const CleDeSignature editeur = CleDeSignature::nouvelle();
        noyau::definirClesDeConfiance(QStringList{editeur.publique()});
        const QByteArray urlmaj = "[SERVEUR]\r\nLien=" + lien().toUtf8() + "\r\n";
        // The link is altered in a copy, because replace() modifies its object and the next line
        // must sign the original bytes. The served file and its signature therefore disagree. Both
        // configured addresses lead to this same server, so the second attempt is refused too.
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), QByteArray(urlmaj).replace("Lien=", "Lien=http://ailleurs/;"));
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI.minisig"), editeur.signer(urlmaj, "Ondrel 2.29 URLMAJ.INI"));
        ecrireConfiguration("1", base(), base(), "2.28");
        TForm_Menu fenetre;
        pendantLAffichage(fenetre.MajOnLine->Form_Download());
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        QCOMPARE(fenetre.MajOnLine->URLDeTelechargement(), QStringLiteral("Pas de resultat"));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Le fichier \"URLMAJ.INI\" du serveur de mise à jour est refusé : signature invalide. Aucune mise à jour de "
                             "ce serveur ne sera proposée ni installée."});
        // Une recherche suivante contre un serveur muet dit de nouveau la connexion.
        m_dialogues->boites.clear();
        // The refusal belongs to the previous search only. If its reason were kept, this search
        // would report a bad signature for a server that never answered.
        fenetre.MajOnLine->setURLDeTelechargement(adresseFermee());
        QVERIFY(!fenetre.MajOnLine->RechercherMisesAJour());
        QCOMPARE(m_dialogues->textes(), QStringList{MessageInjoignable});
    }

    void annonce_data()
    {
        QTest::addColumn<Reponse>("reponse");
        QTest::addColumn<bool>("image");  // clic sur le signe plutôt que sur le texte
        QTest::newRow("oui, texte") << Reponse::Oui << false;
        QTest::newRow("oui, signe") << Reponse::Oui << true;
        QTest::newRow("non") << Reponse::Non << false;
    }

    // Clicks the announcement, by its text or its sign, and answers the question. Yes leads to the
    // update tab and a search; No must leave the panel closed and send no request.
    void annonce()
    {
        QFETCH(Reponse, reponse);
        QFETCH(bool, image);
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28");
        TForm_Menu fenetre;
        verifierAuDemarrage(fenetre);
        m_serveur->oublierRequetes();
        // The answer is queued before the click because the question is asked while the click is
        // being handled.
        m_dialogues->repondre(reponse);
        bool ouverte = false;
        // The display callback is armed only for Yes, since No opens no window and the callback
        // would remain waiting.
        if (reponse == Reponse::Oui)
            pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] { ouverte = true; });
        QTest::mouseClick(controle(fenetre, image ? "Image_MAJ_Disponible" : "Label_NumeroVersionDisponible"), Qt::LeftButton);
        QCOMPARE(m_dialogues->boites.first().texte,
                 QStringLiteral("Une nouvelle mise à jour pour votre logiciel est disponible. Il s'agit de Ondrel v.2.28. Voulez-vous "
                                "accéder à l'écran de mise à jour ?"));
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
        QCOMPARE(ouverte, reponse == Reponse::Oui);
        QCOMPARE(!controle(fenetre, "Panel_OptionsAvancees")->isHidden(), reponse == Reponse::Oui);
        if (reponse == Reponse::Oui) {
            QCOMPARE(controle<QTabWidget>(fenetre, "PageControl")->currentWidget()->objectName(), QStringLiteral("Tab_MAJ"));
            QVERIFY(m_serveur->requetes().contains(QStringLiteral("/fichiers/FICHIERS.INI")));  // recherche faite
        } else {
            QCOMPARE(m_serveur->requetes(), QStringList());
        }
        // Neither answer stops the blinking; in demarrageReelEtFermeture() the timer is off once
        // the download has been made.
        QVERIFY(fenetre.Timer_MiseAJourDisponible->Enabled());
    }

    // The automatic check is off, so no announcement interferes. OnTimer is invoked directly, each
    // call toggling the sign, which tests the blinking without waiting for the one-second
    // interval.
    void clignotement()
    {
        ecrireConfiguration("0", base(), base(), "1.00");
        TForm_Menu fenetre;
        auto* signe = controle(fenetre, "Image_MAJ_Disponible");
        QVERIFY(signe->isHidden());
        QMetaObject::invokeMethod(fenetre.Timer_MiseAJourDisponible, "OnTimer");
        QVERIFY(!signe->isHidden());
        QMetaObject::invokeMethod(fenetre.Timer_MiseAJourDisponible, "OnTimer");
        QVERIFY(signe->isHidden());
        QCOMPARE(fenetre.Timer_MiseAJourDisponible->Interval(), 1000);
    }

    // Le vrai démarrage : annonce au premier affichage, « Démarrer » pose d'abord la question,
    // un téléchargement complet ferme le tableau de bord.
    void demarrageReelEtFermeture()
    {
        ecrireConfiguration("1", base(), base(), "1.00");
        publierVersion("2.28", "Ondrel v.2.28");
        TForm_Menu fenetre;
        fenetre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fenetre));
        QTRY_VERIFY(!controle(fenetre, "Label_NumeroVersionDisponible")->isHidden());

        m_dialogues->repondre(Reponse::Oui);
        // Runs while the download window is displayed: by then the confirmation must already be
        // recorded, and the click starts the full download from inside the display.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Confirmation);
            bouton(fenetre, "Button_TelechargerMiseAJour")->click();
        });
        controle<QPushButton>(fenetre, "Button_Automatique")->click();
        // Answering Yes replaces the start sequence: "Démarrer" must not launch any script in that
        // case.
        QCOMPARE(m_shell->appels.size(), 0);  // rien n'est lancé
        QVERIFY(!fenetre.Timer_MiseAJourDisponible->Enabled());
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("AFaire.maj")));
        QCOMPARE(m_dialogues->textes().last(), MessageFin);
        // The window may close after the click has returned, through the event loop, so its
        // closing is awaited instead of checked at once.
        QTRY_VERIFY(!fenetre.isVisible());
        // Fermé par ses étapes habituelles, historique compris à la destruction.
        QVERIFY(QFile::exists(A() + QStringLiteral("config.ini")));
    }

    // L'arborescence du serveur de la démonstration avec son config.ini : annonce au démarrage,
    // tailles et empreintes conformes, téléchargement complet.
    // Avec la clé de la démonstration intégrée : tout l'arbre est signé, de la recherche à l'installation.
    // Une construction de l'éditeur ne l'intègre pas : le test la choisit alors comme seule clé crue.
    void serveurDeDemonstration_data()
    {
        QTest::addColumn<QByteArray>("installee");
        QTest::newRow("démonstration installée en 2.28") << QByteArray("2.28");
        // 2.30 installée sur la base 2.28 : la 2.29 publiée, authentique, n'est ni annoncée ni proposée.
        QTest::newRow("2.30 déjà installée") << QByteArray("2.30");
    }

    // Serves the demonstration tree from a test server and plays two successive starts:
    // announcement and download, then installation. The row with 2.30 installed stops halfway,
    // once the older 2.29 has been turned down.
    void serveurDeDemonstration()
    {
        QFETCH(QByteArray, installee);
        const QString demo = noyau::cleDeDemonstration();
        const bool demoIntegree = noyau::clesPubliquesConstruites().contains(demo);
        // nullopt selects the keys built into the program; otherwise the demonstration key is
        // imposed as the only one. The next check confirms that the key is trusted either way.
        noyau::definirClesDeConfiance(demoIntegree ? std::nullopt : std::optional<QStringList>(QStringList{demo}));
        QVERIFY(noyau::clesDeConfiance().contains(demo));
        const QDir racine(QStringLiteral(ONDREL_SERVEUR_DEMO));
        const QString ici = m_serveur->adresse();
        const QStringList publies = QDir(racine.filePath(QStringLiteral("fichiers"))).entryList(QDir::Files);
        for (const QString& nom : publies)
            m_serveur->servir(QStringLiteral("/fichiers/") + nom, lireOuAbsent(racine.filePath(QStringLiteral("fichiers/") + nom)));
        QByteArray urlmaj = lireOuAbsent(racine.filePath(QStringLiteral("maj/URLMAJ.INI")));
        // replace() does nothing when its text is absent. This check makes a changed demonstration
        // file fail here instead of leaving the test pointed at port 8099.
        QVERIFY(urlmaj.contains("Lien=http://127.0.0.1:8099/fichiers\r\n"));
        // L'adresse du serveur de test change URLMAJ.INI : il est signé de nouveau avec la clé de la démonstration.
        urlmaj.replace("http://127.0.0.1:8099", ici.toUtf8());
        // The order matters: the address is replaced first, the result is written and signed on
        // disk, and only then are the file and the .minisig placed beside it served. Signing
        // before the replacement would make the signature invalid.
        const QString urlmajSigne = m_dossier->filePath(QStringLiteral("URLMAJ.INI"));
        ecrireOctets(urlmajSigne, urlmaj);
        CleDeSignature::depuisFichier(QStringLiteral(ONDREL_CLE_DEMO)).signerFichier(urlmajSigne, "Ondrel 2.29 URLMAJ.INI signé pour le test");
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI"), urlmaj);
        m_serveur->servir(QStringLiteral("/maj/URLMAJ.INI.minisig"), lireOuAbsent(urlmajSigne + QStringLiteral(".minisig")));
        QByteArray config = lireOuAbsent(QStringLiteral(ONDREL_EXEMPLES "/config.ini"));
        // Same precaution as for URLMAJ.INI: both texts must be present before they are replaced,
        // or the row would silently run with the wrong address or version.
        QVERIFY(config.contains("URLDeTelechargement1=http://127.0.0.1:8099/maj\r\n"));
        QVERIFY(config.contains("VersionInstallee=2.28\r\n"));
        config.replace("VersionInstallee=2.28", "VersionInstallee=" + installee);
        ecrireOctets(A() + QStringLiteral("config.ini"), config.replace("http://127.0.0.1:8099", ici.toUtf8()));
        QDir().mkpath(A() + QStringLiteral("htdocs"));
        QDir().mkpath(A() + QStringLiteral("sessions"));

        TForm_Menu fenetre;
        verifierAuDemarrage(fenetre);
        if (installee != "2.28") {
            QVERIFY(controle<QLabel>(fenetre, "Label_NumeroVersionDisponible")->isHidden());
            pendantLAffichage(fenetre.MajOnLine->Form_Download());
            controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
            QCOMPARE(m_dialogues->textes(), QStringList{"La liste signée du serveur de mise à jour apporte la version 2.29, qui n'est pas "
                                                        "plus récente que la version installée 2.30 : rien n'est proposé."});
            // Turning the list down leaves no entries and no FICHIERS.INI in the download folder.
            QCOMPARE(fenetre.MajOnLine->Entrees().size(), 0);
            QVERIFY(!QFile::exists(telechargements() + QStringLiteral("FICHIERS.INI")));
            return;
        }
        QCOMPARE(controle<QLabel>(fenetre, "Label_NumeroVersionDisponible")->text(),
                 QStringLiteral("ONDREL v.2.29 du 15/03/2025 disponible."));
        QStringList entrees;
        // The entries are captured before the download starts, a star marking those ticked by
        // default.
        pendantLAffichage(fenetre.MajOnLine->Form_Download(), [&] {
            for (const TUnEnregistrement& e : fenetre.MajOnLine->Entrees())
                entrees << e.NomDuFichier + (e.Checked ? QStringLiteral("*") : QString());
            bouton(fenetre, "Button_TelechargerMiseAJour")->click();
        });
        controle<QPushButton>(fenetre, "Button_VerificationMAJ")->click();
        // The complete archive is the only entry not ticked, which is why it must be missing from
        // the download folder below. AFaire.maj, the marker of a pending installation, is last in
        // the list.
        QCOMPARE(entrees, (QStringList{"index.ph_*", "nouveautes.zip*", "Ondrel-2.29-complet.zip", "AFaireDebut.maj*", "AFaire.maj*"}));
        QCOMPARE(m_dialogues->textes(), (QStringList{MessagePatience, MessageFin}));
        for (const char* nom : {"index.ph_", "nouveautes.zip", "AFaireDebut.maj", "AFaire.maj"})
            QCOMPARE(lireOuAbsent(telechargements() + QLatin1String(nom)), lireOuAbsent(racine.filePath(QStringLiteral("fichiers/")
                                                                                                    + QLatin1String(nom))));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("Ondrel-2.29-complet.zip")));

        // Démarrage suivant : le marqueur est là, les mises à jour s'installent.
        m_dialogues->boites.clear();
        // A second window stands for the next start. FormShow() is called directly, so the
        // installation runs within the call and its results can be checked right after it.
        TForm_Menu suivante;
        suivante.FormShow();
        QCOMPARE(m_dialogues->textes().first(),
                 QStringLiteral("L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont maintenant être installés."));
        // The file downloaded as index.ph_ is installed under the name index.php with identical
        // content.
        QCOMPARE(lireOuAbsent(A() + QStringLiteral("htdocs/index.php")), lireOuAbsent(racine.filePath(QStringLiteral("fichiers/index.ph_"))));
        QVERIFY(QFile::exists(A() + QStringLiteral("htdocs/nouveautes/notes-2.29.txt")));
        QVERIFY(QFile::exists(A() + QStringLiteral("htdocs/nouveautes/aide/premiers-pas.txt")));
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("dossiers.log")));
        QVERIFY(QFile::exists(telechargements() + QStringLiteral("installation.log")));
        // A successful installation consumes its list, whereas a failed one stays pending for the
        // next start.
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("FICHIERS.INI")));
        // Read from config.ini on disk rather than from the window, to show that the new version
        // was really saved: 2.28 before, 2.29 after.
        QCOMPARE(noyau::Profil(A() + QStringLiteral("config.ini")).lire("VERSION", "VersionInstallee", ""), QStringLiteral("2.29"));
        QCOMPARE(controle<QLabel>(suivante, "Label_Version")->text(), QStringLiteral("v 2.29"));
    }
};

QTEST_MAIN(TestVerificationAuDemarrage)
#include "TestVerificationAuDemarrage.moc"
