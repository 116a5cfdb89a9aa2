#!/bin/sh
# Dossier portable pour Windows : dist/ondrel-windows/ et dist/ondrel-windows.zip (construction avec la
# clé et le certificat de l'éditeur) ou dist/ondrel-windows-demo/ et son zip (démonstration), avec lanceur.exe,
# les DLL qu'il importe (Qt, mingw-w64, libcurl, libzip, libjpeg, zlib), les modules de Qt, la
# traduction française de Qt et le dossier de l'application de démonstration. Échoue si une DLL
# importée par un fichier du dossier n'y est pas et n'est pas une DLL du système Windows.
# Les copies du dossier (jamais le préfixe) sont allégées de leurs symboles de débogage
# (x86_64-w64-mingw32-strip), puis lanceur.exe et nos autres exécutables sont signés Authenticode
# (osslsigncode, SHA-256) avec le certificat de l'éditeur, et chaque signature vérifiée.
#   paquet.sh [dossier de construction]   (ONDREL_PREFIXE_WINDOWS : le préfixe de prefixe.sh)
# Réglages de la signature, comme la clé minisign des mises à jour :
#   ONDREL_CERTIFICAT_EDITEUR  certificat de signature de code de l'éditeur (PEM), avec sa chaîne
#   ONDREL_CLE_EDITEUR         sa clé privée (PEM) ; ONDREL_CLE_EDITEUR_MOT_DE_PASSE : fichier du mot de passe
#   ONDREL_AC_EDITEUR          autorités qui vérifient la chaîne (défaut : celles du système)
#   ONDREL_HORODATAGE          adresse d'un serveur d'horodatage RFC 3161 ; sans elle, pas d'horodatage
# Sans certificat ni clé, un certificat de démonstration est fait (et gardé) dans le dossier de
# construction ; le paquet le dit dans son nom : dist/ondrel-windows-demo.zip.
set -eu
racine=$(cd "$(dirname "$0")/../.." && pwd)
prefixe=${ONDREL_PREFIXE_WINDOWS:?préfixe Windows non donné (outils/windows/prefixe.sh --chemin)}
build=${1:-$racine/build-windows}
dist="$racine/dist"
# Un paquet n'est fait que d'une construction qui porte la clé de l'éditeur, ou d'une construction de
# démonstration demandée comme telle, dont le nom du paquet dit qu'elle en est une.
cache="$build/CMakeCache.txt"
[ -f "$cache" ] || { echo "paquet Windows : $cache absent, construisez d'abord (cmake --preset windows ...)" >&2; exit 1; }
reglage() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
demo=$(reglage ONDREL_DEMO)
case "$demo" in
  ON|1|TRUE|YES|on|true|yes) nom=ondrel-windows-demo ;;
  *)
    if [ -z "$(reglage ONDREL_CLE_PUBLIQUE_1)$(reglage ONDREL_CLE_PUBLIQUE_2)" ]; then
      echo "paquet Windows : la construction $build ne porte aucune clé de l'éditeur des mises à jour." >&2
      echo "  Construisez avec sa clé publique : cmake --preset windows -DONDREL_CLE_PUBLIQUE_1=RW..." >&2
      echo "  ou demandez une construction de démonstration : cmake --preset windows -DONDREL_DEMO=ON" >&2
      exit 1
    fi
    # Une publication se fait sur le préfixe de la clé exacte, jamais sur un préfixe voisin.
    exact=$(sh "$racine/outils/windows/prefixe.sh" --chemin) || {
      echo "paquet Windows : le préfixe de la clé exacte $exact manque (outils/windows/prefixe.sh le construit)." >&2
      exit 1
    }
    if [ "$(cd "$prefixe" && pwd -P)" != "$(cd "$exact" && pwd -P)" ]; then
      echo "paquet Windows : une publication demande le préfixe de la clé exacte ($exact), pas $prefixe." >&2
      exit 1
    fi
    nom=ondrel-windows ;;
esac
# Signature : le certificat de l'éditeur, ou celui de la démonstration, que le nom du paquet dit aussi.
certificat=${ONDREL_CERTIFICAT_EDITEUR:-}
cle=${ONDREL_CLE_EDITEUR:-}
autorites=${ONDREL_AC_EDITEUR:-/etc/ssl/certs/ca-certificates.crt}
certificat_demo=""
if [ -z "$certificat" ] && [ -z "$cle" ]; then
  certificat_demo="$build/certificat-demo"
  certificat="$certificat_demo/certificat.pem"
  cle="$certificat_demo/cle.pem"
  autorites=$certificat
  nom=ondrel-windows-demo
