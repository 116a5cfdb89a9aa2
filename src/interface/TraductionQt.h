// Traduction française des textes propres à Qt (boîtes de fichiers, questions de remplacement).
#pragma once

namespace interface {

// Charge et installe qtbase_fr.qm quelle que soit la langue de l'utilisateur : le programme
// parle français. Cherche dans le dossier des traductions de Qt, puis dans « translations »
// à côté de l'exécutable (dossier portable). Faux si aucun fichier n'a été trouvé.
bool installerTraductionQt();

}  // namespace interface
