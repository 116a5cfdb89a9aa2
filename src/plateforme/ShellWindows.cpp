// Shell du système sous Windows : ShellExecuteExW, consoles serveurs retrouvées par leur processus.
#include "EtatConsoles.h"
#include "Plateforme.h"
#include "TexteWindows.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

std::intptr_t resultatDErreur(DWORD erreur)
{
    switch (erreur) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED: return SE_ERR_ACCESSDENIED;
    case ERROR_BAD_FORMAT: return ERROR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SE_ERR_OOM;
    case ERROR_SHARING_VIOLATION: return SE_ERR_SHARE;
    case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
    case ERROR_DLL_NOT_FOUND: return SE_ERR_DLLNOTFOUND;
    default: return 0;
    }
}

// Instant de création d'un processus encore actif (contre la réutilisation des numéros).
std::optional<std::string> marqueDuProcessus(DWORD pid)
{
    const HANDLE processus = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!processus)
        return std::nullopt;
    std::optional<std::string> marque;
    FILETIME creation{}, fin{}, noyau{}, utilisateur{};
    DWORD code = 0;
    if (::GetExitCodeProcess(processus, &code) && code == STILL_ACTIVE &&
        ::GetProcessTimes(processus, &creation, &fin, &noyau, &utilisateur)) {
        const ULARGE_INTEGER instant{{creation.dwLowDateTime, creation.dwHighDateTime}};
        marque = std::to_string(instant.QuadPart);
    }
    ::CloseHandle(processus);
    return marque;
}

using FenetresConsoles = std::vector<std::pair<HWND, DWORD>>;

// Windows nomme la fenêtre d'une console « ConsoleWindowClass » ; Wine 8, « WineConsoleClass ».
bool classeConsole(std::wstring_view classe) { return classe == L"ConsoleWindowClass" || classe == L"WineConsoleClass"; }

BOOL CALLBACK noterConsole(HWND fenetre, LPARAM parametre)
{
    wchar_t classe[64];
    if (::GetClassNameW(fenetre, classe, 64) > 0 && classeConsole(classe)) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(fenetre, &pid);
        reinterpret_cast<FenetresConsoles*>(parametre)->emplace_back(fenetre, pid);
    }
    return TRUE;
}

// Chemin d'un fichier tel que le shell et l'interpréteur de commandes peuvent le lancer : au-delà de la
// longueur de dossier qu'ils admettent, son nom court (8.3) s'il en a un ; rien si son dossier reste
// trop long. Une adresse ou un programme cherché par le système passe tel quel.
std::optional<std::wstring> cheminLancable(const std::wstring& fichier)
{
    const std::size_t fin = fichier.find_last_of(L"\\/");
    if (fin == std::wstring::npos || fin <= longueurMaximaleDossierCourant() || fichier.find(L"://") != std::wstring::npos)
        return fichier;
    const std::wstring systeme = cheminSysteme(fs::path(fichier));
    std::wstring court(32768, L'\0');
    const DWORD n = ::GetShortPathNameW(systeme.c_str(), court.data(), static_cast<DWORD>(court.size()));
    if (n == 0 || n >= court.size())
        return std::nullopt;
    court.resize(n);
    court = sansPrefixeLong(court);
    const std::size_t finCourt = court.find_last_of(L"\\/");
    if (finCourt != std::wstring::npos && finCourt > longueurMaximaleDossierCourant())
        return std::nullopt;
    return court;
}

class ShellWindows final : public Shell {
public:
    explicit ShellWindows(fs::path fichierEtat) : m_etat(std::move(fichierEtat)) {}

    ~ShellWindows() override
    {
        for (const auto& [pid, processus] : m_processus)
            ::CloseHandle(processus);
    }

    std::intptr_t executer(const std::string& fichier, const std::string& parametres, ModeAffichage mode,
                           std::int64_t* processus) override
    {
        if (processus)
            *processus = 0;
        const std::optional<std::wstring> fichierLarge = cheminLancable(versLarge(fichier, CP_UTF8));
        if (!fichierLarge)
            return SE_ERR_PNF;
        const std::wstring parametresLarges = versLarge(parametres, CP_UTF8);
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        // Sans boîte d'erreur du système, comme ShellExecute : l'appelant montre la sienne (vu sous Wine 8 :
        // sans ce drapeau, « File not found. » s'affiche et bloque jusqu'à sa fermeture).
        info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
        info.hwnd = nullptr;
        info.lpVerb = nullptr;
        info.lpFile = fichierLarge->c_str();
        info.lpParameters = parametresLarges.empty() ? nullptr : parametresLarges.c_str();
        info.lpDirectory = nullptr;
        info.nShow = static_cast<int>(mode);
        const BOOL lance = ::ShellExecuteExW(&info);
        std::intptr_t resultat = reinterpret_cast<std::intptr_t>(info.hInstApp);
        if (info.hProcess) {
            const DWORD pid = lance ? ::GetProcessId(info.hProcess) : 0;
            if (processus)
                *processus = pid;
            // Le processus est gardé ouvert pour lire son code de sortie une fois terminé.
            if (pid != 0) {
                if (const auto ancien = m_processus.find(pid); ancien != m_processus.end())
                    ::CloseHandle(ancien->second);
                m_processus[pid] = info.hProcess;
            } else {
                ::CloseHandle(info.hProcess);
            }
        }
        if (!lance && resultat > 32)
            resultat = resultatDErreur(::GetLastError());
        return resultat;
    }

