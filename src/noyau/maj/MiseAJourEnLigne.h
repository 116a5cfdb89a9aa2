// Protocole de la mise à jour en ligne, sans fenêtre : recherche (URLMAJ.INI, fichier de description,
// listes, entrées), téléchargement des entrées choisies avec progression, historique des téléchargements.
// Ce qu'il y a à montrer passe par un SuiviMiseAJour ; les boîtes de message par noyau::dialogues().
#pragma once

#include "noyau/fichiers/CiblesConnues.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/HistoriqueTelechargements.h"
#include "noyau/maj/SuiviMiseAJour.h"
#include "noyau/maj/TUnEnregistrement.h"
#include "noyau/maj/TelechargementHttp.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace noyau {

// Bornes d'un fichier de description, dont la liste ne donne pas la taille : sa taille maximale, qui
// borne aussi la durée de sa réception, et la taille que donne la publication signée (-1 : aucune),
// qui borne cette durée de plus près.
struct BornesDescription {
    // Un fichier de description fait quelques Ko : deux minutes et demie au plus à 2 Ko/s.
    qint64 tailleMaximale = 64 * 1024;
    qint64 taillePubliee = -1;
    // Le fichier du logiciel n'est pas lu : il n'a pas à être signé.
    bool aSigner = true;
};

class MiseAJourEnLigne {
public:
    // Paramètres donnés par le tableau de bord, textes courts.
    struct Parametres {
        QString URLDeTelechargement;
        QString FichierEnLigne;
        QString CheminLocal;
        QString VersionLogiciel;
        QString NomDuFichierLog;
        // VERSION/VersionInstallee : plancher des versions qu'une publication signée peut apporter.
        QString VersionInstallee;
    };

    // Bornes de la vérification au démarrage : chaque fichier a sa durée maximale, comptée depuis
    // sa demande, et l'ensemble une échéance fixée au début de la vérification.
    struct LimitesDemarrage {
        int parFichierMs = 10000;
        // Une seconde de marge sous les 25 s : la fenêtre d'attente doit encore être fermée.
        int totalMs = 24000;
    };

    // Tant qu'elle existe, les téléchargements sont bornés par les limites du démarrage.
    class Borne {
    public:
        explicit Borne(MiseAJourEnLigne& service);
        ~Borne();
        Borne(const Borne&) = delete;
        Borne& operator=(const Borne&) = delete;

    private:
        MiseAJourEnLigne& m_service;
    };

    // Issue d'un téléchargement des entrées choisies.
    struct ResultatTelechargement {
        bool reussi = true;
        bool fermer = false;  // tout est arrivé : le programme se ferme pour installer au démarrage
    };

    MiseAJourEnLigne();

    Parametres& parametres() { return m_parametres; }
    const Parametres& parametres() const { return m_parametres; }

    // nullptr : rien n'est montré (l'interface est seulement pompée pendant les téléchargements).
    void definirSuivi(SuiviMiseAJour* suivi);
    // Appelée après chaque changement de l'historique.
    void surHistoriqueModifie(std::function<void()> rappel);
    // Case « Ne pas tenir compte des téléchargements déjà effectués ».
    void ignorerDejaTelecharges(bool oui) { m_ignorerDejaTelecharges = oui; }

    void definirLimitesDemarrage(const LimitesDemarrage& limites) { m_limites = limites; }
    const LimitesDemarrage& limitesDemarrage() const { return m_limites; }

    const QList<TUnEnregistrement>& entrees() const { return m_entrees; }
    const QString& lienServeur() const { return m_lienServeur; }

    // Historique : la ligne la plus récente en tête.
    const HistoriqueTelechargements& historique() const { return m_historique; }
    // `raison` : pourquoi le téléchargement a échoué, montrée au survol de la ligne.
    void ajouterAHistorique(const HistoriqueTelechargements::Ligne& ligne, const QString& raison = QString());
    void viderHistorique();
    // Lit le fichier d'historique une seule fois par exécution, ses lignes après celles déjà notées.
    void chargerHistorique();
    // Écrit l'historique dans son fichier quand le dossier de téléchargement existe (vrai sinon).
    bool sauverHistorique() const;

    // Télécharge base/nom vers `cheminLocal` (relatif : au dossier de l'application) et note le
    // résultat en tête de l'historique, sauf pour le fichier de description de la recherche.
    // Une taille « - » désigne un fichier de description. `taille` est vérifiée quand c'est un
    // entier, `sha256` quand il n'est pas vide.
    bool telechargerFichier(const QString& base, const QString& nom, const QString& cheminLocal, const QString& version,
                            const QString& taille, const QString& sha256 = QString());
    // Comme telechargerFichier pour la liste des fichiers de `description` : bornée comme à la
    // recherche (taille maximale des listes, taille que donne la publication signée).
    bool telechargerListeFichiers(const QString& base, const DescriptionMaj& description, const QString& cheminLocal);
    // Raison du dernier échec de telechargerFichier.
    const QString& raison() const { return m_raison; }
    // Oublie le refus d'un fichier pour sa signature : celui qui suit (recherche des serveurs) sera
    // montré par la recherche si aucun serveur ne donne URLMAJ.INI.
    void oublierRefus() { m_refusSignature.clear(); }

