// Base des tests : dossier d'application temporaire et doublures des services (horloge
// virtuelle, dialogues scriptés, shell factice), refaits pour chaque fonction de test. Sans
// widgets : les tests de fenêtres trouvent leurs contrôles par ControleTest.h.
#pragma once

#include "Doublures.h"

#include <QTemporaryDir>

#include <memory>

class EnvironnementTest {
protected:
    void preparerEnvironnement();  // dans init()
    void libererEnvironnement();   // dans cleanup()

    // Dossier de l'application, terminé par « / ».
    QString dossier() const { return m_dossier->path() + QLatin1Char('/'); }

    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;
};
