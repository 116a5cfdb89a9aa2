// Textes et chemins des fonctions larges (W) de Windows, partagés par les fichiers Windows de la
// couche (définis dans PlateformeWindows.cpp).
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace plateforme {

// Texte de la page `page` (CP_UTF8, CP_ACP) en UTF-16, et retour.
std::wstring versLarge(std::string_view texte, UINT page);
std::string depuisLarge(std::wstring_view large, UINT page);

// Chemin pour les fonctions larges du système, sous la forme « \\?\ » à partir de MAX_PATH.
std::wstring cheminSysteme(const std::filesystem::path& chemin);

// Le chemin sans son préfixe « \\?\ » (ou « \\?\UNC\ ») : la forme habituelle.
std::wstring sansPrefixeLong(std::wstring chemin);

}  // namespace plateforme