    bool verifierDossierLocal();
    bool rechercherMisesAJour();
    bool retirerDejaTelecharges();
    bool dejaTelecharge(const TUnEnregistrement& entree) const;
    // Résumé de la sélection ; rend le nombre d'entrées choisies, ou leur taille totale avec 1.
    qint64 compterSelection(int mode);

    ResultatTelechargement telechargerMisesAJour();
    // Fenêtre fermée pendant telechargerMisesAJour : le fichier en cours s'arrête (sa partie reçue est
    // gardée pour une reprise quand le serveur le permet), les suivants ne sont pas demandés.
    void annulerTelechargement();
    // Octets reçus du fichier en cours.
    void progressionTelechargement(qint64 recus);

private:
    QString dossierLocal() const;  // CheminLocal suivi d'une barre oblique inverse
    // Comme telechargerFichier, l'historique notant `cheminNote` (le nom définitif d'un fichier reçu
    // sous un nom d'attente).
    bool telechargerVers(const QString& base, const QString& nom, const QString& cheminLocal, const QString& cheminNote,
                         const QString& version, const QString& taille, const QString& sha256,
                         const BornesDescription& bornes = {}, bool durable = true);
    bool rechercher();
    bool proposerLesEntrees(const DescriptionMaj& description, bool fichiersRecus, bool resultat, QStringList refus);
    bool dejaRecu(const TUnEnregistrement& entree) const;
    // Message d'un fichier de description qui n'est pas arrivé (dernier téléchargement) ; `limite` : sa taille maximale.
    QString raisonNonRecu(const QString& nom, qint64 limite) const;
    // Rend vide si la publication reçue sous les noms d'attente est acceptée, sinon le message.
    QString refusDeLaPublication(const DescriptionMaj& description, bool fichiersRecus, bool dossiersRecus) const;
    // Met le jeu reçu sous les noms d'attente à la place des copies gardées ; faux si un renommage échoue.
    bool remplacerLeJeu(const DescriptionMaj& description);
    void effacerAttentes(const DescriptionMaj& description) const;
    bool recevoirDescription(const QString& adresse, const QString& chemin, const BornesDescription& bornes);
    // `taillePubliee` (>= 0) : la durée permise est celle d'un fichier de cette taille.
    // `durable` faux : voir TelechargementHttp::Demande.
    bool transferer(const QString& adresse, const QString& chemin, const QString& taille, const QString& sha256,
                    qint64 tailleMaximale, qint64 taillePubliee = -1, bool durable = true);

    Parametres m_parametres;
    SuiviMiseAJour m_suiviMuet;
    SuiviMiseAJour* m_suivi = &m_suiviMuet;
    std::function<void()> m_historiqueModifie;
    bool m_ignorerDejaTelecharges = false;
    TelechargementHttp m_ActionTelechargement;
    // Noms des dossiers de destination, lus une fois le temps d'un téléchargement des entrées choisies.
    std::optional<CiblesConnues> m_cibles;
    QString m_raison;
    LimitesDemarrage m_limites;
    std::optional<QDeadlineTimer> m_echeance;  // présente pendant la vérification au démarrage
    QString m_refusSignature;      // message du premier fichier refusé pour sa signature
    bool m_nonSigneNote = false;   // l'historique a déjà dit que les listes ne sont pas signées
    bool m_telechargementsEnCours = false;
    bool m_annulation = false;

    HistoriqueTelechargements m_historique;
    bool m_historiqueLu = false;
    QString m_lienServeur;
    QList<TUnEnregistrement> m_entrees;
    // Sections de la liste que la recherche n'a pas proposées (version minimale) ou a retirées (déjà
    // téléchargées) : notées dans la sélection, l'installation ne les attend pas.
    QStringList m_laissees;
    // La recherche a remplacé une installation en attente (son marqueur était là).
    bool m_remplaceUneAttente = false;
    // Sommes de tailles sur 64 bits : 1 000 entrées de 2 Go ne doivent pas déborder.
    qint64 m_TotalATelecharger = 0;
    qint64 m_OctetsTermines = 0;
    int m_NombreFichiersTraites = 0;
    int m_NombreFichiersSelectionnes = 0;
    QString m_FichierEnCours;
    qint64 m_TailleAnnoncee = 0;  // taille du fichier en cours, gardée avec la première barre
};

}  // namespace noyau
