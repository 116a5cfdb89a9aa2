/*
 * Runs zip extraction and compression behind a progress window. Each of the two free functions
 * builds a window that owns the archive engines, sets paths and options on one engine, then
 * executes its command synchronously. During that call the engine's callbacks update the labels
 * and bars and pump the interface. Since pumping lets other commands start, a file-wide flag turns
 * away a second archive call until the first has returned. The window lasts no longer than the
 * call, and the outcome leaves through the return value and the optional issue.
 */
#include "TFormDecompression.h"

#include "ui_TFormDecompression.h"

#include "Polices.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/HeureLongue.h"
#include "noyau/archives/LibelleProgression.h"
#include "noyau/archives/SauvegardeEnCours.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QScreen>
#include <QTime>

#include <memory>

using noyau::EtatZip;

namespace {

const QColor Creme(254, 242, 228);
const QColor Orange(243, 149, 1);

// Une commande d'archive est en cours : les commandes du tableau de bord restent actives pendant
// qu'elle pompe l'interface, mais une seconde commande sur les mêmes fichiers n'a pas à démarrer.
bool commandeEnCours = false;

// Fenêtre montrée et redessinée avant le dialogue de fichier.
std::unique_ptr<TFormDecompression> ouvrirFenetre(const QString& titre)
{
    auto fenetre = std::make_unique<TFormDecompression>();
    fenetre->show();
    fenetre->setWindowTitle(titre);
    return fenetre;
}

void rafraichir(TFormDecompression& fenetre)
{
    // repaint() draws at once and the pump handles pending events, so the window is on screen
    // before the file dialog blocks this function.
    fenetre.repaint();
    noyau::horloge().pomper();
}

// Lance la commande et note son issue.
bool executer(noyau::TDynaZip& moteur, int commande, const QString& archive, noyau::IssueArchive* issue)
{
    // Blocks until the command ends; the window's callbacks run inside this call.
    const bool reussie = moteur.Execute(commande);
    // The results are copied out here because the engine is destroyed with the window when the
    // caller returns. Exits before this function, when busy or when the dialog is cancelled, leave
    // the issue exactly as it was passed in.
    if (issue) {
        issue->annulee = false;
        issue->code = moteur.ErrorCode;
        issue->archive = archive;
        issue->fichier = moteur.FichierEnCause;
        issue->fichiers = moteur.FichiersTraites;
        issue->octets = moteur.Octets;
        issue->raison = moteur.Raison;
        issue->datesNonPosees = moteur.DatesNonPosees;
    }
    return reussie;
}

}  // namespace

TFormDecompression::TFormDecompression(QWidget* parent) : QWidget(parent), ui(new Ui::TFormDecompression)
{
    ui->setupUi(this);
    interface::appliquerDisposition(this);
    // Fenêtre d'outil sans case de fermeture, toujours devant, au centre de l'écran.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size must be fixed before centring, which relies on rect(). With 732 by 131,
    // rect().center() is (365, 65), so a 1920 by 1080 area centred on (959, 539) puts the corner
    // at (594, 474).
    setFixedSize(732, 131);
    if (const QScreen* ecran = screen())
        move(ecran->availableGeometry().center() - rect().center());

    UnzipFile1.Options = noyau::TUnzipFile::OverWriteFlag | noyau::TUnzipFile::RecurseFlag;
    // These lambdas capture this without a guard, which holds because the engines are members and
    // cannot outlive the window.
    UnzipFile1.OnMajorCallback = [this](const QString& s, int p, bool& c) { UnzipFile1MajorCallback(s, p, c); };
    UnzipFile1.OnMinorCallback = [this](const QString& s, int p, bool& c) { UnzipFile1MinorCallback(s, p, c); };
    ZipFile1.Options = noyau::TZipFile::RecurseFlag;
    ZipFile1.wZipSubOptions = noyau::TZipFile::ZSO_RELATIVEPATH;
    ZipFile1.CompFactor = 5;
    ZipFile1.OnMajorCallback = [this](const QString& s, int p, bool& c) { ZipFile1MajorCallback(s, p, c); };
    ZipFile1.OnMinorCallback = [this](const QString& s, int p, bool& c) { ZipFile1MinorCallback(s, p, c); };

    FormCreate();
}

