// Restauration d'un dossier tout ou rien : les fichiers de l'archive sont extraits dans un dossier
// d'attente voisin, sur le même volume, puis mis en place par renommage une fois tous extraits ; les
// anciennes versions sont gardées de côté jusqu'au dernier et remises si un remplacement échoue. Un
// journal permet au démarrage suivant de terminer ou d'annuler une restauration tuée en route.
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace noyau {

class RestaurationEnBloc {
public:
    // Dossier de données, chemin réel.
    explicit RestaurationEnBloc(std::filesystem::path dossier);
    ~RestaurationEnBloc();
    RestaurationEnBloc(const RestaurationEnBloc&) = delete;
    RestaurationEnBloc& operator=(const RestaurationEnBloc&) = delete;

    // Dossier où chaque fichier est extrait, sous son chemin relatif au dossier de données.
    std::filesystem::path nouveaux() const;

    enum class Debut {
        Commencee,
        PrecedenteInachevee,  // une restauration laissée en route n'a pu être ni terminée ni annulée
        EcritureImpossible,   // le dossier d'attente ou le journal ne peut être écrit
    };
    // Commence : une restauration laissée en route est d'abord reprise, puis le début est noté au
    // journal.
    Debut commencer(const QString& archive);

    // Un fichier de plus est extrait. Passé une tranche, ce qui est écrit part vers le disque en fond,
    // pendant que l'extraction continue : la mise en place, qui attend tout sur le disque avant de
    // commencer, n'a presque plus rien à attendre.
    void fichierExtrait(std::int64_t octets);

    struct Plan {
        std::vector<std::string> fichiers;  // chemins relatifs réels, séparateurs « / », sans doublon
        std::vector<std::string> dossiersACreer;  // absents du dossier de données, parents d'abord
        std::vector<std::pair<std::string, std::int64_t>> datesDossiers;  // posées une fois tout en place
    };

    enum class MiseEnPlace {
        Faite,      // tout est en place
        Defaite,    // rien n'a changé : un fichier n'a pu être mis en place, tout est remis comme avant
        Inachevee,  // un fichier n'a pu être mis en place et des fichiers déjà en place n'ont pu être
                    // remis : données mêlées, journal gardé pour que le démarrage suivant les remette
        Arretee,    // un fichier n'a pu être mis en place et le retour en arrière n'a pu être noté au
                    // journal : rien n'est remis, données mêlées ; le démarrage suivant achève la
                    // restauration, ou la défait s'il ne le peut pas
    };
    // Tout est extrait : le plan est noté au journal (après ce qui a été écrit, sur le disque), puis les
    // fichiers sont mis en place. `enCause` reçoit le chemin relatif du fichier qui n'a pu l'être ;
    // vide si c'est le journal qui n'a pu être écrit (Defaite).
    MiseEnPlace mettreEnPlace(const Plan& plan, std::string& enCause);

    // Échec avant la mise en place : rien n'a été touché, le dossier d'attente disparaît.
    void abandonner();

    // L'issue a été dite à l'utilisateur : le journal d'une restauration terminée, gardé jusque-là
    // pour que le démarrage suivant la dise, disparaît avec le dossier d'attente. Rien pour une autre
    // (une restauration inachevée garde le sien pour la reprise).
    void oublier();

    enum class Reprise {
        Aucune,     // pas de restauration laissée en route
        Terminee,   // elle avait tout extrait : elle a été terminée, les données sont celles de l'archive
        Finie,      // elle était terminée, mais le programme a été arrêté avant de le dire
        Annulee,    // elle n'avait pas tout extrait, ou ne pouvait être terminée : données d'avant
        Impossible, // ni terminée ni annulée : fichiers laissés dans le dossier d'attente
    };
    struct IssueReprise {
        Reprise reprise = Reprise::Aucune;
        QString archive;
        QString attente;  // dossier d'attente, pour Impossible
    };
    // Dates de dossiers que la dernière mise en place n'a pu poser.
    int datesNonPosees() const;
    // Erreur du système (errno) du dernier renommage ou de la dernière création de dossier refusés
    // par la mise en place ; 0 si inconnue.
    int erreurSysteme() const;

    // Termine ou annule la restauration laissée en route dans ce dossier de données.
    IssueReprise reprendre();

private:
    // Ajoute une ligne au journal ; `durable` : après tout ce qui a été écrit avant sur le volume, et
    // sur le disque au retour.
    bool noter(const QByteArray& ligne, bool durable = false);
    // Dernière étape notée au journal (vide s'il n'y en a pas), l'archive et le plan qu'il donne.
    QString lireJournal(QString& archive, Plan& plan) const;
    bool avancer(const Plan& plan, std::string& enCause, bool reprise);
    bool renommer(const std::filesystem::path& source, const std::filesystem::path& cible);
    bool defaire(const Plan& plan);
    // Attend la fin de l'écriture en fond, s'il y en a une.
    void arreterEcritureEnFond();

    std::filesystem::path m_dossier;
    std::filesystem::path m_attente;
    std::filesystem::path m_journal;

    int m_datesNonPosees = 0;
    int m_erreurSysteme = 0;
    std::int64_t m_nonLances = 0;  // octets extraits depuis la dernière écriture en fond demandée
    std::mutex m_verrou;
    std::condition_variable m_signal;
    bool m_demandee = false, m_arret = false;  // sous m_verrou
    std::thread m_fond;
};

}  // namespace noyau
