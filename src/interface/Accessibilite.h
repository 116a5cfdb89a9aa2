// Accessibilité : ce que les lecteurs d'écran voient des contrôles dessinés ou à image du programme.
#pragma once

class QWidget;

namespace interface {

// Installe (une fois) la fabrique des interfaces accessibles : valeur des barres TGProgress,
// images et étiquettes cliquables présentées comme boutons et liens que l'on peut activer,
// panneaux TPanel cachés aux lecteurs d'écran quand un panneau affiché au-dessus les couvre.
void installerAccessibilite();

// À appeler quand un panneau vient d'être couvert ou découvert : prévient les lecteurs d'écran.
void signalerCouverture(QWidget* panneau);

// Une case à cocher sans texte reçoit pour nom celui de l'étiquette qui la désigne (« buddy »).
void nommerParLeurEtiquette(QWidget* racine);

}  // namespace interface
