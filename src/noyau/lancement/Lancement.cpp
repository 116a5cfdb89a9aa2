/*
 * Starts files, programs and addresses through the platform shell and turns its numeric codes into
 * a ResultatLancement. Server consoles are handed to the shell at launch, which lets them be found
 * and closed later; each successful closing adds to a counter that the server watch compares.
 * Opening the browser goes further than the launch code and follows the opener's process for a
 * short time.
 */
#include "noyau/lancement/Lancement.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/Services.h"

#include "plateforme/Plateforme.h"

namespace noyau {

namespace {

plateforme::ModeAffichage modeDe(Affichage affichage)
{
    switch (affichage) {
    case Affichage::Cache: return plateforme::ModeAffichage::Cache;
    case Affichage::Normal: return plateforme::ModeAffichage::Normal;
    case Affichage::Minimise: return plateforme::ModeAffichage::Minimise;
    case Affichage::Defaut: break;
    }
    return plateforme::ModeAffichage::Defaut;
}

// Règle du shell : plus de 32, lancé ; 2 et 3 (fichier ou chemin introuvable) ; le reste, refusé.
ResultatLancement resultatDe(std::intptr_t code)
{
    if (code > 32)
        return ResultatLancement::Lance;
    if (code == 2 || code == 3)
        return ResultatLancement::Introuvable;
    return ResultatLancement::Refuse;
}

}  // namespace

ResultatLancement lancerFichier(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus)
{
    std::int64_t lance = 0;
    const std::intptr_t code = plateforme::shell().executer(resoudre(chemin).toStdString(), std::string(), modeDe(affichage), &lance);
    const ResultatLancement resultat = resultatDe(code);
    // A console can be retained only if the launch succeeded and the shell gave its process.
    if (resultat == ResultatLancement::Lance && consoleServeur && lance > 0)
        plateforme::shell().retenirConsoleServeur(lance);
    // Written in every case, so a failed launch leaves 0 and not an old value.
    if (processus)
        *processus = resultat == ResultatLancement::Lance ? lance : 0;
    return resultat;
}

ResultatLancement ouvrir(const QString& cible, const QString& parametres)
{
    // The target goes to the shell unchanged, without resoudre(), as it may be an address or a
    // bare program name.
    return resultatDe(plateforme::shell().executer(cible.toStdString(), parametres.toStdString(), plateforme::ModeAffichage::Defaut));
}

QString avisSansNavigateur(const QString& adresse)
{
    return QStringLiteral("Aucun navigateur n'a pu ouvrir l'application. Ouvrez vous-même cette adresse dans un navigateur :\n\n") +
           adresse;
}

namespace {

// Pas de 500 ms laissés à l'ouvreur du bureau pour échouer (xdg-open sans navigateur s'arrête aussitôt).
constexpr int PasNavigateurMs = 500;

void suivreOuvreur(std::int64_t processus, int pasRestants, QObject* contexte, std::function<void(bool)> issue)
{
    const plateforme::FinProcessus fin = plateforme::shell().finProcessus(processus);
    if (fin.etat != plateforme::EtatProcessus::EnCours || pasRestants == 0) {
        // Only an opener that ended with a code other than 0 counts as a failure; one still
        // running after the last step, or whose state is unknown, counts as a success.
        issue(fin.etat != plateforme::EtatProcessus::Termine || fin.code == 0);
        return;
    }
    // Everything is captured by value, because this call has returned when the timer fires.
    horloge().apres(PasNavigateurMs, contexte, [=] { suivreOuvreur(processus, pasRestants - 1, contexte, issue); });
}

// Only ever grows: a watcher notes the value at its start and looks for a difference.
int fermetures = 0;

}  // namespace

void ouvrirDansLeNavigateur(const QString& adresse, QObject* contexte, std::function<void(bool)> issue)
{
    std::int64_t processus = 0;
    const bool ouvert =
        resultatDe(plateforme::shell().executer(adresse.toStdString(), std::string(), plateforme::ModeAffichage::Defaut, &processus)) ==
        ResultatLancement::Lance;
    // Without a process to follow, the launch result is final and issue is called before this
    // function returns.
    if (!ouvert || processus <= 0)
        issue(ouvert);
    else
        suivreOuvreur(processus, 2, contexte, std::move(issue));
}

bool consoleServeurOuverte() { return plateforme::shell().consoleServeurOuverte(); }

bool fermerConsoleServeur()
{
    const bool fermee = plateforme::shell().fermerConsoleServeur();
    if (fermee)
        ++fermetures;
    return fermee;
}

int consolesFermeesParLeTableauDeBord() { return fermetures; }

}  // namespace noyau
