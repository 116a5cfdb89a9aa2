// Suppression d'un dossier avec tout ce qu'il contient, en profondeur d'abord.
#pragma once

#include <QString>

namespace noyau {

// `chemin` : chemin complet du dossier, sans séparateur final. Les attributs lecture seule, caché
// et système sont ôtés des fichiers comme des sous-dossiers avant leur suppression ; un lien est
// supprimé lui-même, jamais ce qu'il désigne. Rien n'est réessayé ni signalé.
// Vrai si le dossier lui-même a été supprimé à la fin.
bool SupprimerArborescence(const QString& chemin);

}  // namespace noyau
