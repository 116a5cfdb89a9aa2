#include "noyau/commun/Attendre.h"

#include "noyau/commun/Services.h"

#include <cstdint>

namespace noyau {

void Attendre(int n)
{
    // 2 × n calculé sur 32 bits signés : un dépassement donne un nombre négatif, donc pas d'attente.
    const std::int32_t deuxN = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 2u);
    if (deuxN < 0)
        return;
    for (std::int64_t i = 0; i <= deuxN; ++i) {
        horloge().dormir(500);
        horloge().pomper();
    }
}

}  // namespace noyau
