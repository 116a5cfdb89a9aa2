#!/bin/sh
# Installe les paquets Debian 12 nécessaires à la construction, aux tests et à la démonstration.
# apt-get montre une ligne par paquet reçu, dépaqueté et configuré : la première fois, compter
# quatre minutes environ (quelques centaines de Mo), quelques secondes ensuite.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Paquets 1/2 : mise à jour de la liste des paquets (apt-get update)…"
$SUDO apt-get update -q -o Dpkg::Use-Pty=0
echo "Paquets 2/2 : installation (apt-get install), une ligne par paquet…"
# libxkbcommon-dev : sans lui, chaque configuration de CMake affiche « Could NOT find XKB » (sans gravité).
$SUDO apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends \
  cmake ninja-build g++ pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev libxkbcommon-dev \
  libzip-dev libcurl4-openssl-dev libjpeg62-turbo-dev libcpp-httplib-dev \
  fonts-liberation2 xvfb xauth imagemagick xdotool \
  python3-gi gir1.2-atspi-2.0 at-spi2-core dbus \
  zip unzip python3 curl minisign libssl-dev \
  apache2-bin libapache2-mod-php8.2 \
  mingw-w64 wine wine64 osslsigncode openssl
echo "Paquets installés."
