#!/bin/sh
# Lance le tableau de bord sur l'installation de démonstration : copie examples/application
# dans demo/ (à la racine du dépôt), y met l'exécutable lanceur déjà construit et le démarre.
#
# Usage : outils/demo.sh [--garder] [dossier_de_construction]
#   --garder                 réutilise demo/ s'il existe (réglages, sessions, téléchargements)
#                            au lieu de le recréer ; l'exécutable y est recopié dans tous les cas
#   dossier_de_construction  par défaut build/ à la racine du dépôt
set -eu

depot=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)
modele="$depot/examples/application"
demo="$depot/demo"

garder=0
construction="$depot/build"
for argument in "$@"; do
    case $argument in
        --garder) garder=1 ;;
        -h|--aide)
            sed -n '2,8s/^# \{0,1\}//p' "$0"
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
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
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
fi

cp -f "$executable" "$demo/lanceur"

# Serveur de mise à jour de la démonstration : http://127.0.0.1:8099/maj (MAJ/URLDeTelechargement1
# de config.ini), un vrai serveur web en arrière-plan, arrêté quand le tableau de bord se termine.
python3 -m http.server --bind 127.0.0.1 8099 --directory "$depot/examples/serveur-maj/racine" \
    >"$demo/logs/serveur-maj.log" 2>&1 &
serveur_maj=$!
trap 'kill "$serveur_maj" 2>/dev/null || true' EXIT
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
