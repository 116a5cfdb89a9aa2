/*
 * Label that turns left-button releases inside its rectangle and left-button drags into signals,
 * after QLabel has handled the event.
 */
#include "TImage.h"

#include <QMetaMethod>
#include <QMouseEvent>

TImage::TImage(QWidget* parent) : QLabel(parent) {}

void TImage::mouseReleaseEvent(QMouseEvent* evenement)
{
    QLabel::mouseReleaseEvent(evenement);
    // Qt sends the release to the widget that was pressed, even when the cursor has left it.
    if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
        emit clicked();
}

void TImage::mouseMoveEvent(QMouseEvent* evenement)
{
    QLabel::mouseMoveEvent(evenement);
    if (evenement->buttons() & Qt::LeftButton)
        emit MouseMove();
}

bool TImage::estCliquable() const { return isSignalConnected(QMetaMethod::fromSignal(&TImage::clicked)); }
