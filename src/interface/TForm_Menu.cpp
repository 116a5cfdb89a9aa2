#include "TForm_Menu.h"

#include "ui_TForm_Menu.h"

#include "Accessibilite.h"
#include "Garde.h"
#include "Habillage.h"
#include "HabillageTableauDeBord.h"
#include "MajOnLine.h"
#include "Polices.h"
#include "TFormDecompression.h"
#include "TFormMiseAJour.h"
#include "TForm_RechercheAutomatiqueMAJ.h"
#include "TForm_suppression_dossier.h"
#include "TTimer.h"

#include "noyau/lancement/AttenteServeur.h"
#include "noyau/commun/Attendre.h"
#include "noyau/lancement/ChangementDePorts.h"
#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/FichierPresent.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/InfoVersion.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/archives/IssueArchive.h"
#include "noyau/installation/JournalInstallation.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/SupprimerFichiers.h"
#include "noyau/installation/TraiterDossiers.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <stdexcept>

using noyau::Affichage;
using noyau::Boutons;
using noyau::GenreReglage;
using noyau::TypeBoite;

namespace {

const QString CaptionDemarrer = QStringLiteral("Démarrer");
const QString CaptionModeAutomatiqueDesactive = QStringLiteral("Mode automatique désactivé, voir \"Options avancées\"");

QString unOuZero(bool coche) { return coche ? QStringLiteral("1") : QStringLiteral("0"); }

// Échec d'écriture d'une clé, rattrapé par EnregistrerConfiguration.
class EcritureRefusee : public noyau::Erreur {
public:
    using noyau::Erreur::Erreur;
};

}  // namespace

TForm_Menu::TForm_Menu(QWidget* parent)
    : QWidget(parent),
      ui(new Ui::TForm_Menu),
      Timer_MiseAJourDisponible(new TTimer(1000, this)),
      TimerLancementServeurTomcatEnRetard(new TTimer(15000, this))
{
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
    relier(TimerLancementServeurTomcatEnRetard, &TTimer::OnTimer, &TForm_Menu::TimerLancementServeurTomcatEnRetardTimer);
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

QString TForm_Menu::FichierConfiguration() { return noyau::dossierApplication() + QStringLiteral("config.ini"); }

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
    MettreAEchelle = 1;
    if (noyau::fichierExiste(FichierConfiguration()))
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
    noyau::reprendreRestauration(noyau::dossierApplication() + Reglages.CheminDesFichiersASauvegarder);
    // Un journal d'installation signale aussi une installation arrêtée en route (son marqueur a pu
    // être installé et effacé avant l'arrêt).
    if (noyau::fichierExiste(noyau::dossierApplication() + QStringLiteral("Download\\AFaire.maj")) ||
        noyau::JournalInstallation::present(noyau::dossierApplication() + QStringLiteral("DOWNLOAD\\")))
        InstallationEnAttente();
    else
        VerifierMAJAuDemarrage();
    if (!noyau::fichierExiste(FichierConfiguration())) {
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Le fichier de configuration 'config.ini' est introuvable! Contacter l'assistance."));
        // La fermeture fait aussitôt ses étapes ; le programme finit au retour dans la boucle.
        close();
    }
    SupprimerVersionTemporaire();
}

void TForm_Menu::ChangerFondComposants() { interface::HabillerTableauDeBord(*this); }

void TForm_Menu::InstallationEnAttente()
{
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                               QStringLiteral("L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont "
                                              "maintenant être installés."));
    // Une installation abandonnée sur une erreur saute aussi ce ménage et la suite du démarrage.
    Button_InstallerMAJClick();
    noyau::SupprimerFichiers(noyau::dossierApplication(), QStringLiteral("*.maj"));
}

