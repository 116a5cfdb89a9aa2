// Panneau « Options avancées » de la fenêtre du tableau de bord : mode manuel, fenêtre du serveur,
// changement des ports, ouverture et fermeture du panneau, clavier, liens d'aide.
#include "TForm_Menu.h"

#include "ui_TForm_Menu.h"

#include "Accessibilite.h"
#include "Habillage.h"
#include "Polices.h"

#include "noyau/commun/Services.h"
#include "noyau/lancement/ChangementDePorts.h"
#include "noyau/lancement/Lancement.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWindow>


using noyau::Boutons;
using noyau::TypeBoite;

// ---------------------------------------------------------------------------
// Mode manuel

void TForm_Menu::MarquerProgression(QAbstractButton* boutonEnGras)
{
    // The static_casts give the braced list a single element type. One pass sets the passed button
    // bold and the other two normal, so at most one step is marked, and a null pointer clears all
    // three.
    for (QAbstractButton* bouton : {static_cast<QAbstractButton*>(ui->Button_Configurer_Manuel),
                                    static_cast<QAbstractButton*>(ui->Button_Lancer_Serveur_Manuel),
                                    static_cast<QAbstractButton*>(ui->Button_Lancer_Application)})
        interface::mettreEnGras(bouton, bouton == boutonEnGras);
}

void TForm_Menu::CB_ActiverLeModeManuelClick()
{
    // Called directly by the label handlers as well as for the box, so it works from the box's
    // current state and not from a change of it.
    if (ui->CB_ActiverLeModeManuel->isChecked())
        RB_ManuelClick();
    else {
        RB_AutomatiqueClick();
        // RB_AutomatiqueClick() leaves the caption alone, so the text set by RB_ManuelClick() has
        // to be replaced here when manual mode is switched off.
        ui->Button_Automatique->setText(CaptionDemarrer);
    }
}

// Writes fixed states instead of toggling them, so it can run again each time the options panel
// opens without changing the result.
void TForm_Menu::RB_ManuelClick()
{
    ui->Button_Configurer_Manuel->setEnabled(true);
    ui->Button_Lancer_Serveur_Manuel->setEnabled(true);
    ui->Button_Lancer_Application->setEnabled(true);
    ui->Button_AppliquerChangementServeurApache->setEnabled(true);
    // The automatic button is disabled while the manual ones are enabled, so the two ways of
    // launching are not offered together.
    ui->Button_Automatique->setEnabled(false);
    ui->Button_Automatique->setText(CaptionModeAutomatiqueDesactive);
    ui->Edit_Configurer->setEnabled(true);
    // Disabled in both modes: the address shown here is filled in by code, for instance after a
    // port change.
    ui->Edit_Lancer->setEnabled(false);
    ui->Edit_LancerLeServeur->setEnabled(true);
    ui->Edit_PortServeurApache->setEnabled(true);
    ui->Edit_PortServeurTomcat->setEnabled(true);
}

// Mirror of RB_ManuelClick() for the enabled states, but without touching the caption of the
// automatic button. Opening the options panel in automatic mode therefore keeps whatever text that
// button is showing.
void TForm_Menu::RB_AutomatiqueClick()
{
    ui->Button_Configurer_Manuel->setEnabled(false);
    ui->Button_Lancer_Serveur_Manuel->setEnabled(false);
    ui->Button_Lancer_Application->setEnabled(false);
    ui->Button_AppliquerChangementServeurApache->setEnabled(false);
    ui->Button_Automatique->setEnabled(true);
    ui->Edit_Configurer->setEnabled(false);
    ui->Edit_Lancer->setEnabled(false);
    ui->Edit_LancerLeServeur->setEnabled(false);
    ui->Edit_PortServeurApache->setEnabled(false);
    ui->Edit_PortServeurTomcat->setEnabled(false);
}

void TForm_Menu::Button_Configurer_ManuelClick()
{
    // The fields may have been edited since the settings were last read, so they are reread before
    // the step uses them.
    RelireOptions();
    m_lancement.ConfigurerManuellement();
    MarquerProgression(ui->Button_Configurer_Manuel);
}

void TForm_Menu::Button_Lancer_Serveur_ManuelClick()
{
    RelireOptions();
    // On failure the bold mark stays on the previous step, which shows where the manual launch
    // stopped.
    if (!m_lancement.LancerServeurManuellement())
        return;
    MarquerProgression(ui->Button_Lancer_Serveur_Manuel);
    // MarquerProgression() does not handle this button, so its bold is removed separately.
    interface::mettreEnGras(ui->Button_AppliquerChangementServeurApache, false);
}

// ---------------------------------------------------------------------------
// Options de la fenêtre du serveur

