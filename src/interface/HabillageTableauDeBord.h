// Habillage du tableau de bord : images, textes, boutons oranges, disposition habillée enregistrée
// dans TForm_Menu.ui, et mise à l'échelle de ses contrôles marqués.
#pragma once

class TForm_Menu;

namespace interface {

// Habillage du tableau de bord (ChangerFondComposants), en tête de son premier affichage.
void HabillerTableauDeBord(TForm_Menu& fenetre);

// Valeur inchangée à 96 pixels par pouce, sinon valeur × facteur arrondie au plus proche (moitiés au pair).
int ValeurAEchelle(int valeur, int pixelsParPouce, double facteurEchelle);

// Gauche, haut, hauteur et largeur des contrôles marqués « AEchelle » = 1 du tableau de bord
// (boutons, onglets, étiquettes, zones d'édition, images), dans l'ordre des composants, passés par
// ValeurAEchelle avec le facteur de la fenêtre et `pixelsParPouce` (celui de la fenêtre).
void AjusterComposantsAEchelle(TForm_Menu& fenetre, int pixelsParPouce);

}  // namespace interface
