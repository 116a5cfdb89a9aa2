#include "noyau/fichiers/NomDeFichierSimple.h"

#include <QRegularExpression>

namespace noyau {

QString refusComposanteWindows(const QString& composante)
{
    for (const QChar c : composante) {
        if (c.unicode() < 0x20)
            return QStringLiteral("caractère de contrôle interdit par Windows");
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return QStringLiteral("caractère \"%1\" interdit par Windows").arg(c);
    }
    // Windows ôte blancs et points finaux : « a. » écrirait « a ».
    if (composante.endsWith(u' ') || composante.endsWith(u'.'))
        return QStringLiteral("point ou blanc final, que Windows ôte");
    // Sous Windows, ces noms désignent un périphérique, quelle que soit l'extension (« NUL.txt »,
    // « nul .tar.gz ») ; les exposants ¹ ² ³ y comptent comme des chiffres.
    static const QRegularExpression reserve(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9\u00B9\u00B2\u00B3]|LPT[0-9\u00B9\u00B2\u00B3]|"
                                                           "CONIN\\$|CONOUT\\$)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString base = composante.section(u'.', 0, 0).trimmed();
    if (reserve.match(base).hasMatch())
        return QStringLiteral("nom de périphérique de Windows (%1)").arg(base.toUpper());
    return QString();
}

bool estNomDeFichierSimple(const QString& nom)
{
    if (nom.isEmpty() || nom.size() > 255 || nom == QLatin1String(".") || nom == QLatin1String(".."))
        return false;
    return refusComposanteWindows(nom).isEmpty();
}

}  // namespace noyau
