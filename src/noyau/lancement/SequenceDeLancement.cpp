/*
 * Runs the launch as a chain of member functions, where each step calls the next one directly or
 * books it on the clock through planifierApres. Demarrer checks the ports, then come the
 * configuration script, the server scripts and the wait for the Web server, and AvisServeurWebPret
 * ends the chain by opening the application. m_enCours bars a second start in the meantime.
 * m_fermeture, set by Fermer and not lowered again, keeps later steps and scripts from starting.
 * The wait for the print server is held behind that of the Web server by m_impressionDifferee.
 */
#include "noyau/lancement/SequenceDeLancement.h"

#include "noyau/commun/Attendre.h"
#include "noyau/commun/Erreur.h"
#include "noyau/commun/Minuterie.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/SupprimerFichiers.h"
#include "noyau/lancement/InterlocuteurLancement.h"
#include "noyau/lancement/MessageFichierIntrouvable.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/reglages/Reglages.h"

namespace noyau {

namespace {

// These names are appended to dossierApplication() as they are, so that path has to end with a
// separator.
const QString ScriptConfiguration = QStringLiteral("_apache_alone_setup.bat");
const QString ScriptServeurWeb = QStringLiteral("_apache_alone_start.bat");
const QString ScriptServeurWebEnPause = QStringLiteral("_apache_alone_start_pause.bat");
const QString ScriptServeurImpression = QStringLiteral("_apache_alone_tomcat_start.bat");
constexpr int PauseEntreConsolesMs = 3000;

}  // namespace

// The settings and the interlocutor are kept by reference: both must outlive this object.
SequenceDeLancement::SequenceDeLancement(const Reglages& reglages, InterlocuteurLancement& interlocuteur, QObject* parent)
    : QObject(parent),
      m_reglages(reglages),
      m_interlocuteur(interlocuteur),
      m_minuterieRetard(new Minuterie(15000, this)),
      m_attenteWeb(this),
      m_attenteImpression(this)
{
}

// The pending step captures `this`, so it must not fire once the object is gone.
SequenceDeLancement::~SequenceDeLancement() { horloge().annuler(m_prochaine); }

bool SequenceDeLancement::ExecuterScript(const QString& chemin, Affichage affichage, bool consoleServeur, std::int64_t* processus)
{
    // Après une demande de fermeture (venue pendant une boîte, par exemple), plus aucun script.
    if (m_fermeture)
        return false;
    // Any result other than Lance counts as a failure and shows the box with the full path.
    if (lancerFichier(chemin, affichage, consoleServeur, processus) == ResultatLancement::Lance)
        return true;
    m_interlocuteur.avertir(TypeBoite::Erreur, messageFichierIntrouvable(chemin));
    return false;
}

Affichage SequenceDeLancement::ModeFenetreServeurWeb() const
{
    return m_reglages.AfficherFenetreServeurDansBarreDeTaches ? Affichage::Minimise : Affichage::Cache;
}

Affichage SequenceDeLancement::ModeFenetreServeurTomcat() const
{
    // With the option off this console stays visible, while that of the Web server is hidden.
    return m_reglages.AfficherFenetreServeurDansBarreDeTaches ? Affichage::Minimise : Affichage::Normal;
}

// Une étape qui échoue sur une erreur (délai qui n'est pas un entier) arrête la séquence ; l'erreur
// est montrée dans la boîte d'erreur standard, la légende garde son dernier texte.
void SequenceDeLancement::executer(Etape etape)
{
    try {
        (this->*etape)();
    } catch (const Erreur& erreur) {
        // The state is reset before the box opens, so EnCours() is already false while the message
        // is on screen.
        finir();
        m_interlocuteur.avertir(TypeBoite::Erreur, erreur.message());
    }
}

void SequenceDeLancement::planifierApres(int n, Etape etape)
{
    // A step can carry on after a close request that came during one of its boxes; it must not
    // book another one behind Fermer.
    if (m_fermeture)
        return;
    m_prochaine = Attendre(n, this, [this, etape] {
        // Cleared before the step runs, because the step may book the next one and store its
        // identifier here. Clearing it afterwards would lose that identifier, and finir could no
        // longer cancel the booking.
        m_prochaine = 0;
        executer(etape);
    });
}

void SequenceDeLancement::finir()
{
    horloge().annuler(m_prochaine);
    m_prochaine = 0;
    m_enCours = false;
}

bool SequenceDeLancement::Demarrer()
{
    if (m_enCours || m_fermeture)
        return false;
    // Asked before m_enCours is raised, so a No leaves no sequence to undo.
    if (!PortsDesServeursLibres(true))
        return false;
    m_enCours = true;
    m_interlocuteur.legende(QStringLiteral("Configuration du serveur, patientez..."));
    // Going through the clock means Demarrer has returned true before the script is tried: a
    // failure there shows only in the caption and the boxes.
    planifierApres(1, &SequenceDeLancement::ConfigurerServeur);
    return true;
}

bool SequenceDeLancement::PortsDesServeursLibres(bool avecServeurImpression)
{
    // Les ports en vigueur sont ceux du dernier enregistrement, comme pour un changement de port.
    const PortsEnVigueur ports = portsEnVigueur();
    // The order matters: the Web server is entry 0 and the print server entry 1 when the occupants
    // are read back below.
    QList<PortServeur> aVerifier{{QStringLiteral("serveur Web"), QString::number(ports.web)}};
    if (avecServeurImpression && m_reglages.PresenceServeurTomcat)
        aVerifier.append({QStringLiteral("serveur d'impression"), QString::number(ports.impression)});
    QList<std::int64_t> occupants;
    const bool poursuivre = confirmerPortsLibres(
        aVerifier, ActionSurLesPorts::Lancement, [this](const QString& question) { return m_interlocuteur.confirmer(question); },
        &occupants);
    // value() gives 0 for a missing entry, which happens for the print server when it was not
    // checked or when the user said No at the Web port.
    m_occupantPortWeb = occupants.value(0);
    m_occupantPortImpression = occupants.value(1);
    return poursuivre;
}

void SequenceDeLancement::ConfigurerServeur()
{
    if (!ExecuterScript(dossierApplication() + ScriptConfiguration, Affichage::Defaut, false)) {
        m_interlocuteur.legende(
            QStringLiteral("Erreur de configuration du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
        finir();
        return;
    }
    AttendreEntreEtapes1et2();
}

// Attente entre deux phases, sautée pour un texte qui ne dépasse pas « 0 » (vide, « 0 », « -1 »...).
void SequenceDeLancement::AttendreEntrePhases(const QString& delai, const QString& legende, Etape suite)
{
    // This compares texts, not numbers: "5" and "10" wait, while " 5" is skipped because a space
    // sorts before "0". "abc" passes the test, then enEntier raises the error that executer
    // catches. The direct call below also runs inside executer, so its errors are caught the same
    // way.
    if (QString::compare(delai, QStringLiteral("0"), Qt::CaseSensitive) > 0) {
        m_interlocuteur.legende(legende);
        planifierApres(enEntier(delai), suite);
    } else {
        (this->*suite)();
    }
}

void SequenceDeLancement::AttendreEntreEtapes1et2()
{
    AttendreEntrePhases(m_reglages.EntreEtape1et2, QStringLiteral("Exécution du serveur, patientez..."),
                        &SequenceDeLancement::LancerServeursPuisAttendre);
}

bool SequenceDeLancement::LancerServeurs()
{
    // A Web script that fails does not keep the print server from being tried, but either failure
    // ends the sequence. A server that did start is left running. In delayed mode the print server
    // is left to LancerServeurTomcat.
    bool resultat = ExecuterScript(dossierApplication() + ScriptServeurWeb, ModeFenetreServeurWeb(), true, &m_scriptServeurWeb);
    if (!m_reglages.LancementServeurTomcatEnRetard &&
        !ExecuterScript(dossierApplication() + ScriptServeurImpression, ModeFenetreServeurTomcat(), true, &m_scriptServeurImpression))
        resultat = false;
    if (!resultat)
        m_interlocuteur.legende(QStringLiteral("Erreur de lancement du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur."));
    return resultat;
}

void SequenceDeLancement::LancerServeursPuisAttendre()
{
    if (!LancerServeurs()) {
        finir();
        return;
    }
    AttendreEntreEtapes2et3();
}

void SequenceDeLancement::AttendreEntreEtapes2et3()
{
    AttendreEntrePhases(m_reglages.EntreEtape2et3, QStringLiteral("Exécution du navigateur, patientez..."),
                        &SequenceDeLancement::ArmerRetardPuisAttendreServeurWeb);
}

// The delay is converted first, from seconds to milliseconds ("30" gives 30000). If the text is
// not an integer, the error leaves before the timer is armed and before the wait begins, and
// executer ends the sequence.
void SequenceDeLancement::ArmerRetardPuisAttendreServeurWeb()
{
    // Armé à chaque séquence, que le serveur d'impression démarre en retard ou non.
    m_minuterieRetard->setInterval(enEntier(m_reglages.LancementduServeurEnRetard) * 1000);
    m_minuterieRetard->setEnabled(true);
    // Le navigateur s'ouvre une fois que le serveur Web répond (sinon un avis dit pourquoi).
    const ServeurAttendu serveur{QStringLiteral("serveur Web"),
                                 QString::number(portsEnVigueur().web),
                                 ScriptServeurWeb,
                                 m_scriptServeurWeb,
                                 m_occupantPortWeb,
                                 m_reglages.LogServeurWeb,
                                 QStringLiteral("Le navigateur s'ouvre malgré tout.")};
    // The callbacks serve, in order, the caption during the wait, the end of the wait, and later
    // warnings. m_enCours stays true until the second one reaches AvisServeurWebPret.
    m_attenteWeb.commencer(
        serveur, [this](const QString& texte) { m_interlocuteur.legende(texte); },
        [this](const QString& avis) { AvisServeurWebPret(avis); },
        [this](const QString& avis) { m_interlocuteur.avertir(TypeBoite::Avertissement, avis); });
}

// An empty `avis` means there is nothing to report; otherwise it is shown and the application
// still opens.
void SequenceDeLancement::AvisServeurWebPret(const QString& avis)
{
    if (!avis.isEmpty())
        m_interlocuteur.avertir(TypeBoite::Avertissement, avis);
    finir();
    // Tested after the box, since a close request may have arrived while it was open.
    if (m_fermeture)
        return;
    m_interlocuteur.lancerApplication();
    m_interlocuteur.sequenceTerminee();
    // Raised by LancerServeurTomcat while the Web server was still awaited; the postponed wait
    // starts now.
    if (m_impressionDifferee) {
        m_impressionDifferee = false;
        AttendreServeurImpression();
    }
}

bool SequenceDeLancement::LancerServeurTomcat()
{
    // Switched off before anything else, so the timer does not ask for a second launch, whatever
    // the outcome below.
    m_minuterieRetard->setEnabled(false);
    if (m_fermeture)
        return false;
    if (!ExecuterScript(dossierApplication() + ScriptServeurImpression, ModeFenetreServeurTomcat(), true, &m_scriptServeurImpression)) {
        m_interlocuteur.legende(QStringLiteral("Erreur de lancement du serveur Tomcat!"));
        return false;
    }
    // Son avis ne passe pas devant celui du serveur Web, encore attendu.
    if (m_attenteWeb.enAttente())
        m_impressionDifferee = true;
    else
        AttendreServeurImpression();
    return true;
}

void SequenceDeLancement::AttendreServeurImpression()
{
    if (!m_reglages.PresenceServeurTomcat)
        return;
    const ServeurAttendu serveur{QStringLiteral("serveur d'impression"),
                                 QString::number(portsEnVigueur().impression),
                                 ScriptServeurImpression,
                                 m_scriptServeurImpression,
                                 m_occupantPortImpression,
                                 QString(),
                                 QString()};
    // La légende de « Démarrer » n'annonce l'attente que pendant celle-ci.
    const QString legende = m_interlocuteur.legendeActuelle();
    m_attenteImpression.commencer(
        serveur, [this](const QString& texte) { m_interlocuteur.legende(texte); },
        [this, legende](const QString& avis) {
            // Put back before the box opens, so the waiting text does not linger behind it.
            m_interlocuteur.legende(legende);
            if (!avis.isEmpty())
                m_interlocuteur.avertir(TypeBoite::Avertissement, avis);
        },
        [this](const QString& avis) { m_interlocuteur.avertir(TypeBoite::Avertissement, avis); });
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
    // Sans navigateur, un avis donne l'adresse à ouvrir soi-même.
    ouvrirDansLeNavigateur(adresse, this, [this, adresse](bool ouvert) {
        if (!ouvert && !m_fermeture)
            m_interlocuteur.avertir(TypeBoite::Information, avisSansNavigateur(adresse));
    });
    // The result of the default browser arrives only through the callback, so false here does not
    // mean that nothing opened.
    return false;
}

void SequenceDeLancement::ConfigurerManuellement()
{
    if (!m_fermeture)
        ExecuterScript(dossierApplication() + m_reglages.Configurer, Affichage::Defaut, false);
}

bool SequenceDeLancement::LancerServeurManuellement()
{
    // Cette phase ne lance que le serveur Web : seul son port est vérifié.
    if (m_fermeture || !PortsDesServeursLibres(false))
        return false;
    // The result is dropped because ExecuterScript has already shown any failure: true means the
    // launch was tried. The process is not recorded, so m_scriptServeurWeb keeps its earlier
    // value.
    ExecuterScript(dossierApplication() + ScriptServeurWebEnPause, Affichage::Defaut, true);
    return true;
}

void SequenceDeLancement::Fermer(std::function<void()> fini)
{
    // Raised first, so that nothing started from a callback or a box during the closing can launch
    // a script.
    m_fermeture = true;
    finir();
    m_minuterieRetard->setEnabled(false);
    m_impressionDifferee = false;
    m_attenteWeb.arreter();
    m_attenteImpression.arreter();
    // Copied into the delayed callback, so it outlives this call. Each path below runs or books it
    // once, and the sessions are purged after the console passes and before `fini`.
    const auto suite = [this, fini = std::move(fini)] {
        PurgerSessions();
        fini();
    };
    if (!m_reglages.FermerAutoFenetreServeurWeb) {
        suite();
        return;
    }
    // Seules les consoles lancées par nos scripts de serveur sont retenues, donc fermées.
    fermerConsoleServeur();
    if (!consoleServeurOuverte()) {
        suite();
        return;
    }
    // The second pass is not checked again: the purge and `fini` follow even if a console is still
    // open.
    horloge().apres(PauseEntreConsolesMs, this, [suite] {
        fermerConsoleServeur();
        suite();
    });
}

void SequenceDeLancement::PurgerSessions()
{
    if (!m_reglages.EffacementSessionsAuDemarrageApache)
        return;
    const QString dossier = dossierApplication() + m_reglages.SessionDossier;
    // Neither a missing folder nor a file that cannot be deleted stops the closing: both only
    // warn, and the caller goes on to `fini`.
    if (dossierExiste(dossier)) {
        // Une boîte simple par session restée, dans l'ordre.
        for (const EchecSuppression& echec : supprimerFichiersSelonMotif(dossier, QStringLiteral("sess_*")))
            m_interlocuteur.avertir(TypeBoite::Simple, echec.texte());
    } else {
        m_interlocuteur.avertir(TypeBoite::Avertissement,
                                QStringLiteral("Le dossier d'enregistrement des sessions de travail \"") + dossier +
                                    QStringLiteral("\" est introuvable! Veuillez vérifier la présence de ce dossier."));
    }
}

}  // namespace noyau
