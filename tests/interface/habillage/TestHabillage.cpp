// Aspect : dessin du bouton TRpnButton, image à événements, habillage du tableau de bord et des
// fenêtres de mise à jour, mise à l'échelle, liens de documentation, images JPEG et BMP.
#include "ControleTest.h"
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"
#include "JpegTest.h"

#include "interface/ChargerImage.h"
#include "interface/Habillage.h"
#include "interface/HabillageMiseAJour.h"
#include "interface/HabillageTableauDeBord.h"
#include "interface/TForm_Menu.h"
#include "interface/TGProgress.h"
#include "interface/TImageQuelmor.h"
#include "interface/TLabelTransparent.h"
#include "interface/TRpnButton.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"
#include "interface/ImageJpeg.h"

#include "VersionOndrel.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The expected colours are written out here instead of being taken from the tested code, so that a
// change there makes the tests fail.
const QColor Argent(192, 192, 192);
const QColor Gris(128, 128, 128);
const QColor Noir(0, 0, 0);
const QColor Rouge(255, 0, 0);

// Relative to the application folder and ending with a slash: file names are appended to it
// directly.
const QString DossierImages = QStringLiteral("htdocs/_tableaudebord/images/");

// Le contrôle dessiné seul sur une image transparente (sans fond de fenêtre).
QImage dessiner(QWidget& controle)
{
    // On a transparent image, a pixel the control does not paint keeps an alpha of 0 and cannot be
    // mistaken for a painted one, even a black one.
    QImage image(controle.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    controle.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// fromRgba() keeps the alpha, which the QColor constructor taking a QRgb would drop; an unpainted
// pixel then differs from Noir.
QColor couleur(const QImage& image, int x, int y) { return QColor::fromRgba(image.pixel(x, y)); }

// Image dont chaque pixel code sa position : rouge = 4 x, vert = 4 y.
QPixmap motifCode(int largeur, int hauteur)
{
    // The coding holds up to 64 pixels a side, as 4 × 63 = 252 still fits in a byte. The constant
    // blue of 200 marks the pixels that come from the pattern.
    QImage image(largeur, hauteur, QImage::Format_RGB32);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            image.setPixel(x, y, qRgb(4 * x, 4 * y, 200));
    return QPixmap::fromImage(image);
}

// Position, dans le motif codé, du pixel dessiné en (x, y).
QPoint pixelDuMotif(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    // Undoes the coding: an opaque pixel (48, 12, 200) gives (12, 3). The answer (-1, -1) means
    // that something other than the pattern is drawn there; the button colours used in these tests
    // must therefore avoid a blue of 200.
    return qBlue(c) == 200 && qAlpha(c) == 255 ? QPoint(qRed(c) / 4, qGreen(c) / 4) : QPoint(-1, -1);
}

int compter(const QImage& image, const QColor& c)
{
    // Equality is exact, alpha included: a pixel blended by smoothing is not counted.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == c.rgba();
    return n;
}

QRect contour(const QImage& image, const QColor& c)
{
    // Starts from a null rectangle, which the first matching pixel replaces. The result stays
    // empty when the colour is absent, which callers can test.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == c.rgba())
                r |= QRect(x, y, 1, 1);
    return r;
}

bool proche(const QColor& a, const QColor& b, int ecart)
{
    // The gap applies to each channel separately and alpha is ignored. It is meant for JPEG
    // images, whose decoded colours are only close to the originals.
    return qAbs(a.red() - b.red()) <= ecart && qAbs(a.green() - b.green()) <= ecart && qAbs(a.blue() - b.blue()) <= ecart;
}

// Sends the press and the release straight to the control, at its centre. sendEvent() returns once
// they are handled, so the effects can be checked on the next line, even if the window was never
// shown. The release carries NoButton because the button state given is the one after the event.
void cliquer(QWidget* controle)
{
    const QPointF p(controle->width() / 2.0, controle->height() / 2.0);
    QMouseEvent appui(QEvent::MouseButtonPress, p, controle->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent lacher(QEvent::MouseButtonRelease, p, controle->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(controle, &appui);
    QCoreApplication::sendEvent(controle, &lacher);
}

// Delivers the event without moving the real cursor. This suits controls that react to Enter and
// Leave; the hover of TRpnButton is read from the cursor position and needs QCursor::setPos().
void entrer(QWidget* controle)
{
    QEnterEvent entree(QPointF(1, 1), controle->mapToGlobal(QPointF(1, 1)), controle->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(controle, &entree);
}

void sortir(QWidget* controle)
{
    QEvent sortie(QEvent::Leave);
    QCoreApplication::sendEvent(controle, &sortie);
}

// QLabel draws its text with the WindowText role, so this is the colour seen on screen.
QColor couleurTexte(const QWidget* controle) { return controle->palette().color(QPalette::WindowText); }

// Les sept images du tableau de bord, dans l'ordre de leur chargement.
const char* const ImagesDuTableauDeBord[] = {"Image_Reduire",       "Image_OptionsAvancees_ModeAuto", "Image_ModeManuel",
                                             "Image_MAJ",           "Image_AutresOptions",            "Image_FondKestran",
                                             "Image_FondKestran2"};

}  // namespace

// Tests in four groups: pixels of the button drawn by dessiner() from a host window, dashboard
// after ChangerFondComposants(), links, then update windows and image decoding. init() and
// cleanup() give each row a new environment. Dashboard tests usually call preparerApplication()
// before building TForm_Menu, since the window reads config.ini when it is created. The doubles
// m_dialogues and m_shell record message boxes and opening requests, so the tests can check what
// the user would have seen.
class TestHabillage : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Dossier de l'application en vigueur (celui du test, sauf s'il en change), terminé par « / ».
    static QString application() { return QDir::fromNativeSeparators(noyau::dossierApplication()); }

    // Dossier de l'application avec config.ini et les images de démonstration.
    void preparerApplication(const QByteArray& config = "[VERSION]\r\nVersionInstallee=2.28\r\n")
    {
        // The installed version given here is the one the label shows after dressing, as "v 2.28".
        ecrireOctets(application() + QStringLiteral("config.ini"), config);
        // QFile::copy() does not create the target folder, so it must exist before the loop.
        QVERIFY(QDir().mkpath(application() + DossierImages));
        for (const char* nom : {"image_reduire.bmp", "plovane_optionsavancees.jpg", "plovane_fond2.jpg"})
            QVERIFY(QFile::copy(QStringLiteral(IMAGES_DEMO "/") + QLatin1String(nom), application() + DossierImages + QLatin1String(nom)));
    }

    // Hôte affiché et actif d'un bouton 50 × 30, avec une zone d'édition pour prendre le focus.
    struct Hote {
        // Must remain the first member: the two others are built with its address as parent, and
        // it deletes them when it is destroyed.
        QWidget fenetre;
        TRpnButton* bouton = new TRpnButton(&fenetre);
        QLineEdit* autre = new QLineEdit(&fenetre);
    };

    static std::unique_ptr<Hote> creerHote()
    {
        auto hote = std::make_unique<Hote>();
        hote->fenetre.setGeometry(200, 200, 200, 100);
        // The pixel coordinates of the button tests depend on this size: with a frame of 2 pixels,
        // the face runs from 2 to 47 across and from 2 to 27 down, that is 46 × 26.
        hote->bouton->setGeometry(10, 10, 50, 30);
        hote->autre->setGeometry(10, 60, 100, 22);
        // Two colours that differ from each other, from the frame lines and from the coded
        // pattern, so that a single pixel tells what was drawn.
        hote->bouton->setNormalColor(QColor(10, 100, 10));
        hote->bouton->setHighlightedColor(QColor(10, 10, 100));
        hote->fenetre.show();
        hote->fenetre.activateWindow();
        // A window that does not become active only gives a warning here; the tests that need the
        // focus check it themselves.
        if (!QTest::qWaitForWindowActive(&hote->fenetre))
            qWarning("fenêtre hôte non active");
        // The edit field takes the focus and the cursor goes to the corner of the screen, away
        // from the window placed at (200, 200). The button thus starts without focus or hover,
        // both of which change its frame.
        hote->autre->setFocus();
        QCursor::setPos(0, 0);
        return hote;
    }

private slots:
    void init() { preparerEnvironnement(); }

    void cleanup() { libererEnvironnement(); }

    // --- Bouton dessiné ----------------------------------------------------

    void boutonParDefaut()
    {
        TRpnButton bouton;
        QCOMPARE(bouton.NormalColor(), QColor(163, 163, 163));
        QCOMPARE(bouton.HighlightedColor(), QColor(77, 77, 77));
        QVERIFY(bouton.Bitmap().isNull());
        QCOMPARE(bouton.size(), QSize(90, 25));
    }

    // The rows set out the order of precedence. Away from the mouse, focus or default turns the
    // bottom and right lines black, but pressing cancels that: the pressed row has the focus and
    // still expects Gris. Under the mouse the face changes colour, and pressing swaps the two
    // frame colours.
    void cadreEtFace_data()
    {
        QTest::addColumn<bool>("survol");
        QTest::addColumn<bool>("enfonce");
        QTest::addColumn<bool>("parDefaut");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QColor>("hautGauche");
        QTest::addColumn<QColor>("basDroite");
        QTest::addColumn<bool>("faceSurvol");
        QTest::newRow("repos") << false << false << false << false << Argent << Gris << false;
        QTest::newRow("focus hors de la souris") << false << false << false << true << Argent << Noir << false;
        QTest::newRow("par défaut hors de la souris") << false << false << true << false << Argent << Noir << false;
        QTest::newRow("enfoncé hors de la souris") << false << true << false << true << Argent << Gris << false;
        QTest::newRow("survolé") << true << false << false << false << Gris << Noir << true;
        QTest::newRow("survolé et enfoncé") << true << true << false << false << Noir << Gris << true;
    }

    void cadreEtFace()
    {
        QFETCH(bool, survol);
        QFETCH(bool, enfonce);
        QFETCH(bool, parDefaut);
        QFETCH(bool, focus);
        QFETCH(QColor, hautGauche);
        QFETCH(QColor, basDroite);
        QFETCH(bool, faceSurvol);
        auto hote = creerHote();
        TRpnButton* b = hote->bouton;
        if (focus) {
            // A widget only reports the focus in an active window. Checking it at once avoids a
            // failure further on that would look like a wrong frame colour.
            b->setFocus();
            QVERIFY(b->hasFocus());
        }
        b->setDefault(parDefaut);
        b->setDown(enfonce);
        if (survol)
            QCursor::setPos(b->mapToGlobal(QPoint(25, 15)));
        // The cursor must be placed before this call, because the hover is worked out while
        // painting.
        const QImage image = dessiner(*b);
        const QColor face = faceSurvol ? b->HighlightedColor() : b->NormalColor();

        // Deux pixels visibles de chaque côté ; les coins haut-droit et bas-gauche au trait du bas.
        for (const QPoint p : {QPoint(0, 15), QPoint(1, 15), QPoint(25, 0), QPoint(25, 1), QPoint(0, 0), QPoint(1, 1), QPoint(47, 1)})
            QCOMPARE(couleur(image, p.x(), p.y()), hautGauche);
        for (const QPoint p : {QPoint(49, 15), QPoint(48, 15), QPoint(25, 29), QPoint(25, 28), QPoint(49, 0), QPoint(0, 29), QPoint(49, 29)})
            QCOMPARE(couleur(image, p.x(), p.y()), basDroite);
        // The button has no text, so the whole face, 46 × 26 = 1196 pixels, must be of one colour.
        for (int y = 2; y < 28; ++y)
            for (int x = 2; x < 48; ++x)
                QCOMPARE(couleur(image, x, y), face);
    }

    // Le survol vient de la vraie position du curseur, bords droit et bas exclus.
    void survolParLaPositionDuCurseur()
    {
        auto hote = creerHote();
        TRpnButton* b = hote->bouton;
        // On a button of 50 × 30, (49, 29) is the last pixel inside; x = 50 and y = 30 are already
        // outside.
        QCursor::setPos(b->mapToGlobal(QPoint(49, 29)));
        QCOMPARE(couleur(dessiner(*b), 10, 10), b->HighlightedColor());
        QCursor::setPos(b->mapToGlobal(QPoint(50, 10)));
        QCOMPARE(couleur(dessiner(*b), 10, 10), b->NormalColor());
        QCursor::setPos(b->mapToGlobal(QPoint(10, 30)));
        QCOMPARE(couleur(dessiner(*b), 10, 10), b->NormalColor());
    }

    // Image 12 × 8 sur une face de 46 × 26 : tuiles depuis (2, 2), colonne et rangée calées sur les
    // bords intérieurs droit et bas, puis la tuile du coin ; toute la face est couverte.
    void mosaiquePlusPetiteQueLaFace()
    {
        auto hote = creerHote();
        hote->bouton->setBitmap(motifCode(12, 8));
        const QImage image = dessiner(*hote->bouton);
        for (int y = 2; y < 28; ++y)
            for (int x = 2; x < 48; ++x)
                QVERIFY2(pixelDuMotif(image, x, y) != QPoint(-1, -1), qPrintable(QStringLiteral("trou en %1,%2").arg(x).arg(y)));
        // Each expected point is the pixel minus the origin of its tile. The right column starts
        // at 48 - 12 = 36, so (40, 5) gives (4, 3); a grid simply continued from x = 38 would give
        // (2, 3). The bottom row starts at 28 - 8 = 20, so (5, 25) gives (3, 5).
        QCOMPARE(pixelDuMotif(image, 2, 2), QPoint(0, 0));
        QCOMPARE(pixelDuMotif(image, 13, 9), QPoint(11, 7));   // première tuile de la grille
        QCOMPARE(pixelDuMotif(image, 40, 5), QPoint(4, 3));    // colonne de droite, posée en x = 36
        QCOMPARE(pixelDuMotif(image, 5, 25), QPoint(3, 5));    // rangée du bas, posée en y = 20
        QCOMPARE(pixelDuMotif(image, 47, 27), QPoint(11, 7));  // tuile du coin
        QCOMPARE(couleur(image, 1, 1), Argent);                // le cadre reste visible
        QCOMPARE(couleur(image, 48, 28), Gris);
    }

    // Image de la taille exacte de la face : dessinée deux fois au même endroit (la tuile de la
    // grille et celle du coin), ce qu'une image semi-transparente rend visible.
    void mosaiqueDeLaTailleDeLaFace()
    {
        auto hote = creerHote();
        QImage motif(46, 26, QImage::Format_ARGB32);
        motif.fill(QColor(255, 0, 0, 128));
        hote->bouton->setBitmap(QPixmap::fromImage(motif));
        const QImage image = dessiner(*hote->bouton);
        for (const QPoint p : {QPoint(2, 2), QPoint(25, 15), QPoint(47, 27)}) {
            // Two layers at 128 add up to 128 + 128 × 127 / 255, about 192; the interval leaves
            // room for rounding. An alpha of 255 would mean that the face colour had been painted
            // under the image.
            const int alpha = qAlpha(image.pixel(p));
            QVERIFY2(alpha > 185 && alpha < 200, qPrintable(QString::number(alpha)));  // une seule pose : 128
        }
        QCOMPARE(couleur(image, 0, 0), Argent);
    }

    // Image plus grande que la face : une seule pose, calée sur le coin intérieur bas-droit, coupée
    // en haut et à gauche, et qui couvre les bords haut et gauche du cadre.
    void mosaiquePlusGrandeQueLaFace()
    {
        auto hote = creerHote();
        hote->bouton->setBitmap(motifCode(60, 40));
        const QImage image = dessiner(*hote->bouton);
        // The image is placed at 48 - 60 = -12 across and 28 - 40 = -12 down, so the button's
        // corner shows point (12, 12) of the pattern and (1, 20) shows (13, 32).
        QCOMPARE(pixelDuMotif(image, 0, 0), QPoint(12, 12));
        QCOMPARE(pixelDuMotif(image, 1, 20), QPoint(13, 32));
        QCOMPARE(pixelDuMotif(image, 47, 27), QPoint(59, 39));
        // The image stops at the inner edge, x = 47 and y = 27: the bottom and right lines stay
        // visible, unlike the two others.
        QCOMPARE(couleur(image, 48, 28), Gris);
        QCOMPARE(couleur(image, 49, 10), Gris);
        QCOMPARE(couleur(image, 10, 29), Gris);
    }

    void imageVideeRendLaCouleur()
    {
        auto hote = creerHote();
        hote->bouton->setBitmap(motifCode(12, 8));
        // A null pixmap removes the image set just before, and the face goes back to its plain
        // colour.
        hote->bouton->setBitmap(QPixmap());
        QCOMPARE(couleur(dessiner(*hote->bouton), 20, 20), hote->bouton->NormalColor());
    }

    void desactiveSansTexte()
    {
        auto hote = creerHote();
        hote->bouton->setEnabled(false);
        const QImage image = dessiner(*hote->bouton);
        // The two counts together cover the 1500 pixels of the button: 1196 for the face and 304
        // for the frame. Any other mark, such as a focus outline, would make one of them fall
        // short.
        QCOMPARE(compter(image, hote->bouton->NormalColor()), 46 * 26);
        QCOMPARE(compter(image, Argent) + compter(image, Gris), 50 * 30 - 46 * 26);
    }

    // Texte : couleur du texte du bouton s'il est actif ; en relief (clair décalé d'un pixel, puis
    // ombre à sa place) s'il est désactivé.
    void texte()
    {
        auto hote = creerHote();
        TRpnButton* b = hote->bouton;
        b->resize(120, 30);
        b->setText(QStringLiteral("Quitter"));
        // Sans lissage, les traits du texte ont exactement leur couleur.
        QFont police(QStringLiteral("Arial"));
        // A size in pixels does not depend on the screen density, so the position of the text can
        // be checked in pixels.
        police.setPixelSize(16);
        police.setBold(true);
        police.setStyleStrategy(QFont::NoAntialias);
        b->setFont(police);
        // Three colours found nowhere else on the button, so that counting them measures the text
        // and nothing else.
        const QColor bleu(0, 0, 255), clair(0, 255, 0), ombre(255, 0, 255);
        QPalette palette = b->palette();
        palette.setColor(QPalette::ButtonText, bleu);
        palette.setColor(QPalette::Light, clair);
        palette.setColor(QPalette::Dark, ombre);
        b->setPalette(palette);

        const QImage actif = dessiner(*b);
        QVERIFY(compter(actif, bleu) > 20);
        // The relief belongs to the disabled state: an enabled button must show neither its light
        // nor its shadow.
        QCOMPARE(compter(actif, clair) + compter(actif, ombre), 0);
        const QRect texte = contour(actif, bleu);
        // The ink is looked for around the middle of the 120 × 30 button, with 2 pixels of
        // tolerance because the shape of the letters shifts its outline.
        QVERIFY(qAbs(texte.center().x() - 60) <= 2);
        QVERIFY(qAbs(texte.center().y() - 16) <= 2);

        b->setEnabled(false);
        const QImage desactive = dessiner(*b);
        QCOMPARE(compter(desactive, bleu), 0);
        const QRect relief = contour(desactive, clair);
        const QRect dessus = contour(desactive, ombre);
        QVERIFY(!dessus.isEmpty());
        // Only the bottom right corners are compared. The shadow is painted over the light copy
        // and may hide part of it, but at the bottom and on the right the light copy sticks out by
        // one pixel and stays visible.
        QCOMPARE(relief.bottomRight(), dessus.bottomRight() + QPoint(1, 1));
    }

    // Un double clic compte comme un second appui : deux clics, dans la suite d'événements qu'envoie
    // le système (appui, relâché, double clic, relâché).
    void doubleClic()
    {
        auto hote = creerHote();
        QSignalSpy clics(hote->bouton, &QAbstractButton::clicked);
        QTest::mousePress(hote->bouton, Qt::LeftButton);
        QTest::mouseRelease(hote->bouton, Qt::LeftButton);
        QTest::mouseDClick(hote->bouton, Qt::LeftButton);
        // The double click has pressed the button again; the second click is only counted at the
        // release that follows.
        QVERIFY(hote->bouton->isDown());
        QTest::mouseRelease(hote->bouton, Qt::LeftButton);
        QCOMPARE(clics.count(), 2);
    }

    void imageAEvenements()
    {
        TImageQuelmor image;
        QSignalSpy entrees(&image, &TImageQuelmor::MouseEnter);
        QSignalSpy sorties(&image, &TImageQuelmor::MouseLeave);
        entrer(&image);
        QCOMPARE(entrees.count(), 1);
        QCOMPARE(sorties.count(), 0);
        sortir(&image);
        QCOMPARE(sorties.count(), 1);
    }

    // --- Habillage du tableau de bord ------------------------------------------

    // À la création, la version de fichier de la fiche de version du programme ; l'habillage la remplace.
    void versionALaCreation()
    {
        preparerApplication();
        TForm_Menu fenetre;
        auto* version = controle<QLabel>(fenetre, "Label_Version");
        // The macro is joined to the text by the compiler, so it has to be a string literal.
        QCOMPARE(version->text(), QStringLiteral("Tableau de bord - version " ONDREL_VERSION_FILEVERSION));
        fenetre.ChangerFondComposants();
        QCOMPARE(version->text(), QStringLiteral("v 2.28"));
    }

    // Positions are relative to the parent of each control, so two rows may refer to different
    // origins. Labels with a size of 0 adapt to their text, and their size depends on the font.
    void apresHabillage_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");  // largeur et hauteur 0 : non vérifiées
        QTest::addColumn<bool>("visible");
        QTest::newRow("Label_NumeroVersionDisponible") << "Label_NumeroVersionDisponible" << QRect(424, 228, 170, 43) << false;
        QTest::newRow("Image_MAJ_Disponible") << "Image_MAJ_Disponible" << QRect(601, 222, 31, 31) << false;
        QTest::newRow("Image_Reduire") << "Image_Reduire" << QRect(621, 12, 13, 15) << true;
        QTest::newRow("LabelTransparent3") << "LabelTransparent3" << QRect(89, 99, 0, 0) << true;
        QTest::newRow("Image3") << "Image3" << QRect(34, 122, 33, 28) << true;
        QTest::newRow("Image_PDF1") << "Image_PDF1" << QRect(330, 203, 16, 16) << false;
        QTest::newRow("Image_PDF2") << "Image_PDF2" << QRect(568, 203, 16, 16) << true;
        QTest::newRow("Label_Hotline") << "Label_Hotline" << QRect(10, 255, 0, 0) << true;
        QTest::newRow("Label_Hotline_kestran") << "Label_Hotline_kestran" << QRect(125, 255, 0, 0) << true;
        QTest::newRow("Label_Version") << "Label_Version" << QRect(230, 30, 0, 0) << true;
        QTest::newRow("Label_OptionsAvancees") << "Label_OptionsAvancees" << QRect(465, 10, 161, 22) << true;
        QTest::newRow("Image_OptionsAvancees") << "Image_OptionsAvancees" << QRect(36, 170, 31, 27) << true;
        QTest::newRow("Label_Menu") << "Label_Menu" << QRect(380, 10, 0, 0) << true;
        QTest::newRow("Label_ModeDEmploi") << "Label_ModeDEmploi" << QRect(88, 200, 0, 0) << false;
        QTest::newRow("Label_NoticeLogiciel") << "Label_NoticeLogiciel" << QRect(194, 200, 0, 0) << false;
        QTest::newRow("Label_NoticeLanceur") << "Label_NoticeLanceur" << QRect(378, 200, 0, 0) << true;
        QTest::newRow("PageControl") << "PageControl" << QRect(7, 70, 629, 204) << true;
        QTest::newRow("Image_ModeAutomatique") << "Image_ModeAutomatique" << QRect(34, 125, 33, 28) << false;
        QTest::newRow("Button_Automatique") << "Button_Automatique" << QRect(88, 115, 503, 39) << true;
        QTest::newRow("Button_OptionsAvancees") << "Button_OptionsAvancees" << QRect(88, 160, 503, 39) << true;
        QTest::newRow("Button_QuitterLeMenu") << "Button_QuitterLeMenu" << QRect(250, 225, 154, 28) << true;
        QTest::newRow("Button_Retour") << "Button_Retour" << QRect(475, 236, 154, 29) << true;
        QTest::newRow("Button_VerificationMAJ") << "Button_VerificationMAJ" << QRect(152, 22, 380, 35) << true;
        QTest::newRow("Button_InstallerMAJ") << "Button_InstallerMAJ" << QRect(152, 60, 380, 35) << true;
        QTest::newRow("CB_VerificationAutomatique") << "CB_VerificationAutomatique" << QRect(152, 107, 13, 13) << true;
        QTest::newRow("Label_VerificationAutomantique") << "Label_VerificationAutomantique" << QRect(58, 106, 0, 0) << true;
        QTest::newRow("Label_TexteVerificationAutomatique") << "Label_TexteVerificationAutomatique" << QRect(172, 106, 0, 0) << true;
        QTest::newRow("Image_FondKestran2") << "Image_FondKestran2" << QRect(0, 0, 643, 281) << true;
        QTest::newRow("Bevel_TableauDeBord") << "Bevel_TableauDeBord" << QRect(80, 58, 519, 125) << false;
    }

    void apresHabillage()
    {
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        QFETCH(bool, visible);
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        const QWidget* c = fenetre.findChild<QWidget*>(nom);
        QVERIFY(c);
        QCOMPARE(c->pos(), attendu.topLeft());
        if (attendu.width() > 0)
            QCOMPARE(c->size(), attendu.size());
        // The window is not shown in this test, so isVisible() would be false for its controls.
        // isHidden() tells whether the control itself was hidden, whatever the state of its
        // parents.
        QCOMPARE(!c->isHidden(), visible);
    }

    void textesCouleursEtBoutons()
    {
        preparerApplication();
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        QVERIFY(m_dialogues->boites.isEmpty());

        auto* version = controle<QLabel>(fenetre, "Label_Version");
        QCOMPARE(version->text(), QStringLiteral("v 2.28"));
        QVERIFY(version->font().bold());
        QVERIFY(version->font().italic());
        QCOMPARE(couleurTexte(version), Noir);
        // The width must be enough for the text in bold italic, which is wider than the plain
        // text.
        QVERIFY(version->width() >= version->sizeHint().width());

        auto* menu = controle<QLabel>(fenetre, "Label_Menu");
        QCOMPARE(menu->text(), QStringLiteral("TABLEAU DE BORD Ondrel"));
        QCOMPARE(couleurTexte(menu), interface::Orange);
        QVERIFY(menu->alignment() & Qt::AlignLeft);
        QCOMPARE(menu->size(), menu->sizeHint());  // taille automatique : le titre n'est pas coupé
        auto* options = controle<QLabel>(fenetre, "Label_OptionsAvancees");
        QCOMPARE(couleurTexte(options), interface::Orange);
        QVERIFY(options->alignment() & Qt::AlignRight);
        QCOMPARE(controle<QLabel>(fenetre, "Label_NoticeLanceur")->text(), QStringLiteral("Utilisation du 'Tableau de bord'"));
        QCOMPARE(controle<QLabel>(fenetre, "Label_NoticeLogiciel")->text(), QStringLiteral("1- Logiciel 'Ondrel'"));
        for (const char* nom : {"Label_Hotline", "Label_Hotline_kestran"}) {
            auto* lien = controle<QLabel>(fenetre, nom);
            QCOMPARE(lien->font().pointSize(), 8);
            QCOMPARE(lien->size(), lien->sizeHint());
        }
        QVERIFY(controle<QLabel>(fenetre, "Label_Hotline")->font().bold());

        // Applies to the buttons of the whole window, including those on the tabs: same three
        // colours and no image on the face.
        for (TRpnButton* bouton : fenetre.findChildren<TRpnButton*>()) {
            QCOMPARE(bouton->NormalColor(), interface::Orange);
            QCOMPARE(bouton->HighlightedColor(), interface::Vert);
            QCOMPARE(bouton->palette().color(QPalette::ButtonText), interface::Blanc);
            QVERIFY(bouton->Bitmap().isNull());
        }
        // After dressing, only the search for an update is available; the installation button and
        // its label are greyed out.
        QVERIFY(!controle(fenetre, "Button_InstallerMAJ")->isEnabled());
        QVERIFY(!controle(fenetre, "Label_MAJ_Installation")->isEnabled());
        QVERIFY(controle(fenetre, "Button_VerificationMAJ")->isEnabled());
    }

    // Images load in the order of ImagesDuTableauDeBord and loading stops at the first failure.
    // The number expected is thus that of the images before the missing file: 0 without the
    // reduction image, 1 when the background of the tabs is bad, 5 without the background of the
    // panels, which serves the last two.
    void imagesChargees_data()
    {
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("defaut");  // "" : rien, "absent", "illisible", "dossier"
        QTest::addColumn<int>("chargees");
        QTest::addColumn<QString>("sousDossier");  // dossier de l'application sous celui du test
        QTest::newRow("toutes") << "" << "" << 7 << "";
        QTest::newRow("sans l'image de réduction") << "image_reduire.bmp" << "absent" << 0 << "";
        QTest::newRow("image de réduction remplacée par un dossier") << "image_reduire.bmp" << "dossier" << 0 << "";
        QTest::newRow("fond des onglets illisible") << "plovane_optionsavancees.jpg" << "illisible" << 1 << "";
        // This state keeps only the first 40 bytes of the real file: it begins like a JPEG but
        // ends before the image can be described.
        QTest::newRow("fond des onglets tronqué dans l'en-tête") << "plovane_optionsavancees.jpg" << "tronque" << 1 << "";
        QTest::newRow("sans le fond des panneaux") << "plovane_fond2.jpg" << "absent" << 5 << "";
        // Images à plus de 260 caractères, dans un dossier nommé hors de la page de code du système.
        QString profond = QStringLiteral("Dvořák et Ελένη/");
        // Five folders of 45 letters and a slash make 230 characters. With the 16 of the first
        // folder and the 29 of the images folder, the path reaches 275 before the test folder is
        // even counted.
        for (int i = 0; i < 5; ++i)
            profond += QString(45, QChar(u'a' + i)) + u'/';
        QTest::newRow("toutes, chemin de plus de 260 caractères") << "" << "" << 7 << profond;
    }

    void imagesChargees()
    {
        QFETCH(QString, fichier);
        QFETCH(QString, defaut);
        QFETCH(int, chargees);
        QFETCH(QString, sousDossier);
        // Must come before preparerApplication(), which writes into the application folder in
        // force at the time of the call.
        if (!sousDossier.isEmpty())
            noyau::definirDossierApplication(dossier() + sousDossier);
        preparerApplication();
        const QString chemin = application() + DossierImages + fichier;
        if (!sousDossier.isEmpty())
            QVERIFY(chemin.size() > 260);
        // The real file is removed first: a folder could not be created under a name still held by
        // a file.
        if (!defaut.isEmpty())
            QVERIFY(QFile::remove(chemin));
        if (defaut == QLatin1String("dossier"))
            QVERIFY(QDir().mkpath(chemin));
        else if (defaut == QLatin1String("illisible"))
            ecrireOctets(chemin, QByteArray("pas une image"));
        else if (defaut == QLatin1String("tronque"))
            ecrireOctets(chemin, lireOctets(QStringLiteral(IMAGES_DEMO "/") + fichier).left(40));
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        for (int i = 0; i < 7; ++i) {
            const QPixmap image = controle<QLabel>(fenetre, ImagesDuTableauDeBord[i])->pixmap();
            // The limit is checked on both sides: with 5 expected, images 0 to 4 must be present,
            // and 5 and 6 must be empty.
            QVERIFY2(image.isNull() == (i >= chargees), ImagesDuTableauDeBord[i]);
        }
        QCOMPARE(controle<QLabel>(fenetre, "Label_Version")->text(), QStringLiteral("v 2.28"));  // la suite a eu lieu
        QVERIFY(m_dialogues->boites.isEmpty());
        if (chargees == 7) {
            // The pixmaps keep the dimensions of their files, without being resized.
            QCOMPARE(controle<QLabel>(fenetre, "Image_Reduire")->pixmap().size(), QSize(13, 15));
            QCOMPARE(controle<QLabel>(fenetre, "Image_FondKestran")->pixmap().size(), QSize(643, 281));
            QCOMPARE(controle<QLabel>(fenetre, "Image_MAJ")->pixmap().size(), QSize(621, 169));
        }
    }

    // Les icônes viennent des ressources compilées dans le programme : chacune est là dès la création,
    // à la taille de son contrôle, et visible (pas entièrement transparente).
    void iconesCompilees_data()
    {
        QTest::addColumn<QString>("nom");
        for (const char* nom : {"Image_PDF1", "Image_PDF2", "Image3", "Image_OptionsAvancees", "Image_ModeAutomatique",
                                "Image_Executer", "Image1", "ImageQuelmor1", "Image9", "Image_MAJ_Disponible"})
            QTest::newRow(nom) << QString::fromLatin1(nom);
    }

    void iconesCompilees()
    {
        QFETCH(QString, nom);
        // Only the three background files are copied and dressing is not called, so an icon found
        // here cannot come from the disk.
        preparerApplication();
        TForm_Menu fenetre;
        const auto* icone = fenetre.findChild<QLabel*>(nom);
        QVERIFY(icone);
        const QImage image = icone->pixmap().toImage();
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), icone->size());
        int opaques = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaques += qAlpha(image.pixel(x, y)) == 255;
        // At least a third of the pixels must be opaque: 85 for an icon of 16 × 16. A blank or
        // nearly transparent image would have the right size and still fail here.
        QVERIFY2(opaques >= image.width() * image.height() / 3, qPrintable(QString::number(opaques)));
    }

    // Le facteur vient de la densité logique que Qt laisse au programme : 96 ppp et facteur 1 d'ordinaire ;
    // lancé par test_habillage_120ppp (mise à l'échelle de Qt coupée, 120 ppp), facteur 1,25 : l'habillage
    // agrandit la fenêtre, les contrôles marqués et les onglets.
    void echelleSelonLaDensite()
    {
        // The variable carries the density expected by the launcher; without it, the test expects
        // the ordinary 96.
        const int ppp = qEnvironmentVariableIsSet("ONDREL_PPP_ATTENDU") ? qEnvironmentVariableIntValue("ONDREL_PPP_ATTENDU") : 96;
        preparerApplication();
        TForm_Menu fenetre;
        QCOMPARE(fenetre.logicalDpiX(), ppp);
        QCOMPARE(fenetre.FacteurEchelle, ppp / 96.0);
        fenetre.ChangerFondComposants();
        // Expected values go through the tested rounding function, itself checked with plain
        // numbers in valeurAEchelle(). At 120 dots per inch, a width of 645 gives 806.25, hence
        // 806; at 96 it stays 645.
        const auto echelle = [&](int valeur) { return interface::ValeurAEchelle(valeur, ppp, ppp / 96.0); };
        QCOMPARE(fenetre.size(), QSize(echelle(645), echelle(283)));
        QCOMPARE(controle(fenetre, "Button_Automatique")->geometry(), QRect(echelle(88), echelle(115), echelle(503), echelle(39)));
        QCOMPARE(controle<QTabWidget>(fenetre, "PageControl")->tabBar()->tabRect(0).width(), echelle(145));
        QCOMPARE(controle(fenetre, "Label_MA_Parametres")->pos(), QPoint(58, 7));  // sans marque : non touchée
    }

    // À 96 pixels par pouce, la mise à l'échelle ne déplace rien ; elle règle la largeur des
    // onglets à 145 × FacteurEchelle. Sans elle (MettreAEchelle = "0"), les onglets gardent leur largeur.
    void echelleA96PixelsParPouce()
    {
        // The comparison only has meaning at 96: at another density, the scaled window would
        // really move its controls.
        QCOMPARE(TForm_Menu().logicalDpiX(), 96);
        preparerApplication();
        TForm_Menu avec;
        // Rewritten between the two constructions, so each window has its own setting. The first
        // keeps the value it read when it was created, as the two checks below confirm.
        ecrireOctets(dossier() + QStringLiteral("config.ini"), "[CHECK]\r\nMettreAEchelle=0\r\n");
        TForm_Menu sans;
        QVERIFY(avec.Reglages.MettreAEchelle);
        QVERIFY(!sans.Reglages.MettreAEchelle);
        QCOMPARE(avec.FacteurEchelle, 1.0);
        const QTabBar* ongletsSans = controle<QTabWidget>(sans, "PageControl")->tabBar();
        // Noted before dressing, to prove afterwards that dressing did not touch these tabs.
        const int largeurNaturelle = ongletsSans->tabRect(0).width();
        avec.ChangerFondComposants();
        sans.ChangerFondComposants();

        for (const QWidget* c : avec.findChildren<QWidget*>()) {
            // Unnamed controls have no twin to look up. Names starting with "qt_" belong to
            // widgets Qt creates itself, such as the tab bar, whose size does change with the
            // width of the tabs.
            if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")))
                continue;
            const QWidget* jumeau = sans.findChild<QWidget*>(c->objectName());
            QVERIFY(jumeau);
            QVERIFY2(c->geometry() == jumeau->geometry(), qPrintable(c->objectName()));
        }
        const QTabBar* onglets = controle<QTabWidget>(avec, "PageControl")->tabBar();
        for (int i = 0; i < onglets->count(); ++i)
            QCOMPARE(onglets->tabRect(i).width(), 145);
        QCOMPARE(ongletsSans->tabRect(0).width(), largeurNaturelle);
        // Left alone, tabs follow the length of their titles, so the first two differ; equal
        // widths would reveal that scaling had been applied.
        QVERIFY(ongletsSans->tabRect(0).width() != ongletsSans->tabRect(1).width());
    }

    // La largeur des onglets suit le facteur (145 × 1,5 = 217,5 : moitié vers le pair, 218) ;
    // MettreAEchelle = "0" n'y touche pas.
    void largeurDesOngletsSelonLeFacteur()
    {
        preparerApplication();
        TForm_Menu avec;
        // Only the factor is forced; the density of the window remains 96. The button therefore
        // keeps its geometry, as scaling leaves values unchanged at 96, while the tab width uses
        // the factor directly.
        avec.FacteurEchelle = 1.5;
        avec.ChangerFondComposants();
        QCOMPARE(controle<QTabWidget>(avec, "PageControl")->tabBar()->tabRect(2).width(), 218);
        QCOMPARE(controle(avec, "Button_Automatique")->geometry(), QRect(88, 115, 503, 39));

        ecrireOctets(dossier() + QStringLiteral("config.ini"), "[CHECK]\r\nMettreAEchelle=0\r\n");
        TForm_Menu sans;
        sans.FacteurEchelle = 1.5;
        sans.ChangerFondComposants();
        const QTabBar* onglets = controle<QTabWidget>(sans, "PageControl")->tabBar();
        // Even with a factor of 1.5, the setting alone is enough to leave the tabs at their
        // natural widths.
        QVERIFY(onglets->tabRect(2).width() != 218);
        QVERIFY(onglets->tabRect(0).width() != onglets->tabRect(1).width());
    }

    void valeurAEchelle_data()
    {
        QTest::addColumn<int>("valeur");
        QTest::addColumn<int>("pixelsParPouce");
        QTest::addColumn<double>("facteur");
        QTest::addColumn<int>("attendu");
        // The density decides first: at 96 the value comes back as it is, even with a factor of
        // 1.5. At another density the factor alone gives the result, and the density does not
        // enter into the product.
        QTest::newRow("96 ppp : inchangée") << 100 << 96 << 1.5 << 100;
        QTest::newRow("120 ppp") << 100 << 120 << 1.25 << 125;
        // Halves go to the even neighbour: 3 × 0.5 = 1.5 gives 2, 5 × 0.5 = 2.5 also gives 2, and
        // 7 × 0.5 = 3.5 gives 4. Rounding halves upwards would fail on the second.
        QTest::newRow("1,5 vers 2") << 3 << 120 << 0.5 << 2;
        QTest::newRow("2,5 vers 2") << 5 << 120 << 0.5 << 2;
        QTest::newRow("3,5 vers 4") << 7 << 120 << 0.5 << 4;
        QTest::newRow("2,6 vers 3") << 13 << 120 << 0.2 << 3;
        // The same rule holds below zero: -5 × 0.5 = -2.5 goes to -2, the even neighbour, and not
        // to -3.
        QTest::newRow("négative") << -5 << 144 << 0.5 << -2;
    }

    void valeurAEchelle()
    {
        QFETCH(int, valeur);
        QFETCH(int, pixelsParPouce);
        QFETCH(double, facteur);
        QFETCH(int, attendu);
        QCOMPARE(interface::ValeurAEchelle(valeur, pixelsParPouce, facteur), attendu);
    }

    void ajusterComposantsAEchelle_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QRect>("attendu");  // nul : géométrie inchangée
        // Facteur 1,25 à 120 ppp ; les moitiés vont au pair (242 × 1,25 = 302,5 → 302).
        QTest::newRow("bouton") << "Button_Automatique" << QRect(110, 105, 629, 49);
        QTest::newRow("étiquette") << "Label_Menu" << QRect(302, 6, 219, 19);
        QTest::newRow("onglets") << "PageControl" << QRect(9, 70, 786, 251);
        QTest::newRow("image d'un onglet") << "Image_Executer" << QRect(11, 10, 41, 35);
        QTest::newRow("image à événements") << "ImageQuelmor1" << QRect(11, 10, 41, 35);
        // A null rectangle asks for the geometry noted before the call. From this row on, the
        // controls must not be touched by scaling.
        QTest::newRow("étiquette sans marque") << "Label_MA_Parametres" << QRect();
        QTest::newRow("édition sans marque") << "E_EntreEtape1et2" << QRect();
        QTest::newRow("case sans marque") << "CB_ActiverLeModeManuel" << QRect();
        QTest::newRow("cadre sans marque") << "Bevel_Automatique" << QRect();
        QTest::newRow("panneau") << "Panel_MenuPrincipal" << QRect();
    }

    void ajusterComposantsAEchelle()
    {
        QFETCH(QString, nom);
        QFETCH(QRect, attendu);
        TForm_Menu fenetre;
        QWidget* c = fenetre.findChild<QWidget*>(nom);
        QVERIFY(c);
        const QRect avant = c->geometry();
        // Factor and density are passed directly, so the case of 120 dots per inch is tested on an
        // ordinary screen. The window has not been dressed: the geometries are those of its
        // creation.
        interface::AjusterComposantsAEchelle(fenetre, 1.25, 120);
        QCOMPARE(c->geometry(), attendu.isNull() ? avant : attendu);
    }

    // --- Liens de documentation et d'assistance --------------------------------

    void noticeIntrouvable_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("parLIcone");
        QTest::newRow("fichier absent") << false << false;
        QTest::newRow("fichier absent, clic sur l'icône") << false << true;
        QTest::newRow("aucun programme pour les PDF") << true << false;
    }

    void noticeIntrouvable()
    {
        QFETCH(bool, present);
        QFETCH(bool, parLIcone);
        preparerApplication();
        if (present) {
            ecrireOctets(dossier() + QStringLiteral("lanceur.pdf"), "%PDF-1.4\n");
            // The file exists but the opening fails, which must lead to the same message as a
            // missing file.
            m_shell->resultatPour("lanceur.pdf", 31);  // SE_ERR_NOASSOC
        }
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        cliquer(controle(fenetre, parLIcone ? "Image_PDF2" : "Label_NoticeLanceur"));
        // One opening request is expected in each row, even without the file: a check that gave up
        // before calling the shell would fail here.
        QCOMPARE(m_shell->appels.size(), 1);
        // Sous Windows, le dossier de l'application est écrit avec les barres du système.
        QCOMPARE(QDir::fromNativeSeparators(QString::fromStdString(m_shell->appels[0].fichier)),
                 noyau::resoudre(dossier() + QStringLiteral("lanceur.pdf")));
        QVERIFY(m_shell->appels[0].parametres.empty());
        QCOMPARE(m_shell->appels[0].mode, plateforme::ModeAffichage::Defaut);
        // Exactly one box is expected, and the folder appears in it with the separators of the
        // system, whereas the path compared above uses forward slashes.
        QCOMPARE(m_dialogues->textes(),
                 QStringList{QStringLiteral("Impossible de trouver le fichier : \"") + QDir::toNativeSeparators(dossier())
                             + QStringLiteral("lanceur.pdf\"!")});
        QCOMPARE(m_dialogues->boites[0].type, noyau::TypeBoite::Erreur);
    }

    void noticeOuverte()
    {
        preparerApplication();
        ecrireOctets(dossier() + QStringLiteral("lanceur.pdf"), "%PDF-1.4\n");
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        cliquer(controle(fenetre, "Label_NoticeLanceur"));
        QCOMPARE(m_shell->appels.size(), 1);
        // When the opening succeeds, nothing is shown to the user.
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // L'avis vient avant l'ouverture de la page ; un échec de l'ouverture n'est pas signalé.
    void assistance()
    {
        preparerApplication();
        // Makes the opening of the page fail, to show further down that the only box is the
        // notice.
        m_shell->resultatPour("contact.html", 2);
        TForm_Menu fenetre;
        fenetre.ChangerFondComposants();
        auto* lien = controle(fenetre, "Label_Hotline_kestran");
        QCOMPARE(lien->toolTip(), QStringLiteral("Cliquez ici pour être redirigé vers la page Internet \"Contactez-nous\""));
        // Starts at -1, a value no count can take: if no box appeared, the comparison with 0 below
        // would fail instead of passing by chance.
        qsizetype appelsALAvis = -1;
        m_dialogues->aLAffichage([&](const DialoguesScriptes::Boite&) { appelsALAvis = m_shell->appels.size(); });
        cliquer(lien);
        QCOMPARE(m_dialogues->textes(), QStringList{QStringLiteral("Vous allez être redirigé vers la page Internet \"Contactez-nous\"! "
                                                                   "Vous devez disposer maintenant d'une connexion à Internet fonctionnelle!")});
        QCOMPARE(m_dialogues->boites[0].type, noyau::TypeBoite::Information);
        // No request had yet been made when the box was displayed, which proves the order; the
        // single request is counted after the click.
        QCOMPARE(appelsALAvis, 0);
        QCOMPARE(m_shell->appels.size(), 1);
        const QString adresse = QString::fromStdString(m_shell->appels[0].fichier);
        QVERIFY2(adresse.startsWith(QLatin1String("https://")) && adresse.endsWith(QLatin1String("/app/contact.html")),
                 qPrintable(adresse));
        // Two slashes for the scheme, one after the host and one before the page: nothing else may
        // slip in between the host and "/app/".
        QCOMPARE(adresse.count(QLatin1Char('/')), 4);
        QCOMPARE(m_shell->appels[0].mode, plateforme::ModeAffichage::Defaut);
    }

    // Rouge sous la souris, noir en la quittant, quelle que soit la couleur d'avant.
    void survolDesLiens_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::newRow("notice") << "Label_NoticeLanceur";
        QTest::newRow("assistance") << "Label_Hotline_kestran";
    }

    void survolDesLiens()
    {
        QFETCH(QString, nom);
        TForm_Menu fenetre;
        auto* lien = fenetre.findChild<TLabelTransparent*>(nom);
        QVERIFY(lien);
        // A blue that is neither of the expected colours: leaving must give black, not bring back
        // the colour found on entering.
        interface::changerCouleurTexte(lien, QColor(0, 0, 200));
        entrer(lien);
        QCOMPARE(couleurTexte(lien), Rouge);
        sortir(lien);
        QCOMPARE(couleurTexte(lien), Noir);
        // L'icône ne réagit pas.
        auto* icone = controle(fenetre, "Image_PDF2");
        const QPalette avant = icone->palette();
        entrer(icone);
        // The whole palette is compared, so no colour of the icon may change. The next line checks
        // that the label does not light up when the icon is entered.
        QCOMPARE(icone->palette(), avant);
        QCOMPARE(couleurTexte(lien), Noir);
    }

    // --- Habillage des fenêtres de mise à jour ---------------------------------

    void fenetresDeMiseAJour_data()
    {
        QTest::addColumn<int>("genre");
        QTest::newRow("téléchargement") << int(interface::FenetreMiseAJour::Telechargement);
        QTest::newRow("historique") << int(interface::FenetreMiseAJour::Historique);
    }

    void fenetresDeMiseAJour()
    {
        QFETCH(int, genre);
        const bool historique = genre == int(interface::FenetreMiseAJour::Historique);
        QDialog fenetre;
        auto* bouton = new TRpnButton(&fenetre);
        auto* cocher = new QCheckBox(QStringLiteral("Ne pas tenir compte"), &fenetre);
        auto* radio = new QRadioButton(QStringLiteral("Rechercher"), &fenetre);
        auto* barre = new TGProgress(&fenetre);
        auto* etiquette = new QLabel(QStringLiteral("Status :"), &fenetre);
        // The button receives an image so that its removal by the dressing can be seen.
        bouton->setBitmap(motifCode(4, 4));
        // The initial colours are read before dressing, because the history window must leave them
        // as they are.
        const QColor debut = barre->StartColor();
        const QColor fin = barre->EndColor();

        // Components are passed one by one, as children of the window. The window itself is not in
        // this list, but it is given as second argument and must come out with its background
        // filled.
        for (QObject* composant : fenetre.findChildren<QObject*>())
            interface::HabillerComposant(composant, &fenetre, interface::FenetreMiseAJour(genre));

        const QColor fond = historique ? interface::Menthe : interface::Blanc;
        QVERIFY(fenetre.autoFillBackground());
        QCOMPARE(fenetre.palette().color(QPalette::Window), fond);
        QVERIFY(bouton->Bitmap().isNull());
        QCOMPARE(bouton->NormalColor(), historique ? interface::Menthe : interface::Orange);
        QCOMPARE(bouton->HighlightedColor(), historique ? interface::VertClair : interface::Vert);
        QCOMPARE(bouton->palette().color(QPalette::ButtonText), historique ? QColor(Qt::black) : interface::Blanc);
        for (QWidget* c : {static_cast<QWidget*>(cocher), static_cast<QWidget*>(radio)}) {
            QVERIFY(c->autoFillBackground());
            // The box and the radio button paint the background themselves, with a solid brush of
            // the window's colour; the label checked further down stays transparent.
            QCOMPARE(c->palette().brush(QPalette::Window).style(), Qt::SolidPattern);
            QCOMPARE(c->palette().color(QPalette::Window), fond);
        }
        QVERIFY(!etiquette->autoFillBackground());
        QCOMPARE(couleurTexte(etiquette), Noir);
        // Barre à dégradé : de crème à orange dans la fenêtre de téléchargement seulement.
        QCOMPARE(barre->StartColor(), historique ? debut : interface::Creme);
        QCOMPARE(barre->EndColor(), historique ? fin : interface::Orange);
    }

    // --- Images ----------------------------------------------------------------

    void imagesDeDemonstration_data()
    {
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QSize>("taille");
        QTest::newRow("fond des panneaux") << "plovane_fond2.jpg" << QSize(643, 281);
        QTest::newRow("fond des onglets") << "plovane_optionsavancees.jpg" << QSize(621, 169);
        QTest::newRow("écran d'attente") << "plovane_fond3.jpg" << QSize(646, 166);
        QTest::newRow("réduction") << "image_reduire.bmp" << QSize(13, 15);
    }

    void imagesDeDemonstration()
    {
        QFETCH(QString, fichier);
        QFETCH(QSize, taille);
        const QImage image = interface::ChargerImage(QStringLiteral(IMAGES_DEMO "/") + fichier);
        QCOMPARE(image.size(), taille);
    }

    void decodageJpeg_data()
    {
        QTest::addColumn<QByteArray>("octets");
        QTest::addColumn<QColor>("gauche");
        QTest::addColumn<QColor>("droite");
        // Each half fills one block of 8 × 8 pixels, the unit JPEG compresses, which keeps the two
        // colours apart. The test reads x = 2 and x = 13, away from the border between them.
        QImage couleurs(16, 8, QImage::Format_RGB32);
        couleurs.fill(QColor(230, 20, 20));
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x)
                couleurs.setPixelColor(x, y, QColor(20, 20, 230));
        QImage gris(16, 8, QImage::Format_Grayscale8);
        gris.fill(60);
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x)
                gris.setPixelColor(x, y, QColor(200, 200, 200));
        QTest::newRow("couleurs") << enJpeg(couleurs) << QColor(230, 20, 20) << QColor(20, 20, 230);
        QTest::newRow("niveaux de gris") << enJpeg(gris) << QColor(60, 60, 60) << QColor(200, 200, 200);
        // This one is read from a file, in four colour components; decoding must bring it back to
        // the same red and blue as the first row.
        QTest::newRow("CMJN d'Adobe") << lireOctets(QStringLiteral(DONNEES_HABILLAGE "/cmjn.jpg")) << QColor(230, 20, 20)
                                      << QColor(20, 20, 230);
    }

    void decodageJpeg()
    {
        QFETCH(QByteArray, octets);
        QFETCH(QColor, gauche);
        QFETCH(QColor, droite);
        QVERIFY(interface::estJpeg(octets));
        const QImage image = interface::decoderImageJpeg(octets);
        QCOMPARE(image.size(), QSize(16, 8));
        // Décodée dans le format de l'affichage : rien à convertir pour en faire un QPixmap.
        QCOMPARE(image.format(), QImage::Format_RGB32);
        // Compression loses some precision, so a gap of 30 is accepted on each channel; the two
        // halves are much further apart than that.
        QVERIFY2(proche(image.pixelColor(2, 4), gauche, 30), qPrintable(image.pixelColor(2, 4).name()));
        QVERIFY2(proche(image.pixelColor(13, 4), droite, 30), qPrintable(image.pixelColor(13, 4).name()));
    }

    // Une erreur de la bibliothèque donne une image nulle sans terminer le programme ; une image
    // coupée dans ses données se décode encore (simple avertissement).
    void jpegAbimes()
    {
        const QByteArray complet = lireOctets(QStringLiteral(IMAGES_DEMO "/plovane_fond2.jpg"));
        QVERIFY(interface::decoderImageJpeg(QByteArray()).isNull());
        QVERIFY(interface::decoderImageJpeg(complet.left(40)).isNull());
        // Begins with the real start marker of a JPEG, but nothing usable follows it.
        QVERIFY(interface::decoderImageJpeg(QByteArray("\xFF\xD8\xFF\xE0 pas un jpeg", 17)).isNull());
        QByteArray abime = complet;
        // The first two bytes, which hold the start marker, are kept; the headers after them are
        // overwritten up to byte 199.
        for (qsizetype i = 2; i < 200 && i < abime.size(); ++i)
            abime[i] = char(0x55);
        QVERIFY(interface::decoderImageJpeg(abime).isNull());
        // With two thirds of the file the headers are intact, so the image has its full size even
        // though its end is missing.
        QCOMPARE(interface::decoderImageJpeg(complet.left(complet.size() * 2 / 3)).size(), QSize(643, 281));
        QVERIFY(!interface::estJpeg(QByteArray("BM")));
    }

    void chargerImage()
    {
        QVERIFY(QDir().mkpath(dossier() + DossierImages));
        QVERIFY(QFile::copy(QStringLiteral(IMAGES_DEMO "/image_reduire.bmp"), dossier() + DossierImages + QStringLiteral("image_reduire.bmp")));
        // Chemin joint à la manière de Windows, casse différente.
        QCOMPARE(interface::ChargerImage(noyau::dossierApplication() + QStringLiteral("HTDOCS\\_tableaudebord\\Images\\image_reduire.bmp")).size(),
                 QSize(13, 15));
        // A folder and a missing file both give a null image, which the caller has to test;
        // neither stops the program.
        QVERIFY(interface::ChargerImage(dossier() + QStringLiteral("htdocs")).isNull());
        QVERIFY(interface::ChargerImage(dossier() + QStringLiteral("absent.jpg")).isNull());
    }
};

QTEST_MAIN(TestHabillage)
#include "TestHabillage.moc"
