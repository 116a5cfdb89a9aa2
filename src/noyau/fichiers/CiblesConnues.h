// Dossiers de destination d'une installation, lus une fois : une cible dont le nom n'y est pas, sans
// tenir compte de la casse, est nouvelle, et son chemin réel se fait sans relire tout son dossier.
#pragma once

#include <QString>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace noyau {

class CiblesConnues {
public:
    // Chemin réel de la cible (jointe à la manière de Windows), comme par resoudre ; une cible nouvelle
    // y est notée, pour que la suivante du même nom la retrouve.
    std::filesystem::path reel(const QString& cible);

    // Une extraction a pu ajouter des noms : les dossiers seront relus.
    void oublier() { m_dossiers.clear(); }

private:
    struct Dossier {
        std::filesystem::path reel;
        std::unordered_set<std::u32string> noms;  // en minuscules
    };
    std::unordered_map<std::string, Dossier> m_dossiers;  // clé : le dossier tel qu'écrit
};

}  // namespace noyau
