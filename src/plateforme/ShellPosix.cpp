// Shell du système sous POSIX : lancement détaché des scripts, consoles serveurs = groupes de processus.
#include "EtatConsoles.h"
#include "Plateforme.h"
#include "ProcessusPosix.h"
#include "Utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

constexpr std::intptr_t Lance = 42;              // valeur habituelle du shell de Windows
constexpr std::intptr_t FichierIntrouvable = 2;  // ERROR_FILE_NOT_FOUND
constexpr std::intptr_t CheminIntrouvable = 3;   // ERROR_PATH_NOT_FOUND
constexpr std::intptr_t AccesRefuse = 5;         // SE_ERR_ACCESSDENIED
constexpr std::intptr_t MemoireInsuffisante = 8; // SE_ERR_OOM
constexpr std::intptr_t FormatInvalide = 11;     // ERROR_BAD_FORMAT
constexpr std::intptr_t FichierPartage = 26;     // SE_ERR_SHARE
constexpr std::intptr_t AucuneAssociation = 31;  // SE_ERR_NOASSOC

std::intptr_t resultatDErreur(int erreur)
{
    switch (erreur) {
    case ENOENT: return FichierIntrouvable;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return CheminIntrouvable;
    case EACCES:
    case EPERM: return AccesRefuse;
    case ENOEXEC: return FormatInvalide;
    case ETXTBSY: return FichierPartage;
    case ENOMEM:
    case EAGAIN:
    case E2BIG: return MemoireInsuffisante;
    default: return 0;
    }
}

// « schéma://… » ; deux caractères au moins, pour ne pas prendre « C:/ » pour une adresse.
bool estAdresse(const std::string& texte)
{
    const std::size_t fin = texte.find("://");
    if (fin == std::string::npos || fin < 2)
        return false;
    for (std::size_t i = 0; i < fin; ++i) {
        const char c = texte[i];
        const bool lettre = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!lettre && (i == 0 || !((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))
            return false;
    }
    return true;
}

// Paramètres séparés par des blancs ; les guillemets groupent, sans autre échappement
// (les « \ » des chemins restent tels quels).
std::vector<std::string> decouperParametres(const std::string& parametres)
{
    std::vector<std::string> arguments;
    std::string courant;
    bool entreGuillemets = false, enCours = false;
    for (const char c : parametres) {
        if (c == '"') {
            entreGuillemets = !entreGuillemets;
            enCours = true;
        } else if ((c == ' ' || c == '\t') && !entreGuillemets) {
            if (enCours)
                arguments.push_back(std::move(courant));
            courant.clear();
            enCours = false;
        } else {
            courant += c;
            enCours = true;
        }
    }
    if (enCours)
        arguments.push_back(std::move(courant));
    return arguments;
}

bool estExecutable(const struct stat& etat) { return S_ISREG(etat.st_mode) && (etat.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)); }

fs::path chercherDansPath(const std::string& nom)
{
    const char* variable = std::getenv("PATH");
    std::istringstream dossiers(variable ? variable : "/usr/local/bin:/usr/bin:/bin");
    std::string dossier;
    while (std::getline(dossiers, dossier, ':')) {
        std::error_code erreur;
        const fs::path candidat = fs::absolute(fs::path(dossier.empty() ? "." : dossier) / nom, erreur);
        struct stat etat {};
        if (!erreur && ::stat(candidat.c_str(), &etat) == 0 && estExecutable(etat))
            return candidat;
    }
    return {};
}

// Fichier que l'on attend exécutable (script ou programme) : sans le droit d'exécution,
// c'est un refus d'accès, pas un document à ouvrir dans un éditeur.
bool estProgramme(const fs::path& chemin)
{
    static constexpr std::string_view extensions[] = {".bat", ".cmd", ".com", ".exe", ".sh"};
    const std::string extension = chemin.extension().string();
    for (const std::string_view e : extensions)
        if (egauxSansCasse(extension, e))
            return true;
    std::ifstream flux(chemin, std::ios::binary);
    char debut[2] = {};
    return flux.read(debut, 2) && debut[0] == '#' && debut[1] == '!';
}

