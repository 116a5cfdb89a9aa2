/*
 * Styles one component per call, choosing by its runtime type and by the kind of window. The
 * window background is set again on each call with the same colour, so repetition changes nothing.
 * Components of other types are left as they are.
 */
#include "HabillageMiseAJour.h"

#include "Habillage.h"
#include "TGProgress.h"
#include "TRpnButton.h"

#include <QCheckBox>
#include <QPixmap>
#include <QRadioButton>

namespace interface {

namespace {

void peindreFond(QWidget* controle, const QColor& fond)
{
    QPalette palette = controle->palette();
    palette.setBrush(QPalette::Window, fond);
    controle->setPalette(palette);
    // A child widget does not fill its own background by default; without this the new brush might
    // never be painted.
    controle->setAutoFillBackground(true);
}

}  // namespace

void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre)
{
    auto* bouton = qobject_cast<TRpnButton*>(composant);
    // Les cases à cocher et boutons radio tiennent lieu de cases et boutons radio à image.
    QWidget* caseOuRadio = qobject_cast<QCheckBox*>(composant) || qobject_cast<QRadioButton*>(composant)
                               ? static_cast<QWidget*>(composant)
                               : nullptr;

    const bool historique = genre == FenetreMiseAJour::Historique;
    const QColor fond = historique ? Menthe : Blanc;
    peindreFond(fenetre, fond);
    if (bouton) {
        if (historique) {
            bouton->setBitmap(QPixmap());
            bouton->setNormalColor(Menthe);
            bouton->setHighlightedColor(VertClair);
        } else {
            donnerAspectOrange(bouton);
        }
    } else if (caseOuRadio) {
        peindreFond(caseOuRadio, fond);
    } else if (auto* barre = qobject_cast<TGProgress*>(composant); barre && !historique) {
        // Reached only for Telechargement: in the history window a bar keeps its colours.
        barre->setStartColor(Creme);
        barre->setEndColor(Orange);
    }
}

}  // namespace interface
