/*
 * Picks the message for a script that could not be started: a folder path too long for the
 * platform if the file does exist, otherwise a plain not-found text.
 */
#include "noyau/lancement/MessageFichierIntrouvable.h"

#include "noyau/fichiers/Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QDir>

#include <algorithm>

namespace noyau {

QString messageFichierIntrouvable(const QString& chemin)
{
    const QString reel = QDir::toNativeSeparators(resoudre(chemin));
    const qsizetype separateur = std::max(reel.lastIndexOf(QLatin1Char('\\')), reel.lastIndexOf(QLatin1Char('/')));
    const std::size_t limite = plateforme::longueurMaximaleDossierCourant();
    // The separator's index is also the folder's length: in "C:\a\b.bat" it is 4, and "C:\a" has 4
    // characters. A limit of 0 turns this case off.
    if (limite > 0 && separateur > 0 && static_cast<std::size_t>(separateur) > limite && fichierExiste(chemin))
        return QStringLiteral("Le chemin du dossier \"%1\" est trop long : %2 caractères, alors que Windows n'en admet que %3 "
                              "pour y lancer un script. Placez l'application dans un dossier au chemin plus court.")
            .arg(reel.left(separateur))
            .arg(separateur)
            .arg(limite);
    return QStringLiteral("Impossible de trouver : \"") + chemin + QStringLiteral("\"!");
}

}  // namespace noyau