struct Lancement {
    int erreur = 0;    // errno de l'échec, 0 si lancé
    pid_t groupe = 0;  // processus lancé, chef de son propre groupe
};

// Un seul fork : l'enfant ouvre sa propre session (donc son groupe) puis devient le programme ; il
// reste notre enfant, attendu sans blocage (ShellPosix::releverFins) pour en lire le code de sortie.
// Le tube (fermé à l'exec) rapporte l'échec éventuel de l'exec.
Lancement lancerDetache(const fs::path& programme, const std::vector<std::string>& arguments, const fs::path& dossierTravail)
{
    // Tout ce qui alloue est prêt avant le fork (le programme peut avoir des fils d'exécution).
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const std::string dossier = dossierTravail.string();

    int tube[2];
    if (::pipe2(tube, O_CLOEXEC) != 0)
        return {errno, 0};
    const int nul = ::open("/dev/null", O_RDONLY | O_CLOEXEC);

    const pid_t enfant = ::fork();
    if (enfant < 0) {
        const int erreur = errno;
        ::close(tube[0]);
        ::close(tube[1]);
        if (nul >= 0)
            ::close(nul);
        return {erreur, 0};
    }
    if (enfant == 0) {
        ::close(tube[0]);
        const auto echouer = [&tube]() {
            const int erreur = errno;
            [[maybe_unused]] const ssize_t n = ::write(tube[1], &erreur, sizeof erreur);
            ::_exit(127);
        };
        if (::setsid() < 0)
            echouer();
        // Signaux rendus à leur état par défaut, sinon un SIGHUP ignoré ici le resterait.
        sigset_t aucun;
        ::sigemptyset(&aucun);
        ::sigprocmask(SIG_SETMASK, &aucun, nullptr);
        struct sigaction defaut {};
        defaut.sa_handler = SIG_DFL;
        for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGCHLD, SIGTSTP, SIGTTIN, SIGTTOU})
            ::sigaction(signal, &defaut, nullptr);
        if (nul >= 0)
            ::dup2(nul, STDIN_FILENO);
        if (!dossier.empty() && ::chdir(dossier.c_str()) != 0)
            echouer();
        // Les descripteurs du tableau de bord ne passent pas au serveur.
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(programme.c_str(), argv.data());
        echouer();
    }
    ::close(tube[1]);
    if (nul >= 0)
        ::close(nul);
    int erreur = 0;
    ssize_t lus;
    while ((lus = ::read(tube[0], &erreur, sizeof erreur)) < 0 && errno == EINTR) {
    }
    ::close(tube[0]);
    if (lus == static_cast<ssize_t>(sizeof erreur) && erreur != 0) {
        while (::waitpid(enfant, nullptr, 0) < 0 && errno == EINTR) {
        }
        return {erreur, 0};
    }
    return {0, enfant};
}

struct InfoProcessus {
    pid_t groupe;
    unsigned long long debut;  // instant de démarrage, en tops d'horloge depuis l'amorçage
    bool zombie;
};

std::optional<InfoProcessus> lireProcessus(pid_t pid)
{
    std::ifstream flux("/proc/" + std::to_string(pid) + "/stat");
    std::string texte;
    if (!std::getline(flux, texte))
        return std::nullopt;
    // Le nom du programme, entre parenthèses, peut contenir des blancs : on repart de la dernière.
    const std::size_t fin = texte.rfind(')');
    if (fin == std::string::npos)
        return std::nullopt;
    std::istringstream champs(texte.substr(fin + 1));
    std::string etat, champ;
    long long parent = 0, groupe = 0;
    if (!(champs >> etat >> parent >> groupe))
        return std::nullopt;
    for (int i = 0; i < 16; ++i)  // jusqu'au 22e champ, starttime
        champs >> champ;
    unsigned long long debut = 0;
    if (!(champs >> debut))
        return std::nullopt;
    return InfoProcessus{static_cast<pid_t>(groupe), debut, etat == "Z" || etat == "X"};
}

std::map<pid_t, InfoProcessus> processusVivants()
{
    std::map<pid_t, InfoProcessus> processus;
    for (const pid_t pid : processusDuSysteme())
        if (const std::optional<InfoProcessus> info = lireProcessus(pid))
            processus.emplace(pid, *info);
    return processus;
}

