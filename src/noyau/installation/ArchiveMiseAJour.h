// Archive zip d'une mise à jour, examinée avant son extraction dans le dossier de l'application :
// noms que Windows lirait autrement, liens qui mèneraient hors du dossier, taille décompressée.
#pragma once

#include <QString>

#include <functional>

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

// Contrôle entier de l'archive avant que l'installation ne touche à rien : examinée comme pour son
// extraction dans `destination`, puis chaque entrée lue jusqu'au bout (CRC, taille), sans rien
// écrire. Vide si elle est bonne, sinon la raison (l'entrée et ce qui ne va pas).
QString archiveAbimee(const QString& archive, const QString& destination);

// Extrait toute l'archive dans `destination` tout ou rien : dans un dossier d'attente voisin, sur le
// même volume, puis mise en place par renommages sous le journal de ce dossier (voir
// RestaurationEnBloc) ; une extraction tuée en route est terminée ou défaite par la suivante, que
// la reprise de l'installation refait. Faux en échec, les fichiers en place tels qu'avant, et
// `raison` dit pourquoi. `avancer` (facultatif) reçoit le pourcentage fait, à chaque changement.
bool ExtraireArchiveDeMiseAJour(const QString& archive, const QString& destination, QString& raison,
                                const std::function<void(int)>& avancer = {});

}  // namespace noyau
