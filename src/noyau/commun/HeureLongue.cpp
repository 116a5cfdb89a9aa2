#include "noyau/commun/HeureLongue.h"

#include <QLocale>
#include <QRegularExpression>

namespace noyau {

QString heureLongue(const QTime& heure)
{
    static const QRegularExpression fuseau(QStringLiteral("\\s*\\bt+\\b"));
    const QLocale locale;  // celle de l'utilisateur, sauf si l'application en impose une
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(fuseau);
    return locale.toString(heure, format.trimmed());
}

}  // namespace noyau
