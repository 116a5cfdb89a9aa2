#include "TRpnButton.h"

TRpnButton::TRpnButton(QWidget* parent) : QPushButton(parent) {}

void TRpnButton::setNormalColor(const QColor& couleur)
{
    m_normal = couleur;
    update();
}

void TRpnButton::setHighlightColor(const QColor& couleur)
{
    m_survol = couleur;
    update();
}
