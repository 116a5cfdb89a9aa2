#include "Habillage.h"

#include "ui_TForm_Menu.h"

#include "Polices.h"
#include "TForm_Menu.h"
#include "TGProgress.h"
#include "TImage.h"
#include "TRpnButton.h"

#include "noyau/Erreur.h"
#include "noyau/Fichiers.h"
#include "noyau/ImageJpeg.h"
#include "noyau/Services.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

namespace interface {

namespace {

// Onglets d'une largeur fixe, au dessin du style de la plateforme ; la marge du texte est celle,
// étroite, des onglets de Windows, pour que « Mode 'Automatique' » tienne dans 145 pixels.
class StyleOngletsLargeurFixe : public QProxyStyle {
public:
    explicit StyleOngletsLargeurFixe(int largeur) : m_largeur(largeur) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& taille,
                           const QWidget* controle) const override
    {
        QSize resultat = QProxyStyle::sizeFromContents(type, option, taille, controle);
        if (type == CT_TabBarTab)
            resultat.setWidth(m_largeur);
        return resultat;
    }

    int pixelMetric(PixelMetric mesure, const QStyleOption* option, const QWidget* controle) const override
    {
        if (mesure == PM_TabBarTabHSpace)
            return 6;
        return QProxyStyle::pixelMetric(mesure, option, controle);
    }

private:
    int m_largeur;
};

void fixerLargeurOnglets(QTabWidget* onglets, int largeur)
{
    auto* style = new StyleOngletsLargeurFixe(largeur);
    style->setParent(onglets->tabBar());
    onglets->tabBar()->setStyle(style);
}

// Aspect orange d'un bouton, dans cet ordre : image vidée, couleurs, texte blanc.
void donnerAspectOrange(TRpnButton* bouton)
{
    bouton->setBitmap(QPixmap());
    bouton->setNormalColor(Orange);
    bouton->setHighlightedColor(Vert);
    changerCouleurTexte(bouton, Blanc);
}

// Une étiquette « AutoSize » suit son texte et sa police.
void suivreTexte(QLabel* etiquette)
{
    if (etiquette->property("AutoSize").toBool())
        ajusterTaille(etiquette);
}

void changerTexte(QLabel* etiquette, const QString& texte)
{
    etiquette->setText(texte);
    suivreTexte(etiquette);
}

void changerTaillePolice(QLabel* etiquette, int points)
{
    QFont police = etiquette->font();
    police.setPointSize(points);
    etiquette->setFont(police);
    suivreTexte(etiquette);
}

void haut(QWidget* c, int y) { c->move(c->x(), y); }
void placer(QWidget* c, int x, int y) { c->move(x, y); }
void dimensionner(QWidget* c, int largeur, int hauteur) { c->resize(largeur, hauteur); }

// Fond d'une case à cocher ou d'un bouton radio : une couleur, ou une image répétée.
void peindreFond(QWidget* controle, const QBrush& fond)
{
    QPalette palette = controle->palette();
    palette.setBrush(QPalette::Window, fond);
    controle->setPalette(palette);
    controle->setAutoFillBackground(true);
}

// Les sept chargements d'images, dans leur ordre : le premier échec saute les suivants, sans message.
void chargerImages(Ui::TForm_Menu& ui)
{
    const QString dossier = noyau::dossierApplication() + QStringLiteral("htdocs\\_tableaudebord\\images\\");
    const QString reduire = QStringLiteral("image_reduire.bmp");
    const QString onglets = QStringLiteral("plovane_optionsavancees.jpg");
    const QString fond = QStringLiteral("plovane_fond2.jpg");
    const std::pair<const QString&, TImage*> chargements[] = {
        {reduire, ui.Image_Reduire}, {onglets, ui.Image_OptionsAvancees_ModeAuto}, {onglets, ui.Image_ModeManuel},
        {onglets, ui.Image_MAJ},     {onglets, ui.Image_AutresOptions},           {fond, ui.Image_FondKestran},
        {fond, ui.Image_FondKestran2}};
    // Une image déjà décodée pour le chargement précédent du même fichier sert telle quelle.
    QString dernierFichier;
    QPixmap derniere;
    for (const auto& [fichier, image] : chargements) {
        if (fichier != dernierFichier) {
            const QImage chargee = ChargerImage(dossier + fichier);
            if (chargee.isNull())
                return;
            dernierFichier = fichier;
            derniere = QPixmap::fromImage(chargee);
        }
        image->setPixmap(derniere);
    }
}

}  // namespace

void changerCouleurTexte(QWidget* controle, const QColor& couleur)
{
    QPalette palette = controle->palette();
    palette.setColor(QPalette::WindowText, couleur);
    palette.setColor(QPalette::ButtonText, couleur);
    controle->setPalette(palette);
}

