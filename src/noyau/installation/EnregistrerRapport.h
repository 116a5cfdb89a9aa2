// Enregistrement d'un compte rendu de l'installation (dossiers.log, installation.log).
#pragma once

#include <QString>
#include <QStringList>

namespace noyau {

// Remplace le fichier par les lignes, chacune terminée par CR LF, dans la page de code du système.
// Lève Erreur si le fichier ne peut être écrit.
void EnregistrerRapport(const QStringList& lignes, const QString& chemin);

}  // namespace noyau
