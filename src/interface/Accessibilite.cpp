#include "Accessibilite.h"

#include "TGProgress.h"
#include "TImage.h"
#include "TLabelTransparent.h"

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

QAccessibleInterface* fabrique(const QString&, QObject* objet)
{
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

void nommerParLeurEtiquette(QWidget* racine)
{
    for (const QLabel* etiquette : racine->findChildren<QLabel*>()) {
        auto* bouton = qobject_cast<QAbstractButton*>(etiquette->buddy());
        if (bouton && bouton->text().isEmpty() && bouton->accessibleName().isEmpty())
            bouton->setAccessibleName(etiquette->text());
    }
}

}  // namespace interface
