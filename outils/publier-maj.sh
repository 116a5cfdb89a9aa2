#!/bin/sh
# Publie une version : écrit dans FICHIERS.INI la Taille et le Sha256 de chaque fichier publié,
# puis dans le fichier de description l'enregistrement de la publication ([PUBLICATION] Version et
# Expire, Taille et Sha256 de chaque liste), et signe avec minisign les fichiers de description (à
# côté de chacun, « .minisig »).
#
# Usage : outils/publier-maj.sh -s CLE_SECRETE [-d DESCRIPTION] [-u URLMAJ.INI] [-e EXPIRATION] DOSSIER VERSION
#         outils/publier-maj.sh -s CLE_SECRETE [-d DESCRIPTION] [-u URLMAJ.INI] [-e EXPIRATION] -r DOSSIER
#   DOSSIER      dossier du serveur de fichiers : les fichiers de la version, le fichier de
#                description et les deux listes qu'il nomme ([FICHIERS] Nom, [DOSSIERS] Nom)
#   VERSION      version publiée ; la section AFaire.maj de FICHIERS.INI doit porter la même
#   -s CLE       clé secrète minisign de l'éditeur (minisign demande son mot de passe s'il y en a un)
#   -d NOM       nom du fichier de description dans DOSSIER (par défaut ondrel.ini)
#   -u FICHIER   URLMAJ.INI du serveur de mise à jour, à signer aussi
#   -e, --expire EXPIRATION
#                fin de validité de la publication : un nombre de jours (par défaut 90) ou une
#                date et heure ISO 8601 en UTC (2027-03-31T12:00:00Z) ; passé ce moment, le tableau
#                de bord ne propose plus rien de ce serveur
#   -r, --resigner
#                republie la même version avec une nouvelle expiration : seul le fichier de
#                description est réécrit et signé (les listes doivent être encore celles qu'il décrit)
set -eu

aide() { sed -n '2,23s/^# \{0,1\}//p' "$0"; }
erreur() { echo "publier-maj : $*" >&2; exit 1; }

cle=""
description="ondrel.ini"
urlmaj=""
expiration="90"
resigner=0
while [ $# -gt 0 ]; do
    case $1 in
        -s) [ $# -ge 2 ] || { aide >&2; exit 2; }; cle=$2; shift 2 ;;
        -d) [ $# -ge 2 ] || { aide >&2; exit 2; }; description=$2; shift 2 ;;
        -u) [ $# -ge 2 ] || { aide >&2; exit 2; }; urlmaj=$2; shift 2 ;;
        -e|--expire) [ $# -ge 2 ] || { aide >&2; exit 2; }; expiration=$2; shift 2 ;;
        --expire=*) expiration=${1#--expire=}; shift ;;
        -r|--resigner) resigner=1; shift ;;
        -h|--aide) aide; exit 0 ;;
        --) shift; break ;;
        -*) aide >&2; exit 2 ;;
        *) break ;;
    esac
done
if [ "$resigner" -eq 1 ]; then
    [ $# -eq 1 ] || { aide >&2; exit 2; }
    version=""
else
    [ $# -eq 2 ] || { aide >&2; exit 2; }
    version=$2
fi
dossier=$1
[ -n "$cle" ] || erreur "la clé secrète (-s) est obligatoire"
[ -r "$cle" ] || erreur "clé secrète illisible : $cle"
[ -d "$dossier" ] || erreur "dossier introuvable : $dossier"
[ -z "$urlmaj" ] || [ -f "$urlmaj" ] || erreur "fichier introuvable : $urlmaj"
command -v minisign >/dev/null || erreur "minisign est introuvable (paquet Debian minisign)"

# Date d'expiration en UTC, toujours écrite AAAA-MM-JJTHH:MM:SSZ.
case $expiration in
    ''|*[!0-9]*)
        case $expiration in *Z) ;; *) erreur "expiration sans fuseau UTC : $expiration (terminez-la par Z)" ;; esac
        secondes=$(date -u -d "$(echo "$expiration" | sed 's/T/ /; s/Z$/ UTC/')" +%s 2>/dev/null) ||
            erreur "expiration illisible : $expiration (un nombre de jours, ou une date ISO 8601 en UTC comme 2027-03-31T12:00:00Z)" ;;
    *) secondes=$(( $(date -u +%s) + expiration * 86400 )) ;;
esac
[ "$secondes" -gt "$(date -u +%s)" ] || erreur "l'expiration $expiration est déjà passée"
expire=$(date -u -d "@$secondes" +%Y-%m-%dT%H:%M:%SZ)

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

# Réécrit un fichier INI : pour chaque ligne « section<TAB>clé<TAB>valeur » de VALEURS, l'ancienne
# clé disparaît de sa section et la nouvelle suit la dernière ligne non vide de la section (dans
# l'ordre de VALEURS) ; une section absente est ajoutée à la fin. Tout le reste est gardé tel quel,
# fins de ligne comprises.
ecrire_cles() {  # valeurs fichier
    awk -F '\t' -v OFS='' '
        NR == FNR {
            s = tolower($1)
            if (!(s in nombre)) ordre[++sections] = $1
            nombre[s]++; cles[s, nombre[s]] = $2; valeurs[s, nombre[s]] = $3; remplacee[s, tolower($2)] = 1
            next
        }
        function vider(   i, dernier) {
            dernier = 0
            for (i = 1; i <= n; i++) if (tampon[i] !~ /^[ \t\r]*$/) dernier = i
            for (i = 1; i <= dernier; i++) print tampon[i]
            if (section != "" && (section in nombre) && !(section in faite)) {
                for (i = 1; i <= nombre[section]; i++) print cles[section, i], "=", valeurs[section, i], fin
                faite[section] = 1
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
                if ((section, cle) in remplacee) next
            }
            tampon[++n] = $0
        }
        END {
            vider()
            for (j = 1; j <= sections; j++) {
                s = tolower(ordre[j])
                if (s in faite) continue
                print "[", ordre[j], "]", fin
                for (i = 1; i <= nombre[s]; i++) print cles[s, i], "=", valeurs[s, i], fin
            }
        }' "$1" "$2" > "$travail/reecrit"
    cat "$travail/reecrit" > "$2"
}

