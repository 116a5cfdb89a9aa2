// Attente de (2n + 1) × 500 ms qui traite les messages de l'interface après chaque demi-seconde.
#pragma once

namespace noyau {

void Attendre(int n);

}  // namespace noyau
