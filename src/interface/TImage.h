// Image d'une fenêtre : affiche une image (étirée ou non), signale le clic et le glisser.
#pragma once

#include <QLabel>

class TImage : public QLabel {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    // Relié à une action : son clic fait quelque chose.
    bool estCliquable() const;

signals:
    void clicked();
    void MouseMove();  // déplacement de la souris, bouton gauche enfoncé

protected:
    void mouseReleaseEvent(QMouseEvent* evenement) override;
    void mouseMoveEvent(QMouseEvent* evenement) override;
};
