// Occupant d'un port TCP sous Linux : tables /proc/net/tcp et tcp6, puis sockets ouverts des processus.
#include "Plateforme.h"
#include "ProcessusPosix.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plateforme {

namespace {

constexpr const char* EtatEcoute = "0A";  // TCP_LISTEN

// Adresse d'écoute qui gêne un serveur de la boucle locale : 127.0.0.1, ::1, toutes adresses,
// sous ses formes IPv6.
bool adresseGenante(const std::string& hex)
{
    // Le noyau écrit chaque mot de 32 bits tel qu'il est en mémoire (%08X d'un entier natif).
    const auto mot = [&hex](std::size_t i) {
        const std::uint32_t valeur = static_cast<std::uint32_t>(std::strtoul(hex.substr(i * 8, 8).c_str(), nullptr, 16));
        return valeur;
    };
    if (hex.size() == 8) {
        in_addr a{};
        a.s_addr = mot(0);
        return a.s_addr == htonl(INADDR_LOOPBACK) || a.s_addr == htonl(INADDR_ANY);
    }
    if (hex.size() != 32)
        return false;
    in6_addr a{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t valeur = mot(i);
        std::memcpy(a.s6_addr + i * 4, &valeur, 4);
    }
    if (IN6_IS_ADDR_UNSPECIFIED(&a) || IN6_IS_ADDR_LOOPBACK(&a))
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&a)) {
        std::uint32_t v4 = 0;
        std::memcpy(&v4, a.s6_addr + 12, 4);
        return v4 == htonl(INADDR_LOOPBACK) || v4 == htonl(INADDR_ANY);
    }
    return false;
}

// Inode du socket qui écoute sur `port` dans une table /proc/net/tcp* ; 0 si aucun.
unsigned long inodeEcoute(const char* table, std::uint16_t port)
{
    std::ifstream flux(table);
    std::string ligne;
    std::getline(flux, ligne);  // en-tête
    while (std::getline(flux, ligne)) {
        std::istringstream champs(ligne);
        std::string numero, local, distant, etat, files, minuterie, reemissions, uid, delai;
        unsigned long inode = 0;
        if (!(champs >> numero >> local >> distant >> etat >> files >> minuterie >> reemissions >> uid >> delai >> inode))
            continue;
        const std::size_t deuxPoints = local.find(':');
        if (etat != EtatEcoute || deuxPoints == std::string::npos)
            continue;
        const unsigned long numeroPort = std::strtoul(local.c_str() + deuxPoints + 1, nullptr, 16);
        if (numeroPort == port && adresseGenante(local.substr(0, deuxPoints)) && inode != 0)
            return inode;
    }
    return 0;
}

// Vrai si le processus a le socket ouvert (un processus d'un autre utilisateur ne se lit pas).
bool tientLeSocket(const std::string& dossierFd, const std::string& cible)
{
    DIR* dossier = ::opendir(dossierFd.c_str());
    if (!dossier)
        return false;
    bool trouve = false;
    char lien[64];
    while (const dirent* entree = ::readdir(dossier)) {
        const std::string chemin = dossierFd + "/" + entree->d_name;
        const ssize_t n = ::readlink(chemin.c_str(), lien, sizeof lien - 1);
        if (n > 0 && cible.compare(0, std::string::npos, lien, static_cast<std::size_t>(n)) == 0) {
            trouve = true;
            break;
        }
    }
    ::closedir(dossier);
    return trouve;
}

}  // namespace

std::optional<OccupantPort> occupantPort(std::uint16_t port)
{
    unsigned long inode = inodeEcoute("/proc/net/tcp", port);
    if (inode == 0)
        inode = inodeEcoute("/proc/net/tcp6", port);
    if (inode == 0)
        return std::nullopt;

    // Le plus petit numéro qui tient le socket : le processus parent d'un serveur à plusieurs processus.
    OccupantPort occupant;
    const std::string cible = "socket:[" + std::to_string(inode) + "]";
    for (const pid_t pid : processusDuSysteme()) {
        if (occupant.processus != 0 && pid >= occupant.processus)
            continue;
        if (tientLeSocket("/proc/" + std::to_string(pid) + "/fd", cible))
            occupant.processus = pid;
    }
    if (occupant.processus != 0) {
        std::ifstream comm("/proc/" + std::to_string(occupant.processus) + "/comm");
        std::getline(comm, occupant.programme);
    }
    return occupant;
}

bool portRepond(std::uint16_t port)
{
    const int prise = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (prise < 0)
        return false;
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_port = htons(port);
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool repond = ::connect(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
    if (!repond && errno == EINPROGRESS) {
        pollfd attente{prise, POLLOUT, 0};
        int erreur = 0;
        socklen_t taille = sizeof erreur;
        repond = ::poll(&attente, 1, 200) == 1 && ::getsockopt(prise, SOL_SOCKET, SO_ERROR, &erreur, &taille) == 0 && erreur == 0;
    }
    ::close(prise);
    return repond;
}

std::vector<pid_t> processusDuSysteme()
{
    std::vector<pid_t> processus;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return processus;
    while (const dirent* entree = ::readdir(proc)) {
        char* fin = nullptr;
        const long pid = std::strtol(entree->d_name, &fin, 10);
        if (pid > 0 && *fin == '\0')
            processus.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return processus;
}

}  // namespace plateforme
