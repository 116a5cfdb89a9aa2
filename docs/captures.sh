#!/bin/sh
# Captures d'écran du tableau de bord sous xvfb : l'écran principal, un bouton survolé et les quatre
# onglets des options avancées, recadrés sur la fenêtre (645 x 283). Le programme tourne dans une
# copie temporaire de examples/application.
# Usage : sh docs/captures.sh [dossier_de_construction] [dossier_de_sortie]
#   par défaut build/ et docs/guide/images/ ; besoin de xvfb-run, xdotool et ImageMagick (import).
set -eu
depot=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)

if [ "${1:-}" = "--dans-xvfb" ]; then
    sortie=$2
    ./lanceur & pid=$!
    sleep 5
    xdotool mousemove 5 5
    sleep 1
    id=$(xdotool search --name "TABLEAU DE BORD" | head -n 1)
    eval "$(xdotool getwindowgeometry --shell "$id")"
    capture() {
        import -window root -crop "645x283+$X+$Y" +repage "$sortie/$1.tmp.png"
        ${CONVERT:-convert} "$sortie/$1.tmp.png" -strip "PNG8:$sortie/$1.png"
        rm -f "$sortie/$1.tmp.png"
    }
    capture menu
    xdotool mousemove $((X + 1 + 300)) $((Y + 1 + 134))
    sleep 1
    capture survol
    xdotool mousemove $((X + 1 + 300)) $((Y + 1 + 180)) click 1 mousemove 5 5
    sleep 1
    capture onglet-automatique
    i=1
    for nom in manuel maj divers; do
        xdotool mousemove $((X + 1 + 7 + 145 * i + 72)) $((Y + 1 + 70 + 14)) click 1 mousemove 5 5
        sleep 1
        capture "onglet-$nom"
        i=$((i + 1))
    done
    kill "$pid"
    wait "$pid" || true
    exit 0
fi

construction=${1:-$depot/build}
sortie=$(mkdir -p "${2:-$depot/docs/guide/images}" && cd "${2:-$depot/docs/guide/images}" && pwd -P)
copie=$(mktemp -d)
trap 'rm -rf "$copie"' EXIT
cp -a "$depot/examples/application/." "$copie/"
cp "$construction/src/app/lanceur" "$copie/lanceur"
cd "$copie"
xvfb-run -a -s "-screen 0 1024x768x24" sh "$depot/docs/captures.sh" --dans-xvfb "$sortie"
