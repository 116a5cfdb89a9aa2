// Ce que la mise à jour en ligne montre et demande pendant une recherche ou un téléchargement :
// la fenêtre de mise à jour l'implémente, les tests le simulent. Par défaut rien n'est montré.
#pragma once

#include "noyau/maj/TUnEnregistrement.h"

#include <QString>

namespace noyau {

// Progression d'un téléchargement, prête à afficher.
struct EtatProgression {
    bool barres = false;  // faux : les deux barres gardent leur position
    int fichier = 0;      // pour cent du fichier en cours
    int ensemble = 0;     // pour cent de l'ensemble des fichiers choisis
    QString status;       // « Fichier en cours de téléchargement :... »
    QString global;       // « Progression globale :  (n/m) »
};

// Résumé de la sélection.
struct ResumeSelection {
    QString total;              // « Aucun fichier sélectionné ! », « 1 fichier sélectionné pour ... »
    bool aucuneLigne = false;   // bouton de téléchargement désactivé, libellés inchangés
    QString boutonTelecharger;  // vide : inchangé
    QString titreListe;         // vide : inchangé
};

class SuiviMiseAJour {
public:
    virtual ~SuiviMiseAJour();

    // Un fichier est en cours de téléchargement : pas de nouvelle recherche. Rend l'état
    // d'avant, que retablirRecherche remet ensuite.
    virtual bool bloquerRecherche();
    virtual void retablirRecherche(bool active);
    // Chaque pas de progression ; par défaut l'interface est pompée quatre fois, comme l'affichage.
    virtual void progression(const EtatProgression& etat);

    // La liste des entrées est vidée (et le téléchargement n'est plus possible).
    virtual void listeVidee();
    virtual void sectionLue(const QString& nom);
    virtual void entreeAjoutee(const TUnEnregistrement& entree);
    virtual void entreeRetiree(int position);
    virtual void selectionResumee(const ResumeSelection& resume);
    virtual void telechargementPossible(bool possible);
    virtual void barresAZero(bool lesDeux);  // faux : seulement celle du fichier en cours
    virtual void textesAuRepos();

    // Téléchargement des entrées choisies : boutons inactifs et liste en lecture seule, puis rétablis.
    virtual void telechargementsEnCours(bool enCours);
    // La case de la ligne décide au moment du téléchargement.
    virtual bool ligneCochee(int position);
    virtual void statutEntree(int position, const QString& statut, const QString& raison);
    virtual void entreeMontree(int position);
    // Emplacement d'une installation complète ; vide si l'utilisateur annule. Par défaut vide : sans
    // fenêtre, personne ne choisit.
    virtual QString emplacementInstallationComplete(const QString& nomDuFichier);
};

}  // namespace noyau
