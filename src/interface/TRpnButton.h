// Bouton poussoir de toutes les fenêtres, avec ses couleurs normale et de survol.
#pragma once

#include <QColor>
#include <QPushButton>

class TRpnButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor NormalColor READ NormalColor WRITE setNormalColor)
    Q_PROPERTY(QColor HighlightColor READ HighlightColor WRITE setHighlightColor)

public:
    explicit TRpnButton(QWidget* parent = nullptr);

    QColor NormalColor() const { return m_normal; }
    void setNormalColor(const QColor& couleur);
    QColor HighlightColor() const { return m_survol; }
    void setHighlightColor(const QColor& couleur);

private:
    QColor m_normal{163, 163, 163};
    QColor m_survol{77, 77, 77};
};
