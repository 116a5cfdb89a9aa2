// Fenêtre d'attente montrée pendant la suppression d'un dossier, vue du noyau ; la fenêtre la
// réalise, les tests la simulent.
#pragma once

#include <QString>

namespace noyau {

class AttenteSuppression {
public:
    virtual ~AttenteSuppression() = default;

    // Nomme l'élément supprimé, montre la fenêtre et la redessine tout de suite.
    virtual void montrer(const QString& element) = 0;
    virtual void masquer() = 0;
};

}  // namespace noyau
