// Chemins std::filesystem et textes UTF-8 (noms d'entrées zip), sur tous les systèmes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace noyau {

// Chemin en UTF-8, séparateurs « / ».
std::string texteUtf8(const std::filesystem::path& chemin);

std::filesystem::path cheminUtf8(std::string_view texte);

}  // namespace noyau
