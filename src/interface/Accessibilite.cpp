#include "Accessibilite.h"

#include "TGProgress.h"
#include "TImage.h"
#include "TLabelTransparent.h"
#include "TPanel.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>

namespace interface {

namespace {

// Barre de progression : le lecteur d'écran lit sa valeur par l'interface de valeur.
class AccessibleProgression : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleProgression(TGProgress* barre) : QAccessibleWidget(barre, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return QString::number(barre()->value()) + QLatin1Char('%');
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return barre()->value(); }
    void setCurrentValue(const QVariant&) override {}  // lecture seule
    QVariant maximumValue() const override { return barre()->maximum(); }
    QVariant minimumValue() const override { return barre()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    TGProgress* barre() const { return static_cast<TGProgress*>(widget()); }
};

// Le contrôle est-il relié à une action (signal clicked) ? Vu à chaque question : l'interface peut
// être créée avant que la fenêtre relie ses signaux.
bool estRelie(const QWidget* controle)
{
    if (const auto* image = qobject_cast<const TImage*>(controle))
        return image->estCliquable();
    if (const auto* etiquette = qobject_cast<const TLabelTransparent*>(controle))
        return etiquette->estCliquable();
    return false;
}

// Image ou étiquette : reliée à une action, c'est un bouton (image) ou un lien (étiquette) que
// l'on presse ; sinon une image ou un texte.
class AccessibleImageOuEtiquette : public QAccessibleWidget {
public:
    explicit AccessibleImageOuEtiquette(QWidget* controle) : QAccessibleWidget(controle) {}

    QAccessible::Role role() const override
    {
        const bool image = qobject_cast<const TImage*>(widget()) != nullptr;
        if (estRelie(widget()))
            return image ? QAccessible::Button : QAccessible::Link;
        return image ? QAccessible::Graphic : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        QString texte = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && texte.isEmpty())
            texte = static_cast<const QLabel*>(widget())->text();
        return texte;
    }

    QStringList actionNames() const override { return estRelie(widget()) ? QStringList{pressAction()} : QStringList(); }

    void doAction(const QString& action) override
    {
        // Différé, comme pour les boutons de Qt : le lecteur d'écran n'attend pas la fin du gestionnaire.
        if (action == pressAction() && estRelie(widget()) && widget()->isEnabled())
            QMetaObject::invokeMethod(widget(), "clicked", Qt::QueuedConnection);
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Un panneau dont un frère affiché au-dessus couvre toute la surface (les options sur le panneau
// principal) : l'écran n'en montre rien.
bool estCouvert(const QWidget* panneau)
{
    const QWidget* parent = panneau->parentWidget();
    if (!parent)
        return false;
    // L'ordre des enfants est celui de l'empilement : les suivants sont au-dessus.
    const QObjectList& freres = parent->children();
    for (qsizetype i = freres.indexOf(panneau) + 1; i < freres.size(); ++i) {
        const auto* frere = qobject_cast<const QWidget*>(freres[i]);
        if (frere && frere->isVisible() && frere->geometry().contains(panneau->geometry()))
            return true;
    }
    return false;
}

// Panneau couvert : caché au lecteur d'écran, lui et ses contrôles, sans changer son état visible
// (dont dépend le reste du programme).
class AccessiblePanneau : public QAccessibleWidget {
public:
    explicit AccessiblePanneau(TPanel* panneau) : QAccessibleWidget(panneau) {}

    QAccessible::State state() const override
    {
        QAccessible::State etat = QAccessibleWidget::state();
        if (estCouvert(widget())) {
            etat.invisible = true;
            etat.offscreen = true;
        }
        return etat;
    }

    int childCount() const override { return estCouvert(widget()) ? 0 : QAccessibleWidget::childCount(); }

    QAccessibleInterface* child(int index) const override
    {
        return estCouvert(widget()) ? nullptr : QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* enfant) const override
    {
        return estCouvert(widget()) ? -1 : QAccessibleWidget::indexOfChild(enfant);
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        return estCouvert(widget()) ? nullptr : QAccessibleWidget::childAt(x, y);
    }
};

QAccessibleInterface* fabrique(const QString&, QObject* objet)
{
    if (auto* panneau = qobject_cast<TPanel*>(objet))
        return new AccessiblePanneau(panneau);
    if (auto* barre = qobject_cast<TGProgress*>(objet))
        return new AccessibleProgression(barre);
    if (qobject_cast<TImage*>(objet) || qobject_cast<TLabelTransparent*>(objet))
        return new AccessibleImageOuEtiquette(static_cast<QWidget*>(objet));
    return nullptr;
}

}  // namespace

void installerAccessibilite()
{
    static const bool installee = [] {
        QAccessible::installFactory(fabrique);
        return true;
    }();
    Q_UNUSED(installee);
}

void signalerCouverture(QWidget* panneau)
{
    // Les lecteurs d'écran gardent l'arbre en cache : on leur dit que le panneau paraît ou
    // disparaît, et que ses enfants ont changé.
    QAccessibleEvent visibilite(panneau, estCouvert(panneau) ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&visibilite);
    QAccessibleEvent enfants(panneau, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&enfants);
}

void nommerParLeurEtiquette(QWidget* racine)
{
    for (const QLabel* etiquette : racine->findChildren<QLabel*>()) {
        auto* bouton = qobject_cast<QAbstractButton*>(etiquette->buddy());
        if (bouton && bouton->text().isEmpty() && bouton->accessibleName().isEmpty())
            bouton->setAccessibleName(etiquette->text());
    }
}

}  // namespace interface