void TForm_Menu::AppliquerOptionsServeur()
{
    // While the display box is unchecked, automatic closing is forced on and locked. Checking the
    // display box again unlocks the option but leaves it checked, since the earlier choice is not
    // kept.
    if (!ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked()) {
        // Keeps the forced setChecked() from emitting signals, so handlers connected to this box
        // do not run for a change the user did not make.
        const QSignalBlocker detache(ui->CB_FermerAutoFenetreServeurWeb);
        ui->CB_FermerAutoFenetreServeurWeb->setChecked(true);
        ui->CB_FermerAutoFenetreServeurWeb->setEnabled(false);
    } else {
        ui->CB_FermerAutoFenetreServeurWeb->setEnabled(true);
    }
    // This only reveals the port controls. Without Tomcat their visibility is left as it was, and
    // whether they can be edited depends on the manual or automatic mode.
    if (Reglages.PresenceServeurTomcat) {
        for (QWidget* controle : {static_cast<QWidget*>(ui->Label_Ports), static_cast<QWidget*>(ui->Label_PortDuServeurApache),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurTomcat),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurApachePort),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurTomcatPort),
                                  static_cast<QWidget*>(ui->Edit_PortServeurApache), static_cast<QWidget*>(ui->Edit_PortServeurTomcat),
                                  static_cast<QWidget*>(ui->Button_AppliquerChangementServeurApache)})
            controle->setVisible(true);
    }
}

// ---------------------------------------------------------------------------
// Changement des ports

void TForm_Menu::Button_AppliquerChangementServeurApacheClick()
{
    // Un texte qui n'est pas un port est refusé avant toute écriture.
    const QString refus = noyau::refusDesPortsSaisis(ui->Edit_PortServeurApache->text(), ui->Edit_PortServeurTomcat->text());
    // An empty string means both ports were accepted; otherwise it is the text to show, and
    // neither the settings nor the fields have been touched yet.
    if (!refus.isEmpty()) {
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, refus);
        return;
    }
    RelireOptions();
    const std::optional<QString> adresse =
        noyau::changerPortsDesServeurs(Reglages, [this](const QString& question) { return confirmer(question); });
    // Without an address the change did not go through, so the launch field and the saved
    // configuration stay as they are.
    if (!adresse)
        return;
    // The field is updated before saving because the options are reread from the controls; an old
    // address left on screen could otherwise return to the settings.
    ui->Edit_Lancer->setText(*adresse);
    EnregistrerConfiguration();
}

// ---------------------------------------------------------------------------
// Commandes de la fenêtre

void TForm_Menu::Button_OptionsAvanceesClick()
{
    ui->Panel_OptionsAvancees->setVisible(true);
    // Both panels stay visible, so the stacking order is what puts the options on top.
    ui->Panel_OptionsAvancees->raise();
    interface::signalerCouverture(ui->Panel_MenuPrincipal);
    // Le clavier suit le panneau affiché.
    ui->PageControl->setFocus(Qt::OtherFocusReason);
    // Brings the enabled states back in line with the box, which may have been set by code since
    // the panel was last open.
    if (ui->CB_ActiverLeModeManuel->isChecked())
        RB_ManuelClick();
    else
        RB_AutomatiqueClick();
}

void TForm_Menu::Button_RetourClick()
{
    // Hiding comes first: Qt moves the focus by itself when a focused control disappears, and the
    // explicit setFocus() below then has the last word.
    ui->Panel_OptionsAvancees->setVisible(false);
    interface::signalerCouverture(ui->Panel_MenuPrincipal);
    ui->Button_OptionsAvancees->setFocus(Qt::OtherFocusReason);
}

