// Aides des tests d'archives : arbre d'un dossier, contenu reproductible, programme externe.
#pragma once

#include "OutilsExternes.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

namespace noyau {
class TZipFile;
}

// Fichiers (chemin relatif → contenu) et dossiers (chemin relatif terminé par « / »).
using Arbre = QMap<QString, QByteArray>;
Arbre arbre(const QString& dossier);

// Contenu peu compressible et reproductible.
QByteArray octets(int taille, quint32 graine);

// Lance un programme (zip, unzip, python3) en UTF-8 et attend sa fin ; son code de sortie, -1 s'il a planté.
int lancer(const QString& programme, const QStringList& arguments, const QString& dossier = {}, const QByteArray& entree = {},
           QByteArray* sortie = nullptr);

// Ajoute à `archive` les éléments de `liste` par le compresseur du programme, avec les sous-dossiers
// (sauf si `zip` a déjà ses options) et les chemins relatifs ; faux en cas d'échec.
bool compresser(noyau::TZipFile& zip, const QString& archive, const QString& liste);

// Contrôle par le module zipfile de Python : « mauvais » (testzip), « noms », « commentaire »,
// « utf8 » (noms marqués UTF-8) ; objet vide si Python échoue.
QJsonObject controlePython(const QString& archive);

// Textes d'un tableau JSON, triés.
QStringList enListe(const QJsonValue& valeur);
