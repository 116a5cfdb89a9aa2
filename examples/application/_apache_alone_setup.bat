#!/bin/sh
# Phase 1 du lancement : écrit conf/httpd.conf pour ce dossier à partir de conf/httpd.conf.tpl.
set -eu

# Dossier absolu de ce script : le tableau de bord ne fixe pas le dossier courant.
dossier=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)
modele="$dossier/conf/httpd.conf.tpl"
cible="$dossier/conf/httpd.conf"

if [ ! -r "$modele" ]; then
    echo "Modèle de configuration introuvable : $modele" >&2
    exit 1
fi
case $dossier in
    *'"'*)
        echo "Le chemin du dossier ne doit pas contenir de guillemet : $dossier" >&2
        exit 1 ;;
esac

mkdir -p "$dossier/logs" "$dossier/sessions"

# Le chemin est inséré tel quel : on protège ce que sed interprète dans un remplacement.
chemin=$(printf '%s\n' "$dossier" | sed 's/[\\&|]/\\&/g')

# Le modèle peut avoir des fins de ligne CR LF (le changement de port l'écrit ainsi).
# « Listen <port> » seul devient « Listen 127.0.0.1:<port> » : écoute en boucle locale.
temporaire="$cible.$$"
tr -d '\r' < "$modele" | sed -e "s|@DOSSIER@|$chemin|g" \
    -e 's/^\([[:blank:]]*\)Listen[[:blank:]]\{1,\}\([0-9]\{1,\}\)[[:blank:]]*$/\1Listen 127.0.0.1:\2/' \
    > "$temporaire"
mv -f "$temporaire" "$cible"
echo "Configuration d'Apache écrite : $cible"
