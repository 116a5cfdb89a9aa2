// Implémentation POSIX (Linux) de la couche système.
#include "EtatConsoles.h"
#include "Plateforme.h"
#include "Utf8.h"

#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

// Caractères 0x80 à 0x9F de Windows-1252 ; les cinq positions non définies
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) donnent le caractère de même valeur, comme sous Windows.
constexpr char16_t cp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void ajouterUtf8(std::string& sortie, char32_t c)
{
    if (c < 0x80) {
        sortie += static_cast<char>(c);
    } else if (c < 0x800) {
        sortie += static_cast<char>(0xC0 | (c >> 6));
        sortie += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        sortie += static_cast<char>(0xE0 | (c >> 12));
        sortie += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        sortie += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool estNomSpecial(const std::string& nom) { return nom.empty() || nom == "." || nom == ".." || nom == "/"; }

bool estAscii(std::string_view texte)
{
    for (const char c : texte)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Même nom sans tenir compte de la casse. Deux noms ASCII se comparent sans conversion : la recherche
// d'une cible encore absente parcourt tout un dossier, qui peut compter des milliers de fichiers.
bool memeNom(const char* entree, std::string_view nom, bool nomAscii, const std::u32string& nomMinuscules)
{
    const std::string_view e(entree);
    if (nomAscii && estAscii(e))
        return e.size() == nom.size() && ::strncasecmp(e.data(), nom.data(), nom.size()) == 0;
    return minusculesUtf8(e) == nomMinuscules;
}

}  // namespace

// Attributs d'un chemin réel. La lecture seule suit le bit d'écriture du propriétaire,
// et non access() : sous root, access() dit toujours « inscriptible ».
std::uint32_t attributsReels(const fs::path& reel)
{
    struct stat etat {};
    if (::stat(reel.c_str(), &etat) != 0 && ::lstat(reel.c_str(), &etat) != 0)
        return AttributsInvalides;
    std::uint32_t a = S_ISDIR(etat.st_mode) ? AttributDossier : AttributArchive;
    if (!(etat.st_mode & S_IWUSR))
        a |= AttributLectureSeule;
    std::string texte = reel.string();
    while (texte.size() > 1 && texte.back() == '/')
        texte.pop_back();
    const std::string nom = fs::path(texte).filename().string();
    if (nom.size() > 1 && nom[0] == '.' && nom != "..")
        a |= AttributCache;
    return a;
}

fs::path cheminFinal(const fs::path& existant)
{
    char* reel = ::realpath(existant.c_str(), nullptr);
    if (!reel)
        return {};
    fs::path final(reel);
    std::free(reel);
    return final;
}

fs::path resoudre(std::string_view chemin)
{
    std::string texte(chemin);
    for (char& c : texte)
        if (c == '\\')
            c = '/';
    const fs::path demande(texte);
    // Un chemin présent tel qu'il est écrit l'est composante par composante, avec leur casse ; sinon,
    // souvent, seul son nom manque (la cible d'une copie) et son dossier est présent. Une installation
    // de milliers de fichiers ne fait ainsi plus un appel au système par composante et par fichier.
    struct stat etat;
    const bool present = !texte.empty() && ::lstat(texte.c_str(), &etat) == 0;
    const bool dossierPresent = !present && demande.has_parent_path() && demande.has_filename() &&
                                ::lstat(demande.parent_path().c_str(), &etat) == 0;
    const auto composantes = static_cast<std::size_t>(std::distance(demande.begin(), demande.end()));
    std::size_t rang = 0;
    fs::path courant;
    std::error_code erreur;
    for (const fs::path& morceau : demande) {
        const fs::path candidat = courant / morceau;
        const std::string nom = morceau.string();
        const bool connue = present || (dossierPresent && ++rang < composantes);
        if (connue || estNomSpecial(nom) || fs::exists(fs::symlink_status(candidat, erreur))) {
            courant = candidat;
            continue;
        }
        // Composante absente avec cette casse : on la cherche sans tenir compte de la casse. Le
        // dossier est lu par readdir, sans chemin construit par entrée : la cible encore absente
        // d'une copie fait parcourir tout son dossier, qui peut compter des milliers de fichiers.
        const fs::path parent = courant.empty() ? fs::path(".") : courant;
        const std::u32string cherche = minusculesUtf8(nom);
        const bool nomAscii = estAscii(nom);
        std::string trouve;
        if (DIR* dossier = ::opendir(parent.c_str())) {
            while (const dirent* entree = ::readdir(dossier))
                if (memeNom(entree->d_name, nom, nomAscii, cherche)) {
                    trouve = entree->d_name;
                    break;
                }
            ::closedir(dossier);
        }
        courant = trouve.empty() ? candidat : courant / trouve;
    }
    // Une barre finale reste (désigne un dossier).
    if (!texte.empty() && texte.back() == '/' && !courant.empty() && courant.string().back() != '/')
        courant += "/";
    return courant;
}

std::vector<EntreeDossier> lister(std::string_view dossier, std::string_view motif)
{
    std::vector<EntreeDossier> entrees;
    std::error_code erreur;
    for (fs::directory_iterator it(resoudre(dossier), erreur), fin; !erreur && it != fin; it.increment(erreur)) {
        std::string nom = it->path().filename().string();
        if (!correspondMotif(nom, motif))
            continue;
        const std::uint32_t a = attributsReels(it->path());
        if (a != AttributsInvalides)
            entrees.push_back({std::move(nom), a});
    }
    return entrees;
}

std::uint32_t attributs(std::string_view chemin) { return attributsReels(resoudre(chemin)); }

bool lireDossier(const fs::path& dossier, std::vector<ElementDossier>& elements)
{
    DIR* d = ::opendir(dossier.c_str());
    if (!d)
        return false;
    const int descripteur = ::dirfd(d);
    bool lu = true;
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) {
            lu = errno == 0;
            break;
        }
        const char* nom = e->d_name;
        if (nom[0] == '.' && (nom[1] == '\0' || (nom[1] == '.' && nom[2] == '\0')))
            continue;
        // Un seul stat par élément, relatif au dossier ouvert : le type du lien vient de readdir.
        struct stat etat {};
        bool lien = e->d_type == DT_LNK;
        if (e->d_type == DT_UNKNOWN) {
            if (::fstatat(descripteur, nom, &etat, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            lien = S_ISLNK(etat.st_mode);
        }
        ElementDossier element{nom, ElementDossier::Type::Autre, lien, 0, 0};
        if (::fstatat(descripteur, nom, &etat, 0) == 0) {
            element.type = S_ISDIR(etat.st_mode)   ? ElementDossier::Type::Dossier
                           : S_ISREG(etat.st_mode) ? ElementDossier::Type::Fichier
                                                   : ElementDossier::Type::Autre;
            element.taille = S_ISREG(etat.st_mode) ? static_cast<std::uint64_t>(etat.st_size) : 0;
            element.date = etat.st_mtim.tv_sec;
        } else if (!lien) {
            continue;  // disparu depuis la lecture du dossier
        }
        elements.push_back(std::move(element));
    }
    ::closedir(d);
    return lu;
}

std::string cheminBibliotheque(const fs::path& chemin) { return chemin.string(); }

fs::path cheminSansLimite(const fs::path& chemin) { return chemin; }

std::size_t longueurMaximaleDossierCourant() { return 0; }

bool memeFichier(const fs::path& a, const fs::path& b)
{
    struct stat etatA {}, etatB {};
    return ::stat(a.c_str(), &etatA) == 0 && ::stat(b.c_str(), &etatB) == 0 && etatA.st_dev == etatB.st_dev &&
           etatA.st_ino == etatB.st_ino;
}

bool changerAttributs(std::string_view chemin, std::uint32_t attributs)
{
    // Caché et système n'existent pas ici : seule la lecture seule se pose.
    const fs::path reel = resoudre(chemin);
    struct stat etat {};
    if (::stat(reel.c_str(), &etat) != 0)
        return false;
    mode_t mode = etat.st_mode & 07777;
    if (attributs & AttributLectureSeule)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return mode == (etat.st_mode & 07777) || ::chmod(reel.c_str(), mode) == 0;
}

fs::path cheminExecutable()
{
    std::error_code erreur;
    return fs::read_symlink("/proc/self/exe", erreur);
}

std::string lecteurDuProgramme()
{
    // On remonte tant que l'on reste sur le même système de fichiers.
    fs::path dossier = cheminExecutable().parent_path();
    struct stat etat {};
    if (dossier.empty() || ::stat(dossier.c_str(), &etat) != 0)
        return "/";
    const dev_t peripherique = etat.st_dev;
    while (dossier.has_relative_path()) {
        const fs::path parent = dossier.parent_path();
        if (::stat(parent.c_str(), &etat) != 0 || etat.st_dev != peripherique)
            break;
        dossier = parent;
    }
    return dossier.string();
}

std::string lecteurSysteme() { return "/"; }

std::string dossierWindows() { return {}; }

std::string versUtf8(std::string_view octets)
{
    if (utf8Valide(octets))
        return std::string(octets);
    std::string sortie;
    sortie.reserve(octets.size() * 2);
    for (const char brut : octets) {
        const unsigned char c = static_cast<unsigned char>(brut);
        if (c >= 0x80 && c <= 0x9F)
            ajouterUtf8(sortie, cp1252[c - 0x80]);
        else
            ajouterUtf8(sortie, c);
    }
    return sortie;
}

std::string depuisUtf8(std::string_view utf8) { return std::string(utf8); }

bool effacerDossier(std::string_view chemin)
{
    const fs::path reel = resoudre(chemin);
    std::error_code erreur;
    if (!fs::is_directory(fs::symlink_status(reel, erreur)))
        return false;
    fs::remove_all(reel, erreur);
    return !erreur;
}

namespace {

// Fichier occupé, ou exécutable en cours qu'on ouvre en écriture : l'équivalent POSIX d'un fichier
// qu'un autre programme tient sous Windows.
Issue issueDe(bool reussie)
{
    if (reussie)
        return Issue::Reussie;
    return errno == EBUSY || errno == ETXTBSY ? Issue::TenuAilleurs : Issue::Echec;
}

int ouvrirEnReessayant(const fs::path& chemin, int drapeaux)
{
    int d = -1;
    reessayer([&] {
        do
            d = ::open(chemin.c_str(), drapeaux, 0666);
        while (d < 0 && errno == EINTR);
        return issueDe(d >= 0);
    });
    return d;
}

}  // namespace

Issue renommer(const fs::path& ancien, const fs::path& nouveau, bool remplacer)
{
    struct stat etat{};
    if (!remplacer && ::lstat(nouveau.c_str(), &etat) == 0)
        return Issue::Echec;
    return reessayer([&] { return issueDe(std::rename(ancien.c_str(), nouveau.c_str()) == 0); });
}

Issue supprimer(const fs::path& fichier)
{
    return reessayer([&] { return issueDe(::unlink(fichier.c_str()) == 0); });
}

bool estImageEnCours(const fs::path& fichier)
{
    struct stat cherche{};
    if (::stat(fichier.c_str(), &cherche) != 0)
        return false;
    // Les fichiers projetés en mémoire par le programme : son exécutable et ses bibliothèques.
    std::ifstream projections("/proc/self/maps");
    std::string ligne;
    while (std::getline(projections, ligne)) {
        const std::size_t debut = ligne.find(" /");
        struct stat etat{};
        if (debut != std::string::npos && ::stat(ligne.c_str() + debut + 1, &etat) == 0 && etat.st_dev == cherche.st_dev &&
            etat.st_ino == cherche.st_ino)
            return true;
    }
    struct stat programme{};
    return ::stat("/proc/self/exe", &programme) == 0 && programme.st_dev == cherche.st_dev && programme.st_ino == cherche.st_ino;
}

bool remplacerFichier(const fs::path& temporaire, const fs::path& cible)
{
    const int fd = ouvrirEnReessayant(temporaire, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ecrit = ::fsync(fd) == 0;
    ::close(fd);
    return ecrit && renommer(temporaire, cible, true) == Issue::Reussie;
}

bool renommer(const fs::path& source, const fs::path& cible) { return renommer(source, cible, true) == Issue::Reussie; }

bool changerDate(const fs::path& chemin, std::int64_t secondes)
{
    const struct timespec dates[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(secondes), 0}};
    return ::utimensat(AT_FDCWD, chemin.c_str(), dates, AT_SYMLINK_NOFOLLOW) == 0;
}

AttributsZip attributsZip(const fs::path& chemin)
{
    struct stat etat {};
    if (::stat(chemin.c_str(), &etat) != 0)
        return {3, 0};
    std::uint32_t dos = S_ISDIR(etat.st_mode) ? 0x10 : 0;
    if (!(etat.st_mode & S_IWUSR))
        dos |= 0x01;
    return {3, (static_cast<std::uint32_t>(etat.st_mode & 0xFFFF) << 16) | dos};
}

bool ecrireSurLeDisque(const fs::path& fichier)
{
    const int d = ::open(fichier.c_str(), O_RDONLY | O_CLOEXEC);
    if (d < 0)
        return false;
    const bool ecrit = ::fsync(d) == 0;
#if defined(__linux__)
    if (ecrit)
        ::posix_fadvise(d, 0, 0, POSIX_FADV_DONTNEED);
#endif
    return ::close(d) == 0 && ecrit;
}

namespace {

// Écart entre deux lancements de l'écriture sur le disque : assez grand pour peu d'appels, assez
// petit pour que le disque travaille pendant que le fichier arrive.
constexpr std::uint64_t TrancheMiseSurDisque = 8 * 1024 * 1024;

// Écrit tous les octets, en reprenant après une interruption ; 0, ou le code d'erreur du système.
int ecrireTout(int d, std::string_view octets)
{
    for (std::size_t ecrits = 0; ecrits < octets.size();) {
        const ssize_t n = ::write(d, octets.data() + ecrits, octets.size() - ecrits);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        ecrits += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

FichierSequentiel::~FichierSequentiel() { fermer(); }

bool FichierSequentiel::ouvrir(const fs::path& chemin, bool ajouter)
{
    fermer();
    const int d = ouvrirEnReessayant(chemin, O_WRONLY | O_CREAT | O_CLOEXEC | (ajouter ? O_APPEND : O_TRUNC));
    struct stat etat{};
    if (d < 0 || ::fstat(d, &etat) != 0) {
        m_erreur = errno;
        if (d >= 0)
            ::close(d);
        return false;
    }
    m_fichier = d;
    m_position = m_lance = static_cast<std::uint64_t>(etat.st_size);
    return true;
}

bool FichierSequentiel::ecrire(std::string_view octets)
{
    const int d = static_cast<int>(m_fichier);
    m_erreur = ecrireTout(d, octets);
    if (m_erreur != 0)
        return false;
    m_position += octets.size();
#if defined(__linux__)
    // Simple conseil au noyau : un échec ici ressortira, s'il le faut, à la synchronisation finale.
    if (m_position - m_lance >= TrancheMiseSurDisque) {
        ::sync_file_range(d, static_cast<off_t>(m_lance), static_cast<off_t>(m_position - m_lance),
                          SYNC_FILE_RANGE_WRITE);
        m_lance = m_position;
    }
#endif
    return true;
}

bool FichierSequentiel::vider()
{
    const int d = static_cast<int>(m_fichier);
    if (::ftruncate(d, 0) != 0 || ::lseek(d, 0, SEEK_SET) != 0) {
        m_erreur = errno;
        return false;
    }
    m_position = m_lance = 0;
    return true;
}

bool FichierSequentiel::fermer()
{
    if (m_fichier < 0)
        return true;
    const bool ferme = ::close(static_cast<int>(m_fichier)) == 0;
    if (!ferme)
        m_erreur = errno;
    m_fichier = -1;
    return ferme;
}

std::string FichierSequentiel::erreur() const { return std::generic_category().message(m_erreur); }

bool ajouterDurablement(const fs::path& fichier, std::string_view octets)
{
    const int d = ouvrirEnReessayant(fichier, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC);
    if (d < 0)
        return false;
    // D'abord ce qui a été écrit avant sur le volume (copies, extraction, renommages) : la ligne
    // ne doit pas arriver sur le disque avant ce qu'elle dit fait.
#if defined(__linux__)
    const bool avantSurDisque = ::syncfs(d) == 0;
#else
    ::sync();
    const bool avantSurDisque = true;
#endif
    const bool reussi = avantSurDisque && ecrireTout(d, octets) == 0 && ::fsync(d) == 0;
    return ::close(d) == 0 && reussi;
}

bool ecrireVolumeSurDisque(const fs::path& dansLeVolume)
{
#if defined(__linux__)
    const int d = ::open(dansLeVolume.c_str(), O_RDONLY | O_CLOEXEC);
    if (d < 0)
        return false;
    const bool ecrit = ::syncfs(d) == 0;
    return ::close(d) == 0 && ecrit;
#else
    (void)dansLeVolume;
    ::sync();
    return true;
#endif
}

void garderGrandesAllocations()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#endif
}

std::span<const std::uint8_t> ressourceVersion()
{
    // Pas de ressources ici : le bloc est incorporé au programme (voir LireInfoVersion).
    return {};
}

}  // namespace plateforme