// Le panneau principal reste visible sous celui des options (l'état visible de ses contrôles compte
// ailleurs) : Tab saute ses contrôles tant qu'il est couvert.
bool TForm_Menu::focusNextPrevChild(bool suivant)
{
    const bool couvert = ui->Panel_OptionsAvancees->isVisible();
    // With no focused child, the walk starts from the window itself, which is part of the same
    // focus chain.
    QWidget* depart = focusWidget() ? focusWidget() : this;
    // The focus chain is circular, so the walk ends when it comes back to its start. With the
    // options open and the focus on their last reachable control, Tab passes over the covered
    // controls and wraps round to the first one in the options.
    for (QWidget* w = suivant ? depart->nextInFocusChain() : depart->previousInFocusChain(); w != depart;
         w = suivant ? w->nextInFocusChain() : w->previousInFocusChain()) {
        // Controls with a focus proxy are skipped because setFocus() would land on the proxy
        // instead. isAncestorOf() keeps the focus inside this window.
        const bool atteignable = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()
                                 && isAncestorOf(w) && !(couvert && ui->Panel_MenuPrincipal->isAncestorOf(w));
        if (atteignable) {
            w->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // No other control can take the focus; false tells Qt that it did not move.
    return false;
}

void TForm_Menu::keyPressEvent(QKeyEvent* evenement)
{
    // Going through click() runs what is connected to the button, as a mouse click would. With the
    // panel closed, Escape gets the default QWidget handling.
    if (evenement->key() == Qt::Key_Escape && ui->Panel_OptionsAvancees->isVisible())
        ui->Button_Retour->click();
    else
        QWidget::keyPressEvent(evenement);
}

// close() sends a close event, so closeEvent() still decides whether the window really goes away.
void TForm_Menu::Button_QuitterLeMenuClick() { close(); }

void TForm_Menu::Image_ReduireClick() { showMinimized(); }

// windowHandle() is null until the native window exists, and the move is then ignored.
void TForm_Menu::Panel_MenuPrincipalMouseMove()
{
    // Glisser la fenêtre sans bordure : le système la déplace tant que le bouton reste enfoncé.
    if (QWindow* fenetre = windowHandle())
        fenetre->startSystemMove();
}

void TForm_Menu::PageControlChange() { ui->PageControl->tabBar()->update(); }

void TForm_Menu::Label_MM_ActiverModeManuelClick()
{
    // setChecked() does not emit clicked(), so the handler is called explicitly to update the
    // controls that depend on the box.
    ui->CB_ActiverLeModeManuel->setChecked(!ui->CB_ActiverLeModeManuel->isChecked());
    CB_ActiverLeModeManuelClick();
}

void TForm_Menu::Label_AO_ExecuterClick()
{
    ui->CB_ExecuterIECommeNavigateur->setChecked(!ui->CB_ExecuterIECommeNavigateur->isChecked());
    CB_ActiverLeModeManuelClick();
}

void TForm_Menu::Label_AO_ReduireClick()
{
    ui->CB_ReduitTableauDeBordAuLancementOndrel->setChecked(!ui->CB_ReduitTableauDeBordAuLancementOndrel->isChecked());
}

void TForm_Menu::Label_AO_AfficherLaFenetreClick()
{
    ui->CB_AfficherFenetreServeurDansBarreDeTaches->setChecked(!ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked());
    AppliquerOptionsServeur();
}

void TForm_Menu::Label_AO_FemerAutomatiquementClick()
{
    // The label can be clicked even while its box is locked. If the server window is not
    // displayed, the click unchecks the box and AppliquerOptionsServeur() checks it again at once,
    // so the forced value holds.
    ui->CB_FermerAutoFenetreServeurWeb->setChecked(!ui->CB_FermerAutoFenetreServeurWeb->isChecked());
    AppliquerOptionsServeur();
}

// ---------------------------------------------------------------------------
// Liens de documentation et d'assistance

void TForm_Menu::Label_NoticeLanceurClick()
{
    // The name is appended without a separator, so the folder must already end with one.
    const QString chemin = noyau::dossierApplication() + QStringLiteral("lanceur.pdf");
    if (noyau::lancerFichier(chemin) != noyau::ResultatLancement::Lance)
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Impossible de trouver le fichier : \"") + chemin + QStringLiteral("\"!"));
}

void TForm_Menu::Label_Hotline_kestranClick()
{
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                               QStringLiteral("Vous allez être redirigé vers la page Internet \"Contactez-nous\"! Vous devez "
                                              "disposer maintenant d'une connexion à Internet fonctionnelle!"));
    // L'avis est donné avant : un échec de l'ouverture n'est pas signalé.
    noyau::ouvrir(QStringLiteral("https://" ONDREL_HOTE_ASSISTANCE "/app/contact.html"));
}

void TForm_Menu::Label_NoticeLanceurMouseEnter() { interface::changerCouleurTexte(ui->Label_NoticeLanceur, QColor(255, 0, 0)); }

// Leaving restores a fixed black, not a remembered colour, so a different normal colour for this
// label would have to be changed here too.
void TForm_Menu::Label_NoticeLanceurMouseLeave() { interface::changerCouleurTexte(ui->Label_NoticeLanceur, QColor(0, 0, 0)); }

void TForm_Menu::Label_Hotline_kestranMouseEnter() { interface::changerCouleurTexte(ui->Label_Hotline_kestran, QColor(255, 0, 0)); }

void TForm_Menu::Label_Hotline_kestranMouseLeave() { interface::changerCouleurTexte(ui->Label_Hotline_kestran, QColor(0, 0, 0)); }
