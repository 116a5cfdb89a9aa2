// Seconde étape de l'installation des mises à jour : les fichiers de la liste FICHIERS.INI copiés
// ou décompressés à leur destination, rapportés dans installation.log.
#pragma once

#include "noyau/installation/JournalInstallation.h"
#include "noyau/installation/RapportInstallation.h"

#include <QString>

#include <functional>

namespace noyau {

// Boîte d'information après une installation qui a remplacé un module du tableau de bord en cours.
inline const QString NouvelleVersionAuProchainDemarrage = QStringLiteral(
    "La nouvelle version du tableau de bord est installée : elle sera utilisée à son prochain démarrage.");

// Ménage du démarrage : efface les modules que des installations ont mis de côté (NOM.ancien)
// pendant que le tableau de bord tournait, notés dans « modules-anciens.lst » du dossier de
// téléchargement. Un fichier encore tenu (une autre instance de l'ancienne version) reste noté.
void EffacerModulesMisDeCote();

// Décompresse toute l'archive dans le dossier (chemins complets) ; vrai si elle a réussi. Une archive
// refusée met dans `raison` l'entrée et la règle enfreinte.
using Extracteur = std::function<bool(const QString& archive, const QString& destination, QString& raison)>;

// Installe dans l'ordre les sections de la liste `nomListe` du dossier de téléchargement (relatif
// au dossier de l'application), puis, si tout s'est bien passé, efface les « *.ini » de ce dossier.
// Une copie ou une décompression en échec, ou une entrée dont le nom ou la destination sort du
// dossier de l'application, arrête l'installation : faux, la liste et les fichiers restants sont
// gardés pour un nouvel essai. Lève Erreur, sans écrire installation.log, si un dossier de
// destination ne peut être créé (ou si installation.log ou le journal ne peut être écrit).
// Avec un journal, chaque entrée réussie y est notée (étapes « F1 », « F2 »...) et son fichier
// téléchargé n'est effacé qu'une fois l'étape validée, celles qui y sont déjà sont sautées, et les
// « *.ini » restent : l'appelant les efface après avoir enregistré la version, qui se lit dans la liste.
// Sans journal, ils sont effacés à la fin, et chacun qui reste est signalé au compte rendu.
// `remplace` (facultatif) devient vrai quand la liste est installée et que cette exécution a remplacé
// un module du tableau de bord en cours (la boîte NouvelleVersionAuProchainDemarrage est à montrer
// une fois toute l'installation réussie).
bool InstallerFichiers(const QString& nomListe, const QString& dossierTelechargement, RapportInstallation& rapport,
                       const Extracteur& extraire, JournalInstallation* journal = nullptr, bool* remplace = nullptr);

// Chemin de destination d'une entrée : A, Destination, « \ », nom ; puis la première occurrence
// du nom (sans tenir compte de la casse) remplacée par `nouveauNom` s'il n'est pas vide, puis la
// première occurrence de « .ph_ » (sans tenir compte de la casse) remplacée par « .php ».
QString CheminDeDestination(const QString& dossierApplication, const QString& destination, const QString& nom,
                            const QString& nouveauNom);

// Une cible est une archive à extraire quand la partie sous le dossier de l'application contient
// « .zip » : le nom de ce dossier lui-même n'est pas le choix de l'éditeur.
bool EstUneArchive(const QString& dossierApplication, const QString& cible);

// Contrôle, avant la première étape, de toutes les archives téléchargées de la liste : la première
// abîmée ou refusée donne « La mise à jour "nom" est refusée : » suivi de la raison ; vide si
// toutes sont bonnes. Les entrées aux noms ou destinations refusés le sont à leur étape.
QString RefusDesArchives(const QString& nomListe, const QString& dossierTelechargement);

}  // namespace noyau
