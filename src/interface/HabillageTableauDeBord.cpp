#include "HabillageTableauDeBord.h"

#include "ChargerImage.h"
#include "Habillage.h"
#include "Polices.h"
#include "StyleOnglets.h"
#include "TForm_Menu.h"
#include "TImage.h"
#include "TRpnButton.h"

#include "noyau/commun/Services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTabWidget>

#include <cmath>

namespace interface {

namespace {

// Contrôle nommé du tableau de bord : l'habillage ne voit de la fenêtre que ses contrôles.
template <typename T>
T* enfant(TForm_Menu& fenetre, const char* nom)
{
    T* c = fenetre.findChild<T*>(QLatin1String(nom));
    Q_ASSERT_X(c, "HabillerTableauDeBord", nom);
    return c;
}

QLabel* etiquette(TForm_Menu& fenetre, const char* nom) { return enfant<QLabel>(fenetre, nom); }
TRpnButton* bouton(TForm_Menu& fenetre, const char* nom) { return enfant<TRpnButton>(fenetre, nom); }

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
void chargerImages(TForm_Menu& fenetre)
{
    const QString dossier = noyau::dossierApplication() + QStringLiteral("htdocs\\_tableaudebord\\images\\");
    const QString reduire = QStringLiteral("image_reduire.bmp");
    const QString onglets = QStringLiteral("plovane_optionsavancees.jpg");
    const QString fond = QStringLiteral("plovane_fond2.jpg");
    const std::pair<const QString&, const char*> chargements[] = {
        {reduire, "Image_Reduire"}, {onglets, "Image_OptionsAvancees_ModeAuto"}, {onglets, "Image_ModeManuel"},
        {onglets, "Image_MAJ"},     {onglets, "Image_AutresOptions"},           {fond, "Image_FondKestran"},
        {fond, "Image_FondKestran2"}};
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
        enfant<TImage>(fenetre, image)->setPixmap(derniere);
    }
}

// Places, tailles et visibilités habillées, notées dans TForm_Menu.ui (« PositionHabillee »,
// « TailleHabillee », « VisibleHabille ») : posées après les textes, qui retaillent les étiquettes.
void appliquerDispositionHabillee(TForm_Menu& fenetre)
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

void AjusterComposantsAEchelle(TForm_Menu& fenetre, int pixelsParPouce)
{
    const auto echelle = [&](int valeur) { return ValeurAEchelle(valeur, pixelsParPouce, fenetre.FacteurEchelle); };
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

void HabillerTableauDeBord(TForm_Menu& fenetre)
{
    // Liens réduits à 8 points ; images du dossier de l'application.
    changerTaillePolice(etiquette(fenetre, "Label_Hotline"), 8);
    changerTaillePolice(etiquette(fenetre, "Label_Hotline_kestran"), 8);
    chargerImages(fenetre);

    // Titres, version, liens.
    QLabel* version = etiquette(fenetre, "Label_Version");
    changerTexte(version, QStringLiteral("v ") + fenetre.Reglages.VersionInstallee);
    changerCouleurTexte(version, Qt::black);
    QFont policeVersion = version->font();
    policeVersion.setBold(true);
    policeVersion.setItalic(true);
    version->setFont(policeVersion);
    suivreTexte(version);
    QLabel* options = etiquette(fenetre, "Label_OptionsAvancees");
    options->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    changerCouleurTexte(options, Orange);
    QLabel* menu = etiquette(fenetre, "Label_Menu");
    changerCouleurTexte(menu, Orange);
    changerTexte(menu, QStringLiteral("TABLEAU DE BORD Ondrel"));
    changerTexte(etiquette(fenetre, "Label_NoticeLogiciel"), QStringLiteral("1- Logiciel 'Ondrel'"));
    changerTexte(etiquette(fenetre, "Label_NoticeLanceur"), QStringLiteral("Utilisation du 'Tableau de bord'"));

    // Boutons oranges, installation désactivée.
    for (const char* nom : {"Button_Automatique", "Button_OptionsAvancees", "Button_QuitterLeMenu", "RpnButton_Sauvegarder",
                            "RpnButton_Restaurer", "Button_Retour", "Button_Configurer_Manuel", "Button_Lancer_Serveur_Manuel",
                            "Button_Lancer_Application", "Button_AppliquerChangementServeurApache", "Button_VerificationMAJ",
                            "Button_InstallerMAJ"})
        donnerAspectOrange(bouton(fenetre, nom));
    bouton(fenetre, "Button_InstallerMAJ")->setEnabled(false);
    etiquette(fenetre, "Label_MAJ_Installation")->setEnabled(false);

    // Titre aligné à gauche, à la taille de son texte, puis places, tailles et visibilités habillées.
    menu->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    menu->setProperty("AutoSize", true);
    suivreTexte(menu);
    appliquerDispositionHabillee(fenetre);

    // Mise à l'échelle de la fenêtre et des contrôles marqués, selon la densité que Qt laisse au
    // programme (FacteurEchelle). Sans elle, rien à couper : Qt n'a pas de mise à l'échelle propre à
    // une fenêtre.
    if (fenetre.Reglages.MettreAEchelle) {
        const int ppp = fenetre.logicalDpiX();
        fenetre.setFixedSize(ValeurAEchelle(fenetre.width(), ppp, fenetre.FacteurEchelle),
                             ValeurAEchelle(fenetre.height(), ppp, fenetre.FacteurEchelle));
        AjusterComposantsAEchelle(fenetre, ppp);
        fixerLargeurOnglets(enfant<QTabWidget>(fenetre, "PageControl"), static_cast<int>(std::nearbyint(145 * fenetre.FacteurEchelle)));
    }
}

}  // namespace interface
