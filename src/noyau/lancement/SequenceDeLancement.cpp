#include "noyau/lancement/SequenceDeLancement.h"

#include "noyau/commun/Attendre.h"
#include "noyau/commun/Erreur.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/SupprimerFichiers.h"
#include "noyau/lancement/AttenteServeur.h"
#include "noyau/lancement/MessageFichierIntrouvable.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/reglages/Reglages.h"

namespace noyau {

namespace {

const QString ScriptConfiguration = QStringLiteral("_apache_alone_setup.bat");
const QString ScriptServeurWeb = QStringLiteral("_apache_alone_start.bat");
const QString ScriptServeurWebEnPause = QStringLiteral("_apache_alone_start_pause.bat");
const QString ScriptServeurImpression = QStringLiteral("_apache_alone_tomcat_start.bat");

}  // namespace

SequenceDeLancement::SequenceDeLancement(const Reglages& reglages, Legende legende)
    : m_reglages(reglages), m_legende(std::move(legende))
{
}

bool SequenceDeLancement::ExecuterScript(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus)
{
    if (lancerFichier(chemin, affichage, consoleServeur, processus) == ResultatLancement::Lance)
        return true;
    dialogues().message(TypeBoite::Erreur, Boutons::Ok, messageFichierIntrouvable(chemin));
    return false;
}

Affichage SequenceDeLancement::ModeFenetreServeurWeb() const
{
    return m_reglages.AfficherFenetreServeurDansBarreDeTaches ? Affichage::Minimise : Affichage::Cache;
}

Affichage SequenceDeLancement::ModeFenetreServeurTomcat() const
{
    return m_reglages.AfficherFenetreServeurDansBarreDeTaches ? Affichage::Minimise : Affichage::Normal;
}

bool SequenceDeLancement::PortsDesServeursLibres(bool avecServeurImpression)
{
    // Les ports en vigueur sont ceux du dernier enregistrement, comme pour un changement de port.
    const PortsEnVigueur ports = portsEnVigueur();
    QList<PortServeur> aVerifier{{QStringLiteral("serveur Web"), ports.web}};
    if (avecServeurImpression && m_reglages.PresenceServeurTomcat == QLatin1String("1"))
        aVerifier.append({QStringLiteral("serveur d'impression"), ports.impression});
    QList<std::int64_t> occupants;
    const bool poursuivre = confirmerPortsLibres(aVerifier, ActionSurLesPorts::Lancement, &occupants);
    m_occupantPortWeb = occupants.value(0);
    m_occupantPortImpression = occupants.value(1);
    return poursuivre;
}

bool SequenceDeLancement::ConfigurerServeur()
{
    m_legende(QStringLiteral("Configuration du serveur, patientez..."));
    Attendre(1);
    if (ExecuterScript(dossierApplication() + ScriptConfiguration, Affichage::Defaut, false))
        return true;
    m_legende(QStringLiteral("Erreur de configuration du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
    return false;
}

// Attente entre deux phases, sautée pour un texte qui ne dépasse pas « 0 » (vide, « 0 », « -1 »...).
void SequenceDeLancement::AttendreEntrePhases(const QString& delai, const QString& legende)
{
    if (QString::compare(delai, QStringLiteral("0"), Qt::CaseSensitive) > 0) {
        m_legende(legende);
        Attendre(enEntier(delai));
    }
}

void SequenceDeLancement::AttendreEntreEtapes1et2()
{
    AttendreEntrePhases(m_reglages.EntreEtape1et2, QStringLiteral("Exécution du serveur, patientez..."));
}

bool SequenceDeLancement::LancerServeurs()
{
    bool resultat = ExecuterScript(dossierApplication() + ScriptServeurWeb, ModeFenetreServeurWeb(), true, &m_scriptServeurWeb);
    if (!m_reglages.LancementServeurTomcatEnRetard &&
        !ExecuterScript(dossierApplication() + ScriptServeurImpression, ModeFenetreServeurTomcat(), true, &m_scriptServeurImpression))
        resultat = false;
    if (!resultat)
        m_legende(QStringLiteral("Erreur de lancement du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
    return resultat;
}

void SequenceDeLancement::AttendreEntreEtapes2et3()
{
    AttendreEntrePhases(m_reglages.EntreEtape2et3, QStringLiteral("Exécution du navigateur, patientez..."));
}

int SequenceDeLancement::DelaiServeurImpressionEnRetard() const { return enEntier(m_reglages.LancementduServeurEnRetard) * 1000; }

bool SequenceDeLancement::LancerServeurTomcat()
{
    if (ExecuterScript(dossierApplication() + ScriptServeurImpression, ModeFenetreServeurTomcat(), true, &m_scriptServeurImpression))
        return true;
    m_legende(QStringLiteral("Erreur de lancement du serveur Tomcat!"));
    return false;
}

void SequenceDeLancement::AttendreServeurWeb()
{
    const ServeurAttendu serveur{QStringLiteral("serveur Web"),
                                 portsEnVigueur().web,
                                 ScriptServeurWeb,
                                 m_scriptServeurWeb,
                                 m_occupantPortWeb,
                                 m_reglages.LogServeurWeb,
                                 QStringLiteral("Le navigateur s'ouvre malgré tout.")};
    attendreServeur(serveur, m_legende);
}

void SequenceDeLancement::AttendreServeurImpression()
{
    if (m_reglages.PresenceServeurTomcat != QLatin1String("1"))
        return;
    const ServeurAttendu serveur{QStringLiteral("serveur d'impression"),
                                 portsEnVigueur().impression,
                                 ScriptServeurImpression,
                                 m_scriptServeurImpression,
                                 m_occupantPortImpression,
                                 QString(),
                                 QString()};
    attendreServeur(serveur, m_legende);
}

QString SequenceDeLancement::AdresseApplication() const
{
    QString adresse = m_reglages.Lancer;
    if (m_reglages.Utiliser_http_127_0_0_1) {
        const qsizetype position = adresse.indexOf(QLatin1String("localhost"), 0, Qt::CaseInsensitive);
        if (position >= 0)
            adresse.replace(position, 9, QStringLiteral("127.0.0.1"));
    }
    return adresse;
}

bool SequenceDeLancement::OuvrirApplication()
{
    const QString adresse = AdresseApplication();
    if (m_reglages.ExecuterIECommeNavigateur)
        return ouvrir(QStringLiteral("iexplore.exe"), adresse) == ResultatLancement::Lance;
    // Sans navigateur, une boîte donne l'adresse à ouvrir soi-même.
    ouvrirDansLeNavigateur(adresse);
    return false;
}

void SequenceDeLancement::ConfigurerManuellement()
{
    ExecuterScript(dossierApplication() + m_reglages.Configurer, Affichage::Defaut, false);
}

bool SequenceDeLancement::LancerServeurManuellement()
{
    // Cette phase ne lance que le serveur Web : seul son port est vérifié.
    if (!PortsDesServeursLibres(false))
        return false;
    ExecuterScript(dossierApplication() + ScriptServeurWebEnPause, Affichage::Defaut, true);
    return true;
}

void FermerServeursEtSessions(const Reglages& reglages)
{
    if (reglages.FermerAutoFenetreServeurWeb) {
        // Seules les consoles lancées par nos scripts de serveur sont retenues, donc fermées.
        fermerConsoleServeur();
        horloge().dormir(3000);
        fermerConsoleServeur();
    }
    if (reglages.EffacementSessionsAuDemarrageApache != QLatin1String("1"))
        return;
    const QString dossier = dossierApplication() + reglages.SessionDossier;
    if (dossierExiste(dossier))
        SupprimerFichiers(dossier, QStringLiteral("sess_*"));
    else
        dialogues().message(TypeBoite::Avertissement, Boutons::Ok,
                            QStringLiteral("Le dossier d'enregistrement des sessions de travail \"") + dossier +
                                QStringLiteral("\" est introuvable! Veuillez vérifier la présence de ce dossier."));
}

}  // namespace noyau
