/*
 * Forwards the mouse entering and leaving to signals, once the base class has handled the event.
 */
#include "TImageQuelmor.h"

TImageQuelmor::TImageQuelmor(QWidget* parent) : TImage(parent) {}

void TImageQuelmor::enterEvent(QEnterEvent* evenement)
{
    TImage::enterEvent(evenement);
    emit MouseEnter();
}

void TImageQuelmor::leaveEvent(QEvent* evenement)
{
    TImage::leaveEvent(evenement);
    emit MouseLeave();
}
