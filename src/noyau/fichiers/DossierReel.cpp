/*
 * Checks where a path really leads once its links are followed, by comparing the resolved folder
 * with the start of the resolved path. The parent variants apply the same check to the containing
 * folder. DossiersReels remembers each answer by path text, refusals included, so its answers hold
 * only while links stay unchanged.
 */
#include "noyau/fichiers/DossierReel.h"

#include "noyau/fichiers/Profil.h"

#include "plateforme/Plateforme.h"

#include <algorithm>

namespace noyau {

bool resteDansLeDossierReel(const QString& dossier, const QString& chemin)
{
    const std::filesystem::path reelDossier = plateforme::cheminReel(dossier.toStdString());
    const std::filesystem::path reelChemin = plateforme::cheminReel(chemin.toStdString());
    if (reelDossier.empty() || reelChemin.empty())
        return false;
    // Composante par composante : « /app-bis » n'est pas dans « /app ».
    const auto [fin, _] = std::mismatch(reelDossier.begin(), reelDossier.end(), reelChemin.begin(), reelChemin.end());
    // Reaching the end of the folder means all its components matched: "/app" against "/app/x"
    // passes, and so does "/app" itself, while "/ap" stops at the second component.
    return fin == reelDossier.end();
}

namespace {

// Le dossier qui contient `chemin` ; `dossier` s'il n'y a pas de séparateur.
QString parentDe(const QString& dossier, const QString& chemin)
{
    // Trailing separators are skipped so that "app\dir\" gives "app" and not "app\dir".
    qsizetype fin = chemin.size();
    while (fin > 0 && (chemin[fin - 1] == u'\\' || chemin[fin - 1] == u'/'))
        --fin;
    const qsizetype barre = std::max(chemin.lastIndexOf(u'\\', fin - 1), chemin.lastIndexOf(u'/', fin - 1));
    return barre < 0 ? dossier : chemin.left(barre);
}

}  // namespace

bool parentDansLeDossierReel(const QString& dossier, const QString& chemin)
{
    return resteDansLeDossierReel(dossier, parentDe(dossier, chemin));
}

bool DossiersReels::contient(const QString& chemin)
{
    const auto connu = m_connus.constFind(chemin);
    if (connu != m_connus.constEnd())
        return *connu;
    const bool dedans = resteDansLeDossierReel(m_dossier, chemin);
    m_connus.insert(chemin, dedans);
    return dedans;
}

// Files of one folder share the same parent text, hence a single cache entry.
bool DossiersReels::contientLeParentDe(const QString& chemin) { return contient(parentDe(m_dossier, chemin)); }

QString refusParUnLien(const QString& chemin)
{
    return QStringLiteral("sa destination \"%1\" passe par un lien symbolique ou une jonction qui mène hors du dossier de "
                          "l'application!")
        .arg(texteCourt(chemin));
}

}  // namespace noyau
