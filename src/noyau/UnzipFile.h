// Composant d'extraction du moteur zip : extrait les entrées d'une archive (commande 8).
#pragma once

#include "DynaZip.h"
#include "LPStr.h"

#include <QFlags>

namespace noyau {

class TUnzipFile : public TDynaZip {
public:
    enum OptionDezip {
        OverWriteFlag = 0x1,  // les fichiers existants sont remplacés (sinon gardés)
        RecurseFlag = 0x2,    // les entrées des sous-dossiers aussi (sinon la racine de l'archive seule)
    };
    Q_DECLARE_FLAGS(TUnzipOptions, OptionDezip)

    enum Commande { Extraire = 8 };

    TLPStr lpszZipFile;
    TLPStr lpszFileSpec;     // motif générique, sans tenir compte de la casse ; « *.* » : tout
    TLPStr lpszDestination;
    TUnzipOptions Options;

protected:
    int executer(int code) override;

private:
    int extraire();
};

}  // namespace noyau

Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TUnzipFile::TUnzipOptions)
