// Table des réglages de config.ini (section, clé, défaut, genre) : lecture, enregistrement,
// ports en vigueur. La fenêtre montre les valeurs et les rend pour l'enregistrement.
#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace noyau {

class Profil;

// Défaut de plusieurs clés : une clé absente se voit dans sa case ou dans un chemin.
inline constexpr const char* ErreurDeLecture = "Erreur de lecture du fichier de configuration";

enum class GenreReglage {
    CaseSaufZero,  // option cochée pour toute valeur autre que « 0 »
    CaseSiUn,      // option cochée pour « 1 » seulement
    Edition,       // texte d'une zone d'édition, pris entier
    TexteCourt,    // réglage gardé en mémoire, coupé à 255 caractères
    Drapeau,       // entier : 0 pour « 0 » exactement, 1 sinon
};

// Réglages gardés en textes courts (non tenus par un contrôle).
struct ReglagesTexte {
    QString PresenceServeurTomcat;
    QString CheminAccesAuFichierConfig;
    QString CheminAccesAuFichierConfigTomcat;
    QString NomFichierPortTomcat;
    QString NomFichierConfigurationPortDeTomcat;
    QString URLDeTelechargement1;
    QString URLDeTelechargement2;
    QString FichierEnLigne;
    QString NomLogiciel;
    QString CheminLocal;
    QString NomDuFichierLog;
    QString Version;
    QString SessionDossier;
    QString EffacementSessionsAuDemarrageApache;
    QString DossierSUPPRIMER;
    QString FichierSUPPRIMER;
    QString VersionInstallee;
    QString NomDuFichierDeSauvegarde;
    QString CheminDesFichiersASauvegarder;
    QString MiseAjourURL;
    QString LogServeurWeb;  // relatif au dossier de l'application
};

// Drapeaux entiers de l'état du module.
struct DrapeauxReglages {
    int MettreAEchelle = 1;
    int SUPPRIMERDOSSIER = 0;
};

struct Reglage {
    const char* section;
    const char* cle;
    const char* defaut;                            // UTF-8
    GenreReglage genre;
    int rangEcriture = 0;                          // place dans l'enregistrement (1 : première) ; 0 : jamais écrit
    const char* controle = nullptr;                // case ou zone d'édition qui le montre
    QString ReglagesTexte::*texte = nullptr;       // texte court qui le garde
    int DrapeauxReglages::*drapeau = nullptr;      // drapeau qui le garde
    const char* valeurEcrite = nullptr;            // valeur toujours enregistrée, quelle que soit la lue
};

// Les 39 clés dans l'ordre de lecture.
std::span<const Reglage> tableReglages();

// Ligne de la table ; une clé absente de la table est une faute de programmation (std::logic_error).
const Reglage& reglage(const char* section, const char* cle);

// Valeur lue d'une clé (défaut de la table si elle manque), coupée à 255 caractères pour un texte court.
QString lireReglage(const Profil& ini, const Reglage& reglage);

// Les valeurs lues des 39 clés, dans l'ordre de la table.
QStringList lireConfiguration(const Profil& ini);

bool estCochee(const Reglage& reglage, const QString& valeur);
int valeurDrapeau(const QString& valeur);

// Écrit `valeurs` (une par ligne de la table) dans l'ordre d'enregistrement, puis, tant que
// MAJ/MiseAjourURL vaut « 0 », les adresses des serveurs de mise à jour par défaut et
// MiseAjourURL à « 1 ». S'arrête à la première écriture refusée : faux, `refusee` reçoit « SECTION/Clé ».
bool ecrireConfiguration(Profil& ini, const QStringList& valeurs, QString* refusee = nullptr);

// Ports du dernier enregistrement des réglages, lus dans le fichier au moment de l'usage.
struct PortsEnVigueur {
    QString web;
    QString impression;
};
PortsEnVigueur portsEnVigueur(const QString& cheminConfiguration);

}  // namespace noyau
