#include "HabillageMiseAJour.h"

#include "ChargerImage.h"
#include "Habillage.h"
#include "TGProgress.h"
#include "TRpnButton.h"

#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/Services.h"

#include <QCheckBox>
#include <QPixmap>
#include <QRadioButton>

namespace interface {

namespace {

// Fond d'une case à cocher ou d'un bouton radio : une couleur, ou une image répétée.
void peindreFond(QWidget* controle, const QBrush& fond)
{
    QPalette palette = controle->palette();
    palette.setBrush(QPalette::Window, fond);
    controle->setPalette(palette);
    controle->setAutoFillBackground(true);
}

}  // namespace

void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre, const QString& nomFichierMotifPleinPetit)
{
    const QString chemin = noyau::dossierApplication() + nomFichierMotifPleinPetit;
    auto* bouton = qobject_cast<TRpnButton*>(composant);
    // Les cases à cocher et boutons radio tiennent lieu de cases et boutons radio à image.
    QWidget* caseOuRadio = qobject_cast<QCheckBox*>(composant) || qobject_cast<QRadioButton*>(composant)
                               ? static_cast<QWidget*>(composant)
                               : nullptr;

    // 1. Un fichier motif : il devient l'image des boutons et des cases ; rien d'autre ne change.
    if (noyau::fichierExiste(chemin)) {
        if (!bouton && !caseOuRadio)
            return;
        const QImage image = ChargerImage(chemin);
        if (image.isNull())
            throw noyau::Erreur(QStringLiteral("L'image \"") + chemin + QStringLiteral("\" n'est pas valide."));
        const QPixmap motif = QPixmap::fromImage(image);
        if (bouton)
            bouton->setBitmap(motif);
        else
            peindreFond(caseOuRadio, QBrush(motif));
        return;
    }

    // 2. Couleurs unies.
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
        barre->setStartColor(Creme);
        barre->setEndColor(Orange);
    }
}

}  // namespace interface
