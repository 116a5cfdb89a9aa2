/*
 * Supplies the fixed text shown after a download is stopped by closing the update window; the
 * download itself is not handled here.
 */
#include "noyau/maj/AnnulationTelechargement.h"

namespace noyau {

QString messageTelechargementAnnule()
{
    return QStringLiteral("Le téléchargement des mises à jour a été arrêté à votre demande (fenêtre de mise à jour fermée). "
                          "La partie déjà reçue du fichier en cours est gardée : le prochain téléchargement reprendra là où il "
                          "s'est arrêté quand le serveur le permet.");
}

}  // namespace noyau
