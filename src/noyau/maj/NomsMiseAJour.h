#pragma once

// Noms des fichiers que la mise à jour échange entre la recherche, le téléchargement et l'installation.

#include <QString>

namespace noyau::noms {

inline const QString URLMaj = QStringLiteral("URLMAJ.INI");
inline const QString ListeFichiers = QStringLiteral("FICHIERS.INI");
inline const QString ListeDossiers = QStringLiteral("DOSSIERS.INI");
// Marqueur de l'installation au prochain démarrage.
inline const QString Marqueur = QStringLiteral("AFaire.maj");
// Section de la liste des fichiers qui donne la version qu'elle apporte (clé Version).
inline const QString SectionVersion = Marqueur;
// Signature minisign, placée à côté du fichier qu'elle signe.
inline const QString SuffixeSignature = QStringLiteral(".minisig");
// Entrées que le téléchargement a reçues, lues par l'installation.
inline const QString Selection = QStringLiteral("SELECTION.INI");

}  // namespace noyau::noms