TFormDecompression::~TFormDecompression() { delete ui; }

void TFormDecompression::FormCreate()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Creme);
    setPalette(palette);
    setAutoFillBackground(true);
    for (TGProgress* barre : {ui->ProgressBar_FichierEnCours1, ui->ProgressBar_FichierEnCours2}) {
        barre->setStartColor(Creme);
        barre->setEndColor(Orange);
    }
    // Horloge monotone : l'heure du jour reculerait à minuit ou au changement d'heure.
    m_debut.start();
}

void TFormDecompression::AfficherTempsEcoule()
{
    // Le texte ne change qu'à chaque seconde : inutile de le refaire à chaque événement.
    const qint64 secondes = m_debut.elapsed() / 1000;
    // The stored value starts at -1, so second 0 is displayed too.
    if (secondes == m_secondesAffichees)
        return;
    m_secondesAffichees = secondes;
    // The modulo keeps the value within one day, the range QTime accepts, and the product within
    // an int. For example, 90061 seconds leave 3661, shown as 1 hour, 1 minute and 1 second; the
    // display restarts from zero after 24 hours.
    const QTime duree = QTime::fromMSecsSinceStartOfDay(static_cast<int>(secondes % 86400 * 1000));
    ui->Label2->setText(QStringLiteral("Temps écoulé : ") + noyau::heureLongue(duree));
    interface::ajusterTaille(ui->Label2);
}

void TFormDecompression::Pomper(bool forcer)
{
    // An invalid timer means nothing has been pumped yet, so the first event passes. After that,
    // an event 39 ms after the last pump is skipped and one at 40 ms goes through.
    if (!forcer && m_dernierPompage.isValid() && m_dernierPompage.elapsed() < 40)
        return;
    noyau::horloge().pomper();
    // Restarted after the pump, so the time spent handling events does not count towards the 40
    // ms.
    m_dernierPompage.start();
}

// The cancel reference is unnamed and left untouched, so the window does not ask the engine to
// stop. Reaching 100 percent forces a pump, otherwise the final state could fall within the 40 ms
// and stay undrawn.
void TFormDecompression::UnzipFile1MajorCallback(const QString& szItem, int Percent, bool&)
{
    ui->Label4->setText(noyau::libelleProgression(EtatZip::MajeurExtraction, szItem));
    AfficherTempsEcoule();
    ui->ProgressBar_FichierEnCours2->setValue(Percent);
    Pomper(Percent >= 100);
}

void TFormDecompression::UnzipFile1MinorCallback(const QString& szItem, int Percent, bool&)
{
    ui->Label1->setText(noyau::libelleProgression(EtatZip::MineurExtraction, szItem));
    ui->ProgressBar_FichierEnCours1->setValue(Percent);
    // Not forced even at 100 percent: many small files would each trigger a pump. The widgets
    // already hold the new values, which appear at the next pump.
    Pomper(false);
}

void TFormDecompression::ZipFile1MajorCallback(const QString& szItem, int Percent, bool&)
{
    ui->Label4->setText(noyau::libelleProgression(EtatZip::MajeurCompression, szItem));
    AfficherTempsEcoule();
    ui->ProgressBar_FichierEnCours2->setValue(Percent);
    Pomper(Percent >= 100);
}

void TFormDecompression::ZipFile1MinorCallback(const QString& szItem, int Percent, bool&)
{
    ui->Label1->setText(noyau::libelleProgression(EtatZip::MineurCompression, szItem));
    ui->ProgressBar_FichierEnCours1->setValue(Percent);
    Pomper(false);
}

