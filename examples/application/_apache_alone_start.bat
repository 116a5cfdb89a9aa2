#!/bin/sh
# Phase 2 du lancement : Apache httpd au premier plan sur conf/httpd.conf (écrit par
# _apache_alone_setup.bat). Le script devient Apache (exec) : le serveur reste dans le
# groupe de processus du script, que le tableau de bord arrête en fermant la « console ».
# Les arguments sont passés à Apache (_apache_alone_start_pause.bat ajoute -DCONSOLE).
set -eu

dossier=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P)
conf="$dossier/conf/httpd.conf"
apache=/usr/sbin/apache2

# Lancé par « Démarrer » (sans argument) : ce que disent ce script et Apache au démarrage va dans
# logs/error.log, que le tableau de bord montre si le serveur ne répond pas (EDIT/LogServeurWeb).
# La variante _apache_alone_start_pause.bat garde tout dans sa console.
if [ "$#" -eq 0 ]; then
    mkdir -p "$dossier/logs"
    exec 2>>"$dossier/logs/error.log"
fi

if [ ! -x "$apache" ]; then
    echo "Apache httpd introuvable ($apache) : installez les paquets apache2-bin et libapache2-mod-php8.2." >&2
    exit 1
fi
if [ ! -r "$conf" ]; then
    echo "Configuration absente : $conf. Lancez d'abord _apache_alone_setup.bat." >&2
    exit 1
fi
mkdir -p "$dossier/logs" "$dossier/sessions"

# Apache refuse de servir en tant que root : ses processus prennent alors l'identité du
# propriétaire du dossier, ou de nobody si c'est root. Cet utilisateur doit pouvoir écrire
# les sessions et lire les pages.
if [ "$(id -u)" -eq 0 ]; then
    uid=$(stat -c %u "$dossier")
    gid=$(stat -c %g "$dossier")
    if [ "$uid" -eq 0 ]; then
        uid=$(id -u nobody)
        gid=$(id -g nobody)
    fi
    chown "$uid:$gid" "$dossier/sessions"
    if ! setpriv --reuid="$uid" --regid="$gid" --clear-groups test -r "$dossier/htdocs/index.php"; then
        echo "L'utilisateur $uid qui sert les pages ne peut pas lire $dossier/htdocs : placez l'application dans un dossier lisible par tous (pas sous /root)." >&2
        exit 1
    fi
    set -- -c "User #$uid" -c "Group #$gid" "$@"
fi

exec "$apache" -f "$conf" -DFOREGROUND "$@"
