/*
 * Recolours widgets through their palette and gives a TRpnButton the shared orange look.
 */
#include "Habillage.h"

#include "TRpnButton.h"

#include <QPixmap>

namespace interface {

void changerCouleurTexte(QWidget* controle, const QColor& couleur)
{
    QPalette palette = controle->palette();
    // Labels draw with WindowText and buttons with ButtonText, so setting both serves either kind.
    palette.setColor(QPalette::WindowText, couleur);
    palette.setColor(QPalette::ButtonText, couleur);
    controle->setPalette(palette);
}

void donnerAspectOrange(TRpnButton* bouton)
{
    bouton->setBitmap(QPixmap());
    bouton->setNormalColor(Orange);
    bouton->setHighlightedColor(Vert);
    changerCouleurTexte(bouton, Blanc);
}

}  // namespace interface
