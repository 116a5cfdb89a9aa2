// Ce que la séquence « Démarrer » montre ou demande : la fenêtre le met à l'écran, un test le note.
#pragma once

#include "noyau/commun/Services.h"

#include <QString>

namespace noyau {

class InterlocuteurLancement {
public:
    virtual ~InterlocuteurLancement() = default;
    // Légende de « Démarrer ».
    virtual void legende(const QString& texte) = 0;
    virtual QString legendeActuelle() const = 0;
    // Question Oui/Non (port déjà pris) ; vrai pour Oui.
    virtual bool confirmer(const QString& question) = 0;
    // Boîte à bouton OK : script introuvable, serveur muet ou arrêté, pas de navigateur, délai illisible,
    // session restée à la fermeture...
    virtual void avertir(TypeBoite type, const QString& texte) = 0;
    // Phase 3 de la séquence automatique : le navigateur.
    virtual void lancerApplication() = 0;
    // Fin de la séquence automatique allée jusqu'au navigateur.
    virtual void sequenceTerminee() = 0;
};

}  // namespace noyau
