#!/bin/sh
# Mise à jour du tableau de bord par lui-même, sous Wine et Xvfb, sur le vrai lanceur.exe du dossier
# portable : dist/ondrel-windows est copié dans dist/maj-lanceur-windows, une mise à jour signée
# y attend au dossier de téléchargement avec un nouveau lanceur.exe dont la fiche de version dit
# 3.0.0.201. Premier démarrage : l'installation remplace lanceur.exe pendant qu'il tourne (l'ancien
# devient lanceur.exe.ancien) et le dit ; au démarrage suivant, la version en mémoire du processus
# est la nouvelle et lanceur.exe.ancien a disparu.
#   mise-a-jour-lanceur.sh [dossier de construction]   (par défaut build-windows)
# La mise à jour est signée par la clé de démonstration dans une construction de démonstration ; dans
# celle de l'éditeur, qui ne croit que sa clé, par sa clé secrète minisign donnée dans
# ONDREL_CLE_SECRETE_MAJ (minisign demande son mot de passe s'il y en a un), sans quoi la vérification
# est sautée et le dit.
#   WINEPREFIX : préfixe Wine (par défaut celui de wine.sh) ; besoin de xvfb-run, xdotool, minisign.
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
. "$racine/outils/windows/sous-wine.sh"
copie="$racine/dist/maj-lanceur-windows"

if [ "${1:-}" != "--dans-xvfb" ]; then
  build=${1:-$racine/build-windows}
  cache="$build/CMakeCache.txt"
  [ -f "$cache" ] || { echo "mise à jour du lanceur : $cache absent (outils/windows/construire.sh)" >&2; exit 1; }
  reglage() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
  # Le lanceur n'installe qu'une mise à jour signée par une clé qu'il intègre.
  case "$(reglage ONDREL_DEMO)" in
    ON|1|TRUE|YES|on|true|yes) cle_secrete="$racine/examples/cle-demo/cle-demo.key"; editeur="" ;;
    *)
      cle_secrete=${ONDREL_CLE_SECRETE_MAJ:-}
      editeur=1
      if [ -z "$cle_secrete" ]; then
        echo "mise à jour du lanceur sous Wine : SAUTÉE. La construction $build est celle de l'éditeur : elle n'intègre pas"
        echo "  la clé de démonstration et refuserait une mise à jour signée par elle. Pour faire cette vérification, donnez"
        echo "  la clé secrète minisign de l'éditeur : ONDREL_CLE_SECRETE_MAJ=ma-cle.key sh $0 $build"
        exit 0
      fi
      [ -r "$cle_secrete" ] || { echo "mise à jour du lanceur : clé secrète illisible : $cle_secrete" >&2; exit 1; } ;;
  esac
  [ -f "$portable/lanceur.exe" ] || { echo "mise à jour du lanceur : $portable/lanceur.exe absent (outils/windows/construire.sh)" >&2; exit 1; }
  rm -rf "$copie"
  cp -a "$portable" "$copie"
  sed -i 's/^RechercheMAJAuto_2=1/RechercheMAJAuto_2=0/' "$copie/config.ini"
  # La nouvelle version : le même programme, fiche de version 3.0.0.200 devenue 3.0.0.201.
  publication=$(mktemp -d)
  trap 'rm -rf "$publication"' EXIT
  python3 - "$copie/lanceur.exe" "$publication/lanceur.exe" <<'FIN'
import struct, sys
octets = bytearray(open(sys.argv[1], 'rb').read())
signature = struct.pack('<I', 0xFEEF04BD)
# Chaque fiche fixe (celle de la ressource, et sa copie dans le programme).
fiche = octets.find(signature)
assert fiche >= 0, 'fiche de version introuvable'
while fiche >= 0:
    assert struct.unpack_from('<II', octets, fiche + 8) == (0x00030000, 200), 'version 3.0.0.200 attendue'
    struct.pack_into('<I', octets, fiche + 12, 201)
    fiche = octets.find(signature, fiche + 1)
