// Habillage des fenêtres : aspect du tableau de bord, mise à l'échelle de ses contrôles marqués,
// règle appliquée à chaque composant des fenêtres de mise à jour, chargement des images.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QObject;
class QWidget;
class TForm_Menu;

namespace interface {

// Couleurs de l'habillage.
inline const QColor Orange(243, 149, 1);
inline const QColor Vert(136, 181, 90);
inline const QColor Blanc(255, 255, 255);
inline const QColor Creme(254, 242, 228);
inline const QColor Menthe(240, 254, 237);
inline const QColor VertClair(180, 244, 168);

// Habillage du tableau de bord (ChangerFondComposants), en tête de son premier affichage.
void HabillerTableauDeBord(TForm_Menu& fenetre);

// Valeur inchangée à 96 pixels par pouce, sinon valeur × facteur arrondie au plus proche (moitiés au pair).
int ValeurAEchelle(int valeur, int pixelsParPouce, double facteurEchelle);

// Gauche, haut, hauteur et largeur des contrôles marqués Tag = 1 du tableau de bord (boutons,
// onglets, étiquettes, zones d'édition, images), dans l'ordre des composants, passés par ValeurAEchelle
// avec le facteur de la fenêtre et `pixelsParPouce` (celui de la fenêtre).
void AjusterComposantsAEchelle(TForm_Menu& fenetre, int pixelsParPouce);

enum class FenetreMiseAJour { Telechargement, Historique };

// Règle d'habillage d'un composant d'une fenêtre de mise à jour (à appliquer à chaque composant,
// dans l'ordre). Avec le fichier motif (dossier de l'application + `nomFichierMotifPleinPetit`),
// l'image devient le Bitmap des TRpnButton et le fond des cases à cocher et boutons radio ; sans
// lui, couleurs unies (fenêtre, boutons, fond des cases, dégradé des barres TGProgress).
// Un fichier motif présent mais illisible lève noyau::Erreur.
void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre, const QString& nomFichierMotifPleinPetit);

// Couleur du texte d'une étiquette ou d'un bouton.
void changerCouleurTexte(QWidget* controle, const QColor& couleur);

// Image d'un fichier JPEG (décodé par libjpeg) ou d'un autre format lisible par Qt (BMP...) ;
// image nulle si le fichier manque, est un dossier ou ne se lit pas.
QImage ChargerImage(const QString& chemin);

}  // namespace interface
