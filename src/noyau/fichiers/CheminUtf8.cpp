/*
 * Converts between paths and UTF-8 strings through char8_t text, so the system's narrow encoding
 * never alters the bytes.
 */
#include "noyau/fichiers/CheminUtf8.h"

namespace noyau {

std::string texteUtf8(const std::filesystem::path& chemin)
{
    const std::u8string texte = chemin.generic_u8string();
    return std::string(texte.begin(), texte.end());
}

std::filesystem::path cheminUtf8(std::string_view texte)
{
    return std::filesystem::path(std::u8string(texte.begin(), texte.end()));
}

}  // namespace noyau
