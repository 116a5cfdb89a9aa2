/*
 * Turns the engine's status text into French progress lines, cutting a fixed-length prefix in
 * three of four states.
 */
#include "noyau/archives/LibelleProgression.h"

namespace noyau {

QString libelleProgression(EtatZip etat, const QString& texteMoteur)
{
    switch (etat) {
    case EtatZip::MajeurExtraction: {
        // « Item 3 of 10 » : seul le premier « of » devient « de », puis le préfixe tombe.
        QString texte = texteMoteur;
        const qsizetype of = texte.indexOf(QStringLiteral("of"));
        if (of >= 0)
            texte.replace(of, 2, QStringLiteral("de"));
        // Five characters go, « Item » and its space: « Item 3 of 10 » gives « Fichier n° 3 de
        // 10... ».
        return QStringLiteral("Fichier n° ") + texte.mid(5) + QStringLiteral("...");
    }
    case EtatZip::MineurExtraction:
        // A text of 12 characters or fewer leaves the label alone.
        return QStringLiteral("Extraction du fichier : ") + texteMoteur.mid(12);
    case EtatZip::MajeurCompression:
        return QStringLiteral("Fichier n° ") + texteMoteur.mid(4) + QStringLiteral("...");
    case EtatZip::MineurCompression:
        return QStringLiteral("Compression du fichier : ") + texteMoteur;
    }
    return {};
}

}  // namespace noyau
