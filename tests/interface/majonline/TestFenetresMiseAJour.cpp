// Fenêtres du composant de mise à jour : fenêtre de mise à jour, historique et attente (disposition,
// habillage, demandes émises), ouverture par le composant et historique tenu entre deux ouvertures.
#include "ControleTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "JpegTest.h"
#include "MajOnLineTest.h"

#include "interface/Habillage.h"
#include "interface/MajOnLine.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "interface/TGProgress.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/maj/HistoriqueTelechargements.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>

using noyau::Reponse;
using noyau::TypeBoite;

// Runs the update component and its two windows as real widgets, while message boxes and the
// server are scripted by the shared environment. Some tests build one window alone and count the
// signals it emits; the others go through composant(), which ties both windows to the history.
// Whatever must happen while a window is open is registered with pendantLAffichage before the call
// or click that opens it. The history file has its own order too: it is put on disk before
// AfficheFenetre, which loads it, and checked after detruireComposant, which writes it back.
class TestFenetresMiseAJour : public QObject, private EnvironnementMajOnLine {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, whereas init and cleanup run around each data
    // row.
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    // Each data row starts from a fresh environment, so boxes, requests and history lines of one
    // row cannot be counted in the next.
    void init() { preparerMajOnLine(); }

    // Also runs when a check fails, since a failing QCOMPARE or QVERIFY only returns from the test
    // function.
    void cleanup() { libererMajOnLine(); }

    // Les fenêtres ne connaissent pas le composant : chaque bouton émet sa demande, et rien d'autre.
    void fenetreDeMiseAJourEmetSesDemandes_data()
    {
        QTest::addColumn<QString>("bouton");
        QTest::addColumn<int>("signal");  // rang dans la liste des demandes ci-dessous
        QTest::newRow("vérifier") << "Button_RechercheMiseAJour" << 0;
        QTest::newRow("télécharger") << "Button_TelechargerMiseAJour" << 1;
        QTest::newRow("informations supplémentaires") << "RpnButton_AfficherLog" << 2;
    }

    void fenetreDeMiseAJourEmetSesDemandes()
    {
        QFETCH(QString, bouton);
        QFETCH(int, signal);
        // The window is created without the component, so nothing answers its signals and only the
        // emission itself is measured.
        TForm_Download fenetre;
        QSignalSpy recherche(&fenetre, &TForm_Download::rechercheDemandee);
        QSignalSpy telechargement(&fenetre, &TForm_Download::telechargementDemande);
        QSignalSpy historique(&fenetre, &TForm_Download::historiqueDemande);
        auto* b = controle<QAbstractButton>(fenetre, qPrintable(bouton));
        // click() does nothing on a disabled button, and the download button is disabled until a
        // search has found something. Enabling it first makes the three rows comparable.
        b->setEnabled(true);
        b->click();
        const QList<QSignalSpy*> demandes{&recherche, &telechargement, &historique};
        // The three counters are checked for each button, so one that emits a second request fails
        // as well. For "télécharger", signal is 1 and the expected counts are 0, 1, 0.
        for (int i = 0; i < demandes.size(); ++i)
            QCOMPARE(demandes.at(i)->count(), i == signal ? 1 : 0);
    }

    // L'effacement de l'historique n'est demandé au composant qu'une fois confirmé.
    void historiqueDemandeLEffacementConfirme_data()
    {
        QTest::addColumn<bool>("oui");
        QTest::newRow("oui") << true;
        QTest::newRow("non") << false;
    }

    void historiqueDemandeLEffacementConfirme()
    {
        QFETCH(bool, oui);
        // Declared before the window, hence destroyed after it: whatever the window keeps of this
        // history stays valid for its whole life.
        const noyau::HistoriqueTelechargements historique;
        TForm_Log fenetre(historique);
        QSignalSpy effacement(&fenetre, &TForm_Log::effacementDemande);
        // The answer has to be ready before the click, because the confirmation box is raised and
        // answered inside click().
        m_dialogues->repondre(oui ? noyau::Reponse::Oui : noyau::Reponse::Non);
        controle<QAbstractButton>(fenetre, "Rpn_Effacer")->click();
        // One box is expected in both rows: a refusal must come from the question having been
        // asked, not from a button that did nothing.
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(effacement.count(), oui ? 1 : 0);
    }

