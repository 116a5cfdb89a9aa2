#!/bin/sh
# Prépare, sur une Debian 12 (root), tout ce qu'il faut pour construire et tester le tableau
# de bord pour Windows : mingw-w64, Wine, puis Qt (qtbase), libcurl, libzip, libjpeg-turbo et
# libcrypto (OpenSSL) compilés depuis les paquets sources de Debian dans un préfixe gardé hors
# du dépôt. Les versions exactes des sources sont écrites ici (versions=) : le préfixe est nommé
# d'après le contenu de ce script et du fichier de la chaîne de compilation seuls, la même clé quoi
# que disent les listes de paquets de la machine, avant comme après l'installation de ses paquets.
# Un second passage le réutilise sans rien recompiler. Quand Debian remplace une de ces versions,
# la changer ici change la clé (et donc le préfixe).
#
#   prefixe.sh                 installe les paquets et construit ce qui manque, affiche le préfixe
#   prefixe.sh --chemin        affiche le préfixe attendu (sans rien installer), code 1 s'il est incomplet
#   prefixe.sh --proche        affiche le préfixe complet le plus proche en cache : celui de la clé
#                              attendue, sinon le dernier achevé ; code 1 s'il n'y en a aucun
#   prefixe.sh COMPOSANT...    ne construit que ces composants (qt jpeg zip curl crypto httplib)
#
# Variables : ONDREL_CACHE_WINDOWS (défaut /var/cache/ondrel), ONDREL_TACHES (défaut 2).
set -eu

ici=$(cd "$(dirname "$0")" && pwd)
cache=${ONDREL_CACHE_WINDOWS:-/var/cache/ondrel}
taches=${ONDREL_TACHES:-2}
chaine="$ici/mingw-w64.cmake"
# Paquets sources de Debian 12 et leur version exacte.
versions="qt6-base=6.4.2+dfsg-10 curl=7.88.1-10+deb12u15 libzip=1.7.3-1 libjpeg-turbo=1:2.1.5-2
openssl=3.0.22-1~deb12u2 cpp-httplib=0.11.4+ds-1+deb12u1"
tous="jpeg zip curl crypto httplib qt"
# Les compilations passent après le travail des autres (machine partagée).
lent="nice -n 19"

cle() {
  cat "$ici/prefixe.sh" "$chaine" | sha256sum | cut -c1-16
}

if [ "${1:-}" = "--chemin" ]; then
  prefixe="$cache/windows-$(cle)"
  echo "$prefixe"
  [ -f "$prefixe/.complet" ]
  exit
fi

if [ "${1:-}" = "--proche" ]; then
  prefixe="$cache/windows-$(cle)"
  if [ ! -f "$prefixe/.complet" ]; then
    # Le dernier achevé : les tests ne dépendent pas du niveau de correctifs des bibliothèques.
    prefixe=$(ls -1dt "$cache"/windows-*/.complet 2>/dev/null | head -n 1 | xargs -r dirname)
  fi
  [ -n "$prefixe" ] || exit 1
  echo "$prefixe"
  exit
fi

installer_paquets() {
  export DEBIAN_FRONTEND=noninteractive
  # Les sources de Debian : une entrée deb-src à côté de debian.sources (format deb822).
  if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    cat > /etc/apt/sources.list.d/ondrel-sources.sources <<'FIN'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
FIN
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    dpkg-dev cmake ninja-build pkg-config perl nasm xz-utils \
    mingw-w64 g++-mingw-w64-x86-64-posix libz-mingw-w64-dev \
    qt6-base-dev-tools qt6-base-dev qt6-translations-l10n \
    wine wine64 xvfb xauth fonts-liberation2 zip >/dev/null
}

