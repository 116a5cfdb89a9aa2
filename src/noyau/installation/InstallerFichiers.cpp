#include "noyau/installation/InstallerFichiers.h"

#include "noyau/installation/ArchiveMiseAJour.h"
#include "noyau/fichiers/CiblesConnues.h"
#include "noyau/fichiers/CheminDansDossier.h"
#include "noyau/fichiers/DossierReel.h"
#include "noyau/installation/EnregistrerRapport.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/commun/HeureLongue.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/SupprimerFichiers.h"
#include "noyau/maj/VerificationSignature.h"

#include "plateforme/Plateforme.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace noyau {

namespace {

const QString Tirets(82, u'-');

// Fin de la ligne du compte rendu qui dit qu'un module du programme en cours a été remplacé.
const QString SuiteProgrammeRemplace =
    QStringLiteral("\" du tableau de bord en cours est remplacé : la nouvelle version sera utilisée au prochain démarrage.");

// Liste des modules mis de côté : un chemin par ligne, relatif au dossier de l'application, en UTF-8.
QString listeDesAnciens() { return dossierApplication() + QStringLiteral("Download\\modules-anciens.lst"); }

QStringList anciensNotes()
{
    QFile liste(resoudre(listeDesAnciens()));
    if (!liste.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(liste.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool noterAnciens(const QStringList& anciens)
{
    if (anciens.isEmpty())
        return !fichierExiste(listeDesAnciens()) || supprimerFichier(listeDesAnciens());
    return ecrireAtomique(listeDesAnciens(), (anciens.join(u'\n') + u'\n').toUtf8());
}

// « La mise à jour "nom" est refusée : » suivi de la raison.
QString texteDuRefus(const QString& nom, const QString& raison)
{
    return QStringLiteral("La mise à jour \"") + texteCourt(nom) + QStringLiteral("\" est refusée : ") + raison;
}

void remplacerPremiere(QString& texte, const QString& cherche, const QString& remplacement)
{
    const qsizetype position = texte.indexOf(cherche, 0, Qt::CaseInsensitive);
    if (position >= 0)
        texte.replace(position, cherche.size(), remplacement);
}

// Compte rendu qui laisse de côté la ligne d'un programme en cours remplacé.
class RapportFiltre : public RapportInstallation {
public:
    explicit RapportFiltre(RapportInstallation& rapport) : m_rapport(rapport) {}
    void afficher() override { m_rapport.afficher(); }
    void masquer() override { m_rapport.masquer(); }
    void repeindre() override { m_rapport.repeindre(); }
    void definirTitre(const QString& texte) override { m_rapport.definirTitre(texte); }
    QString titre() const override { return m_rapport.titre(); }
    void definirDetail(const QString& texte) override { m_rapport.definirDetail(texte); }
    QString detail() const override { return m_rapport.detail(); }
    void ajouterLigne(const QString& ligne) override
    {
        if (!ligne.endsWith(SuiteProgrammeRemplace))
            m_rapport.ajouterLigne(ligne);
    }
    QStringList lignes() const override { return m_rapport.lignes(); }
    void signalerErreur(const QString& texte) override { m_rapport.signalerErreur(texte); }

private:
    RapportInstallation& m_rapport;
};

class Installation {
public:
    Installation(RapportInstallation& rapport, const Extracteur& extraire, const QString& A, const QString& dossier,
                 JournalInstallation* journal)
        : m_rapport(rapport), m_extraire(extraire), m_A(A), m_dossier(dossier), m_journal(journal),
          m_listeSignee(!clesDeConfiance().isEmpty()), m_dossiersReels(A)
    {
        const ProfilLu selection(dossier + QLatin1String(NomSelection));
        for (const QString& nom : selection.sections())
            (selection.lire(nom, QLatin1String(CleRecue), QString()) == QLatin1String("0") ? m_laissees : m_recues) << nom.toLower();
    }

    // Faux quand l'entrée a échoué : l'installation s'arrête.
    // En `reprise`, l'entrée qui tournait à l'arrêt : sa copie ou son extraction est refaite.
    bool installer(const ProfilLu& liste, const QString& nom, int n, int total, const QString& etape, bool reprise)
    {
        const qsizetype avant = m_rapport.lignes().size();
        const QString destination = texteCourt(liste.lire(nom, QStringLiteral("Destination"), QString()));
        const QString nouveauNom = texteCourt(liste.lire(nom, QStringLiteral("nouveaunom"), QString()));
        // Le serveur ne choisit ni le nom ni un dossier hors de celui de l'application.
        if (!estNomDeFichierSimple(nom))
            return refuser(nom, QStringLiteral("son nom n'est pas un simple nom de fichier!"));
        if (commenceParUnSeparateur(destination) || !resteDansLeDossier(destination, true))
            return refuserLaDestination(nom, m_A + destination + QLatin1Char('\\') + nom);

        const QString dossierDestination = m_A + destination;
        if (!m_dossiersReels.contient(dossierDestination))
            return refuser(nom, refusParUnLien(dossierDestination));
        if (!dossierExiste(dossierDestination) && !creerDossier(dossierDestination)) {
            const QString texte = QStringLiteral("Impossible de créer le dossier \"") + dossierDestination + QStringLiteral("\".");
            ajouter(texte);
            m_rapport.repeindre();
            throw Erreur(texte);
        }

        const QString telecharge = m_dossier + nom;
        const QString compteur = QString::number(n) + QLatin1Char('/') + QString::number(total);
        m_rapport.afficher();
        m_rapport.definirTitre(QStringLiteral("Application d'une mise à jour : ") + compteur);
        if (!fichierExiste(telecharge)) {
            // Une entrée que le téléchargement a reçue doit être là : sans elle, la version serait à moitié installée.
            if (m_recues.contains(nom.toLower()))
                return refuser(nom, QStringLiteral("son fichier téléchargé manque, la version ne serait installée qu'en partie!"));
            // Une entrée obligatoire de la liste signée aussi, sauf une installation complète (sans destination,
            // enregistrée où l'utilisateur l'a choisi) et une entrée que la recherche a laissée.
            if (m_listeSignee && !destination.isEmpty() && !m_laissees.contains(nom.toLower()) &&
                texteCourt(liste.lire(nom, QStringLiteral("obligatoire"), QStringLiteral("1"))) == QLatin1String("1"))
                return refuser(nom, QStringLiteral("elle est obligatoire dans la liste signée et son fichier n'a pas été téléchargé, la "
                                                   "version ne serait installée qu'en partie! Téléchargez de nouveau la mise à jour."));
            m_rapport.definirDetail(QStringLiteral("La mise à jour   ") + nom + QStringLiteral("   n'est pas nécessaire."));
            ajouter(m_rapport.detail() + QStringLiteral(" ( ") + QString::number(n) + QStringLiteral(" / ") +
                    QString::number(total) + QStringLiteral(" )"));
            pomperAttendre();
            noter(etape, avant);
            return true;
        }
        // Avec une clé de l'éditeur, un fichier n'est installé que s'il est encore celui de la liste signée.
        if (!empreinteConforme(telecharge, liste.lire(nom, QStringLiteral("Sha256"), QString())))
            return refuser(nom, QStringLiteral("son contenu ne correspond pas à l'empreinte de la liste signée!"));
        m_rapport.definirDetail(QStringLiteral("Copie en cours : ") + nom);
        ajouter(m_rapport.detail() + QLatin1Char('(') + compteur + QLatin1Char(')'));
        pomperAttendre();

        bool bonne = true;
        SuiteCopie suite;
        QString raison;  // d'une archive refusée
        if (!nouveauNom.isEmpty()) {
            const QString cible = CheminDeDestination(m_A, destination, nom, nouveauNom);
            if (!cible.startsWith(m_A) || !resteDansLeDossier(cible.mid(m_A.size()), false))
                return refuserLaDestination(nom, cible);
            if (!m_dossiersReels.contientLeParentDe(cible))
                return refuser(nom, refusParUnLien(cible));
            const bool archive = EstUneArchive(m_A, cible);
            // Le fichier temporaire d'une copie ou d'une extraction arrêtée en route ne reste pas.
            if (reprise)
                effacerTemporaires(archive ? dossierDestination : QFileInfo(resoudre(cible)).absolutePath(), archive);
            // Noms, liens et taille de l'archive sont examinés avant d'en extraire quoi que ce soit.
            const QString refusArchive =
                archive ? refusArchiveDeMiseAJour(telecharge, m_A, dossierDestination,
                                                  liste.lire(nom, QLatin1String(CleTailleDecompresseeMax), QString()))
                        : QString();
            if (!refusArchive.isEmpty())
                return refuser(nom, refusArchive);
            if (archive) {
                bonne = decompresser(telecharge, dossierDestination, raison);
            } else {
                // Noté avant d'être mis de côté : un arrêt juste après ne laisse pas l'ancien pour toujours.
                const std::filesystem::path reelle = m_cibles.reel(cible);
                if (plateforme::estImageEnCours(reelle)) {
                    QStringList anciens = anciensNotes();
                    QString ancien = cible.mid(m_A.size()) + QLatin1String(SuffixeAncien);
                    while (ancien.startsWith(u'\\') || ancien.startsWith(u'/'))
                        ancien.remove(0, 1);
                    if (!anciens.contains(ancien) && !noterAnciens(anciens << ancien))
                        throw Erreur(QStringLiteral("Impossible d'écrire le fichier \"") + listeDesAnciens() + QStringLiteral("\"."));
                }
                bonne = copierFichier(telecharge, cible, &suite, &reelle);
            }
        }
        if (!bonne) {
            // Un fichier qu'un autre programme tient : la raison a sa ligne au compte rendu.
            if (!suite.raison.isEmpty())
                ajouter(suite.raison);
            // L'archive ou le fichier reste au dossier de téléchargement pour le prochain essai.
            QString texte = QStringLiteral("La mise à jour \"") + nom +
                            QStringLiteral("\" n'a pas pu être installée. Le logiciel n'utilisera pas les données les plus à jour.");
            if (!raison.isEmpty())
                texte += QStringLiteral(" Raison : ") + raison + QLatin1Char('.');
            montrerErreur(texte, suite.raison);
            return false;
        }
        if (suite.programmeEnCours) {
            m_programmeRemplace = true;
            ajouter(QStringLiteral("Le fichier \"") + nom + SuiteProgrammeRemplace);
        }
        // Effacé une fois l'étape sur le disque : une entrée reprise retrouve son fichier et le réinstalle.
        noter(etape, avant, telecharge);
        // Le programme en cours mis de côté n'est jamais à refaire après une coupure.
        if (suite.programmeEnCours && m_journal)
            m_journal->valider();
        return true;
    }

    // Un module du tableau de bord en cours a été remplacé : il garde l'ancien jusqu'à sa fermeture.
    bool programmeRemplace() const { return m_programmeRemplace; }

private:
    void ajouter(const QString& ligne) { m_rapport.ajouterLigne(ligne); }

    // Le pompage dessine la progression au rythme de la fenêtre, qui espace ses dessins quand les
    // entrées se suivent de près ; repeindre() la force avant une boîte ou une longue étape.
    void pomperAttendre()
    {
        horloge().pomper();
        horloge().attendre(10);
    }

    void montrerErreur(const QString& texte, const QString& raison = QString())
    {
        ajouter(texte);
        m_rapport.repeindre();
        m_rapport.signalerErreur(raison.isEmpty() ? texte : raison + QLatin1Char('\n') + texte);
    }

    void noter(const QString& etape, qsizetype avant, const QString& telecharge = QString())
    {
        if (m_journal)
            m_journal->noterEtape(etape, m_rapport.lignes().mid(avant), telecharge);
        else if (!telecharge.isEmpty())
            QFile::remove(resoudre(telecharge));
    }

    // Entrée refusée : au compte rendu et dans une boîte d'erreur ; l'installation s'arrête.
    bool refuser(const QString& nom, const QString& raison)
    {
        montrerErreur(texteDuRefus(nom, raison));
        return false;
    }

    bool refuserLaDestination(const QString& nom, const QString& chemin)
    {
        return refuser(nom, QStringLiteral("sa destination \"") + texteCourt(chemin) + QStringLiteral("\" sort du dossier de l'application!"));
    }

    bool decompresser(const QString& telecharge, const QString& dossierDestination, QString& raison)
    {
        ajouter(Tirets);
        ajouter(QStringLiteral(" "));
        ajouter(QStringLiteral("Informations : décompression d'un dossier contenant un grand nombre de fichiers."));
        ajouter(QStringLiteral("En fonction de la puissance de votre ordinateur, cette copie peut durer de quelques secondes à "
                               "quelques minutes! (") +
                heureLongue(QTime::currentTime()) + QLatin1Char(')'));
        ajouter(QStringLiteral(" "));
        ajouter(QStringLiteral("Veuillez patientez quelques instants..."));
        m_rapport.repeindre();
        // Chemins entiers : coupés à 255 caractères, une application profonde ferait extraire ailleurs.
        const bool reussie = m_extraire(telecharge, dossierDestination, raison);
        m_cibles.oublier();
        if (reussie)
            ajouter(QStringLiteral("La décompression est terminée, poursuite de la mise à jour en cours... (") +
                    heureLongue(QTime::currentTime()) + QLatin1Char(')'));
        else
            ajouter(QStringLiteral(
                "Une erreur s'est produite lors de la décompression. Veuillez contacter le support technique de l'application."));
        ajouter(QStringLiteral(" "));
        ajouter(Tirets);
        return reussie;
    }

    RapportInstallation& m_rapport;
    const Extracteur& m_extraire;
    const QString m_A;
    const QString m_dossier;
    JournalInstallation* m_journal;
    bool m_programmeRemplace = false;
    const bool m_listeSignee;  // une clé de l'éditeur est intégrée : la liste a été vérifiée
    // L'installation ne crée aucun lien : un dossier de destination reconnu sûr le reste.
    DossiersReels m_dossiersReels;
    // Chaque dossier de destination n'est lu qu'une fois : une cible nouvelle ne le fait pas relire.
    CiblesConnues m_cibles;
    // D'après SELECTION.INI, écrite juste avant le marqueur : les entrées que le téléchargement a
    // reçues, et celles que la recherche a laissées.
    QSet<QString> m_recues;  // en minuscules
    QSet<QString> m_laissees;
};

}  // namespace

void EffacerModulesMisDeCote()
{
    QStringList restants;
    const QStringList anciens = anciensNotes();
    for (const QString& ancien : anciens) {
        // La liste ne désigne que des NOM.ancien du dossier de l'application.
        if (!ancien.endsWith(QLatin1String(SuffixeAncien)) || commenceParUnSeparateur(ancien) || !resteDansLeDossier(ancien, false))
            continue;
        const QString chemin = dossierApplication() + ancien;
        if (fichierExiste(chemin) && !supprimerFichier(chemin))
            restants << ancien;
    }
    if (restants != anciens)
        noterAnciens(restants);
}

QString CheminDeDestination(const QString& dossierApplication, const QString& destination, const QString& nom,
                            const QString& nouveauNom)
{
    QString chemin = dossierApplication + destination + QLatin1Char('\\') + nom;
    if (!nouveauNom.isEmpty())
        remplacerPremiere(chemin, nom, nouveauNom);
    remplacerPremiere(chemin, QStringLiteral(".ph_"), QStringLiteral(".php"));
    return chemin;
}

bool EstUneArchive(const QString& dossierApplication, const QString& cible)
{
    return cible.startsWith(dossierApplication) && cible.mid(dossierApplication.size()).contains(QLatin1String(".zip"));
}

QString RefusDesArchives(const QString& nomListe, const QString& dossierTelechargement)
{
    const QString A = dossierApplication();
    const QString dossier = A + texteCourt(dossierTelechargement) + QLatin1Char('\\');
    if (!fichierExiste(dossier + texteCourt(nomListe)))
        return {};
    const ProfilLu liste(dossier + texteCourt(nomListe));
    for (const QString& nom : liste.sections()) {
        const QString destination = texteCourt(liste.lire(nom, QStringLiteral("Destination"), QString()));
        const QString nouveauNom = texteCourt(liste.lire(nom, QStringLiteral("nouveaunom"), QString()));
        if (nouveauNom.isEmpty() || !estNomDeFichierSimple(nom) || commenceParUnSeparateur(destination) ||
            !resteDansLeDossier(destination, true) || !fichierExiste(dossier + nom))
            continue;
        if (!EstUneArchive(A, CheminDeDestination(A, destination, nom, nouveauNom)))
            continue;
        QString raison = refusArchiveDeMiseAJour(dossier + nom, A, A + destination,
                                                 liste.lire(nom, QLatin1String(CleTailleDecompresseeMax), QString()));
        if (raison.isEmpty())
            raison = archiveAbimee(dossier + nom, A + destination);
        if (!raison.isEmpty())
            return texteDuRefus(nom, raison);
    }
    return {};
}

bool InstallerFichiers(const QString& nomListe, const QString& dossierTelechargement, RapportInstallation& rapport,
                       const Extracteur& extraire, JournalInstallation* journal, bool* remplace)
{
    const QString A = dossierApplication();
    const QString D = texteCourt(dossierTelechargement);
    const QString dossier = A + D + QLatin1Char('\\');
    const QString cheminListe = dossier + texteCourt(nomListe);
    bool resultat = true;
    bool programmeRemplace = false;
    if (fichierExiste(cheminListe)) {
        const ProfilLu liste(cheminListe);
        const QStringList sections = liste.sections();
        rapport.ajouterLigne(QStringLiteral("-> Démarrage de la procédure de copie des mises à jour."));
        rapport.ajouterLigne(QStringLiteral(" "));
        Installation installation(rapport, extraire, A, dossier, journal);
        for (int i = 0; i < sections.size() && resultat; ++i) {
            const QString etape = QLatin1Char('F') + QString::number(i + 1);
            // Une entrée faite avant l'arrêt : ses lignes, et son fichier téléchargé s'il reste.
            const auto etat = journal ? journal->etat(etape) : JournalInstallation::Etat::AFaire;
            if (etat == JournalInstallation::Etat::Faite) {
                // Un programme remplacé par une exécution précédente ne l'est pas par celle-ci.
                RapportFiltre filtre(rapport);
                journal->redonner(etape, filtre);
                if (estNomDeFichierSimple(sections.at(i)))
                    QFile::remove(resoudre(dossier + sections.at(i)));
                continue;
            }
            resultat = installation.installer(liste, sections.at(i), i + 1, int(sections.size()), etape,
                                              etat == JournalInstallation::Etat::AReprendre);
        }
        programmeRemplace = installation.programmeRemplace();
        if (resultat) {
            if (!journal)
                for (const EchecSuppression& echec : supprimerFichiersSelonMotif(A + QLatin1Char('\\') + D, QStringLiteral("*.ini")))
                    rapport.signalerErreur(echec.texte());
            rapport.ajouterLigne(QStringLiteral(" "));
            rapport.ajouterLigne(QStringLiteral("-> Effacement des fichiers de configuration des mises à jour."));
        }
    }
    rapport.ajouterLigne(QStringLiteral(" "));
    rapport.ajouterLigne(QStringLiteral("-> Fin du traitement des mises à jour"));
    rapport.ajouterLigne(QStringLiteral(" "));
    rapport.ajouterLigne(QStringLiteral("-> Enregistrement du fichier \"installation.log\" contenant le compte rendu de l'installation."));
    rapport.definirDetail(QStringLiteral("-> Fin du traitement de l'installation..."));
    EnregistrerRapport(rapport.lignes(), dossier + QStringLiteral("installation.log"));
    horloge().pomper();
    // Le dernier état reste affiché pendant l'attente.
    rapport.repeindre();
    horloge().attendre(2000);
    rapport.masquer();
    if (programmeRemplace && resultat && remplace)
        *remplace = true;
    return resultat;
}

}  // namespace noyau
