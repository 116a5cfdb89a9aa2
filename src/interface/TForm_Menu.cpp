#include "TForm_Menu.h"

#include "ui_TForm_Menu.h"

#include "ControlesDesReglages.h"
#include "Garde.h"
#include "HabillageTableauDeBord.h"
#include "MajOnLine.h"
#include "Polices.h"
#include "TFormDecompression.h"
#include "TFormMiseAJour.h"
#include "TForm_suppression_dossier.h"
#include "TTimer.h"

#include "noyau/archives/IssueArchive.h"
#include "noyau/archives/SauvegardeEnCours.h"
#include "noyau/commun/Erreur.h"
#include "noyau/commun/Minuterie.h"
#include "noyau/fichiers/InfoVersion.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/installation/InstallationMiseAJour.h"
#include "noyau/installation/VersionTemporaire.h"
#include "noyau/lancement/Lancement.h"
#include "noyau/maj/VerificationAuDemarrage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <optional>

using noyau::Boutons;
using noyau::TypeBoite;

namespace {

// Montre ce que rapporte une commande d'archive, s'il y a quelque chose à dire.
void annoncer(const noyau::AnnonceArchive& annonce)
{
    if (annonce.aDire)
        noyau::dialogues().message(annonce.type, noyau::Boutons::Ok, annonce.texte);
}

// Une boîte simple par fichier que le ménage n'a pu effacer, dans l'ordre.
void montrerFichiersRestes(const QList<noyau::EchecSuppression>& echecs)
{
    for (const noyau::EchecSuppression& echec : echecs)
        noyau::dialogues().message(TypeBoite::Simple, Boutons::Ok, echec.texte());
}

}  // namespace

