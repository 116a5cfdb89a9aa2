#include "noyau/commun/UniteDeTaille.h"

#include <QLocale>

namespace noyau {

UniteTaille UniteDeTaille(quint64 octets)
{
    if (octets <= 1000)
        return {QStringLiteral(" octets"), 1.0, 0};
    if (octets <= 100000)
        return {QStringLiteral(" Ko"), 1024.0, 1};
    return {QStringLiteral(" Mo"), 1024000.0, 2};
}

QString texteTaille(quint64 octets)
{
    const UniteTaille u = UniteDeTaille(octets);
    // Séparateur décimal de l'utilisateur, mais pas de séparateur de milliers (« 1000 octets »).
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(double(octets) / u.diviseur, 'f', u.decimales) + u.unite;
}

}  // namespace noyau
