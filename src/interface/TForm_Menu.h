// Fenêtre du tableau de bord : lancement de l'application, options, mises à jour, sauvegarde.
#pragma once

#include "noyau/lancement/InterlocuteurLancement.h"
#include "noyau/lancement/SequenceDeLancement.h"
#include "noyau/maj/VerificationEnArrierePlan.h"
#include "noyau/reglages/Reglages.h"

#include <QString>
#include <QWidget>

#include <exception>
#include <memory>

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

    // Étapes que les tests appellent directement ; les autres gestionnaires se déclenchent par
    // les contrôles de la fenêtre.
    void FormShow();
    void EnregistrerConfiguration();
    void Button_Lancer_ApplicationClick();
    void TimerLancementServeurTomcatEnRetardTimer();
    void ChangerFondComposants();
    // Lance la vérification en arrière-plan ; faux quand l'option la coupe.
    bool VerifierMAJAuDemarrage();
    // Vrai tant que la vérification du démarrage n'a rien annoncé : « Démarrer » ne pose pas la question.
    bool VerificationEnCours() const { return m_verification && m_verification->enCours(); }
    void SupprimerVersionTemporaire();
    // Vrai pendant la séquence automatique (de « Démarrer » au navigateur).
    bool LancementEnCours() const { return m_lancement.EnCours(); }
    // Vrai une fois les étapes de fermeture finies (la fenêtre se ferme alors pour de bon).
    bool FermetureFaite() const { return m_fermetureFaite; }

    void Button_InstallerMAJClick();
    void Button_OptionsAvanceesClick();
    void Label_MM_ActiverModeManuelClick();
    void Label_AO_AfficherLaFenetreClick();
    void Label_AO_FemerAutomatiquementClick();

protected:
    void showEvent(QShowEvent* evenement) override;
    void closeEvent(QCloseEvent* evenement) override;
    // Échap ferme le panneau des options avancées, comme « Fermer ».
    void keyPressEvent(QKeyEvent* evenement) override;
    // Tab saute les contrôles du panneau principal quand celui des options le couvre.
    bool focusNextPrevChild(bool suivant) override;

private:
    Ui::TForm_Menu* ui;

    // Création, fermeture.
    void FormCreate();
    void FormClose();

    // Fichier de configuration.
    void ChargerConfiguration();
    bool EcrireConfiguration();

    // Lancement automatique.
    void Button_AutomatiqueClick();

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

    // Mises à jour et ménage au démarrage.
    void InstallationEnAttente();
    // Fin de la vérification : l'annonce, comme la montrait la fenêtre d'attente en partant.
    void AnnoncerMiseAJour(const noyau::AnnonceMiseAJour& annonce, std::exception_ptr erreur);
    void OuvrirEcranMiseAJour();

    // Mises à jour en ligne.
    void Button_VerificationMAJClick();
    void Timer_MiseAJourDisponibleTimer();
    void Label_NumeroVersionDisponibleClick();

    // Commandes de la fenêtre.
    void Button_RetourClick();
    void Button_QuitterLeMenuClick();
    void Image_ReduireClick();
    void Panel_MenuPrincipalMouseMove();
    void PageControlChange();
    void Label_AO_ExecuterClick();
    void Label_AO_ReduireClick();

    // Liens de documentation et d'assistance.
    void Label_NoticeLanceurClick();
    void Label_Hotline_kestranClick();
    void Label_NoticeLanceurMouseEnter();
    void Label_NoticeLanceurMouseLeave();
    void Label_Hotline_kestranMouseEnter();
    void Label_Hotline_kestranMouseLeave();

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

    // Indication de la vérification en cours, à la place de la version.
    static inline const QString IndicationVerification = QStringLiteral("Recherche de mises à jour...");

    noyau::SequenceDeLancement m_lancement;
    std::unique_ptr<noyau::VerificationEnArrierePlan> m_verification;
    QString m_legendeVersion;  // texte de Label_Version pendant l'indication
    bool m_premierAffichageFait = false;
    bool m_fermetureEnCours = false;
    bool m_fermetureFaite = false;
};