TForm_Menu::TForm_Menu(QWidget* parent)
    : QWidget(parent),
      Timer_MiseAJourDisponible(new TTimer(1000, this)),
      TimerLancementServeurTomcatEnRetard(nullptr),
      ui(new Ui::TForm_Menu),
      m_lancement(Reglages, *this, this)
{
    TimerLancementServeurTomcatEnRetard = m_lancement.TimerLancementServeurTomcatEnRetard();
    ui->setupUi(this);
    interface::appliquerDisposition(this);
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QCoreApplication::applicationName());
    // Le cadre gris d'un pixel : le fond de la fenêtre autour de la zone cliente.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(palette);
    setAutoFillBackground(true);
    ui->Panel_MenuPrincipal->setColor(QColor(240, 240, 240));
    setFixedSize(645, 283);

    relier(ui->Button_Automatique, &QAbstractButton::clicked, &TForm_Menu::Button_AutomatiqueClick);
    relier(ui->Button_OptionsAvancees, &QAbstractButton::clicked, &TForm_Menu::Button_OptionsAvanceesClick);
    relier(ui->Button_Retour, &QAbstractButton::clicked, &TForm_Menu::Button_RetourClick);
    relier(ui->Button_QuitterLeMenu, &QAbstractButton::clicked, &TForm_Menu::Button_QuitterLeMenuClick);
    relier(ui->Image_Reduire, &TImage::clicked, &TForm_Menu::Image_ReduireClick);
    relier(ui->Panel_MenuPrincipal, &TPanel::MouseMove, &TForm_Menu::Panel_MenuPrincipalMouseMove);
    relier(ui->Panel_OptionsAvancees, &TPanel::MouseMove, &TForm_Menu::Panel_MenuPrincipalMouseMove);
    relier(ui->Image_FondKestran, &TImage::MouseMove, &TForm_Menu::Panel_MenuPrincipalMouseMove);
    relier(ui->Image_FondKestran2, &TImage::MouseMove, &TForm_Menu::Panel_MenuPrincipalMouseMove);
    relier(ui->PageControl, &QTabWidget::currentChanged, &TForm_Menu::PageControlChange);
    relier(ui->Label_MM_ActiverModeManuel, &TLabelTransparent::clicked, &TForm_Menu::Label_MM_ActiverModeManuelClick);
    relier(ui->Label_AO_Executer, &TLabelTransparent::clicked, &TForm_Menu::Label_AO_ExecuterClick);
    relier(ui->Label_AO_Reduire, &TLabelTransparent::clicked, &TForm_Menu::Label_AO_ReduireClick);
    relier(ui->Label_AO_AfficherLaFenetre, &TLabelTransparent::clicked, &TForm_Menu::Label_AO_AfficherLaFenetreClick);
    relier(ui->Label_AO_FemerAutomatiquement, &TLabelTransparent::clicked, &TForm_Menu::Label_AO_FemerAutomatiquementClick);
    relier(ui->CB_ActiverLeModeManuel, &QAbstractButton::clicked, &TForm_Menu::CB_ActiverLeModeManuelClick);
    relier(ui->CB_ExecuterIECommeNavigateur, &QAbstractButton::clicked, &TForm_Menu::CB_ActiverLeModeManuelClick);
    relier(ui->CB_AfficherFenetreServeurDansBarreDeTaches, &QAbstractButton::clicked, &TForm_Menu::AppliquerOptionsServeur);
    relier(ui->CB_FermerAutoFenetreServeurWeb, &QAbstractButton::clicked, &TForm_Menu::AppliquerOptionsServeur);
    relier(ui->Button_Configurer_Manuel, &QAbstractButton::clicked, &TForm_Menu::Button_Configurer_ManuelClick);
    relier(ui->Button_Lancer_Serveur_Manuel, &QAbstractButton::clicked, &TForm_Menu::Button_Lancer_Serveur_ManuelClick);
    relier(ui->Button_Lancer_Application, &QAbstractButton::clicked, &TForm_Menu::Button_Lancer_ApplicationClick);
    relier(ui->Button_AppliquerChangementServeurApache, &QAbstractButton::clicked,
           &TForm_Menu::Button_AppliquerChangementServeurApacheClick);
    relier(ui->RpnButton_Sauvegarder, &QAbstractButton::clicked, &TForm_Menu::RpnButton_SauvegarderClick);
    relier(ui->RpnButton_Restaurer, &QAbstractButton::clicked, &TForm_Menu::RpnButton_RestaurerClick);
    relier(TimerLancementServeurTomcatEnRetard, &noyau::Minuterie::OnTimer, &TForm_Menu::TimerLancementServeurTomcatEnRetardTimer);
    relier(ui->Button_VerificationMAJ, &QAbstractButton::clicked, &TForm_Menu::Button_VerificationMAJClick);
    relier(ui->Button_InstallerMAJ, &QAbstractButton::clicked, &TForm_Menu::Button_InstallerMAJClick);
    relier(Timer_MiseAJourDisponible, &TTimer::OnTimer, &TForm_Menu::Timer_MiseAJourDisponibleTimer);
    relier(ui->Label_NumeroVersionDisponible, &TLabelTransparent::clicked, &TForm_Menu::Label_NumeroVersionDisponibleClick);
    relier(ui->Image_MAJ_Disponible, &TImage::clicked, &TForm_Menu::Label_NumeroVersionDisponibleClick);
    // Liens de documentation et d'assistance ; l'icône fait comme son lien.
    relier(ui->Label_NoticeLanceur, &TLabelTransparent::clicked, &TForm_Menu::Label_NoticeLanceurClick);
    relier(ui->Image_PDF2, &TImage::clicked, &TForm_Menu::Label_NoticeLanceurClick);
    relier(ui->Label_NoticeLanceur, &TLabelTransparent::MouseEnter, &TForm_Menu::Label_NoticeLanceurMouseEnter);
    relier(ui->Label_NoticeLanceur, &TLabelTransparent::MouseLeave, &TForm_Menu::Label_NoticeLanceurMouseLeave);
    relier(ui->Label_Hotline_kestran, &TLabelTransparent::clicked, &TForm_Menu::Label_Hotline_kestranClick);
    relier(ui->Label_Hotline_kestran, &TLabelTransparent::MouseEnter, &TForm_Menu::Label_Hotline_kestranMouseEnter);
    relier(ui->Label_Hotline_kestran, &TLabelTransparent::MouseLeave, &TForm_Menu::Label_Hotline_kestranMouseLeave);

    // Une erreur échappée d'une étape de création les arrête ; la fenêtre s'ouvre quand même.
    interface::garder([this] { FormCreate(); });
}

TForm_Menu::~TForm_Menu() { delete ui; }

template <typename Emetteur, typename Signal>
void TForm_Menu::relier(Emetteur* emetteur, Signal signal, void (TForm_Menu::*gestionnaire)())
{
    connect(emetteur, signal, this, [this, gestionnaire] { interface::garder([&] { (this->*gestionnaire)(); }); });
}

// ---------------------------------------------------------------------------
// Création, premier affichage, fermeture

