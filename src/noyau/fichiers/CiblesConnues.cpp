/*
 * Turns a target path into its real path while listing each destination folder once. The folder's
 * lowercased names are cached under its spelling, and a name absent from them is simply appended
 * to the real folder. Known names still go through the full resolution.
 */
#include "noyau/fichiers/CiblesConnues.h"

#include "noyau/fichiers/CheminUtf8.h"

#include "plateforme/Plateforme.h"
#include "plateforme/Utf8.h"

#include <vector>

namespace noyau {

std::filesystem::path CiblesConnues::reel(const QString& cible)
{
    const qsizetype barre = std::max(cible.lastIndexOf(u'\\'), cible.lastIndexOf(u'/'));
    if (barre < 0)
        return plateforme::resoudre(cible.toStdString());
    const std::string dossier = cible.left(barre).toStdString();
    const std::string nom = cible.mid(barre + 1).toStdString();
    auto trouve = m_dossiers.find(dossier);
    if (trouve == m_dossiers.end()) {
        Dossier lu{plateforme::resoudre(dossier), {}};
        std::vector<plateforme::ElementDossier> elements;
        plateforme::lireDossier(lu.reel, elements);
        for (const plateforme::ElementDossier& element : elements)
            lu.noms.insert(plateforme::minusculesUtf8(element.nom));
        trouve = m_dossiers.emplace(dossier, std::move(lu)).first;
    }
    // Un nom déjà là est cherché avec sa casse réelle ; un nom nouveau garde celle de la liste.
    if (nom.empty() || !trouve->second.noms.insert(plateforme::minusculesUtf8(nom)).second)
        return plateforme::resoudre(cible.toStdString());
    // With only "lib" in the folder, "New.txt" is inserted and joined here; asking again for
    // "new.TXT" fails the insertion and takes the full resolution.
    return trouve->second.reel / cheminUtf8(nom);
}

}  // namespace noyau
