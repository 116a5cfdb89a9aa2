// Bouton poussoir de toutes les fenêtres, dessiné par lui-même : tuile à deux couleurs et cadre de
// 3 pixels qui répondent à la souris, ou image répétée en mosaïque sur la face.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPushButton>

class QPainter;

class TRpnButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor NormalColor READ NormalColor WRITE setNormalColor)
    Q_PROPERTY(QColor HighlightedColor READ HighlightedColor WRITE setHighlightedColor)
    Q_PROPERTY(QPixmap Bitmap READ Bitmap WRITE setBitmap)

public:
    explicit TRpnButton(QWidget* parent = nullptr);

    // Couleur de la face quand la souris n'est pas sur le bouton, puis quand elle y est.
    QColor NormalColor() const { return m_couleurNormale; }
    void setNormalColor(const QColor& couleur);
    QColor HighlightedColor() const { return m_couleurSurvol; }
    void setHighlightedColor(const QColor& couleur);

    // Image répétée sur la face à la place de la couleur ; une image nulle rend la couleur.
    QPixmap Bitmap() const { return m_image; }
    void setBitmap(const QPixmap& image);

protected:
    // Le texte prend la couleur ButtonText de la palette et la police du bouton. Un changement de
    // police ou d'activation redessine déjà le bouton (QWidget::changeEvent), et un double clic
    // arrive comme un second appui (QWidget::mouseDoubleClickEvent).
    void paintEvent(QPaintEvent* evenement) override;
    void enterEvent(QEnterEvent* evenement) override;
    void leaveEvent(QEvent* evenement) override;
    // Entrée presse le bouton qui a le focus, comme Espace, dans toutes les fenêtres.
    void keyPressEvent(QKeyEvent* evenement) override;

private:
    bool curseurDessus() const;
    void paverImage(QPainter& peintre) const;

    QColor m_couleurNormale{163, 163, 163};
    QColor m_couleurSurvol{77, 77, 77};
    QPixmap m_image;
    bool m_survole = false;  // souris sur le bouton lors du dernier dessin
};