void TForm_Menu::FormCreate()
{
    MajOnLine = new TMajOnLine(this);
    ui->Panel_OptionsAvancees->setColor(QColor(237, 251, 254));
    ui->Button_Retour->setNormalColor(QColor(237, 251, 254));
    ui->Button_Retour->setHighlightedColor(QColor(167, 230, 247));
    // Densité logique de l'écran rapportée à 96 ppp : Qt met déjà toute la fenêtre à l'échelle de
    // l'écran (facteur 1) ; ce qu'il laisse au programme (sa mise à l'échelle coupée, ou arrondie),
    // l'habillage l'applique.
    FacteurEchelle = logicalDpiX() / 96.0;
    ui->Panel_OptionsAvancees->move(0, 0);
    Reglages.MettreAEchelle = true;
    if (noyau::fichierExiste(noyau::Reglages::fichier()))
        ChargerConfiguration();
    ui->PageControl->setCurrentWidget(ui->Tab_Automatique);
    noyau::InfoVersion infoVersion;
    noyau::LireInfoVersion(infoVersion);
    ui->Label_Version->setText(QStringLiteral("Tableau de bord - version ") + infoVersion.FileVersion);
    interface::ajusterTaille(ui->Label_Version);
    AppliquerOptionsServeur();
}

void TForm_Menu::showEvent(QShowEvent* evenement)
{
    QWidget::showEvent(evenement);
    if (m_premierAffichageFait)
        return;
    m_premierAffichageFait = true;
    // Les étapes de démarrage s'exécutent dès que la fenêtre est affichée.
    QTimer::singleShot(0, this, [this] { interface::garder([this] { FormShow(); }); });
}

void TForm_Menu::FormShow()
{
    ChangerFondComposants();
    // Les modules remplacés pendant que le tableau de bord tournait (lanceur.exe.ancien...).
    noyau::EffacerModulesMisDeCote();
    // Une restauration tuée en route est terminée ou annulée avant tout le reste.
    annoncer(noyau::reprendreRestauration(noyau::dossierApplication() + Reglages.CheminDesFichiersASauvegarder));
    noyau::SauvegardeEnCours::effacerTemporairesLaisses();
    if (noyau::InstallationMiseAJour::EnAttente()) {
        // Une installation abandonnée sur une erreur saute la suite du démarrage, après sa boîte.
        const bool terminee = interface::garder([this] { InstallationEnAttente(); });
        // Une installation qui échoue encore n'empêche pas d'annoncer une publication corrigée.
        if (noyau::InstallationMiseAJour::EnAttente())
            VerifierMAJAuDemarrage();
        if (!terminee)
            return;
    } else {
        VerifierMAJAuDemarrage();
    }
    if (!noyau::fichierExiste(noyau::Reglages::fichier())) {
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Le fichier de configuration 'config.ini' est introuvable! Contacter l'assistance."));
        // La fermeture fait aussitôt ses étapes ; le programme finit au retour dans la boucle.
        close();
    }
    SupprimerVersionTemporaire();
}

void TForm_Menu::ChangerFondComposants()
{
    interface::HabillerTableauDeBord({*this, *ui, Reglages.VersionInstallee, Reglages.MettreAEchelle, FacteurEchelle});
}

void TForm_Menu::InstallationEnAttente()
{
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                               QStringLiteral("L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont "
                                              "maintenant être installés."));
    // Une installation abandonnée sur une erreur saute aussi ce ménage et la suite du démarrage.
    Button_InstallerMAJClick();
    montrerFichiersRestes(noyau::InstallationMiseAJour::EffacerMarqueurs());
}

bool TForm_Menu::VerifierMAJAuDemarrage()
{
    RelireOptions();
    if (!Reglages.RechercheMAJAuto)
        return false;
    // En arrière-plan : le tableau de bord reste utilisable, l'annonce vient quand elle finit.
    if (!m_verification)
        m_verification = std::make_unique<noyau::VerificationEnArrierePlan>(
            [this](const noyau::AnnonceMiseAJour& annonce, std::exception_ptr erreur) {
                interface::garder([&] { AnnoncerMiseAJour(annonce, erreur); });
            });
    m_legendeVersion = ui->Label_Version->text();
    ui->Label_Version->setText(IndicationVerification);
    interface::ajusterTaille(ui->Label_Version);
    m_verification->lancer(MajOnLine->Service(), Reglages, this);
    return true;
}

