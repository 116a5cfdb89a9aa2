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
    return fin == reelDossier.end();
}

bool parentDansLeDossierReel(const QString& dossier, const QString& chemin)
{
    qsizetype fin = chemin.size();
    while (fin > 0 && (chemin[fin - 1] == u'\\' || chemin[fin - 1] == u'/'))
        --fin;
    const qsizetype barre = std::max(chemin.lastIndexOf(u'\\', fin - 1), chemin.lastIndexOf(u'/', fin - 1));
    return resteDansLeDossierReel(dossier, barre < 0 ? dossier : chemin.left(barre));
}

QString refusParUnLien(const QString& chemin)
{
    return QStringLiteral("sa destination \"%1\" passe par un lien symbolique ou une jonction qui mène hors du dossier de "
                          "l'application!")
        .arg(texteCourt(chemin));
}

}  // namespace noyau
