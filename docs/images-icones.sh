#!/bin/sh
# Dessine les icônes du tableau de bord (PNG compilés dans le programme par resources/images/icones.qrc)
# avec ImageMagick 6. Chaque icône a la taille de son contrôle ; les formes rondes sont tracées à
# quatre fois cette taille puis réduites par moyenne des pixels, pour des bords lisses sans halo.
# Usage : sh docs/images-icones.sh   (réécrit les images dans resources/images/)
set -eu
depot=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)
images="$depot/resources/images"
im=${CONVERT:-convert}
orange='243,149,1'
orange_fonce='212,118,0'
vert='136,181,90'
vert_fonce='102,146,60'
mkdir -p "$images"

# Disque de couleur $3 bordé de $4, centré dans une toile de $1 x $2 pixels, puis le dessin blanc $5
# (coordonnées à l'échelle 4, depuis le centre), enregistré sous $6.
icone_ronde() {
    l=$(($1 * 4))
    h=$(($2 * 4))
    centre="$((l / 2 - 1)).5,$((h / 2 - 1)).5"
    r=$(((h < l ? h : l) / 2 - 8))
    "$im" -size "${l}x${h}" xc:none \
        -fill "rgb($4)" -draw "translate $centre circle 0,0 0,-$((r + 2))" \
        -fill "rgb($3)" -draw "translate $centre circle 0,0 0,-$((r - 2))" \
        -fill white -draw "translate $centre $5" \
        -scale 25% -strip "PNG32:$images/$6"
}

# Démarrer et onglet du mode automatique (33 x 28) : triangle de lecture.
icone_ronde 33 28 "$orange" "$orange_fonce" 'polygon -13,-22 -13,22 22,0' demarrer.png

# Mode automatique (33 x 28) : flèche qui tourne en rond. Un anneau entier, ouvert en haut à gauche par
# un secteur repeint de la couleur du disque (de 205 à 320 degrés), puis la pointe à 205 degrés.
icone_ronde 33 28 "$vert" "$vert_fonce" \
    "fill none stroke white stroke-width 9 circle 0,0 0,-27
     fill rgb($vert) stroke none polygon 0,0 -36,-17 -20,-35 7,-39 31,-26
     fill white polygon -13,-6 -37,-17 -10,-25" mode_automatique.png

# Onglet du mode manuel (33 x 28) : avancer d'une étape (triangle et barre).
icone_ronde 33 28 "$orange" "$orange_fonce" 'polygon -17,-20 -17,20 11,0 rectangle 12,-20 20,20' mode_manuel.png

# Onglet des mises à jour (33 x 28) : flèche de téléchargement sur un plateau.
icone_ronde 33 28 "$vert" "$vert_fonce" \
    'rectangle -6,-30 6,-2 polygon -20,-6 20,-6 0,16 roundrectangle -22,22 22,29 3,3' mise_a_jour.png

# Signe « mise à jour disponible » (31 x 31) : pastille orange cerclée de blanc, flèche de téléchargement.
icone_ronde 31 31 "$orange" "$orange_fonce" \
    'fill none stroke white stroke-width 5 circle 0,0 0,-48
     fill white stroke none rectangle -8,-34 8,-2 polygon -24,-6 24,-6 0,20 roundrectangle -24,24 24,32 3,3' \
    maj_disponible.png

# Onglet des autres options (31 x 27) : liste à puces.
icone_ronde 31 27 "$orange" "$orange_fonce" \
    'circle -18,-16 -18,-11 circle -18,0 -18,5 circle -18,16 -18,21
     stroke white stroke-width 8 stroke-linecap round line -6,-16 22,-16 line -6,0 22,0 line -6,16 22,16' \
    autres_options.png

# Options avancées (31 x 27) : roue dentée orange au moyeu blanc, huit dents.
dents=''
for angle in 0 45 90 135 180 225 270 315; do
    dents="$dents push graphic-context rotate $angle roundrectangle -8,-47 8,-20 3,3 pop graphic-context"
done
"$im" -size 124x108 xc:none \
    -fill "rgb($orange)" -draw "translate 61.5,53.5 $dents circle 0,0 0,-36" \
    -fill "rgb($orange_fonce)" -draw 'circle 61.5,53.5 61.5,38' \
    -fill white -draw 'circle 61.5,53.5 61.5,41' \
    -scale 25% -strip "PNG32:$images/options_avancees.png"

# Document PDF (16 x 16), au pixel près : page blanche au coin plié, bandeau rouge « PDF » en lettres de 3 x 5.
"$im" -size 16x16 xc:none +antialias \
    -fill white -stroke '#7a7a7a' -draw 'polygon 2,0 10,0 13,3 13,15 2,15' \
    -fill '#d9d9d9' -draw 'polygon 10,0 10,3 13,3' \
    -stroke none -fill '#b0b0b0' -draw 'rectangle 4,4 8,4 rectangle 4,13 11,13' \
    -fill '#cc2a1e' -draw 'rectangle 0,6 12,12' \
    -fill white -draw 'rectangle 1,7 1,11 rectangle 2,7 3,7 rectangle 3,8 3,9 rectangle 2,9 2,9' \
    -draw 'rectangle 5,7 5,11 rectangle 6,7 6,7 rectangle 6,11 6,11 rectangle 7,8 7,10' \
    -draw 'rectangle 9,7 9,11 rectangle 10,7 11,7 rectangle 10,9 10,9' \
    -strip "PNG32:$images/pdf.png"
