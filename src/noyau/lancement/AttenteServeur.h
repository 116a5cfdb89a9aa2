// Attente bornée d'un serveur que le tableau de bord vient de lancer, puis surveillance tant qu'il
// tourne : il doit répondre sur son port de 127.0.0.1 ; sinon un texte dit ce que l'on sait
// (occupant du port, fin du script, dernières lignes du journal d'erreurs), car le script, lui, ne
// dit rien au tableau de bord. Rien ne dort : les sondages partent des minuteries de l'horloge.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

namespace noyau {

struct ServeurAttendu {
    QString serveur;                 // « serveur Web », « serveur d'impression »
    QString port;                    // texte du réglage ; un texte qui n'est pas un port n'est pas attendu
    QString script;                  // nom du script qui l'a lancé
    std::int64_t processus = 0;      // processus de ce script, 0 s'il est inconnu
    std::int64_t occupantAvant = 0;  // processus qui tenait déjà le port avant le lancement, 0 sinon
    QString journal;                 // journal d'erreurs (chemin joint), vide s'il n'y en a pas
    QString suite;                   // dernière phrase de l'avis d'un serveur muet, vide s'il n'y en a pas
};

// Attente au-delà de la première réponse manquée, par pas de 500 ms de l'horloge.
inline constexpr int AttenteServeurMs = 20000;
// Surveillance : un sondage par seconde ; deux réponses manquées de suite font l'avis.
inline constexpr int PasSurveillanceMs = 1000;

class AttenteServeur {
public:
    using Texte = std::function<void(const QString&)>;

    explicit AttenteServeur(QObject* contexte);
    ~AttenteServeur();

    // `patienter` reçoit le texte à montrer (« Démarrage du serveur Web… ») avant la première
    // demi-seconde ; `pret` reçoit, à la fin de l'attente, un texte vide si le serveur répond,
    // sinon l'avis à montrer. Un programme qui tenait le port avant le lancement et le tient encore
    // est nommé aussitôt, sans attente : le serveur ne peut pas l'avoir pris. Un serveur qui a
    // répondu est ensuite surveillé : `arrete` reçoit, une seule fois, l'avis du serveur qui ne
    // répond plus (sauf si le tableau de bord a fermé une de ses consoles entre-temps).
    void commencer(const ServeurAttendu& serveur, Texte patienter, Texte pret, Texte arrete);
    // Fin de l'attente ou de la surveillance, sans rien dire.
    void arreter();
    bool enAttente() const { return m_etat == Etat::Attente; }

private:
    enum class Etat { Repos, Attente, Surveillance };
    void sonderAttente();
    void sonderSurveillance();
    void planifier(int millisecondes, void (AttenteServeur::*etape)());

    QObject* m_contexte;
    Etat m_etat = Etat::Repos;
    ServeurAttendu m_serveur;
    std::uint16_t m_port = 0;
    int m_attendu = 0;
    int m_manques = 0;
    int m_fermeturesAuDebut = 0;
    quint64 m_minuterie = 0;
    Texte m_pret;
    Texte m_arrete;
};

}  // namespace noyau
