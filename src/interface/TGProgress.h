// Barre de progression peinte en dégradé (couleur de début à gauche, couleur de fin à droite) sur un fond uni.
#pragma once

#include <QColor>
#include <QWidget>

// Pas un QProgressBar : celui-ci se redessine sur-le-champ à chaque valeur, ce qui coûtait plus que le
// moteur zip lui-même sur des milliers de petits fichiers. Ici, une valeur ne fait que demander un dessin.
class TGProgress : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(QColor StartColor READ StartColor WRITE setStartColor)
    Q_PROPERTY(QColor EndColor READ EndColor WRITE setEndColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)

public:
    explicit TGProgress(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    void setMinimum(int minimum);
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);
    int value() const { return m_valeur; }
    // Une valeur hors de l'intervalle est ramenée à sa borne.
    void setValue(int valeur);

    QColor StartColor() const { return m_debut; }
    void setStartColor(const QColor& couleur);
    QColor EndColor() const { return m_fin; }
    void setEndColor(const QColor& couleur);
    QColor BackColor() const { return m_fond; }
    void setBackColor(const QColor& couleur);

protected:
    // Le dégradé couvre toute la largeur : chaque point de la barre garde sa couleur quand elle avance.
    void paintEvent(QPaintEvent* evenement) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_valeur = 0;
    QColor m_debut{Qt::white};
    QColor m_fin{Qt::blue};
    QColor m_fond{Qt::white};
};
