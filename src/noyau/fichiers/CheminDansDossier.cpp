/*
 * Decides from the text alone whether a relative path stays under the folder it is joined to. A
 * path holding a colon is refused at once; the rest is split on both separators and walked while
 * counting depth.
 */
#include "noyau/fichiers/CheminDansDossier.h"

#include "noyau/fichiers/NomDeFichierSimple.h"

#include <QRegularExpression>

namespace noyau {

bool resteDansLeDossier(const QString& relatif, bool dossierLuiMeme)
{
    if (relatif.contains(u':'))
        return false;
    static const QRegularExpression separateurs(QStringLiteral("[\\\\/]"));
    int profondeur = 0;
    for (const QString& composante : relatif.split(separateurs, Qt::SkipEmptyParts)) {
        if (composante == QLatin1String("."))
            continue;
        if (composante == QLatin1String("..")) {
            // Tested at each step, not just at the end: "a/../../b" goes 1, 0, -1 and is refused,
            // though its final depth would be 0.
            if (--profondeur < 0)
                return false;
            continue;
        }
        // « .. » suivi de blancs ou de points redevient « .. » sous Windows ; « NUL » y est un périphérique.
        if (!refusComposanteWindows(composante).isEmpty())
            return false;
        ++profondeur;
    }
    return profondeur > 0 || dossierLuiMeme;
}

bool commenceParUnSeparateur(const QString& valeur) { return valeur.startsWith(u'\\') || valeur.startsWith(u'/'); }

}  // namespace noyau
