// Base des composants du moteur zip : événements d'état, commande Execute, dernier résultat.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>

namespace noyau {

class TDynaZip {
public:
    // Résultats d'une commande (ErrorCode) ; 0 : réussie.
    enum Resultat : int {
        Reussie = 0,
        CommandeNonPriseEnCharge = 1,
        ParametreManquant = 2,
        ArchiveIllisible = 3,   // absente, tronquée, pas une archive zip
        EntreeRefusee = 4,      // chemin absolu, sortie du dossier, lien, chiffrement, méthode inconnue
        DonneesCorrompues = 5,  // contrôle CRC ou données compressées invalides
        LectureImpossible = 6,
        EcritureImpossible = 7,
        RienAFaire = 8,         // aucun fichier à ajouter
        Annulee = 9,
        DisquePlein = 10,           // plus de place sur le volume de destination
        ArchiveDangereuse = 11,     // entrées qui se chevauchent ou sortent de l'archive (bombe)
        EspaceInsuffisant = 12,     // le volume ne peut contenir ce que l'archive déclare
        RemplacementImpossible = 13,// un fichier en place n'a pu être remplacé (ouvert ailleurs, protégé)
        VerificationEchouee = 14,   // l'archive écrite, relue, n'est pas celle qui a été écrite
        RestaurationInachevee = 15, // un remplacement a échoué et des fichiers déjà en place n'ont pu
                                    // être remis : données mêlées jusqu'à la reprise au démarrage
        ArchiveRefusee = 16,        // archive incohérente, noms que la destination ne peut tenir, dossier
                                    // à la place d'un fichier : Raison dit pourquoi, avant toute écriture
        RestaurationArretee = 17,   // un remplacement a échoué et le retour en arrière n'a pu être noté
                                    // au journal : données mêlées, le démarrage suivant les règle
        AccesRefuse = 18,           // le système refuse l'écriture (droits, support en lecture seule)
    };

    // Événement d'état : texte de l'élément, pourcentage de 0 à 100, annulation demandée.
    using TEvenementEtat = std::function<void(const QString& szItem, int Percent, bool& DoCancel)>;

    virtual ~TDynaZip() = default;

    // Code hors de 1..9 : faux tout de suite. Sinon la commande s'exécute ; vrai si ErrorCode vaut 0.
    bool Execute(int code);

    TEvenementEtat OnMajorCallback;  // avancement sur l'ensemble
    TEvenementEtat OnMinorCallback;  // avancement dans l'élément en cours
    int ErrorCode = Reussie;
    // Avec EntreeRefusee : l'entrée et la règle qu'elle enfreint, en français ; vide sinon.
    QString Raison;
    // Issue de la dernière commande : fichier ou entrée en cause d'un échec, fichiers traités,
    // octets de l'archive écrite (compression) ou des fichiers écrits (extraction).
    QString FichierEnCause;
    int FichiersTraites = 0;
    int DatesNonPosees = 0;  // restauration réussie : dates de dossiers qui n'ont pu être posées
    qint64 Octets = 0;

    // Résultat d'une écriture refusée dans `dossier`, d'après l'erreur du système (errno, lu tout de
    // suite après l'échec) : DisquePlein, AccesRefuse ; sinon DisquePlein quand son volume n'a plus
    // de place, EcritureImpossible.
    static int resultatEcriture(const std::filesystem::path& dossier);
    static int resultatSysteme(int erreurSysteme, const std::filesystem::path& dossier);

protected:
    virtual int executer(int code) = 0;

    // Lèvent l'événement quand le texte ou le pourcentage a changé ; vrai si l'annulation est demandée.
    bool signalerMajeur(const QString& texte, int pourcentage);
    bool signalerMineur(const QString& texte, int pourcentage);

    // Pourcentage de `fait` sur `total`, 100 pour un total nul.
    static int pourcentage(qint64 fait, qint64 total);

private:
    struct DernierEtat {
        QString texte;
        int pourcentage = -1;
    };
    static bool signaler(const TEvenementEtat& evenement, DernierEtat& dernier, const QString& texte, int pourcentage);

    DernierEtat m_majeur;
    DernierEtat m_mineur;
};

}  // namespace noyau
