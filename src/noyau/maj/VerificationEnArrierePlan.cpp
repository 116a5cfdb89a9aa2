#include "noyau/maj/VerificationEnArrierePlan.h"

#include "noyau/commun/Services.h"
#include "noyau/maj/HistoriqueTelechargements.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/reglages/Reglages.h"

#include <QEvent>
#include <QThread>

namespace noyau {

namespace {

// Levée par le rappel de progression d'un téléchargement : libcurl s'arrête puis elle remonte.
struct Annulee {};

// Pas de pompage ici : ce fil n'est pas celui de l'interface.
class SuiviAnnulable : public SuiviMiseAJour {
public:
    explicit SuiviAnnulable(const std::atomic<bool>& annulee) : m_annulee(annulee) {}
    void progression(const EtatProgression&) override
    {
        if (m_annulee)
            throw Annulee();
    }

private:
    const std::atomic<bool>& m_annulee;
};

}  // namespace

struct VerificationEnArrierePlan::Issue {
    AnnonceMiseAJour annonce;
    HistoriqueTelechargements historique;
    std::exception_ptr erreur;
};

class VerificationEnArrierePlan::FiltreFermeture : public QObject {
public:
    explicit FiltreFermeture(VerificationEnArrierePlan& verification) : m_verification(verification) {}
    bool eventFilter(QObject*, QEvent* evenement) override
    {
        // Les étapes de fermeture n'attendent pas la vérification.
        if (evenement->type() == QEvent::Close)
            m_verification.annuler();
        return false;
    }

private:
    VerificationEnArrierePlan& m_verification;
};

VerificationEnArrierePlan::VerificationEnArrierePlan(Fin fin) : m_fin(std::move(fin)) {}

VerificationEnArrierePlan::~VerificationEnArrierePlan()
{
    annuler();
    if (m_fil)
        m_fil->wait();
}

void VerificationEnArrierePlan::lancer(MiseAJourEnLigne& service, const Reglages& reglages, QObject* proprietaire)
{
    if (m_enCours)
        return;
    // Une vérification annulée dont le fil n'a pas encore vu l'annulation.
    if (m_fil)
        m_fil->wait();
    m_service = &service;
    m_enCours = true;
    m_annulee = std::make_shared<std::atomic<bool>>(false);
    if (proprietaire && !m_filtre) {
        m_filtre = std::make_unique<FiltreFermeture>(*this);
        proprietaire->installEventFilter(m_filtre.get());
    }
    // Tout ce que le fil lit est copié ici : il ne touche ni aux réglages ni à l'horloge de l'interface.
    const MiseAJourEnLigne::LimitesDemarrage limites = service.limitesDemarrage();
    const QDateTime maintenant = horloge().maintenantUtc();
    auto travail = [this, annulee = m_annulee, limites, maintenant, copie = reglages]() mutable {
        auto issue = std::make_shared<Issue>();
        MiseAJourEnLigne serviceDuFil;
        serviceDuFil.definirLimitesDemarrage(limites);
        SuiviAnnulable suivi(*annulee);
        serviceDuFil.definirSuivi(&suivi);
        try {
            issue->annonce = VerifierMAJAuDemarrage(serviceDuFil, copie, maintenant);
        } catch (const Annulee&) {
            EffacerFichiersDeLaVerification();
            return;
        } catch (...) {
            issue->erreur = std::current_exception();
        }
        issue->historique = serviceDuFil.historique();
        QMetaObject::invokeMethod(&m_contexte, [this, issue] { finir(issue); }, Qt::QueuedConnection);
    };
#ifdef Q_OS_WIN
    // Sous Wine, une résolution de nom que libcurl laisse en cours sur un fil abandonné empêche le
    // processus de finir : la vérification y reste sur le fil de la fenêtre, comme avant.
    travail();
#else
    m_fil.reset(QThread::create(std::move(travail)));
    m_fil->start();
#endif
}

void VerificationEnArrierePlan::annuler()
{
    if (m_annulee)
        *m_annulee = true;
    m_enCours = false;
}

void VerificationEnArrierePlan::finir(const std::shared_ptr<Issue>& issue)
{
    // Le fil a tout remis : il ne fait plus que se terminer.
    if (m_fil) {
        m_fil->wait();
        m_fil.reset();
    }
    if (!m_enCours)
        return;
    m_enCours = false;
    // Les lectures de la vérification entrent dans l'historique, dans leur ordre.
    const HistoriqueTelechargements& historique = issue->historique;
    for (qsizetype i = historique.nombre() - 1; i >= 0; --i)
        m_service->ajouterAHistorique(historique.lignes().at(i), historique.raison(i));
    m_fin(issue->annonce, issue->erreur);
}

}  // namespace noyau