void TForm_Menu::AnnoncerMiseAJour(const noyau::AnnonceMiseAJour& annonce, std::exception_ptr erreur)
{
    if (ui->Label_Version->text() == IndicationVerification) {
        ui->Label_Version->setText(m_legendeVersion);
        interface::ajusterTaille(ui->Label_Version);
    }
    if (erreur)
        std::rethrow_exception(erreur);
    if (!annonce.versionInstallee.isEmpty())
        Reglages.VersionInstallee = annonce.versionInstallee;
    VersionMiseAJourDisponible = annonce.version;
    NomMiseAJourDisponible = annonce.nom;
    if (annonce.disponible) {
        ui->Label_NumeroVersionDisponible->setText(NomMiseAJourDisponible + QStringLiteral(" disponible."));
        Timer_MiseAJourDisponible->setEnabled(true);
        ui->Label_NumeroVersionDisponible->setVisible(true);
        ui->Button_VerificationMAJ->setProperty("RechercheImmediate", 1);
    }
}

void TForm_Menu::SupprimerVersionTemporaire()
{
    const std::optional<noyau::VersionTemporaire> version = noyau::VersionTemporaire::detectee(Reglages);
    if (!version)
        return;
    // La suppression ne commence qu'une fois l'avis fermé.
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok, noyau::VersionTemporaire::avis());
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok, version->supprimer(Reglages));
}

// ---------------------------------------------------------------------------
// Installation des mises à jour téléchargées

void TForm_Menu::Button_InstallerMAJClick()
{
    // Seules les consoles lancées par les scripts du tableau de bord sont cherchées.
    if (noyau::consoleServeurOuverte()) {
        const noyau::Reponse reponse = noyau::dialogues().message(
            TypeBoite::Confirmation, Boutons::OuiNon,
            QStringLiteral("Le serveur Web est en cours d'exécution! Afin de poursuivre l'installation des mises à jour, "
                           "celui-ci doit-être arrêté. Voulez-vous poursuivre l'installation des mises à jour?"));
        if (reponse != noyau::Reponse::Oui)
            return;
        noyau::fermerConsoleServeur();
    }
    // Le journal dit ce qui est déjà fait d'une installation arrêtée en route.
    noyau::InstallationMiseAJour installation(Reglages);
    if (installation.VersionDejaEnregistree()) {
        // Arrêt pendant le ménage final : la version est enregistrée, il ne reste qu'à le finir.
        montrerFichiersRestes(installation.EffacerListes());
        return;
    }
    // Une étape en échec : ses boîtes d'erreur, dans l'ordre.
    const auto reussie = [&installation](bool etape) {
        if (!etape)
            for (const QString& texte : installation.Echecs())
                noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, texte);
        return etape;
    };
    if (!installation.ListesPresentes() || !reussie(installation.ListesAcceptees()) || !reussie(installation.ArchivesIntactes()))
        return;
    {
        TFormMiseAJour rapport(this);
        TForm_suppression_dossier attente(this);
        if (!reussie(installation.TraiterDossiers(rapport, attente)))
            return;
    }
    auto rapport = std::make_unique<TFormMiseAJour>(this);
    try {
        if (!reussie(installation.InstallerFichiers(*rapport)))
            return;
    } catch (const noyau::Erreur&) {
        // Installation abandonnée : le compte rendu reste affiché jusqu'à ce que l'utilisateur le ferme.
        rapport->setAttribute(Qt::WA_DeleteOnClose);
        rapport.release();
        throw;
    }
    rapport.reset();
    installation.EnregistrerVersion();
    montrerFichiersRestes(installation.EffacerListes());
    // Seulement une fois toute l'installation réussie : un échec a déjà dit le sien.
    if (installation.ProgrammeRemplace())
        noyau::dialogues().message(TypeBoite::Information, Boutons::Ok, noyau::NouvelleVersionAuProchainDemarrage);

    if (installation.Version() == QLatin1String("1.745") && !Reglages.MiseAjourURL) {
        noyau::dialogues().message(
            TypeBoite::Avertissement, Boutons::Ok,
            QStringLiteral("La version 1.745 de Ondrel est désormais installée. Le Tableau de Bord va se fermer "
                           "automatiquement. Relancez celui-ci puis recherchez et installez la dernière mise à jour "
                           "disponible de Ondrel (version 1.77)."));
        noyau::horloge().pomper();
        repaint();
        // Fermeture par le chemin habituel, au retour dans la boucle des messages.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    ui->Label_Version->setText(QStringLiteral("v ") + Reglages.VersionInstallee);
    interface::ajusterTaille(ui->Label_Version);
}