QImage ChargerImage(const QString& chemin)
{
    if (!noyau::fichierExiste(chemin))
        return QImage();
    QFile fichier(noyau::resoudre(chemin));
    if (!fichier.open(QIODevice::ReadOnly))
        return QImage();
    const QByteArray octets = fichier.readAll();
    return noyau::estJpeg(octets) ? noyau::decoderImageJpeg(octets) : QImage::fromData(octets);
}

int ValeurAEchelle(int valeur, int pixelsParPouce, double facteurEchelle)
{
    if (pixelsParPouce == 96)
        return valeur;
    // Mode d'arrondi par défaut : au plus proche, les moitiés vers le pair.
    return static_cast<int>(std::nearbyint(valeur * facteurEchelle));
}

void AjusterComposantsAEchelle(TForm_Menu& fenetre, int pixelsParPouce)
{
    const auto echelle = [&](int valeur) { return ValeurAEchelle(valeur, pixelsParPouce, fenetre.FacteurEchelle); };
    for (QWidget* c : fenetre.findChildren<QWidget*>()) {
        if (c->property("Tag").toInt() != 1)
            continue;
        // QLabel couvre les étiquettes et les images (TImage, TImageQuelmor) : chaque contrôle une fois.
        if (!qobject_cast<TRpnButton*>(c) && !qobject_cast<QTabWidget*>(c) && !qobject_cast<QLabel*>(c) &&
            !qobject_cast<QLineEdit*>(c))
            continue;
        const QRect g = c->geometry();
        c->setGeometry(echelle(g.x()), echelle(g.y()), echelle(g.width()), echelle(g.height()));
    }
}

void HabillerTableauDeBord(TForm_Menu& fenetre)
{
    Ui::TForm_Menu& ui = *fenetre.ui;

    // 1 à 10 : options de vérification, signe de mise à jour, liens.
    ui.Label_TexteVerificationAutomatique->setVisible(true);
    ui.CB_VerificationAutomatique->setVisible(true);
    ui.Label_VerificationAutomantique->setVisible(true);
    placer(ui.Label_NumeroVersionDisponible, 424, 228);
    dimensionner(ui.Label_NumeroVersionDisponible, 170, ui.Label_NumeroVersionDisponible->height());
    placer(ui.Image_MAJ_Disponible, 601, 222);
    placer(ui.Image_Reduire, 621, 12);
    haut(ui.LabelTransparent3, 99);
    haut(ui.Image3, 122);
    ui.Image_PDF1->setVisible(false);
    placer(ui.Image_PDF1, 330, 203);
    ui.Image_PDF2->setVisible(true);
    placer(ui.Image_PDF2, 568, 203);
    ui.Label_Hotline->setVisible(true);
    placer(ui.Label_Hotline, 10, 255);
    changerTaillePolice(ui.Label_Hotline, 8);
    ui.Label_Hotline_kestran->setVisible(true);
    placer(ui.Label_Hotline_kestran, 125, 255);
    changerTaillePolice(ui.Label_Hotline_kestran, 8);

    // 11 : images.
    chargerImages(ui);

    // 12 à 21 : titres, version, liens, onglets.
    changerTexte(ui.Label_Version, QStringLiteral("v ") + fenetre.Reglages.VersionInstallee);
    changerCouleurTexte(ui.Label_Version, Qt::black);
    QFont policeVersion = ui.Label_Version->font();
    policeVersion.setBold(true);
    policeVersion.setItalic(true);
    ui.Label_Version->setFont(policeVersion);
    suivreTexte(ui.Label_Version);
    placer(ui.Label_OptionsAvancees, 465, 10);
    ui.Label_OptionsAvancees->setVisible(true);
    ui.Label_OptionsAvancees->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    changerCouleurTexte(ui.Label_OptionsAvancees, Orange);
    haut(ui.Image_OptionsAvancees, 170);
    changerCouleurTexte(ui.Label_Menu, Orange);
    changerTexte(ui.Label_Menu, QStringLiteral("TABLEAU DE BORD Ondrel"));
    placer(ui.Label_Menu, 380, 10);
    ui.Label_Menu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    haut(ui.Label_ModeDEmploi, 200);
    ui.Label_ModeDEmploi->setVisible(false);
    changerTexte(ui.Label_NoticeLogiciel, QStringLiteral("1- Logiciel 'Ondrel'"));
    placer(ui.Label_NoticeLogiciel, 194, 200);
    ui.Label_NoticeLogiciel->setVisible(false);
    placer(ui.Label_NoticeLanceur, 378, 200);
    changerTexte(ui.Label_NoticeLanceur, QStringLiteral("Utilisation du 'Tableau de bord'"));
    haut(ui.PageControl, 70);
    dimensionner(ui.PageControl, 629, 204);
    haut(ui.Image_ModeAutomatique, 125);
    ui.Image_ModeAutomatique->setVisible(false);
    ui.Image_FondKestran->setVisible(true);
    ui.Image_FondKestran2->setVisible(true);

    // 22 à 31 : boutons oranges, installation désactivée, cadre caché.
    haut(ui.Button_Automatique, 115);
    dimensionner(ui.Button_Automatique, 503, 39);
    donnerAspectOrange(ui.Button_Automatique);
    donnerAspectOrange(ui.Button_OptionsAvancees);
    haut(ui.Button_OptionsAvancees, 160);
    dimensionner(ui.Button_OptionsAvancees, 503, 39);
    placer(ui.Button_QuitterLeMenu, 250, 240);
    donnerAspectOrange(ui.Button_QuitterLeMenu);
    dimensionner(ui.Button_QuitterLeMenu, 154, 28);
    donnerAspectOrange(ui.RpnButton_Sauvegarder);
    donnerAspectOrange(ui.RpnButton_Restaurer);
    donnerAspectOrange(ui.Button_Retour);
    placer(ui.Button_Retour, 475, 236);
    dimensionner(ui.Button_Retour, 154, 29);
    for (TRpnButton* bouton : {ui.Button_Configurer_Manuel, ui.Button_Lancer_Serveur_Manuel, ui.Button_Lancer_Application,
                               ui.Button_AppliquerChangementServeurApache})
        donnerAspectOrange(bouton);
    donnerAspectOrange(ui.Button_VerificationMAJ);
    ui.Button_VerificationMAJ->setGeometry(152, 22, 380, 35);
    donnerAspectOrange(ui.Button_InstallerMAJ);
    ui.Button_InstallerMAJ->setGeometry(152, 60, 380, 35);
    ui.Button_InstallerMAJ->setEnabled(false);
    ui.Label_MAJ_Installation->setEnabled(false);
    ui.Bevel_TableauDeBord->setVisible(false);

    // 32 à 34.
    placer(ui.Label_Version, 230, 30);
    haut(ui.Button_QuitterLeMenu, ui.Button_QuitterLeMenu->y() - 15);
    ui.Label_Menu->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui.Label_Menu->setProperty("AutoSize", true);
    suivreTexte(ui.Label_Menu);

    // 35 : mise à l'échelle. Sans elle, rien à couper : Qt n'a pas de mise à l'échelle propre à une
    // fenêtre (celle de l'écran s'applique à toute l'application).
    if (fenetre.MettreAEchelle != 0) {
        AjusterComposantsAEchelle(fenetre, fenetre.logicalDpiX());
        fixerLargeurOnglets(ui.PageControl, static_cast<int>(std::nearbyint(145 * fenetre.FacteurEchelle)));
    }
}

