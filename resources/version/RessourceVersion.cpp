#include "RessourceVersion.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "BlocVersion.h"
#endif

namespace version {

#ifdef _WIN32

std::span<const std::uint8_t> ressourceVersion()
{
    // Ressource VERSIONINFO compilée de lanceur.rc dans l'exécutable. Une ressource chargée reste
    // en mémoire tant que le module est chargé : rien à libérer.
    HRSRC ressource = FindResourceA(nullptr, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));  // RT_VERSION
    if (!ressource)
        return {};
    HGLOBAL chargee = LoadResource(nullptr, ressource);
    if (!chargee)
        return {};
    const void* octets = LockResource(chargee);
    if (!octets)
        return {};
    return {static_cast<const std::uint8_t*>(octets), SizeofResource(nullptr, ressource)};
}

#else

std::span<const std::uint8_t> ressourceVersion()
{
    // Sans ressources de Windows, le même bloc est incorporé au programme.
    return BlocVersion;
}

#endif

}  // namespace version
