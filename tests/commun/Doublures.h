// Doublures des services : dialogues scriptés, horloge virtuelle, shell factice.
#pragma once

#include "noyau/commun/Services.h"
#include "plateforme/Plateforme.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>

// Enregistre chaque boîte et répond depuis une file ; une boîte inattendue fait échouer le test.
class DialoguesScriptes : public noyau::Dialogues {
public:
    struct Boite {
        noyau::TypeBoite type;
        noyau::Boutons boutons;
        QString texte;
    };
    struct Dialogue {
        bool enregistrement;
        noyau::DemandeFichier demande;
    };

    DialoguesScriptes();
    ~DialoguesScriptes() override;

    void repondre(noyau::Reponse reponse) { m_reponses.enqueue(reponse); }
    void choisirFichier(const QString& chemin) { m_fichiers.enqueue(chemin); }  // vide : annuler
    // Réponse OK implicite aux boîtes à bouton OK (sinon, il faut la mettre en file).
    void accepterOkSansFile(bool oui) { m_okImplicite = oui; }
    // Action lancée à l'affichage d'une boîte (avant la réponse).
    void aLAffichage(std::function<void(const Boite&)> action) { m_action = std::move(action); }

    noyau::Reponse message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte) override;
    QString choisirFichierAOuvrir(const noyau::DemandeFichier& demande) override;
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier& demande) override;

    QList<Boite> boites;
    QList<Dialogue> dialogues;
    QStringList textes() const;

private:
    QString fichierSuivant(bool enregistrement, const noyau::DemandeFichier& demande);

    QQueue<noyau::Reponse> m_reponses;
    QQueue<QString> m_fichiers;
    bool m_okImplicite = true;
    std::function<void(const Boite&)> m_action;
};

// Horloge qui n'attend pas : elle note les attentes, avance un temps virtuel et pompe l'interface.
// Ses minuteries (apres) ne partent que quand le test fait passer le temps (avancer).
class HorlogeVirtuelle : public noyau::Horloge {
public:
    HorlogeVirtuelle();
    ~HorlogeVirtuelle() override;

    void dormir(int millisecondes) override;
    void pomper() override;
    quint64 apres(int millisecondes, QObject* contexte, std::function<void()> fonction) override;
    void annuler(quint64 numero) override;

    // Fait passer `millisecondes` de temps virtuel : chaque minuterie échue part à son instant,
    // dans l'ordre, suivie d'un pompage.
    void avancer(qint64 millisecondes);
    // Fait passer le temps d'une minuterie à la suivante tant que `continuer` est vrai et qu'il en
    // reste (dix minutes virtuelles au plus).
    void avancerTantQue(const std::function<bool()>& continuer);
    bool minuterieEnAttente() const { return !m_minuteries.isEmpty(); }
    QList<int> minuteries;                         // chaque délai demandé à apres

    qint64 maintenant() const { return m_temps; }  // millisecondes virtuelles écoulées
    // Date de départ (l'heure réelle à la création, sauf si le test en choisit une) plus le temps virtuel.
    QDateTime maintenantUtc() const override { return dateDeDepart.addMSecs(m_temps); }
    QDateTime dateDeDepart = QDateTime::currentDateTimeUtc();
    QList<int> attentes;                           // chaque attente demandée
    int pompages = 0;
    std::function<void()> aChaquePompage;          // regard du test sur l'interface à chaque pompage

private:
    struct Minuterie {
        qint64 echeance;
        quint64 numero;
        QPointer<QObject> contexte;
        std::function<void()> fonction;
    };
    // Part la première minuterie échue au plus tard à `limite` ; faux s'il n'y en a pas.
    bool partirAvant(qint64 limite);

    qint64 m_temps = 0;
    quint64 m_dernier = 0;
    QList<Minuterie> m_minuteries;
};

// Shell factice : note chaque appel et rend le résultat choisi.
class ShellFactice : public plateforme::Shell {
public:
    struct Appel {
        std::string fichier;
        std::string parametres;
        plateforme::ModeAffichage mode;
        qint64 instant;  // temps de l'horloge virtuelle, si elle est en place
    };

    explicit ShellFactice(const HorlogeVirtuelle* horloge = nullptr);
    ~ShellFactice() override;

    std::intptr_t executer(const std::string& fichier, const std::string& parametres,
                           plateforme::ModeAffichage mode, std::int64_t* processus) override;
    plateforme::FinProcessus finProcessus(std::int64_t processus) override;
    void retenirConsoleServeur(std::int64_t processus) override;
    bool consoleServeurOuverte() override;
    bool fermerConsoleServeur() override;
    std::optional<plateforme::OccupantPort> occupantPort(std::uint16_t port) override;

    // Résultat rendu pour un fichier dont le nom se termine par `fin` (42 par défaut).
    void resultatPour(const std::string& fin, std::intptr_t resultat);
    // Occupant rendu pour un port (libre par défaut).
    void occuperPort(std::uint16_t port, const plateforme::OccupantPort& occupant) { m_occupants[port] = occupant; }
    // Fin rendue pour le processus du fichier dont le nom se termine par `fin` (inconnue par défaut).
    void finPour(const std::string& fin, const plateforme::FinProcessus& etat) { m_fins.append({fin, etat}); }
    // Échec (2, fichier introuvable) quand le fichier désigné n'existe pas sur le disque (une adresse est toujours ouverte).
    void echecSiAbsent(bool oui) { m_echecSiAbsent = oui; }

    QList<Appel> appels;
    QList<std::int64_t> consolesRetenues;
    QList<std::uint16_t> portsVerifies;
    int consolesOuvertes = 0;
    int fermetures = 0;

private:
    const HorlogeVirtuelle* m_horloge;
    QList<QPair<std::string, std::intptr_t>> m_resultats;
    bool m_echecSiAbsent = false;
    QMap<std::uint16_t, plateforme::OccupantPort> m_occupants;
    QList<QPair<std::string, plateforme::FinProcessus>> m_fins;
};

// Réglages des tests de la mise à jour en ligne, pour tout l'exécutable : textes en français, serveur
// figé arrêté au bout d'une seconde (60 s en production), listes non signées sauf dans les tests de
// signature, qui choisissent leur clé.
void reglerTestsDeMiseAJour();
