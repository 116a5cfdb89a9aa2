// Serveur HTTP de test sur 127.0.0.1 (port libre) : fichiers servis et pannes à la demande.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Démarre à la construction, s'arrête à la destruction. Les réponses se règlent par chemin
// (« /maj/FICHIERS.INI ») et peuvent changer pendant que le serveur tourne ; un chemin
// non réglé répond 404.
class ServeurHttpTest {
public:
    ServeurHttpTest();
    ~ServeurHttpTest();
    ServeurHttpTest(const ServeurHttpTest&) = delete;
    ServeurHttpTest& operator=(const ServeurHttpTest&) = delete;

    int port() const;
    // « http://127.0.0.1:port » suivi de `chemin`.
    QString adresse(const QString& chemin = QString()) const;

    // 200 avec ces octets et leur longueur.
    void servir(const QString& chemin, const QByteArray& contenu);
    // 200 en transfert par morceaux, sans longueur annoncée.
    void servirParMorceaux(const QString& chemin, const QByteArray& contenu);
    // Ce statut (404, 500...) avec une petite page d'erreur.
    void repondreStatut(const QString& chemin, int statut);
    // Annonce la longueur de `contenu`, en envoie `octets` puis coupe la connexion.
    void couperApres(const QString& chemin, const QByteArray& contenu, qint64 octets);
    // Annonce la longueur de `contenu`, en envoie `octets` puis n'envoie plus rien
    // jusqu'à l'arrêt du serveur.
    void figerApres(const QString& chemin, const QByteArray& contenu, qint64 octets);
    // Reçoit la demande et ne répond rien jusqu'à l'arrêt du serveur.
    void seTaire(const QString& chemin);
    // Annonce la longueur de `contenu` et en envoie un octet toutes les `intervalleMs` millisecondes.
    void servirGoutteAGoutte(const QString& chemin, const QByteArray& contenu, int intervalleMs);
    // Redirection (302) vers `cible`, adresse complète ou chemin du serveur.
    void rediriger(const QString& chemin, const QString& cible);
    // Fichier doté d'un validateur (ETag, fort ou « W/... », et/ou Last-Modified). Avec `plages`,
    // « Range: bytes=N- » reçoit la suite (206) si If-Range manque ou vaut le validateur, et sinon
    // le fichier entier (200) ; sans `plages`, toujours le fichier entier. `coupure` >= 0 : une
    // réponse sans plage annonce tout le fichier et coupe la connexion après ce nombre d'octets,
    // ou, avec `figer`, n'envoie plus rien jusqu'à l'arrêt du serveur.
    struct Validation {
        QByteArray etag;
        QByteArray dateModification;
        bool plages = true;
        qint64 coupure = -1;
        bool figer = false;
    };
    void servirValide(const QString& chemin, const QByteArray& contenu, const Validation& validation);
    // Chemins demandés depuis le démarrage ou le dernier oubli, dans l'ordre d'arrivée.
    QStringList requetes() const;
    // Même journal avec les en-têtes de reprise (vides s'ils manquent).
    struct Requete {
        QString chemin;
        QByteArray plage;     // Range
        QByteArray siPlage;   // If-Range
        int portClient = 0;   // port du client : une connexion par port
    };
    QList<Requete> journal() const;
    // Connexions TCP sur lesquelles les requêtes du journal sont arrivées.
    int connexions() const;
    void oublierRequetes();

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};
