// Demandes d'arrêt du système (signaux POSIX, événements de la console Windows) vues par la boucle
// des messages : `arretDemande` est émis, le programme lance ses étapes de fermeture.
#pragma once

#include <QObject>

namespace noyau {

class ArretDuSysteme : public QObject {
    Q_OBJECT

public:
    explicit ArretDuSysteme(QObject* parent = nullptr);

    // Les étapes de fermeture sont finies (le système, retenu par Windows, peut terminer le programme).
    static void fermetureFinie();
    // Vrai si le message natif annonce la fin de la session Windows.
    static bool estFinDeSession(const void* message);

signals:
    void arretDemande();
};

}  // namespace noyau
