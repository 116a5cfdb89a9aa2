#!/bin/sh
# Publie une version : écrit dans FICHIERS.INI la Taille et le Sha256 de chaque fichier publié,
# puis signe avec minisign les fichiers de description (à côté de chacun, « .minisig »).
#
# Usage : outils/publier-maj.sh -s CLE_SECRETE [-d DESCRIPTION] [-u URLMAJ.INI] DOSSIER VERSION
#   DOSSIER      dossier du serveur de fichiers : les fichiers de la version, le fichier de
#                description et les deux listes qu'il nomme ([FICHIERS] Nom, [DOSSIERS] Nom)
#   VERSION      version publiée ; la section AFaire.maj de FICHIERS.INI doit porter la même
#   -s CLE       clé secrète minisign de l'éditeur (minisign demande son mot de passe s'il y en a un)
#   -d NOM       nom du fichier de description dans DOSSIER (par défaut ondrel.ini)
#   -u FICHIER   URLMAJ.INI du serveur de mise à jour, à signer aussi
set -eu

aide() { sed -n '2,12s/^# \{0,1\}//p' "$0"; }
erreur() { echo "publier-maj : $*" >&2; exit 1; }

cle=""
description="ondrel.ini"
urlmaj=""
while getopts "s:d:u:h" option; do
    case $option in
        s) cle=$OPTARG ;;
        d) description=$OPTARG ;;
        u) urlmaj=$OPTARG ;;
        h) aide; exit 0 ;;
        *) aide >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || { aide >&2; exit 2; }
dossier=$1
version=$2
[ -n "$cle" ] || erreur "la clé secrète (-s) est obligatoire"
[ -r "$cle" ] || erreur "clé secrète illisible : $cle"
[ -d "$dossier" ] || erreur "dossier introuvable : $dossier"
[ -z "$urlmaj" ] || [ -f "$urlmaj" ] || erreur "fichier introuvable : $urlmaj"
command -v minisign >/dev/null || erreur "minisign est introuvable (paquet Debian minisign)"

# Lecture d'une valeur selon les règles des fichiers INI de Windows : noms sans égard à la casse,
# blancs autour ôtés, une paire de guillemets extérieure retirée, première occurrence retenue.
lire_ini() {  # fichier section clé
    awk -v section="$2" -v cle="$3" '
        function nettoyer(t) { gsub(/^[ \t]+|[ \t]+$/, "", t); return t }
        { sub(/\r$/, "") }
        /^[ \t]*\[/ && /\]/ {
            nom = $0; sub(/^[ \t]*\[/, "", nom); sub(/\][^\]]*$/, "", nom)
            dedans = tolower(nettoyer(nom)) == tolower(section) && !vue; if (dedans) vue = 1; next
        }
        dedans && index($0, "=") && tolower(nettoyer(substr($0, 1, index($0, "=") - 1))) == tolower(cle) {
            v = nettoyer(substr($0, index($0, "=") + 1))
            if (length(v) >= 2 && (v ~ /^".*"$/ || v ~ /^\047.*\047$/)) v = substr(v, 2, length(v) - 2)
            print v; exit
        }' "$1"
}

fichier_description="$dossier/$description"
[ -f "$fichier_description" ] || erreur "fichier de description introuvable : $fichier_description"
nom_fichiers=$(lire_ini "$fichier_description" FICHIERS Nom)
nom_dossiers=$(lire_ini "$fichier_description" DOSSIERS Nom)
[ -n "$nom_fichiers" ] && [ -n "$nom_dossiers" ] ||
    erreur "$description doit nommer les listes ([FICHIERS] Nom et [DOSSIERS] Nom)"
liste="$dossier/$nom_fichiers"
[ -f "$liste" ] || erreur "liste des fichiers introuvable : $liste"
[ -f "$dossier/$nom_dossiers" ] || erreur "liste des dossiers introuvable : $dossier/$nom_dossiers"

version_liste=$(lire_ini "$liste" AFaire.maj Version)
[ -z "$version_liste" ] || [ "$version_liste" = "$version" ] ||
    erreur "la section AFaire.maj de $nom_fichiers annonce la version $version_liste, pas $version"

# Taille et empreinte de chaque fichier nommé par une section de la liste (nom simple exigé).
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
awk '{ sub(/\r$/, "") }
     /^[ \t]*\[/ && /\]/ { n = $0; sub(/^[ \t]*\[/, "", n); sub(/\][^\]]*$/, "", n)
                           gsub(/^[ \t]+|[ \t]+$/, "", n); print n }' "$liste" > "$travail/sections"
[ -s "$travail/sections" ] || erreur "$nom_fichiers ne décrit aucun fichier"
while IFS= read -r nom; do
    case $nom in
        ''|.|..|*/*|*\\*) erreur "nom de fichier refusé dans $nom_fichiers : [$nom]" ;;
    esac
    [ -f "$dossier/$nom" ] || erreur "fichier publié introuvable : $dossier/$nom"
    taille=$(wc -c < "$dossier/$nom" | tr -d ' ')
    empreinte=$(sha256sum < "$dossier/$nom" | cut -d ' ' -f 1)
    printf '%s\t%s\t%s\n' "$nom" "$taille" "$empreinte"
done < "$travail/sections" > "$travail/mesures"

# Réécrit la liste : dans chaque section, les anciennes Taille et Sha256 disparaissent et les
# nouvelles suivent la dernière ligne non vide de la section ; tout le reste est gardé tel quel,
# fins de ligne comprises.
awk -F '\t' -v OFS='' '
    NR == FNR { taille[tolower($1)] = $2; empreinte[tolower($1)] = $3; next }
    function vider(   i, dernier) {
        dernier = 0
        for (i = 1; i <= n; i++) if (tampon[i] !~ /^[ \t\r]*$/) dernier = i
        for (i = 1; i <= dernier; i++) print tampon[i]
        if (section != "" && (section in taille)) {
            print "Taille=", taille[section], fin
            print "Sha256=", empreinte[section], fin
            delete taille[section]
        }
        for (i = dernier + 1; i <= n; i++) print tampon[i]
        n = 0
    }
    FNR == 1 { fin = /\r$/ ? "\r" : "" }
    {
        ligne = $0; sub(/\r$/, "", ligne)
        if (ligne ~ /^[ \t]*\[/ && ligne ~ /\]/) {
            vider()
            section = ligne; sub(/^[ \t]*\[/, "", section); sub(/\][^\]]*$/, "", section)
            gsub(/^[ \t]+|[ \t]+$/, "", section); section = tolower(section)
        } else if (section != "" && index(ligne, "=")) {
            cle = tolower(substr(ligne, 1, index(ligne, "=") - 1)); gsub(/^[ \t]+|[ \t]+$/, "", cle)
            if (cle == "taille" || cle == "sha256") next
        }
        tampon[++n] = $0
    }
    END { vider() }' "$travail/mesures" "$liste" > "$travail/liste"
cat "$travail/liste" > "$liste"

# Signatures : forme prétraitée de minisign (BLAKE2b-512), commentaire de confiance daté.
horodatage=$(date -u +%Y-%m-%dT%H:%M:%SZ)
for fichier in "$urlmaj" "$fichier_description" "$liste" "$dossier/$nom_dossiers"; do
    [ -n "$fichier" ] || continue
    minisign -S -s "$cle" -m "$fichier" -t "Ondrel $version $(basename "$fichier") signé le $horodatage" >/dev/null ||
        erreur "signature refusée pour $fichier"
    echo "signé : $fichier"
done
