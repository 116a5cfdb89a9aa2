// Implémentation Windows (API Win32) de la couche système.
#include "EtatConsoles.h"
#include "Plateforme.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <climits>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

std::wstring versLarge(std::string_view texte, UINT page)
{
    if (texte.empty() || texte.size() > INT_MAX)
        return {};
    const int taille = static_cast<int>(texte.size());
    const int n = ::MultiByteToWideChar(page, 0, texte.data(), taille, nullptr, 0);
    std::wstring large(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(page, 0, texte.data(), taille, large.data(), n);
    return large;
}

std::string depuisLarge(std::wstring_view large, UINT page)
{
    if (large.empty() || large.size() > INT_MAX)
        return {};
    const int taille = static_cast<int>(large.size());
    const int n = ::WideCharToMultiByte(page, 0, large.data(), taille, nullptr, 0, nullptr, nullptr);
    std::string texte(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(page, 0, large.data(), taille, texte.data(), n, nullptr, nullptr);
    return texte;
}

// Chemin de l'exécutable dans la page de code du système, tel que Windows le donne.
std::string moduleAnsi()
{
    std::string tampon(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameA(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
        if (n == 0)
            return {};
        if (n < tampon.size()) {
            tampon.resize(n);
            return tampon;
        }
        tampon.resize(tampon.size() * 2);
    }
}

constexpr DWORD attributsPosables = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

}  // namespace

// Sous Windows, le chemin tel quel (le système ne tient pas compte de la casse).
fs::path resoudre(std::string_view chemin) { return fs::path(versLarge(chemin, CP_UTF8)); }

std::vector<EntreeDossier> lister(std::string_view dossier, std::string_view motif)
{
    std::string modele = depuisUtf8(dossier);
    if (!modele.empty() && modele.back() != '\\' && modele.back() != '/')
        modele += '\\';
    modele += depuisUtf8(motif);
    std::vector<EntreeDossier> entrees;
    WIN32_FIND_DATAA donnees{};
    const HANDLE recherche = ::FindFirstFileA(modele.c_str(), &donnees);
    if (recherche == INVALID_HANDLE_VALUE)
        return entrees;
    do {
        const std::string nom = versUtf8(donnees.cFileName);
        // Le motif est revu sur le nom long : Windows le compare aussi au nom court
        // (« *.maj » prendrait « x.majx », dont le nom court est « X~1.MAJ »).
        if (nom != "." && nom != ".." && correspondMotif(nom, motif))
            entrees.push_back({nom, donnees.dwFileAttributes});
    } while (::FindNextFileA(recherche, &donnees));
    ::FindClose(recherche);
    return entrees;
}

std::uint32_t attributs(std::string_view chemin) { return ::GetFileAttributesA(depuisUtf8(chemin).c_str()); }

std::uint32_t attributsReels(const fs::path& reel) { return ::GetFileAttributesW(reel.c_str()); }

bool changerAttributs(std::string_view chemin, std::uint32_t attributs)
{
    const std::string ansi = depuisUtf8(chemin);
    const DWORD actuels = ::GetFileAttributesA(ansi.c_str());
    if (actuels == INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD nouveaux = (actuels & ~(attributsPosables | FILE_ATTRIBUTE_DIRECTORY)) | (attributs & attributsPosables);
    if (nouveaux == 0)
        nouveaux = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesA(ansi.c_str(), nouveaux) != 0;
}

fs::path cheminExecutable() { return fs::path(versLarge(moduleAnsi(), CP_ACP)); }

std::string lecteurDuProgramme()
{
    // Partie lecteur du chemin : « E: », ou « \\serveur\partage » pour un chemin réseau.
    std::string chemin = moduleAnsi();  // sans le préfixe « \\?\ » des chemins longs
    if (chemin.starts_with("\\\\?\\UNC\\"))
        chemin = "\\\\" + chemin.substr(8);
    else if (chemin.starts_with("\\\\?\\"))
        chemin = chemin.substr(4);
    std::string lecteur;
    if (chemin.size() >= 2 && chemin[1] == ':') {
        lecteur = chemin.substr(0, 2);
    } else if (chemin.size() >= 2 && (chemin[0] == '\\' || chemin[0] == '/') && (chemin[1] == '\\' || chemin[1] == '/')) {
        const std::size_t serveur = chemin.find_first_of("\\/", 2);
        const std::size_t partage = serveur == std::string::npos ? std::string::npos : chemin.find_first_of("\\/", serveur + 1);
        lecteur = chemin.substr(0, partage);
    }
    return versUtf8(lecteur.substr(0, 255));
}

// Le lecteur que les réglages comparent au lecteur du programme est « C: », tel quel.
std::string lecteurSysteme() { return "C:"; }

std::string dossierWindows()
{
    char tampon[255];
    const UINT n = ::GetWindowsDirectoryA(tampon, sizeof tampon);
    if (n == 0 || n >= sizeof tampon)
        return {};
    std::string dossier(tampon, n);
    if (dossier.back() == '\\')
        dossier.pop_back();
    return versUtf8(dossier);
}

std::string versUtf8(std::string_view octets) { return depuisLarge(versLarge(octets, CP_ACP), CP_UTF8); }

std::string depuisUtf8(std::string_view utf8) { return depuisLarge(versLarge(utf8, CP_UTF8), CP_ACP); }

bool effacerDossier(std::string_view chemin)
{
    // Liste d'un seul élément terminée par deux zéros (celui ajouté ici et celui de c_str()).
    std::string source = depuisUtf8(chemin);
    source.push_back('\0');
    SHFILEOPSTRUCTA operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = source.c_str();
    operation.pTo = nullptr;
    operation.fFlags = FOF_NOCONFIRMATION;
    return ::SHFileOperationA(&operation) == 0;
}

bool remplacerFichier(const fs::path& temporaire, const fs::path& cible)
{
    const HANDLE fichier = ::CreateFileW(temporaire.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (fichier == INVALID_HANDLE_VALUE)
        return false;
    const bool ecrit = ::FlushFileBuffers(fichier) != 0;
    ::CloseHandle(fichier);
    return ecrit && ::MoveFileExW(temporaire.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool renommer(const fs::path& source, const fs::path& cible)
{
    return ::MoveFileExW(source.c_str(), cible.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool changerDate(const fs::path& chemin, std::int64_t secondes)
{
    // Un dossier ne s'ouvre qu'avec FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE h = ::CreateFileW(chemin.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // Intervalles de 100 ns depuis le 1er janvier 1601.
    const std::uint64_t intervalles = static_cast<std::uint64_t>(secondes + 11644473600LL) * 10000000ULL;
    FILETIME date;
    date.dwLowDateTime = static_cast<DWORD>(intervalles);
    date.dwHighDateTime = static_cast<DWORD>(intervalles >> 32);
    const bool pose = ::SetFileTime(h, nullptr, nullptr, &date) != 0;
    ::CloseHandle(h);
    return pose;
}

AttributsZip attributsZip(const fs::path& chemin)
{
    const DWORD a = ::GetFileAttributesW(chemin.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return {0, 0};
    return {0, a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                    FILE_ATTRIBUTE_ARCHIVE)};
}

bool ecrireSurLeDisque(const fs::path& fichier)
{
    const HANDLE h = ::CreateFileW(fichier.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ecrit = ::FlushFileBuffers(h) != 0;
    return ::CloseHandle(h) != 0 && ecrit;
}

FichierSequentiel::~FichierSequentiel() { fermer(); }

bool FichierSequentiel::ouvrir(const fs::path& chemin, bool ajouter)
{
    fermer();
    // OPEN_ALWAYS puis troncature, comme QFile : CREATE_ALWAYS refuserait un fichier caché existant.
    const HANDLE h = ::CreateFileW(chemin.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE || (!ajouter && !::SetEndOfFile(h)) ||
        !::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)) {
        m_erreur = static_cast<int>(::GetLastError());
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        return false;
    }
    m_fichier = reinterpret_cast<std::intptr_t>(h);
    return true;
}

namespace {

// Écrit tous les octets, par morceaux d'au plus 1 Gio (WriteFile compte en DWORD).
bool ecrireTout(HANDLE h, std::string_view octets)
{
    for (std::size_t ecrits = 0; ecrits < octets.size();) {
        DWORD n = 0;
        const DWORD morceau = static_cast<DWORD>((std::min<std::size_t>)(octets.size() - ecrits, 1u << 30));
        if (!::WriteFile(h, octets.data() + ecrits, morceau, &n, nullptr) || n == 0)
            return false;
        ecrits += n;
    }
    return true;
}

}  // namespace

// Pas de lancement explicite vers le disque : le gestionnaire de cache de Windows écrit de lui-même
// les pages modifiées dans la seconde qui suit.
bool FichierSequentiel::ecrire(std::string_view octets)
{
    if (ecrireTout(reinterpret_cast<HANDLE>(m_fichier), octets))
        return true;
    m_erreur = static_cast<int>(::GetLastError());
    return false;
}

bool FichierSequentiel::vider()
{
    const HANDLE h = reinterpret_cast<HANDLE>(m_fichier);
    if (!::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_BEGIN) || !::SetEndOfFile(h)) {
        m_erreur = static_cast<int>(::GetLastError());
        return false;
    }
    return true;
}

bool FichierSequentiel::fermer()
{
    if (m_fichier == -1)
        return true;
    const bool ferme = ::CloseHandle(reinterpret_cast<HANDLE>(m_fichier)) != 0;
    if (!ferme)
        m_erreur = static_cast<int>(::GetLastError());
    m_fichier = -1;
    return ferme;
}

std::string FichierSequentiel::erreur() const
{
    wchar_t* texte = nullptr;
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                     nullptr, static_cast<DWORD>(m_erreur), 0, reinterpret_cast<wchar_t*>(&texte), 0, nullptr);
    std::wstring_view message(texte, n);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.remove_suffix(1);
    std::string resultat = depuisLarge(message, CP_UTF8);
    ::LocalFree(texte);
    return resultat;
}

bool ajouterDurablement(const fs::path& fichier, std::string_view octets)
{
    HANDLE h = ::CreateFileW(fichier.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool reussi = ecrireTout(h, octets) && ::FlushFileBuffers(h);
    return ::CloseHandle(h) && reussi;
}

void garderGrandesAllocations()
{
    // Le tas de Windows garde déjà ces blocs.
}

std::span<const std::uint8_t> ressourceVersion()
{
    // Une ressource chargée reste en mémoire tant que le module est chargé : rien à libérer.
    HRSRC ressource = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));  // RT_VERSION
    if (!ressource)
        return {};
    HGLOBAL chargee = LoadResource(nullptr, ressource);
    if (!chargee)
        return {};
    const void* octets = LockResource(chargee);
    if (!octets)
        return {};
    return {static_cast<const std::uint8_t*>(octets), SizeofResource(nullptr, ressource)};
}

}  // namespace plateforme
