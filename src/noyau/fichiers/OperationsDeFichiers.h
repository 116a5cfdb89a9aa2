// Opérations simples sur un fichier ou un dossier désigné par un chemin joint à la manière de
// Windows, avec les règles de Windows : pas d'attribut changé avant. Un renommage, un remplacement
// ou une suppression qu'un autre programme empêche (antivirus, indexation) est réessayé environ 2 s ;
// s'il l'empêche encore, `raison` reçoit le texte qui nomme le fichier.
#pragma once

#include <QString>

#include <filesystem>

namespace noyau {

// Supprime un fichier ; un fichier en lecture seule n'est pas supprimé.
bool supprimerFichier(const QString& chemin, QString* raison = nullptr);

// Crée un dossier d'un seul niveau : son parent doit exister.
bool creerDossier(const QString& chemin);

// Renomme ou déplace un dossier ; faux si le nouveau nom est déjà pris (sauf changement de casse
// seule) ou si son dossier parent manque.
bool renommerDossier(const QString& ancien, const QString& nouveau, QString* raison = nullptr);

// Texte d'un fichier qu'un autre programme tient encore après les essais.
QString texteFichierTenu(const QString& chemin);

// Ce qu'une copie dit de plus que sa réussite.
struct SuiteCopie {
    QString raison;               // échec : le fichier qu'un autre programme tient encore
    bool programmeEnCours = false;  // la cible était un module du programme en cours, mis de côté
};

// Copie un fichier en remplaçant la cible : la copie s'écrit à côté puis remplace la cible d'un
// coup, qui garde ses permissions. Une cible en lecture seule ou qui est un dossier refuse la copie.
// Une cible qui est un module du programme en cours (son exécutable, une de ses bibliothèques), que
// Windows ne laisse ni écraser ni supprimer, est renommée en NOM.ancien (effacé au démarrage
// suivant par EffacerModulesMisDeCote) avant que la copie prenne son nom : le programme en cours garde l'ancienne version.
// `reel` (facultatif) : le chemin réel de la cible, déjà connu de l'appelant (il n'est pas recherché).
bool copierFichier(const QString& source, const QString& cible, SuiteCopie* suite = nullptr,
                   const std::filesystem::path* reel = nullptr);

// Suffixe des modules du programme mis de côté par une copie.
inline constexpr char SuffixeAncien[] = ".ancien";

// Supprime un dossier et tout son contenu par l'opération de fichiers du shell ; vrai si réussi.
bool effacerDossier(const QString& chemin);

}  // namespace noyau
