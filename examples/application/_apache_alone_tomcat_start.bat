#!/bin/sh
# Serveur d'impression de la démonstration, à la place de Tomcat : le serveur intégré de PHP
# sert tomcat/webapps sur 127.0.0.1, au port du connecteur de tomcat/conf/server.xml.
# Le script devient ce serveur (exec) et note son numéro de processus dans logs/impression.pid.
set -eu

dossier=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)
xml="$dossier/tomcat/conf/server.xml"

if ! command -v php >/dev/null 2>&1; then
    echo "PHP introuvable : installez le paquet libapache2-mod-php8.2 (ou php8.2-cli)." >&2
    exit 1
fi
if [ ! -r "$xml" ]; then
    echo "Configuration du serveur d'impression introuvable : $xml" >&2
    exit 1
fi

# Attribut port du premier élément <Connector>, même écrit sur plusieurs lignes
# (« redirectPort » ne compte pas : l'attribut doit suivre un blanc).
port=$(tr '\r\n\t' '   ' < "$xml" | grep -o '<Connector[^>]*>' | head -n 1 |
    sed -n 's/.*[[:blank:]]port="\([0-9][0-9]*\)".*/\1/p')
if [ -z "$port" ]; then
    echo "Aucun port de <Connector> dans $xml" >&2
    exit 1
fi

mkdir -p "$dossier/logs"
echo "$$" > "$dossier/logs/impression.pid"
exec php -S "127.0.0.1:$port" -t "$dossier/tomcat/webapps"
