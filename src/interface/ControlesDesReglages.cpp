/*
 * Copies settings to the option controls and back through three tables that pair a Reglages field
 * with its control. Showing and reading loop over the same rows, so both directions cover the same
 * settings. Only the ports need converting between number and text; the other values are copied as
 * they are.
 */
#include "ControlesDesReglages.h"

#include "ui_TForm_Menu.h"

#include "noyau/reglages/Reglages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace interface {

namespace {

using R = noyau::Reglages;
using U = Ui::TForm_Menu;

template <typename Reglage, typename Controle>
struct Lien {
    // Both are pointers to members, which name a field without any object; ui.*c.controle and
    // reglages.*c.reglage bind them to the instances passed in.
    Reglage R::*reglage;
    Controle* U::*controle;
};

// A further check box setting takes one row here. Names do not always match, as with
// RechercheMAJAuto and CB_VerificationAutomatique, so the row alone makes the link.
const Lien<bool, QCheckBox> Cases[] = {
    {&R::ReduitTableauDeBordAuLancementOndrel, &U::CB_ReduitTableauDeBordAuLancementOndrel},
    {&R::ActiverLeModeManuel, &U::CB_ActiverLeModeManuel},
    {&R::ExecuterIECommeNavigateur, &U::CB_ExecuterIECommeNavigateur},
    {&R::AfficherFenetreServeurDansBarreDeTaches, &U::CB_AfficherFenetreServeurDansBarreDeTaches},
    {&R::FermerAutoFenetreServeurWeb, &U::CB_FermerAutoFenetreServeurWeb},
    {&R::Utiliser_http_127_0_0_1, &U::CB_http_127_0_0_1},
    {&R::LancementServeurTomcatEnRetard, &U::CB_LancementServeurTomcatEnRetard},
    {&R::RechercheMAJAuto, &U::CB_VerificationAutomatique},
};

const Lien<QString, QLineEdit> Editions[] = {
    {&R::EntreEtape1et2, &U::E_EntreEtape1et2},
    {&R::EntreEtape2et3, &U::E_EntreEtape2et3},
    {&R::LancementduServeurEnRetard, &U::E_LancementduServeurEnRetard},
    {&R::Configurer, &U::Edit_Configurer},
    {&R::LancerLeServeur, &U::Edit_LancerLeServeur},
    {&R::Lancer, &U::Edit_Lancer},
};

const Lien<quint16, QLineEdit> Ports[] = {
    {&R::PortServeurApache, &U::Edit_PortServeurApache},
    {&R::PortServeurTomcat, &U::Edit_PortServeurTomcat},
};

}  // namespace

void montrerReglages(const Ui::TForm_Menu& ui, const noyau::Reglages& reglages)
{
    for (const auto& c : Cases) {
        QCheckBox* cb = ui.*c.controle;
        // Lives until the end of this iteration: setChecked emits no toggled signal, and the box's
        // signals work again afterwards.
        const QSignalBlocker detache(cb);
        cb->setChecked(reglages.*c.reglage);
    }
    for (const auto& e : Editions)
        (ui.*e.controle)->setText(reglages.*e.reglage);
    for (const auto& p : Ports) {
        // Port 0 empties the zone, while 8080 is shown as "8080".
        const quint16 port = reglages.*p.reglage;
        (ui.*p.controle)->setText(port == 0 ? QString() : QString::number(port));
    }
}

void lireReglages(const Ui::TForm_Menu& ui, noyau::Reglages& reglages)
{
    for (const auto& c : Cases)
        reglages.*c.reglage = (ui.*c.controle)->isChecked();
    for (const auto& e : Editions)
        reglages.*e.reglage = (ui.*e.controle)->text();
    for (const auto& p : Ports)
        if (const std::optional<quint16> port = noyau::portDepuisTexte((ui.*p.controle)->text()))
            reglages.*p.reglage = *port;
}

}  // namespace interface
