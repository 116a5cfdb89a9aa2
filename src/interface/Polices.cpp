#include "Polices.h"

#include "Accessibilite.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

namespace interface {

namespace {

// « Arial 12 gras », « MS Sans Serif 11 » → famille, taille en pixels, graisse.
QFont policeDepuis(const QString& description, const QFont& base)
{
    QStringList morceaux = description.split(u' ', Qt::SkipEmptyParts);
    QFont police(base);
    const bool gras = !morceaux.isEmpty() && morceaux.constLast() == QLatin1String("gras");
    if (gras)
        morceaux.removeLast();
    bool nombre = false;
    const int pixels = morceaux.isEmpty() ? 0 : morceaux.constLast().toInt(&nombre);
    if (nombre && morceaux.size() >= 2) {
        morceaux.removeLast();
        police.setFamily(morceaux.join(u' '));
        police.setPixelSize(pixels);
        police.setBold(gras);
    }
    return police;
}

void appliquer(QWidget* controle)
{
    // Un cadre n'est qu'un dessin : déclaré après les contrôles qu'il entoure, il les couvrirait
    // et prendrait leurs clics.
    if (controle->metaObject() == &QFrame::staticMetaObject)
        controle->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QVariant police = controle->property("Police");
    if (police.isValid())
        controle->setFont(policeDepuis(police.toString(), controle->font()));
    const QVariant couleur = controle->property("Couleur");
    if (couleur.isValid()) {
        QPalette palette = controle->palette();
        palette.setColor(QPalette::WindowText, QColor(couleur.toString()));
        controle->setPalette(palette);
    }
    if (auto* onglets = qobject_cast<QTabWidget*>(controle)) {
        const QVariant policeOnglets = onglets->property("PoliceOnglets");
        if (policeOnglets.isValid())
            onglets->tabBar()->setFont(policeDepuis(policeOnglets.toString(), onglets->tabBar()->font()));
    }
}

}  // namespace

void appliquerDisposition(QWidget* racine)
{
    // Les parents d'abord, pour que les enfants sans police héritent de la leur.
    appliquer(racine);
    for (QWidget* enfant : racine->findChildren<QWidget*>())
        appliquer(enfant);
    for (QLabel* etiquette : racine->findChildren<QLabel*>())
        if (etiquette->property("AutoSize").toBool())
            ajusterTaille(etiquette);
    nommerParLeurEtiquette(racine);
}

void ajusterTaille(QLabel* etiquette)
{
    const QRect avant = etiquette->geometry();
    const QSize taille = etiquette->sizeHint();
    if (etiquette->alignment() & Qt::AlignRight)
        etiquette->setGeometry(avant.right() + 1 - taille.width(), avant.top(), taille.width(), taille.height());
    else
        etiquette->resize(taille);
}

void installerPoliceDuProgramme()
{
    // Les fenêtres de mise à jour demandent « MS Sans Serif » : sans elle, Linux prendrait une police
    // plus large que celle des dispositions ; celle aux métriques d'Arial s'en approche.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    // Wine n'a pas Arial mais voit les polices du système hôte ; sans ce recours, Qt y prend une
    // police à empattements. Windows a toujours Arial : le recours n'y sert pas.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(13);
    QApplication::setFont(police);
}

void mettreEnGras(QWidget* controle, bool gras)
{
    QFont police = controle->font();
    police.setBold(gras);
    controle->setFont(police);
}

}  // namespace interface
