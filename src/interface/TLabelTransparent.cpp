/*
 * Label with a translucent background that turns left clicks, mouse entry and mouse exit into
 * signals after the QLabel handling.
 */
#include "TLabelTransparent.h"

#include <QMetaMethod>
#include <QMouseEvent>

TLabelTransparent::TLabelTransparent(QWidget* parent) : QLabel(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TLabelTransparent::mouseReleaseEvent(QMouseEvent* evenement)
{
    QLabel::mouseReleaseEvent(evenement);
    // A press here followed by a release outside the label still arrives here, so the position
    // decides whether it is a click.
    if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
        emit clicked();
}

void TLabelTransparent::enterEvent(QEnterEvent* evenement)
{
    QLabel::enterEvent(evenement);
    emit MouseEnter();
}

void TLabelTransparent::leaveEvent(QEvent* evenement)
{
    QLabel::leaveEvent(evenement);
    emit MouseLeave();
}

bool TLabelTransparent::estCliquable() const { return isSignalConnected(QMetaMethod::fromSignal(&TLabelTransparent::clicked)); }
