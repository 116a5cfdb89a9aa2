// Image qui signale l'entrée et la sortie de la souris.
#pragma once

#include "TImage.h"

class TImageQuelmor : public TImage {
    Q_OBJECT

public:
    explicit TImageQuelmor(QWidget* parent = nullptr);

signals:
    void MouseEnter();
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent* evenement) override;
    void leaveEvent(QEvent* evenement) override;
};
