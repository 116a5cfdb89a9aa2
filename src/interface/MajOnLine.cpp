#include "MajOnLine.h"

#include "Garde.h"
#include "TForm_Download.h"
#include "TForm_Log.h"

#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"

#include <QMetaObject>
#include <QWidget>
#include <QtDebug>

#include <functional>

TMajOnLine::TMajOnLine(QWidget* owner) : QObject(owner), m_owner(owner) {}

TMajOnLine::~TMajOnLine()
{
    if (!m_FonctionAfficheFenetreAppelee)
        return;
    // Plus de boîte de message possible ici : l'application se termine.
    try {
        if (!SauverHistorique())
            qWarning("Historique des téléchargements non enregistré : %s", qPrintable(CheminLocal() + u'\\' + NomDuFichierLog()));
    } catch (const std::exception& erreur) {
        qWarning("Historique des téléchargements non enregistré : %s", erreur.what());
    }
}

void TMajOnLine::setURLDeTelechargement(const QString& valeur)
{
    m_service.parametres().URLDeTelechargement = noyau::texteCourt(valeur);
}
void TMajOnLine::setFichierEnLigne(const QString& valeur) { m_service.parametres().FichierEnLigne = noyau::texteCourt(valeur); }
void TMajOnLine::setNomLogiciel(const QString& valeur) { m_NomLogiciel = noyau::texteCourt(valeur); }
void TMajOnLine::setCheminLocal(const QString& valeur) { m_service.parametres().CheminLocal = noyau::texteCourt(valeur); }
void TMajOnLine::setVersionLogiciel(const QString& valeur) { m_service.parametres().VersionLogiciel = noyau::texteCourt(valeur); }
void TMajOnLine::setVersionInstallee(const QString& valeur)
{
    m_service.parametres().VersionInstallee = noyau::texteCourt(valeur);
}
void TMajOnLine::setNomDuFichierLog(const QString& valeur) { m_service.parametres().NomDuFichierLog = noyau::texteCourt(valeur); }

// Les fenêtres ne sont construites qu'au premier usage : le démarrage du tableau de bord ne les paie pas.
TForm_Download* TMajOnLine::Form_Download()
{
    if (!m_Form_Download) {
        m_Form_Download = std::make_unique<TForm_Download>();
        TForm_Download* fenetre = m_Form_Download.get();
        // La recherche vise toujours la version installée : le choix est caché.
        fenetre->CacherChoixDeRecherche();
        m_service.definirSuivi(fenetre);
        // Un échec ne traverse pas le signal : il est montré ici, comme dans un gestionnaire.
        const auto relier = [this, fenetre](void (TForm_Download::*signal)(), std::function<void()> action) {
            connect(fenetre, signal, this, [action = std::move(action)] { interface::garder(action); });
        };
        relier(&TForm_Download::rechercheDemandee, [this] { RechercherMisesAJour(); });
        relier(&TForm_Download::telechargementDemande, [this] { TelechargerMisesAJour(); });
        relier(&TForm_Download::historiqueDemande, [this] { AfficherHistorique(); });
        relier(&TForm_Download::annulationDemandee, [this] { AnnulerTelechargement(); });
        relier(&TForm_Download::listeModifiee, [this] {
            CocherTout();
            CompterSelection(0);
        });
    }
    return m_Form_Download.get();
}

TForm_Log* TMajOnLine::Form_Log()
{
    if (!m_Form_Log) {
        m_Form_Log = std::make_unique<TForm_Log>(m_service.historique());
        TForm_Log* log = m_Form_Log.get();
        m_service.surHistoriqueModifie([log] { log->HistoriqueModifie(); });
        connect(log, &TForm_Log::effacementDemande, this, [this] { interface::garder([this] { m_service.viderHistorique(); }); });
    }
    return m_Form_Log.get();
}

// ---------------------------------------------------------------------------
// Fenêtre, sélection, historique

bool TMajOnLine::AfficheFenetre(int ARechercheImmediate)
{
    for (const QString* parametre : {&URLDeTelechargement(), &FichierEnLigne(), &NomLogiciel(), &CheminLocal(), &NomDuFichierLog(),
                                     &VersionLogiciel()}) {
        if (parametre->isEmpty()) {
            noyau::dialogues().message(noyau::TypeBoite::Erreur, noyau::Boutons::Ok,
                                       QStringLiteral("Un des paramètres est manquant lors de l'appel de la fonction \"AfficheFenetre\"!"));
            return false;
        }
    }
    m_service.chargerHistorique();
    m_FonctionAfficheFenetreAppelee = true;
    TForm_Download* fenetre = Form_Download();
    if (ARechercheImmediate == 1) {
        fenetre->MarquerVerificationTerminee();
        RechercherMisesAJour();
    }
    fenetre->exec();
    return true;
}

qint64 TMajOnLine::CompterSelection(int AMode)
{
    Form_Download();
    return m_service.compterSelection(AMode);
}

bool TMajOnLine::SauverHistorique() { return m_service.sauverHistorique(); }

void TMajOnLine::AfficherHistorique() { Form_Log()->exec(); }

void TMajOnLine::CocherTout() { Form_Download()->CocherLignes(int(Entrees().size())); }

// ---------------------------------------------------------------------------
// Recherche et téléchargement, conduits par le service

// La recherche et le téléchargement remplissent la liste de la fenêtre de mise à jour : elle existe dès lors.
bool TMajOnLine::RechercherMisesAJour()
{
    Form_Download();
    // La case « Ne pas tenir compte des téléchargements déjà effectués » n'existe qu'avec sa fenêtre.
    m_service.ignorerDejaTelecharges(m_Form_Log && m_Form_Log->IgnorerTelechargementsDejaEffectues());
    return m_service.rechercherMisesAJour();
}

void TMajOnLine::AnnulerTelechargement() { m_service.annulerTelechargement(); }

bool TMajOnLine::TelechargerMisesAJour()
{
    Form_Download();
    const noyau::MiseAJourEnLigne::ResultatTelechargement resultat = m_service.telechargerMisesAJour();
    if (resultat.fermer) {
        Form_Download()->close();
        // Traitée une fois la fenêtre modale fermée : le tableau de bord se ferme par ses étapes habituelles.
        if (m_owner)
            QMetaObject::invokeMethod(m_owner, "close", Qt::QueuedConnection);
    }
    return resultat.reussi;
}
