/*
 * Shows a small always-on-top window naming the item being deleted, and hides it on request.
 */
#include "TForm_suppression_dossier.h"

#include "ui_TForm_suppression_dossier.h"

#include "Polices.h"

#include <QScreen>

TForm_suppression_dossier::TForm_suppression_dossier(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui(new Ui::TForm_suppression_dossier)
{
    ui->setupUi(this);
    interface::appliquerDisposition(this);
    setFixedSize(585, 73);
    if (const QScreen* ecran = screen())
        move(ecran->availableGeometry().center() - rect().center());
}

TForm_suppression_dossier::~TForm_suppression_dossier() { delete ui; }

void TForm_suppression_dossier::montrer(const QString& element)
{
    ui->Label_nom->setText(element);
    show();
    // show() alone leaves painting to the event loop; repaint() draws the name at once, even if
    // the caller then keeps this thread busy.
    repaint();
}

void TForm_suppression_dossier::masquer() { hide(); }
