/*
 * Carries error text as UTF-8 inside std::runtime_error, and parses decimal integers strictly,
 * throwing Erreur on bad input.
 */
#include "noyau/commun/Erreur.h"

#include <limits>

namespace noyau {

Erreur::Erreur(const QString& message) : std::runtime_error(message.toStdString()) {}

QString Erreur::message() const { return QString::fromStdString(what()); }

int enEntier(const QString& texte)
{
    const auto refuser = [&]() -> int {
        throw Erreur(QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(texte));
    };
    qsizetype i = 0;
    while (i < texte.size() && (texte[i] == u' ' || texte[i] == u'\t'))
        ++i;
    bool negatif = false;
    if (i < texte.size() && (texte[i] == u'+' || texte[i] == u'-'))
        negatif = texte[i++] == u'-';
    // Empty text, blanks alone or a lone sign end up here.
    if (i == texte.size())
        return refuser();
    qint64 valeur = 0;
    for (; i < texte.size(); ++i) {
        if (texte[i] < u'0' || texte[i] > u'9')
            return refuser();
        valeur = valeur * 10 + (texte[i].unicode() - u'0');
        // Checking at each digit keeps qint64 from overflowing on long input. The extra 1 lets
        // 2147483648 through so that "-2147483648" parses; without the minus sign, the final range
        // check refuses it.
        if (valeur > qint64(std::numeric_limits<int>::max()) + 1)
            return refuser();
    }
    if (negatif)
        valeur = -valeur;
    if (valeur > std::numeric_limits<int>::max() || valeur < std::numeric_limits<int>::min())
        return refuser();
    return static_cast<int>(valeur);
}

}  // namespace noyau