ancien, nouveau = '3.0.0.200'.encode('utf-16-le'), '3.0.0.201'.encode('utf-16-le')
assert ancien in octets
octets = octets.replace(ancien, nouveau)
open(sys.argv[2], 'wb').write(octets)
FIN
  printf 'marqueur' > "$publication/AFaire.maj"
  printf '[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n' > "$publication/ondrel.ini"
  printf '[AFaire.maj]\r\nVersion=2.30\r\nDestination=\r\n[lanceur.exe]\r\nDestination=\r\nnouveaunom=lanceur.exe\r\n' > "$publication/FICHIERS.INI"
  printf '; rien à faire sur les dossiers\r\n' > "$publication/DOSSIERS.INI"
  sh "$racine/outils/publier-maj.sh" -s "$cle_secrete" "$publication" 2.30 >/dev/null
  if [ -n "$editeur" ]; then
    # Une clé secrète qui ne va avec aucune clé publique intégrée ferait échouer l'installation sans dire pourquoi.
    verifiee=""
    for publique in "$(reglage ONDREL_CLE_PUBLIQUE_1)" "$(reglage ONDREL_CLE_PUBLIQUE_2)"; do
      if [ -n "$publique" ] && minisign -Vq -P "$publique" -m "$publication/ondrel.ini" 2>/dev/null; then
        verifiee=1
      fi
    done
    if [ -z "$verifiee" ]; then
      echo "mise à jour du lanceur : la clé secrète $cle_secrete ne va avec aucune clé publique de la construction $build" >&2
      exit 1
    fi
  fi
  # La publication signée entière : l'installation vérifie de nouveau le fichier de description et ses listes.
  for fichier in AFaire.maj lanceur.exe ondrel.ini ondrel.ini.minisig FICHIERS.INI FICHIERS.INI.minisig DOSSIERS.INI \
    DOSSIERS.INI.minisig; do
    cp "$publication/$fichier" "$copie/Download/"
  done
  x86_64-w64-mingw32-g++ -std=c++20 -O1 -municode "$racine/outils/windows/VersionEnMemoire.cpp" \
    -o "$copie/../version-en-memoire.exe" -static
  exec xvfb-run -a -s "-screen 0 1024x768x24" sh "$0" --dans-xvfb
fi

fenetres() { xdotool search --name "^$titre\$" 2>/dev/null | wc -l; }
deux_fenetres() { [ "$(fenetres)" -ge 2 ]; }
installe() { [ -f "$copie/lanceur.exe.ancien" ] && ! [ -f "$copie/Download/AFaire.maj" ]; }
version() { wine "$copie/../version-en-memoire.exe" 2>/dev/null | tr -d '\r'; }
demarrage_fini() { [ "$(fenetres)" -ge 1 ] && version >/dev/null; }
# Répond Entrée à la boîte qui a le focus (une boîte au-dessus du tableau de bord).
repondre() { attendre 60 deux_fenetres && xdotool key Return && sleep 2; }

cd "$copie"
env -u QT_QPA_PLATFORM wine lanceur.exe > "$copie/lanceur-1.log" 2>&1 &
repondre || echec "la boîte « installation détectée » n'est pas venue"
attendre 90 installe || echec "lanceur.exe n'a pas été remplacé pendant qu'il tournait"
repondre || echec "la boîte « nouvelle version au prochain démarrage » n'est pas venue"
avant=$(version || true)
# printf et non echo : un chemin Windows lu par echo (« \c »...) serait coupé.
printf '%s\n' "pendant le premier démarrage : $avant"
printf '%s\n' "$avant" | grep -q 'version en mémoire 3\.0\.0\.200$' || echec "le premier démarrage ne tourne plus sur l'ancienne version"
grep -a -q "du tableau de bord en cours est remplac" "$copie/Download/installation.log" ||
  echec "installation.log ne dit pas que le lanceur en cours est remplacé"
wineserver -k 2>/dev/null || true
sleep 1

env -u QT_QPA_PLATFORM wine lanceur.exe > "$copie/lanceur-2.log" 2>&1 &
attendre 60 demarrage_fini || echec "le second démarrage n'a pas ouvert le tableau de bord"
apres=$(version || true)
printf '%s\n' "au démarrage suivant : $apres"
printf '%s\n' "$apres" | grep -q 'lanceur.exe : version en mémoire 3\.0\.0\.201$' || echec "le démarrage suivant ne tourne pas sur la nouvelle version"
attendre 20 test ! -e "$copie/lanceur.exe.ancien" || echec "lanceur.exe.ancien n'a pas été effacé au démarrage suivant"
[ ! -e "$copie/Download/modules-anciens.lst" ] || echec "Download/modules-anciens.lst reste"
wineserver -k 2>/dev/null || true

if [ -z "$echecs" ]; then
  echo "mise à jour du lanceur sous Wine : réussie"
else
  echo "mise à jour du lanceur sous Wine : ÉCHEC$echecs" >&2
  exit 1
fi