bool DecompresserArchive(const QString& archive, const QString& destination, int mode, noyau::IssueArchive* issue)
{
    if (commandeEnCours)
        return false;
    commandeEnCours = true;
    // Clears the flag on every exit, including a cancelled dialog or an exception. Being declared
    // before the window, it runs after the window's destruction.
    const auto finie = qScopeGuard([] { commandeEnCours = false; });

    const auto fenetre = ouvrirFenetre(QStringLiteral("Décompression..."));
    noyau::TUnzipFile& unzip = fenetre->UnzipFile1;
    if (mode == 1) {
        noyau::DemandeFichier& dialogue = fenetre->OpenDialog;
        dialogue.titre = fenetre->windowTitle();
        dialogue.dossierInitial = QDir::currentPath();
        dialogue.nomFichier.clear();
        dialogue.filtre = QStringLiteral("*.zip");
        dialogue.extensionParDefaut = QStringLiteral("zip");
        rafraichir(*fenetre);
        const QString choisie = noyau::dialogues().choisirFichierAOuvrir(dialogue);
        if (choisie.isEmpty())
            return false;
        unzip.lpszZipFile.SetText(choisie);
        // The archive parameter is ignored in this mode. The destination is joined by plain
        // concatenation, so no separator is added here.
        unzip.lpszDestination.SetText(noyau::dossierApplication() + destination);
        // Restauration : rien ne change dans les données tant que toute l'archive n'est pas extraite.
        unzip.Options |= noyau::TUnzipFile::ToutOuRienFlag;
    } else {
        unzip.lpszZipFile.SetText(archive);
        unzip.lpszDestination.SetText(destination);
    }
    unzip.lpszFileSpec.SetText(QStringLiteral("*.*"));
    // The path is read back from the engine because either branch may have set it.
    return executer(unzip, noyau::TUnzipFile::Extraire, unzip.lpszZipFile.texte(), issue);
}

bool CompresserDossier(const QString& nomParDefaut, const QString& dossier, const QString& commentaire,
                       noyau::IssueArchive* issue)
{
    if (commandeEnCours)
        return false;
    commandeEnCours = true;
    const auto finie = qScopeGuard([] { commandeEnCours = false; });

    const auto fenetre = ouvrirFenetre(QStringLiteral("Compresser..."));
    noyau::DemandeFichier& dialogue = fenetre->SaveDialog;
    dialogue.titre = QStringLiteral("Compresser...");
    dialogue.dossierInitial = QDir::currentPath();
    dialogue.nomFichier = nomParDefaut;
    dialogue.filtre = QStringLiteral("*.zip");
    dialogue.extensionParDefaut = QStringLiteral("zip");
    dialogue.confirmerEcrasement = true;
    rafraichir(*fenetre);
    const QString choisie = noyau::dialogues().choisirFichierAEnregistrer(dialogue);
    if (choisie.isEmpty())
        return false;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors form a stack, so each one set needs exactly one restore. Starting after the
    // dialog keeps the normal pointer while the user chooses a file.
    const auto curseur = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    noyau::TZipFile& zip = fenetre->ZipFile1;
    zip.lpszZipFile.SetText(choisie);
    zip.lpszItemList.SetText(QLatin1Char('"') + noyau::dossierApplication() + dossier + QStringLiteral("*.*\""));
    if (!commentaire.isEmpty())
        zip.lpszComment.SetText(commentaire);
    // Le dialogue a fait confirmer le remplacement : l'archive choisie est remplacée, pas complétée,
    // sans quoi elle ramènerait les fichiers supprimés depuis.
    zip.Options |= noyau::TZipFile::AddCommentFlag | noyau::TZipFile::NouvelleArchiveFlag;
    // Tested before the command runs, since afterwards a successful backup would make the file
    // exist in any case.
    if (issue)
        issue->archiveExistait = noyau::fichierExiste(choisie);
    // A named object, so it lives until the command has returned; a temporary would be destroyed
    // on this very line.
    const noyau::SauvegardeEnCours enCours(choisie);
    return executer(zip, noyau::TZipFile::Ajouter, choisie, issue);
}
