#include "NomDeFichierSimple.h"

#include <QRegularExpression>

namespace noyau {

bool estNomDeFichierSimple(const QString& nom)
{
    if (nom.isEmpty() || nom.size() > 255 || nom == QLatin1String(".") || nom == QLatin1String(".."))
        return false;
    for (const QChar c : nom)
        if (c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c))
            return false;
    // Windows ôte blancs et points finaux : « a. » écrirait « a ».
    if (nom.endsWith(u' ') || nom.endsWith(u'.'))
        return false;
    // Sous Windows, ces noms désignent un périphérique, quelle que soit l'extension.
    static const QRegularExpression reserve(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return !reserve.match(nom).hasMatch();
}

}  // namespace noyau