void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre, const QString& nomFichierMotifPleinPetit)
{
    const QString chemin = noyau::dossierApplication() + nomFichierMotifPleinPetit;
    auto* bouton = qobject_cast<TRpnButton*>(composant);
    // Les cases à cocher et boutons radio tiennent lieu de cases et boutons radio à image.
    QWidget* caseOuRadio = qobject_cast<QCheckBox*>(composant) || qobject_cast<QRadioButton*>(composant)
                               ? static_cast<QWidget*>(composant)
                               : nullptr;

    // 1. Un fichier motif : il devient l'image des boutons et des cases ; rien d'autre ne change.
    if (noyau::fichierExiste(chemin)) {
        if (!bouton && !caseOuRadio)
            return;
        const QImage image = ChargerImage(chemin);
        if (image.isNull())
            throw noyau::Erreur(QStringLiteral("L'image \"") + chemin + QStringLiteral("\" n'est pas valide."));
        const QPixmap motif = QPixmap::fromImage(image);
        if (bouton)
            bouton->setBitmap(motif);
        else
            peindreFond(caseOuRadio, QBrush(motif));
        return;
    }

    // 2. Couleurs unies.
    const bool historique = genre == FenetreMiseAJour::Historique;
    const QColor fond = historique ? Menthe : Blanc;
    peindreFond(fenetre, fond);
    if (bouton) {
        if (historique) {
            bouton->setBitmap(QPixmap());
            bouton->setNormalColor(Menthe);
            bouton->setHighlightedColor(VertClair);
        } else {
            donnerAspectOrange(bouton);
        }
    } else if (caseOuRadio) {
        peindreFond(caseOuRadio, fond);
    } else if (auto* barre = qobject_cast<TGProgress*>(composant); barre && !historique) {
        barre->setStartColor(Creme);
        barre->setEndColor(Orange);
    }
}

}  // namespace interface
