// Polices et couleurs de texte des dispositions enregistrées (propriétés « Police » et « Couleur »).
#pragma once

class QLabel;
class QWidget;

namespace interface {

// Applique à `racine` et à ses enfants les polices notées « Arial 12 gras » (taille en pixels)
// et les couleurs de texte ; ajuste la taille des étiquettes marquées « AutoSize » ; laisse passer
// les clics à travers les cadres ; nomme les cases d'après leur étiquette.
void appliquerDisposition(QWidget* racine);

// Taille d'une étiquette « AutoSize » ajustée à son texte ; une étiquette alignée à droite
// garde son bord droit.
void ajusterTaille(QLabel* etiquette);

// Police de tout le programme : Arial 13 pixels.
void installerPoliceDuProgramme();

// Met un contrôle en gras ou en normal.
void mettreEnGras(QWidget* controle, bool gras);

}  // namespace interface
