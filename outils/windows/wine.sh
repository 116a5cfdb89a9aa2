#!/bin/sh
# Lance un programme Windows sous Wine : wine.sh PREFIXE programme.exe [arguments...]
# Wine ne transmet pas les variables dont le nom commence par QT_ : chacune est reprise en WINEQT_,
# que Wine rend au programme sous son nom d'origine. Les DLL viennent du préfixe et de mingw-w64.
set -eu
prefixe=$1
shift
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-ondrel}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Pas d'installation de Mono ni de Gecko au premier lancement.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
gcc_posix=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(windows "$prefixe/bin");$(windows "$gcc_posix");$(windows /usr/x86_64-w64-mingw32/lib)"
export WINEPATH
export QT_PLUGIN_PATH="${QT_PLUGIN_PATH:-$(windows "$prefixe/plugins")}"
# Polices du module offscreen : Liberation Sans seule (mesures d'Arial, que les fenêtres demandent),
# comme fontconfig la substitue à Arial sous Linux ; le dossier est préparé par construire.sh.
polices="$WINEPREFIX/polices-ondrel"
[ -d "$polices" ] || polices=/usr/share/fonts/truetype/liberation2
export QT_QPA_FONTDIR="${QT_QPA_FONTDIR:-$(windows "$polices")}"
# Qt Test écrit sur le canal du débogueur sous Windows : ses résultats sur la sortie d'erreur.
export QT_FORCE_STDERR_LOGGING="${QT_FORCE_STDERR_LOGGING:-1}"
for variable in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
  eval "export WINE$variable=\"\$$variable\""
done
exec wine "$@"