bool TForm_Menu::VerifierMAJAuDemarrage()
{
    if (!ui->CB_VerificationAutomatique->isChecked())
        return false;
    // Bornée dès le début : un serveur muet ne fige pas le tableau de bord au-delà de l'échéance.
    const noyau::MiseAJourEnLigne::Borne borne(MajOnLine->Service());
    // Fenêtre d'attente libérée à la fin, quelle que soit l'issue.
    const std::unique_ptr<TForm_RechercheAutomatiqueMAJ> attente = std::make_unique<TForm_RechercheAutomatiqueMAJ>(this);
    attente->show();
    attente->repaint();
    noyau::horloge().dormir(1500);

    const QString A = noyau::dossierApplication();
    const auto chercher = [this](const QString& base, const QString& nom, const QString& local) {
        return MajOnLine->TelechargerFichier(base, nom, local, QStringLiteral("-"), QStringLiteral("-"));
    };
    // Avec sa signature, quand les fichiers de mise à jour sont signés.
    const auto effacer = [](const QString& chemin) {
        QFile::remove(noyau::resoudre(chemin));
        QFile::remove(noyau::resoudre(chemin + QStringLiteral(".minisig")));
    };
    bool resultat = false;
    if (chercher(TrouverServeurMAJ(), QStringLiteral("URLMAJ.INI"), A + QStringLiteral("URLMAJ.INI"))) {
        resultat = true;
        const QString lien = noyau::lireLienServeur(A + QStringLiteral("URLMAJ.INI"));
        effacer(A + QStringLiteral("URLMAJ.INI"));
        if (chercher(lien, Reglages.FichierEnLigne, A + QStringLiteral("VERSION.INI"))) {
            const QString liste = noyau::lireDescriptionMaj(A + QStringLiteral("VERSION.INI")).fichiers;
            effacer(A + QStringLiteral("VERSION.INI"));
            // Le nom vient du serveur : la liste est gardée sous un nom fixe, pour qu'elle ne remplace
            // pas un fichier de l'application (config.ini...) ; un nom qui n'est pas simple n'est pas suivi.
            const QString copie = A + QStringLiteral("FICHIERS.INI");
            if (noyau::estNomDeFichierSimple(liste) && chercher(lien, liste, copie)) {
                const noyau::Profil ini(copie);
                VersionMiseAJourDisponible =
                    noyau::texteCourt(ini.lire(QStringLiteral("AFaire.maj"), QStringLiteral("Version"), QStringLiteral("0")));
                NomMiseAJourDisponible = noyau::texteCourt(
                    ini.lire(QStringLiteral("AFaireDebut.maj"), QStringLiteral("Denomination"), QStringLiteral("Aucune  information")));
                effacer(copie);
                Reglages.VersionInstallee = noyau::texteCourt(noyau::Profil(FichierConfiguration())
                                                                  .lire(QStringLiteral("VERSION"), QStringLiteral("VersionInstallee"),
                                                                        QStringLiteral("1.00")));
                if (noyau::versionPlusGrande(VersionMiseAJourDisponible, Reglages.VersionInstallee)) {
                    ui->Label_NumeroVersionDisponible->setText(NomMiseAJourDisponible + QStringLiteral(" disponible."));
                    Timer_MiseAJourDisponible->setEnabled(true);
                    ui->Label_NumeroVersionDisponible->setVisible(true);
                    ui->Button_VerificationMAJ->setProperty("RechercheImmediate", 1);
                }
            }
        }
    }
    attente->hide();
    return resultat;
}

void TForm_Menu::SupprimerVersionTemporaire()
{
    if (SUPPRIMERDOSSIER != 1)
        return;
    const QString lecteur = noyau::texteCourt(noyau::lecteurDuProgramme());
    if (lecteur == noyau::lecteurSysteme())
        return;
    // Un nom vide ou qui n'est pas simple viserait la clé entière, ou ailleurs : l'étape est sautée.
    if (!noyau::estNomDeFichierSimple(Reglages.DossierSUPPRIMER) || !noyau::estNomDeFichierSimple(Reglages.FichierSUPPRIMER))
        return;
    const QString dossier = noyau::texteCourt(lecteur + QLatin1Char('\\') + Reglages.DossierSUPPRIMER);
    const QString lanceur = noyau::texteCourt(lecteur + QLatin1Char('\\') + Reglages.FichierSUPPRIMER);
    if (!noyau::dossierExiste(dossier))
        return;
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                               QStringLiteral("Une version temporaire du logiciel a été détectée sur votre clé. Elle est inutile "
                                              "et va être supprimée. Votre version principale ne sera pas effacée. Veuillez "
                                              "cliquer sur [Ok] afin de procéder à sa suppression."));
    if (noyau::fichierExiste(lanceur))
        QFile::remove(noyau::resoudre(lanceur));
    if (EffacerDossier(dossier)) {
        noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                                   QStringLiteral("La suppression de la version temporaire est terminée ! Poursuite du "
                                                  "chargement du tableau de bord."));
        SUPPRIMERDOSSIER = 0;
    } else {
        noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                                   QStringLiteral("La suppression de la version temporaire ne s'est pas terminée normalement ! "
                                                  "Le tableau de bord essaiera lors de son prochain lancement !"));
        SUPPRIMERDOSSIER = 1;
    }
}

