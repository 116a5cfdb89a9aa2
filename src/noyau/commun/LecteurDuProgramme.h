// Lecteur du programme (« E: », « \\serveur\partage » ; POSIX : point de montage), qu'un test
// peut imposer.
#pragma once

#include <QString>

namespace noyau {

QString lecteurDuProgramme();
void definirLecteurDuProgramme(const QString& lecteur);  // vide : celui de la plateforme

// Lecteur du système (« C: » ; POSIX : « / »).
QString lecteurSysteme();

}  // namespace noyau