mesurer() {  # fichier : taille et empreinte séparées par une tabulation
    printf '%s\t%s\n' "$(wc -c < "$1" | tr -d ' ')" "$(sha256sum < "$1" | cut -d ' ' -f 1)"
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

travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT

version_liste=$(lire_ini "$liste" AFaire.maj Version)
if [ "$resigner" -eq 1 ]; then
    # Même version : les listes doivent être encore celles que la publication décrit.
    version=$(lire_ini "$fichier_description" PUBLICATION Version)
    [ -n "$version" ] || erreur "$description ne porte pas encore de publication : publiez d'abord la version"
    for role in FICHIERS DOSSIERS; do
        nom=$(lire_ini "$fichier_description" $role Nom)
        attendu=$(printf '%s\t%s' "$(lire_ini "$fichier_description" $role Taille)" "$(lire_ini "$fichier_description" $role Sha256)")
        [ "$(mesurer "$dossier/$nom")" = "$attendu" ] ||
            erreur "$nom a changé depuis sa publication : publiez de nouveau la version (sans -r)"
    done
fi
# Une liste sans version ne se lie à aucune publication : le tableau de bord la refuserait.
[ -n "$version_liste" ] || erreur "la section AFaire.maj de $nom_fichiers ne donne pas de Version"
[ "$version_liste" = "$version" ] ||
    erreur "la section AFaire.maj de $nom_fichiers annonce la version $version_liste, pas $version"

# Le tableau de bord compare les versions comme des textes, caractère par caractère (2.10 < 2.9) :
# une version qui n'est pas plus grande que celle qu'elle remplace ne serait proposée à personne.
if [ "$resigner" -eq 0 ]; then
    precedente=$(lire_ini "$fichier_description" PUBLICATION Version)
    if [ -n "$precedente" ] && ! LC_ALL=C awk -v a="$version" -v b="$precedente" 'BEGIN { exit !((a "") > (b "")) }'; then
        echo "publier-maj : attention, la version $version n'est pas plus grande, comparée comme un texte, que la version" \
             "$precedente qu'elle remplace (les versions se comparent caractère par caractère : 2.10 est plus petite que 2.9)" >&2
    fi
fi

if [ "$resigner" -eq 0 ]; then
    # Taille et empreinte de chaque fichier nommé par une section de la liste (nom simple exigé).
    awk '{ sub(/\r$/, "") }
         /^[ \t]*\[/ && /\]/ { n = $0; sub(/^[ \t]*\[/, "", n); sub(/\][^\]]*$/, "", n)
                               gsub(/^[ \t]+|[ \t]+$/, "", n); print n }' "$liste" > "$travail/sections"
    [ -s "$travail/sections" ] || erreur "$nom_fichiers ne décrit aucun fichier"
    while IFS= read -r nom; do
        case $nom in
            ''|.|..|*/*|*\\*) erreur "nom de fichier refusé dans $nom_fichiers : [$nom]" ;;
        esac
        [ -f "$dossier/$nom" ] || erreur "fichier publié introuvable : $dossier/$nom"
        mesure=$(mesurer "$dossier/$nom")
        printf '%s\tTaille\t%s\n%s\tSha256\t%s\n' "$nom" "${mesure%%	*}" "$nom" "${mesure#*	}"
    done < "$travail/sections" > "$travail/valeurs"
    ecrire_cles "$travail/valeurs" "$liste"
fi

# L'enregistrement de la publication : les listes telles qu'elles sont maintenant publiées.
: > "$travail/valeurs"
for role in FICHIERS DOSSIERS; do
    mesure=$(mesurer "$dossier/$(lire_ini "$fichier_description" $role Nom)")
    printf '%s\tTaille\t%s\n%s\tSha256\t%s\n' $role "${mesure%%	*}" $role "${mesure#*	}" >> "$travail/valeurs"
done
printf 'PUBLICATION\tVersion\t%s\nPUBLICATION\tExpire\t%s\n' "$version" "$expire" >> "$travail/valeurs"
ecrire_cles "$travail/valeurs" "$fichier_description"

# Signatures : forme prétraitée de minisign (BLAKE2b-512), commentaire de confiance daté qui nomme
# le fichier (le tableau de bord refuse un fichier signé servi sous un autre nom).
horodatage=$(date -u +%Y-%m-%dT%H:%M:%SZ)
if [ "$resigner" -eq 1 ]; then
    set -- "$fichier_description"
else
    set -- "$fichier_description" "$liste" "$dossier/$nom_dossiers"
fi
[ -z "$urlmaj" ] || set -- "$urlmaj" "$@"
for fichier in "$@"; do
    minisign -S -s "$cle" -m "$fichier" -t "Ondrel $version $(basename "$fichier") signé le $horodatage" >/dev/null ||
        erreur "signature refusée pour $fichier"
    echo "signé : $fichier"
done
echo "publication $version valable jusqu'au $expire"
