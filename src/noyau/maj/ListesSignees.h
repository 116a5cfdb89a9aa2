// Confiance dans une mise à jour : avec une clé de l'éditeur intégrée, seuls des fichiers signés
// par lui, liés en une publication (fichier de description qui donne la version, l'expiration,
// la taille et l'empreinte de chaque liste), et des fichiers dont l'empreinte est encore celle de
// la liste, sont proposés puis installés.
#pragma once

#include "noyau/maj/DescriptionsMiseAJour.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace noyau {

// SELECTION.INI du dossier de téléchargement, écrite juste avant que le marqueur soit mis en place :
// une section par entrée reçue, et une section portant « Recue=0 » par entrée que la recherche a
// laissée (version minimale au-dessus de celle du logiciel, déjà téléchargée), que l'installation
// n'attend donc pas.
inline constexpr const char* NomSelection = "SELECTION.INI";
inline constexpr const char* CleRecue = "Recue";

// Vérifie la signature de `chemin` par une clé de confiance, et que son commentaire de confiance
// nomme `nom` (celui que l'outil de publication écrit : « Ondrel VERSION NOM signé le ... ») : un
// fichier signé ne peut servir sous le nom d'un autre. Vide si tout va ; sinon la raison.
QString verifierSignatureDe(const QString& chemin, const QString& nom, const QStringList& cles);

// Ce que l'enregistrement de publication dit des listes reçues.
struct ControlePublication {
    enum class Refus {
        Aucun,
        Fichier,  // `fichier` ne correspond pas à la publication (ou celle-ci est incomplète) : `raison`
        Expiree,  // la publication a expiré le `expire`
        Rejouee,  // la publication n'apporte pas une version plus récente que celle installée
    };
    Refus refus = Refus::Aucun;
    QString fichier;
    QString raison;
    QString version;   // version de la publication
    QDateTime expire;  // en UTC
};

// Contrôle la publication `description` (lue du fichier `nomDescription`) face aux listes reçues
// (chemins complets ; un fichier absent compte comme non reçu) : enregistrement complet, taille et
// empreinte de chaque liste, version de AFaire.maj égale à celle de la publication, pas d'expiration
// avant `maintenant` (s'il est donné), version plus grande que `versionInstallee`. Une liste des
// dossiers présente alors que la publication n'en nomme pas est refusée. Sans `cheminDossiers`
// (vérification au démarrage, qui ne fait qu'annoncer), la liste des dossiers n'est pas contrôlée.
ControlePublication controlerPublication(const DescriptionMaj& description, const QString& nomDescription,
                                         const QString& cheminFichiers, const std::optional<QString>& cheminDossiers,
                                         const QString& versionInstallee, const std::optional<QDateTime>& maintenant);

// Message de l'expiration, qui donne la date.
QString messageExpiration(const QDateTime& expire);

// Message d'une publication qui n'apporte pas de version plus récente que celle installée.
QString messagePublicationRejouee(const QString& version, const QString& versionInstallee);

// Avant l'installation : vérifie le fichier de description `nomDescription` gardé dans le dossier
// de téléchargement (chemin complet terminé par un séparateur), FICHIERS.INI et, s'il existe,
// DOSSIERS.INI, avec leur « .minisig », puis la publication (sans son expiration). Rend vide si
// tout va, ou si aucune clé n'est intégrée ; sinon le message à montrer à l'utilisateur.
QString refusDesListesSignees(const QString& dossierTelechargement, const QString& nomDescription,
                              const QString& versionInstallee);

// Vrai si aucune clé n'est intégrée, ou si le fichier a l'empreinte SHA-256 attendue (hexadécimal).
bool empreinteConforme(const QString& fichier, const QString& sha256Attendu);

}  // namespace noyau
