#!/bin/sh
# Vérification sans surveillance de la démonstration Windows, sous Wine et Xvfb, avec le module
# d'affichage « windows » de Qt : le dossier portable dist/ondrel-windows-demo (construction de
# démonstration, celle de construire.sh sans clé de l'éditeur ; à défaut dist/ondrel-windows) est copié dans
# dist/demo-windows, lanceur.exe y démarre, « Démarrer » est cliqué, le serveur de substitution
# doit répondre sur 127.0.0.1:8082 (et le serveur d'impression retardé sur 8081), la boîte « Aucun
# navigateur » qui vient là où aucun navigateur n'ouvre l'adresse est fermée par « OK » comme le ferait
# l'utilisateur, « Quitter » est cliqué, puis plus aucun de nos processus (lanceur, cmd, conhost, serveur_substitution) ne doit
# tourner dans le préfixe Wine. Affiche le résultat ; code de sortie 0 si tout est bon.
#   demo.sh [dossier_des_captures]   captures d'écran des étapes si un dossier est donné
#   WINEPREFIX : préfixe Wine (par défaut celui de wine.sh) ; besoin de xvfb-run, xdotool, curl,
#   et d'ImageMagick (import) pour les captures.
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
. "$racine/outils/windows/sous-wine.sh"
copie="$racine/dist/demo-windows"

if [ "${1:-}" != "--dans-xvfb" ]; then
  if [ ! -f "$portable/lanceur.exe" ]; then
    echo "Démonstration Windows : $portable/lanceur.exe absent, lancez d'abord outils/windows/construire.sh." >&2
    exit 1
  fi
  for port in 8082 8081; do
    if curl -s -o /dev/null -m 2 "http://127.0.0.1:$port/"; then
      echo "Démonstration Windows : le port $port répond déjà, arrêtez ce qui l'occupe." >&2
      exit 1
    fi
  done
  rm -rf "$copie"
  cp -a "$portable" "$copie"
  # Pas de serveur de mise à jour ici : sans recherche au démarrage, son écran d'attente ne couvre
  # pas « Démarrer » au moment du clic.
  sed -i 's/^RechercheMAJAuto_2=1/RechercheMAJAuto_2=0/' "$copie/config.ini"
  captures=""
  if [ -n "${1:-}" ]; then
    mkdir -p "$1"
    captures=$(cd "$1" && pwd)
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --dans-xvfb "$captures"
fi

captures=$2
capture() { [ -z "$captures" ] || import -window root "$captures/$1.png"; }
repond() { curl -s -o /dev/null -m 2 "http://127.0.0.1:$1/"; }
libre() { ! repond "$1"; }
# Nos processus encore vivants dans ce préfixe Wine (les numéros réutilisés d'autres préfixes sont écartés).
restants() {
  for pid in $(pgrep -f -i 'lanceur\.exe|cmd\.exe|conhost\.exe|serveur_substitution' || true); do
    tr '\0' '\n' 2>/dev/null < "/proc/$pid/environ" | grep -q -x -F "WINEPREFIX=$WINEPREFIX" || continue
    grep -q '^State:[[:space:]]*Z' "/proc/$pid/status" 2>/dev/null && continue
    printf '%s %s\n' "$pid" "$(tr '\0' ' ' 2>/dev/null < "/proc/$pid/cmdline")"
  done
}
aucun_restant() { [ -z "$(restants)" ]; }
# Boîtes du tableau de bord ouvertes (fenêtres du même titre que la sienne) : « OK » par la touche Entrée,
# comme l'utilisateur qui la lit. Une boîte modale ouverte prendrait sinon le clic sur « Quitter ».
boites() { xdotool search --onlyvisible --name "^$titre\$" 2>/dev/null | grep -v -x -F "$fenetre" || true; }
fermer_boites() {
  for boite in $(boites); do
    echo "Démonstration Windows : boîte fermée par « OK » : $(xdotool getwindowname "$boite" 2>/dev/null)"
    capture demo-boite
    xdotool windowfocus --sync "$boite" key Return 2>/dev/null || true
    sleep 1
  done
  [ -z "$(boites)" ]
}

cd "$copie"
# Le serveur de Wine d'un passage précédent est arrêté : c'est lui qui ouvre les sockets des programmes,
# dans l'espace réseau où il a démarré (un autre, sous unshare -n), où le serveur de substitution
# écouterait alors hors de portée.
wineserver -k 2>/dev/null || true
env -u QT_QPA_PLATFORM wine lanceur.exe > "$copie/lanceur.log" 2>&1 &
lanceur=$!
fenetre=""
trouver() { fenetre=$(xdotool search --name "^$titre\$" 2>/dev/null | head -n 1) && [ -n "$fenetre" ]; }
if attendre 90 trouver; then
  sleep 3
  capture demo-tableau
  # Positions des boutons dans la fenêtre (disposition enregistrée, 96 points par pouce).
  xdotool mousemove --window "$fenetre" 340 136 click 1
  attendre 30 repond 8082 || echec "« Démarrer » : rien ne répond sur 127.0.0.1:8082"
  accueil=$(curl -s -L -o /dev/null -m 5 -w '%{http_code} %{url_effective}' http://127.0.0.1:8082/ || true)
  echo "Démonstration Windows : http://127.0.0.1:8082/ → $accueil"
  case $accueil in 200\ *) ;; *) echec "« Démarrer » : la page d'accueil ne répond pas 200 ($accueil)" ;; esac
  # Le serveur d'impression démarre en retard (EDIT/LancementduServeurEnRetard).
  attendre 30 repond 8081 || echec "« Démarrer » : le serveur d'impression retardé ne répond pas sur 8081"
  capture demo-serveurs
  # Le navigateur est confié au système une fois le serveur web prêt ; la boîte qui dit son absence
  # vient au plus une seconde après.
  sleep 2
  attendre 10 fermer_boites || echec "la boîte ouverte ne se ferme pas par « OK »"
  xdotool mousemove --window "$fenetre" 327 241 click 1
  # Deux consoles fermées à 3 s d'écart, puis la fin du programme.
  attendre 30 aucun_restant || echec "« Quitter » : processus restants :
$(restants)"
  libre 8082 || echec "« Quitter » : 127.0.0.1:8082 répond encore"
  libre 8081 || echec "« Quitter » : 127.0.0.1:8081 répond encore"
  capture demo-quitter
else
  echec "la fenêtre « $titre » n'est pas apparue"
fi

# Ce qu'un échec aurait laissé : nos processus seulement, par leur numéro.
kill "$lanceur" 2>/dev/null || true
for pid in $(restants | cut -d' ' -f1); do kill "$pid" 2>/dev/null || true; done
if [ -n "$echecs" ]; then
  echo "Démonstration Windows : ÉCHEC$echecs" >&2
  exit 1
fi
echo "Démonstration Windows : réussie (Démarrer → 127.0.0.1:8082 et 8081 répondent ; Quitter → consoles fermées, aucun processus restant)"
