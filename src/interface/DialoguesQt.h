// Service de dialogues de production : QMessageBox et QFileDialog.
#pragma once

#include "noyau/commun/Services.h"

namespace interface {

class DialoguesQt : public noyau::Dialogues {
public:
    noyau::Reponse message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte) override;
    QString choisirFichierAOuvrir(const noyau::DemandeFichier& demande) override;
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier& demande) override;
};

}  // namespace interface
