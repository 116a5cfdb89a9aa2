// Processus du système lus dans /proc (POSIX, Linux) : outil interne à la couche système.
#pragma once

#include <sys/types.h>

#include <vector>

namespace plateforme {

// Numéros des processus vivants, dans l'ordre de /proc ; vide si /proc ne se lit pas.
std::vector<pid_t> processusDuSysteme();

}  // namespace plateforme
