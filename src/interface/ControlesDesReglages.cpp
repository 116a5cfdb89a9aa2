#include "ControlesDesReglages.h"

#include "noyau/reglages/Reglages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace interface {

namespace {

using R = noyau::Reglages;

struct Case {
    bool R::*reglage;
    const char* controle;
};

struct Edition {
    QString R::*reglage;
    const char* controle;
};

const Case Cases[] = {
    {&R::ReduitTableauDeBordAuLancementOndrel, "CB_ReduitTableauDeBordAuLancementOndrel"},
    {&R::ActiverLeModeManuel, "CB_ActiverLeModeManuel"},
    {&R::ExecuterIECommeNavigateur, "CB_ExecuterIECommeNavigateur"},
    {&R::AfficherFenetreServeurDansBarreDeTaches, "CB_AfficherFenetreServeurDansBarreDeTaches"},
    {&R::FermerAutoFenetreServeurWeb, "CB_FermerAutoFenetreServeurWeb"},
    {&R::Utiliser_http_127_0_0_1, "CB_http_127_0_0_1"},
    {&R::LancementServeurTomcatEnRetard, "CB_LancementServeurTomcatEnRetard"},
    {&R::RechercheMAJAuto, "CB_VerificationAutomatique"},
};

const Edition Editions[] = {
    {&R::EntreEtape1et2, "E_EntreEtape1et2"},
    {&R::EntreEtape2et3, "E_EntreEtape2et3"},
    {&R::LancementduServeurEnRetard, "E_LancementduServeurEnRetard"},
    {&R::Configurer, "Edit_Configurer"},
    {&R::LancerLeServeur, "Edit_LancerLeServeur"},
    {&R::Lancer, "Edit_Lancer"},
    {&R::PortServeurApache, "Edit_PortServeurApache"},
    {&R::PortServeurTomcat, "Edit_PortServeurTomcat"},
};

// Un contrôle absent de la fenêtre est une faute de programmation.
template <typename T>
T* controle(const QWidget& fenetre, const char* nom)
{
    T* c = fenetre.findChild<T*>(QLatin1String(nom));
    if (!c)
        throw std::logic_error(std::string("Contrôle de réglage introuvable : ") + nom);
    return c;
}

}  // namespace

void montrerReglages(QWidget& fenetre, const noyau::Reglages& reglages)
{
    for (const Case& c : Cases) {
        QCheckBox* cb = controle<QCheckBox>(fenetre, c.controle);
        const QSignalBlocker detache(cb);
        cb->setChecked(reglages.*c.reglage);
    }
    for (const Edition& e : Editions)
        controle<QLineEdit>(fenetre, e.controle)->setText(reglages.*e.reglage);
}

void lireReglages(const QWidget& fenetre, noyau::Reglages& reglages)
{
    for (const Case& c : Cases)
        reglages.*c.reglage = controle<QCheckBox>(fenetre, c.controle)->isChecked();
    for (const Edition& e : Editions)
        reglages.*e.reglage = controle<QLineEdit>(fenetre, e.controle)->text();
}

}  // namespace interface