bool TForm_Menu::EffacerDossier(const QString& chemin) { return noyau::effacerDossier(chemin); }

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
        FermerConsoleServeur();
    }
    const QString telechargement = noyau::dossierApplication() + QStringLiteral("DOWNLOAD\\");
    // Le journal dit ce qui est déjà fait d'une installation arrêtée en route.
    noyau::JournalInstallation journal(telechargement);
    if (journal.versionEnregistree()) {
        // Arrêt pendant le ménage final : la version est enregistrée, il ne reste qu'à le finir.
        effacerListesEtJournal(journal);
        return;
    }
    if (!noyau::FichierPresent(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"))) {
        journal.supprimer();  // sans liste, il n'y a rien à reprendre
        return;
    }
    // Des listes que l'éditeur n'a pas signées ne sont pas installées : elles partent avec le marqueur,
    // pour que le refus ne revienne pas à chaque démarrage.
    // La publication gardée avec elles les lie à une version plus récente que celle installée.
    const QString refus = noyau::refusDesListesSignees(telechargement, Reglages.FichierEnLigne, Reglages.VersionInstallee);
    if (!refus.isEmpty()) {
        for (const QString& nom : {QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI"), QStringLiteral("AFaire.maj"),
                                   QStringLiteral("SELECTION.INI"), Reglages.FichierEnLigne}) {
            if (!noyau::estNomDeFichierSimple(nom))
                continue;
            QFile::remove(noyau::resoudre(telechargement + nom));
            QFile::remove(noyau::resoudre(telechargement + nom + QStringLiteral(".minisig")));
        }
        journal.supprimer();
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, refus);
        return;
    }
    // Lue avant les étapes ; la liste reste jusqu'à ce que la version soit enregistrée.
    const QString version = noyau::texteCourt(
        noyau::Profil(noyau::dossierApplication() + QStringLiteral("\\DOWNLOAD\\FICHIERS.INI"))
            .lire(QStringLiteral("AFaire.maj"), QStringLiteral("Version"), QString()));
    journal.commencer({QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI")});

    bool dossiersTraites = false;
    {
        TFormMiseAJour rapport(this);
        TForm_suppression_dossier attente(this);
        dossiersTraites =
            noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente, &journal);
    }
    if (!dossiersTraites) {
        journal.noterEchec();
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Une erreur est survenue lors de la tentative de modification de "
                                                  "dossiers/suppression de fichiers. La mise à jour a échouée!"));
        return;
    }

    auto rapport = std::make_unique<TFormMiseAJour>(this);
    bool fichiersInstalles = false;
    try {
        fichiersInstalles = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), *rapport,
                                                     ExtraireMiseAJour, &journal);
    } catch (const noyau::Erreur&) {
        // Installation abandonnée : le compte rendu reste affiché jusqu'à ce que l'utilisateur le ferme.
        rapport->setAttribute(Qt::WA_DeleteOnClose);
        rapport.release();
        journal.noterEchec();
        throw;
    }
    rapport.reset();
    if (!fichiersInstalles) {
        journal.noterEchec();
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Une erreur est survenue lors de la tentative de modification de fichiers. "
                                                  "La mise à jour a échouée!"));
        return;
    }

    // Les fichiers installés sont sur le disque avant la version qui les annonce.
    journal.valider();
    // Sans version dans la liste, la version installée reste : « Non trouvée » bloquerait toute annonce.
    if (version.isEmpty()) {
        Reglages.VersionInstallee = noyau::texteCourt(noyau::Profil(FichierConfiguration())
                                                          .lire(QStringLiteral("VERSION"), QStringLiteral("VersionInstallee"),
                                                                QStringLiteral("1.00")));
    } else {
        noyau::Profil configuration(FichierConfiguration());
        if (!configuration.ecrire(QStringLiteral("VERSION"), QStringLiteral("VersionInstallee"), version))
            throw noyau::Erreur(QStringLiteral("Impossible d'écrire dans ") + FichierConfiguration());
        Reglages.VersionInstallee = version;
    }
    // Les listes restent jusqu'ici : un arrêt avant cette ligne refait la fin avec la même version.
    journal.noterVersion();
    effacerListesEtJournal(journal);

    if (version == QLatin1String("1.745") && Reglages.MiseAjourURL == QLatin1String("0")) {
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

void TForm_Menu::effacerListesEtJournal(noyau::JournalInstallation& journal)
{
    noyau::SupprimerFichiers(noyau::dossierApplication() + QStringLiteral("\\DOWNLOAD"), QStringLiteral("*.ini"));
    // Les signatures des listes partent avec elles.
    noyau::SupprimerFichiers(noyau::dossierApplication() + QStringLiteral("\\DOWNLOAD"), QStringLiteral("*.ini.minisig"));
    journal.supprimer();
}

void TForm_Menu::OuvrirEcranMiseAJour()
{
    MajOnLine->setURLDeTelechargement(TrouverServeurMAJ());
    MajOnLine->setFichierEnLigne(Reglages.FichierEnLigne);
    MajOnLine->setNomLogiciel(Reglages.NomLogiciel);
    MajOnLine->setCheminLocal(Reglages.CheminLocal);
    MajOnLine->setNomDuFichierLog(Reglages.NomDuFichierLog);
    MajOnLine->setVersionLogiciel(Reglages.Version);
    MajOnLine->setVersionInstallee(Reglages.VersionInstallee);
    MajOnLine->setNomFichierMotifPlein(QString());
    MajOnLine->setNomFichierMotifPleinPetit(QString());
    MajOnLine->AfficheFenetre(ui->Button_VerificationMAJ->property("RechercheImmediate").toInt());
    ui->Button_VerificationMAJ->setProperty("RechercheImmediate", 0);
}

QString TForm_Menu::TrouverServeurMAJ()
{
    const QString local = noyau::dossierApplication() + QStringLiteral("URLMAJ.INI");
    // Un refus de signature vu ici est celui que la recherche montrera si aucun serveur ne répond.
    MajOnLine->Service().oublierRefus();
    for (const QString& base : {Reglages.URLDeTelechargement1, Reglages.URLDeTelechargement2})
        if (MajOnLine->TelechargerFichier(base, QStringLiteral("URLMAJ.INI"), local, QStringLiteral("-"), QStringLiteral("-")))
            return base;
    return QStringLiteral("Pas de resultat");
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

void TForm_Menu::closeEvent(QCloseEvent* evenement)
{
    if (!m_fermetureFaite) {
        m_fermetureFaite = true;
        interface::garder([this] { FormClose(); });
    }
    evenement->accept();
}

void TForm_Menu::FormClose()
{
    EnregistrerConfiguration();
    if (ui->CB_FermerAutoFenetreServeurWeb->isChecked()) {
        FermerConsoleServeur();
        noyau::horloge().dormir(3000);
        FermerConsoleServeur();
    }
    if (Reglages.EffacementSessionsAuDemarrageApache == QLatin1String("1")) {
        const QString dossier = noyau::dossierApplication() + Reglages.SessionDossier;
        if (noyau::dossierExiste(dossier))
            noyau::SupprimerFichiers(dossier, QStringLiteral("sess_*"));
        else
            noyau::dialogues().message(TypeBoite::Avertissement, Boutons::Ok,
                                       QStringLiteral("Le dossier d'enregistrement des sessions de travail \"") + noyau::dossierApplication() +
                                           Reglages.SessionDossier +
                                           QStringLiteral("\" est introuvable! Veuillez vérifier la présence de ce dossier."));
    }
}

void TForm_Menu::FermerConsoleServeur()
{
    // Seules les consoles lancées par nos scripts de serveur sont retenues, donc fermées.
    noyau::fermerConsoleServeur();
}

// ---------------------------------------------------------------------------
// Fichier de configuration

// Case ou zone d'édition nommée par la table des réglages.
template <typename T>
T* TForm_Menu::controle(const char* nom) const
{
    T* c = findChild<T*>(QLatin1String(nom));
    if (!c)
        throw std::logic_error(std::string("Contrôle de réglage introuvable : ") + nom);
    return c;
}

void TForm_Menu::ChargerConfiguration()
{
    const QStringList valeurs = noyau::lireConfiguration(noyau::Profil(FichierConfiguration()));
    const std::span<const noyau::Reglage> table = noyau::tableReglages();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const noyau::Reglage& reglage = table[i];
        const QString& valeur = valeurs[qsizetype(i)];
        switch (reglage.genre) {
        case GenreReglage::CaseSaufZero:
        case GenreReglage::CaseSiUn: {
            // Lecture d'une option dans sa case, sans déclencher son gestionnaire de clic.
            QCheckBox* cb = controle<QCheckBox>(reglage.controle);
            const QSignalBlocker detache(cb);
            cb->setChecked(noyau::estCochee(reglage, valeur));
            break;
        }
        case GenreReglage::Edition: controle<QLineEdit>(reglage.controle)->setText(valeur); break;
        case GenreReglage::TexteCourt: Reglages.*reglage.texte = valeur; break;
        case GenreReglage::Drapeau: this->*reglage.drapeau = noyau::valeurDrapeau(valeur); break;
        }
    }
    if (ui->CB_ActiverLeModeManuel->isChecked()) {
        ui->Button_Automatique->setEnabled(false);
        ui->Button_Automatique->setText(CaptionModeAutomatiqueDesactive);
    }
}

void TForm_Menu::EcrireConfiguration()
{
    QStringList valeurs;
    for (const noyau::Reglage& reglage : noyau::tableReglages()) {
        switch (reglage.genre) {
        case GenreReglage::CaseSaufZero:
        case GenreReglage::CaseSiUn: valeurs << unOuZero(controle<QCheckBox>(reglage.controle)->isChecked()); break;
        case GenreReglage::Edition: valeurs << controle<QLineEdit>(reglage.controle)->text(); break;
        case GenreReglage::TexteCourt: valeurs << Reglages.*reglage.texte; break;
        case GenreReglage::Drapeau: valeurs << QString::number(this->*reglage.drapeau); break;
        }
    }
    noyau::Profil ini(FichierConfiguration());
    QString refusee;
    if (!noyau::ecrireConfiguration(ini, valeurs, &refusee))
        throw EcritureRefusee(refusee);
}

void TForm_Menu::EnregistrerConfiguration()
{
    if (!noyau::fichierExiste(FichierConfiguration()))
        return;
    try {
        EcrireConfiguration();
    } catch (const EcritureRefusee&) {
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

bool TForm_Menu::ExecuterScript(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus)
{
    if (noyau::lancerFichier(chemin, affichage, consoleServeur, processus) == noyau::ResultatLancement::Lance)
        return true;
    noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok, QStringLiteral("Impossible de trouver : \"") + chemin + QStringLiteral("\"!"));
    return false;
}

Affichage TForm_Menu::ModeFenetreServeurWeb() const
{
    return ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked() ? Affichage::Minimise : Affichage::Cache;
}

Affichage TForm_Menu::ModeFenetreServeurTomcat() const
{
    return ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked() ? Affichage::Minimise : Affichage::Normal;
}

bool TForm_Menu::PortsDesServeursLibres(bool avecServeurImpression)
{
    // Les ports en vigueur sont ceux du dernier enregistrement, comme pour un changement de port.
    const noyau::PortsEnVigueur ports = noyau::portsEnVigueur(FichierConfiguration());
    QList<noyau::PortServeur> aVerifier{{QStringLiteral("serveur Web"), ports.web}};
    if (avecServeurImpression && Reglages.PresenceServeurTomcat == QLatin1String("1"))
        aVerifier.append({QStringLiteral("serveur d'impression"), ports.impression});
    QList<std::int64_t> occupants;
    const bool poursuivre = noyau::confirmerPortsLibres(aVerifier, noyau::ActionSurLesPorts::Lancement, &occupants);
    m_occupantPortWeb = occupants.value(0);
    m_occupantPortImpression = occupants.value(1);
    return poursuivre;
}

void TForm_Menu::AttendreServeurWeb()
{
    const noyau::ServeurAttendu serveur{QStringLiteral("serveur Web"),
                                        noyau::portsEnVigueur(FichierConfiguration()).web,
                                        QStringLiteral("_apache_alone_start.bat"),
                                        m_scriptServeurWeb,
                                        m_occupantPortWeb,
                                        Reglages.LogServeurWeb,
                                        QStringLiteral("Le navigateur s'ouvre malgré tout.")};
    noyau::attendreServeur(serveur, [this](const QString& texte) { MontrerAttente(texte); });
}

void TForm_Menu::AttendreServeurImpression()
{
    if (Reglages.PresenceServeurTomcat != QLatin1String("1"))
        return;
    const noyau::ServeurAttendu serveur{QStringLiteral("serveur d'impression"),
                                        noyau::portsEnVigueur(FichierConfiguration()).impression,
                                        QStringLiteral("_apache_alone_tomcat_start.bat"),
                                        m_scriptServeurImpression,
                                        m_occupantPortImpression,
                                        QString(),
                                        QString()};
    // La légende de « Démarrer » n'annonce l'attente que pendant celle-ci.
    const QString legende = ui->Button_Automatique->text();
    noyau::attendreServeur(serveur, [this](const QString& texte) { MontrerAttente(texte); });
    ui->Button_Automatique->setText(legende);
}

void TForm_Menu::MontrerAttente(const QString& texte)
{
    ui->Button_Automatique->setText(texte);
    ui->Button_Automatique->repaint();
}

void TForm_Menu::Button_AutomatiqueClick()
{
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

    // Un port des serveurs déjà pris est nommé avant tout lancement ; « Non » n'en fait aucun.
    if (!PortsDesServeursLibres(true))
        return;

    // 2. Phase 1 : configuration du serveur.
    ui->Button_Automatique->setText(QStringLiteral("Configuration du serveur, patientez..."));
    ui->Button_Automatique->repaint();
    noyau::Attendre(1);
    if (!ExecuterScript(noyau::dossierApplication() + QStringLiteral("_apache_alone_setup.bat"), Affichage::Defaut, false)) {
        ui->Button_Automatique->setText(
            QStringLiteral("Erreur de configuration du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
        return;
    }

    // Attente entre deux phases, sautée pour un texte qui ne dépasse pas « 0 » (vide, « 0 », « -1 »...).
    const auto attendreEntrePhases = [this](const QString& delai, const QString& legende) {
        if (QString::compare(delai, QStringLiteral("0"), Qt::CaseSensitive) > 0) {
            ui->Button_Automatique->setText(legende);
            ui->Button_Automatique->repaint();
            noyau::Attendre(noyau::enEntier(delai));
        }
    };

    // 3. Attente entre les phases 1 et 2.
    attendreEntrePhases(ui->E_EntreEtape1et2->text(), QStringLiteral("Exécution du serveur, patientez..."));

    // 4. Phase 2 : serveurs.
    if (!LancerServeurs()) {
        ui->Button_Automatique->setText(
            QStringLiteral("Erreur de lancement du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
        return;
    }

    // 5. Attente entre les phases 2 et 3.
    attendreEntrePhases(ui->E_EntreEtape2et3->text(), QStringLiteral("Exécution du navigateur, patientez..."));

    // 6. Lancement retardé du serveur d'impression, armé à chaque fois.
    const int secondes = noyau::enEntier(ui->E_LancementduServeurEnRetard->text());
    TimerLancementServeurTomcatEnRetard->setInterval(secondes * 1000);
    TimerLancementServeurTomcatEnRetard->setEnabled(true);

    // 7. Phase 3 : navigateur, une fois que le serveur Web répond (sinon une boîte dit pourquoi).
    AttendreServeurWeb();
    Button_Lancer_ApplicationClick();

    // 8.
    ui->Button_Automatique->setEnabled(true);
    ui->Button_Automatique->setText(CaptionDemarrer);
}

bool TForm_Menu::LancerServeurs()
{
    bool resultat = true;
    if (!ExecuterScript(noyau::dossierApplication() + QStringLiteral("_apache_alone_start.bat"), ModeFenetreServeurWeb(), true,
                        &m_scriptServeurWeb))
        resultat = false;
    if (!ui->CB_LancementServeurTomcatEnRetard->isChecked() && !LancerServeurTomcat())
        resultat = false;
    return resultat;
}

bool TForm_Menu::LancerServeurTomcat()
{
    return ExecuterScript(noyau::dossierApplication() + QStringLiteral("_apache_alone_tomcat_start.bat"), ModeFenetreServeurTomcat(), true,
                          &m_scriptServeurImpression);
}

void TForm_Menu::TimerLancementServeurTomcatEnRetardTimer()
{
    TimerLancementServeurTomcatEnRetard->setEnabled(false);
    if (!LancerServeurTomcat())
        ui->Button_Automatique->setText(QStringLiteral("Erreur de lancement du serveur Tomcat!"));
    else
        AttendreServeurImpression();
}

// ---------------------------------------------------------------------------
// Navigateur

void TForm_Menu::Button_Lancer_ApplicationClick()
{
    QString adresse = ui->Edit_Lancer->text();
    if (ui->CB_http_127_0_0_1->isChecked()) {
        const qsizetype position = adresse.indexOf(QLatin1String("localhost"), 0, Qt::CaseInsensitive);
        if (position >= 0)
            adresse.replace(position, 9, QStringLiteral("127.0.0.1"));
    }
    if (ui->CB_ExecuterIECommeNavigateur->isChecked()) {
        const noyau::ResultatLancement resultat = noyau::ouvrir(QStringLiteral("iexplore.exe"), adresse);
        if (resultat == noyau::ResultatLancement::Lance && ui->CB_ReduitTableauDeBordAuLancementOndrel->isChecked())
            showMinimized();
    } else {
        // Sans navigateur, une boîte donne l'adresse à ouvrir soi-même.
        noyau::ouvrirDansLeNavigateur(adresse);
    }
    MarquerProgression(ui->Button_Lancer_Application);
}

// ---------------------------------------------------------------------------
// Mode manuel

void TForm_Menu::MarquerProgression(QAbstractButton* boutonEnGras)
{
    for (QAbstractButton* bouton : {static_cast<QAbstractButton*>(ui->Button_Configurer_Manuel),
                                    static_cast<QAbstractButton*>(ui->Button_Lancer_Serveur_Manuel),
                                    static_cast<QAbstractButton*>(ui->Button_Lancer_Application)})
        interface::mettreEnGras(bouton, bouton == boutonEnGras);
}

void TForm_Menu::CB_ActiverLeModeManuelClick()
{
    if (ui->CB_ActiverLeModeManuel->isChecked())
        RB_ManuelClick();
    else {
        RB_AutomatiqueClick();
        ui->Button_Automatique->setText(CaptionDemarrer);
    }
}

void TForm_Menu::RB_ManuelClick()
{
    ui->Button_Configurer_Manuel->setEnabled(true);
    ui->Button_Lancer_Serveur_Manuel->setEnabled(true);
    ui->Button_Lancer_Application->setEnabled(true);
    ui->Button_AppliquerChangementServeurApache->setEnabled(true);
    ui->Button_Automatique->setEnabled(false);
    ui->Button_Automatique->setText(CaptionModeAutomatiqueDesactive);
    ui->Edit_Configurer->setEnabled(true);
    ui->Edit_Lancer->setEnabled(false);
    ui->Edit_LancerLeServeur->setEnabled(true);
    ui->Edit_PortServeurApache->setEnabled(true);
    ui->Edit_PortServeurTomcat->setEnabled(true);
}

void TForm_Menu::RB_AutomatiqueClick()
{
    ui->Button_Configurer_Manuel->setEnabled(false);
    ui->Button_Lancer_Serveur_Manuel->setEnabled(false);
    ui->Button_Lancer_Application->setEnabled(false);
    ui->Button_AppliquerChangementServeurApache->setEnabled(false);
    ui->Button_Automatique->setEnabled(true);
    ui->Edit_Configurer->setEnabled(false);
    ui->Edit_Lancer->setEnabled(false);
    ui->Edit_LancerLeServeur->setEnabled(false);
    ui->Edit_PortServeurApache->setEnabled(false);
    ui->Edit_PortServeurTomcat->setEnabled(false);
}

void TForm_Menu::Button_Configurer_ManuelClick()
{
    ExecuterScript(noyau::dossierApplication() + ui->Edit_Configurer->text(), Affichage::Defaut, false);
    MarquerProgression(ui->Button_Configurer_Manuel);
}

void TForm_Menu::Button_Lancer_Serveur_ManuelClick()
{
    // Cette phase ne lance que le serveur Web : seul son port est vérifié.
    if (!PortsDesServeursLibres(false))
        return;
    ExecuterScript(noyau::dossierApplication() + QStringLiteral("_apache_alone_start_pause.bat"), Affichage::Defaut, true);
    MarquerProgression(ui->Button_Lancer_Serveur_Manuel);
    interface::mettreEnGras(ui->Button_AppliquerChangementServeurApache, false);
}

// ---------------------------------------------------------------------------
// Options de la fenêtre du serveur

void TForm_Menu::AppliquerOptionsServeur()
{
    if (!ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked()) {
        const QSignalBlocker detache(ui->CB_FermerAutoFenetreServeurWeb);
        ui->CB_FermerAutoFenetreServeurWeb->setChecked(true);
        ui->CB_FermerAutoFenetreServeurWeb->setEnabled(false);
    } else {
        ui->CB_FermerAutoFenetreServeurWeb->setEnabled(true);
    }
    if (Reglages.PresenceServeurTomcat == QLatin1String("1")) {
        for (QWidget* controle : {static_cast<QWidget*>(ui->Label_Ports), static_cast<QWidget*>(ui->Label_PortDuServeurApache),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurTomcat),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurApachePort),
                                  static_cast<QWidget*>(ui->Label_PortDuServeurTomcatPort),
                                  static_cast<QWidget*>(ui->Edit_PortServeurApache), static_cast<QWidget*>(ui->Edit_PortServeurTomcat),
                                  static_cast<QWidget*>(ui->Button_AppliquerChangementServeurApache)})
            controle->setVisible(true);
    }
}

// ---------------------------------------------------------------------------
// Changement des ports

void TForm_Menu::Button_AppliquerChangementServeurApacheClick()
{
    const QString A = noyau::dossierApplication();
    noyau::ChangementDePorts changement;
    changement.cheminModele = A + QStringLiteral("/conf/httpd.conf.tpl");
    // Les anciens ports sont ceux du dernier enregistrement des réglages.
    const noyau::PortsEnVigueur anciens = noyau::portsEnVigueur(FichierConfiguration());
    changement.ancienPortWeb = anciens.web;
    changement.ancienPortTomcat = anciens.impression;
    changement.nouveauPortWeb = ui->Edit_PortServeurApache->text();
    changement.nouveauPortTomcat = ui->Edit_PortServeurTomcat->text();
    // Un nouveau port déjà pris est nommé avant tout changement ; un port inchangé n'est pas vérifié.
    QList<noyau::PortServeur> nouveaux;
    if (changement.nouveauPortWeb != changement.ancienPortWeb)
        nouveaux.append({QStringLiteral("serveur Web"), changement.nouveauPortWeb});
    if (changement.nouveauPortTomcat != changement.ancienPortTomcat)
        nouveaux.append({QStringLiteral("serveur d'impression"), changement.nouveauPortTomcat});
    if (!noyau::confirmerPortsLibres(nouveaux, noyau::ActionSurLesPorts::ChangementDePort))
        return;
    changement.cheminFichierPort = A + Reglages.CheminAccesAuFichierConfig + Reglages.NomFichierPortTomcat;
    changement.cheminConfigurationTomcat = A + Reglages.CheminAccesAuFichierConfigTomcat + Reglages.NomFichierConfigurationPortDeTomcat;
    ui->Edit_Lancer->setText(noyau::changerPorts(changement, ui->Edit_Lancer->text()));
    EnregistrerConfiguration();
}

// ---------------------------------------------------------------------------
// Sauvegarde et restauration des données utilisateurs

void TForm_Menu::RpnButton_SauvegarderClick()
{
    noyau::IssueArchive issue;
    CompresserDossier(Reglages.NomDuFichierDeSauvegarde, Reglages.CheminDesFichiersASauvegarder, QString(), &issue);
    noyau::annoncerSauvegarde(issue);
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
    noyau::annoncerRestauration(issue, noyau::dossierApplication() + Reglages.CheminDesFichiersASauvegarder);
}

// ---------------------------------------------------------------------------
// Commandes de la fenêtre

void TForm_Menu::Button_OptionsAvanceesClick()
{
    ui->Panel_OptionsAvancees->setVisible(true);
    ui->Panel_OptionsAvancees->raise();
    interface::signalerCouverture(ui->Panel_MenuPrincipal);
    // Le clavier suit le panneau affiché.
    ui->PageControl->setFocus(Qt::OtherFocusReason);
    if (ui->CB_ActiverLeModeManuel->isChecked())
        RB_ManuelClick();
    else
        RB_AutomatiqueClick();
}

void TForm_Menu::Button_RetourClick()
{
    ui->Panel_OptionsAvancees->setVisible(false);
    interface::signalerCouverture(ui->Panel_MenuPrincipal);
    ui->Button_OptionsAvancees->setFocus(Qt::OtherFocusReason);
}

// Le panneau principal reste visible sous celui des options (l'état visible de ses contrôles compte
// ailleurs) : Tab saute ses contrôles tant qu'il est couvert.
bool TForm_Menu::focusNextPrevChild(bool suivant)
{
    const bool couvert = ui->Panel_OptionsAvancees->isVisible();
    QWidget* depart = focusWidget() ? focusWidget() : this;
    for (QWidget* w = suivant ? depart->nextInFocusChain() : depart->previousInFocusChain(); w != depart;
         w = suivant ? w->nextInFocusChain() : w->previousInFocusChain()) {
        const bool atteignable = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled()
                                 && isAncestorOf(w) && !(couvert && ui->Panel_MenuPrincipal->isAncestorOf(w));
        if (atteignable) {
            w->setFocus(suivant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

void TForm_Menu::keyPressEvent(QKeyEvent* evenement)
{
    if (evenement->key() == Qt::Key_Escape && ui->Panel_OptionsAvancees->isVisible())
        ui->Button_Retour->click();
    else
        QWidget::keyPressEvent(evenement);
}

void TForm_Menu::Button_QuitterLeMenuClick() { close(); }

void TForm_Menu::Image_ReduireClick() { showMinimized(); }

void TForm_Menu::Panel_MenuPrincipalMouseMove()
{
    // Glisser la fenêtre sans bordure : le système la déplace tant que le bouton reste enfoncé.
    if (QWindow* fenetre = windowHandle())
        fenetre->startSystemMove();
}

void TForm_Menu::PageControlChange() { ui->PageControl->tabBar()->update(); }

void TForm_Menu::Label_MM_ActiverModeManuelClick()
{
    ui->CB_ActiverLeModeManuel->setChecked(!ui->CB_ActiverLeModeManuel->isChecked());
    CB_ActiverLeModeManuelClick();
}

void TForm_Menu::Label_AO_ExecuterClick()
{
    ui->CB_ExecuterIECommeNavigateur->setChecked(!ui->CB_ExecuterIECommeNavigateur->isChecked());
    CB_ActiverLeModeManuelClick();
}

void TForm_Menu::Label_AO_ReduireClick()
{
    ui->CB_ReduitTableauDeBordAuLancementOndrel->setChecked(!ui->CB_ReduitTableauDeBordAuLancementOndrel->isChecked());
}

void TForm_Menu::Label_AO_AfficherLaFenetreClick()
{
    ui->CB_AfficherFenetreServeurDansBarreDeTaches->setChecked(!ui->CB_AfficherFenetreServeurDansBarreDeTaches->isChecked());
    AppliquerOptionsServeur();
}

void TForm_Menu::Label_AO_FemerAutomatiquementClick()
{
    ui->CB_FermerAutoFenetreServeurWeb->setChecked(!ui->CB_FermerAutoFenetreServeurWeb->isChecked());
    AppliquerOptionsServeur();
}

// ---------------------------------------------------------------------------
// Liens de documentation et d'assistance

void TForm_Menu::Label_NoticeLanceurClick()
{
    const QString chemin = noyau::dossierApplication() + QStringLiteral("lanceur.pdf");
    if (noyau::lancerFichier(chemin) != noyau::ResultatLancement::Lance)
        noyau::dialogues().message(TypeBoite::Erreur, Boutons::Ok,
                                   QStringLiteral("Impossible de trouver le fichier : \"") + chemin + QStringLiteral("\"!"));
}

void TForm_Menu::Label_Hotline_kestranClick()
{
    noyau::dialogues().message(TypeBoite::Information, Boutons::Ok,
                               QStringLiteral("Vous allez être redirigé vers la page Internet \"Contactez-nous\"! Vous devez "
                                              "disposer maintenant d'une connexion à Internet fonctionnelle!"));
    // L'avis est donné avant : un échec de l'ouverture n'est pas signalé.
    noyau::ouvrir(QStringLiteral("https://" ONDREL_HOTE_ASSISTANCE "/app/contact.html"));
}

void TForm_Menu::Label_NoticeLanceurMouseEnter() { interface::changerCouleurTexte(ui->Label_NoticeLanceur, QColor(255, 0, 0)); }

void TForm_Menu::Label_NoticeLanceurMouseLeave() { interface::changerCouleurTexte(ui->Label_NoticeLanceur, QColor(0, 0, 0)); }

void TForm_Menu::Label_Hotline_kestranMouseEnter() { interface::changerCouleurTexte(ui->Label_Hotline_kestran, QColor(255, 0, 0)); }

void TForm_Menu::Label_Hotline_kestranMouseLeave() { interface::changerCouleurTexte(ui->Label_Hotline_kestran, QColor(0, 0, 0)); }
