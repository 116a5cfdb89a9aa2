// Parties communes à tous les systèmes.
#include "Plateforme.h"

namespace plateforme {

namespace {
char enMinuscule(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool correspondMotif(std::string_view nom, std::string_view motif)
{
    // Parcours glouton avec retour sur la dernière étoile.
    std::size_t n = 0, m = 0, etoile = std::string_view::npos, reprise = 0;
    while (n < nom.size()) {
        if (m < motif.size() && (motif[m] == '?' || enMinuscule(motif[m]) == enMinuscule(nom[n]))) {
            ++n;
            ++m;
        } else if (m < motif.size() && motif[m] == '*') {
            etoile = m++;
            reprise = n;
        } else if (etoile != std::string_view::npos) {
            m = etoile + 1;
            n = ++reprise;
        } else {
            return false;
        }
    }
    while (m < motif.size() && motif[m] == '*')
        ++m;
    return m == motif.size();
}

namespace {
Shell* shellEnPlace = nullptr;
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

}  // namespace plateforme
