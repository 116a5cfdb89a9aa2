#!/bin/sh
# Tout pour Windows depuis une Debian 12 (root) : préfixe des bibliothèques (construit ou repris du
# cache), projet compilé avec mingw-w64, dossier portable dist/, puis tous les tests sous Wine.
#   ONDREL_CLE_PUBLIQUE_1=RW... [ONDREL_CLE_PUBLIQUE_2=RW...] construire.sh : avec la clé de l'éditeur ;
#   sans elle, construction de démonstration (dist/ondrel-windows-demo.zip). Avec la clé de l'éditeur,
#   ONDREL_CLE_SECRETE_MAJ=ma-cle.key fait signer par elle la mise à jour du lanceur de la dernière étape.
#   ONDREL_PREFIXE_WINDOWS=préfixe complet déjà là (prefixe.sh --proche) : pris tel quel, sans rien construire.
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
cd "$racine"
debut=$(date +%s)
if [ -n "${ONDREL_PREFIXE_WINDOWS:-}" ] && [ -f "$ONDREL_PREFIXE_WINDOWS/.complet" ]; then
  # Les outils (mingw-w64, Wine, Xvfb) viennent de outils/installer-paquets.sh.
  :
else
  ONDREL_PREFIXE_WINDOWS=$(sh outils/windows/prefixe.sh)
fi
export ONDREL_PREFIXE_WINDOWS
echo "Windows : préfixe $ONDREL_PREFIXE_WINDOWS prêt en $(( $(date +%s) - debut )) s"
lanceur=""
command -v ccache >/dev/null && lanceur="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
# Sans clé de l'éditeur (ONDREL_CLE_PUBLIQUE_1, la ligne base64 de son fichier .pub), c'est une
# construction de démonstration, demandée comme telle : son paquet le dit dans son nom.
if [ -n "${ONDREL_CLE_PUBLIQUE_1:-}" ]; then
  cles="-DONDREL_CLE_PUBLIQUE_1=$ONDREL_CLE_PUBLIQUE_1 -DONDREL_CLE_PUBLIQUE_2=${ONDREL_CLE_PUBLIQUE_2:-} -DONDREL_DEMO=OFF"
else
  cles="-DONDREL_DEMO=ON"
fi
cmake --preset windows $lanceur $cles
cmake --build --preset windows
sh outils/windows/paquet.sh "$racine/build-windows"
# Le préfixe Wine est créé une fois, avant que les tests ne le partagent, avec le dossier des polices
# du module offscreen (Liberation Sans seule, voir wine.sh).
WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-ondrel}"
export WINEPREFIX
outils/windows/wine.sh "$ONDREL_PREFIXE_WINDOWS" wineboot -i 2>/dev/null
mkdir -p "$WINEPREFIX/polices-ondrel"
ln -sf /usr/share/fonts/truetype/liberation2/LiberationSans-*.ttf "$WINEPREFIX/polices-ondrel/"
# Sous un écran X virtuel : sans écran, Wine n'ouvre pas les fenêtres console des scripts, et le test
# de leur fermeture serait sauté. Le serveur de Wine, démarré sans écran par wineboot, est arrêté
# avant : il garderait ses processus sans affichage.
wineserver -k 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" ctest --preset windows
# Le vrai lanceur.exe remplacé par une mise à jour pendant qu'il tourne, puis redémarré.
sh outils/windows/mise-a-jour-lanceur.sh
