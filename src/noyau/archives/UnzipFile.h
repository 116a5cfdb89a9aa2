// Composant d'extraction du moteur zip : extrait les entrées d'une archive (commande 8).
#pragma once

#include "noyau/archives/DynaZip.h"
#include "noyau/archives/LPStr.h"

#include <QFlags>

#include <string>

namespace noyau {

class TUnzipFile : public TDynaZip {
public:
    enum OptionDezip {
        OverWriteFlag = 0x1,  // les fichiers existants sont remplacés (sinon gardés)
        RecurseFlag = 0x2,    // les entrées des sous-dossiers aussi (sinon la racine de l'archive seule)
        // Tout ou rien : tout est extrait dans un dossier d'attente voisin de la destination, puis mis
        // en place d'un coup (voir RestaurationEnBloc) ; un échec laisse la destination telle quelle.
        ToutOuRienFlag = 0x4,
        // Contrôle seul : l'archive est examinée comme pour l'extraction, puis chaque entrée est lue
        // jusqu'au bout (contrôle CRC, taille) ; rien n'est écrit.
        ControleSeulFlag = 0x8,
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
    int echec(int resultat, const std::string& enCause);
};

}  // namespace noyau

Q_DECLARE_OPERATORS_FOR_FLAGS(noyau::TUnzipFile::TUnzipOptions)
