#include "noyau/commun/Attendre.h"

#include "noyau/commun/Services.h"

#include <cstdint>
#include <limits>

namespace noyau {

quint64 Attendre(int n, QObject* contexte, std::function<void()> puis)
{
    // 2 × n calculé sur 32 bits signés : un dépassement donne un nombre négatif, donc pas d'attente.
    const std::int32_t deuxN = static_cast<std::int32_t>(static_cast<std::uint32_t>(n) * 2u);
    if (deuxN < 0)
        return horloge().apres(0, contexte, std::move(puis));
    const std::int64_t duree = (static_cast<std::int64_t>(deuxN) + 1) * 500;
    return horloge().apres(static_cast<int>(qMin<std::int64_t>(duree, std::numeric_limits<int>::max())), contexte, std::move(puis));
}

}  // namespace noyau
