#include "StyleOnglets.h"

#include <QProxyStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

namespace interface {

namespace {

// Onglets d'une largeur fixe, au dessin du style de la plateforme ; la marge du texte est celle,
// étroite, des onglets de Windows, pour que « Mode 'Automatique' » tienne dans 145 pixels.
class StyleOngletsLargeurFixe : public QProxyStyle {
public:
    explicit StyleOngletsLargeurFixe(int largeur) : m_largeur(largeur) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& taille,
                           const QWidget* controle) const override
    {
        QSize resultat = QProxyStyle::sizeFromContents(type, option, taille, controle);
        if (type == CT_TabBarTab)
            resultat.setWidth(m_largeur);
        return resultat;
    }

    int pixelMetric(PixelMetric mesure, const QStyleOption* option, const QWidget* controle) const override
    {
        if (mesure == PM_TabBarTabHSpace)
            return 6;
        return QProxyStyle::pixelMetric(mesure, option, controle);
    }

private:
    int m_largeur;
};

}  // namespace

void fixerLargeurOnglets(QTabWidget* onglets, int largeur)
{
    auto* style = new StyleOngletsLargeurFixe(largeur);
    style->setParent(onglets->tabBar());
    onglets->tabBar()->setStyle(style);
}

}  // namespace interface
