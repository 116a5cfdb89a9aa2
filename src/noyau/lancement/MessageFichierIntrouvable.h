// Texte de l'échec du lancement d'un fichier de l'application par le shell.
#pragma once

#include <QString>

namespace noyau {

// « Impossible de trouver : "chemin"! » ; mais si le dossier du fichier dépasse la longueur que
// l'interpréteur de commandes admet pour son dossier courant (Windows), ce dossier, sa longueur et
// la limite : le fichier est là, c'est son chemin qui est trop long.
QString messageFichierIntrouvable(const QString& chemin);

}  // namespace noyau
