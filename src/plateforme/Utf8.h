// Outils UTF-8 partagés : validité, et comparaison sans casse comme les noms de fichiers de Windows.
#pragma once

#include <string>
#include <string_view>

namespace plateforme {

// Vrai si le texte est de l'UTF-8 strict (ni forme trop longue, ni moitié de paire UTF-16).
bool utf8Valide(std::string_view texte);

// Caractères du texte en minuscules (ASCII, Latin-1 et lettres de Windows-1252) ;
// un octet qui n'est pas de l'UTF-8 valide compte pour un caractère à lui seul.
std::u32string minusculesUtf8(std::string_view texte);

bool egauxSansCasse(std::string_view a, std::string_view b);

}  // namespace plateforme
