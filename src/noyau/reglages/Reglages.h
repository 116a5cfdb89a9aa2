// Tous les réglages de config.ini, lus et enregistrés par la table (Configuration.h) : le tableau
// de bord les garde ici ; sa fenêtre les montre dans ses cases et ses zones d'édition.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace noyau {

class Profil;
struct Reglage;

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
    // Options écrites « 1 » ou « 0 » : fausses pour « 0 » exactement.
    bool MettreAEchelle = true;
    bool SUPPRIMERDOSSIER = false;

    // [EDIT] : zones d'édition, textes pris entiers. Les délais restent des textes : une attente
    // se décide en comparant le texte à « 0 », et un texte qui n'est pas un entier n'arrête la
    // séquence qu'à son étape.
    QString EntreEtape1et2;
    QString EntreEtape2et3;
    QString LancementduServeurEnRetard;
    QString Configurer;
    QString LancerLeServeur;
    QString Lancer;  // clé « lancer » : adresse de l'application
    // Ports (1 à 65535) ; 0 : la valeur lue n'en est pas un, et elle n'est pas réécrite.
    quint16 PortServeurApache = 0;
    quint16 PortServeurTomcat = 0;

    // Vraies pour « 1 » exactement ; sans config.ini, ni bloc des ports ni purge des sessions.
    bool PresenceServeurTomcat = false;                // montre le bloc des ports
    bool EffacementSessionsAuDemarrageApache = false;  // purge des sessions ; toujours enregistrée à « 1 »
    // Fausse pour « 0 » exactement : les adresses par défaut des serveurs de mise à jour sont alors
    // écrites à chaque enregistrement (la valeur en mémoire ne change pas).
    bool MiseAjourURL = true;

    // Textes courts, coupés à 255 caractères.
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
    QString DossierSUPPRIMER;
    QString FichierSUPPRIMER;
    QString VersionInstallee;
    QString NomDuFichierDeSauvegarde;
    QString CheminDesFichiersASauvegarder;
    QString LogServeurWeb;  // relatif au dossier de l'application

    // config.ini du dossier de l'application : le seul endroit qui en décide le chemin.
    static QString fichier();

    // Lit chaque clé de la table (son défaut si elle manque).
    void charger();
    void charger(const Profil& ini);

    // Écrit, en une seule réécriture du fichier, les clés dans l'ordre d'enregistrement de la table,
    // puis, tant que MAJ/MiseAjourURL vaut « 0 », les adresses des serveurs de mise à jour par
    // défaut et MiseAjourURL à « 1 ». Faux si l'écriture est refusée : le fichier reste entier.
    bool enregistrer() const;
    bool enregistrer(Profil& ini) const;

    // VERSION/VersionInstallee relue dans config.ini (l'installation l'y écrit), gardée et rendue.
    const QString& relireVersionInstallee();
    // Écrit VERSION/VersionInstallee dans config.ini et la garde ; faux si l'écriture est refusée.
    bool enregistrerVersionInstallee(const QString& version);

private:
    QString valeurEcrite(const Reglage& reglage) const;
};

// Numéro d'un texte de port : des chiffres seulement, de 1 à 65535 ; rien sinon.
std::optional<quint16> portDepuisTexte(const QString& texte);

// Ports du dernier enregistrement des réglages, lus dans config.ini au moment de l'usage ;
// 0 quand la valeur n'est pas un port.
struct PortsEnVigueur {
    quint16 web = 0;
    quint16 impression = 0;
};
PortsEnVigueur portsEnVigueur();
PortsEnVigueur portsEnVigueur(const QString& cheminConfiguration);

}  // namespace noyau
