// Implémentation Windows (API Win32) de la couche système.
#include "EtatConsoles.h"
#include "Plateforme.h"
#include "TexteWindows.h"

#include <windows.h>
#include <shellapi.h>
#include <psapi.h>

#include <algorithm>
#include <climits>

namespace fs = std::filesystem;

namespace plateforme {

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

// Chemin pour les fonctions larges du système : à partir de MAX_PATH (moins la place d'un nom 8.3
// que demande la création d'un dossier), la forme « \\?\ » d'un chemin complet, sans limite de
// longueur ; le système n'y normalise plus rien, d'où le chemin complet calculé avant.
std::wstring cheminSysteme(const fs::path& chemin)
{
    const std::wstring texte = chemin.wstring();
    if (texte.size() < MAX_PATH - 12 || texte.starts_with(L"\\\\?\\"))
        return texte;
    const DWORD n = ::GetFullPathNameW(texte.c_str(), 0, nullptr, nullptr);
    if (n == 0)
        return texte;
    std::wstring complet(n, L'\0');
    complet.resize(::GetFullPathNameW(texte.c_str(), n, complet.data(), nullptr));
    if (complet.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + complet.substr(2);
    return L"\\\\?\\" + complet;
}

std::wstring sansPrefixeLong(std::wstring chemin)
{
    if (chemin.starts_with(L"\\\\?\\UNC\\"))
        return L"\\\\" + chemin.substr(8);
    if (chemin.starts_with(L"\\\\?\\"))
        return chemin.substr(4);
    return chemin;
}

// Le dossier courant d'un programme, « \\ » final compris, tient dans MAX_PATH avec son zéro.
std::size_t longueurMaximaleDossierCourant() { return MAX_PATH - 2; }

std::wstring cheminSysteme(std::string_view utf8) { return cheminSysteme(fs::path(versLarge(utf8, CP_UTF8))); }

namespace {

// Chemin de l'exécutable tel que Windows le donne, en UTF-16 (un dossier hors de la page de code du
// système y garde ses lettres), sans limite de longueur.
std::wstring moduleLarge()
{
    std::wstring tampon(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, tampon.data(), static_cast<DWORD>(tampon.size()));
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

// Refus d'un fichier qu'un autre programme tient : partage, verrou, ou accès refusé (un exécutable en
// cours, un fichier que l'antivirus a ouvert sans partage de suppression).
Issue issueDe(bool reussie)
{
    if (reussie)
        return Issue::Reussie;
    switch (::GetLastError()) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED: return Issue::TenuAilleurs;
    default: return Issue::Echec;
    }
}

// CreateFileW réessayé tant qu'un autre programme tient le fichier ; `erreur` : le code du dernier échec.
HANDLE ouvrirEnReessayant(const fs::path& chemin, DWORD acces, DWORD creation, DWORD* erreur = nullptr)
{
    const std::wstring systeme = cheminSysteme(chemin);
    HANDLE h = INVALID_HANDLE_VALUE;
    reessayer([&] {
        h = ::CreateFileW(systeme.c_str(), acces, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (erreur)
            *erreur = ::GetLastError();
        return issueDe(h != INVALID_HANDLE_VALUE);
    });
    return h;
}

}  // namespace

// Sous Windows, le chemin tel quel (le système ne tient pas compte de la casse).
fs::path resoudre(std::string_view chemin) { return fs::path(versLarge(chemin, CP_UTF8)); }

std::vector<EntreeDossier> lister(std::string_view dossier, std::string_view motif)
{
    std::string modele(dossier);
    if (!modele.empty() && modele.back() != '\\' && modele.back() != '/')
        modele += '\\';
    modele += motif;
    std::vector<EntreeDossier> entrees;
    WIN32_FIND_DATAW donnees{};
    const HANDLE recherche = ::FindFirstFileW(cheminSysteme(std::string_view(modele)).c_str(), &donnees);
    if (recherche == INVALID_HANDLE_VALUE)
        return entrees;
    do {
        const std::string nom = depuisLarge(donnees.cFileName, CP_UTF8);
        // Le motif est revu sur le nom long : Windows le compare aussi au nom court
        // (« *.maj » prendrait « x.majx », dont le nom court est « X~1.MAJ »).
        if (nom != "." && nom != ".." && correspondMotif(nom, motif))
            entrees.push_back({nom, donnees.dwFileAttributes});
    } while (::FindNextFileW(recherche, &donnees));
    ::FindClose(recherche);
    return entrees;
}

std::uint32_t attributs(std::string_view chemin) { return ::GetFileAttributesW(cheminSysteme(chemin).c_str()); }

namespace {

// Secondes depuis 1970 d'une date de Windows (intervalles de 100 ns depuis 1601), arrondies en dessous.
std::int64_t secondesDepuis1970(FILETIME date)
{
    const std::int64_t intervalles =
        static_cast<std::int64_t>((std::uint64_t(date.dwHighDateTime) << 32) | date.dwLowDateTime) - 116444736000000000LL;
    return intervalles >= 0 ? intervalles / 10000000 : -((-intervalles + 9999999) / 10000000);
}

// Ce que désigne un lien symbolique ou une jonction (l'ouverture le suit) ; Autre s'il ne mène nulle part.
void suivreLien(const fs::path& lien, ElementDossier& element)
{
    const HANDLE h = ::CreateFileW(cheminSysteme(lien).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool lue = h != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(h, &info) != 0;
    if (h != INVALID_HANDLE_VALUE)
        ::CloseHandle(h);
    if (!lue) {
        element.type = ElementDossier::Type::Autre;
        return;
    }
    const bool dossier = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    element.type = dossier ? ElementDossier::Type::Dossier : ElementDossier::Type::Fichier;
    element.taille = dossier ? 0 : (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    element.date = secondesDepuis1970(info.ftLastWriteTime);
}

}  // namespace

bool lireDossier(const fs::path& dossier, std::vector<ElementDossier>& elements)
{
    WIN32_FIND_DATAW donnees{};
    const HANDLE recherche = ::FindFirstFileExW(cheminSysteme(dossier / L"*").c_str(), FindExInfoBasic, &donnees,
                                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (recherche == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;  // racine d'un lecteur vide : ni « . » ni « .. »
    do {
        const std::wstring_view nom(donnees.cFileName);
        if (nom == L"." || nom == L"..")
            continue;
        const DWORD a = donnees.dwFileAttributes;
        // Seuls liens et jonctions sont suivis ; les autres points d'analyse (fichiers à la demande)
        // sont des fichiers et dossiers ordinaires.
        const bool lien = (a & FILE_ATTRIBUTE_REPARSE_POINT) &&
                          (donnees.dwReserved0 == IO_REPARSE_TAG_SYMLINK || donnees.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        const bool estDossier = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
        ElementDossier element{depuisLarge(nom, CP_UTF8),
                               estDossier ? ElementDossier::Type::Dossier : ElementDossier::Type::Fichier, lien,
                               estDossier ? 0 : (std::uint64_t(donnees.nFileSizeHigh) << 32) | donnees.nFileSizeLow,
                               secondesDepuis1970(donnees.ftLastWriteTime)};
        if (lien) {
            suivreLien(dossier / fs::path(nom), element);
        } else if (!estDossier) {
            // La taille notée dans le dossier retarde pour un fichier ouvert qui grandit : celle du
            // fichier lui-même.
            WIN32_FILE_ATTRIBUTE_DATA fichier{};
            if (!::GetFileAttributesExW(cheminSysteme(dossier / fs::path(nom)).c_str(), GetFileExInfoStandard, &fichier))
                continue;  // disparu depuis la lecture du dossier
            element.taille = (std::uint64_t(fichier.nFileSizeHigh) << 32) | fichier.nFileSizeLow;
            element.date = secondesDepuis1970(fichier.ftLastWriteTime);
        }
        elements.push_back(std::move(element));
    } while (::FindNextFileW(recherche, &donnees));
    const bool fini = ::GetLastError() == ERROR_NO_MORE_FILES;
    ::FindClose(recherche);
    return fini;
}

std::string cheminBibliotheque(const fs::path& chemin) { return depuisLarge(cheminSysteme(chemin), CP_UTF8); }

fs::path cheminSansLimite(const fs::path& chemin) { return fs::path(cheminSysteme(chemin)); }

std::uint32_t attributsReels(const fs::path& reel) { return ::GetFileAttributesW(cheminSysteme(reel).c_str()); }

bool changerAttributs(std::string_view chemin, std::uint32_t attributs)
{
    const std::wstring systeme = cheminSysteme(chemin);
    const DWORD actuels = ::GetFileAttributesW(systeme.c_str());
    if (actuels == INVALID_FILE_ATTRIBUTES)
        return false;
    DWORD nouveaux = (actuels & ~(attributsPosables | FILE_ATTRIBUTE_DIRECTORY)) | (attributs & attributsPosables);
    if (nouveaux == 0)
        nouveaux = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesW(systeme.c_str(), nouveaux) != 0;
}

fs::path cheminFinal(const fs::path& existant)
{
    // Sans FILE_FLAG_OPEN_REPARSE_POINT, l'ouverture suit liens symboliques et jonctions ;
    // FILE_FLAG_BACKUP_SEMANTICS permet d'ouvrir un dossier.
    const HANDLE poignee = ::CreateFileW(cheminSysteme(existant).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (poignee == INVALID_HANDLE_VALUE)
        return {};
    // Tampon de la plus grande longueur de chemin.
    std::wstring final(32768, L'\0');
    const DWORD longueur = ::GetFinalPathNameByHandleW(poignee, final.data(), DWORD(final.size()), FILE_NAME_NORMALIZED);
    ::CloseHandle(poignee);
    if (longueur == 0 || longueur >= final.size()) {
        // Wine ne rend pas le chemin final au-delà de MAX_PATH : celui du parent, suivi du nom, tant
        // que l'élément lui-même n'est ni lien ni jonction.
        const DWORD a = ::GetFileAttributesW(cheminSysteme(existant).c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT) || existant.parent_path() == existant)
            return {};
        const fs::path parent = cheminFinal(existant.parent_path());
        return parent.empty() ? fs::path() : parent / existant.filename();
    }
    final.resize(longueur);
    return fs::path(sansPrefixeLong(final));
}

fs::path cheminExecutable() { return fs::path(moduleLarge()); }

std::string lecteurDuProgramme()
{
    // Partie lecteur du chemin : « E: », ou « \\serveur\partage » pour un chemin réseau.
    const std::wstring chemin = sansPrefixeLong(moduleLarge());
    const auto separateur = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    std::wstring lecteur;
    if (chemin.size() >= 2 && chemin[1] == L':') {
        lecteur = chemin.substr(0, 2);
    } else if (chemin.size() >= 2 && separateur(chemin[0]) && separateur(chemin[1])) {
        const std::size_t serveur = chemin.find_first_of(L"\\/", 2);
        const std::size_t partage = serveur == std::wstring::npos ? std::wstring::npos : chemin.find_first_of(L"\\/", serveur + 1);
        lecteur = chemin.substr(0, partage);
    }
    return depuisLarge(std::wstring_view(lecteur).substr(0, 255), CP_UTF8);
}

// Le lecteur que les réglages comparent au lecteur du programme est « C: », tel quel.
std::string lecteurSysteme() { return "C:"; }

std::string dossierWindows()
{
    wchar_t tampon[MAX_PATH];
    const UINT n = ::GetWindowsDirectoryW(tampon, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::wstring_view dossier(tampon, n);
    if (dossier.back() == L'\\')
        dossier.remove_suffix(1);
    return depuisLarge(dossier, CP_UTF8);
}

std::string versUtf8(std::string_view octets) { return depuisLarge(versLarge(octets, CP_ACP), CP_UTF8); }

std::string depuisUtf8(std::string_view utf8) { return depuisLarge(versLarge(utf8, CP_UTF8), CP_ACP); }

namespace {

// Suppression élément par élément par les fonctions larges, lecture seule ôtée ; un lien n'est pas
// suivi. L'opération de fichiers du shell (SHFileOperation) ne descend pas au-delà de MAX_PATH, et
// Wine 8 y efface alors le contenu du dossier courant du programme (vu ici).
bool effacerArbre(const fs::path& dossier)
{
    std::vector<ElementDossier> elements;
    if (!lireDossier(dossier, elements))
        return false;
    bool reussi = true;
    for (const ElementDossier& element : elements) {
        const fs::path chemin = dossier / versLarge(element.nom, CP_UTF8);
        const std::wstring systeme = cheminSysteme(chemin);
        ::SetFileAttributesW(systeme.c_str(), FILE_ATTRIBUTE_NORMAL);
        const DWORD a = ::GetFileAttributesW(systeme.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
            reussi = (element.lien || effacerArbre(chemin)) && ::RemoveDirectoryW(systeme.c_str()) && reussi;
        else
            reussi = ::DeleteFileW(systeme.c_str()) && reussi;
    }
    return reussi;
}

}  // namespace

bool effacerDossier(std::string_view chemin)
{
    const std::wstring systeme = cheminSysteme(chemin);
    const DWORD a = ::GetFileAttributesW(systeme.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    ::SetFileAttributesW(systeme.c_str(), FILE_ATTRIBUTE_NORMAL);
    return effacerArbre(fs::path(systeme)) && ::RemoveDirectoryW(systeme.c_str());
}

namespace {

// MoveFileExW réessayé tant qu'un autre programme tient la source ou la cible : chaque renommage et
// remplacement de la couche passe par ici.
Issue deplacer(const fs::path& ancien, const fs::path& nouveau, DWORD drapeaux)
{
    const std::wstring de = cheminSysteme(ancien), vers = cheminSysteme(nouveau);
    return reessayer([&] { return issueDe(::MoveFileExW(de.c_str(), vers.c_str(), drapeaux) != 0); });
}

}  // namespace

Issue renommer(const fs::path& ancien, const fs::path& nouveau, bool remplacer)
{
    return deplacer(ancien, nouveau, MOVEFILE_WRITE_THROUGH | (remplacer ? MOVEFILE_REPLACE_EXISTING : 0));
}

Issue supprimer(const fs::path& fichier)
{
    const std::wstring systeme = cheminSysteme(fichier);
    return reessayer([&] { return issueDe(::DeleteFileW(systeme.c_str()) != 0); });
}

namespace {

// Identité d'un fichier (volume et numéro), quel que soit le nom qui y mène ; vide s'il manque.
std::optional<std::pair<DWORD, std::uint64_t>> identite(const std::wstring& chemin)
{
    const HANDLE h = ::CreateFileW(chemin.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool lue = ::GetFileInformationByHandle(h, &info) != 0;
    ::CloseHandle(h);
    if (!lue)
        return std::nullopt;
    return std::pair{info.dwVolumeSerialNumber, (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool estImageEnCours(const fs::path& fichier)
{
    const auto cherche = identite(cheminSysteme(fichier));
    if (!cherche)
        return false;
    std::vector<HMODULE> modules(256);
    DWORD octets = 0;
    while (::K32EnumProcessModules(::GetCurrentProcess(), modules.data(), DWORD(modules.size() * sizeof(HMODULE)), &octets) &&
           octets > modules.size() * sizeof(HMODULE))
        modules.resize(octets / sizeof(HMODULE));
    modules.resize(std::min<std::size_t>(modules.size(), octets / sizeof(HMODULE)));
    std::wstring nom(32768, L'\0');
    for (const HMODULE module : modules) {
        const DWORD n = ::GetModuleFileNameW(module, nom.data(), DWORD(nom.size()));
        if (n > 0 && identite(cheminSysteme(fs::path(nom.substr(0, n)))) == cherche)
            return true;
    }
    return false;
}

bool memeFichier(const fs::path& a, const fs::path& b)
{
    const auto premier = identite(cheminSysteme(a));
    return premier && premier == identite(cheminSysteme(b));
}

bool remplacerFichier(const fs::path& temporaire, const fs::path& cible)
{
    const HANDLE fichier = ouvrirEnReessayant(temporaire, GENERIC_WRITE, OPEN_EXISTING);
    if (fichier == INVALID_HANDLE_VALUE)
        return false;
    const bool ecrit = ::FlushFileBuffers(fichier) != 0;
    ::CloseHandle(fichier);
    return ecrit && renommer(temporaire, cible, true) == Issue::Reussie;
}

bool renommer(const fs::path& source, const fs::path& cible)
{
    return deplacer(source, cible, MOVEFILE_REPLACE_EXISTING) == Issue::Reussie;
}

bool changerDate(const fs::path& chemin, std::int64_t secondes)
{
    // Un dossier ne s'ouvre qu'avec FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE h = ::CreateFileW(cheminSysteme(chemin).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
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
    const DWORD a = ::GetFileAttributesW(cheminSysteme(chemin).c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return {0, 0};
    return {0, a & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                    FILE_ATTRIBUTE_ARCHIVE)};
}

bool ecrireSurLeDisque(const fs::path& fichier)
{
    const HANDLE h = ::CreateFileW(cheminSysteme(fichier).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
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
    DWORD erreur = 0;
    const HANDLE h = ouvrirEnReessayant(chemin, GENERIC_WRITE, OPEN_ALWAYS, &erreur);
    if (h == INVALID_HANDLE_VALUE) {
        m_erreur = static_cast<int>(erreur);
        return false;
    }
    if ((!ajouter && !::SetEndOfFile(h)) || !::SetFilePointerEx(h, LARGE_INTEGER{}, nullptr, FILE_END)) {
        m_erreur = static_cast<int>(::GetLastError());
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
    const HANDLE h = ouvrirEnReessayant(fichier, FILE_APPEND_DATA, OPEN_ALWAYS);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool reussi = ecrireTout(h, octets) && ::FlushFileBuffers(h);
    return ::CloseHandle(h) && reussi;
}

bool ecrireVolumeSurDisque(const fs::path&)
{
    return true;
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
