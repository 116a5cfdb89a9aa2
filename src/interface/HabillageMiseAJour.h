// Habillage des fenêtres de mise à jour (téléchargement et historique), composant par composant.
#pragma once

class QObject;
class QWidget;

namespace interface {

enum class FenetreMiseAJour { Telechargement, Historique };

// Règle d'habillage d'un composant d'une fenêtre de mise à jour (à appliquer à chaque composant,
// dans l'ordre) : couleurs unies (fenêtre, boutons, fond des cases, dégradé des barres TGProgress).
void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre);

}  // namespace interface
