// Archive zip d'une mise à jour, examinée avant son extraction dans le dossier de l'application :
// noms que Windows lirait autrement, liens qui mèneraient hors du dossier, taille décompressée.
#pragma once

#include <QString>

namespace noyau {

// Clé facultative d'une entrée zip de la liste des fichiers : taille décompressée maximale de
// l'archive, en octets.
inline constexpr const char* CleTailleDecompresseeMax = "TailleDecompresseeMax";
// Sans elle : 4 Gio, huit fois la plus grosse mise à jour connue (500 Mo).
inline constexpr qint64 TailleDecompresseeParDefaut = qint64(4) * 1024 * 1024 * 1024;

// Raison du refus de l'archive (l'entrée et la règle), ou vide si elle peut être extraite dans
// `destination` : chaque nom d'entrée doit rester dans la destination et être lu tel quel par
// Windows (voir resteDansLeDossier), aucune ne doit passer par un lien ou une jonction qui mène hors
// de `dossierApplication`, et la somme des tailles décompressées ne doit pas dépasser `limite`
// (texte de la clé, vide : TailleDecompresseeParDefaut). Une archive illisible n'est pas refusée
// ici : son extraction échouera. Chemins joints à la manière de Windows.
QString refusArchiveDeMiseAJour(const QString& archive, const QString& dossierApplication, const QString& destination,
                                const QString& limite);

}  // namespace noyau
