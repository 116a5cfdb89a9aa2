// Style des onglets du tableau de bord : largeur fixe, au dessin de la plateforme.
#pragma once

class QTabWidget;

namespace interface {

// Donne à chaque onglet de `onglets` la largeur `largeur`, avec la marge étroite des onglets de Windows.
void fixerLargeurOnglets(QTabWidget* onglets, int largeur);

}  // namespace interface
