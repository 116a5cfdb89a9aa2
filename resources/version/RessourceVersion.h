// Ressource de version du programme (bloc VS_VERSIONINFO n° 1), lue dans son propre module.
#pragma once

#include <cstdint>
#include <span>

namespace version {

// Octets de la ressource ; vide si le programme n'en a pas ou si elle ne se charge pas.
std::span<const std::uint8_t> ressourceVersion();

}  // namespace version
