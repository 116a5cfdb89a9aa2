/*
 * Keeps a value clamped within a range and paints it as a gradient bar; setters store their state
 * and request a repaint, and paintEvent() works out the filled width.
 */
#include "TGProgress.h"

#include <QAccessible>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

TGProgress::TGProgress(QWidget* parent) : QWidget(parent) {}

// A minimum above the maximum pulls the maximum up with it: 150 on a 0 to 100 range gives 150 to
// 150.
void TGProgress::setMinimum(int minimum) { setRange(minimum, std::max(minimum, m_maximum)); }

void TGProgress::setMaximum(int maximum) { setRange(std::min(m_minimum, maximum), maximum); }

void TGProgress::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    m_valeur = std::clamp(m_valeur, m_minimum, m_maximum);
    update();
}

void TGProgress::setValue(int valeur)
{
    valeur = std::clamp(valeur, m_minimum, m_maximum);
    // Compared after clamping, so repeated out-of-range values cause no repaint.
    if (valeur == m_valeur)
        return;
    m_valeur = valeur;
    update();
    // Un lecteur d'écran annonce la progression.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changement(this, m_valeur);
        QAccessible::updateAccessibility(&changement);
    }
}

void TGProgress::setStartColor(const QColor& couleur)
{
    m_debut = couleur;
    update();
}

void TGProgress::setEndColor(const QColor& couleur)
{
    m_fin = couleur;
    update();
}

void TGProgress::setBackColor(const QColor& couleur)
{
    m_fond = couleur;
    update();
}

void TGProgress::paintEvent(QPaintEvent*)
{
    QPainter peintre(this);
    peintre.fillRect(rect(), m_fond);
    // Computed in 64 bits because the difference between two int bounds can overflow an int.
    const qint64 etendue = qint64(m_maximum) - m_minimum;
    if (etendue == 0 || m_valeur == m_minimum)
        return;
    // Multiplying before dividing keeps the precision: width 200, range 0 to 100 and value 25 give
    // 50 pixels.
    const int remplie = static_cast<int>(qint64(width()) * (qint64(m_valeur) - m_minimum) / etendue);
    QLinearGradient degrade(0, 0, width(), 0);
    degrade.setColorAt(0, m_debut);
    degrade.setColorAt(1, m_fin);
    peintre.fillRect(QRect(0, 0, remplie, height()), degrade);
}
