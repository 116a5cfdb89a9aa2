// Dispositions de toutes les fenêtres et de tous les onglets : aucun texte visible, mesuré avec la
// police réellement employée, n'est coupé, ne sort de son parent ni ne passe sous un contrôle voisin.
#include "ControleTest.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "interface/MajOnLine.h"
#include "interface/Polices.h"
#include "interface/TFormDecompression.h"
#include "interface/TFormMiseAJour.h"
#include "interface/TForm_Download.h"
#include "interface/TForm_Log.h"
#include "interface/TForm_Menu.h"
#include "interface/TForm_suppression_dossier.h"
#include "interface/TRpnButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

// Falls back on the class name, so that a defect found on a widget without an object name can
// still be traced in the report.
QString nomDe(const QWidget* w) { return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(); }

// Rectangle du texte d'une étiquette, dans ses coordonnées : police effective, alignement, retour
// à la ligne ; il dépasse le contenu de l'étiquette quand le texte n'y tient pas.
QRect rectangleDuTexte(const QLabel* etiquette)
{
    // QLabel keeps its margin apart from its contents margins, so contentsRect() does not include
    // it and it has to be taken off here.
    const int marge = etiquette->margin();
    const QRect zone = etiquette->contentsRect().adjusted(marge, marge, -marge, -marge);
    // Alignment and wrapping travel in one flags argument. Without the wrapping flag, a label on
    // several lines would be measured as a single long one and reported as cut.
    const int drapeaux = int(etiquette->alignment()) | (etiquette->wordWrap() ? Qt::TextWordWrap : 0);
    return QFontMetrics(etiquette->font()).boundingRect(zone, drapeaux, etiquette->text());
}

// Un voisin qui couvre tout le texte est un fond (image, panneau, cadre autour) et ne gêne pas.
bool gene(const QWidget* voisin, const QRect& texteDansLeParent)
{
    if (voisin->isHidden() || !voisin->isVisible())
        return false;
    // Only a partial overlap counts. For a text at (10, 10) of 50 × 12, a neighbour at (0, 0) of
    // 200 × 100 contains it and is a background, while one at (40, 5) of 30 × 20 bites into it and
    // is reported. Stacking order is not looked at.
    return voisin->geometry().intersects(texteDansLeParent) && !voisin->geometry().contains(texteDansLeParent);
}