void TForm_Menu::OuvrirEcranMiseAJour()
{
    MajOnLine->setURLDeTelechargement(noyau::TrouverServeurMAJ(MajOnLine->Service(), Reglages));
    MajOnLine->setFichierEnLigne(Reglages.FichierEnLigne);
    MajOnLine->setNomLogiciel(Reglages.NomLogiciel);
    MajOnLine->setCheminLocal(Reglages.CheminLocal);
    MajOnLine->setNomDuFichierLog(Reglages.NomDuFichierLog);
    MajOnLine->setVersionLogiciel(Reglages.Version);
    MajOnLine->setVersionInstallee(Reglages.VersionInstallee);
    MajOnLine->AfficheFenetre(ui->Button_VerificationMAJ->property("RechercheImmediate").toInt());
    ui->Button_VerificationMAJ->setProperty("RechercheImmediate", 0);
}

void TForm_Menu::Button_VerificationMAJClick()
{
    if (ui->Button_VerificationMAJ->property("RechercheImmediate").toInt() != 1)
        ui->Button_VerificationMAJ->setProperty("RechercheImmediate", 0);
    OuvrirEcranMiseAJour();
}

void TForm_Menu::Timer_MiseAJourDisponibleTimer()
{
    ui->Image_MAJ_Disponible->setVisible(ui->Image_MAJ_Disponible->isHidden());
}

void TForm_Menu::Label_NumeroVersionDisponibleClick()
{
    const noyau::Reponse reponse = noyau::dialogues().message(
        TypeBoite::Confirmation, Boutons::OuiNon,
        QStringLiteral("Une nouvelle mise à jour pour votre logiciel est disponible. Il s'agit de ") + NomMiseAJourDisponible +
            QStringLiteral(". Voulez-vous accéder à l'écran de mise à jour ?"));
    if (reponse != noyau::Reponse::Oui)
        return;
    ui->Button_OptionsAvancees->click();
    ui->PageControl->setCurrentWidget(ui->Tab_MAJ);
    OuvrirEcranMiseAJour();
}

// La fenêtre reste ouverte, et répond, pendant les étapes de fermeture (pause de 3 s comprise) ;
// elle se ferme pour de bon quand elles sont finies. Toute source de fermeture passe par ici.
void TForm_Menu::closeEvent(QCloseEvent* evenement)
{
    if (!m_fermetureEnCours) {
        m_fermetureEnCours = true;
        FormClose();
    }
    if (m_fermetureFaite)
        evenement->accept();
    else
        evenement->ignore();
}

void TForm_Menu::FormClose()
{
    // Un échec de l'enregistrement n'empêche pas de fermer ce que le tableau de bord a lancé.
    interface::garder([this] {
        RelireOptions();
        EnregistrerConfiguration();
    });
    // Finies aussitôt, closeEvent accepte la fermeture ; finies plus tard, la fenêtre se referme.
    m_lancement.Fermer([this] {
        m_fermetureFaite = true;
        close();
    });
}

// ---------------------------------------------------------------------------
// Fichier de configuration

void TForm_Menu::ChargerConfiguration()
{
    Reglages.charger();
    interface::montrerReglages(*ui, Reglages);
    if (Reglages.ActiverLeModeManuel) {
        ui->Button_Automatique->setEnabled(false);
        ui->Button_Automatique->setText(CaptionModeAutomatiqueDesactive);
    }
}

bool TForm_Menu::EcrireConfiguration()
{
    RelireOptions();
    return Reglages.enregistrer();
}

void TForm_Menu::EnregistrerConfiguration()
{
    if (!noyau::fichierExiste(noyau::Reglages::fichier()))
        return;
    if (!EcrireConfiguration()) {
        const QString dossier = noyau::dossierApplication();
        noyau::dialogues().message(
            TypeBoite::Erreur, Boutons::Ok,
            QStringLiteral("L'enregistrement du fichier de configuration (config.ini) a échoué! Vérifiez que vous avez les droits en "
                           "écriture dans le dossier d'installation de l'application (") +
                dossier.left(qMax(0, dossier.size() - 6)) + QStringLiteral(")."));
    }
}

// ---------------------------------------------------------------------------
// Lancement automatique

