// Attente bornée d'un serveur que le tableau de bord vient de lancer : il doit répondre sur son port
// de 127.0.0.1 ; sinon une boîte dit ce que l'on sait (occupant du port, fin du script, dernières
// lignes du journal d'erreurs), car le script, lui, ne dit rien au tableau de bord.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace noyau {

struct ServeurAttendu {
    QString serveur;                 // « serveur Web », « serveur d'impression »
    QString port;                    // texte du réglage ; un texte qui n'est pas un port n'est pas attendu
    QString script;                  // nom du script qui l'a lancé
    std::int64_t processus = 0;      // processus de ce script, 0 s'il est inconnu
    std::int64_t occupantAvant = 0;  // processus qui tenait déjà le port avant le lancement, 0 sinon
    QString journal;                 // journal d'erreurs (chemin joint), vide s'il n'y en a pas
    QString suite;                   // dernière phrase de la boîte, vide s'il n'y en a pas
};

// Attente au-delà de la première réponse manquée, par pas de 500 ms de l'horloge.
inline constexpr int AttenteServeurMs = 20000;

// Vrai si le serveur répond, aussitôt (rien d'autre ne se passe) ou pendant l'attente ; `patienter`
// reçoit le texte à montrer (« Démarrage du serveur Web… ») avant la première demi-seconde. Faux
// après la boîte d'avertissement. Un programme qui tenait le port avant le lancement et le tient
// encore est nommé aussitôt, sans attente : le serveur ne peut pas l'avoir pris.
bool attendreServeur(const ServeurAttendu& serveur, const std::function<void(const QString&)>& patienter);

}  // namespace noyau
