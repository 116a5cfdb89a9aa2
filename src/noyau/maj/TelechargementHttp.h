// Téléchargement bloquant d'une adresse http ou https dans un fichier local, avec progression.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace noyau {

class CiblesConnues;

class TelechargementHttp {
public:
    // Réglages de temps : un serveur qui envoie goutte à goutte ne peut faire durer un
    // téléchargement sans fin.
    struct Delais {
        int connexionMs = 20000;   // établissement de la connexion
        int blocageSecondes = 30;  // moins de vitesseMinimale octets par seconde pendant ce temps : échec
        int intervalleProgressionMs = 50;  // au plus un appel de progression par intervalle
        int totalMs = 0;  // durée totale maximale d'une requête, 0 : sans limite
        int vitesseMinimale = 1024;  // octets par seconde
        // Fichier de taille connue (taille attendue, sinon taille maximale) : durée totale bornée à
        // dureeDeBaseMs + taille / debitMoyenMinimal, même sans totalMs. 0 : pas de cette borne.
        int dureeDeBaseMs = 120000;
        int debitMoyenMinimal = 2048;  // octets par seconde
    };

    // Octets du fichier obtenus jusqu'ici (y compris ceux d'une reprise), taille du fichier entier
    // d'après le serveur (-1 si inconnue).
    // Appelée sur le fil appelant ; elle peut pomper l'interface.
    using Progression = std::function<void(qint64 recus, qint64 total)>;

    // Une demande de fichier ; `delais`, s'il est donné, remplace ceux de l'objet pour elle seule.
    struct Demande {
        QString adresse;
        QString cheminLocal;
        QString tailleAttendue;
        QString sha256Attendu;
        qint64 tailleMaximale = -1;
        std::optional<Delais> delais;
        // Faux : le fichier est mis en place sans attendre le disque ; l'appelant met sur le disque
        // l'ensemble reçu en une fois, avant ce qui en dépend (le marqueur de l'installation).
        bool durable = true;
        // Noms déjà lus du dossier de `cheminLocal`, gardés par l'appelant le temps d'une série de
        // fichiers : un nom nouveau n'y fait pas relire tout le dossier. nullptr : chemin résolu seul.
        CiblesConnues* cibles = nullptr;
    };

    TelechargementHttp();  // délais par défaut du processus
    explicit TelechargementHttp(const Delais& delais);
    ~TelechargementHttp();
    TelechargementHttp(TelechargementHttp&&) noexcept;
    TelechargementHttp& operator=(TelechargementHttp&&) noexcept;

    // Délais des téléchargements construits sans délais explicites.
    static Delais delaisParDefaut();
    static void definirDelaisParDefaut(const Delais& delais);

    // Durée totale permise à un fichier de `taille` octets (-1 : inconnue), en ms ; 0 : sans limite.
    static qint64 dureeTotale(const Delais& delais, qint64 taille);

    // Télécharge `adresse` (http ou https seulement, 5 redirections au plus) dans `cheminLocal`,
    // chemin joint à la manière de Windows. `tailleAttendue` est vérifiée quand c'est un entier
    // décimal (sinon ignorée) ; `sha256Attendu`, empreinte hexadécimale, quand il n'est pas vide.
    // Le fichier n'est remplacé qu'une fois reçu en entier et vérifié : après un échec, l'ancien
    // fichier reste intact et raison() dit pourquoi.
    // Reprise : un transfert coupé laisse « cheminLocal.partiel » (et son validateur dans
    // « cheminLocal.partiel.valideur ») quand la suite pourra être vérifiée, c'est-à-dire si le serveur
    // a donné un ETag fort, ou un Last-Modified et que `tailleAttendue` est connue. Le téléchargement
    // suivant de la même adresse demande alors la suite (Range gardé par If-Range) ; taille et empreinte
    // portent sur le fichier entier. Tout autre échec ne laisse aucun fichier temporaire.
    // Une exception levée par `progression` arrête le téléchargement puis est relancée.
    // `tailleMaximale` (>= 0) borne un fichier dont la taille n'est pas annoncée par la liste :
    // un serveur ne peut alors remplir le disque.
    // Les téléchargements successifs d'un même objet gardent leur connexion au serveur.
    bool telecharger(const QString& adresse, const QString& cheminLocal, const QString& tailleAttendue,
                     const QString& sha256Attendu, const Progression& progression, qint64 tailleMaximale = -1);
    bool telecharger(const Demande& demande, const Progression& progression);

    // Raison du dernier échec, en français ; vide après une réussite.
    QString raison() const;

    // Tant que `*demande` est vrai, un téléchargement en cours s'arrête (en gardant le fichier partiel
    // d'une reprise possible) et le suivant échoue aussitôt ; nullptr : aucune annulation.
    void definirAnnulation(const bool* demande) { m_annulation = demande; }
    // Vrai si le dernier échec vient d'une annulation.
    bool annule() const { return m_annule; }
    // Vrai si le dernier échec vient d'un fichier plus grand que la taille maximale.
    bool tropGrand() const { return m_tropGrand; }
    // Adresse IP du serveur qui a envoyé la dernière réponse (après les redirections) ; vide si
    // aucune connexion n'a été établie.
    QString adresseConnectee() const { return m_adresseConnectee; }
    // Adresse demandée en dernier, au bout des redirections.
    QString adresseFinale() const { return m_adresseFinale; }

private:
    struct Poignee;
    bool transferer(const Demande& demande, const Progression& progression);

    std::unique_ptr<Poignee> m_poignee;  // gardée d'un téléchargement à l'autre, avec ses connexions
    Delais m_delais;
    QString m_adresseConnectee;
    QString m_adresseFinale;
    QString m_raison;
    const bool* m_annulation = nullptr;
    bool m_annule = false;
    bool m_tropGrand = false;
};

}  // namespace noyau
