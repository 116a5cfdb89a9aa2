// Fichier d'état des consoles serveurs retenues, relu à chaque usage pour qu'un lancement suivant les retrouve.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plateforme {

struct ConsoleRetenue {
    std::int64_t processus;  // groupe de processus (POSIX) ou processus du script (Windows)
    std::string marque;      // instant de création du processus, contre la réutilisation des numéros
};

class EtatConsoles {
public:
    explicit EtatConsoles(std::filesystem::path fichier);

    // Consoles notées, dans l'ordre où elles ont été retenues ; lignes illisibles ignorées.
    std::vector<ConsoleRetenue> lire() const;

    // Remplace le fichier d'un seul coup (fichier temporaire puis renommage) ; liste vide : fichier supprimé.
    bool ecrire(const std::vector<ConsoleRetenue>& consoles) const;

private:
    std::filesystem::path m_fichier;
};


}  // namespace plateforme
