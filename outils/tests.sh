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
# Suite Windows (mingw-w64, tests sous Wine) sur le préfixe des bibliothèques Windows gardé en cache.
# Le construire de rien prend plus d'une heure sur deux cœurs : jamais par défaut.
# ONDREL_WINDOWS=cache : la suite tourne si le préfixe de la clé courante existe ;
# ONDREL_WINDOWS=construire : le préfixe est construit s'il manque.
# Par défaut la suite est sautée : elle n'a pas encore passé entière sous Wine.
case "${ONDREL_WINDOWS:-non}" in
  construire)
    sh outils/windows/construire.sh ;;
  cache)
    if prefixe=$(sh outils/windows/prefixe.sh --chemin); then
      sh outils/windows/construire.sh
    else
      echo "Suite Windows NON LANCÉE : préfixe des bibliothèques Windows absent ($prefixe)."
      echo "  Le construire (Qt, libcurl, libzip, libjpeg, libcrypto depuis les sources Debian) prend"
      echo "  plus d'une heure sur deux cœurs : ONDREL_WINDOWS=construire sh outils/tests.sh"
    fi ;;
  *)
    echo "Suite Windows NON LANCÉE : pas encore passée entière sous Wine ; ONDREL_WINDOWS=cache ou"
    echo "  ONDREL_WINDOWS=construire sh outils/tests.sh la lance (voir le README, section Windows)." ;;
esac

ctest --preset defaut