elif [ -z "$certificat" ] || [ -z "$cle" ]; then
  echo "paquet Windows : ONDREL_CERTIFICAT_EDITEUR et ONDREL_CLE_EDITEUR vont ensemble" >&2
  exit 1
fi
dossier="$dist/$nom"
gcc_posix=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
# Où les DLL à livrer sont cherchées, dans cet ordre.
origines="$prefixe/bin $gcc_posix /usr/x86_64-w64-mingw32/lib"

# Un paquet de l'autre sorte, d'une construction précédente, ne doit pas rester à côté pour être pris pour lui.
rm -rf "$dist/ondrel-windows" "$dist/ondrel-windows.zip" "$dist/ondrel-windows-demo" "$dist/ondrel-windows-demo.zip"
mkdir -p "$dossier/platforms" "$dossier/styles" "$dossier/translations"
cp -r "$racine/examples/application/." "$dossier/"
# Variante Windows : scripts cmd et serveur de substitution (pas d'Apache pour Windows ici).
cp -r "$racine/examples/windows/application/." "$dossier/"
cp "$build/examples/windows/serveur_substitution.exe" "$dossier/"
sed -i -e 's/installation de démonstration pour Linux/installation de démonstration pour Windows/' \
  -e "s/ ; 0 ici : pas d'Internet Explorer sous Linux, navigateur par défaut\./ ; 0 ici : navigateur par défaut./" \
  "$dossier/config.ini"
# Windows lit les fichiers INI dans sa page de code ANSI (1252) : ceux de la démonstration sont en UTF-8.
find "$dossier" -iname '*.ini' | while read -r ini; do
  iconv -f UTF-8 -t CP1252 "$ini" > "$ini.1252" && mv "$ini.1252" "$ini"