// Défauts de disposition des contrôles visibles sous `racine`, un texte par défaut.
QStringList defautsDeDisposition(QWidget* racine)
{
    // Four passes over the descendants fill this one list: labels, buttons, column headers, tabs.
    // The window must already be shown: before that isVisible() is false for its controls, and the
    // list would come back empty without anything having been measured.
    QStringList defauts;
    for (QLabel* etiquette : racine->findChildren<QLabel*>()) {
        // A label that shows a pixmap has an empty text and is skipped here. Labels on a tab page
        // that is not current are not visible either, which is why each tab needs its own test
        // row.
        if (!etiquette->isVisible() || etiquette->text().isEmpty())
            continue;
        const QString nom = nomDe(etiquette);
        const QRect texte = rectangleDuTexte(etiquette);
        // The text is laid out inside the margin but compared with the full contents, so it may
        // run into the margin. With contents 100 wide and a margin of 2, a left-aligned text of 98
        // pixels passes and one of 99 is reported.
        if (!etiquette->contentsRect().contains(texte))
            defauts << nom + QStringLiteral(" : texte coupé (%1 × %2 pour %3 × %4)")
                                 .arg(texte.width()).arg(texte.height())
                                 .arg(etiquette->contentsRect().width()).arg(etiquette->contentsRect().height());
        QWidget* parent = etiquette->parentWidget();
        // Moves the rectangle into the parent's coordinates, those of the neighbours' geometry():
        // a text at (2, 3) in a label placed at (40, 10) becomes (42, 13).
        const QRect texteDansLeParent = texte.translated(etiquette->pos());
        if (!parent->rect().contains(texteDansLeParent))
            defauts << nom + QStringLiteral(" : texte hors de ") + nomDe(parent);
        // Only siblings are compared, since they share the same coordinates. One label can add
        // several lines: cut, outside its parent, and one for each neighbour that overlaps it.
        for (QWidget* voisin : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (voisin != etiquette && gene(voisin, texteDansLeParent))
                defauts << nom + QStringLiteral(" : texte sous ") + nomDe(voisin);
    }
    // Libellés des boutons, cases et boutons radio : ils tiennent dans le contrôle.
    for (QAbstractButton* bouton : racine->findChildren<QAbstractButton*>()) {
        if (!bouton->isVisible() || bouton->text().isEmpty())
            continue;
        // La face d'un TRpnButton est dans son cadre de 2 pixels ; une case mesure son libellé elle-même.
        const QFontMetrics mesure(bouton->font());
        const QSize texte(mesure.horizontalAdvance(bouton->text()), mesure.height());
        QRect place = bouton->rect().adjusted(2, 2, -2, -2);
        if (!qobject_cast<TRpnButton*>(bouton)) {
            QStyleOptionButton option;
            // initFrom() supplies the rectangle and state of the control; the style then returns
            // what is left for the label once the indicator has its place.
            option.initFrom(bouton);
            option.text = bouton->text();
            place = bouton->style()->subElementRect(qobject_cast<QRadioButton*>(bouton) ? QStyle::SE_RadioButtonContents
                                                                                       : QStyle::SE_CheckBoxContents,
                                                    &option, bouton);
        }
        if (texte.width() > place.width() || texte.height() > place.height() + 2)
            defauts << nomDe(bouton) + QStringLiteral(" : libellé coupé (%1 × %2 pour %3 × %4)")
                                           .arg(texte.width()).arg(texte.height()).arg(place.width()).arg(place.height());
    }
    // Titres des colonnes des listes : ni coupés ni élidés.
    for (QHeaderView* entetes : racine->findChildren<QHeaderView*>()) {
        if (!entetes->isVisible())
            continue;
        const QFontMetrics mesure(entetes->font());
        // The style's margin counts on both sides of the title, hence twice.
        const int marges = 2 * entetes->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, entetes);
        for (int i = 0; i < entetes->count(); ++i) {
            const QString titre = entetes->model()->headerData(i, entetes->orientation()).toString();
            if (!entetes->isSectionHidden(i) && entetes->sectionSize(i) > 0
                && mesure.horizontalAdvance(titre) + marges > entetes->sectionSize(i))
                defauts << QStringLiteral("colonne « %1 » de %2 coupée (%3 pour %4)")
                               .arg(titre, nomDe(entetes->parentWidget()))
                               .arg(mesure.horizontalAdvance(titre) + marges)
                               .arg(entetes->sectionSize(i));
        }
    }
    // Titres d'onglets : pas d'élision.
    for (QTabBar* onglets : racine->findChildren<QTabBar*>()) {
        if (!onglets->isVisible())
            continue;
        const QFontMetrics mesure(onglets->font());
        // Eight pixels of the tab are kept for its edges: in a tab of 145, a title of 137 pixels
        // passes and one of 138 is reported.
        for (int i = 0; i < onglets->count(); ++i)
            if (mesure.horizontalAdvance(onglets->tabText(i)) > onglets->tabRect(i).width() - 8)
                defauts << QStringLiteral("onglet « %1 » coupé").arg(onglets->tabText(i));
    }
    return defauts;
}

}  // namespace

