// Chemin venu du serveur de mise à jour, joint au dossier de l'application : accepté seulement
// s'il n'en sort pas.
#pragma once

#include <QString>

namespace noyau {

// Vrai si `relatif`, joint tel quel au bout d'un dossier, désigne un élément de ce dossier
// (ou le dossier lui-même quand `dossierLuiMeme` le permet) : ni lecteur ni flux (« : »), pas de
// « .. » qui remonte au-dessus, pas de composante que Windows lirait autrement (points ou blancs
// finaux, caractère interdit, nom de périphérique : voir refusComposanteWindows).
// « \ » et « / » séparent les composantes ; les séparateurs doublés ou en tête ne comptent pas.
bool resteDansLeDossier(const QString& relatif, bool dossierLuiMeme);

// Vrai si une valeur de liste (`Destination`, `Chemin`) commence par « \ » ou « / » : c'est un
// chemin absolu, pas un chemin relatif au dossier de l'application.
bool commenceParUnSeparateur(const QString& valeur);

}  // namespace noyau
