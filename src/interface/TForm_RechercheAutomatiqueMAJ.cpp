/*
 * Builds a frameless waiting window of fixed size, centred on the primary screen, then loads its
 * background picture from the application folder under the error guard.
 */
#include "TForm_RechercheAutomatiqueMAJ.h"

#include "ui_TForm_RechercheAutomatiqueMAJ.h"

#include "Garde.h"
#include "ChargerImage.h"
#include "Polices.h"

#include "noyau/commun/Services.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

TForm_RechercheAutomatiqueMAJ::TForm_RechercheAutomatiqueMAJ(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), ui(new Ui::TForm_RechercheAutomatiqueMAJ)
{
    ui->setupUi(this);
    interface::appliquerDisposition(this);
    // The size must be set before centring, which reads rect(): at 646 by 166 the top-left corner
    // goes 322 pixels left of and 82 above the screen centre.
    setFixedSize(646, 166);
    // Centrée à l'écran.
    if (const QScreen* ecran = QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    interface::garder([this] { FormCreate(); });
}

// The ui object is not a QObject child, so it needs its own delete.
TForm_RechercheAutomatiqueMAJ::~TForm_RechercheAutomatiqueMAJ() { delete ui; }

void TForm_RechercheAutomatiqueMAJ::FormCreate()
{
    // Image absente ou illisible : la fenêtre reste sans fond, sans message.
    const QImage fond = interface::ChargerImage(noyau::dossierApplication()
                                                + QStringLiteral("htdocs\\_tableaudebord\\images\\plovane_fond3.jpg"));
    ui->Image_FondMAJ->setPixmap(QPixmap::fromImage(fond));
}
