// Ce qui dépend du système d'exploitation, derrière une seule petite interface.
// Pas de Qt ici : textes en UTF-8 (std::string) et chemins std::filesystem.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plateforme {

// Modes d'affichage d'un programme lancé par le shell (valeurs de ShowWindow).
enum class ModeAffichage : int { Cache = 0, Normal = 1, Minimise = 6, Defaut = 10 };

// Attributs de fichier au sens de Windows.
inline constexpr std::uint32_t AttributLectureSeule = 0x01;
inline constexpr std::uint32_t AttributCache = 0x02;
inline constexpr std::uint32_t AttributSysteme = 0x04;
inline constexpr std::uint32_t AttributDossier = 0x10;
inline constexpr std::uint32_t AttributArchive = 0x20;
inline constexpr std::uint32_t AttributsInvalides = 0xFFFFFFFFu;

// Chemin réel d'un chemin joint à la manière de Windows : sous POSIX, les « \ »
// deviennent « / » et une composante absente avec cette casse est cherchée sans
// tenir compte de la casse. Sous Windows, le chemin tel quel.
std::filesystem::path resoudre(std::string_view chemin);

// Correspondance d'un nom avec un motif générique (« * », « ? »), sans tenir compte de la casse ;
// comme sous Windows, « .* » final admet aussi un nom sans extension (« *.* » prend tout).
bool correspondMotif(std::string_view nom, std::string_view motif);

struct EntreeDossier {
    std::string nom;          // nom seul, UTF-8
    std::uint32_t attributs;  // attributs Windows
};

// Entrées d'un dossier dont le nom correspond au motif (sans « . » ni « .. »).
std::vector<EntreeDossier> lister(std::string_view dossier, std::string_view motif);

// Élément d'un dossier lu par lireDossier : type, taille et date de ce qu'il désigne, liens suivis.
struct ElementDossier {
    enum class Type : std::uint8_t { Fichier, Dossier, Autre };  // Autre : lien brisé, tube, socket
    std::string nom;      // nom seul, UTF-8 (POSIX : les octets du système)
    Type type;
    bool lien;            // lien symbolique ou jonction : un parcours n'y descend pas
    std::uint64_t taille; // 0 pour un dossier
    std::int64_t date;    // modification, secondes depuis 1970 (UTC)
};

// Tous les éléments d'un dossier réel (sans « . » ni « .. »), par les fonctions du système qui ne
// sont pas limitées à MAX_PATH sous Windows. Faux si le dossier ne peut être lu ; un élément disparu
// entre la lecture du dossier et celle de ses attributs est omis.
bool lireDossier(const std::filesystem::path& dossier, std::vector<ElementDossier>& elements);

// Chemin à donner en UTF-8 à une bibliothèque qui ouvre les fichiers par les fonctions larges du
// système (libzip) : sous Windows, la forme « \\?\ » à partir de MAX_PATH ; sous POSIX, tel quel.
std::string cheminBibliotheque(const std::filesystem::path& chemin);

// Le même chemin pour les flux et fonctions de fichiers de la bibliothèque standard : sous Windows,
// la forme « \\?\ » à partir de MAX_PATH ; sous POSIX, tel quel.
std::filesystem::path cheminSansLimite(const std::filesystem::path& chemin);

// Vrai si les deux chemins mènent au même fichier (même volume, même numéro).
bool memeFichier(const std::filesystem::path& a, const std::filesystem::path& b);

// Attributs Windows d'un fichier ou dossier ; AttributsInvalides s'il n'existe pas.
std::uint32_t attributs(std::string_view chemin);

// Les mêmes pour un chemin déjà rendu par resoudre : sans nouvelle recherche de la casse, qui lit
// tout le dossier d'une cible encore absente.
std::uint32_t attributsReels(const std::filesystem::path& reel);

// Pose les attributs lecture seule, caché, système (les autres bits sont ignorés).
bool changerAttributs(std::string_view chemin, std::uint32_t attributs);

// Ajoute des octets au bout d'un fichier (créé s'il manque) et ne rend la main qu'une fois ce
// fichier écrit sur le disque. Sous Linux, tout ce qui a été écrit avant sur le même volume y est
// mis d'abord. Sous Windows, le fichier seul : une clé amovible y est écrite sans cache par défaut
// (« suppression rapide »), un disque fixe garde ses écritures en cache. Vrai si réussi.
bool ajouterDurablement(const std::filesystem::path& fichier, std::string_view octets);

// Met sur le disque ce qui a été écrit jusqu'ici sur le volume de `dansLeVolume` (Linux : syncfs),
// pour qu'un ajouterDurablement qui suit ait moins à attendre. Sous Windows, rien : ajouterDurablement
// n'y attend que son fichier. Vrai si réussi.
bool ecrireVolumeSurDisque(const std::filesystem::path& dansLeVolume);

