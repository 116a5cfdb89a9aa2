// Fiche de version du programme, lue dans sa ressource de version (bloc VS_VERSIONINFO).
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace noyau {

struct InfoVersion {
    // Version de fichier de la partie fixe.
    quint16 Major = 0;
    quint16 Minor = 0;
    quint16 Release = 0;
    quint16 Build = 0;
    // Textes courts : la clé de la première table (langue et page de code, huit chiffres
    // hexadécimaux), puis les dix valeurs de cette table dans leur ordre d'enregistrement.
    QString CleTable;
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFilename;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
};

// Lit la ressource de version du programme dans `info` ; faux, la fiche restant vide, si elle manque.
bool LireInfoVersion(InfoVersion& info);

// Fiche tirée d'un bloc VS_VERSIONINFO. Un bloc dont la longueur déborde de son parent (ou des
// octets, pour la racine) est ignoré avec ce qui le suit ; le reste de la fiche demeure vide.
InfoVersion AnalyserInfoVersion(QByteArrayView bloc);

}  // namespace noyau
