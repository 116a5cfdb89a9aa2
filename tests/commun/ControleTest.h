// Aide des tests de fenêtres (qui lient Widgets) : un contrôle trouvé par son nom.
#pragma once

#include <QWidget>

// Contrôle nommé d'une fenêtre ; un nom absent arrête le test.
template <typename T = QWidget>
T* controle(QWidget& fenetre, const char* nom)
{
    T* c = fenetre.findChild<T*>(QLatin1String(nom));
    if (!c)
        qFatal("Contrôle introuvable : %s", nom);
    return c;
}