void TForm_Menu::legende(const QString& texte)
{
    ui->Button_Automatique->setText(texte);
    ui->Button_Automatique->repaint();
}

QString TForm_Menu::legendeActuelle() const { return ui->Button_Automatique->text(); }

bool TForm_Menu::confirmer(const QString& question)
{
    return noyau::dialogues().message(TypeBoite::Confirmation, Boutons::OuiNon, question) == noyau::Reponse::Oui;
}

void TForm_Menu::avertir(TypeBoite type, const QString& texte) { noyau::dialogues().message(type, Boutons::Ok, texte); }

void TForm_Menu::RelireOptions() { interface::lireReglages(*ui, Reglages); }

void TForm_Menu::Button_AutomatiqueClick()
{
    // Pendant une séquence (ou la fermeture), un second clic ne lance rien.
    if (m_lancement.EnCours() || m_lancement.FermetureDemandee())
        return;
    // 1. Mise à jour disponible.
    if (Timer_MiseAJourDisponible->Enabled()) {
        Timer_MiseAJourDisponible->setEnabled(false);
        ui->Image_MAJ_Disponible->setVisible(true);
    }
    if (ui->Label_NumeroVersionDisponible->isVisible()) {
        const noyau::Reponse reponse = noyau::dialogues().message(
            TypeBoite::Confirmation, Boutons::OuiNon,
            QStringLiteral("Une nouvelle mise à jour pour votre logiciel est disponible. Il s'agit de ") + NomMiseAJourDisponible +
                QStringLiteral(". Voulez-vous accéder à l'écran de mise à jour ?"));
        if (reponse == noyau::Reponse::Oui) {
            ui->Button_OptionsAvancees->click();
            ui->PageControl->setCurrentWidget(ui->Tab_MAJ);
            OuvrirEcranMiseAJour();
            ui->Button_Automatique->setEnabled(true);
            ui->Button_Automatique->setText(CaptionDemarrer);
            return;
        }
    }
    RelireOptions();

    // 2 à 7 : ports, phases, attentes, lancement retardé armé, serveur Web attendu, navigateur ;
    // les étapes partent des minuteries de la séquence, qui appelle lancerApplication puis
    // sequenceTerminee.
    m_lancement.Demarrer();
}

// Appelée d'une minuterie de la séquence : sous la garde d'erreur, comme un gestionnaire.
void TForm_Menu::lancerApplication()
{
    interface::garder([this] { Button_Lancer_ApplicationClick(); });
}

// 8.
void TForm_Menu::sequenceTerminee()
{
    ui->Button_Automatique->setEnabled(true);
    ui->Button_Automatique->setText(CaptionDemarrer);
}

void TForm_Menu::TimerLancementServeurTomcatEnRetardTimer()
{
    RelireOptions();
    m_lancement.LancerServeurTomcat();
}

// ---------------------------------------------------------------------------
// Navigateur

void TForm_Menu::Button_Lancer_ApplicationClick()
{
    RelireOptions();
    if (m_lancement.OuvrirApplication() && Reglages.ReduitTableauDeBordAuLancementOndrel)
        showMinimized();
    MarquerProgression(ui->Button_Lancer_Application);
}

// ---------------------------------------------------------------------------
// Sauvegarde et restauration des données utilisateurs

void TForm_Menu::RpnButton_SauvegarderClick()
{
    noyau::IssueArchive issue;
    CompresserDossier(Reglages.NomDuFichierDeSauvegarde, Reglages.CheminDesFichiersASauvegarder, QString(), &issue);
    annoncer(noyau::annonceSauvegarde(issue));
}

void TForm_Menu::RpnButton_RestaurerClick()
{
    if (noyau::dialogues().message(TypeBoite::Avertissement, Boutons::OuiNon,
                                   QStringLiteral("Attention! Vous ne devez utiliser cette fonctionnalité que dans des cas bien "
                                                  "précis. Contactez le support technique du logiciel avant de poursuivre cette "
                                                  "opération de restauration. Voulez-vous poursuivre cette opération?")) !=
        noyau::Reponse::Oui)
        return;
    noyau::IssueArchive issue;
    DecompresserArchive(Reglages.NomDuFichierDeSauvegarde, Reglages.CheminDesFichiersASauvegarder, 1, &issue);
    annoncer(noyau::annonceRestauration(issue));
    noyau::oublierRestauration(noyau::dossierApplication() + Reglages.CheminDesFichiersASauvegarder);
}
