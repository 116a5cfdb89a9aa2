// Composant de compression du moteur zip : ajoute des fichiers à une archive (commande 4).
#pragma once

#include "DynaZip.h"
#include "LPStr.h"

#include <QFlags>

namespace noyau {

class TZipFile : public TDynaZip {
public:
    enum OptionZip {
        RecurseFlag = 0x1,     // les sous-dossiers aussi
        AddCommentFlag = 0x2,  // lpszComment devient le commentaire de l'archive
        // Archive neuve : une archive existante de ce nom est remplacée entière, une fois la
        // nouvelle complète, au lieu de recevoir les fichiers en plus des siens.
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

protected:
    int executer(int code) override;

private:
    class Source;  // fichier lu par libzip pendant l'écriture de l'archive

    int ajouter();
};

}  // namespace noyau

Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TZipFile::TZipOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TZipFile::TZipSubOptions)
