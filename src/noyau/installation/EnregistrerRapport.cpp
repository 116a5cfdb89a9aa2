/*
 * Joins the lines into one text, converts it once and hands it to a single write, whose failure
 * becomes an Erreur carrying the path.
 */
#include "noyau/installation/EnregistrerRapport.h"

#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"

namespace noyau {

void EnregistrerRapport(const QStringList& lignes, const QString& chemin)
{
    QString texte;
    for (const QString& ligne : lignes)
        texte += ligne + QStringLiteral("\r\n");
    if (!ecrireAtomique(chemin, versPageDeCode(texte)))
        throw Erreur(QStringLiteral("Impossible de créer le fichier \"") + chemin + QStringLiteral("\"."));
}

}  // namespace noyau
