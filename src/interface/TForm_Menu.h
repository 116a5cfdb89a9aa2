// Fenêtre du tableau de bord : lancement de l'application, options, mises à jour, sauvegarde.
#pragma once

#include "noyau/reglages/Configuration.h"
#include "noyau/lancement/Lancement.h"

#include <QString>
#include <QWidget>

#include <cstdint>

namespace Ui {
class TForm_Menu;
}

namespace noyau {
class JournalInstallation;
}

class QAbstractButton;
class TMajOnLine;
class TTimer;

// Les drapeaux MettreAEchelle et SUPPRIMERDOSSIER sont ceux de la table des réglages.
class TForm_Menu : public QWidget, public noyau::DrapeauxReglages {
    Q_OBJECT

public:
    // Réglages de config.ini gardés en textes courts (non tenus par un contrôle).
    using ReglagesTexte = noyau::ReglagesTexte;

    explicit TForm_Menu(QWidget* parent = nullptr);
    ~TForm_Menu() override;

    Ui::TForm_Menu* ui;
    TTimer* Timer_MiseAJourDisponible;
    TTimer* TimerLancementServeurTomcatEnRetard;
    // Composant de mise à jour en ligne, créé avec la fenêtre.
    TMajOnLine* MajOnLine = nullptr;

    // État du module.
    double FacteurEchelle = 1.0;
    ReglagesTexte Reglages;
    QString NomMiseAJourDisponible;
    QString VersionMiseAJourDisponible;

    // Création, premier affichage, fermeture.
    void FormCreate();
    void FormShow();
    void FormClose();

    // Fichier de configuration.
    void ChargerConfiguration();
    void EcrireConfiguration();
    void EnregistrerConfiguration();

    // Lancement automatique et navigateur.
    void Button_AutomatiqueClick();
    bool LancerServeurs();
    bool LancerServeurTomcat();
    void TimerLancementServeurTomcatEnRetardTimer();
    void Button_Lancer_ApplicationClick();

    // Mode manuel.
    void CB_ActiverLeModeManuelClick();
    void Button_Configurer_ManuelClick();
    void Button_Lancer_Serveur_ManuelClick();
    void RB_ManuelClick();
    void RB_AutomatiqueClick();

    // Fenêtre du serveur et fermeture.
    void AppliquerOptionsServeur();

    // Changement des ports des serveurs.
    void Button_AppliquerChangementServeurApacheClick();

    // Sauvegarde et restauration des données utilisateurs.
    void RpnButton_SauvegarderClick();
    void RpnButton_RestaurerClick();

    // Habillage, mises à jour et ménage au démarrage.
    void ChangerFondComposants();
    void InstallationEnAttente();
    bool VerifierMAJAuDemarrage();
    void SupprimerVersionTemporaire();
    bool EffacerDossier(const QString& chemin);
    void OuvrirEcranMiseAJour();

    // Installation des mises à jour téléchargées.
    void Button_InstallerMAJClick();

    // Mises à jour en ligne.
    QString TrouverServeurMAJ();
    void Button_VerificationMAJClick();
    void Timer_MiseAJourDisponibleTimer();
    void Label_NumeroVersionDisponibleClick();

    // Commandes de la fenêtre.
    void Button_OptionsAvanceesClick();
    void Button_RetourClick();
    void Button_QuitterLeMenuClick();
    void Image_ReduireClick();
    void Panel_MenuPrincipalMouseMove();
    void PageControlChange();
    void Label_MM_ActiverModeManuelClick();
    void Label_AO_ExecuterClick();
    void Label_AO_ReduireClick();
    void Label_AO_AfficherLaFenetreClick();
    void Label_AO_FemerAutomatiquementClick();

    // Liens de documentation et d'assistance.
    void Label_NoticeLanceurClick();
    void Label_Hotline_kestranClick();
    void Label_NoticeLanceurMouseEnter();
    void Label_NoticeLanceurMouseLeave();
    void Label_Hotline_kestranMouseEnter();
    void Label_Hotline_kestranMouseLeave();

    // Chemin du fichier de configuration.
    static QString FichierConfiguration();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    // Échap ferme le panneau des options avancées, comme « Fermer ».
    void keyPressEvent(QKeyEvent* evenement) override;
    // Tab saute les contrôles du panneau principal quand celui des options le couvre.
    bool focusNextPrevChild(bool suivant) override;

private:
    // Relie un signal à un gestionnaire exécuté sous la garde d'erreur standard.
    template <typename Emetteur, typename Signal>
    void relier(Emetteur* emetteur, Signal signal, void (TForm_Menu::*gestionnaire)());

    // Lance un script par le shell ; message d'échec avec son chemin complet s'il n'est pas lancé.
    // `processus` reçoit le processus du script (0 s'il est inconnu).
    bool ExecuterScript(const QString& chemin, noyau::Affichage affichage, bool consoleServeur, std::int64_t* processus = nullptr);
    noyau::Affichage ModeFenetreServeurWeb() const;
    noyau::Affichage ModeFenetreServeurTomcat() const;
    // Case ou zone d'édition nommée par la table des réglages (une absente est une faute de programmation).
    template <typename T>
    T* controle(const char* nom) const;
    // Avant de lancer les serveurs : un port pris est nommé, l'utilisateur choisit de poursuivre.
    bool PortsDesServeursLibres(bool avecServeurImpression);
    // Attente bornée d'un serveur lancé, texte d'attente sur « Démarrer » ; boîte s'il ne répond pas.
    void AttendreServeurWeb();
    void AttendreServeurImpression();
    void MontrerAttente(const QString& texte);
    void MarquerProgression(QAbstractButton* boutonEnGras);
    void FermerConsoleServeur();
    // Fin d'une installation : les listes du dossier de téléchargement, puis le journal.
    void effacerListesEtJournal(noyau::JournalInstallation& journal);

    // Processus des derniers scripts serveurs lancés, et occupants des ports avant le lancement.
    std::int64_t m_scriptServeurWeb = 0;
    std::int64_t m_scriptServeurImpression = 0;
    std::int64_t m_occupantPortWeb = 0;
    std::int64_t m_occupantPortImpression = 0;

    bool m_premierAffichageFait = false;
    bool m_fermetureFaite = false;
};
