// Composant de compression du moteur zip : ajoute des fichiers à une archive (commande 4).
#pragma once

#include "noyau/archives/DynaZip.h"
#include "noyau/archives/LPStr.h"

#include <QFlags>
#include <QString>

#include <functional>

namespace noyau {

class TZipFile : public TDynaZip {
public:
    enum OptionZip {
        RecurseFlag = 0x1,     // les sous-dossiers aussi
        AddCommentFlag = 0x2,  // lpszComment devient le commentaire de l'archive
        // Archive neuve : écrite sous un nom temporaire voisin, mise sur le disque, relue et
        // contrôlée (chaque entrée et son CRC), puis renommée sur l'archive existante de ce nom,
        // qui est ainsi remplacée entière au lieu de recevoir les fichiers en plus des siens.
        NouvelleArchiveFlag = 0x4,
    };
    Q_DECLARE_FLAGS(TZipOptions, OptionZip)

    enum SousOptionZip {
        ZSO_RELATIVEPATH = 0x1,  // noms relatifs au dossier de l'élément (sinon chemin complet sans racine)
    };
    Q_DECLARE_FLAGS(TZipSubOptions, SousOptionZip)

    enum Commande { Ajouter = 4 };

    TLPStr lpszZipFile;
    // Éléments séparés par des blancs, entre guillemets au besoin : un fichier, ou un dossier
    // suivi d'un motif générique (« C:\app\donnees\*.* »).
    TLPStr lpszItemList;
    TLPStr lpszComment;
    TZipOptions Options;
    TZipSubOptions wZipSubOptions;
    int CompFactor = 5;  // 0 : stocké ; 1 à 9 : niveau de deflate
    // Archive neuve : appelé avec le chemin du fichier temporaire écrit, avant sa relecture (un test
    // y simule un support qui altère ce qu'il reçoit).
    std::function<void(const QString& temporaire)> AvantRelecture;

    // Nom temporaire d'une archive neuve, à côté d'elle.
    static QString NomTemporaire(const QString& archive);
    // Efface ce qu'une sauvegarde tuée vers `archive` a laissé à côté d'elle (temporaires du programme
    // et de libzip, archive inachevée).
    static void EffacerTemporaires(const QString& archive);

protected:
    int executer(int code) override;

private:
    class Source;  // fichier lu par libzip pendant l'écriture de l'archive

    int ajouter();
};

}  // namespace noyau

Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TZipFile::TZipOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TZipFile::TZipSubOptions)
