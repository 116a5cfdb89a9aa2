// Confiance dans une mise à jour téléchargée, au moment de l'installer : avec une clé de l'éditeur
// intégrée, seules des listes signées par lui, et des fichiers dont l'empreinte est encore celle
// de la liste, sont installés.
#pragma once

#include <QString>

namespace noyau {

// Vérifie FICHIERS.INI et, s'il existe, DOSSIERS.INI du dossier de téléchargement (chemin complet
// terminé par un séparateur) avec leur « .minisig ». Rend vide si tout est signé, ou si aucune clé
// n'est intégrée ; sinon le message à montrer à l'utilisateur.
QString refusDesListesSignees(const QString& dossierTelechargement);

// Vrai si aucune clé n'est intégrée, ou si le fichier a l'empreinte SHA-256 attendue (hexadécimal).
bool empreinteConforme(const QString& fichier, const QString& sha256Attendu);

}  // namespace noyau
