// La séquence « Démarrer » et le mode manuel : ports vérifiés avant tout lancement, scripts des
// phases (configuration, serveurs, serveur d'impression retardé), attentes entre elles, attente
// bornée des serveurs lancés, adresse ouverte dans le navigateur, consoles et sessions à la fermeture.
// Ce que la séquence montre passe par la légende de « Démarrer » et par noyau::dialogues().
#pragma once

#include "noyau/lancement/Lancement.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace noyau {

struct Reglages;

class SequenceDeLancement {
public:
    // Texte à montrer sur « Démarrer ».
    using Legende = std::function<void(const QString&)>;

    // `reglages` est relu à chaque étape : la fenêtre le tient à jour de ce qu'elle montre.
    SequenceDeLancement(const Reglages& reglages, Legende legende);

    // Un port des serveurs déjà pris est nommé ; faux si l'utilisateur ne poursuit pas.
    bool PortsDesServeursLibres(bool avecServeurImpression);

    // Phase 1 : le script de configuration du serveur. Faux, légende d'erreur, s'il n'est pas lancé.
    bool ConfigurerServeur();
    void AttendreEntreEtapes1et2();
    // Phase 2 : le serveur Web et, s'il ne démarre pas en retard, le serveur d'impression.
    bool LancerServeurs();
    void AttendreEntreEtapes2et3();
    // Délai du serveur d'impression retardé, en millisecondes.
    int DelaiServeurImpressionEnRetard() const;
    // Le serveur d'impression retardé ; faux, légende d'erreur, s'il n'est pas lancé.
    bool LancerServeurTomcat();

    // Attente bornée du serveur lancé, son texte sur la légende ; une boîte dit ce que l'on sait
    // s'il ne répond pas. Le serveur d'impression n'est attendu que s'il y en a un.
    void AttendreServeurWeb();
    void AttendreServeurImpression();

    // Phase 3 : l'adresse de l'application (« localhost » remplacé par 127.0.0.1 si l'option le veut)
    // ouverte par Internet Explorer si l'option le demande, sinon par le navigateur par défaut.
    // Vrai si Internet Explorer a été lancé.
    bool OuvrirApplication();
    QString AdresseApplication() const;

    // Mode manuel : le script de configuration, puis le serveur Web avec sa console en pause
    // (faux si un port pris arrête le lancement).
    void ConfigurerManuellement();
    bool LancerServeurManuellement();

private:
    // Lance un script par le shell ; boîte avec son chemin complet s'il n'est pas lancé.
    bool ExecuterScript(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus = nullptr);
    void AttendreEntrePhases(const QString& delai, const QString& legende);
    Affichage ModeFenetreServeurWeb() const;
    Affichage ModeFenetreServeurTomcat() const;

    const Reglages& m_reglages;
    Legende m_legende;
    // Processus des derniers scripts serveurs lancés, et occupants des ports avant le lancement.
    std::int64_t m_scriptServeurWeb = 0;
    std::int64_t m_scriptServeurImpression = 0;
    std::int64_t m_occupantPortWeb = 0;
    std::int64_t m_occupantPortImpression = 0;
};

// À la fermeture du tableau de bord : les consoles des serveurs que ses scripts ont lancés, si
// l'option le demande (deux passages à 3 s d'écart), puis les sessions web (« sess_* ») si la purge
// est en marche ; un dossier des sessions absent est signalé.
void FermerServeursEtSessions(const Reglages& reglages);

}  // namespace noyau
