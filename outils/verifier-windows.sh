#!/bin/sh
# Compile la couche système pour Windows avec mingw-w64 (paquet Debian mingw-w64) :
# chaque source sans avertissement, une bibliothèque statique, et un petit programme
# qui appelle toute l'interface, pour que l'édition de liens trouve chaque définition.
set -eu

racine=$(cd "$(dirname "$0")/.." && pwd)
source_dir="$racine/src/plateforme"
compilateur=${CXX_MINGW:-x86_64-w64-mingw32-g++}
archiveur=${AR_MINGW:-x86_64-w64-mingw32-ar}
sortie=$(mktemp -d)
trap 'rm -rf "$sortie"' EXIT

objets=""
for source in Commun.cpp EtatConsoles.cpp PlateformeWindows.cpp ShellWindows.cpp PortsWindows.cpp; do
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
                    ajouterDurablement("x", "y") &&
                    shell().executer("x", "", ModeAffichage::Defaut, &processus) > 32 && shell().consoleServeurOuverte() &&
                    shell().fermerConsoleServeur() && !occupantPort(8082).has_value() &&
                    !shell().occupantPort(8082).has_value() && !portRepond(8082) &&
                    shell().finProcessus(processus).etat == EtatProcessus::Termine;
    shell().retenirConsoleServeur(processus);
    FichierSequentiel fichier;
    const bool ecrit = fichier.ouvrir("x", true) && fichier.ecrire("y") && fichier.vider() && fichier.fermer() &&
                       !fichier.erreur().empty();
    return ok && ecrit ? 0 : 1;
}
FIN
"$compilateur" -std=c++20 -Wall -Wextra -Werror -I"$racine/src" "$sortie/appels.cpp" -o "$sortie/appels.exe" \
    -L"$sortie" -lplateforme -lshell32 -luser32 -liphlpapi -lws2_32 -static-libgcc -static-libstdc++
echo "plateforme Windows : compilation et édition de liens réussies"
