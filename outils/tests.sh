#!/bin/sh
# Installe ce qu'il faut, construit et lance tous les tests.
set -eu
racine=$(cd "$(dirname "$0")/.." && pwd)
cd "$racine"
echo "== Paquets Debian (outils/installer-paquets.sh)"
sh outils/installer-paquets.sh
echo "== Configuration (cmake --preset defaut)"
cmake --preset defaut
echo "== Construction (cmake --build --preset defaut), une ligne par fichier compilé"
cmake --build --preset defaut
# La couche système doit aussi compiler pour Windows.
if [ -x outils/verifier-windows.sh ]; then
  echo "== Compilation de la couche système pour Windows (mingw-w64, une demi-minute sans rien afficher)"
  sh outils/verifier-windows.sh
  echo "   couche système Windows : compilée."
fi
echo "== Tests Linux (ctest) : une ligne par test terminé ; test_reprise_installation et"
echo "   test_arbre_accessible, les plus longs, durent chacun une demi-minute à une minute"
ctest --preset defaut

# Suite Windows (mingw-w64, tests sous Wine) sur le préfixe des bibliothèques Windows gardé en cache
# (outils/windows/prefixe.sh). Le construire de rien (Qt, libcurl, libzip, libjpeg, libcrypto) prend
# trois quarts d'heure sur deux cœurs : jamais sans qu'on le demande.
#   ONDREL_WINDOWS=cache (défaut) : la suite tourne sur le préfixe de la clé courante, ou, s'il manque,
#     sur le plus proche en cache (les tests ne dépendent pas du niveau de correctifs des
#     bibliothèques ; une publication, elle, demande la clé exacte) ; sans aucun, elle est sautée et
#     le message dit pourquoi ;
#   ONDREL_WINDOWS=construire : le préfixe est construit s'il manque ;
#   ONDREL_WINDOWS=non : la suite est sautée.
cle() { basename "$1" | sed 's/^windows-//'; }
case "${ONDREL_WINDOWS:-cache}" in
  construire)
    sh outils/windows/construire.sh ;;
  cache)
    attendu=$(sh outils/windows/prefixe.sh --chemin) || true
    if proche=$(sh outils/windows/prefixe.sh --proche); then
      if [ "$proche" != "$attendu" ]; then
        echo "== Suite Windows : préfixe de la clé $(cle "$attendu") absent ; lancée sur le plus proche en cache, clé $(cle "$proche") ($proche)"
      fi
      ONDREL_PREFIXE_WINDOWS=$proche sh outils/windows/construire.sh
    else
      echo "Suite Windows NON LANCÉE : aucun préfixe des bibliothèques Windows en cache (clé attendue $(cle "$attendu"), $attendu)."
      echo "  Le construire (Qt, libcurl, libzip, libjpeg, libcrypto depuis les sources Debian) prend"
      echo "  trois quarts d'heure sur deux cœurs : ONDREL_WINDOWS=construire sh outils/tests.sh"
    fi ;;
  *)
    echo "Suite Windows NON LANCÉE : ONDREL_WINDOWS=${ONDREL_WINDOWS}." ;;
esac
