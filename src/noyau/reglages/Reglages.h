// Tous les réglages de config.ini, lus et enregistrés par la table (Configuration.h) : le tableau
// de bord les garde ici ; sa fenêtre les montre dans ses cases et ses zones d'édition.
#pragma once

#include <QString>

namespace noyau {

class Profil;

struct Reglages {
    // [CHECK] : cases des options.
    bool ReduitTableauDeBordAuLancementOndrel = false;
    bool ActiverLeModeManuel = false;
    bool ExecuterIECommeNavigateur = true;
    bool AfficherFenetreServeurDansBarreDeTaches = true;
    bool FermerAutoFenetreServeurWeb = true;
    bool Utiliser_http_127_0_0_1 = false;
    bool LancementServeurTomcatEnRetard = true;
    bool RechercheMAJAuto = true;  // clé RechercheMAJAuto_2
    int MettreAEchelle = 1;
    int SUPPRIMERDOSSIER = 0;

    // [EDIT] : zones d'édition, textes pris entiers.
    QString EntreEtape1et2;
    QString EntreEtape2et3;
    QString LancementduServeurEnRetard;
    QString Configurer;
    QString LancerLeServeur;
    QString Lancer;  // clé « lancer » : adresse de l'application
    QString PortServeurApache;
    QString PortServeurTomcat;

    // Textes courts, coupés à 255 caractères.
    QString PresenceServeurTomcat;
    QString CheminAccesAuFichierConfig;
    QString CheminAccesAuFichierConfigTomcat;
    QString NomFichierPortTomcat;
    QString NomFichierConfigurationPortDeTomcat;
    QString URLDeTelechargement1;
    QString URLDeTelechargement2;
    QString FichierEnLigne;
    QString NomLogiciel;
    QString CheminLocal;
    QString NomDuFichierLog;
    QString Version;
    QString SessionDossier;
    QString EffacementSessionsAuDemarrageApache;
    QString DossierSUPPRIMER;
    QString FichierSUPPRIMER;
    QString VersionInstallee;
    QString NomDuFichierDeSauvegarde;
    QString CheminDesFichiersASauvegarder;
    QString MiseAjourURL;
    QString LogServeurWeb;  // relatif au dossier de l'application

    // config.ini du dossier de l'application : le seul endroit qui en décide le chemin.
    static QString fichier();

    // Lit chaque clé de la table (son défaut si elle manque).
    void charger();
    void charger(const Profil& ini);

    // Écrit dans l'ordre d'enregistrement de la table, puis, tant que MAJ/MiseAjourURL vaut « 0 »,
    // les adresses des serveurs de mise à jour par défaut et MiseAjourURL à « 1 ». S'arrête à la
    // première écriture refusée : faux, `refusee` reçoit « SECTION/Clé ».
    bool enregistrer(QString* refusee = nullptr) const;
    bool enregistrer(Profil& ini, QString* refusee = nullptr) const;

    // VERSION/VersionInstallee relue dans config.ini (l'installation l'y écrit), gardée et rendue.
    const QString& relireVersionInstallee();
    // Écrit VERSION/VersionInstallee dans config.ini et la garde ; faux si l'écriture est refusée.
    bool enregistrerVersionInstallee(const QString& version);
};

// Ports du dernier enregistrement des réglages, lus dans config.ini au moment de l'usage.
struct PortsEnVigueur {
    QString web;
    QString impression;
};
PortsEnVigueur portsEnVigueur();
PortsEnVigueur portsEnVigueur(const QString& cheminConfiguration);

}  // namespace noyau
