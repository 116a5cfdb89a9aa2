/*
 * Carries out the folder and file operations listed in an INI file, one section at a time, and
 * records them in dossiers.log. Each section is read into an entry with its paths already built,
 * checked to stay inside the application folder, then sent to the delete, create or rename routine
 * chosen by its operation code. Those routines return whether the run may go on, while a separate
 * success flag decides whether the step is noted in the journal. With a journal, steps already
 * validated only replay their report lines, and the one interrupted by a stop is run in a tolerant
 * mode.
 */
#include "noyau/installation/TraiterDossiers.h"

#include "noyau/fichiers/CheminDansDossier.h"
#include "noyau/fichiers/DossierReel.h"
#include "noyau/installation/EnregistrerRapport.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/SupprimerArborescence.h"

namespace noyau {

namespace {

// Une section de la liste des opérations et les chemins qu'on en tire.
struct EntreeDossier {
    QString nom;
    QString chemin;
    QString operation;
    QString nouveauNom;
    // Decides whether a failure ends the whole run or lets the next section proceed.
    bool bloquant = false;

    QString cibleDossier;    // A, Chemin, « \ », nom
    // Differs from cibleDossier only when Chemin is empty: the name then follows A directly,
    // without the extra separator.
    QString cibleFichier;    // A et nom, ou A, Chemin, « \ », nom
    QString nouveauChemin;   // A, Chemin, « \ », NouveauNom
    QString elementMontre;   // Chemin, « \ », nom
};

// Runs one entry at a time. The returned boolean means "continue", not "succeeded": a tolerated
// failure returns true, so reussie() must be read after traiter() and before the next entry resets
// it.
class Traitement {
public:
    Traitement(RapportInstallation& rapport, AttenteSuppression& attente) : m_rapport(rapport), m_attente(attente) {}

    // Faux quand le traitement doit s'arrêter (entrée bloquante en échec). En `reprise`, l'opération
    // qui tournait à l'arrêt : ce qu'elle avait déjà fait compte comme fait.
    bool traiter(const EntreeDossier& e, bool reprise)
    {
        m_reussie = true;
        m_reprise = reprise;
        const bool connue = e.operation == QLatin1String("0") || e.operation == QLatin1String("1") ||
                            e.operation == QLatin1String("2") || e.operation == QLatin1String("3");
        // An unknown code touches nothing and is not checked for its paths. It still counts as a
        // success, so the caller notes the step in the journal.
        if (!connue)
            return true;
        // The check comes before any change on disk. A refused entry stops the run only if it is
        // blocking.
        if (!accepter(e))
            return !e.bloquant;
        if (e.operation == QLatin1String("0"))
            return supprimerDossier(e);
        if (e.operation == QLatin1String("1"))
            return creerLeDossier(e);
        if (e.operation == QLatin1String("2"))
            return supprimerLeFichier(e);
        return renommerLeDossier(e);
    }

    // Vrai si la dernière opération a entièrement réussi.
    bool reussie() const { return m_reussie; }

private:
    void ajouter(const QString& ligne) { m_rapport.ajouterLigne(ligne); }
    // Reads the title and detail back from the report, so both must be set before the call or the
    // line describes the previous operation.
    void ajouterLigneDEtape() { ajouter(QStringLiteral("-> ") + m_rapport.titre() + QStringLiteral(" : ") + m_rapport.detail()); }
    void pomperRepeindre()
    {
        horloge().pomper();
        m_rapport.repeindre();
    }
    void erreur(const QString& texte) { m_rapport.signalerErreur(texte); }

    // Échec d'une entrée : boîte et ligne pour une entrée bloquante, qui arrête le traitement.
    // `raison` : le fichier qu'un autre programme tient encore, dit à la suite du texte.
    bool echec(const EntreeDossier& e, const QString& texte, const QString& raison = QString())
    {
        // Set before the blocking test: a tolerated failure shows nothing here, yet it must stay
        // out of the journal as a done step.
        m_reussie = false;
        if (!e.bloquant)
            return true;
        const QString complet = raison.isEmpty() ? texte : texte + QLatin1Char(' ') + raison;
        erreur(complet);
        ajouter(QStringLiteral("-> ") + complet);
        return false;
    }

