#include "noyau/fichiers/SupprimerArborescence.h"

#include "noyau/fichiers/Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace noyau {

namespace {

constexpr std::uint32_t AttributsAOter =
    plateforme::AttributLectureSeule | plateforme::AttributCache | plateforme::AttributSysteme;

bool estLien(const QString& reel)
{
    const QFileInfo info(reel);
    return info.isSymbolicLink() || info.isJunction();
}

// Sous Windows, un lien vers un dossier s'ôte comme un dossier vide.
bool supprimerLien(const QString& reel) { return QFile::remove(reel) || QDir().rmdir(reel); }

}  // namespace

bool SupprimerArborescence(const QString& chemin)
{
    const QString reel = resoudre(chemin);
    // Suivre un lien supprimerait ce qu'il désigne, peut-être hors du dossier de l'application.
    if (estLien(reel))
        return supprimerLien(reel);
    for (const plateforme::EntreeDossier& entree : plateforme::lister(chemin.toStdString(), "*.*")) {
        const QString complet = chemin + QLatin1Char('\\') + QString::fromStdString(entree.nom);
        const QString reelEntree = resoudre(complet);
        if (estLien(reelEntree)) {
            supprimerLien(reelEntree);
            continue;
        }
        // Un sous-dossier caché ou en lecture seule bloquerait la suppression de tout ce qui l'entoure.
        if (entree.attributs & AttributsAOter)
            plateforme::changerAttributs(complet.toStdString(), 0);
        if (entree.attributs & plateforme::AttributDossier)
            SupprimerArborescence(complet);
        else
            QFile::remove(reelEntree);
    }
    return QDir().rmdir(reel);
}

}  // namespace noyau
