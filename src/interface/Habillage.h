// Couleurs et aspects communs aux habillages du tableau de bord et des fenêtres de mise à jour.
#pragma once

#include <QColor>

class QWidget;
class TRpnButton;

namespace interface {

// Couleurs de l'habillage.
inline const QColor Orange(243, 149, 1);
inline const QColor Vert(136, 181, 90);
inline const QColor Blanc(255, 255, 255);
inline const QColor Creme(254, 242, 228);
inline const QColor Menthe(240, 254, 237);
inline const QColor VertClair(180, 244, 168);

// Couleur du texte d'une étiquette ou d'un bouton.
void changerCouleurTexte(QWidget* controle, const QColor& couleur);

// Aspect orange d'un bouton, dans cet ordre : image vidée, couleurs, texte blanc.
void donnerAspectOrange(TRpnButton* bouton);

}  // namespace interface
