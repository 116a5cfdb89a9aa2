/*
 * Shows the progress of an online update and turns the user's actions into signals; searching and
 * downloading are left to whoever owns the window. Requests go out through the click handlers, the
 * list's event filter and reject(). Results come back through the noyau::SuiviMiseAJour overrides,
 * which write straight to the widgets. Those overrides identify an entry by its row number in the
 * list, so the caller's entries must stay in the same order as the rows. The widgets themselves
 * hold the state, apart from the saved edit triggers and the settings of the save dialog.
 */
#include "TForm_Download.h"

#include "ui_TForm_Download.h"

#include "Garde.h"
#include "HabillageMiseAJour.h"
#include "Polices.h"

#include <QKeyEvent>
#include <QTimer>

namespace {

// Widths in pixels for columns 0 to 3, in that order: the first three receive the texts set by
// entreeAjoutee, the last the status. They add up to 620, inside the fixed window width of 678.
const int LargeursColonnes[] = {335, 60, 75, 150};
// Colonne « Status » de la liste des mises à jour (troisième sous-élément).
constexpr int ColonneStatus = 3;

}  // namespace

TForm_Download::TForm_Download() : ui(new Ui::TForm_Download)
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
    // Mouse events reach the viewport while key events reach the list itself, so the filter has to
    // be installed on both.
    ui->ListView_FichiersACharger->viewport()->installEventFilter(this);
    ui->ListView_FichiersACharger->installEventFilter(this);
    // Must be read before the first download: telechargementsEnCours replaces the triggers with
    // NoEditTriggers and has only this copy to restore them from.
    m_modificationListe = ui->ListView_FichiersACharger->editTriggers();

    BoiteSauver.confirmerEcrasement = true;

    // The inner lambda captures the member pointer by value because it outlives this constructor.
    // Handlers run under interface::garder, so an error is dealt with there rather than travelling
    // through Qt's signal dispatch.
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
    // Runs on every show event, so a window that is closed and reopened starts with neutral texts
    // instead of those of the previous run.
    ChangerFondComposants();
    ui->Label_Status->setText(QStringLiteral("Status : -"));
    ui->Label_TousLesFichiers->setText(QStringLiteral("Progression globale : -"));
}

void TForm_Download::ChangerFondComposants()
{
    for (QObject* composant : findChildren<QObject*>())
        interface::HabillerComposant(composant, this, interface::FenetreMiseAJour::Telechargement);
}

bool TForm_Download::eventFilter(QObject* objet, QEvent* evenement)
{
    // Un clic ou une touche de caractère dans la liste : traité après la liste elle-même,
    // qui a pu changer une coche entre-temps.
    const bool clic = objet == ui->ListView_FichiersACharger->viewport() && evenement->type() == QEvent::MouseButtonRelease;
    // Keys that produce no text, such as the arrows or Shift, are ignored: they move through the
    // list without changing a check box. The space bar gives " " and therefore counts.
    const bool touche = objet == ui->ListView_FichiersACharger && evenement->type() == QEvent::KeyPress
                        && !static_cast<QKeyEvent*>(evenement)->text().isEmpty();
    if (clic || touche)
        QTimer::singleShot(0, this, [this] { interface::garder([this] { ListView_FichiersAChargerClick(); }); });
    // The event is never swallowed here; the list still has to receive it to toggle the box that
    // the delayed handler reports.
    return QDialog::eventFilter(objet, evenement);
}

void TForm_Download::Button_RechercheMiseAJourClick() { emit rechercheDemandee(); }

void TForm_Download::Button_TelechargerMiseAJourClick() { emit telechargementDemande(); }

void TForm_Download::RpnButton_AfficherLogClick() { emit historiqueDemande(); }

void TForm_Download::ListView_FichiersAChargerClick() { emit listeModifiee(); }

void TForm_Download::reject()
{
    // Emitted before the base class hides the dialog, so directly connected slots run while the
    // window is still open. Closing a visible QDialog also ends up in reject(), which is how the
    // button and the title bar reach this point.
    emit annulationDemandee();
    QDialog::reject();
}

