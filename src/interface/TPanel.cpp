/*
 * Plain widget with a settable background that signals moves made with the left button held.
 */
#include "TPanel.h"

#include <QMouseEvent>

TPanel::TPanel(QWidget* parent) : QWidget(parent) {}

void TPanel::setColor(const QColor& couleur)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, couleur);
    setPalette(palette);
    // Without this, a plain child widget would not paint its Window colour.
    setAutoFillBackground(true);
}

void TPanel::mouseMoveEvent(QMouseEvent* evenement)
{
    QWidget::mouseMoveEvent(evenement);
    if (evenement->buttons() & Qt::LeftButton)
        emit MouseMove();
}
