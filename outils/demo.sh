#!/bin/sh
# Lance le tableau de bord sur l'installation de démonstration : copie examples/application
# dans demo/ (à la racine du dépôt), y met l'exécutable lanceur déjà construit et le démarre.
#
# Usage : outils/demo.sh [--garder] [--preparer] [dossier_de_construction]
#   --garder                 réutilise demo/ s'il existe (réglages, sessions, téléchargements)
#                            au lieu de le recréer ; l'exécutable y est recopié dans tous les cas
#   --preparer               prépare le dossier de la démonstration, l'écrit et s'arrête
#   dossier_de_construction  par défaut build/ à la racine du dépôt
# En root, Apache sert les pages sous l'identité de nobody : si le dépôt est dans un dossier
# que nobody ne peut pas lire (sous /root, par exemple), la démonstration est placée dans
# /srv/ondrel-demo (ou dans ONDREL_DEMO_DOSSIER), et le script le dit.
set -eu

depot=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)
modele="$depot/examples/application"
demo="$depot/demo"

garder=0
preparer=0
construction="$depot/build"
for argument in "$@"; do
    case $argument in
        --garder) garder=1 ;;
        --preparer) preparer=1 ;;
        -h|--aide)
            sed -n '2,12s/^# \{0,1\}//p' "$0"
            exit 0 ;;
        -*)
            echo "Option inconnue : $argument (voir --aide)" >&2
            exit 2 ;;
        *) construction=$argument ;;
    esac
done

executable="$construction/src/app/lanceur"
if [ ! -x "$executable" ]; then
    executable=$(find "$construction" -name lanceur -type f -perm -u+x 2>/dev/null | head -n 1)
fi
if [ -z "$executable" ] || [ ! -x "$executable" ]; then
    echo "Exécutable lanceur introuvable dans $construction : construisez d'abord le projet" >&2
    echo "(cmake --preset defaut && cmake --build --preset defaut)." >&2
    exit 1
fi
if [ "$preparer" -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "Aucun affichage graphique : lancez la démonstration dans une session de bureau ou sous xvfb-run." >&2
    exit 1
fi

# Arrête un serveur resté d'une démonstration précédente, d'après son fichier de pid, si ce
# processus est bien celui de demo/ (un pid réutilisé par un autre programme n'est pas touché).
arreter_serveur() {
    fichier=$1
    [ -r "$fichier" ] || return 0
    pid=$(cat "$fichier")
    case $pid in
        ''|*[!0-9]*) return 0 ;;
    esac
    [ -r "/proc/$pid/cmdline" ] || return 0
    tr '\0' ' ' < "/proc/$pid/cmdline" | grep -F -q "$demo/" || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    attente=0
    while kill -0 "$pid" 2>/dev/null && [ "$attente" -lt 50 ]; do
        sleep 0.1
        attente=$((attente + 1))
    done
}

# Root : le serveur Web tourne sous l'identité de nobody (voir _apache_alone_start.bat), qui doit
# pouvoir lire les pages ; sinon la démonstration va dans un dossier lisible par tous.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 &&
    ! setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups test -r "$modele/htdocs/index.php"; then
    demo=${ONDREL_DEMO_DOSSIER:-/srv/ondrel-demo}
    echo "L'utilisateur nobody, qui sert les pages de la démonstration, ne peut pas lire $depot :"
    echo "la démonstration est placée dans $demo."
    mkdir -p "$(dirname -- "$demo")"
    relogee=1
else
    relogee=0
fi

if [ "$garder" -eq 0 ] || [ ! -d "$demo" ]; then
    if [ -d "$demo" ]; then
        arreter_serveur "$demo/logs/httpd.pid"
        arreter_serveur "$demo/logs/impression.pid"
        rm -rf "$demo"
    fi
    cp -a "$modele" "$demo"
    # Ce que les scripts auraient produit en tournant directement dans examples/application.
    rm -f "$demo/conf/httpd.conf"
    find "$demo/logs" "$demo/sessions" "$demo/Download" -mindepth 1 ! -name .gitkeep -exec rm -rf {} +
    # Hors du dépôt, lisible par tous quel que soit le masque de la copie.
    [ "$relogee" -eq 0 ] || chmod -R a+rX "$demo"
fi

cp -f "$executable" "$demo/lanceur"
if [ "$preparer" -eq 1 ]; then
    echo "Démonstration prête dans $demo."
    exit 0
fi

# Qt veut un dossier d'exécution à soi ; sans lui, il l'annonce (« XDG_RUNTIME_DIR not set »).
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/ondrel-execution.XXXXXX")
    export XDG_RUNTIME_DIR
    dossier_execution=$XDG_RUNTIME_DIR
else
    dossier_execution=""
fi

# Serveur de mise à jour de la démonstration : http://127.0.0.1:8099/maj (MAJ/URLDeTelechargement1
# de config.ini), un vrai serveur web en arrière-plan, arrêté quand le tableau de bord se termine.
python3 -m http.server --bind 127.0.0.1 8099 --directory "$depot/examples/serveur-maj/racine" \
    >"$demo/logs/serveur-maj.log" 2>&1 &
serveur_maj=$!
trap 'kill "$serveur_maj" 2>/dev/null || true; [ -z "$dossier_execution" ] || rm -rf "$dossier_execution"' EXIT
trap 'exit 130' INT TERM
# La recherche du démarrage ne doit pas précéder le serveur : on attend qu'il réponde (5 s au plus).
attente=0
until curl -s -f -o /dev/null http://127.0.0.1:8099/maj/URLMAJ.INI; do
    if ! kill -0 "$serveur_maj" 2>/dev/null || [ "$attente" -ge 50 ]; then
        echo "Serveur de mise à jour non démarré (port 8099 occupé ?), voir $demo/logs/serveur-maj.log." >&2
        break
    fi
    sleep 0.1
    attente=$((attente + 1))
done

cd "$demo"
./lanceur