std::string identifiantAmorcage()
{
    std::ifstream flux("/proc/sys/kernel/random/boot_id");
    std::string identifiant;
    std::getline(flux, identifiant);
    return identifiant.empty() ? std::string("?") : identifiant;
}

// Marque « démarrage@amorçage » : un numéro réutilisé, ou un redémarrage de la machine,
// ne passe pas pour la console retenue.
std::string marque(unsigned long long debut) { return std::to_string(debut) + "@" + identifiantAmorcage(); }

class ShellPosix final : public Shell {
public:
    explicit ShellPosix(fs::path fichierEtat) : m_etat(std::move(fichierEtat)) {}

    std::intptr_t executer(const std::string& fichier, const std::string& parametres, ModeAffichage,
                           std::int64_t* processus) override
    {
        releverFins();
        if (processus)
            *processus = 0;
        if (fichier.empty())
            return FichierIntrouvable;
        if (estAdresse(fichier))
            return ouvrirParLeBureau(fichier, {}, processus);

        fs::path programme;
        if (fichier.find_first_of("/\\") == std::string::npos) {
            programme = chercherDansPath(fichier);
            if (programme.empty())
                return FichierIntrouvable;
        } else {
            std::error_code erreur;
            programme = fs::absolute(resoudre(fichier), erreur);
            struct stat etat {};
            if (erreur || ::stat(programme.c_str(), &etat) != 0)
                return resultatDErreur(erreur ? ENOENT : errno);
            if (!estExecutable(etat)) {
                if (S_ISREG(etat.st_mode) && estProgramme(programme))
                    return AccesRefuse;
                return ouvrirParLeBureau(programme.string(), programme.parent_path(), processus);
            }
        }
        std::vector<std::string> arguments{programme.string()};
        for (std::string& argument : decouperParametres(parametres))
            arguments.push_back(std::move(argument));
        return lancer(programme, arguments, programme.parent_path(), processus);
    }

    FinProcessus finProcessus(std::int64_t processus) override
    {
        releverFins();
        const auto suivi = m_suivis.find(static_cast<pid_t>(processus));
        if (suivi == m_suivis.end())
            return {};
        if (!suivi->second.termine)
            return {EtatProcessus::EnCours, 0};
        const int etat = suivi->second.etat;
        return {EtatProcessus::Termine, WIFSIGNALED(etat) ? 128 + WTERMSIG(etat) : WEXITSTATUS(etat)};
    }

    void retenirConsoleServeur(std::int64_t processus) override
    {
        // Seul un chef de groupe lancé à part est retenu : jamais notre propre groupe.
        const pid_t groupe = static_cast<pid_t>(processus);
        if (processus <= 1 || groupe != processus || groupe == ::getpgrp())
            return;
        const std::map<pid_t, InfoProcessus> tous = processusVivants();
        unsigned long long debut = 0;
        if (const auto chef = tous.find(groupe); chef != tous.end()) {
            if (chef->second.groupe != groupe)
                return;
            debut = chef->second.debut;
        } else {
            // Chef déjà terminé : la marque la plus ancienne de ses membres encore là.
            bool membre = false;
            for (const auto& [pid, info] : tous)
                if (info.groupe == groupe && !info.zombie && (!membre || info.debut < debut)) {
                    debut = info.debut;
                    membre = true;
                }
            if (!membre)
                return;
        }
        std::vector<ConsoleRetenue> consoles = m_etat.lire();
        std::erase_if(consoles, [&](const ConsoleRetenue& c) { return c.processus == processus; });
        consoles.push_back({processus, marque(debut)});
        m_etat.ecrire(consoles);
    }

    bool consoleServeurOuverte() override { return !consolesOuvertes().empty(); }

    bool fermerConsoleServeur() override
    {
        std::vector<ConsoleRetenue> consoles = consolesOuvertes();
        if (consoles.empty())
            return false;
        // Tout le groupe, et lui seul (groupe > 1 vérifié à la lecture : jamais kill(-1)).
        const pid_t groupe = static_cast<pid_t>(consoles.front().processus);
        // SIGTERM seul : sur SIGHUP, Apache se relance au lieu de s'arrêter.
        ::kill(-groupe, SIGTERM);
        consoles.erase(consoles.begin());
        m_etat.ecrire(consoles);
        return true;
    }

