/*
 * Displays the download history in a table and, on a double-click, the beginning of the downloaded
 * file in a text area laid over it. The rows come from a ModeleHistorique built on the owner's
 * history, which this window never modifies: clearing is requested by a signal, and the owner
 * calls HistoriqueModifie to refresh the view. A second double-click, on the text itself, hides it
 * and uncovers the table.
 */
#include "TForm_Log.h"

#include "ui_TForm_Log.h"

#include "Garde.h"
#include "HabillageMiseAJour.h"
#include "ModeleHistorique.h"
#include "Polices.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/Services.h"

#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>

using noyau::Boutons;
using noyau::TypeBoite;

namespace {

// Un fichier téléchargé peut être une grosse archive : seul son début est montré.
constexpr qint64 TailleMaxAffichee = 1024 * 1024;

// One width for each of columns 0 to 6; column 7 is hidden and needs none.
const int LargeursColonnes[] = {150, 50, 75, 80, 60, 150, 400};

}  // namespace

// The model has this window as its QObject parent, so Qt destroys it; the destructor only has to
// delete ui.
TForm_Log::TForm_Log(const noyau::HistoriqueTelechargements& historique)
    : ui(new Ui::TForm_Log), Historique(new ModeleHistorique(historique, this))
{
    ui->setupUi(this);
    QFont police(QStringLiteral("MS Sans Serif"));
    police.setPixelSize(11);
    setFont(police);
    interface::appliquerDisposition(this);
    setWindowFlags(Qt::Tool);
    setFixedSize(689, 465);

    // Must come before the widths and the hidden column: the header has no sections to size or
    // hide until a model supplies them.
    ui->ListView_Log->setModel(Historique);
    ui->ListView_Log->header()->setStretchLastSection(false);
    ui->ListView_Log->header()->setSortIndicatorShown(false);
    ui->ListView_Log->header()->setSectionsClickable(false);
    for (int i = 0; i < int(std::size(LargeursColonnes)); ++i)
        ui->ListView_Log->setColumnWidth(i, LargeursColonnes[i]);
    // « Resultat » : présente et enregistrée, jamais visible.
    ui->ListView_Log->setColumnHidden(7, true);
    // In a scrolling widget, double-clicks are delivered to the viewport, so a filter on the
    // widget itself would miss them.
    ui->ListView_Log->viewport()->installEventFilter(this);
    ui->Memo_contenu_des_fichiers_lus->viewport()->installEventFilter(this);

    connect(ui->Rpn_Effacer, &QAbstractButton::clicked, this, [this] { interface::garder([this] { Rpn_EffacerClick(); }); });
    connect(ui->Rpn_FermerDetail, &QAbstractButton::clicked, this,
            [this] { interface::garder([this] { Rpn_FermerDetailClick(); }); });

    interface::garder([this] { FormCreate(); });
}

TForm_Log::~TForm_Log() { delete ui; }

void TForm_Log::FormCreate() { ui->Rpn_Effacer->setVisible(true); }

void TForm_Log::showEvent(QShowEvent* evenement)
{
    QDialog::showEvent(evenement);
    interface::garder([this] { FormShow(); });
}

void TForm_Log::FormShow() { ChangerFondComposants(); }

void TForm_Log::ChangerFondComposants()
{
    for (QObject* composant : findChildren<QObject*>())
        interface::HabillerComposant(composant, this, interface::FenetreMiseAJour::Historique);
}

bool TForm_Log::eventFilter(QObject* objet, QEvent* evenement)
{
    if (evenement->type() == QEvent::MouseButtonDblClick) {
        if (objet == ui->ListView_Log->viewport()) {
            interface::garder([this] { ListView_LogDblClick(); });
            // Returning true stops the event here, so the view does not also apply its own
            // double-click action.
            return true;
        }
        if (objet == ui->Memo_contenu_des_fichiers_lus->viewport()) {
            interface::garder([this] { Memo_contenu_des_fichiers_lusDblClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(objet, evenement);
}

void TForm_Log::Rpn_EffacerClick()
{
    // Anything other than Oui leaves the history alone. Even then nothing is erased here; the rows
    // change once the owner has acted and called HistoriqueModifie.
    if (noyau::dialogues().message(
            TypeBoite::Information, Boutons::OuiNon,
            QStringLiteral("Voulez-vous effacer la liste contenant le détail des téléchargements précédents ? "))
        == noyau::Reponse::Oui)
        emit effacementDemande();
}

void TForm_Log::ListView_LogDblClick()
{
    const QModelIndex courant = ui->ListView_Log->currentIndex();
    // The current index can outlive the selection, so both are tested: without a selected row, a
    // double-click opens nothing.
    if (!courant.isValid() || !ui->ListView_Log->selectionModel()->isRowSelected(courant.row()))
        return;
    ui->Memo_contenu_des_fichiers_lus->setVisible(true);
    ui->Memo_contenu_des_fichiers_lus->raise();
    // Column 6, the last visible one, holds the file's location whichever column was
    // double-clicked.
    const QString localisation = Historique->index(courant.row(), 6).data().toString();
    QFile fichier(noyau::resoudre(localisation));
    // The tests run left to right, so opening is attempted only for a non-empty location whose
    // file exists. The QFile closes itself when the method returns.
    if (localisation.isEmpty() || !noyau::fichierExiste(localisation) || !fichier.open(QIODevice::ReadOnly)) {
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, QStringLiteral("Impossible d'afficher le contenu de ce fichier..."));
        return;
    }
    // A 5 MiB file is cut to its first 1,048,576 bytes; a shorter one is read whole. The bytes are
    // decoded before display.
    ui->Memo_contenu_des_fichiers_lus->setPlainText(noyau::depuisPageDeCode(fichier.read(TailleMaxAffichee)));
}

void TForm_Log::Memo_contenu_des_fichiers_lusDblClick() { ui->Memo_contenu_des_fichiers_lus->setVisible(false); }

void TForm_Log::Rpn_FermerDetailClick() { close(); }

bool TForm_Log::IgnorerTelechargementsDejaEffectues() const { return ui->CheckBox_TelechargementsDejaEffectues->isChecked(); }

void TForm_Log::HistoriqueModifie() { Historique->actualiser(); }
