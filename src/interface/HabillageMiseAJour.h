// Habillage des fenêtres de mise à jour (téléchargement et historique), composant par composant.
#pragma once

#include <QString>

class QObject;
class QWidget;

namespace interface {

enum class FenetreMiseAJour { Telechargement, Historique };

// Règle d'habillage d'un composant d'une fenêtre de mise à jour (à appliquer à chaque composant,
// dans l'ordre). Avec le fichier motif (dossier de l'application + `nomFichierMotifPleinPetit`),
// l'image devient le Bitmap des TRpnButton et le fond des cases à cocher et boutons radio ; sans
// lui, couleurs unies (fenêtre, boutons, fond des cases, dégradé des barres TGProgress).
// Un fichier motif présent mais illisible lève noyau::Erreur.
void HabillerComposant(QObject* composant, QWidget* fenetre, FenetreMiseAJour genre, const QString& nomFichierMotifPleinPetit);

}  // namespace interface
