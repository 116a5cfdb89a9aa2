// Occupant d'un port TCP sous Windows : tables d'écoute de GetExtendedTcpTable et nom d'image du processus.
#include "Plateforme.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>

#include "TexteWindows.h"

#include <cstring>
#include <vector>

namespace plateforme {

namespace {

// Les numéros de port des tables sont dans l'ordre du réseau, dans les 16 bits de poids faible.
std::uint16_t portDe(DWORD valeur) { return static_cast<std::uint16_t>(((valeur & 0xFF) << 8) | ((valeur >> 8) & 0xFF)); }

bool v4Genante(const unsigned char octets[4])
{
    static constexpr unsigned char boucle[4] = {127, 0, 0, 1};
    static constexpr unsigned char toutes[4] = {0, 0, 0, 0};
    return std::memcmp(octets, boucle, 4) == 0 || std::memcmp(octets, toutes, 4) == 0;
}

bool v6Genante(const unsigned char octets[16])
{
    static constexpr unsigned char zeros[16] = {};
    static constexpr unsigned char prefixeV4[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(octets, zeros, 15) == 0 && (octets[15] == 0 || octets[15] == 1))
        return true;  // :: et ::1
    return std::memcmp(octets, prefixeV4, 12) == 0 && v4Genante(octets + 12);
}

// Table d'écoute d'une famille d'adresses (appel répété tant que la table grandit).
std::vector<unsigned char> tableEcoute(ULONG famille)
{
    std::vector<unsigned char> tampon;
    DWORD taille = 0;
    for (int essai = 0; essai < 4; ++essai) {
        const DWORD resultat = ::GetExtendedTcpTable(tampon.empty() ? nullptr : tampon.data(), &taille, FALSE, famille,
                                                     TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (resultat == NO_ERROR)
            return tampon;
        if (resultat != ERROR_INSUFFICIENT_BUFFER)
            return {};
        tampon.resize(taille);
    }
    return {};
}

// Numéro du processus qui écoute sur le port ; nullopt si aucun.
std::optional<DWORD> processusEcoute(std::uint16_t port)
{
    const std::vector<unsigned char> v4 = tableEcoute(AF_INET);
    if (!v4.empty()) {
        const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCPROW_OWNER_PID& ligne = table->table[i];
            unsigned char octets[4];
            std::memcpy(octets, &ligne.dwLocalAddr, 4);
            if (portDe(ligne.dwLocalPort) == port && v4Genante(octets))
                return ligne.dwOwningPid;
        }
    }
    const std::vector<unsigned char> v6 = tableEcoute(AF_INET6);
    if (!v6.empty()) {
        const auto* table = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6.data());
        for (DWORD i = 0; i < table->dwNumEntries; ++i) {
            const MIB_TCP6ROW_OWNER_PID& ligne = table->table[i];
            if (portDe(ligne.dwLocalPort) == port && v6Genante(ligne.ucLocalAddr))
                return ligne.dwOwningPid;
        }
    }
    return std::nullopt;
}

// Nom de l'image du processus (sans dossier), UTF-8 ; vide s'il ne s'ouvre pas.
std::string nomDuProcessus(DWORD pid)
{
    const HANDLE processus = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!processus)
        return {};
    // Un programme au bout d'un chemin long : le tampon de la plus grande longueur de chemin.
    std::wstring image(32768, L'\0');
    DWORD longueur = static_cast<DWORD>(image.size());
    std::string nom;
    if (::QueryFullProcessImageNameW(processus, 0, image.data(), &longueur) && longueur > 0) {
        image.resize(longueur);
        const std::size_t barre = image.find_last_of(L"\\/");
        if (barre != std::wstring::npos)
            image.erase(0, barre + 1);
        nom = depuisLarge(image, CP_UTF8);
    }
    ::CloseHandle(processus);
    return nom;
}

}  // namespace

std::optional<OccupantPort> occupantPort(std::uint16_t port)
{
    const std::optional<DWORD> pid = processusEcoute(port);
    if (!pid)
        return std::nullopt;
    OccupantPort occupant;
    occupant.processus = *pid;
    occupant.programme = nomDuProcessus(*pid);
    return occupant;
}

bool portRepond(std::uint16_t port)
{
    WSADATA donnees;
    if (::WSAStartup(MAKEWORD(2, 2), &donnees) != 0)
        return false;
    bool repond = false;
    const SOCKET prise = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (prise != INVALID_SOCKET) {
        u_long sansBlocage = 1;
        ::ioctlsocket(prise, FIONBIO, &sansBlocage);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_port = ::htons(port);
        adresse.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
        repond = ::connect(prise, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
        if (!repond && ::WSAGetLastError() == WSAEWOULDBLOCK) {
            // Sous Windows, une connexion refusée se voit dans l'ensemble des exceptions.
            fd_set ecriture, echec;
            FD_ZERO(&ecriture);
            FD_ZERO(&echec);
            FD_SET(prise, &ecriture);
            FD_SET(prise, &echec);
            timeval delai{0, 200000};
            repond = ::select(0, nullptr, &ecriture, &echec, &delai) > 0 && FD_ISSET(prise, &ecriture);
        }
        ::closesocket(prise);
    }
    ::WSACleanup();
    return repond;
}

}  // namespace plateforme
