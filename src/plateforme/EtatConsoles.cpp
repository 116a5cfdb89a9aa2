/*
 * Keeps retained consoles in a text file, one "processus marque" line each, with no copy in
 * memory: lire rereads the file, ecrire rewrites it whole.
 */
#include "EtatConsoles.h"
#include "Plateforme.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace plateforme {

EtatConsoles::EtatConsoles(fs::path fichier) : m_fichier(std::move(fichier)) {}

std::vector<ConsoleRetenue> EtatConsoles::lire() const
{
    std::vector<ConsoleRetenue> consoles;
    std::ifstream flux(cheminSansLimite(m_fichier));
    std::string ligne;
    while (std::getline(flux, ligne)) {
        std::istringstream champs(ligne);
        ConsoleRetenue console{};
        // A marque survives the round trip only if non-empty and without spaces: "412 a b" reads
        // back as "a", "412 " is dropped.
        if (champs >> console.processus >> console.marque && console.processus > 0)
            consoles.push_back(std::move(console));
    }
    return consoles;
}

bool EtatConsoles::ecrire(const std::vector<ConsoleRetenue>& consoles) const
{
    std::error_code erreur;
    if (consoles.empty()) {
        // Removing an absent file sets no error, so this still succeeds.
        fs::remove(cheminSansLimite(m_fichier), erreur);
        return !erreur;
    }
    fs::path temporaire = m_fichier;
    temporaire += ".tmp";
    {
        std::ofstream flux(cheminSansLimite(temporaire), std::ios::binary | std::ios::trunc);
        for (const ConsoleRetenue& console : consoles)
            flux << console.processus << ' ' << console.marque << '\n';
        // Brings buffered write errors, such as a full disk, into the state tested next.
        flux.flush();
        if (!flux) {
            flux.close();
            fs::remove(cheminSansLimite(temporaire), erreur);
            return false;
        }
    }
    // The block above has closed the stream before the rename.
    if (remplacerFichier(temporaire, m_fichier))
        return true;
    fs::remove(cheminSansLimite(temporaire), erreur);
    return false;
}

}  // namespace plateforme
