// Étiquette transparente qui signale le clic, l'entrée et la sortie de la souris.
#pragma once

#include <QLabel>

class TLabelTransparent : public QLabel {
    Q_OBJECT

public:
    explicit TLabelTransparent(QWidget* parent = nullptr);

    // Relié à une action : son clic fait quelque chose.
    bool estCliquable() const;

signals:
    void clicked();
    void MouseEnter();
    void MouseLeave();

protected:
    void mouseReleaseEvent(QMouseEvent* evenement) override;
    void enterEvent(QEnterEvent* evenement) override;
    void leaveEvent(QEvent* evenement) override;
};
