// Ce que l'utilisateur lit quand il a fermé la fenêtre de mise à jour pendant un téléchargement.
#pragma once

#include <QString>

namespace noyau {

QString messageTelechargementAnnule();

}  // namespace noyau
