#!/bin/sh
# Serveur web du mode manuel : comme _apache_alone_start.bat, mais les messages et les
# requêtes d'Apache s'affichent dans la console, qui reste ouverte quand il s'arrête.
dossier=$(CDPATH='' cd -- "$(dirname -- "$0")" && pwd -P) || exit 1

"$dossier/_apache_alone_start.bat" -DCONSOLE
code=$?
echo "Le serveur Apache s'est arrêté (code $code)."
if [ -t 0 ]; then
    printf 'Appuyez sur Entrée pour fermer cette fenêtre...'
    read -r _ || true
fi
exit "$code"