sources() { # paquet -> dossier des sources extraites (patchs Debian appliqués), à la version écrite ici
  mkdir -p "$travail/src-$1"
  if [ -z "$(find "$travail/src-$1" -mindepth 1 -maxdepth 1 -type d)" ]; then
    version=$(printf '%s\n' $versions | sed -n "s/^$1=//p")
    if ! (cd "$travail/src-$1" && apt-get source -qq "$1=$version" >/dev/null); then
      echo "prefixe Windows : $1 $version n'est plus dans les sources de Debian (apt-cache showsrc $1) ;" >&2
      echo "  écrivez sa nouvelle version dans versions= de $ici/prefixe.sh (la clé du préfixe changera)." >&2
      exit 1
    fi
  fi
  find "$travail/src-$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

cmake_croise() { # paquet_source build [options...]
  src=$(sources "$1"); build=$2; shift 2
  $lent cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$chaine" \
    -DONDREL_PREFIXE_WINDOWS="$prefixe" -DCMAKE_INSTALL_PREFIX="$prefixe" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  $lent cmake --build "$build" -j "$taches" >/dev/null
  cmake --install "$build" >/dev/null
}

construire_jpeg() {
  cmake_croise libjpeg-turbo "$travail/build-jpeg" -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_ASM_NASM_COMPILER=nasm
}

construire_zip() {
  cmake_croise libzip "$travail/build-zip" -DBUILD_SHARED_LIBS=ON -DENABLE_WINDOWS_CRYPTO=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
}

construire_curl() {
  # TLS de Windows (schannel) : aucune bibliothèque TLS à livrer.
  cmake_croise curl "$travail/build-curl" -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF \
    -DBUILD_TESTING=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DUSE_WIN32_IDN=ON \
    -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF \
    -DCURL_DISABLE_LDAP=ON -DENABLE_MANUAL=OFF -DCURL_ZLIB=ON
}

construire_crypto() {
  # libcrypto seule (sommes et signatures) ; libssl n'est pas livrée.
  src=$(sources openssl)
  rm -rf "$travail/build-crypto" && cp -a "$src" "$travail/build-crypto"
  (cd "$travail/build-crypto" &&
    $lent ./Configure mingw64 shared no-tests no-engine no-module \
      --cross-compile-prefix=x86_64-w64-mingw32- --prefix="$prefixe" --libdir=lib >/dev/null &&
    $lent make -j "$taches" build_libs >/dev/null &&
    make install_dev install_runtime_libs >/dev/null)
  rm -f "$prefixe"/bin/libssl* "$prefixe"/lib/libssl* "$prefixe"/lib/pkgconfig/libssl.pc "$prefixe"/lib/pkgconfig/openssl.pc
}

construire_httplib() {
  # En-tête seul : le serveur HTTP des tests et les serveurs de substitution de la démonstration.
  mkdir -p "$prefixe/include" "$prefixe/lib/pkgconfig"
  src=$(sources cpp-httplib)
  cp "$src/httplib.h" "$prefixe/include/"
  cat > "$prefixe/lib/pkgconfig/cpp-httplib.pc" <<FIN
prefix=$prefixe
includedir=\${prefix}/include

Name: cpp-httplib
Description: serveur et client HTTP en un en-tête
Version: 1
Libs: -lws2_32
Cflags: -I\${includedir}
FIN
}

construire_qt() {
  # SSL reste activé (TLS de Windows, schannel, sans OpenSSL) : Qt 6.4.2 construit ses modules TLS
  # avec Network quoi qu'il arrive, et sans la fonction ssl ils ne compilent pas (assertion statique).
  cmake_croise qt6-base "$travail/build-qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_openssl=OFF -DINPUT_openssl=no -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_png=ON -DFEATURE_freetype=ON -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF
  # Traduction française de Qt (fichier .qm indépendant du système).
  mkdir -p "$prefixe/translations"
  cp /usr/share/qt6/translations/qtbase_fr.qm "$prefixe/translations/"
}

installer_paquets
prefixe="$cache/windows-$(cle)"
travail="$cache/travail-$(basename "$prefixe")"
mkdir -p "$prefixe" "$travail"
cd "$travail"
composants=${*:-$tous}
for composant in $composants; do
  if [ ! -f "$prefixe/.fait-$composant" ]; then
    debut=$(date +%s)
    echo "prefixe Windows : construction de $composant..." >&2
    "construire_$composant"
    echo "prefixe Windows : $composant construit en $(( $(date +%s) - debut )) s" >&2
    touch "$prefixe/.fait-$composant"
  fi
done
complet=1
for composant in $tous; do
  [ -f "$prefixe/.fait-$composant" ] || complet=0
done
if [ "$complet" = 1 ]; then
  printf '%s\n' $versions > "$prefixe/.versions"
  touch "$prefixe/.complet"
  rm -rf "$travail"
fi
echo "$prefixe"
