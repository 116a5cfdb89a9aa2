// Implémentation Windows (API Win32) de la couche système.
#include "Plateforme.h"
