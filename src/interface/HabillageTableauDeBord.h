// Habillage du tableau de bord : images, textes, boutons oranges, disposition habillée enregistrée
// dans TForm_Menu.ui, et mise à l'échelle de ses contrôles marqués.
#pragma once

#include <QString>

class QWidget;

namespace Ui {
class TForm_Menu;
}

namespace interface {

// Ce que l'habillage voit du tableau de bord : sa fenêtre, ses contrôles et les réglages qui le règlent.
struct TableauDeBordAHabiller {
    QWidget& fenetre;
    const Ui::TForm_Menu& ui;
    QString versionInstallee;
    bool mettreAEchelle = true;
    double facteurEchelle = 1.0;
};

// Habillage du tableau de bord (ChangerFondComposants), en tête de son premier affichage.
void HabillerTableauDeBord(const TableauDeBordAHabiller& tableau);

// Valeur inchangée à 96 pixels par pouce, sinon valeur × facteur arrondie au plus proche (moitiés au pair).
int ValeurAEchelle(int valeur, int pixelsParPouce, double facteurEchelle);

// Gauche, haut, hauteur et largeur des contrôles marqués « AEchelle » = 1 du tableau de bord
// (boutons, onglets, étiquettes, zones d'édition, images), dans l'ordre des composants, passés par
// ValeurAEchelle avec `facteurEchelle` et `pixelsParPouce` (ceux de la fenêtre).
void AjusterComposantsAEchelle(QWidget& fenetre, double facteurEchelle, int pixelsParPouce);

}  // namespace interface
