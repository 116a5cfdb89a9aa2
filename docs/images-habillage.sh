#!/bin/sh
# Dessine les images de l'habillage du tableau de bord (installation de démonstration) avec
# ImageMagick 6 : deux fonds JPEG, l'image de réduction (BMP 24 bits) et le fond de l'écran
# d'attente. Usage : sh docs/images-habillage.sh   (réécrit les images dans examples/)
set -eu
depot=$(CDPATH='' cd -- "$(dirname -- "$0")/.." && pwd -P)
images="$depot/examples/application/htdocs/_tableaudebord/images"
im=${CONVERT:-convert}
orange='243,149,1'
mkdir -p "$images"

# Fond des deux panneaux : blanc vers crème, deux disques orangés très pâles, une vague en bas.
"$im" -size 643x281 gradient:'#ffffff-#fbead3' \
    -fill "rgba($orange,0.09)" -draw 'circle 30,300 30,110' \
    -fill "rgba($orange,0.07)" -draw 'circle 640,-30 640,95' \
    -fill none -stroke "rgba($orange,0.45)" -strokewidth 2 -draw 'bezier 0,277 170,262 360,286 643,266' \
    -stroke "rgba($orange,0.25)" -strokewidth 1 -draw 'bezier 0,281 190,268 380,290 643,273' \
    -strip -quality 90 "$images/plovane_fond2.jpg"

# Fond des quatre onglets : blanc vers bleu très pâle, un filet orange en bas.
"$im" -size 621x169 gradient:'#ffffff-#e8f6fb' \
    -fill "rgba($orange,0.06)" -draw 'circle 600,190 600,80' \
    -fill none -stroke "rgba($orange,0.40)" -strokewidth 2 -draw 'line 12,160 609,160' \
    -strip -quality 90 "$images/plovane_optionsavancees.jpg"

# Fond de l'écran d'attente de la recherche de mises à jour : le nom du produit en haut.
"$im" -size 646x166 gradient:'#ffffff-#fbead3' \
    -fill "rgba($orange,0.08)" -draw 'circle 620,-20 620,110' \
    -font Liberation-Sans-Bold -pointsize 34 -fill "rgb($orange)" -annotate +22+50 'Ondrel' \
    -font Liberation-Sans -pointsize 15 -fill '#8a8a8a' -annotate +150+48 'Tableau de bord' \
    -fill none -stroke "rgba($orange,0.45)" -strokewidth 2 -draw 'line 22,66 624,66' \
    -strip -quality 90 "$images/plovane_fond3.jpg"

# Image de réduction, 13 x 15 : carré orange, trait blanc en bas.
"$im" -size 13x15 xc:'#fefaf4' \
    -fill "rgb($orange)" -draw 'rectangle 0,1 12,13' \
    -fill white -draw 'rectangle 3,9 9,10' \
    -type TrueColor -strip "BMP3:$images/image_reduire.bmp"
