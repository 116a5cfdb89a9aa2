// Vérification des mises à jour au démarrage sur un fil à part : le tableau de bord reste utilisable
// pendant ses téléchargements, dans les mêmes bornes, et son issue revient sur le fil de l'interface.
#pragma once

#include "noyau/maj/VerificationAuDemarrage.h"

#include <QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QThread;

namespace noyau {

class MiseAJourEnLigne;
struct Reglages;

class VerificationEnArrierePlan {
public:
    // Appelée sur le fil de l'interface quand la vérification s'achève, jamais après une annulation ;
    // `erreur` : l'échec d'une opération de fichier qui l'a arrêtée (nul sinon).
    using Fin = std::function<void(const AnnonceMiseAJour& annonce, std::exception_ptr erreur)>;

    explicit VerificationEnArrierePlan(Fin fin);
    // Annule, puis attend la fin du fil : au plus le prochain rappel de progression de libcurl.
    ~VerificationEnArrierePlan();
    VerificationEnArrierePlan(const VerificationEnArrierePlan&) = delete;
    VerificationEnArrierePlan& operator=(const VerificationEnArrierePlan&) = delete;

    // Lance la vérification avec un service à elle, bornée par les limites du démarrage de
    // `service`, qui reçoit à la fin ses lignes d'historique. La fermeture de `proprietaire`
    // (la fenêtre) l'annule aussitôt.
    void lancer(MiseAJourEnLigne& service, const Reglages& reglages, QObject* proprietaire);
    bool enCours() const { return m_enCours; }
    // Plus rien n'est demandé ni annoncé ; le fil s'arrête au prochain rappel de progression.
    void annuler();

private:
    struct Issue;
    class FiltreFermeture;
    void finir(const std::shared_ptr<Issue>& issue);

    Fin m_fin;
    MiseAJourEnLigne* m_service = nullptr;
    std::unique_ptr<QThread> m_fil;
    std::shared_ptr<std::atomic<bool>> m_annulee;
    bool m_enCours = false;
    QObject m_contexte;  // sur le fil de l'interface : l'issue y est remise, jamais après la destruction
    std::unique_ptr<QObject> m_filtre;
};

}  // namespace noyau
