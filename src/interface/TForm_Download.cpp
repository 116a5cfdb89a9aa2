#include "TForm_Download.h"

#include "ui_TForm_Download.h"

#include "Garde.h"
#include "HabillageMiseAJour.h"
#include "MajOnLine.h"
#include "Polices.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

const int LargeursColonnes[] = {335, 60, 75, 150};

}  // namespace

TForm_Download::TForm_Download(TMajOnLine* majOnLine) : ui(new Ui::TForm_Download), MajOnLine(majOnLine)
{
    ui->setupUi(this);
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setPixelSize(11);
    setFont(police);
    interface::appliquerDisposition(this);
    // Bordure simple, seulement la case de fermeture.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(678, 485);

    for (int i = 0; i < int(std::size(LargeursColonnes)); ++i)
        ui->ListView_FichiersACharger->setColumnWidth(i, LargeursColonnes[i]);
    ui->ListView_FichiersACharger->header()->setStretchLastSection(false);
    ui->ListView_FichiersACharger->header()->setSectionsClickable(false);
    ui->ListView_FichiersACharger->viewport()->installEventFilter(this);
    ui->ListView_FichiersACharger->installEventFilter(this);

    BoiteSauver.confirmerEcrasement = true;

    const auto relier = [this](QAbstractButton* bouton, void (TForm_Download::*gestionnaire)()) {
        connect(bouton, &QAbstractButton::clicked, this,
                [this, gestionnaire] { interface::garder([this, gestionnaire] { (this->*gestionnaire)(); }); });
    };
    relier(ui->Button_RechercheMiseAJour, &TForm_Download::Button_RechercheMiseAJourClick);
    relier(ui->Button_TelechargerMiseAJour, &TForm_Download::Button_TelechargerMiseAJourClick);
    relier(ui->RpnButton_AfficherLog, &TForm_Download::RpnButton_AfficherLogClick);
    relier(ui->Button_Fermer, &TForm_Download::Button_FermerClick);
}

TForm_Download::~TForm_Download() { delete ui; }

void TForm_Download::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    interface::garder([this] { FormShow(); });
}

void TForm_Download::FormShow()
{
    ChangerFondComposants();
    ui->Label_Status->setText(QStringLiteral("Status : -"));
    ui->Label_TousLesFichiers->setText(QStringLiteral("Progression globale : -"));
}

void TForm_Download::ChangerFondComposants()
{
    for (QObject* composant : findChildren<QObject*>())
        interface::HabillerComposant(composant, this, interface::FenetreMiseAJour::Telechargement, MajOnLine->NomFichierMotifPleinPetit());
}

bool TForm_Download::eventFilter(QObject* objet, QEvent* evenement)
{
    // Un clic ou une touche de caractère dans la liste : traité après la liste elle-même,
    // qui a pu changer une coche entre-temps.
    const bool clic = objet == ui->ListView_FichiersACharger->viewport() && evenement->type() == QEvent::MouseButtonRelease;
    const bool touche = objet == ui->ListView_FichiersACharger && evenement->type() == QEvent::KeyPress
                        && !static_cast<QKeyEvent*>(evenement)->text().isEmpty();
    if (clic || touche)
        QTimer::singleShot(0, this, [this] { interface::garder([this] { ListView_FichiersAChargerClick(); }); });
    return QDialog::eventFilter(objet, evenement);
}

void TForm_Download::Button_RechercheMiseAJourClick() { MajOnLine->RechercherMisesAJour(); }

void TForm_Download::Button_TelechargerMiseAJourClick() { MajOnLine->TelechargerMisesAJour(); }

void TForm_Download::RpnButton_AfficherLogClick() { MajOnLine->AfficherHistorique(); }

void TForm_Download::ListView_FichiersAChargerClick()
{
    MajOnLine->CocherTout();
    MajOnLine->CompterSelection(0);
}

void TForm_Download::Button_FermerClick()
{
    ui->Button_RechercheMiseAJour->setText(QStringLiteral("Vérifier..."));
    close();
}
