// Garde de chaque gestionnaire d'événement : un échec qui s'en échappe s'affiche dans
// la boîte d'erreur standard de l'application, et le programme continue.
#pragma once

#include <functional>

namespace interface {

// Exécute `gestionnaire` ; vrai s'il est allé au bout, faux si un échec l'a terminé.
bool garder(const std::function<void()>& gestionnaire);

}  // namespace interface
