#!/bin/sh
# Compile la couche système pour Windows avec mingw-w64 (paquet Debian mingw-w64) :
# chaque source sans avertissement, une bibliothèque statique, et un petit programme
# qui appelle toute l'interface, pour que l'édition de liens trouve chaque définition.
# Puis ses tests Windows sans Qt (API Win32 et bibliothèque standard seules) tournent sous Wine :
# sans le préfixe des bibliothèques Windows, le comportement propre à Windows est vérifié à chaque
# passage. ONDREL_WINE_PLATEFORME=non saute ce passage sous Wine (compilation seule).
set -eu

racine=$(cd "$(dirname "$0")/.." && pwd)
source_dir="$racine/src/plateforme"
compilateur=${CXX_MINGW:-x86_64-w64-mingw32-g++}
archiveur=${AR_MINGW:-x86_64-w64-mingw32-ar}
sortie=$(mktemp -d)
trap 'rm -rf "$sortie"' EXIT

objets=""
for source in Commun.cpp EtatConsoles.cpp PlateformeWindows.cpp ShellWindows.cpp PortsWindows.cpp DemandesDArretWindows.cpp; do
    objet="$sortie/${source%.cpp}.o"
    "$compilateur" -std=c++20 -Wall -Wextra -Werror -I"$racine/src" -c "$source_dir/$source" -o "$objet"
    objets="$objets $objet"
done
# shellcheck disable=SC2086
"$archiveur" rcs "$sortie/libplateforme.a" $objets

cat > "$sortie/appels.cpp" <<'FIN'
#include "plateforme/Plateforme.h"

int main()
{
    using namespace plateforme;
    std::int64_t processus = 0;
    auto systeme = creerShellSysteme(cheminExecutable().parent_path() / "etat");
    installerShell(systeme.get());
    const bool ok = !resoudre("a\\b").empty() && correspondMotif("a.maj", "*.maj") && lister(".", "*.*").size() < 100000 &&
                    attributs(".") != AttributsInvalides && changerAttributs("x", AttributArchive) &&
                    !lecteurDuProgramme().empty() && lecteurSysteme() == "C:" && !dossierWindows().empty() &&
                    versUtf8(depuisUtf8("é")) == "é" && effacerDossier("x") && remplacerFichier("a", "b") &&
                    ajouterDurablement("x", "y") && ecrireVolumeSurDisque(".") && renommer("a", "b", true) == Issue::Reussie &&
                    supprimer("a") == Issue::Reussie && !estImageEnCours("a") &&
                    shell().executer("x", "", ModeAffichage::Defaut, &processus) > 32 && shell().consoleServeurOuverte() &&
                    shell().fermerConsoleServeur() && !occupantPort(8082).has_value() &&
                    !shell().occupantPort(8082).has_value() && !portRepond(8082) &&
                    shell().finProcessus(processus).etat == EtatProcessus::Termine &&
                    !cheminSansLimite("x").empty() && longueurMaximaleDossierCourant() > 0;
    shell().retenirConsoleServeur(processus);
    installerAttenteEssais(nullptr);
    FichierSequentiel fichier;
    const bool ecrit = fichier.ouvrir("x", true) && fichier.ecrire("y") && fichier.vider() && fichier.fermer() &&
                       !fichier.erreur().empty();
    return ok && ecrit ? 0 : 1;
}
FIN
"$compilateur" -std=c++20 -Wall -Wextra -Werror -I"$racine/src" "$sortie/appels.cpp" -o "$sortie/appels.exe" \
    -L"$sortie" -lplateforme -lshell32 -luser32 -liphlpapi -lws2_32 -static-libgcc -static-libstdc++
echo "plateforme Windows : compilation et édition de liens réussies"

"$compilateur" -std=c++20 -Wall -Wextra -Werror -municode -I"$racine/src" "$racine/tests/plateforme/TestPlateformeWin32.cpp" \
    -o "$sortie/test_plateforme_win32.exe" -L"$sortie" -lplateforme -lshell32 -luser32 -liphlpapi -lws2_32 -static
if [ "${ONDREL_WINE_PLATEFORME:-oui}" = non ]; then
  echo "plateforme Windows : tests sous Wine NON LANCÉS (ONDREL_WINE_PLATEFORME=non)"
  exit 0
fi
# Un préfixe Wine à part, créé au premier passage, pour ne pas croiser la suite Windows complète.
WINEPREFIX="${ONDREL_WINEPREFIX_PLATEFORME:-${HOME:-/root}/.wine-ondrel-plateforme}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
# La sortie est gardée à part : sa dernière ligne dit le nombre d'échecs (fins de ligne de Windows).
code=0
wine "$sortie/test_plateforme_win32.exe" > "$sortie/sortie.txt" 2>&1 || code=$?
tr -d '\r' < "$sortie/sortie.txt"
if [ "$code" -eq 0 ] && tr -d '\r' < "$sortie/sortie.txt" | tail -n 1 | grep -q ": 0 échec(s)$"; then
  echo "plateforme Windows : tests sans Qt réussis sous Wine"
else
  echo "plateforme Windows : tests sans Qt en ÉCHEC sous Wine (code $code)" >&2
  exit 1
fi
