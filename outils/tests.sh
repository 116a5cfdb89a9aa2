#!/bin/sh
# Installe ce qu'il faut, construit et lance tous les tests.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
cd "$racine"
sh outils/installer-paquets.sh
cmake --preset defaut
cmake --build --preset defaut
# La couche système doit aussi compiler pour Windows.
if [ -x outils/verifier-windows.sh ]; then
  sh outils/verifier-windows.sh
fi
ctest --preset defaut

# Suite Windows (mingw-w64, tests sous Wine) sur le préfixe des bibliothèques Windows gardé en cache.
# Le construire de rien prend plus d'une heure sur deux cœurs : jamais par défaut.
# ONDREL_WINDOWS=construire le construit s'il manque ; ONDREL_WINDOWS=non saute la suite.
case "${ONDREL_WINDOWS:-cache}" in
  non)
    echo "Suite Windows NON LANCÉE : ONDREL_WINDOWS=non." ;;
  construire)
    sh outils/windows/construire.sh ;;
  *)
    if prefixe=$(sh outils/windows/prefixe.sh --chemin); then
      sh outils/windows/construire.sh
    else
      echo "Suite Windows NON LANCÉE : préfixe des bibliothèques Windows absent ($prefixe)."
      echo "  Le construire (Qt, libcurl, libzip, libjpeg, libcrypto depuis les sources Debian) prend"
      echo "  70 à 90 minutes sur deux cœurs : ONDREL_WINDOWS=construire sh outils/tests.sh"
    fi ;;
esac
