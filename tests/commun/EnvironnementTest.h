// Base des tests de fenêtres : dossier d'application temporaire et doublures des services
// (horloge virtuelle, dialogues scriptés, shell factice), refaits pour chaque fonction de test.
#pragma once

#include "Doublures.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class EnvironnementTest {
protected:
    void preparerEnvironnement();  // dans init()
    void libererEnvironnement();   // dans cleanup()

    // Dossier de l'application, terminé par « / ».
    QString dossier() const { return m_dossier->path() + QLatin1Char('/'); }

    // Contrôle nommé d'une fenêtre ; un nom absent arrête le test.
    template <typename T = QWidget>
    static T* controle(QWidget& fenetre, const char* nom)
    {
        T* c = fenetre.findChild<T*>(QLatin1String(nom));
        if (!c)
            qFatal("Contrôle introuvable : %s", nom);
        return c;
    }

    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;
};
