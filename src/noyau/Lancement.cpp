/*
 * Starts files and opens targets through the platform shell, reducing its numeric code to three
 * outcomes. lancerFichier() resolves the path and can report the process, while ouvrir() passes
 * its target unchanged with parameters. The last two functions hand over to the shell, which keeps
 * the server console.
 */
#include "Lancement.h"

#include "Fichiers.h"

#include "plateforme/Plateforme.h"

namespace noyau {

namespace {

plateforme::ModeAffichage modeDe(Affichage affichage)
{
    switch (affichage) {
    case Affichage::Cache: return plateforme::ModeAffichage::Cache;
    case Affichage::Normal: return plateforme::ModeAffichage::Normal;
    case Affichage::Minimise: return plateforme::ModeAffichage::Minimise;
    // Leaves the switch for the final return, which also covers a value outside the enumeration.
    case Affichage::Defaut: break;
    }
    return plateforme::ModeAffichage::Defaut;
}

// Règle du shell : plus de 32, lancé ; 2 et 3 (fichier ou chemin introuvable) ; le reste, refusé.
ResultatLancement resultatDe(std::intptr_t code)
{
    if (code > 32)
        return ResultatLancement::Lance;
    // For example, 33 gives Lance, 2 gives Introuvable, and 5 or 32 gives Refuse.
    if (code == 2 || code == 3)
        return ResultatLancement::Introuvable;
    return ResultatLancement::Refuse;
}

}  // namespace

ResultatLancement lancerFichier(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus)
{
    // Stays 0 if the shell supplies no process number, and then no console is retained below.
    std::int64_t lance = 0;
    const std::intptr_t code = plateforme::shell().executer(resoudre(chemin).toStdString(), std::string(), modeDe(affichage), &lance);
    const ResultatLancement resultat = resultatDe(code);
    if (resultat == ResultatLancement::Lance && consoleServeur && lance > 0)
        plateforme::shell().retenirConsoleServeur(lance);
    // The pointer is optional; when given, it is written even on failure, with 0, so the caller
    // never reads an old number.
    if (processus)
        *processus = resultat == ResultatLancement::Lance ? lance : 0;
    return resultat;
}

ResultatLancement ouvrir(const QString& cible, const QString& parametres)
{
    return resultatDe(plateforme::shell().executer(cible.toStdString(), parametres.toStdString(), plateforme::ModeAffichage::Defaut));
}

bool consoleServeurOuverte() { return plateforme::shell().consoleServeurOuverte(); }

bool fermerConsoleServeur() { return plateforme::shell().fermerConsoleServeur(); }

}  // namespace noyau