    std::optional<OccupantPort> occupantPort(std::uint16_t port) override
    {
        std::optional<OccupantPort> occupant = plateforme::occupantPort(port);
        if (!occupant || occupant->processus <= 0)
            return occupant;
        // Un serveur lancé par nos scripts est dans le groupe de sa console retenue.
        if (const std::optional<InfoProcessus> info = lireProcessus(static_cast<pid_t>(occupant->processus)))
            for (const ConsoleRetenue& console : consolesOuvertes())
                if (console.processus == info->groupe)
                    occupant->consoleServeur = true;
        return occupant;
    }

private:
    // Fin d'un processus lancé : état rendu par waitpid une fois qu'il s'est terminé.
    struct Suivi {
        bool termine = false;
        int etat = 0;
    };

    std::intptr_t lancer(const fs::path& programme, const std::vector<std::string>& arguments, const fs::path& dossier,
                         std::int64_t* processus)
    {
        const Lancement lancement = lancerDetache(programme, arguments, dossier);
        if (lancement.erreur != 0)
            return resultatDErreur(lancement.erreur);
        m_suivis[lancement.groupe] = {};
        if (processus)
            *processus = lancement.groupe;
        return Lance;
    }

    // Nos enfants terminés sont attendus (sans blocage) : leur code est noté, aucun zombie ne reste.
    void releverFins()
    {
        for (auto& [pid, suivi] : m_suivis) {
            if (suivi.termine)
                continue;
            int etat = 0;
            if (::waitpid(pid, &etat, WNOHANG) == pid) {
                suivi.termine = true;
                suivi.etat = etat;
            }
        }
    }

    // Adresses et documents : le gestionnaire par défaut du bureau (xdg-open), lui aussi détaché.
    std::intptr_t ouvrirParLeBureau(const std::string& cible, const fs::path& dossier, std::int64_t* processus)
    {
        const fs::path ouvreur = chercherDansPath("xdg-open");
        if (ouvreur.empty())
            return AucuneAssociation;
        return lancer(ouvreur, {ouvreur.string(), cible}, dossier, processus);
    }

    // Consoles retenues encore vivantes ; les autres sont retirées du fichier d'état.
    std::vector<ConsoleRetenue> consolesOuvertes()
    {
        releverFins();
        const std::vector<ConsoleRetenue> retenues = m_etat.lire();
        if (retenues.empty())
            return {};
        const std::map<pid_t, InfoProcessus> tous = processusVivants();
        const std::string amorcage = identifiantAmorcage();
        std::vector<ConsoleRetenue> ouvertes;
        for (const ConsoleRetenue& console : retenues) {
            const std::size_t arobase = console.marque.find('@');
            const pid_t groupe = static_cast<pid_t>(console.processus);
            if (arobase == std::string::npos || console.marque.substr(arobase + 1) != amorcage || groupe <= 1 ||
                groupe != console.processus || groupe == ::getpgrp())
                continue;
            char* fin = nullptr;
            const unsigned long long debut = std::strtoull(console.marque.c_str(), &fin, 10);
            if (fin != console.marque.c_str() + arobase)
                continue;
            // Le numéro du chef, s'il existe encore, doit être celui du même processus.
            if (const auto chef = tous.find(groupe); chef != tous.end() && chef->second.debut != debut)
                continue;
            for (const auto& [pid, info] : tous) {
                if (info.groupe == groupe && !info.zombie && info.debut >= debut) {
                    ouvertes.push_back(console);
                    break;
                }
            }
        }
        if (ouvertes.size() != retenues.size())
            m_etat.ecrire(ouvertes);
        return ouvertes;
    }

    EtatConsoles m_etat;
    std::map<pid_t, Suivi> m_suivis;
};

}  // namespace

std::unique_ptr<Shell> creerShellSysteme(const fs::path& fichierEtat) { return std::make_unique<ShellPosix>(fichierEtat); }

}  // namespace plateforme
