/*
 * Neutral answers that let a search or download run with no window: notifications are dropped,
 * questions get a fixed reply, and only the progress step does any work, pumping the interface.
 */
#include "noyau/maj/SuiviMiseAJour.h"

#include "noyau/commun/Services.h"

namespace noyau {

SuiviMiseAJour::~SuiviMiseAJour() = default;

// True stands for "search was enabled"; the caller hands it back to retablirRecherche, which
// ignores it here.
bool SuiviMiseAJour::bloquerRecherche() { return true; }

void SuiviMiseAJour::retablirRecherche(bool) {}

void SuiviMiseAJour::progression(const EtatProgression&)
{
    // Sans fenêtre (recherche du démarrage), le tableau de bord reçoit quand même ses messages.
    for (int i = 0; i < 4; ++i)
        horloge().pomper();
}

void SuiviMiseAJour::listeVidee() {}

void SuiviMiseAJour::sectionLue(const QString&) {}

void SuiviMiseAJour::entreeAjoutee(const TUnEnregistrement&) {}

void SuiviMiseAJour::entreeRetiree(int) {}

void SuiviMiseAJour::selectionResumee(const ResumeSelection&) {}

void SuiviMiseAJour::telechargementPossible(bool) {}

void SuiviMiseAJour::barresAZero(bool) {}

void SuiviMiseAJour::textesAuRepos() {}

void SuiviMiseAJour::telechargementsEnCours(bool) {}

// With no checkbox to consult, no line is held back at download time.
bool SuiviMiseAJour::ligneCochee(int) { return true; }

void SuiviMiseAJour::statutEntree(int, const QString&, const QString&) {}

void SuiviMiseAJour::entreeMontree(int) {}

// Empty reads as a cancelled choice, so a complete installation gets no location from here.
QString SuiviMiseAJour::emplacementInstallationComplete(const QString&) { return QString(); }

}  // namespace noyau