// Chemin final d'un élément qui existe (lien symbolique ou jonction compris), tous ses liens suivis ;
// vide s'il n'existe pas ou si un lien ne mène nulle part.
std::filesystem::path cheminFinal(const std::filesystem::path& existant);

// Chemin réel de `chemin` (joint à la manière de Windows, résolu comme par resoudre) : sa plus longue
// partie existante passée par cheminFinal, puis le reste tel quel ; vide si cette partie ne se suit pas.
std::filesystem::path cheminReel(std::string_view chemin);

// Chemin complet de l'exécutable du programme.
std::filesystem::path cheminExecutable();

// Lecteur du programme (« E: », « \\serveur\partage » ; POSIX : point de montage).
std::string lecteurDuProgramme();

// Lecteur du système (« C: » ; POSIX : « / »).
std::string lecteurSysteme();

// Plus grande longueur (en caractères UTF-16) du dossier d'un script que l'interpréteur de commandes
// peut prendre pour dossier courant (Windows : 258) ; 0 là où le système n'en impose pas.
std::size_t longueurMaximaleDossierCourant();

// Dossier de Windows sans barre finale (POSIX : chaîne vide).
std::string dossierWindows();

// Texte de la page de code du système vers UTF-8, et retour.
std::string versUtf8(std::string_view octets);
std::string depuisUtf8(std::string_view utf8);

// Octets de la ressource de version du programme (VERSIONINFO n° 1) ; vide là où le système
// n'a pas de ressources ou si elle ne se charge pas.
std::span<const std::uint8_t> ressourceVersion();

// Garde dans le tas les tampons de quelques Mo alloués puis libérés en boucle (glibc les prend
// sinon par mmap et rend la mémoire au système à chaque fois, ce qui coûte cher).
void garderGrandesAllocations();

// Issue d'une opération sur un fichier. `TenuAilleurs` : Windows l'a refusée parce qu'un autre
// programme tient le fichier (violation de partage ou de verrou, accès refusé ; sous POSIX, fichier
// occupé ou exécutable en cours).
enum class Issue { Reussie, TenuAilleurs, Echec };

// Attente entre deux essais d'une opération qu'un autre programme empêche (antivirus, indexation,
// aperçu de l'explorateur ouvrent un fichier neuf un instant) ; `essai` : le numéro de l'essai refusé.
using AttenteEssai = std::function<void(int essai, std::chrono::milliseconds duree)>;

// Installe l'attente (un test en met une qui n'attend pas pour de vrai) ; vide : l'attente réelle.
void installerAttenteEssais(AttenteEssai attente);

// Essais d'une opération refusée parce qu'un autre programme tient le fichier, et attente entre le
// n-ième et le suivant : croissante, environ 2 s en tout.
inline constexpr int NombreEssais = 10;
std::chrono::milliseconds attenteApresEssai(int essai);

// Refait `essai` tant qu'il rend TenuAilleurs, au plus NombreEssais fois ; rend la dernière issue.
Issue reessayer(const std::function<Issue()>& essai);

// Renomme un fichier ou un dossier ; `remplacer` : un fichier cible existant est remplacé d'un coup.
// Réessayé tant qu'un autre programme tient l'un des deux.
Issue renommer(const std::filesystem::path& ancien, const std::filesystem::path& nouveau, bool remplacer);

// Supprime un fichier ; réessayé tant qu'un autre programme le tient.
Issue supprimer(const std::filesystem::path& fichier);

// Vrai si le fichier est l'image d'un module chargé par le programme (son exécutable, une de ses
// bibliothèques, un module de Qt) : Windows refuse de le supprimer ou de l'écraser tant que le
// programme tourne, mais permet de le renommer.
bool estImageEnCours(const std::filesystem::path& fichier);

// Écrit sur le disque le contenu de `temporaire` puis le renomme par-dessus `cible` en une fois :
// après une coupure de courant, la cible est l'ancienne ou la nouvelle, jamais un fichier à moitié écrit.
// Réessayé tant qu'un autre programme tient l'un des deux.
bool remplacerFichier(const std::filesystem::path& temporaire, const std::filesystem::path& cible);

// Renomme un fichier ou un dossier, en remplaçant d'un coup un fichier de ce nom s'il y en a un
// (Windows : MoveFileEx avec remplacement). Sans écriture forcée sur le disque. Réessayé tant qu'un
// autre programme tient l'un des deux. Vrai si réussi.
bool renommer(const std::filesystem::path& source, const std::filesystem::path& cible);

// Date de modification (secondes depuis 1970, UTC) d'un fichier ou d'un dossier ; vrai si posée.
bool changerDate(const std::filesystem::path& chemin, std::int64_t secondes);

// Attributs externes d'une entrée zip pour un fichier ou un dossier, et système qui les définit :
// sous POSIX le mode (bits de droits compris) comme Info-ZIP, sous Windows les attributs DOS
// (lecture seule comprise).
struct AttributsZip {
    std::uint8_t systeme;  // 3 : Unix, 0 : DOS
    std::uint32_t attributs;
};
AttributsZip attributsZip(const std::filesystem::path& chemin);

