// Une sauvegarde en cours est notée dans le dossier de l'application (le chemin de son archive) : tuée,
// elle laisse ses fichiers temporaires à côté de l'archive choisie, que le démarrage suivant efface.
#pragma once

#include <QString>

namespace noyau {

class SauvegardeEnCours {
public:
    // Note la sauvegarde vers `archive` ; la note disparaît avec l'objet, quelle que soit l'issue.
    explicit SauvegardeEnCours(const QString& archive);
    ~SauvegardeEnCours();
    SauvegardeEnCours(const SauvegardeEnCours&) = delete;
    SauvegardeEnCours& operator=(const SauvegardeEnCours&) = delete;

    // Au démarrage : efface ce qu'une sauvegarde notée et jamais finie a laissé, puis la note.
    static void effacerTemporairesLaisses();
};

}  // namespace noyau