    // Un nom ou un chemin venu du serveur ne choisit pas où l'on supprime hors de l'application.
    bool accepter(const EntreeDossier& e)
    {
        // Holds the path to show in the refusal; as long as it is empty, the entry is accepted.
        QString refuse;
        if (!estNomDeFichierSimple(e.nom) || commenceParUnSeparateur(e.chemin) ||
            !resteDansLeDossier(e.chemin + QLatin1Char('\\') + e.nom, false))
            refuse = e.operation == QLatin1String("2") ? e.cibleFichier : e.cibleDossier;
        else if (e.operation == QLatin1String("3") && !resteDansLeDossier(e.chemin + QLatin1Char('\\') + e.nouveauNom, false))
            refuse = e.nouveauChemin;
        // Le dossier où l'on opère ne doit pas être, par un lien ou une jonction, hors de l'application ;
        // l'élément visé, lui, peut être un lien : c'est le lien qui est supprimé ou renommé.
        const bool parUnLien = refuse.isEmpty() && !parentDansLeDossierReel(dossierApplication(), e.cibleDossier);
        if (parUnLien)
            refuse = e.operation == QLatin1String("2") ? e.cibleFichier : e.cibleDossier;
        if (refuse.isEmpty())
            return true;
        m_reussie = false;
        const QString texte = QStringLiteral("L'opération sur \"") + refuse +
                              (parUnLien ? QStringLiteral("\" est refusée : ce chemin passe par un lien qui mène hors du dossier de l'application!")
                                         : QStringLiteral("\" est refusée : ce nom ou ce chemin sort du dossier de l'application!"));
        erreur(texte);
        ajouter(QStringLiteral("-> ") + texte);
        return false;
    }

    bool supprimerDossier(const EntreeDossier& e)
    {
        m_rapport.definirTitre(QStringLiteral("Suppression du dossier"));
        m_rapport.definirDetail(e.elementMontre);
        ajouterLigneDEtape();
        ajouter(QStringLiteral("-> La suppression d'un dossier peut être longue... Veuillez patienter..."));
        m_rapport.repeindre();
        horloge().pomper();
        const bool present = dossierExiste(e.cibleDossier);
        // A missing folder is a success outside a resume, even for a blocking entry, since the
        // wanted state is already there. In a resume it falls through and is reported as deleted,
        // because the interrupted run may have removed it.
        if (!present && !m_reprise) {
            ajouter(QStringLiteral("-> Le dossier ") + e.nom + QStringLiteral(" ne peut être supprimé! Il n'existe pas."));
            pomperRepeindre();
            horloge().attendre(500);
            return true;
        }
        // In a resume the folder may be partly emptied; deletion then simply runs again on what
        // remains.
        if (present) {
            m_attente.montrer(m_rapport.detail());
            horloge().pomper();
            const bool supprime = SupprimerArborescence(e.cibleDossier);
            m_attente.masquer();
            if (!supprime) {
                // Boîte pour toute entrée, sans ligne au compte rendu.
                m_reussie = false;
                erreur(QStringLiteral("Le dossier \"") + e.cibleDossier + QStringLiteral(" ne peut être supprimé!"));
                return !e.bloquant;
            }
        }
        ajouter(QStringLiteral("-> Suppression du dossier effectuée."));
        pomperRepeindre();
        horloge().attendre(500);
        return true;
    }

    bool creerLeDossier(const EntreeDossier& e)
    {
        // A folder that already exists is accepted, so a resumed creation needs no special case.
        if (!dossierExiste(e.cibleDossier) && !creerDossier(e.cibleDossier))
            return echec(e, QStringLiteral("Le dossier \"") + e.cibleDossier + QStringLiteral(" ne peut être créé!"));
        m_rapport.definirTitre(QStringLiteral("Création du dossier"));
        m_rapport.definirDetail(e.elementMontre);
        ajouterLigneDEtape();
        pomperRepeindre();
        horloge().attendre(1000);
        return true;
    }

    bool supprimerLeFichier(const EntreeDossier& e)
    {
        const bool present = fichierExiste(e.cibleFichier);
        // Same rule as for folders: absent means nothing to do, and only a resume reports it as a
        // deletion carried out.
        if (!present && !m_reprise) {
            ajouter(QStringLiteral("-> Le Fichier \"") + e.cibleFichier + QStringLiteral(" n'existe pas/plus !"));
            return true;
        }
        QString raison;
        if (present && !supprimerFichier(e.cibleFichier, &raison))
            return echec(e, QStringLiteral("Le Fichier \"") + e.cibleFichier + QStringLiteral(" ne peut être supprimé!"), raison);
        m_rapport.definirTitre(QStringLiteral("Supression du fichier"));
        m_rapport.definirDetail(e.nom);
        ajouterLigneDEtape();
        pomperRepeindre();
        return true;
    }

    bool renommerLeDossier(const EntreeDossier& e)
    {
        const bool present = dossierExiste(e.cibleDossier);
        // Example: a stop just after "a" became "b" leaves "a" missing and "b" present, so the
        // rename is skipped but still reported. Both conditions are needed: if "a" is still there,
        // the rename is really attempted.
        const bool dejaFait = m_reprise && !present && dossierExiste(e.nouveauChemin);
        if (!present && !dejaFait)
            return echec(e, QStringLiteral("Le dossier \"") + e.cibleDossier +
                                QStringLiteral(" ne peut être renommé car il n'existe pas!"));
        m_rapport.definirTitre(QStringLiteral("Renommage du dossier"));
        // Un renommage refusé (nom déjà pris...) est un échec, pas un renommage fait.
        QString raison;
        if (!dejaFait && !renommerDossier(e.cibleDossier, e.nouveauChemin, &raison))
            return echec(e, QStringLiteral("Le dossier \"") + e.cibleDossier + QStringLiteral(" ne peut être renommé!"), raison);
        m_rapport.definirDetail(e.elementMontre);
        ajouterLigneDEtape();
        pomperRepeindre();
        horloge().attendre(1000);
        return true;
    }

