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
