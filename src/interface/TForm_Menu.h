// Fenêtre du tableau de bord : lancement de l'application, options, mises à jour, sauvegarde.
#pragma once

#include "noyau/lancement/InterlocuteurLancement.h"
#include "noyau/lancement/SequenceDeLancement.h"
#include "noyau/reglages/Reglages.h"

#include <QString>
#include <QWidget>

namespace Ui {
class TForm_Menu;
}

class QAbstractButton;
class TMajOnLine;
class TTimer;
namespace noyau {
class Minuterie;
}

class TForm_Menu : public QWidget, private noyau::InterlocuteurLancement {
    Q_OBJECT

public:
    explicit TForm_Menu(QWidget* parent = nullptr);
    ~TForm_Menu() override;

    Ui::TForm_Menu* ui;
    TTimer* Timer_MiseAJourDisponible;
    // Armée par la séquence de lancement, menée par l'horloge des services.
    noyau::Minuterie* TimerLancementServeurTomcatEnRetard;
    // Composant de mise à jour en ligne, créé avec la fenêtre.
    TMajOnLine* MajOnLine = nullptr;

    // État du module.
    double FacteurEchelle = 1.0;
    // Réglages de config.ini ; cases et zones d'édition des options relues avant usage.
    noyau::Reglages Reglages;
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
    // Vrai pendant la séquence automatique (de « Démarrer » au navigateur).
    bool LancementEnCours() const { return m_lancement.EnCours(); }
    // Vrai une fois les étapes de fermeture finies (la fenêtre se ferme alors pour de bon).
    bool FermetureFaite() const { return m_fermetureFaite; }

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
    void OuvrirEcranMiseAJour();

    // Installation des mises à jour téléchargées.
    void Button_InstallerMAJClick();

    // Mises à jour en ligne.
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

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    // Échap ferme le panneau des options avancées, comme « Fermer ».
    void keyPressEvent(QKeyEvent* evenement) override;
    // Tab saute les contrôles du panneau principal quand celui des options le couvre.
    bool focusNextPrevChild(bool suivant) override;

private:
    // Légendes de « Démarrer ».
    static inline const QString CaptionDemarrer = QStringLiteral("Démarrer");
    static inline const QString CaptionModeAutomatiqueDesactive =
        QStringLiteral("Mode automatique désactivé, voir \"Options avancées\"");

    // Relie un signal à un gestionnaire exécuté sous la garde d'erreur standard.
    template <typename Emetteur, typename Signal>
    void relier(Emetteur* emetteur, Signal signal, void (TForm_Menu::*gestionnaire)());

    // Ce que montrent les options, relu dans les réglages avant qu'un gestionnaire s'en serve.
    void RelireOptions();
    // Ce que montre la séquence de lancement.
    void legende(const QString& texte) override;
    QString legendeActuelle() const override;
    bool confirmer(const QString& question) override;
    void avertir(noyau::TypeBoite type, const QString& texte) override;
    void lancerApplication() override;
    void sequenceTerminee() override;
    void MarquerProgression(QAbstractButton* boutonEnGras);

    noyau::SequenceDeLancement m_lancement;
    bool m_premierAffichageFait = false;
    bool m_fermetureEnCours = false;
    bool m_fermetureFaite = false;
};
