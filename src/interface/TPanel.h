// Panneau sans bordure, à couleur de fond réglable, qui signale le glisser de la souris.
#pragma once

#include <QWidget>

class TPanel : public QWidget {
    Q_OBJECT

public:
    explicit TPanel(QWidget* parent = nullptr);

    void setColor(const QColor& couleur);

signals:
    void MouseMove();  // déplacement de la souris, bouton gauche enfoncé

protected:
    void mouseMoveEvent(QMouseEvent* evenement) override;
};
