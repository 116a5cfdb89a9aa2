// Unité, diviseur et nombre de décimales pour afficher une quantité d'octets.
#pragma once

#include <QString>
#include <QtGlobal>

namespace noyau {

struct UniteTaille {
    QString unite;     // « octets », « Ko » ou « Mo », précédé d'un blanc
    double diviseur;   // 1, 1024 ou 1024000
    int decimales;     // 0, 1 ou 2
};

UniteTaille UniteDeTaille(quint64 octets);

// Quantité divisée, arrondie et écrite avec le séparateur décimal de l'utilisateur,
// suivie de son unité : « 1000 octets », « 1,5 Ko », « 2,44 Mo » en français.
QString texteTaille(quint64 octets);

}  // namespace noyau
