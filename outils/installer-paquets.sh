#!/bin/sh
# Installe les paquets Debian 12 nécessaires à la construction, aux tests et à la démonstration.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
  cmake ninja-build g++ pkg-config \
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev \
  libzip-dev libcurl4-openssl-dev libjpeg62-turbo-dev libcpp-httplib-dev \
  fonts-liberation2 xvfb xauth imagemagick xdotool \
  python3-gi gir1.2-atspi-2.0 at-spi2-core dbus \
  zip unzip python3 curl minisign libssl-dev \
  apache2-bin libapache2-mod-php8.2 \
  mingw-w64 wine wine64 osslsigncode openssl >/dev/null
