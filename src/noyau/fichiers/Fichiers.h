// Accès aux fichiers par des chemins joints à la manière de Windows.
#pragma once

#include <QByteArray>
#include <QString>

namespace noyau {

// Chemin réel (séparateurs du système, casse des composantes existantes retrouvée).
QString resoudre(const QString& chemin);

bool fichierExiste(const QString& chemin);   // fichier ordinaire
bool dossierExiste(const QString& chemin);

// Fichier marqué en lecture seule (attribut de Windows, droit d'écriture du propriétaire ailleurs).
bool enLectureSeule(const QString& chemin);

// Remplace le contenu d'un fichier d'un seul coup : fichier temporaire voisin puis
// renommage. Un fichier cible en lecture seule refuse l'écriture. Faux en cas d'échec,
// la cible restant alors telle qu'elle était.
bool ecrireAtomique(const QString& chemin, const QByteArray& contenu);

// Nom caché d'un fichier écrit à côté de sa cible avant de la remplacer d'un coup (copie, extraction).
QString nomTemporaire();

// Efface les fichiers temporaires (nomTemporaire) qu'une copie ou une extraction arrêtée en route a
// laissés dans un dossier, et dans ses sous-dossiers si `sousDossiers` (liens non suivis).
void effacerTemporaires(const QString& dossier, bool sousDossiers);

// Texte de la page de code du système (UTF-8 valide, sinon Windows-1252 hors de Windows).
QString depuisPageDeCode(const QByteArray& octets);
QByteArray versPageDeCode(const QString& texte);

}  // namespace noyau
