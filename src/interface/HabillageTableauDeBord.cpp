#include "HabillageTableauDeBord.h"

#include "ChargerImage.h"
#include "Habillage.h"
#include "Polices.h"
#include "StyleOnglets.h"
#include "TImage.h"
#include "TRpnButton.h"

#include "ui_TForm_Menu.h"

#include "noyau/commun/Services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <cmath>

namespace interface {

namespace {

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

// Les sept chargements d'images, dans leur ordre : le premier échec saute les suivants, sans message.
void chargerImages(const Ui::TForm_Menu& ui)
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

// Places, tailles et visibilités habillées, notées dans TForm_Menu.ui (« PositionHabillee »,
// « TailleHabillee », « VisibleHabille ») : posées après les textes, qui retaillent les étiquettes.
void appliquerDispositionHabillee(QWidget& fenetre)
{
    for (QWidget* c : fenetre.findChildren<QWidget*>()) {
        if (const QVariant taille = c->property("TailleHabillee"); taille.isValid())
            c->resize(taille.toSize());
        if (const QVariant position = c->property("PositionHabillee"); position.isValid())
            c->move(position.toPoint());
        if (const QVariant visible = c->property("VisibleHabille"); visible.isValid())
            c->setVisible(visible.toBool());
    }
}

}  // namespace

int ValeurAEchelle(int valeur, int pixelsParPouce, double facteurEchelle)
{
    if (pixelsParPouce == 96)
        return valeur;
    // Mode d'arrondi par défaut : au plus proche, les moitiés vers le pair.
    return static_cast<int>(std::nearbyint(valeur * facteurEchelle));
}

void AjusterComposantsAEchelle(QWidget& fenetre, double facteurEchelle, int pixelsParPouce)
{
    const auto echelle = [&](int valeur) { return ValeurAEchelle(valeur, pixelsParPouce, facteurEchelle); };
    for (QWidget* c : fenetre.findChildren<QWidget*>()) {
        if (c->property("AEchelle").toInt() != 1)
            continue;
        // QLabel couvre les étiquettes et les images (TImage, TImageQuelmor) : chaque contrôle une fois.
        if (!qobject_cast<TRpnButton*>(c) && !qobject_cast<QTabWidget*>(c) && !qobject_cast<QLabel*>(c) &&
            !qobject_cast<QLineEdit*>(c))
            continue;
        const QRect g = c->geometry();
        c->setGeometry(echelle(g.x()), echelle(g.y()), echelle(g.width()), echelle(g.height()));
    }
}

void HabillerTableauDeBord(const TableauDeBordAHabiller& tableau)
{
    const Ui::TForm_Menu& ui = tableau.ui;
    // Liens réduits à 8 points ; images du dossier de l'application.
    changerTaillePolice(ui.Label_Hotline, 8);
    changerTaillePolice(ui.Label_Hotline_kestran, 8);
    chargerImages(ui);

    // Titres, version, liens.
    QLabel* version = ui.Label_Version;
    changerTexte(version, QStringLiteral("v ") + tableau.versionInstallee);
    changerCouleurTexte(version, Qt::black);
    QFont policeVersion = version->font();
    policeVersion.setBold(true);
    policeVersion.setItalic(true);
    version->setFont(policeVersion);
    suivreTexte(version);
    QLabel* options = ui.Label_OptionsAvancees;
    options->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    changerCouleurTexte(options, Orange);
    QLabel* menu = ui.Label_Menu;
    changerCouleurTexte(menu, Orange);
    changerTexte(menu, QStringLiteral("TABLEAU DE BORD Ondrel"));
    changerTexte(ui.Label_NoticeLogiciel, QStringLiteral("1- Logiciel 'Ondrel'"));
    changerTexte(ui.Label_NoticeLanceur, QStringLiteral("Utilisation du 'Tableau de bord'"));

    // Boutons oranges, installation désactivée.
    for (TRpnButton* bouton : {ui.Button_Automatique, ui.Button_OptionsAvancees, ui.Button_QuitterLeMenu, ui.RpnButton_Sauvegarder,
                               ui.RpnButton_Restaurer, ui.Button_Retour, ui.Button_Configurer_Manuel, ui.Button_Lancer_Serveur_Manuel,
                               ui.Button_Lancer_Application, ui.Button_AppliquerChangementServeurApache, ui.Button_VerificationMAJ,
                               ui.Button_InstallerMAJ})
        donnerAspectOrange(bouton);
    ui.Button_InstallerMAJ->setEnabled(false);
    ui.Label_MAJ_Installation->setEnabled(false);

    // Titre aligné à gauche, à la taille de son texte, puis places, tailles et visibilités habillées.
    menu->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    menu->setProperty("AutoSize", true);
    suivreTexte(menu);
    QWidget& fenetre = tableau.fenetre;
    appliquerDispositionHabillee(fenetre);

    // Mise à l'échelle de la fenêtre et des contrôles marqués, selon la densité que Qt laisse au
    // programme (facteurEchelle). Sans elle, rien à couper : Qt n'a pas de mise à l'échelle propre à
    // une fenêtre.
    if (tableau.mettreAEchelle) {
        const int ppp = fenetre.logicalDpiX();
        const double facteur = tableau.facteurEchelle;
        fenetre.setFixedSize(ValeurAEchelle(fenetre.width(), ppp, facteur), ValeurAEchelle(fenetre.height(), ppp, facteur));
        AjusterComposantsAEchelle(fenetre, facteur, ppp);
        fixerLargeurOnglets(ui.PageControl, static_cast<int>(std::nearbyint(145 * facteur)));
    }
}

}  // namespace interface
