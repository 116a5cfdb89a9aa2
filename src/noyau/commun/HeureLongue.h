// Heure du jour au format long des heures du système.
#pragma once

#include <QString>
#include <QTime>

namespace noyau {

// Format long du système, sans le fuseau horaire que Qt y ajoute hors de Windows.
QString heureLongue(const QTime& heure);

}  // namespace noyau