// Each row follows the same path: init() sets up the environment, preparerApplication() copies the
// demonstration files, the window is built, dressed if it is the dashboard, shown, then handed to
// defautsDeDisposition(). The list is joined into the failure message, so one run gives the
// defects of the whole window.
class TestDisposition : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Installation de démonstration copiée (réglages, images de l'habillage).
    void preparerApplication()
    {
        const QString source = QStringLiteral(APPLICATION_DEMO "/");
        for (const char* fichier : {"config.ini", "htdocs/_tableaudebord/images/image_reduire.bmp",
                                    "htdocs/_tableaudebord/images/plovane_optionsavancees.jpg",
                                    "htdocs/_tableaudebord/images/plovane_fond2.jpg",
                                    "htdocs/_tableaudebord/images/plovane_fond3.jpg"}) {
            const QString cible = dossier() + QLatin1String(fichier);
            // QFile::copy() neither creates folders nor overwrites a file, so the path is made
            // first and the target folder has to be fresh for each row.
            QVERIFY(QDir().mkpath(QFileInfo(cible).path()));
            QVERIFY(QFile::copy(source + QLatin1String(fichier), cible));
        }
        // Pas de recherche de mise à jour au premier affichage.
        const QString config = dossier() + QStringLiteral("config.ini");
        // The file is read whole before it is reopened for writing. The setting must be changed
        // before the window is built, since the settings are read at that moment.
        ecrireOctets(config, lireOctets(config).replace("RechercheMAJAuto_2=1", "RechercheMAJAuto_2=0"));
    }

    static void afficher(QWidget* fenetre)
    {
        fenetre->show();
        // Measuring waits for the window to be really exposed, when visibility and geometry have
        // settled.
        QVERIFY(QTest::qWaitForWindowExposed(fenetre));
    }

private slots:
    void initTestCase()
    {
        // La police du programme, et celle que Linux donne pour Arial (métriques d'Arial).
        interface::installerPoliceDuProgramme();
        // QFontInfo gives the font actually matched, not the one requested. With another font,
        // text widths would differ and the measurements below would say nothing about the program.
        QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Sans"));
    }

    void init() { preparerEnvironnement(); }

    void cleanup() { libererEnvironnement(); }

    void tableauDeBord_data()
    {
        QTest::addColumn<int>("onglet");  // -1 : panneau principal
        QTest::addColumn<bool>("miseAJourAnnoncee");
        QTest::newRow("panneau principal") << -1 << false;
        QTest::newRow("panneau principal, mise à jour annoncée") << -1 << true;
        QTest::newRow("Mode 'Automatique'") << 0 << false;
        QTest::newRow("Mode 'Manuel'") << 1 << false;
        QTest::newRow("Mise à jour...") << 2 << false;
        QTest::newRow("Autres options") << 3 << false;
    }

    void tableauDeBord()
    {
        QFETCH(int, onglet);
        QFETCH(bool, miseAJourAnnoncee);
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        // The notice stays hidden after dressing, so it is filled in and shown by hand, without
        // any update search.
        if (miseAJourAnnoncee) {
            auto* annonce = controle<QLabel>(fenetre, "Label_NumeroVersionDisponible");
            annonce->setText(QStringLiteral("Mise à jour 3.1 de l'application Ondrel disponible."));
            annonce->setVisible(true);
            controle(fenetre, "Image_MAJ_Disponible")->setVisible(true);
        }
        // The click handler is called first, then the tab is chosen by its position in
        // PageControl; -1 stays on the main panel.
        if (onglet >= 0) {
            fenetre.Button_OptionsAvanceesClick();
            controle<QTabWidget>(fenetre, "PageControl")->setCurrentIndex(onglet);
        }
        afficher(&fenetre);
        const QStringList defauts = defautsDeDisposition(&fenetre);
        QVERIFY2(defauts.isEmpty(), qPrintable(defauts.join(QLatin1Char('\n'))));
    }

    void fenetres_data()
    {
        QTest::addColumn<QString>("fenetre");
        for (const char* nom : {"téléchargement", "historique", "rapport d'installation",
                                "suppression d'un dossier", "progression zip"})
            QTest::newRow(nom) << QString::fromUtf8(nom);
    }

    void fenetres()
    {
        QFETCH(QString, fenetre);
        preparerApplication();
        TForm_Menu menu;
        QWidget* f = nullptr;
        // Declared after menu, hence destroyed before it. In the reverse order, menu would delete
        // its child window and this pointer would delete it a second time.
        std::unique_ptr<QWidget> creee;
        // The first two windows belong to MajOnLine and are only borrowed; the others are owned by
        // creee. A name without a branch of its own ends up in the last one, so a new row needs
        // its own test here.
        if (fenetre == QStringLiteral("téléchargement"))
            f = menu.MajOnLine->Form_Download();
        else if (fenetre == QStringLiteral("historique"))
            f = menu.MajOnLine->Form_Log();
        else if (fenetre == QStringLiteral("rapport d'installation"))
            creee = std::make_unique<TFormMiseAJour>(&menu);
        else if (fenetre == QStringLiteral("suppression d'un dossier")) {
            // Kept under its own type for the call to montrer(), which QWidget does not have, then
            // moved into the common pointer.
            auto attente = std::make_unique<TForm_suppression_dossier>(&menu);
            attente->montrer(QStringLiteral("htdocs/ancien_dossier"));
            creee = std::move(attente);
        } else
            creee = std::make_unique<TFormDecompression>(&menu);
        if (creee)
            f = creee.get();
        // Without this flag, a widget with a parent is drawn inside it, and menu is never shown
        // here. Changing the flag hides the widget, so it comes before afficher().
        if (!f->isWindow())
            f->setWindowFlag(Qt::Window);
        afficher(f);
        const QStringList defauts = defautsDeDisposition(f);
        QVERIFY2(defauts.isEmpty(), qPrintable(defauts.join(QLatin1Char('\n'))));
        f->close();
    }
};


QTEST_MAIN(TestDisposition)
#include "TestDisposition.moc"
