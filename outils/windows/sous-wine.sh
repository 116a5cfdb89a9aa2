# Réglages et fonctions communs aux vérifications du dossier portable sous Wine et Xvfb (demo.sh,
# mise-a-jour-lanceur.sh), lus par « . » une fois `racine` posée.
# Dossier portable : celui de la démonstration (construire.sh sans clé de l'éditeur), sinon celui de l'éditeur.
portable="$racine/dist/ondrel-windows-demo"
[ -d "$portable" ] || portable="$racine/dist/ondrel-windows"
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-ondrel}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
titre="TABLEAU DE BORD de l'application Ondrel"

echecs=""
echec() { echecs="$echecs
  - $1"; }
# Attend jusqu'à $1 secondes que la commande qui suit réussisse.
attendre() {
  limite=$1
  shift
  debut=$(date +%s)
  until "$@"; do
    [ $(($(date +%s) - debut)) -lt "$limite" ] || return 1
    sleep 1
  done
}
