// Implémentation POSIX (Linux) de la couche système.
#include "Plateforme.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

bool egauxSansCasse(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Octet valide en UTF-8 strict ?
bool estUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t suite = 0;
        if (c < 0x80) suite = 0;
        else if (c >= 0xC2 && c <= 0xDF) suite = 1;
        else if (c >= 0xE0 && c <= 0xEF) suite = 2;
        else if (c >= 0xF0 && c <= 0xF4) suite = 3;
        else return false;
        if (i + suite >= s.size() && suite > 0)
            return false;
        for (std::size_t k = 1; k <= suite; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        if (suite == 2) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d > 0x9F)) return false;
        } else if (suite == 3) {
            const unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xF0 && d < 0x90) || (c == 0xF4 && d > 0x8F)) return false;
        }
        i += suite + 1;
    }
    return true;
}

// Caractères 0x80 à 0x9F de Windows-1252 (0 : non défini, gardé tel quel en U+0080..).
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

}  // namespace

fs::path resoudre(std::string_view chemin)
{
    std::string texte(chemin);
    for (char& c : texte)
        if (c == '\\')
            c = '/';
    const fs::path demande(texte);
    fs::path courant;
    std::error_code erreur;
    for (const fs::path& morceau : demande) {
        const fs::path candidat = courant / morceau;
        const std::string nom = morceau.string();
        if (courant.empty() || nom == "." || nom == ".." || nom == "/" || fs::exists(fs::symlink_status(candidat, erreur))) {
            courant = candidat;
            continue;
        }
        // Composante absente avec cette casse : on la cherche sans tenir compte de la casse.
        fs::path trouve;
        if (fs::is_directory(courant, erreur)) {
            for (const fs::directory_entry& entree : fs::directory_iterator(courant, erreur)) {
                if (egauxSansCasse(entree.path().filename().string(), nom)) {
                    trouve = entree.path();
                    break;
                }
            }
        }
        courant = trouve.empty() ? candidat : trouve;
    }
    // Une barre finale reste (désigne un dossier).
    if (!texte.empty() && texte.back() == '/' && !courant.empty() && courant.string().back() != '/')
        courant += "/";
    return courant;
}

std::uint32_t attributs(std::string_view chemin)
{
    const fs::path reel = resoudre(chemin);
    struct stat etat {};
    if (::stat(reel.c_str(), &etat) != 0)
        return AttributsInvalides;
    std::uint32_t a = S_ISDIR(etat.st_mode) ? AttributDossier : AttributArchive;
    if (::access(reel.c_str(), W_OK) != 0)
        a |= AttributLectureSeule;
    const std::string nom = reel.filename().string();
    if (!nom.empty() && nom[0] == '.' && nom != "." && nom != "..")
        a |= AttributCache;
    return a;
}

std::string versUtf8(std::string_view octets)
{
    if (estUtf8(octets))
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

}  // namespace plateforme
