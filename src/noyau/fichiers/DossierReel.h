// Écritures et suppressions d'une mise à jour : un lien symbolique ou une jonction ne doit pas les
// mener hors du dossier de l'application.
#pragma once

#include <QString>

namespace noyau {

// Vrai si `chemin`, liens symboliques et jonctions de sa partie existante suivis, reste dans
// `dossier` (lui aussi suivi) ou est ce dossier. Chemins joints à la manière de Windows. Faux si
// l'un des deux ne peut être suivi (lien qui ne mène nulle part).
bool resteDansLeDossierReel(const QString& dossier, const QString& chemin);

// La même chose pour le dossier qui contient `chemin` : l'élément lui-même peut être un lien,
// qu'une suppression ou un remplacement ôte sans suivre.
bool parentDansLeDossierReel(const QString& dossier, const QString& chemin);

// Raison du refus, pour une entrée de liste dont la cible est `chemin`.
QString refusParUnLien(const QString& chemin);

}  // namespace noyau
