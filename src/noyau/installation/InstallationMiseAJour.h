// Installation au démarrage des mises à jour téléchargées, étape par étape : listes gardées
// vérifiées, opérations sur les dossiers (DOSSIERS.INI), fichiers (FICHIERS.INI), version
// enregistrée, ménage des listes ; le journal du dossier de téléchargement permet de reprendre une
// installation arrêtée en route. Une étape en échec rend faux et laisse dans Echecs() les textes des
// boîtes d'erreur que la fenêtre montre, dans l'ordre.
#pragma once

#include "noyau/fichiers/SupprimerFichiers.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/installation/JournalInstallation.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace noyau {

class AttenteSuppression;
class RapportInstallation;
struct Reglages;

class InstallationMiseAJour {
public:
    // `reglages` : fichier de description, version installée (relue et enregistrée ici) ; `extraire` :
    // l'extraction des archives, tout ou rien par défaut.
    explicit InstallationMiseAJour(Reglages& reglages, Extracteur extraire = extraireToutOuRien());

    // ExtraireArchiveDeMiseAJour, l'interface pompée pendant l'extraction.
    static Extracteur extraireToutOuRien();

    // Une installation attend-elle le démarrage ? Le marqueur AFaire.maj du dossier de téléchargement,
    // ou un journal : une installation arrêtée en route (son marqueur a pu être installé et effacé).
    static bool EnAttente();

    // Ménage qui suit l'installation au démarrage : les « *.maj » du dossier de l'application. Rend
    // les fichiers restés, que la fenêtre montre chacun dans une boîte simple.
    [[nodiscard]] static QList<EchecSuppression> EffacerMarqueurs();

    // Arrêtée pendant le ménage final, l'installation a déjà enregistré sa version.
    bool VersionDejaEnregistree() const { return m_journal.versionEnregistree(); }

    // Une liste des fichiers attend-elle ? Sans elle, il n'y a rien à installer ni à reprendre.
    bool ListesPresentes();

    // Les listes gardées et leur publication (signées par l'éditeur, version plus récente que celle
    // installée) ; refusées, elles partent avec le marqueur, pour que le refus ne revienne pas à
    // chaque démarrage, et la boîte dit pourquoi. Lit aussi la version que la liste apporte.
    bool ListesAcceptees();

    // Avant la première étape : chaque archive de la liste contrôlée entière. Une archive abîmée ou
    // refusée arrête l'installation avant qu'elle ne change rien ; la boîte la nomme avec la raison,
    // et le démarrage suivant, qui la retrouve, dit de même.
    bool ArchivesIntactes();

    // Première étape : les opérations sur les dossiers.
    bool TraiterDossiers(RapportInstallation& rapport, AttenteSuppression& attente);

    // Seconde étape : les fichiers. Lève Erreur comme InstallerFichiers (le journal note l'échec).
    bool InstallerFichiers(RapportInstallation& rapport);

    // La version de la liste dans VERSION/VersionInstallee, une fois les fichiers sur le disque ;
    // sans version dans la liste, la version installée reste (« Non trouvée » bloquerait toute annonce).
    void EnregistrerVersion();

    // Ménage final : les listes du dossier de téléchargement et leurs signatures, puis le journal.
    // Rend les fichiers restés, dans l'ordre, comme EffacerMarqueurs.
    [[nodiscard]] QList<EchecSuppression> EffacerListes();

    // Cette exécution a remplacé un module du tableau de bord en cours : une fois toute l'installation
    // réussie, la fenêtre montre NouvelleVersionAuProchainDemarrage.
    bool ProgrammeRemplace() const { return m_programmeRemplace; }

    // Textes des boîtes d'erreur de la dernière étape en échec, dans l'ordre.
    const QStringList& Echecs() const { return m_echecs; }

    // Version apportée par la liste (vide si elle n'en donne pas).
    const QString& Version() const { return m_version; }

private:
    Reglages& m_reglages;
    Extracteur m_extraire;
    QString m_telechargement;  // dossier de téléchargement, chemin complet terminé par un séparateur
    JournalInstallation m_journal;
    QString m_version;
    bool m_programmeRemplace = false;
    QStringList m_echecs;
};

}  // namespace noyau
