// Parties communes à tous les systèmes.
#include "Plateforme.h"
#include "Utf8.h"

#include <thread>

namespace fs = std::filesystem;

namespace plateforme {

namespace {

char32_t enMinuscule(char32_t c)
{
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 0x20;
    switch (c) {
    case 0x152: return 0x153;  // Œ
    case 0x160: return 0x161;  // Š
    case 0x17D: return 0x17E;  // Ž
    case 0x178: return 0xFF;   // Ÿ
    default: return c;
    }
}

// Longueur de la séquence UTF-8 valide qui commence en `i` (0 si invalide).
std::size_t sequenceUtf8(std::string_view s, std::size_t i, char32_t& c)
{
    const unsigned char o = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (o < 0x80) { c = o; return 1; }
    if (o >= 0xC2 && o <= 0xDF) { n = 2; c = o & 0x1F; }
    else if (o >= 0xE0 && o <= 0xEF) { n = 3; c = o & 0x0F; }
    else if (o >= 0xF0 && o <= 0xF4) { n = 4; c = o & 0x07; }
    else return 0;
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char suite = static_cast<unsigned char>(s[i + k]);
        if ((suite & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (suite & 0x3F);
    }
    // Formes trop longues, moitiés de paires UTF-16 et valeurs hors Unicode.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

bool correspondCaracteres(const std::u32string& nom, const std::u32string& motif)
{
    // Parcours glouton avec retour sur la dernière étoile.
    std::size_t n = 0, m = 0, etoile = std::u32string::npos, reprise = 0;
    while (n < nom.size()) {
        if (m < motif.size() && (motif[m] == U'?' || motif[m] == nom[n])) {
            ++n;
            ++m;
        } else if (m < motif.size() && motif[m] == U'*') {
            etoile = m++;
            reprise = n;
        } else if (etoile != std::u32string::npos) {
            m = etoile + 1;
            n = ++reprise;
        } else {
            return false;
        }
    }
    while (m < motif.size() && motif[m] == U'*')
        ++m;
    return m == motif.size();
}

}  // namespace

bool utf8Valide(std::string_view texte)
{
    for (std::size_t i = 0; i < texte.size();) {
        char32_t c = 0;
        const std::size_t n = sequenceUtf8(texte, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::u32string minusculesUtf8(std::string_view texte)
{
    std::u32string sortie;
    sortie.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size();) {
        char32_t c = 0;
        const std::size_t n = sequenceUtf8(texte, i, c);
        if (n == 0) {
            // Octet isolé : gardé dans une zone privée pour ne jamais égaler un vrai caractère.
            sortie += static_cast<char32_t>(0xF700 + static_cast<unsigned char>(texte[i]));
            ++i;
        } else {
            sortie += enMinuscule(c);
            i += n;
        }
    }
    return sortie;
}

bool egauxSansCasse(std::string_view a, std::string_view b) { return minusculesUtf8(a) == minusculesUtf8(b); }

bool correspondMotif(std::string_view nom, std::string_view motif)
{
    const std::u32string n = minusculesUtf8(nom);
    const std::u32string m = minusculesUtf8(motif);
    if (correspondCaracteres(n, m))
        return true;
    // Comme Windows, « .* » final admet aussi un nom sans extension (« *.* » prend tout).
    return m.size() >= 2 && m.ends_with(U".*") && correspondCaracteres(n, m.substr(0, m.size() - 2));
}

namespace {
Shell* shellEnPlace = nullptr;
AttenteEssai attenteEnPlace;
}  // namespace

void installerAttenteEssais(AttenteEssai attente) { attenteEnPlace = std::move(attente); }

std::chrono::milliseconds attenteApresEssai(int essai)
{
    // 20, 40, 80, 160, 320 ms puis 350 ms : 2 s en tout sur les dix essais.
    return std::chrono::milliseconds(essai < 5 ? 20 << (essai - 1) : 350);
}

Issue reessayer(const std::function<Issue()>& essai)
{
    Issue issue = essai();
    for (int n = 1; issue == Issue::TenuAilleurs && n < NombreEssais; ++n) {
        if (attenteEnPlace)
            attenteEnPlace(n, attenteApresEssai(n));
        else
            std::this_thread::sleep_for(attenteApresEssai(n));
        issue = essai();
    }
    return issue;
}

Shell& shell()
{
    static std::unique_ptr<Shell> systeme;
    if (shellEnPlace)
        return *shellEnPlace;
    if (!systeme)
        systeme = creerShellSysteme(cheminExecutable().parent_path() / "consoles-serveurs.etat");
    return *systeme;
}

void installerShell(Shell* service) { shellEnPlace = service; }

fs::path cheminReel(std::string_view chemin)
{
    // Un chemin déjà complet n'est pas passé à fs::absolute, qui échoue au-delà de MAX_PATH sous Windows.
    fs::path partie = resoudre(chemin);
    if (!partie.is_absolute()) {
        std::error_code erreur;
        partie = fs::absolute(partie, erreur);
        if (erreur)
            return {};
    }
    partie = partie.lexically_normal();
    if (partie.filename().empty())
        partie = partie.parent_path();
    fs::path reste;
    // Un lien cassé existe (attributs du lien lui-même) : cheminFinal le refuse, on ne remonte pas
    // au-dessus. Pas de std::filesystem ici : sous Windows, il ne voit rien au-delà de MAX_PATH.
    while (attributsReels(partie) == AttributsInvalides) {
        if (partie == partie.root_path() || partie.empty())
            return {};
        reste = reste.empty() ? partie.filename() : partie.filename() / reste;
        partie = partie.parent_path();
    }
    const fs::path final = cheminFinal(partie);
    if (final.empty())
        return {};
    return reste.empty() ? final : final / reste;
}

}  // namespace plateforme