// Met sur le disque ce qui a été écrit dans le fichier puis, là où le système le permet, oublie ses
// pages en mémoire : une relecture lit alors ce que le support a vraiment gardé. Vrai si réussi.
bool ecrireSurLeDisque(const std::filesystem::path& fichier);

// Fichier écrit d'un bout à l'autre (téléchargement) : chaque écriture va droit au système, sans
// tampon, et l'écriture sur le disque des octets déjà reçus est lancée par tranches en arrière-plan,
// là où le système le permet, pour que la synchronisation finale (remplacerFichier) soit courte.
// Rien n'est promis sur le disque avant cette synchronisation.
class FichierSequentiel {
public:
    FichierSequentiel() = default;
    ~FichierSequentiel();
    FichierSequentiel(const FichierSequentiel&) = delete;
    FichierSequentiel& operator=(const FichierSequentiel&) = delete;

    // Crée le fichier s'il manque ; `ajouter` : écrit à la suite de son contenu, sinon le vide.
    // Réessayé tant qu'un autre programme le tient.
    bool ouvrir(const std::filesystem::path& chemin, bool ajouter);
    // Tout ou échec.
    bool ecrire(std::string_view octets);
    // Ramène le fichier à zéro octet ; l'écriture reprend au début.
    bool vider();
    bool fermer();
    // Texte du système pour le dernier échec, UTF-8.
    std::string erreur() const;

private:
    std::intptr_t m_fichier = -1;  // descripteur POSIX ou HANDLE de Windows
    std::uint64_t m_position = 0;  // POSIX : taille du fichier écrit
    std::uint64_t m_lance = 0;     // POSIX : début de ce qui n'est pas encore parti vers le disque
    int m_erreur = 0;
};

// Supprime un dossier et tout son contenu, lecture seule comprise, sans suivre les liens ; vrai si réussi.
bool effacerDossier(std::string_view chemin);

// Processus qui écoute sur un port TCP.
struct OccupantPort {
    std::int64_t processus = 0;   // 0 : inconnu (processus d'un autre utilisateur, illisible)
    std::string programme;        // nom du programme, UTF-8 ; vide s'il est inconnu
    bool consoleServeur = false;  // processus d'une console serveur retenue par le tableau de bord
};

// Processus qui écoute sur `port` à une adresse qui gêne un serveur de 127.0.0.1 (127.0.0.1,
// toutes adresses, ::1, ::) ; rien si le port est libre. `consoleServeur` reste faux ici.
std::optional<OccupantPort> occupantPort(std::uint16_t port);

// Vrai si un programme accepte une connexion TCP sur 127.0.0.1:`port` (réponse immédiate en boucle
// locale : une connexion refusée ou sans suite au bout de 200 ms compte pour « personne »).
bool portRepond(std::uint16_t port);

// Fin d'un processus lancé par Shell::executer.
enum class EtatProcessus { Inconnu, EnCours, Termine };
struct FinProcessus {
    EtatProcessus etat = EtatProcessus::Inconnu;
    int code = 0;  // code de sortie quand il s'est terminé (POSIX : 128 + n pour un signal n)
};

// Service remplaçable : lancement par le shell et consoles des serveurs.
class Shell {
public:
    virtual ~Shell() = default;

    // Exécute un fichier, un document, une adresse ou un programme par le shell.
    // Résultat > 32 : lancé ; <= 32 : échec. `processus` reçoit l'identifiant du
    // processus lancé quand il est connu (0 sinon).
    virtual std::intptr_t executer(const std::string& fichier, const std::string& parametres,
                                   ModeAffichage mode, std::int64_t* processus = nullptr) = 0;

    // Fin (ou non) d'un processus dont `executer` a rendu le numéro.
    virtual FinProcessus finProcessus(std::int64_t processus) = 0;

    // Retient la console d'un script serveur lancé par le tableau de bord.
    virtual void retenirConsoleServeur(std::int64_t processus) = 0;

    // Vrai si une console serveur retenue est encore ouverte.
    virtual bool consoleServeurOuverte() = 0;

    // Ferme une console serveur retenue encore ouverte ; vrai si une a été trouvée.
    virtual bool fermerConsoleServeur() = 0;

    // Occupant d'un port (voir occupantPort), reconnu comme console serveur retenue s'il en fait partie.
    virtual std::optional<OccupantPort> occupantPort(std::uint16_t port) = 0;
};

// Service en place (celui du système si aucun n'a été installé).
Shell& shell();

// Installe un service (un test installe un faux) ; nullptr rend celui du système.
void installerShell(Shell* service);

// Shell du système ; les consoles retenues sont notées dans `fichierEtat`.
std::unique_ptr<Shell> creerShellSysteme(const std::filesystem::path& fichierEtat);

}  // namespace plateforme