done
cp "$build/src/app/lanceur.exe" "$dossier/"
cp "$prefixe/plugins/platforms/qwindows.dll" "$dossier/platforms/"
cp "$prefixe"/plugins/styles/*.dll "$dossier/styles/" 2>/dev/null || rmdir "$dossier/styles"
cp "$prefixe/translations/qtbase_fr.qm" "$dossier/translations/"

# DLL fournies par Windows lui-même (comparées en minuscules).
systeme=" advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll d2d1.dll d3d11.dll d3d9.dll dwmapi.dll
 dwrite.dll dxgi.dll gdi32.dll imm32.dll iphlpapi.dll kernel32.dll mpr.dll msvcrt.dll netapi32.dll normaliz.dll
 ole32.dll oleaut32.dll secur32.dll setupapi.dll shcore.dll shell32.dll shlwapi.dll user32.dll userenv.dll
 uxtheme.dll version.dll winmm.dll wldap32.dll ws2_32.dll wtsapi32.dll authz.dll dnsapi.dll "

# Une seule ligne, chaque nom entre deux blancs : un nom en fin de ligne doit être reconnu aussi.
systeme=" $(echo $systeme) "

imports() { x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

manquantes=""
a_voir=$(find "$dossier" -iname '*.exe' -o -iname '*.dll')
while [ -n "$a_voir" ]; do
  suivants=""
  for fichier in $a_voir; do
    for dll in $(imports "$fichier"); do
      minuscule=$(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]')
      case "$systeme" in *" $minuscule "*) continue ;; esac
      case "$minuscule" in api-ms-win-*) continue ;; esac
      [ -n "$(find "$dossier" -maxdepth 1 -iname "$dll")" ] && continue
      trouvee=""
      for origine in $origines; do
        if [ -f "$origine/$dll" ]; then trouvee="$origine/$dll"; break; fi
      done
      if [ -n "$trouvee" ]; then
        cp "$trouvee" "$dossier/"
        suivants="$suivants $dossier/$dll"
      else
        manquantes="$manquantes $dll (importée par $(basename "$fichier"))"
      fi
    done
  done
  a_voir=$suivants
done
if [ -n "$manquantes" ]; then
  echo "paquet Windows : DLL introuvables :$manquantes" >&2
  exit 1
fi
echo "paquet Windows : toutes les DLL importées sont dans le dossier ou dans Windows"

# Symboles de débogage ôtés des copies (libstdc++-6.dll en porte 20 Mo) : le préfixe reste tel quel.
avant=$(du -sb "$dossier" | cut -f1)
find "$dossier" -type f \( -iname '*.dll' -o -iname '*.exe' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
echo "paquet Windows : symboles ôtés, dossier de $avant à $(du -sb "$dossier" | cut -f1) octets"

if [ -n "$certificat_demo" ]; then
  if [ ! -f "$certificat" ] || [ ! -f "$cle" ]; then
    mkdir -p "$certificat_demo"
    openssl req -x509 -newkey rsa:3072 -sha256 -nodes -days 3650 -subj "/CN=Ondrel/O=Ondrel" \
      -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
      -keyout "$cle" -out "$certificat" 2>/dev/null
  fi
  echo "paquet Windows : certificat de DÉMONSTRATION (fait ici, reconnu par personne) : $nom.zip"
fi
# L'éditeur que Windows montre (le nom commun du certificat) est celui de la fiche de version.
valeur_version() { sed -n "s/^#define ONDREL_VERSION_$1 \"\(.*\)\"\$/\1/p" "$build/resources/version/VersionOndrel.h"; }
sujet=$(openssl x509 -in "$certificat" -noout -subject -nameopt sep_multiline,utf8)
nom_commun=$(printf '%s\n' "$sujet" | sed -n 's/^ *CN=//p')
organisation=$(printf '%s\n' "$sujet" | sed -n 's/^ *O=//p')
for champ in COMPANYNAME PRODUCTNAME; do
  if [ "$(valeur_version $champ)" != "$nom_commun" ] || { [ -n "$organisation" ] && [ "$organisation" != "$nom_commun" ]; }; then
    echo "paquet Windows : $champ de la fiche de version (« $(valeur_version $champ) ») ne correspond pas au sujet du certificat (CN=$nom_commun, O=$organisation)" >&2
    exit 1
  fi
done
# Nos propres exécutables ; les DLL de Qt, de mingw-w64 et des bibliothèques restent celles de leurs auteurs.
signes="lanceur.exe serveur_substitution.exe"
for fichier in $signes; do
  set -- sign -certs "$certificat" -key "$cle" -h sha256 -n "$(valeur_version FILEDESCRIPTION)" \
    -in "$dossier/$fichier" -out "$dossier/$fichier.signe"
  [ -z "${ONDREL_CLE_EDITEUR_MOT_DE_PASSE:-}" ] || set -- "$@" -readpass "$ONDREL_CLE_EDITEUR_MOT_DE_PASSE"
  [ -z "${ONDREL_HORODATAGE:-}" ] || set -- "$@" -ts "$ONDREL_HORODATAGE"
  osslsigncode "$@" >/dev/null
  mv "$dossier/$fichier.signe" "$dossier/$fichier"
done
verifier() { osslsigncode verify -CAfile "$autorites" -in "$1" >/dev/null 2>&1; }
for fichier in $signes; do
  verifier "$dossier/$fichier" || { echo "paquet Windows : signature de $fichier invalide" >&2; exit 1; }
done
# Une vérification qui ne voit rien ne vaut rien : un octet changé au milieu de lanceur.exe doit la faire échouer.
altere=$(mktemp)
cp "$dossier/lanceur.exe" "$altere"
milieu=$(( $(stat -c %s "$altere") / 2 ))
octet=$(od -An -tu1 -j "$milieu" -N1 "$altere" | tr -d ' ')
printf "\\$(printf '%03o' $(( (octet + 1) % 256 )))" | dd of="$altere" bs=1 seek="$milieu" conv=notrunc 2>/dev/null
if verifier "$altere"; then
  rm -f "$altere"
  echo "paquet Windows : la vérification de signature accepte un lanceur.exe altéré d'un octet" >&2
  exit 1
fi
rm -f "$altere"
echo "paquet Windows : signés et vérifiés (SHA-256$( [ -n "${ONDREL_HORODATAGE:-}" ] && echo ", horodatés")) : $signes ; un octet changé est refusé"

(cd "$dist" && zip -qr "$nom.zip" "$nom")
echo "paquet Windows : $dossier et $dist/$nom.zip ($(stat -c %s "$dist/$nom.zip") octets, $(find "$dossier" -type f | wc -l) fichiers)"
