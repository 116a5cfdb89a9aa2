#include "TRpnButton.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

namespace {

const QColor Argent(192, 192, 192);
const QColor Gris(128, 128, 128);
const QColor Noir(0, 0, 0);

}  // namespace

TRpnButton::TRpnButton(QWidget* parent) : QPushButton(parent) { resize(90, 25); }

void TRpnButton::setNormalColor(const QColor& couleur)
{
    m_couleurNormale = couleur;
    update();
}

void TRpnButton::setHighlightedColor(const QColor& couleur)
{
    m_couleurSurvol = couleur;
    update();
}

void TRpnButton::setBitmap(const QPixmap& image)
{
    m_image = image;
    update();
}

bool TRpnButton::curseurDessus() const
{
    // Position réelle du curseur, et non le dernier événement reçu : bords droit et bas exclus.
    return QRect(mapToGlobal(QPoint(0, 0)), size()).contains(QCursor::pos());
}

void TRpnButton::enterEvent(QEnterEvent* evenement)
{
    QPushButton::enterEvent(evenement);
    if (!m_survole)
        update();
}

void TRpnButton::leaveEvent(QEvent* evenement)
{
    QPushButton::leaveEvent(evenement);
    if (m_survole)
        update();
}

void TRpnButton::keyPressEvent(QKeyEvent* evenement)
{
    const bool entree = evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter;
    if (entree && (evenement->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(evenement);
}

void TRpnButton::paintEvent(QPaintEvent*)
{
    QPainter peintre(this);
    const int largeur = width();
    const int hauteur = height();
    const bool enfonce = isDown();
    m_survole = curseurDessus();

    // Cadre : un trait de 3 pixels centré sur le bord, dont 2 pixels sont visibles. Le trait du
    // bas et de droite, tracé en second, couvre les coins haut-droit et bas-gauche.
    const QColor hautGauche = !m_survole ? Argent : (enfonce ? Noir : Gris);
    const QColor basDroite = enfonce ? Gris : ((m_survole || isDefault() || hasFocus()) ? Noir : Gris);
    peintre.fillRect(0, 0, 2, hauteur, hautGauche);
    peintre.fillRect(0, 0, largeur, 2, hautGauche);
    peintre.fillRect(largeur - 2, 0, 2, hauteur, basDroite);
    peintre.fillRect(0, hauteur - 2, largeur, 2, basDroite);

    if (m_image.isNull())
        peintre.fillRect(2, 2, largeur - 4, hauteur - 4, m_survole ? m_couleurSurvol : m_couleurNormale);
    else
        paverImage(peintre);

    if (text().isEmpty())
        return;
    peintre.setFont(font());
    QRect zone = rect();
    zone.setTop(zone.top() + (enfonce ? 3 : 2));
    if (enfonce)
        zone.setLeft(zone.left() + 1);
    const int alignement = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    if (isEnabled()) {
        peintre.setPen(palette().color(QPalette::ButtonText));
        peintre.drawText(zone, alignement, text());
    } else {
        // Texte en relief : couleur claire décalée d'un pixel, puis couleur d'ombre à sa place.
        peintre.setPen(palette().color(QPalette::Normal, QPalette::Light));
        peintre.drawText(zone.translated(1, 1), alignement, text());
        peintre.setPen(palette().color(QPalette::Normal, QPalette::Dark));
        peintre.drawText(zone, alignement, text());
    }
}

void TRpnButton::paverImage(QPainter& peintre) const
{
    const int largeur = width();
    const int hauteur = height();
    const int bw = m_image.width();
    const int bh = m_image.height();
    const int nx = (largeur - 4) / bw;
    const int rx = (largeur - 4) % bw;
    const int ny = (hauteur - 4) / bh;
    const int ry = (hauteur - 4) % bh;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            peintre.drawPixmap(2 + i * bw, 2 + j * bh, m_image);
    // Colonne et rangée alignées sur les bords intérieurs droit et bas, puis le coin, toujours.
    if (rx > 0)
        for (int j = 0; j < ny; ++j)
            peintre.drawPixmap(largeur - 2 - bw, 2 + j * bh, m_image);
    if (ry > 0)
        for (int i = 0; i < nx; ++i)
            peintre.drawPixmap(2 + i * bw, hauteur - 2 - bh, m_image);
    peintre.drawPixmap(largeur - 2 - bw, hauteur - 2 - bh, m_image);
}