    FinProcessus finProcessus(std::int64_t processus) override
    {
        const auto trouve = processus > 0 && processus <= MAXDWORD ? m_processus.find(static_cast<DWORD>(processus)) : m_processus.end();
        DWORD code = 0;
        if (trouve == m_processus.end() || !::GetExitCodeProcess(trouve->second, &code))
            return {};
        if (code == STILL_ACTIVE && ::WaitForSingleObject(trouve->second, 0) == WAIT_TIMEOUT)
            return {EtatProcessus::EnCours, 0};
        return {EtatProcessus::Termine, static_cast<int>(code)};
    }

    void retenirConsoleServeur(std::int64_t processus) override
    {
        if (processus <= 0 || processus > MAXDWORD || static_cast<DWORD>(processus) == ::GetCurrentProcessId())
            return;
        const std::optional<std::string> marque = marqueDuProcessus(static_cast<DWORD>(processus));
        if (!marque)
            return;
        std::vector<ConsoleRetenue> consoles = m_etat.lire();
        std::erase_if(consoles, [&](const ConsoleRetenue& c) { return c.processus == processus; });
        consoles.push_back({processus, *marque});
        m_etat.ecrire(consoles);
    }

    bool consoleServeurOuverte() override { return fenetreOuverte().has_value(); }

    bool fermerConsoleServeur() override
    {
        const std::optional<std::pair<HWND, std::int64_t>> trouvee = fenetreOuverte();
        if (!trouvee)
            return false;
        ::ShowWindow(trouvee->first, SW_SHOWNORMAL);
        ::SendMessageW(trouvee->first, WM_SYSCOMMAND, SC_CLOSE, 0);
        std::vector<ConsoleRetenue> consoles = m_etat.lire();
        std::erase_if(consoles, [&](const ConsoleRetenue& c) { return c.processus == trouvee->second; });
        m_etat.ecrire(consoles);
        return true;
    }

    std::optional<OccupantPort> occupantPort(std::uint16_t port) override
    {
        std::optional<OccupantPort> occupant = plateforme::occupantPort(port);
        if (!occupant || occupant->processus <= 0)
            return occupant;
        // Un serveur lancé par nos scripts descend du processus de sa console retenue.
        std::vector<std::int64_t> actives;
        for (const ConsoleRetenue& console : consolesActives())
            actives.push_back(console.processus);
        const std::map<DWORD, DWORD> parents = parentsDesProcessus();
        DWORD pid = static_cast<DWORD>(occupant->processus);
        for (int niveau = 0; niveau < 32 && pid != 0; ++niveau) {
            if (std::find(actives.begin(), actives.end(), static_cast<std::int64_t>(pid)) != actives.end()) {
                occupant->consoleServeur = true;
                break;
            }
            const auto parent = parents.find(pid);
            if (parent == parents.end() || parent->second == pid)
                break;
            pid = parent->second;
        }
        return occupant;
    }

private:
    static std::map<DWORD, DWORD> parentsDesProcessus()
    {
        std::map<DWORD, DWORD> parents;
        const HANDLE instantane = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        if (instantane == INVALID_HANDLE_VALUE)
            return parents;
        PROCESSENTRY32W entree{};
        entree.dwSize = sizeof entree;
        for (BOOL suite = ::Process32FirstW(instantane, &entree); suite; suite = ::Process32NextW(instantane, &entree))
            parents[entree.th32ProcessID] = entree.th32ParentProcessID;
        ::CloseHandle(instantane);
        return parents;
    }

    // Consoles retenues dont le processus est toujours le même ; les autres sont retirées du fichier d'état.
    std::vector<ConsoleRetenue> consolesActives()
    {
        const std::vector<ConsoleRetenue> retenues = m_etat.lire();
        std::vector<ConsoleRetenue> actives;
        for (const ConsoleRetenue& console : retenues) {
            const std::optional<std::string> marque =
                console.processus <= MAXDWORD ? marqueDuProcessus(static_cast<DWORD>(console.processus)) : std::nullopt;
            if (marque && *marque == console.marque)
                actives.push_back(console);
        }
        if (actives.size() != retenues.size())
            m_etat.ecrire(actives);
        return actives;
    }

    // Première fenêtre console d'un processus retenu encore actif ; les processus
    // terminés (ou dont le numéro a été réutilisé) sont retirés du fichier d'état.
    // Windows donne pour propriétaire de la fenêtre le processus du script ; Wine, le conhost.exe
    // que ce script a lancé, reconnu à son parent et créé après lui (numéro de parent réutilisé).
    std::optional<std::pair<HWND, std::int64_t>> fenetreOuverte()
    {
        const std::vector<ConsoleRetenue> actives = consolesActives();
        if (actives.empty())
            return std::nullopt;
        FenetresConsoles fenetres;
        ::EnumWindows(noterConsole, reinterpret_cast<LPARAM>(&fenetres));
        const std::map<DWORD, DWORD> parents = parentsDesProcessus();
        const auto lanceePar = [&](DWORD pid, const ConsoleRetenue& console) {
            const auto parent = parents.find(pid);
            if (parent == parents.end() || parent->second != console.processus)
                return false;
            const std::optional<std::string> marque = marqueDuProcessus(pid);
            return marque && std::stoull(*marque) >= std::stoull(console.marque);
        };
        for (const ConsoleRetenue& console : actives)
            for (const auto& [fenetre, pid] : fenetres)
                if (pid == console.processus || lanceePar(pid, console))
                    return std::make_pair(fenetre, console.processus);
        return std::nullopt;
    }

    EtatConsoles m_etat;
    std::map<DWORD, HANDLE> m_processus;
};

}  // namespace

std::unique_ptr<Shell> creerShellSysteme(const fs::path& fichierEtat) { return std::make_unique<ShellWindows>(fichierEtat); }

}  // namespace plateforme