    RapportInstallation& m_rapport;
    AttenteSuppression& m_attente;
    // Both flags are reset by traiter() for each entry.
    bool m_reussie = true;
    bool m_reprise = false;
};

// The section name is itself the file or folder name. A is joined without adding a separator, so
// it must already end with one: Chemin "x" and name "y" give A, then "x\y".
EntreeDossier lireEntree(const ProfilLu& liste, const QString& nom, const QString& A)
{
    const auto lire = [&](const char* cle) { return texteCourt(liste.lire(nom, QLatin1String(cle), QString())); };
    EntreeDossier e;
    e.nom = nom;
    e.chemin = lire("Chemin");
    e.operation = lire("Operation");
    e.nouveauNom = lire("NouveauNom");
    // Only the exact value "1" blocks; a missing key or any other value makes the entry tolerated.
    e.bloquant = lire("bloquant") == QLatin1String("1");
    e.cibleDossier = A + e.chemin + QLatin1Char('\\') + nom;
    e.cibleFichier = e.chemin.isEmpty() ? A + nom : e.cibleDossier;
    e.nouveauChemin = A + e.chemin + QLatin1Char('\\') + e.nouveauNom;
    e.elementMontre = e.chemin + QLatin1Char('\\') + nom;
    return e;
}

}  // namespace

bool TraiterDossiers(const QString& nomListe, const QString& dossierTelechargement, RapportInstallation& rapport,
                     AttenteSuppression& attente, JournalInstallation* journal)
{
    const QString A = dossierApplication();
    const QString dossier = A + texteCourt(dossierTelechargement) + QLatin1Char('\\');
    rapport.ajouterLigne(QStringLiteral("-> Démarrage de l'installation des mises à jour."));
    rapport.ajouterLigne(QStringLiteral(" "));
    const QString cheminListe = dossier + texteCourt(nomListe);
    // With no list or no section, the run succeeds without showing the window or writing
    // dossiers.log; only the two opening lines reach the report.
    if (!fichierExiste(cheminListe))
        return true;
    const ProfilLu liste(cheminListe);
    const QStringList sections = liste.sections();
    if (sections.isEmpty())
        return true;

    rapport.afficher();
    Traitement traitement(rapport, attente);
    bool resultat = true;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // The step is named by its position, so the third section is "D3". This stays valid across
        // runs because the journal is tied to the content of the lists.
        const QString etape = QLatin1Char('D') + QString::number(i + 1);
        // Must be called once per step and in order, even for finished ones, because it advances
        // the resume state. If "D2" was the last step noted before a stop, asking for "D2" makes
        // the next unnoted step, "D3", come back as AReprendre.
        const auto etat = journal ? journal->etat(etape) : JournalInstallation::Etat::AFaire;
        if (etat == JournalInstallation::Etat::Faite) {
            journal->redonner(etape, rapport);
            continue;
        }
        // Une opération sur les dossiers ne se refait pas comme une copie : rien en attente autour d'elle.
        if (journal)
            journal->valider();
        // Marks where this step's lines begin: with 5 lines before and 3 added, mid(5) keeps just
        // those 3, which redonner() will replay if the installation resumes.
        const qsizetype avant = rapport.lignes().size();
        if (!traitement.traiter(lireEntree(liste, sections.at(i), A), etat == JournalInstallation::Etat::AReprendre)) {
            resultat = false;
            break;
        }
        // A tolerated failure is not noted, so a later run on the same journal attempts it again.
        if (journal && traitement.reussie()) {
            journal->noterEtape(etape, rapport.lignes().mid(avant));
            // Validated at once, so that after a stop this step reads as Faite and is not run a
            // second time.
            journal->valider();
        }
    }

    // Also reached after a blocking failure, so the log keeps the account of what was done before
    // the stop.
    rapport.definirTitre(QStringLiteral("Fin du traitement sur les dossiers et les suppressions de fichiers."));
    rapport.ajouterLigne(QStringLiteral("-> ") + rapport.titre());
    rapport.ajouterLigne(QStringLiteral(" "));
    rapport.ajouterLigne(
        QStringLiteral("-> Enregistrement du fichier \"dossiers.log\" contenant le compte rendu sur le traitement des dossiers."));
    EnregistrerRapport(rapport.lignes(), dossier + QStringLiteral("dossiers.log"));
    rapport.definirDetail(QString());
    horloge().pomper();
    rapport.repeindre();
    horloge().attendre(3000);
    rapport.masquer();
    return resultat;
}

}  // namespace noyau
