// Première étape de l'installation des mises à jour : les opérations sur les dossiers et les
// fichiers de la liste DOSSIERS.INI, rapportées dans dossiers.log.
#pragma once

#include "noyau/installation/AttenteSuppression.h"
#include "noyau/installation/JournalInstallation.h"
#include "noyau/installation/RapportInstallation.h"

#include <QString>

namespace noyau {

// Exécute dans l'ordre les sections de la liste `nomListe` du dossier de téléchargement
// (relatif au dossier de l'application) : « 0 » supprime un dossier, « 1 » le crée, « 2 »
// supprime un fichier, « 3 » renomme un dossier. Une entrée dont le nom ou le chemin sort du
// dossier de l'application, ou le vise lui-même, est refusée comme une entrée en échec.
// Faux si une entrée bloquante a échoué ; vrai sinon, aussi sans liste ou sans section.
// Avec un journal, chaque opération réussie y est notée et validée (étapes « D1 », « D2 »...), celles qui y
// sont déjà sont sautées, et celle qui tournait à l'arrêt tient pour fait ce qui l'est déjà.
// Lève Erreur si dossiers.log ou le journal ne peut être écrit.
bool TraiterDossiers(const QString& nomListe, const QString& dossierTelechargement, RapportInstallation& rapport,
                     AttenteSuppression& attente, JournalInstallation* journal = nullptr);

}  // namespace noyau