    // Fichiers d'historique abîmés : aucun plantage, chaque ligne lue telle quelle.
    void historiqueAbime_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<int>("lignesMin");
        QByteArray grand;
        // Each line has the eight tab-separated fields of a complete history entry and ends with
        // CR LF. The names f0.maj to f99999.maj are all different.
        for (int i = 0; i < 100000; ++i)
            grand += "f" + QByteArray::number(i) + ".maj\t2.29\t10\t01/02/2025\t10:00:00\tTéléchargement = Ok\tC:\\a\tTrue\r\n";
        QTest::newRow("100 000 lignes") << grand << 100000;
        // 1 << 20 is 1,048,576 bytes, filled below with values from 0 to 255, so that tabs, line
        // ends and null bytes turn up at arbitrary places.
        QByteArray aleatoire(1 << 20, '\0');
        // The fixed seed gives the same bytes on each run, so a failure can be reproduced.
        QRandomGenerator generateur(7);
        for (char& c : aleatoire)
            c = char(generateur.bounded(256));
        QTest::newRow("octets au hasard") << aleatoire << 1;
    }

    // Follows a damaged file through its whole life: loaded at opening, searched, held in memory,
    // written back at destruction, then reread by an independent object.
    void historiqueAbime()
    {
        QFETCH(QByteArray, octets);
        QFETCH(int, lignesMin);
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), octets);
        QElapsedTimer chrono;
        chrono.start();
        composant();
        pendantLAffichage(download());
        QVERIFY(composant()->AfficheFenetre(0));
        QVERIFY(historique().size() >= lignesMin);
        // No generated line bears this name, so the answer must be false after a search of the
        // whole history, however odd the lines are.
        QVERIFY(!composant()->Service().dejaTelecharge(TUnEnregistrement{QStringLiteral("absent.maj"), {}, {}, {}, 0, true, true, {}}));
        // Une ligne réduite à un champ vide s'écrit comme une ligne vide, qui ne se relit pas.
        qsizetype n = 0;
        // The comparison yields 0 or 1, so n counts the lines that will survive a rewrite. A line
        // holding one empty field adds 0, a line with two empty fields adds 1.
        for (const QStringList& l : historique())
            n += l != QStringList{QString()};
        // Destruction is what writes the history, so the measured time covers reading, display and
        // writing, and the reread below must come after it.
        detruireComposant();
        // The casts to qlonglong match the %lld formats; a variadic call does not convert its
        // arguments by itself.
        qInfo("%lld lignes lues, tenues et réécrites en %lld ms", qlonglong(n), qlonglong(chrono.elapsed()));
        // Réécrit sans perte de ligne.
        noyau::HistoriqueTelechargements relu;
        // A new object reads the file, so the count comes from the bytes on disk and owes nothing
        // to the memory of the destroyed component.
        QVERIFY(relu.LoadListviewStrings(telechargements() + QStringLiteral("historique.log")));
        QCOMPARE(relu.nombre(), n);
    }

    void disposition_data()
    {
        QTest::addColumn<int>("fenetre");  // 0 : mise à jour, 1 : historique
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");
        QTest::newRow("ListView_FichiersACharger") << 0 << "ListView_FichiersACharger" << QRect(20, 145, 641, 150);
        QTest::newRow("Button_RechercheMiseAJour") << 0 << "Button_RechercheMiseAJour" << QRect(201, 50, 280, 29);
        QTest::newRow("Button_TelechargerMiseAJour") << 0 << "Button_TelechargerMiseAJour" << QRect(209, 401, 280, 29);
        QTest::newRow("Button_Fermer") << 0 << "Button_Fermer" << QRect(518, 447, 154, 29);
        QTest::newRow("RpnButton_AfficherLog") << 0 << "RpnButton_AfficherLog" << QRect(639, 305, 20, 20);
        QTest::newRow("Label_Status") << 0 << "Label_Status" << QRect(20, 314, 640, 13);
        QTest::newRow("Label_TousLesFichiers") << 0 << "Label_TousLesFichiers" << QRect(20, 348, 640, 13);
        QTest::newRow("ProgressBar_FichierEnCours1") << 0 << "ProgressBar_FichierEnCours1" << QRect(20, 330, 640, 16);
        QTest::newRow("ProgressBar_TousLesFichiers1") << 0 << "ProgressBar_TousLesFichiers1" << QRect(20, 364, 640, 16);
        QTest::newRow("Bevel1") << 0 << "Bevel1" << QRect(11, 113, 661, 279);
        QTest::newRow("Bevel2") << 0 << "Bevel2" << QRect(10, 8, 661, 103);
        QTest::newRow("Bevel3") << 0 << "Bevel3" << QRect(11, 394, 661, 46);
        // A rectangle of width 0 means that only the position is compared. Here the label must
        // start at (20, 15), whatever its size.
        QTest::newRow("Label_OptionDeRecherche") << 0 << "Label_OptionDeRecherche" << QRect(20, 15, 0, 0);
        QTest::newRow("Label_MisesAjourDisponibles") << 0 << "Label_MisesAjourDisponibles" << QRect(20, 121, 0, 0);
        QTest::newRow("Label3") << 0 << "Label3" << QRect(20, 300, 0, 0);
        QTest::newRow("Label2") << 0 << "Label2" << QRect(20, 401, 0, 0);
        QTest::newRow("ListView_Log") << 1 << "ListView_Log" << QRect(16, 46, 652, 264);
        QTest::newRow("CheckBox_TelechargementsDejaEffectues") << 1 << "CheckBox_TelechargementsDejaEffectues" << QRect(18, 370, 295, 17);
        QTest::newRow("Rpn_FermerDetail") << 1 << "Rpn_FermerDetail" << QRect(240, 415, 231, 32);
        QTest::newRow("Rpn_Effacer") << 1 << "Rpn_Effacer" << QRect(520, 316, 150, 25);
        QTest::newRow("Memo_contenu_des_fichiers_lus") << 1 << "Memo_contenu_des_fichiers_lus" << QRect(5, 5, 676, 452);
        // Both windows own a Bevel1 and a Bevel2. The row title gets a prefix to stay distinct,
        // while the name column keeps the real object name used for the lookup.
        QTest::newRow("Log Bevel1") << 1 << "Bevel1" << QRect(8, 9, 672, 391);
        QTest::newRow("Log Bevel2") << 1 << "Bevel2" << QRect(8, 405, 672, 53);
        QTest::newRow("Label5") << 1 << "Label5" << QRect(18, 28, 0, 0);
    }

    void disposition()
    {
        QFETCH(int, fenetre);
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        // The order of this array is the meaning of the fenetre column: 0 takes the update window,
        // 1 the history. A new window must be added at the end or the existing rows change target.
        const QWidget* fenetres[] = {download(), log()};
        // findChild also searches nested children, whereas pos() is relative to the direct parent.
        // The expected coordinates are therefore those inside the control's own parent.
        const QWidget* c = fenetres[fenetre]->findChild<QWidget*>(nom);
        // findChild returns null for an unknown name; stopping here turns a renamed control into a
        // failed row instead of a crash on the next line.
        QVERIFY(c);
        QCOMPARE(c->pos(), attendu.topLeft());
        if (attendu.width() > 0)
            QCOMPARE(c->size(), attendu.size());
    }

    // Checks the initial state of both windows without showing them: sizes, flags, hidden
    // controls, texts, columns, colours, and which widget lies on top at the centre of the
    // clickable controls.
    void fenetres()
    {
        QCOMPARE(download()->size(), QSize(678, 485));
        QCOMPARE(download()->windowTitle(), QStringLiteral("Mise à jour..."));
        QVERIFY(!(download()->windowFlags() & Qt::WindowMinimizeButtonHint));
        // isHidden() is used because isVisible() is false for every child of a window that is not
        // shown, and so would prove nothing here.
        QVERIFY(controle(*download(), "RB_RechercherLesMisesAJours")->isHidden());
        QVERIFY(controle<QRadioButton>(*download(), "RB_RechercherLesMisesAJours")->isChecked());
        QVERIFY(controle(*download(), "RadioButton2")->isHidden());
        QVERIFY(controle(*download(), "CheckListBox_Sections")->isHidden());
        QVERIFY(!bouton("Button_TelechargerMiseAJour")->isEnabled());
        QCOMPARE(texte("Label_OptionDeRecherche"),
                 QStringLiteral("Cliquer ci-dessous afin de vérifier la disponibilité de nouvelles mises à jour :"));
        QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérifier..."));
        QStringList titres;
        // Title and width are joined into one string, for example "Version:60", so a single
        // comparison covers the text, width, order and number of columns.
        for (int i = 0; i < liste()->columnCount(); ++i)
            titres << liste()->headerItem()->text(i) + ":" + QString::number(liste()->columnWidth(i));
        QCOMPARE(titres, (QStringList{"Mise à jour:335", "Version:60", "Taille (octets):75", "Status:150"}));
        // Barres à dégradé : couleurs de la disposition, puis de crème à orange une fois la fenêtre habillée.
        for (const char* nom : {"ProgressBar_FichierEnCours1", "ProgressBar_TousLesFichiers1"}) {
            const auto* barre = controle<TGProgress>(*download(), nom);
            QCOMPARE(barre->StartColor(), QColor(233, 235, 243));
            QCOMPARE(barre->EndColor(), QColor(84, 92, 148));
            QCOMPARE(barre->BackColor(), QColor(Qt::white));
        }
        // Chaque bouton reçoit les clics de la souris : les cadres dessinés autour ne le couvrent pas.
        for (QPushButton* b : download()->findChildren<QPushButton*>())
            QVERIFY2(download()->childAt(b->geometry().center()) == b, qPrintable(b->objectName()));
        // Called only after the first colour check, because it replaces the layout colours; the
        // second loop then reads the same two bars again.
        download()->ChangerFondComposants();
        for (const char* nom : {"ProgressBar_FichierEnCours1", "ProgressBar_TousLesFichiers1"}) {
            const auto* barre = controle<TGProgress>(*download(), nom);
            QCOMPARE(barre->StartColor(), interface::Creme);
            QCOMPARE(barre->EndColor(), interface::Orange);
        }

        QCOMPARE(log()->size(), QSize(689, 465));
        QCOMPARE(log()->windowTitle(), QStringLiteral("Informations supplémentaires"));
        // Qt::Tool shares its bits with other window types. Masking and comparing for equality is
        // needed, as a plain bit test would also accept a dialog.
        QVERIFY((log()->windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
        QVERIFY(!controle(*log(), "Rpn_Effacer")->isHidden());
        QVERIFY(controle(*log(), "Memo_contenu_des_fichiers_lus")->isHidden());
        // Les cadres de l'historique, déclarés en dernier, laissent passer les clics.
        for (const char* nom : {"ListView_Log", "Rpn_FermerDetail", "Rpn_Effacer"}) {
            // The centre is converted with mapTo because a control may be nested, in which case
            // its own coordinates are not those of the window.
            QWidget* c = controle(*log(), nom);
            QWidget* touche = log()->childAt(c->mapTo(log(), c->rect().center()));
            // childAt returns the deepest widget. For the list that can be its inner viewport
            // rather than the view itself, so a descendant of the control is accepted too.
            QVERIFY2(touche == c || c->isAncestorOf(touche), nom);
        }
        auto* vue = controle<QTreeView>(*log(), "ListView_Log");
        titres.clear();
        // Only the seven displayed columns are joined. Column 7, the eighth, holds the result and
        // is checked apart because it exists in the model but stays hidden in the view.
        for (int i = 0; i < 7; ++i)
            titres << vue->model()->headerData(i, Qt::Horizontal).toString() + ":" + QString::number(vue->columnWidth(i));
        QCOMPARE(titres, (QStringList{"Fichier:150", "Version:50", "Taille (octets):75", "Téléchargé le:80", "Heure:60", "Status:150",
                                      "Localisation:400"}));
        QCOMPARE(vue->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Resultat"));
        QVERIFY(vue->isColumnHidden(7));

    }

    // Un clic ou une touche de caractère dans la liste recoche toutes les lignes et refait le résumé.
    void cocherTout()
    {
        publier(entree("a.maj", 3) + section("f.maj", {{"obligatoire", "0"}, {"Denomination", "F"}, {"Taille", "4"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        download()->show();
        // The simulated click needs a window that is really on screen, with its rows laid out;
        // otherwise visualItemRect could not give a usable position.
        QVERIFY(QTest::qWaitForWindowExposed(download()));
        auto* total = controle<QLabel>(*download(), "Label_TotalDuTelechargement");
        // A marker text: if the summary were not recomputed, the label would still read "périmé"
        // and the comparison below would fail.
        total->setText(QStringLiteral("périmé"));
        liste()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        // x = 400 lies past the first two columns (335 + 60 = 395), so the click lands in the size
        // column of the second row, far from the check box of either row.
        QTest::mouseClick(liste()->viewport(), Qt::LeftButton, {}, QPoint(400, liste()->visualItemRect(liste()->topLevelItem(1)).center().y()));
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        // Both rows are ticked, yet only a.maj counts: f.maj is optional, so its 4 bytes stay out
        // of the total of 3.
        QCOMPARE(total->text(), QStringLiteral("1 fichier sélectionné pour 3 octets au total."));
        // The star belongs to the entry, not to its tick: ticking f.maj in the list does not give
        // it one.
        QCOMPARE(nomsDesEntrees(), (QStringList{"a.maj*", "f.maj"}));

        liste()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        total->setText(QStringLiteral("périmé"));
        // The second way in: a character key must have the same effect as the click, from the same
        // unticked row and the same marker text.
        QTest::keyClick(liste(), Qt::Key_A);
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        QCOMPARE(total->text(), QStringLiteral("1 fichier sélectionné pour 3 octets au total."));

        // La touche espace décoche la ligne courante dans la liste même ; tout est recoché après.
        liste()->setCurrentItem(liste()->topLevelItem(0));
        QTest::keyClick(liste(), Qt::Key_Space);
        QTRY_COMPARE(lignesListe(), (QStringList{"Module a.maj|2.29|3||x", "F||4||x"}));
        download()->hide();
    }

    // Both entries are optional, so nothing counts as selected: the result is 0 and not 4 + 5 = 9.
    void compterSelectionSansChoix()
    {
        publier(section("f.maj", {{"obligatoire", "0"}, {"Taille", "4"}}) + section("g.maj", {{"obligatoire", "0"}, {"Taille", "5"}}));
        QVERIFY(composant()->RechercherMisesAJour());
        // Forced on so that the check after the summary means something: a summary that disabled
        // the button when nothing is selected would be caught.
        bouton("Button_TelechargerMiseAJour")->setEnabled(true);
        QCOMPARE(composant()->CompterSelection(0), 0);
        QCOMPARE(composant()->CompterSelection(1), 0);
        QCOMPARE(texte("Label_TotalDuTelechargement"), QStringLiteral("Aucun fichier sélectionné !"));
        QVERIFY(bouton("Button_TelechargerMiseAJour")->isEnabled());  // le résumé ne change pas l'état du bouton
        QCOMPARE(bouton("Button_TelechargerMiseAJour")->text(), QStringLiteral("Télécharger les mises à jour sélectionnées..."));
    }

    void parametreManquant_data()
    {
        QTest::addColumn<int>("vide");
        // The bound must equal the number of setters in the table of the test below, since the row
        // value is used directly as its index.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void parametreManquant()
    {
        QFETCH(int, vide);
        // One setter per required parameter. Each row empties a single one, which shows that any
        // one of the six is enough to refuse the opening.
        const std::function<void(TMajOnLine*)> vider[] = {
            [](TMajOnLine* m) { m->setURLDeTelechargement({}); }, [](TMajOnLine* m) { m->setFichierEnLigne({}); },
            [](TMajOnLine* m) { m->setNomLogiciel({}); },          [](TMajOnLine* m) { m->setCheminLocal({}); },
            [](TMajOnLine* m) { m->setNomDuFichierLog({}); },      [](TMajOnLine* m) { m->setVersionLogiciel({}); }};
        vider[vide](composant());
        QVERIFY(!composant()->AfficheFenetre(1));
        QCOMPARE(m_dialogues->textes(), QStringList{"Un des paramètres est manquant lors de l'appel de la fonction \"AfficheFenetre\"!"});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        QVERIFY(!composant()->FonctionAfficheFenetreAppelee());
        // The argument 1 asks for a search, yet the refusal comes before any request leaves.
        QCOMPARE(m_serveur->requetes(), QStringList());
        // Gives the component a download to note, so that the missing file at the end shows that a
        // history which was never opened is not written.
        composant()->Service().telechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                        QStringLiteral("-"));
        detruireComposant();
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("historique.log")));
    }

    // Values of 300 characters are kept at 255, the limit of these two properties.
    void proprietesCourtes()
    {
        const QString long300(300, u'x');
        composant()->setURLDeTelechargement(long300);
        composant()->setNomLogiciel(long300);
        QCOMPARE(composant()->URLDeTelechargement().size(), 255);
        QCOMPARE(composant()->NomLogiciel().size(), 255);
    }

    // Avec 1 : la recherche et ses messages avant l'affichage ; l'historique du fichier lu une seule fois.
    void afficheFenetre()
    {
        // The only section asks for version 9, so the search finds nothing applicable and ends
        // with one message, whose moment can then be observed.
        publier(section("d.maj", {{"VersionMini", "9"}, {"Taille", "1"}}));
        const QByteArray fichier = "ancien.maj\t1\t2\t01/01/2025\t10:00:00\tTéléchargement = Ok\tC:\\x\tTrue\r\n"
                                   "vieux.maj\t1\t2\t01/01/2025\t09:00:00\tTéléchargement = Ok\tC:\\y\tTrue\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        // Une ligne notée avant toute ouverture (recherche du démarrage) reste en tête.
        composant()->Service().telechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                        QStringLiteral("-"));
        // Starts at true so that the check also fails if the box is never shown and the callback
        // never runs.
        bool fenetreVisibleAuMessage = true;
        m_dialogues->aLAffichage([&](const DialoguesScriptes::Boite&) { fenetreVisibleAuMessage = download()->isVisible(); });
        QString libelle;
        // The label is copied while the window is open, because closing may change it; the
        // comparison is made afterwards.
        pendantLAffichage(download(), [&] { libelle = bouton("Button_RechercheMiseAJour")->text(); });
        QVERIFY(composant()->AfficheFenetre(1));
        QCOMPARE(m_dialogues->textes(), QStringList{MessageTermine});
        QVERIFY(!fenetreVisibleAuMessage);
        QCOMPARE(libelle, QStringLiteral("Vérification terminée"));
        QVERIFY(composant()->FonctionAfficheFenetreAppelee());
        QCOMPARE(historique().size(), 1 + 1 + 4 + 2);
        QCOMPARE(historique()[4][5], QStringLiteral("non signé"));
        QCOMPARE(historique()[5][0], QStringLiteral("URLMAJ.INI"));  // la ligne du démarrage, après celles de la recherche
        QCOMPARE(historique()[6][0], QStringLiteral("ancien.maj"));

        // Deuxième ouverture sans recherche : les lignes du fichier ne sont pas doublées ; « Fermer » remet le libellé.
        m_dialogues->aLAffichage({});
        pendantLAffichage(download(), [&] {
            QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérification terminée"));
            bouton("Button_Fermer")->click();
        });
        QVERIFY(composant()->AfficheFenetre(0));
        QCOMPARE(bouton("Button_RechercheMiseAJour")->text(), QStringLiteral("Vérifier..."));
        // Still 8: a second reading of the file would have given 10.
        QCOMPARE(historique().size(), 8);
        detruireComposant();
        const QByteArray ecrit = lireOuAbsent(telechargements() + QStringLiteral("historique.log"));
        QCOMPARE(ecrit.count("\r\n"), 8);
        // The two original lines must be found again byte for byte at the end, the newer ones
        // having been written above them.
        QVERIFY(ecrit.endsWith(fichier));
    }

    // The window is never opened, so the file is not loaded: only the new line is in memory.
    // Writing that one line back would erase the existing file, which must stay intact.
    void historiqueSansOuverture()
    {
        const QByteArray fichier = "a\tb\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        publier(QByteArray());
        QVERIFY(composant()->Service().telechargerFichier(base(), QStringLiteral("URLMAJ.INI"), QStringLiteral("URLMAJ.INI"),
                                                QStringLiteral("-"), QStringLiteral("-")));
        QCOMPARE(historique().size(), 1);
        detruireComposant();
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("historique.log")), fichier);
    }

    void historiqueSansDossier()
    {
        pendantLAffichage(download());
        QVERIFY(composant()->AfficheFenetre(0));
        // Removed after the opening and before the destruction, so that the component has a
        // history to write but no folder to write it in. It must neither fail nor create the
        // folder again.
        QVERIFY(QDir(telechargements()).removeRecursively());
        detruireComposant();
        QVERIFY(!QDir(telechargements()).exists());
    }

    void effacerHistorique_data()
    {
        QTest::addColumn<Reponse>("reponse");
        QTest::newRow("oui") << Reponse::Oui;
        QTest::newRow("non") << Reponse::Non;
    }

    void effacerHistorique()
    {
        QFETCH(Reponse, reponse);
        const QByteArray fichier = "a.maj\t1\t2\td\th\tTéléchargement = Ok\tC:\\a\tTrue\r\n";
        ecrireOctets(telechargements() + QStringLiteral("historique.log"), fichier);
        m_dialogues->repondre(reponse);
        pendantLAffichage(download(), [&] {
            // Registered from inside the first window's action and before the click that opens the
            // history, so that the inner action is ready when that second window appears.
            pendantLAffichage(log(), [&] { controle<QPushButton>(*log(), "Rpn_Effacer")->click(); });
            bouton("RpnButton_AfficherLog")->click();
        });
        QVERIFY(composant()->AfficheFenetre(0));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"Voulez-vous effacer la liste contenant le détail des téléchargements précédents ? "});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Information);
        QCOMPARE(m_dialogues->boites.first().boutons, noyau::Boutons::OuiNon);
        // Refusing keeps the one line loaded from the file; accepting leaves none. The file is
        // checked after destruction to show that the choice reaches the disk.
        QCOMPARE(historique().size(), reponse == Reponse::Oui ? 0 : 1);
        detruireComposant();
        QCOMPARE(lireOuAbsent(telechargements() + QStringLiteral("historique.log")), reponse == Reponse::Oui ? QByteArray() : fichier);
    }

    void voirUnFichier()
    {
        // Written in the code page with an accented letter, so that the text shown later proves
        // the bytes were converted and not merely copied.
        ecrireOctets(A() + QStringLiteral("lu.txt"), noyau::versPageDeCode(QStringLiteral("contenu é")));
        // Points to a file that is not created. The newest line goes on top, so this one becomes
        // row 1 and lu.txt, added next, row 0.
        composant()->Service().ajouterAHistorique({"absent.maj", "1", "2", "d", "h", Ok, A() + QStringLiteral("deplace.txt"), "True"});
        composant()->Service().ajouterAHistorique({"lu.txt", "1", "2", "d", "h", Ok, A() + QStringLiteral("lu.txt"), "True"});
        auto* vue = controle<QTreeView>(*log(), "ListView_Log");
        auto* memo = controle<QPlainTextEdit>(*log(), "Memo_contenu_des_fichiers_lus");

        log()->ListView_LogDblClick();  // aucune ligne choisie : rien
        QVERIFY(memo->isHidden());

        vue->setCurrentIndex(vue->model()->index(0, 0));
        log()->ListView_LogDblClick();
        QVERIFY(!memo->isHidden());
        QCOMPARE(memo->toPlainText(), QStringLiteral("contenu é"));

        vue->setCurrentIndex(vue->model()->index(1, 0));
        log()->ListView_LogDblClick();
        QCOMPARE(m_dialogues->textes(), QStringList{"Impossible d'afficher le contenu de ce fichier..."});
        QCOMPARE(m_dialogues->boites.first().type, TypeBoite::Erreur);
        // After a failure the text area keeps the file read before; it is neither hidden nor
        // emptied.
        QVERIFY(!memo->isHidden());
        QCOMPARE(memo->toPlainText(), QStringLiteral("contenu é"));

        // Sent to the viewport, which is the widget that receives mouse events in a Qt scroll
        // area. The double click closes the text and gives the list back.
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        QVERIFY(memo->isHidden());
    }
};

// Supplies main() with a QApplication. The moc output is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestFenetresMiseAJour)
#include "TestFenetresMiseAJour.moc"