void TForm_Download::Button_FermerClick()
{
    // Undoes the text set by MarquerVerificationTerminee, so the button offers a check again at
    // the next opening.
    ui->Button_RechercheMiseAJour->setText(QStringLiteral("Vérifier..."));
    close();
}

void TForm_Download::CacherChoixDeRecherche()
{
    ui->RB_RechercherLesMisesAJours->setVisible(false);
    ui->RadioButton2->setVisible(false);
    ui->Button_RechercheMiseAJour->move(ui->Button_RechercheMiseAJour->x(), 50);
    ui->Label_OptionDeRecherche->setText(
        QStringLiteral("Cliquer ci-dessous afin de vérifier la disponibilité de nouvelles mises à jour :"));
    interface::ajusterTaille(ui->Label_OptionDeRecherche);
}

void TForm_Download::MarquerVerificationTerminee() { ui->Button_RechercheMiseAJour->setText(QStringLiteral("Vérification terminée")); }

void TForm_Download::CocherLignes(int nombre)
{
    QTreeWidget* liste = ui->ListView_FichiersACharger;
    // Bounded by both the request and the list: asking for 5 with 3 rows checks 3, and zero or a
    // negative number checks none. Rows beyond the count keep their state.
    for (int i = 0; i < nombre && i < liste->topLevelItemCount(); ++i)
        liste->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// ---------------------------------------------------------------------------
// Ce que rapporte la mise à jour en ligne

bool TForm_Download::bloquerRecherche()
{
    // The earlier state is returned so that the caller can hand it to retablirRecherche. A button
    // that was already disabled gives false and stays disabled afterwards, instead of being
    // enabled by mistake.
    const bool active = ui->Button_RechercheMiseAJour->isEnabled();
    ui->Button_RechercheMiseAJour->setEnabled(false);
    return active;
}

void TForm_Download::retablirRecherche(bool active) { ui->Button_RechercheMiseAJour->setEnabled(active); }

void TForm_Download::progression(const noyau::EtatProgression& etat)
{
    // When barres is false the bars keep their last values and only the texts change.
    if (etat.barres) {
        ui->ProgressBar_FichierEnCours1->setValue(etat.fichier);
        ui->ProgressBar_TousLesFichiers1->setValue(etat.ensemble);
    }
    ui->Label_Status->setText(etat.status);
    ui->Label_TousLesFichiers->setText(etat.global);
    // repaint() draws at once, without waiting for the event loop, so progress shows even while
    // the caller keeps the thread busy. The clock is pumped before each of the four repaints.
    noyau::Horloge& horloge = noyau::horloge();
    horloge.pomper();
    ui->ProgressBar_FichierEnCours1->repaint();
    horloge.pomper();
    ui->ProgressBar_TousLesFichiers1->repaint();
    horloge.pomper();
    ui->Label_Status->repaint();
    horloge.pomper();
    ui->Label_TousLesFichiers->repaint();
}

void TForm_Download::listeVidee()
{
    // With no rows left there is nothing to download; the button stays disabled until
    // telechargementPossible or telechargementsEnCours(false) enables it.
    ui->Button_TelechargerMiseAJour->setEnabled(false);
    ui->ListView_FichiersACharger->clear();
    ui->CheckListBox_Sections->clear();
}

void TForm_Download::sectionLue(const QString& nom) { ui->CheckListBox_Sections->addItem(nom); }

void TForm_Download::entreeAjoutee(const TUnEnregistrement& entree)
{
    // Fills columns 0 to 2 only; the status column stays empty until statutEntree writes it. The
    // item has no owner until addTopLevelItem gives it to the tree.
    auto* ligne = new QTreeWidgetItem({entree.Denomination, entree.Version, QString::number(entree.Taille)});
    ligne->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    ligne->setCheckState(0, entree.bObligatoire ? Qt::Checked : Qt::Unchecked);
    ui->ListView_FichiersACharger->addTopLevelItem(ligne);
}

// takeTopLevelItem hands ownership back, hence the delete; a position out of range yields null,
// which delete accepts. Later rows move up: after removing row 2, the former row 3 answers to
// position 2.
void TForm_Download::entreeRetiree(int position) { delete ui->ListView_FichiersACharger->takeTopLevelItem(position); }

void TForm_Download::selectionResumee(const noyau::ResumeSelection& resume)
{
    ui->Label_TotalDuTelechargement->setText(resume.total);
    interface::ajusterTaille(ui->Label_TotalDuTelechargement);
    // This can only disable the button. A selection with rows leaves it as it was, and enabling it
    // is the job of telechargementPossible.
    if (resume.aucuneLigne)
        ui->Button_TelechargerMiseAJour->setEnabled(false);
    // An empty text means "unchanged", so the current caption is kept; the same goes for the list
    // title below.
    if (!resume.boutonTelecharger.isEmpty())
        ui->Button_TelechargerMiseAJour->setText(resume.boutonTelecharger);
    if (!resume.titreListe.isEmpty())
        ui->Label_MisesAjourDisponibles->setText(resume.titreListe);
    interface::ajusterTaille(ui->Label_MisesAjourDisponibles);
}

void TForm_Download::telechargementPossible(bool possible) { ui->Button_TelechargerMiseAJour->setEnabled(possible); }

void TForm_Download::barresAZero(bool lesDeux)
{
    ui->ProgressBar_FichierEnCours1->setValue(0);
    if (lesDeux)
        ui->ProgressBar_TousLesFichiers1->setValue(0);
}

void TForm_Download::textesAuRepos()
{
    ui->Label_Status->setText(QStringLiteral("Status : -"));
    ui->Label_TousLesFichiers->setText(QStringLiteral("Progression globale : -"));
}

void TForm_Download::telechargementsEnCours(bool enCours)
{
    ui->Button_RechercheMiseAJour->setEnabled(!enCours);
    ui->Button_TelechargerMiseAJour->setEnabled(!enCours);
    ui->RpnButton_AfficherLog->setEnabled(!enCours);
    // Blocks in-place editing of the rows during the transfer, then restores the triggers saved by
    // the constructor.
    ui->ListView_FichiersACharger->setEditTriggers(enCours ? QAbstractItemView::NoEditTriggers : m_modificationListe);
    // Needed only at the start: the disabled button must be drawn before the download occupies the
    // thread.
    if (enCours) {
        noyau::horloge().pomper();
        ui->Button_TelechargerMiseAJour->repaint();
    }
}

bool TForm_Download::ligneCochee(int position)
{
    const QTreeWidgetItem* ligne = ui->ListView_FichiersACharger->topLevelItem(position);
    // A position without a row counts as unchecked, so callers need not test the range first.
    return ligne && ligne->checkState(0) == Qt::Checked;
}

void TForm_Download::statutEntree(int position, const QString& statut, const QString& raison)
{
    if (QTreeWidgetItem* ligne = ui->ListView_FichiersACharger->topLevelItem(position)) {
        ligne->setText(ColonneStatus, statut);
        // La raison d'un échec reste lisible au survol du statut.
        ligne->setToolTip(ColonneStatus, raison);
    }
}

void TForm_Download::entreeMontree(int position)
{
    QTreeWidget* liste = ui->ListView_FichiersACharger;
    if (QTreeWidgetItem* ligne = liste->topLevelItem(position)) {
        // Selecting and scrolling only schedule drawing; the repaint at the end makes the row
        // visible immediately during a download.
        liste->setCurrentItem(ligne);
        liste->scrollToItem(ligne);
        liste->viewport()->repaint();
    }
}

QString TForm_Download::emplacementInstallationComplete(const QString& nomDuFichier)
{
    // Only the proposed name changes from call to call; the overwrite confirmation set in the
    // constructor stays in force.
    BoiteSauver.nomFichier = nomDuFichier;
    return noyau::dialogues().choisirFichierAEnregistrer(BoiteSauver);
}
