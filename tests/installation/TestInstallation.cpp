// Installation des mises à jour : suppression récursive, opérations sur les dossiers, application
// des fichiers, gestionnaire d'installation, ménage au démarrage.
#include "Doublures.h"
#include "FichiersTest.h"
#include "OutilsExternes.h"

#include "interface/TFormDecompression.h"
#include "interface/TFormMiseAJour.h"
#include "interface/TForm_Menu.h"
#include "interface/TForm_suppression_dossier.h"
#include "noyau/CheminDansDossier.h"
#include "noyau/Erreur.h"
#include "noyau/FichierPresent.h"
#include "noyau/Fichiers.h"
#include "noyau/InstallerFichiers.h"
#include "noyau/LecteurDuProgramme.h"
#include "noyau/Profil.h"
#include "noyau/SupprimerArborescence.h"
#include "noyau/TraiterDossiers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Texte INI écrit avec des « | » pour les fins de ligne CR LF.
QByteArray ini(const char* texte) { return QByteArray(texte).replace('|', "\r\n"); }

// Read access stays, and a folder also keeps its execute bit: on POSIX, without it, nothing inside
// the folder could be opened. On POSIX, a read-only folder is the harder case for a recursive
// deletion, since removing an entry needs write access to the folder that holds it, not to the
// entry itself.
void lectureSeule(const QString& chemin)
{
    const bool dossier = QFileInfo(chemin).isDir();
    QFile::setPermissions(chemin, dossier ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
}

// Arbre décrit par une liste : « a/ » dossier, « a » fichier (contenu : son nom), « a=texte »
// fichier de contenu donné, « !a » ou « !a/ » en lecture seule (posé après la création de tout).
void creerArbre(const QString& base, const QStringList& elements)
{
    // Names set aside for the second pass. Rights cannot be changed during the first one: a folder
    // that has lost its write bit would refuse the files that later elements place in it.
    QStringList seules;
    // Taken by copy, because the leading « ! » is cut off below while the caller's list must stay
    // as it was.
    for (QString element : elements) {
        if (element.startsWith(u'!')) {
            element.remove(0, 1);
            // Keeps the name alone: « !dossiers.log=ancien » puts aside « dossiers.log ». A folder
            // keeps its final slash, as in « lu/g/ ».
            seules << element.section(u'=', 0, 0);
        }
        // Decided on the last character of the whole element, before any « = » is looked for. The
        // text given to a file must therefore not end with a slash, or a folder would be made
        // instead.
        if (element.endsWith(u'/')) {
            QDir().mkpath(base + element);
            continue;
        }
        // The first « = » separates name and text, so the text may hold others. Without one, the
        // content is the name as written, folders included: « htdocs/old/a/b.txt » contains «
        // htdocs/old/a/b.txt », which lets a snapshot show where a renamed file came from.
        const qsizetype egal = element.indexOf(u'=');
        const QString nom = egal < 0 ? element : element.left(egal);
        // Lists name files such as « htdocs/Vieux/a/b.txt » without an element for their folders,
        // so the tests count on this call to create the parents.
        ecrireOctets(base + nom, egal < 0 ? nom.toUtf8() : element.mid(egal + 1).toUtf8());
    }
    // Applied in list order. A nested folder is best listed before the one around it, as « !lu/g/
    // » then « !lu/ ».
    for (const QString& element : seules)
        lectureSeule(base + element);
}

// Tous les éléments sous `base`, dossiers terminés par « / », avec le contenu des fichiers.
QStringList instantane(const QString& base)
{
    // The paths are cut by the length of `base`, so it has to end with a slash; otherwise each
    // relative name would start with one. A base that does not exist gives an empty list.
    QStringList liste;
    // The Hidden flag brings in names such as « .cache » on POSIX; without it, a hidden file left
    // behind by a deletion would go unnoticed. No FollowSymlinks flag: the iterator does not go
    // down into linked folders.
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString chemin = it.next();
        const QString relatif = chemin.mid(base.size());
        // A link to a folder is not given the final slash, so it cannot be mistaken for a real
        // folder in a comparison.
        liste << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relatif + u'/'
                                                                       : relatif + u'=' + QString::fromUtf8(lireOctets(chemin)));
    }
    // The iterator promises no order. The sort goes by character code, so capitals come before
    // small letters, and the expected lists are written that way: « FICHIERS.INI » before «
    // deux.txt », « htdocs/OLD/ » before « htdocs/pris/ ».
    liste.sort();
    return liste;
}

// Lignes d'un compte rendu enregistré : chacune terminée par CR LF, la dernière comprise.
QStringList lignesDuFichier(const QString& chemin)
{
    const QByteArray octets = lireOctets(chemin);
    // The returned marker line makes the comparison that follows fail with a readable text,
    // instead of an empty list that says nothing of the cause.
    if (!octets.endsWith("\r\n"))
        return {QStringLiteral("<fichier absent ou sans CR LF final>")};
    // The last CR LF is taken off before splitting, or the list would end with one empty line too
    // many. The bytes « CR LF a CR LF » give two lines, an empty one and « a », which is why the
    // models begin with an empty string.
    QStringList lignes = noyau::depuisPageDeCode(octets.chopped(2)).split(QStringLiteral("\r\n"));
    return lignes;
}

// Compare des lignes à un modèle où « %A » est le dossier de l'application et « %H » une heure.
void comparerLignes(const QStringList& obtenues, const QStringList& modele, const QString& A)
{
    // Checked first because the loop reads both lists at the same index. In a helper, a failed
    // QCOMPARE marks the test as failed but returns from this function alone: the caller carries
    // on with its next checks.
    QCOMPARE(obtenues.size(), modele.size());
    for (qsizetype i = 0; i < modele.size(); ++i) {
        QString attendue = modele.at(i);
        // Done before any escaping, so that the dots or backslashes of the folder's path are
        // escaped with the rest and match literally.
        attendue.replace(QStringLiteral("%A"), A);
        if (attendue.contains(QStringLiteral("%H"))) {
            // The line is cut around « %H » so that the fixed pieces can be escaped while the
            // pattern for the time stays a pattern. « minutes! (%H) » gives « minutes! ( » and « )
            // », whose brackets would otherwise open a group.
            QStringList morceaux = attendue.split(QStringLiteral("%H"));
            for (QString& morceau : morceaux)
                morceau = QRegularExpression::escape(morceau);
            // A time is at least two digits, with digits, colons, dots, spaces or « h » between
            // the first and the last: « 12:34:56 » and « 12h05 » both match, an empty pair of
            // brackets does not.
            const QString motif = morceaux.join(QStringLiteral("\\d[\\d:. h]*\\d"));
            // Anchored at both ends, so extra text before or after the expected line is a failure.
            QVERIFY2(QRegularExpression(QStringLiteral("^") + motif + QStringLiteral("$")).match(obtenues.at(i)).hasMatch(),
                     qPrintable(QStringLiteral("ligne %1 : ").arg(i) + obtenues.at(i)));
        } else {
            QCOMPARE(obtenues.at(i), attendue);
        }
    }
}

// The list is received by value: the replacement leaves the row's own data untouched and the
// result can go straight into a QCOMPARE.
QStringList avecA(QStringList textes, const QString& A)
{
    for (QString& t : textes)
        t.replace(QStringLiteral("%A"), A);
    return textes;
}

// Commande externe (zip, chattr) lancée dans un dossier ; vrai si elle a réussi.
bool lancer(const QString& programme, const QStringList& arguments, const QString& dossier = QString())
{
    // With an empty `dossier`, QProcess runs the command in the current folder of the test
    // program.
    QProcess p;
    p.setWorkingDirectory(dossier);
    p.start(programme, arguments);
    // A program that cannot be started makes waitForFinished return false, so a missing tool and a
    // failing tool give the same answer. The exit status is tested before the code because the
    // code means nothing after a crash. The limit is one minute.
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Report kept in memory in place of the window. It stores what TraiterDossiers and
// InstallerFichiers write, so that a test can compare the lines with the log on disk, and it
// separates the final state (`visible`) from the number of times the window was shown
// (`affichages`).
class RapportFactice : public noyau::RapportInstallation {
public:
    void afficher() override
    {
        visible = true;
        // Counted on each call, even when already visible: this is how the tests tell one display
        // for a whole list of folders from one display per file entry.
        ++affichages;
    }
    void masquer() override { visible = false; }
    void repeindre() override { ++repeints; }
    void definirTitre(const QString& texte) override { m_titre = texte; }
    QString titre() const override { return m_titre; }
    void definirDetail(const QString& texte) override { m_detail = texte; }
    QString detail() const override { return m_detail; }
    void ajouterLigne(const QString& ligne) override { m_lignes << ligne; }
    QStringList lignes() const override { return m_lignes; }

    bool visible = false;
    int affichages = 0;
    int repeints = 0;

private:
    // Same starting texts as TFormMiseAJour, which fenetreDuCompteRendu checks on the real window.
    // A change there must be carried over here.
    QString m_titre = QStringLiteral("Mise à jour");
    QString m_detail = QStringLiteral("Mise à jour...");
    // One empty line from the start, as the real window returns before anything is added. It ends
    // up in the saved logs, hence the QString() at the head of the models.
    QStringList m_lignes{QString()};
};

// Waiting window kept in memory. `montres` keeps the names after the window has been hidden;
// `visible` alone, read at the end, could not tell a window that was closed from one that was
// never shown.
class AttenteFactice : public noyau::AttenteSuppression {
public:
    void montrer(const QString& element) override
    {
        montres << element;
        visible = true;
    }
    void masquer() override { visible = false; }

    QStringList montres;
    bool visible = false;
};

// Texts expected from the program, compared character by character with the report, the logs and
// the boxes: a change of wording or accent in the program has to be made here too. The « -> »
// belongs to the report lines; the window title shows the same sentence without it.
const QString Demarrage = QStringLiteral("-> Démarrage de l'installation des mises à jour.");
const QString FinDossiers = QStringLiteral("-> Fin du traitement sur les dossiers et les suppressions de fichiers.");
const QString EnregistrementDossiers =
    QStringLiteral("-> Enregistrement du fichier \"dossiers.log\" contenant le compte rendu sur le traitement des dossiers.");
const QString DemarrageCopie = QStringLiteral("-> Démarrage de la procédure de copie des mises à jour.");
const QString Effacement = QStringLiteral("-> Effacement des fichiers de configuration des mises à jour.");
const QString FinInstallation = QStringLiteral("-> Fin du traitement des mises à jour");
const QString EnregistrementInstallation =
    QStringLiteral("-> Enregistrement du fichier \"installation.log\" contenant le compte rendu de l'installation.");
// Rule drawn above and below the block of lines that a decompression adds to the report.
const QString Tirets(82, u'-');
// General box of the dashboard, expected after the box that names the folder or file at fault. The
// two functions called on their own show just the specific box.
const QString EchecDossiers = QStringLiteral(
    "Une erreur est survenue lors de la tentative de modification de dossiers/suppression de fichiers. La mise à jour a échouée!");
const QString EchecFichiers =
    QStringLiteral("Une erreur est survenue lors de la tentative de modification de fichiers. La mise à jour a échouée!");
const QString InstallationDetectee = QStringLiteral(
    "L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont maintenant être installés.");
// First box when a temporary version is found. It is followed by one of the next two, according to
// whether the deletion succeeded.
const QString VersionTemporaireDetectee = QStringLiteral(
    "Une version temporaire du logiciel a été détectée sur votre clé. Elle est inutile et va être supprimée. Votre version "
    "principale ne sera pas effacée. Veuillez cliquer sur [Ok] afin de procéder à sa suppression.");
const QString VersionTemporaireSupprimee =
    QStringLiteral("La suppression de la version temporaire est terminée ! Poursuite du chargement du tableau de bord.");
const QString VersionTemporaireRestee = QStringLiteral(
    "La suppression de la version temporaire ne s'est pas terminée normalement ! Le tableau de bord essaiera lors de son "
    "prochain lancement !");

// The same sentence is expected in two places for one failure: as a line of the report, without «
// -> », and as the text of the error box.
QString echecCopie(const QString& nom)
{
    return QStringLiteral("La mise à jour \"") + nom +
           QStringLiteral("\" n'a pas pu être installée. Le logiciel n'utilisera pas les données les plus à jour.");
}

// Les lignes d'une décompression, heure comprise (%H).
QStringList lignesDecompression(bool reussie)
{
    // Nine lines, of which the seventh depends on the result. The failure line carries no time, so
    // « %H » appears twice after a success and once after a failure. comparerLignes needs the
    // exact count.
    return {Tirets,
            QStringLiteral(" "),
            QStringLiteral("Informations : décompression d'un dossier contenant un grand nombre de fichiers."),
            QStringLiteral("En fonction de la puissance de votre ordinateur, cette copie peut durer de quelques secondes à quelques "
                           "minutes! (%H)"),
            QStringLiteral(" "),
            QStringLiteral("Veuillez patientez quelques instants..."),
            reussie ? QStringLiteral("La décompression est terminée, poursuite de la mise à jour en cours... (%H)")
                    : QStringLiteral("Une erreur s'est produite lors de la décompression. Veuillez contacter le support "
                                     "technique de l'application."),
            QStringLiteral(" "),
            Tirets};
}

// Looks for a child by its object name at any depth. A missing control stops the whole test
// program instead of returning null, so callers use the result without testing it; a control
// renamed in the interface has to be renamed here.
template <typename T>
T* enfant(QWidget& fenetre, const char* nom)
{
    T* c = fenetre.findChild<T*>(QLatin1String(nom));
    if (!c)
        qFatal("Contrôle introuvable : %s", nom);
    return c;
}

// Gives the real decompression the two-argument shape that InstallerFichiers expects from its
// extractor. The tests that are not about archives pass an empty function or one that records
// being called.
bool extraireReellement(const QString& archive, const QString& destination)
{
    return DecompresserArchive(archive, destination, 0);
}

}  // namespace

// Qt Test runs init and cleanup around each data row, so every row starts from a new temporary
// root. The application lives in « app » under it, with witnesses placed beside it; the program
// sees that root as its drive. Clock, dialogs and shell are doubles, new for each row, so their
// counters start from zero.
class TestInstallation : public QObject {
    Q_OBJECT

private:
    // Owned through a pointer so that cleanup chooses when the folder is deleted: after the locked
    // files have been released.
    std::unique_ptr<QTemporaryDir> m_racine;
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    // Built with the address of the virtual clock: it must be created after `m_horloge` and
    // destroyed before it.
    std::unique_ptr<ShellFactice> m_shell;
    // Files that carry the immutable attribute. As long as they keep it, the temporary folder
    // cannot be deleted.
    QStringList m_immuables;
    std::vector<std::unique_ptr<QFile>> m_ouverts;  // fichiers tenus ouverts (Windows)
    QStringList m_exterieur;  // ce qui est hors du dossier de l'application, au départ

    // Ends with a slash, as instantane and creerArbre require. Valid between init and the end of
    // cleanup.
    QString racine() const { return m_racine->path() + u'/'; }
    // Read back from the program rather than kept here. init gives the path without a final slash,
    // while the tests add names directly behind this value: they count on the program to complete
    // it.
    QString A() const { return noyau::dossierApplication(); }
    // Written « Download » on disk, whereas the tests pass « DOWNLOAD » to the program. On a
    // case-sensitive file system, this checks that the folder is found without regard to case.
    QString telechargement() const { return A() + QStringLiteral("Download/"); }

    // Hors du dossier de l'application : ce que les entrées refusées visent.
    QStringList exterieur() const
    {
        // Taken from the whole root, contents included, so a witness that is overwritten shows up
        // as well as one that is deleted, or a file added to « dehors ».
        QStringList liste = instantane(racine());
        // Other entries of the root change in the normal course of a test: the application itself,
        // « ondrel-zol », the sources of an archive. They are left out, and a new witness must
        // therefore start with one of these two prefixes.
        liste.removeIf([](const QString& e) { return !e.startsWith(QLatin1String("sentinelle")) && !e.startsWith(QLatin1String("dehors")); });
        return liste;
    }

    // Fichier qui ne peut être supprimé : attribut immuable du système de fichiers ; sous Windows,
    // fichier tenu ouvert sans partage de suppression (QFile n'accorde pas FILE_SHARE_DELETE).
    void rendreImmuable(const QString& chemin)
    {
#ifdef Q_OS_WIN
        auto fichier = std::make_unique<QFile>(chemin);
        QVERIFY(fichier->open(QIODevice::ReadOnly));
        // The handle has to outlive this function: closed at the end of the block, it would no
        // longer hold the file.
        m_ouverts.push_back(std::move(fichier));
#else
        // Taking away write access would not be enough on POSIX, where deletion depends on the
        // parent folder. The attribute needs privileges and a file system that supports it, so its
        // refusal is reported as a skip and not as a failure.
        if (!lancer(QStringLiteral("chattr"), {QStringLiteral("+i"), chemin}))
            QSKIP("chattr +i n'est pas disponible ici");
        // Recorded after the attribute has been set, so cleanup undoes what was really done.
        m_immuables << chemin;
#endif
    }

    // Builds an archive in the download folder with the system's zip command: the content is laid
    // out in a scratch folder of the root, then packed from inside it, which gives entries such as
    // « lib/a.php » with no path of the test machine. Returns the full path of the archive.
    QString creerZip(const QString& nom, const QStringList& contenu)
    {
        const QString source = racine() + QStringLiteral("source-zip/");
        // A leftover from an earlier call would be packed with the new content.
        QDir(source).removeRecursively();
        creerArbre(source, contenu);
        const QString archive = telechargement() + nom;
        // zip adds to an archive that already exists; removing it first guarantees that it holds
        // `contenu` and nothing else.
        QFile::remove(archive);
        // Stops the program rather than the test: without the archive, the checks that follow
        // would blame the installation for a failure of the tool.
        if (!lancer(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), archive, QStringLiteral(".")}, source))
            qFatal("zip a échoué");
        QDir(source).removeRecursively();
        return archive;
    }

    // Replaces the whole file. The tests call it before they build TForm_Menu. Since « | » becomes
    // a line end, a value cannot contain that character.
    void ecrireConfig(const char* texte) { ecrireOctets(A() + QStringLiteral("config.ini"), ini(texte)); }

    // Opens the profile anew at each call, to see what the program has written since. The default
    // « <absente> » tells a missing key from a key that is present but empty.
    QString lireConfig(const char* section, const char* cle)
    {
        return noyau::Profil(A() + QStringLiteral("config.ini")).lire(QLatin1String(section), QLatin1String(cle), QStringLiteral("<absente>"));
    }

    // Reads the label that the user sees. The recorded version is checked apart with lireConfig,
    // since the two can differ: in version1745 the file changes while the label does not.
    static QString texteVersion(TForm_Menu& fenetre) { return fenetre.findChild<QLabel*>(QStringLiteral("Label_Version"))->text(); }

private slots:
    void init()
    {
        m_racine = std::make_unique<QTemporaryDir>();
        QVERIFY(m_racine->isValid());
        // One call creates both the application folder and its download folder; tests that write
        // nothing there still find it present and empty.
        QDir().mkpath(racine() + QStringLiteral("app/Download"));
        noyau::definirDossierApplication(racine() + QStringLiteral("app"));
        // The root plays the part of the drive, where SupprimerVersionTemporaire looks for its
        // folder and its launcher. No test depends on the real drive of the machine.
        noyau::definirLecteurDuProgramme(m_racine->path());
        // Witnesses beside the application folder. Refused entries aim at them, for instance «
        // ..\sentinelle.txt » or « ..\dehors ».
        creerArbre(racine(), {QStringLiteral("sentinelle.txt=ne pas toucher"), QStringLiteral("dehors/garde.txt=à garder")});
        // Must follow the creation of the witnesses, as it is the reference that cleanup compares
        // with.
        m_exterieur = exterieur();
        m_horloge = std::make_unique<HorlogeVirtuelle>();
        m_dialogues = std::make_unique<DialoguesScriptes>();
        // Receives the clock created three lines above; with the order changed, it would be given
        // a null pointer.
        m_shell = std::make_unique<ShellFactice>(m_horloge.get());
    }

    void cleanup()
    {
        // Rien hors du dossier de l'application n'a bougé.
        QCOMPARE(exterieur(), m_exterieur);
        // The attribute is lifted before the root is deleted at the end; otherwise the files would
        // stay on the disk after the tests.
        for (const QString& chemin : std::as_const(m_immuables))
            lancer(QStringLiteral("chattr"), {QStringLiteral("-i"), chemin});
        m_immuables.clear();
        // Destroying the QFile objects closes them, without which Windows would refuse to delete
        // them.
        m_ouverts.clear();
        // The shell goes first, as it was given the address of the clock that is destroyed two
        // lines below.
        m_shell.reset();
        m_dialogues.reset();
        m_horloge.reset();
        // Folder and drive are global settings of the program: they are emptied so that nothing
        // still refers to a root about to disappear.
        noyau::definirDossierApplication(QString());
        noyau::definirLecteurDuProgramme(QString());
        m_racine.reset();
    }

    // --- Chemins venus du serveur ------------------------------------------

    void resteDansLeDossier_data()
    {
        // Path as a list from the server may give it, then whether the application folder itself
        // is an acceptable result, then the expected answer.
        QTest::addColumn<QString>("relatif");
        QTest::addColumn<bool>("dossierLuiMeme");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("simple") << "htdocs\\a" << false << true;
        QTest::newRow("vide, dossier admis") << "" << true << true;
        QTest::newRow("vide, dossier refusé") << "" << false << false;
        // A leading separator does not make the path absolute here. The program produces such
        // paths itself when « Chemin » is empty: the reports show « \a » for the folder « a ».
        QTest::newRow("séparateur en tête") << "\\htdocs" << false << true;
        // Depth goes 1, 0, 1: the path comes back to the folder and goes down again without
        // passing above it.
        QTest::newRow("redescend") << "htdocs\\..\\conf" << false << true;
        // Ends at depth 0, on the folder itself, refused because the second column does not admit
        // it. The next row is the same path with « / », admitted.
        QTest::newRow("revient au dossier") << "htdocs\\.." << false << false;
        QTest::newRow("revient au dossier admis") << "htdocs/.." << true << true;
        QTest::newRow("remonte") << "..\\x" << true << false;
        // Depth goes 1, 0, -1, 0: the final depth looks acceptable, but the path has gone out on
        // the way. Checking the end alone would not be enough.
        QTest::newRow("remonte plus loin") << "a\\..\\..\\x" << true << false;
        QTest::newRow("lecteur") << "C:\\Windows" << true << false;
        // A colon is refused wherever it stands: after a letter it designates a drive, after a
        // file name it opens an alternate data stream on NTFS.
        QTest::newRow("flux") << "a:flux" << true << false;
        // Windows drops spaces and dots at the end of a name, so « .. » followed by a space could
        // be taken for « .. » once it reaches the system. The next row covers the same rule with a
        // final dot.
        QTest::newRow("point point blanc") << "a\\.. \\..\\x" << true << false;
        QTest::newRow("point final") << "a\\b." << true << false;
    }

    void resteDansLeDossier()
    {
        QFETCH(QString, relatif);
        QFETCH(bool, dossierLuiMeme);
        QFETCH(bool, accepte);
        QCOMPARE(noyau::resteDansLeDossier(relatif, dossierLuiMeme), accepte);
    }

    // --- Suppression récursive --------------------------------------------

    void supprimerArborescence_data()
    {
        // Content of the folder to delete. The deletion is expected to succeed for each row,
        // read-only and hidden elements included.
        QTest::addColumn<QStringList>("arbre");
        QTest::newRow("dossier vide") << QStringList{};
        QTest::newRow("fichier en lecture seule et fichier caché")
            << QStringList{QStringLiteral("!lu.txt"), QStringLiteral(".cache"), QStringLiteral("normal.txt")};
        QTest::newRow("sous-dossier caché avec ses fichiers")
            << QStringList{QStringLiteral(".cache/"), QStringLiteral(".cache/f1"), QStringLiteral(".cache/f2")};
        // The files are created while the folders are still writable; the rights come afterwards,
        // inner folder first. The program has to give write access back in order to empty them.
        QTest::newRow("sous-dossier en lecture seule")
            << QStringList{QStringLiteral("lu/f1"), QStringLiteral("lu/g/f2"), QStringLiteral("!lu/g/"), QStringLiteral("!lu/")};
        QTest::newRow("trois niveaux")
            << QStringList{QStringLiteral("a/b/c/f"), QStringLiteral("a/b/f"), QStringLiteral("a/f"), QStringLiteral("f")};
    }

    void supprimerArborescence()
    {
        QFETCH(QStringList, arbre);
        const QString dossier = A() + QStringLiteral("cible/");
        // Needed for the row with an empty list, where creerArbre creates nothing.
        QDir().mkpath(dossier);
        creerArbre(dossier, arbre);
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        QVERIFY(!QFileInfo::exists(dossier));
        // The parent must remain: the deletion stops at the folder that was named.
        QVERIFY(QFileInfo::exists(A()));
    }

    // The path mixes separators and its case differs from the disk, as when a name from a list is
    // joined to the application folder. On a case-sensitive system, « htdocs\vieux » has to be
    // resolved to « htdocs/Vieux ».
    void supprimerArborescenceCheminJointEtCasse()
    {
        creerArbre(A(), {QStringLiteral("htdocs/Vieux/a/b.txt")});
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("htdocs\\vieux")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("htdocs/Vieux")));
        QVERIFY(QFileInfo::exists(A() + QStringLiteral("htdocs")));
    }

    // Nothing to delete gives false here. TraiterDossiers does not treat it as a blocking failure
    // all the same: the row « dossier à supprimer absent, bloquant » expects a line in the report
    // and the rest of the list carried out.
    void supprimerArborescenceDossierAbsent() { QVERIFY(!noyau::SupprimerArborescence(A() + QStringLiteral("absent"))); }

    void supprimerArborescenceFichierQuiResiste()
    {
        // Names are relative to the application folder, so each file contains its path from «
        // cible/ » on; that is the text found again in the snapshot below.
        creerArbre(A(), {QStringLiteral("cible/a/bloque.txt"), QStringLiteral("cible/a/autre.txt"), QStringLiteral("cible/b/f.txt"),
                         QStringLiteral("cible/c.txt")});
        rendreImmuable(A() + QStringLiteral("cible/a/bloque.txt"));
        QVERIFY(!noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        // Le reste est supprimé ; le fichier et les dossiers qui l'entourent restent.
        QCOMPARE(instantane(A() + QStringLiteral("cible/")), (QStringList{"a/", "a/bloque.txt=cible/a/bloque.txt"}));
    }

    void supprimerArborescenceNeSuitPasLesLiens()
    {
        LIENS_SYMBOLIQUES_REQUIS();
        // Two links inside the deleted folder, one to a folder and one to a file, both aimed at
        // the witnesses. If the deletion went through them, cleanup would see « dehors/garde.txt »
        // or « sentinelle.txt » missing.
        creerArbre(A(), {QStringLiteral("cible/f.txt")});
        QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), A() + QStringLiteral("cible/lien")));
        QVERIFY(QFile::link(racine() + QStringLiteral("sentinelle.txt"), A() + QStringLiteral("cible/lien.txt")));
        QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), A() + QStringLiteral("lienDossier")));
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("cible")));
        // Un lien désigné lui-même est ôté, pas ce vers quoi il pointe.
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("lienDossier")));
        // isSymLink looks at the link itself, whereas exists follows it and would also answer
        // false for a link left without a target.
        QVERIFY(!QFileInfo(A() + QStringLiteral("lienDossier")).isSymLink());
    }

    // --- Opérations sur les dossiers --------------------------------------

    void traiterDossiers_data()
    {
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("arbre");
        QTest::addColumn<bool>("resultat");
        // These lines are placed between the fixed opening and closing lines by traiterDossiers,
        // which also replaces « %A » by the application folder.
        QTest::addColumn<QStringList>("lignes");       // entre « Démarrage », « » et la fin
        QTest::addColumn<QStringList>("boites");
        // Pauses in milliseconds, in order: 1000 after a creation or a renaming, 500 for the
        // deletion of a folder, then 3000 at the end. An operation that is refused or fails
        // without a deletion leaves just the 3000.
        QTest::addColumn<QList<int>>("attentes");
        QTest::addColumn<QStringList>("apres");        // instantané du dossier de l'application, hors Download

        // « pris » is there to be an occupied name for the renamings; « old » holds a file two
        // levels down, to check that the content follows.
        const QStringList base{QStringLiteral("htdocs/"), QStringLiteral("htdocs/old/a/b.txt"), QStringLiteral("htdocs/pris/")};

        // No « Chemin » key: the report joins an empty path, a backslash and the name, which gives
        // « \a ».
        QTest::newRow("création") << ini("[a]|Operation=1|") << QStringList{} << true
                                  << QStringList{"-> Création du dossier : \\a"} << QStringList{} << QList<int>{1000, 3000}
                                  << QStringList{"a/"};
        // An unknown or empty operation is passed over without a line, a box or a pause, and does
        // not count as a failure.
        QTest::newRow("création puis opération inconnue")
            << ini("[a]|Chemin=htdocs|Operation=1|[b]|Operation=7|[c]|Operation=|") << QStringList{"htdocs/"} << true
            << QStringList{"-> Création du dossier : htdocs\\a"} << QStringList{} << QList<int>{1000, 3000}
            << QStringList{"htdocs/", "htdocs/a/"};
        // An existing folder satisfies the request: same line, same pause and same success as a
        // creation, even for a blocking entry.
        QTest::newRow("dossier déjà là") << ini("[htdocs]|Operation=1|bloquant=1|") << QStringList{"htdocs/"} << true
                                         << QStringList{"-> Création du dossier : \\htdocs"} << QStringList{}
                                         << QList<int>{1000, 3000} << QStringList{"htdocs/"};
        // The missing parent is not created. Without « bloquant », the failure leaves no trace in
        // the report and the next entry is carried out: 1000 belongs to « y ».
        QTest::newRow("parent manquant, non bloquant")
            << ini("[x]|Chemin=manque|Operation=1|[y]|Operation=1|") << QStringList{} << true
            << QStringList{"-> Création du dossier : \\y"} << QStringList{} << QList<int>{1000, 3000} << QStringList{"y/"};
        // With « bloquant=1 », the same failure gives a line and a box with the same text, returns
        // false and stops the list: « y » is not created. The closing lines and the final pause
        // still take place.
        QTest::newRow("parent manquant, bloquant")
            << ini("[x]|Chemin=manque|Operation=1|bloquant=1|[y]|Operation=1|") << QStringList{} << false
            << QStringList{"-> Le dossier \"%Amanque\\x ne peut être créé!"}
            << QStringList{"Le dossier \"%Amanque\\x ne peut être créé!"} << QList<int>{3000} << QStringList{};
        // The file is found without regard to case, while the report keeps the spelling of the
        // list. Deleting a file brings no pause of its own.
        QTest::newRow("fichier à la racine") << ini("[F.txt]|Operation=2|bloquant=1|") << QStringList{"f.txt", "g.txt"} << true
                                            << QStringList{"-> Supression du fichier : F.txt"} << QStringList{}
                                            << QList<int>{3000} << QStringList{"g.txt=g.txt"};
        // A file that is already gone is no failure, even for a blocking entry: a line says so, no
        // box appears and the result stays true.
        QTest::newRow("fichier absent") << ini("[g.txt]|Chemin=htdocs|Operation=2|bloquant=1|") << QStringList{"htdocs/"} << true
                                        << QStringList{"-> Le Fichier \"%Ahtdocs\\g.txt n'existe pas/plus !"} << QStringList{}
                                        << QList<int>{3000} << QStringList{"htdocs/"};
        // A read-only file is left alone here, unlike in SupprimerArborescence, which removes such
        // files along with their folder. The two behaviours are deliberate expectations of these
        // tests.
        QTest::newRow("fichier en lecture seule, bloquant")
            << ini("[lu.txt]|Chemin=htdocs|Operation=2|bloquant=1|[z]|Operation=1|") << QStringList{"!htdocs/lu.txt"} << false
            << QStringList{"-> Le Fichier \"%Ahtdocs\\lu.txt ne peut être supprimé!"}
            << QStringList{"Le Fichier \"%Ahtdocs\\lu.txt ne peut être supprimé!"} << QList<int>{3000}
            << QStringList{"htdocs/", "htdocs/lu.txt=htdocs/lu.txt"};
        QTest::newRow("fichier en lecture seule, non bloquant")
            << ini("[lu.txt]|Chemin=htdocs|Operation=2|") << QStringList{"!htdocs/lu.txt"} << true << QStringList{}
            << QStringList{} << QList<int>{3000} << QStringList{"htdocs/", "htdocs/lu.txt=htdocs/lu.txt"};
        // The pause of 500 goes with the deletion. « old » disappears with its content, while its
        // neighbour « pris » stays.
        QTest::newRow("suppression d'un dossier")
            << ini("[old]|Chemin=htdocs|Operation=0|bloquant=1|") << base << true
            << QStringList{"-> Suppression du dossier : htdocs\\old",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Suppression du dossier effectuée."}
            << QStringList{} << QList<int>{500, 3000} << QStringList{"htdocs/", "htdocs/pris/"};
        // The absence is reported after the two opening lines, and the list goes on in spite of «
        // bloquant=1 ». The pauses show it: 500 for the deletion, 1000 for the creation of « z »,
        // 3000 at the end.
        QTest::newRow("dossier à supprimer absent, bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=0|bloquant=1|[z]|Operation=1|") << QStringList{"htdocs/"} << true
            << QStringList{"-> Suppression du dossier : htdocs\\absent",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Le dossier absent ne peut être supprimé! Il n'existe pas.", "-> Création du dossier : \\z"}
            << QStringList{} << QList<int>{500, 1000, 3000} << QStringList{"htdocs/", "z/"};
        // The file keeps the content it was given under « old », proof that it was moved with its
        // folder and not created again.
        QTest::newRow("renommage") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=neuf|bloquant=1|") << base << true
                                   << QStringList{"-> Renommage du dossier : htdocs\\old"} << QStringList{}
                                   << QList<int>{1000, 3000}
                                   << QStringList{"htdocs/", "htdocs/neuf/", "htdocs/neuf/a/", "htdocs/neuf/a/b.txt=htdocs/old/a/b.txt",
                                                  "htdocs/pris/"};
        // « OLD » designates the very folder that is being renamed, so the search without regard
        // to case must not count it as an occupied name.
        QTest::newRow("renommage, casse seule") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=OLD|bloquant=1|") << base
                                                << true << QStringList{"-> Renommage du dossier : htdocs\\old"}
                                                << QStringList{} << QList<int>{1000, 3000}
                                                << QStringList{"htdocs/", "htdocs/OLD/", "htdocs/OLD/a/",
                                                               "htdocs/OLD/a/b.txt=htdocs/old/a/b.txt", "htdocs/pris/"};
        // Tree of `base` as a snapshot shows it, with the intermediate folders that `base` does
        // not spell out. Used by the rows where nothing must change.
        const QStringList inchange{"htdocs/", "htdocs/old/", "htdocs/old/a/", "htdocs/old/a/b.txt=htdocs/old/a/b.txt", "htdocs/pris/"};
        // « PRIS » collides with « pris » on every system, as it would on Windows. Not blocking,
        // so the refusal is silent.
        QTest::newRow("renommage sur un nom pris, non bloquant")
            << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=PRIS|") << base << true << QStringList{} << QStringList{}
            << QList<int>{3000} << inchange;
        QTest::newRow("renommage sur un nom pris, bloquant")
            << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=pris|bloquant=1|") << base << false
            << QStringList{"-> Le dossier \"%Ahtdocs\\old ne peut être renommé!"}
            << QStringList{"Le dossier \"%Ahtdocs\\old ne peut être renommé!"} << QList<int>{3000} << inchange;
        // A missing source has its own text, different from that of an occupied name. The next row
        // is the same without « bloquant », and leaves no line and no box.
        QTest::newRow("renommage d'un dossier absent, bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=3|NouveauNom=x|bloquant=1|") << base << false
            << QStringList{"-> Le dossier \"%Ahtdocs\\absent ne peut être renommé car il n'existe pas!"}
            << QStringList{"Le dossier \"%Ahtdocs\\absent ne peut être renommé car il n'existe pas!"} << QList<int>{3000} << inchange;
        QTest::newRow("renommage d'un dossier absent, non bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=3|NouveauNom=x|") << base << true << QStringList{} << QStringList{}
            << QList<int>{3000} << inchange;

        // Entrées qui visent hors du dossier de l'application, ou le dossier lui-même.
        const QString refus = QStringLiteral("L'opération sur \"%1\" est refusée : ce nom ou ce chemin sort du dossier de l'application!");
        // « ..\app » goes out and comes back to the application folder. It is refused all the
        // same; carried out, operation 0 would delete the whole application. Being blocking, the
        // entry also stops the creation of « z ».
        QTest::newRow("dossier de l'application lui-même")
            << ini("[app]|Chemin=..|Operation=0|bloquant=1|[z]|Operation=1|") << base << false
            << QStringList{"-> " + refus.arg("%A..\\app")} << QStringList{refus.arg("%A..\\app")} << QList<int>{3000} << inchange;
        // A refusal is reported by a line and a box even when the entry is not blocking, unlike an
        // ordinary failure. The list then goes on, and « z/ », added to a copy of `inchange`,
        // keeps the sorted order.
        QTest::newRow("fichier hors du dossier")
            << ini("[sentinelle.txt]|Chemin=..|Operation=2|[z]|Operation=1|") << base << true
            << QStringList{"-> " + refus.arg("%A..\\sentinelle.txt"), "-> Création du dossier : \\z"}
            << QStringList{refus.arg("%A..\\sentinelle.txt")} << QList<int>{1000, 3000} << (QStringList(inchange) << "z/");
        // Here the way out is in the section name and « Chemin » is absent, hence the backslash
        // that follows « %A » in the text.
        QTest::newRow("nom qui remonte") << ini("[..\\dehors]|Operation=0|bloquant=1|") << base << false
                                         << QStringList{"-> " + refus.arg("%A\\..\\dehors")}
                                         << QStringList{refus.arg("%A\\..\\dehors")} << QList<int>{3000} << inchange;
        // The new name is checked as well as the source, which is valid here. From « htdocs » it
        // goes up twice, one level too many, and the message shows the target, not the folder to
        // rename.
        QTest::newRow("nouveau nom qui sort") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=..\\..\\vole|bloquant=1|")
                                              << base << false << QStringList{"-> " + refus.arg("%Ahtdocs\\..\\..\\vole")}
                                              << QStringList{refus.arg("%Ahtdocs\\..\\..\\vole")} << QList<int>{3000} << inchange;
        // The message shows the plain joining of the application folder and « C:\Windows », a path
        // that is displayed but not opened.
        QTest::newRow("chemin avec lecteur") << ini("[Windows]|Chemin=C:|Operation=0|") << base << true
                                             << QStringList{"-> " + refus.arg("%AC:\\Windows")}
                                             << QStringList{refus.arg("%AC:\\Windows")} << QList<int>{3000} << inchange;
    }

    void traiterDossiers()
    {
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, arbre);
        QFETCH(bool, resultat);
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, boites);
        QFETCH(QList<int>, attentes);
        QFETCH(QStringList, apres);

        creerArbre(A(), arbre);
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), liste);
        RapportFactice rapport;
        AttenteFactice attente;
        QCOMPARE(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente), resultat);

        // For a single creation the model has seven lines: the empty first line of the report, the
        // start, a blank, the creation, the end, a blank, and the announcement of the log.
        QStringList modele{QString(), Demarrage, QStringLiteral(" ")};
        modele << lignes << FinDossiers << QStringLiteral(" ") << EnregistrementDossiers;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")), modele, A());
        // The report and the log must agree to the last line. The line that announces the saving
        // is therefore added before the file is written, not after.
        QCOMPARE(rapport.lignes(), lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")));
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Erreur);
        QCOMPARE(m_horloge->attentes, attentes);
        QStringList obtenu = instantane(A());
        // The download folder holds the list and the log, checked apart; its own entry « Download/
        // » goes away with the same prefix.
        obtenu.removeIf([](const QString& e) { return e.startsWith(QLatin1String("Download/")); });
        // Wine 8 ne change pas la casse seule d'un nom : MoveFileW « old » → « OLD » y réussit mais le
        // dossier garde « old » sur le disque Linux (essayé ici) ; Windows le renomme.
        if (sousWine())
            QEXPECT_FAIL("renommage, casse seule", "Wine garde l'ancienne casse d'un nom", Continue);
        QCOMPARE(obtenu, apres);
        // Fenêtre montrée, puis cachée à la fin ; titre de fin, détail vidé ; la liste reste.
        QCOMPARE(rapport.affichages, 1);
        QVERIFY(!rapport.visible);
        // The title is the closing line of the report without the three characters of « -> ».
        QCOMPARE(rapport.titre(), FinDossiers.mid(3));
        QVERIFY(rapport.detail().isEmpty());
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("DOSSIERS.INI")));
        QVERIFY(!attente.visible);
    }

    void traiterDossiersMontreLAttentePendantLaSuppression()
    {
        creerArbre(A(), {QStringLiteral("htdocs/vieux/f.txt")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[vieux]|Chemin=htdocs|Operation=0|"));
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        // The name is shown as the list gives it, « Chemin » and section joined by a backslash,
        // not as a full path.
        QCOMPARE(attente.montres, QStringList{QStringLiteral("htdocs\\vieux")});
        QVERIFY(!attente.visible);
    }

    void traiterDossiersSuppressionQuiEchoue_data()
    {
        QTest::addColumn<bool>("bloquant");
        QTest::newRow("non bloquant") << false;
        QTest::newRow("bloquant") << true;
    }

    // One locked file makes the deletion of its folder fail. The box is shown in both rows; «
    // bloquant » decides the returned value and whether « z » is created.
    void traiterDossiersSuppressionQuiEchoue()
    {
        QFETCH(bool, bloquant);
        creerArbre(A(), {QStringLiteral("htdocs/vieux/f.txt")});
        rendreImmuable(A() + QStringLiteral("htdocs/vieux/f.txt"));
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"),
                     ini(bloquant ? "[vieux]|Chemin=htdocs|Operation=0|bloquant=1|[z]|Operation=1|"
                                  : "[vieux]|Chemin=htdocs|Operation=0|[z]|Operation=1|"));
        RapportFactice rapport;
        AttenteFactice attente;
        QCOMPARE(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente), !bloquant);
        // La boîte dans les deux cas, sans ligne au compte rendu ; une entrée bloquante arrête tout.
        QCOMPARE(m_dialogues->textes(), QStringList{"Le dossier \"" + A() + "htdocs\\vieux ne peut être supprimé!"});
        // The two lines that precede the attempt stay in the report; the one that announces a
        // completed deletion is missing.
        QStringList modele{QString(), Demarrage, QStringLiteral(" "), QStringLiteral("-> Suppression du dossier : htdocs\\vieux"),
                           QStringLiteral("-> La suppression d'un dossier peut être longue... Veuillez patienter...")};
        if (!bloquant)
            modele << QStringLiteral("-> Création du dossier : \\z");
        modele << FinDossiers << QStringLiteral(" ") << EnregistrementDossiers;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")), modele, A());
        QCOMPARE(QFileInfo::exists(A() + QStringLiteral("z")), !bloquant);
    }

    void traiterDossiersSansListe_data()
    {
        QTest::addColumn<QByteArray>("liste");  // vide : pas de fichier
        QTest::newRow("pas de liste") << QByteArray();
        // The file exists but holds a comment and no section: it must be treated like a missing
        // list.
        QTest::newRow("liste sans section") << ini("; rien|");
    }

    void traiterDossiersSansListe()
    {
        QFETCH(QByteArray, liste);
        if (!liste.isEmpty())
            ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), liste);
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        QCOMPARE(rapport.affichages, 0);
        // The opening lines are already in the report, yet nothing is shown, saved or waited for.
        // A log therefore means that at least one section was read.
        QCOMPARE(rapport.lignes(), (QStringList{QString(), Demarrage, QStringLiteral(" ")}));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("dossiers.log")));
        QVERIFY(m_horloge->attentes.isEmpty());
    }

    void traiterDossiersCompteRenduImpossibleAEcrire()
    {
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[a]|Operation=1|"));
        // The existing log is made read-only. The failure to write comes out as an exception and
        // not as false, so a caller cannot confuse it with a blocking operation, and the earlier
        // log keeps its content.
        creerArbre(telechargement(), {QStringLiteral("!dossiers.log=ancien")});
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY_THROWS_EXCEPTION(noyau::Erreur,
                                 noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        QCOMPARE(lireOctets(telechargement() + QStringLiteral("dossiers.log")), QByteArray("ancien"));
    }

    // --- Application des fichiers -----------------------------------------

    void cheminDeDestination_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("nouveauNom");
        QTest::addColumn<QString>("attendu");
        // The path is built by joining base, destination, a backslash and the name, then changed
        // by two replacements: the name by the new name, « .ph_ » by « .php ».
        QTest::newRow(".ph_ devient .php") << "htdocs" << "index.ph_" << "index.ph_" << "E:\\app\\htdocs\\index.php";
        QTest::newRow(".PH_ sans tenir compte de la casse") << "htdocs" << "page.PH_" << "page.PH_" << "E:\\app\\htdocs\\page.php";
        QTest::newRow("nouveau nom") << "htdocs" << "Lib.txt" << "neuf.txt" << "E:\\app\\htdocs\\neuf.txt";
        QTest::newRow("nom cherché sans tenir compte de la casse") << "htdocs" << "lib.txt" << "neuf.txt" << "E:\\app\\htdocs\\neuf.txt";
        // The replacement works on the whole path: « E:\app\old.txt\old.txt » has its first «
        // old.txt » changed, which is the destination folder and not the file. The row fixes this
        // behaviour.
        QTest::newRow("première occurrence du nom, où qu'elle soit") << "old.txt" << "old.txt" << "new.txt"
                                                                    << "E:\\app\\new.txt\\old.txt";
        // Same rule for the extension: « x.ph_\a.ph_ » becomes « x.php\a.ph_ », the file keeping
        // its own.
        QTest::newRow("première occurrence de .ph_ seulement") << "x.ph_" << "a.ph_" << "a.ph_" << "E:\\app\\x.php\\a.ph_";
        // An empty new name leaves the name in place, and the extension is still changed.
        QTest::newRow("sans nouveau nom") << "h" << "a.ph_" << "" << "E:\\app\\h\\a.php";
        // An empty destination leaves two backslashes in a row; the path is expected with both.
        QTest::newRow("destination vide") << "" << "a.txt" << "a.txt" << "E:\\app\\\\a.txt";
    }

    void cheminDeDestination()
    {
        QFETCH(QString, destination);
        QFETCH(QString, nom);
        QFETCH(QString, nouveauNom);
        QFETCH(QString, attendu);
        // The base is a fixed Windows path and the comparison is on text alone, so the result is
        // the same on every system.
        QCOMPARE(noyau::CheminDeDestination(QStringLiteral("E:\\app\\"), destination, nom, nouveauNom), attendu);
    }

    void installerFichiers_data()
    {
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("telecharges");  // fichiers du dossier de téléchargement
        QTest::addColumn<QStringList>("arbre");        // fichiers de l'application avant
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<QStringList>("lignes");       // après « Démarrage » et « »
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("apres");        // application, hors Download
        QTest::addColumn<QStringList>("restants");     // dossier de téléchargement, sans les comptes rendus

        // With no section, the cleaning still runs: the « .ini » files of the download folder
        // disappear whatever their case, the list included. A folder with such a name stays, and
        // so do the other files.
        QTest::newRow("liste sans section")
            << ini("; aucune section|") << QStringList{"DOSSIERS.INI", "autre.ini", "garde.txt", "sous.ini/"} << QStringList{}
            << true << QStringList{} << QStringList{} << QStringList{} << QStringList{"garde.txt=garde.txt", "sous.ini/"};
        // The file goes to « index.php » and disappears from the download folder together with the
        // list, hence an empty last column.
        QTest::newRow("index.ph_") << ini("[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|")
                                   << QStringList{"index.ph_=<?php echo 1;"} << QStringList{"htdocs/"} << true
                                   << QStringList{"Copie en cours : index.ph_(1/1)"} << QStringList{}
                                   << QStringList{"htdocs/", "htdocs/index.php=<?php echo 1;"} << QStringList{};
        // In capitals, « .ZIP » is not taken for an archive: the file is copied byte for byte, and
        // installerFichiers checks that the extractor was not called.
        QTest::newRow("lib.ZIP copié tel quel") << ini("[lib.ZIP]|Destination=htdocs|nouveaunom=lib.ZIP|")
                                                << QStringList{"lib.ZIP=pas une archive"} << QStringList{"htdocs/"} << true
                                                << QStringList{"Copie en cours : lib.ZIP(1/1)"} << QStringList{}
                                                << QStringList{"htdocs/", "htdocs/lib.ZIP=pas une archive"} << QStringList{};
        // Without « nouveaunom » nothing arrives in « htdocs », yet the entry counts as done:
        // line, success, and removal of the downloaded file. Marker files go through the list in
        // this way.
        QTest::newRow("sans nouveaunom") << ini("[rien.txt]|Destination=htdocs|") << QStringList{"rien.txt"}
                                         << QStringList{"htdocs/"} << true << QStringList{"Copie en cours : rien.txt(1/1)"}
                                         << QStringList{} << QStringList{"htdocs/"} << QStringList{};
        // The key is read without regard to case, and an existing target is replaced.
        QTest::newRow("nouveau nom et remplacement")
            << ini("[a.txt]|Destination=htdocs\\conf|NOUVEAUNOM=b.txt|") << QStringList{"a.txt=neuf"}
            << QStringList{"htdocs/conf/b.txt=ancien"} << true << QStringList{"Copie en cours : a.txt(1/1)"} << QStringList{}
            << QStringList{"htdocs/", "htdocs/conf/", "htdocs/conf/b.txt=neuf"} << QStringList{};
        // A file missing from the download folder is no failure. Its destination folder is created
        // all the same, one level under an existing « htdocs ». The second entry, with an empty
        // destination, goes to the root of the application.
        QTest::newRow("absent, destination manquante créée")
            << ini("[pas.txt]|Destination=htdocs\\neuf|nouveaunom=pas.txt|[la.txt]|Destination=|nouveaunom=la.txt|")
            << QStringList{"la.txt"} << QStringList{"htdocs/"} << true
            << QStringList{"La mise à jour   pas.txt   n'est pas nécessaire. ( 1 / 2 )", "Copie en cours : la.txt(2/2)"}
            << QStringList{} << QStringList{"htdocs/", "htdocs/neuf/", "la.txt=la.txt"} << QStringList{};
        // The read-only target stops the list at the second entry. « un.txt » is installed and
        // gone from the download folder, while the two others and both lists remain, so that the
        // installation can be tried again.
        QTest::newRow("deuxième de trois sur une destination en lecture seule")
            << ini("[un.txt]|Destination=htdocs|nouveaunom=un.txt|[deux.txt]|Destination=htdocs|nouveaunom=deux.txt|"
                   "[trois.txt]|Destination=htdocs|nouveaunom=trois.txt|")
            << QStringList{"un.txt", "deux.txt", "trois.txt", "DOSSIERS.INI"} << QStringList{"!htdocs/deux.txt=ancien"} << false
            << QStringList{"Copie en cours : un.txt(1/3)", "Copie en cours : deux.txt(2/3)", echecCopie("deux.txt")}
            << QStringList{echecCopie("deux.txt")} << QStringList{"htdocs/", "htdocs/deux.txt=ancien", "htdocs/un.txt=un.txt"}
            << QStringList{"DOSSIERS.INI=DOSSIERS.INI", "FICHIERS.INI", "deux.txt=deux.txt", "trois.txt=trois.txt"};

        // Noms et destinations qui sortent du dossier de l'application.
        const QString refus = QStringLiteral("La mise à jour \"%1\" est refusée : sa destination \"%2\" sort du dossier de l'application!");
        // Refused before the line « Copie en cours », although no such file was downloaded: the
        // name is judged before its presence. The list stays in place, as after any failure.
        QTest::newRow("nom qui remonte") << ini("[..\\sentinelle.txt]|Destination=|nouveaunom=x|") << QStringList{} << QStringList{}
                                         << false << QStringList{refus.arg("..\\sentinelle.txt", "%A\\..\\sentinelle.txt")}
                                         << QStringList{refus.arg("..\\sentinelle.txt", "%A\\..\\sentinelle.txt")} << QStringList{}
                                         << QStringList{"FICHIERS.INI"};
        QTest::newRow("destination qui remonte") << ini("[s.txt]|Destination=..\\dehors|nouveaunom=s.txt|") << QStringList{"s.txt"}
                                                 << QStringList{} << false
                                                 << QStringList{refus.arg("s.txt", "%A..\\dehors\\s.txt")}
                                                 << QStringList{refus.arg("s.txt", "%A..\\dehors\\s.txt")} << QStringList{}
                                                 << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        // Destination and name are acceptable, the new name is not: the refusal comes after the
        // line « Copie en cours », and the downloaded file is kept. The path goes down to « htdocs
        // », then up twice.
        QTest::newRow("nouveau nom qui remonte")
            << ini("[s.txt]|Destination=htdocs|nouveaunom=..\\..\\sentinelle.txt|") << QStringList{"s.txt"} << QStringList{"htdocs/"}
            << false << QStringList{"Copie en cours : s.txt(1/1)", refus.arg("s.txt", "%Ahtdocs\\..\\..\\sentinelle.txt")}
            << QStringList{refus.arg("s.txt", "%Ahtdocs\\..\\..\\sentinelle.txt")} << QStringList{"htdocs/"}
            << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        QTest::newRow("destination avec lecteur") << ini("[s.txt]|Destination=C:\\x|nouveaunom=s.txt|") << QStringList{"s.txt"}
                                                  << QStringList{} << false << QStringList{refus.arg("s.txt", "%AC:\\x\\s.txt")}
                                                  << QStringList{refus.arg("s.txt", "%AC:\\x\\s.txt")} << QStringList{}
                                                  << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
    }

    void installerFichiers()
    {
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, telecharges);
        QFETCH(QStringList, arbre);
        QFETCH(bool, resultat);
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, apres);
        QFETCH(QStringList, restants);

        creerArbre(A(), arbre);
        creerArbre(telechargement(), telecharges);
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), liste);
        RapportFactice rapport;
        bool extraction = false;
        // The extractor records that it was called and reports success. No row has a lower-case «
        // .zip » name, so it must not be reached.
        const bool obtenu = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport,
                                                     [&](const QString&, const QString&) { return extraction = true; });
        QCOMPARE(obtenu, resultat);
        QVERIFY(!extraction);

        QStringList modele{QString(), DemarrageCopie, QStringLiteral(" ")};
        modele << lignes;
        // The removal of the list is announced after a success only. With one copied file, the log
        // then has ten lines; after a failure, the closing lines follow directly.
        if (resultat)
            modele << QStringLiteral(" ") << Effacement;
        modele << QStringLiteral(" ") << FinInstallation << QStringLiteral(" ") << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        QStringList application = instantane(A());
        application.removeIf([](const QString& e) { return e.startsWith(QLatin1String("Download/")); });
        QCOMPARE(application, apres);
        QStringList dossier = instantane(telechargement());
        // The log is present after each row and has been compared above, so it is left out of the
        // rows' last column.
        dossier.removeIf([](const QString& e) { return e.startsWith(QLatin1String("installation.log")); });
        // Reduced to its name: the rows say whether the list remains, without copying its text.
        for (QString& e : dossier)
            if (e.startsWith(QLatin1String("FICHIERS.INI=")))
                e = QStringLiteral("FICHIERS.INI");
        QCOMPARE(dossier, restants);
        QVERIFY(!rapport.visible);
        QCOMPARE(rapport.detail(), QStringLiteral("-> Fin du traitement de l'installation..."));
        QCOMPARE(m_horloge->attentes.last(), 2000);
    }

    // Un script remplacé reste exécutable : la copie garde les permissions de la cible.
    void remplacementGardeLesPermissions()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows, un script est exécutable par son extension : pas de droits POSIX à garder");
#endif
        creerArbre(A(), {QStringLiteral("_apache_alone_start.bat=#!/bin/sh\nancien\n")});
        // Group read access is part of the set, so the check covers more than the execute bit that
        // the script needs.
        const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup;
        QFile::setPermissions(A() + QStringLiteral("_apache_alone_start.bat"), executable);
        creerArbre(telechargement(), {QStringLiteral("_apache_alone_start.bat=#!/bin/sh\nneuf\n")});
        // No « Destination » key: the script is replaced at the root of the application.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[_apache_alone_start.bat]|nouveaunom=_apache_alone_start.bat|"));
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        QCOMPARE(lireOctets(A() + QStringLiteral("_apache_alone_start.bat")), QByteArray("#!/bin/sh\nneuf\n"));
        // QFile also returns the rights of the current user, in the bits 0x0700. The mask keeps
        // owner, group and others, so the comparison is with 0x7040, the value set above.
        QCOMPARE(QFile::permissions(A() + QStringLiteral("_apache_alone_start.bat")) & 0x7077, executable);
    }

    // Without a list, the result is true and a log is written, reduced to its closing lines and
    // without a window. TraiterDossiers does the contrary: opening lines in the report, no log.
    void installerFichiersSansListe()
    {
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        QCOMPARE(lignesDuFichier(telechargement() + QStringLiteral("installation.log")),
                 (QStringList{QString(), " ", FinInstallation, " ", EnregistrementInstallation}));
        QCOMPARE(rapport.affichages, 0);
    }

    void installerFichiersAttentesEtFenetre()
    {
        creerArbre(telechargement(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[a.txt]|nouveaunom=a.txt|[b.txt]|nouveaunom=b.txt|[c.txt]|nouveaunom=c.txt|"));
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        // One short pause per entry, the missing « c.txt » included, then the final one. The
        // window is likewise shown again for each of the three entries, where TraiterDossiers
        // shows it once.
        QCOMPARE(m_horloge->attentes, (QList<int>{10, 10, 10, 2000}));
        QCOMPARE(rapport.affichages, 3);
        QCOMPARE(rapport.titre(), QStringLiteral("Application d'une mise à jour : 3/3"));
    }

    void installerFichiersDossierDeDestinationImpossible()
    {
        // « manque\sous » lacks its parent, and a single level is created at a time: the second
        // entry cannot go on.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[a.txt]|Destination=|nouveaunom=a.txt|[b.txt]|Destination=manque\\sous|nouveaunom=b.txt|"
                         "[c.txt]|nouveaunom=c.txt|"));
        creerArbre(telechargement(), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        RapportFactice rapport;
        const QString texte = QStringLiteral("Impossible de créer le dossier \"") + A() + QStringLiteral("manque\\sous\".");
        // This failure leaves InstallerFichiers by an exception, unlike a failed copy, which
        // returns false. Without the QFAIL, a normal return would let the test pass over the point
        // it checks.
        try {
            noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {});
            QFAIL("l'installation aurait dû être abandonnée");
        } catch (const noyau::Erreur& erreur) {
            QCOMPARE(erreur.message(), texte);
        }
        QCOMPARE(rapport.lignes().last(), texte);
        // The exception skips the closing steps: the window stays open on the line of the failure
        // and no log is saved.
        QVERIFY(rapport.visible);
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("installation.log")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
        // The first entry was finished before the failure: its file is installed and removed. The
        // other two stay, with the list, as they were.
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("a.txt")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("b.txt")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("c.txt")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("manque")));
    }

    void installerFichiersArchive_data()
    {
        QTest::addColumn<bool>("corrompue");
        QTest::newRow("archive extraite") << false;
        QTest::newRow("archive corrompue") << true;
    }

    void installerFichiersArchive()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(bool, corrompue);
        // « a.php » also exists in the archive and « vieux.txt » does not: after extraction one
        // must be replaced and the other kept, since the archive is merged into the folder.
        creerArbre(A(), {QStringLiteral("htdocs/lib/vieux.txt=ancien"), QStringLiteral("htdocs/lib/a.php=ancien")});
        const QString archive = creerZip(QStringLiteral("lib.zip"), {QStringLiteral("lib/a.php=neuf"), QStringLiteral("lib/sous/b.txt=b")});
        if (corrompue) {
            QByteArray octets = lireOctets(archive);
            // A zip file keeps its directory at the end. Cut in half, it loses it and cannot be
            // read as an archive.
            octets.truncate(octets.size() / 2);
            ecrireOctets(archive, octets);
        }
        // Second entry of the list, there to show whether the installation goes on after the
        // archive.
        creerArbre(telechargement(), {QStringLiteral("apres.txt")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|[apres.txt]|nouveaunom=apres.txt|"));
        RapportFactice rapport;
        QStringList appels;
        const bool resultat = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport,
                                                       [&](const QString& a, const QString& d) {
                                                           appels << a << d;
                                                           return extraireReellement(a, d);
                                                       });
        QCOMPARE(resultat, !corrompue);
        // The extractor is called once, with the archive's path in the form « DOWNLOAD\lib.zip »
        // and the destination folder without the archive's name or a final separator.
        QCOMPARE(appels, (QStringList{A() + QStringLiteral("DOWNLOAD\\lib.zip"), A() + QStringLiteral("htdocs")}));

        QStringList modele{QString(), DemarrageCopie, QStringLiteral(" "), QStringLiteral("Copie en cours : lib.zip(1/2)")};
        modele << lignesDecompression(!corrompue);
        if (corrompue)
            modele << echecCopie(QStringLiteral("lib.zip"));
        else
            modele << QStringLiteral("Copie en cours : apres.txt(2/2)") << QStringLiteral(" ") << Effacement;
        modele << QStringLiteral(" ") << FinInstallation << QStringLiteral(" ") << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());

        if (corrompue) {
            // Entrée en échec : boîte, archive et liste gardées pour le prochain essai, rien d'écrit.
            QCOMPARE(m_dialogues->textes(), QStringList{echecCopie(QStringLiteral("lib.zip"))});
            QVERIFY(QFile::exists(archive));
            QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
            QVERIFY(QFile::exists(telechargement() + QStringLiteral("apres.txt")));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/a.php")), QByteArray("ancien"));
        } else {
            QVERIFY(m_dialogues->boites.isEmpty());
            QVERIFY(!QFile::exists(archive));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/a.php")), QByteArray("neuf"));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/sous/b.txt")), QByteArray("b"));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/vieux.txt")), QByteArray("ancien"));
            // An archive is unpacked, not copied beside its content.
            QVERIFY(!QFile::exists(A() + QStringLiteral("htdocs/lib.zip")));
        }
    }

    void fichierPresent()
    {
        creerArbre(telechargement(), {QStringLiteral("FICHIERS.INI"), QStringLiteral("dossier.ini/")});
        QVERIFY(noyau::FichierPresent(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD")));
        // Both the file and the folder are found without regard to case. A folder named like a
        // file, on the next line, does not count as present.
        QVERIFY(noyau::FichierPresent(QStringLiteral("fichiers.ini"), QStringLiteral("Download")));
        QVERIFY(!noyau::FichierPresent(QStringLiteral("dossier.ini"), QStringLiteral("DOWNLOAD")));
        QVERIFY(!noyau::FichierPresent(QStringLiteral("absent.ini"), QStringLiteral("DOWNLOAD")));
    }

    // --- Fenêtres ----------------------------------------------------------

    void fenetreDuCompteRendu()
    {
        // Declared before the window, so destroyed after it. In the other order, the owner would
        // delete a child that lives on the stack.
        QWidget proprietaire;
        TFormMiseAJour fenetre(&proprietaire);
        QCOMPARE(fenetre.windowTitle(), QStringLiteral(" Mise à jour..."));
        QVERIFY(fenetre.windowFlags() & Qt::Tool);
        QVERIFY(!(fenetre.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(!fenetre.isModal());
        QCOMPARE(fenetre.size(), QSize(689, 306));
        QCOMPARE(enfant<QLabel>(fenetre, "Label1")->geometry(), QRect(16, 32, 649, 16));
        QCOMPARE(enfant<QLabel>(fenetre, "Label2")->geometry(), QRect(16, 6, 649, 20));
        QCOMPARE(enfant<QPlainTextEdit>(fenetre, "Memo_Installation")->geometry(), QRect(16, 56, 657, 241));
        // Sizes are expected in pixels; a font set in points would return -1 here. The fixed
        // geometries above depend on it.
        QCOMPARE(enfant<QLabel>(fenetre, "Label1")->font().pixelSize(), 13);
        QCOMPARE(enfant<QLabel>(fenetre, "Label2")->font().pixelSize(), 19);
        QCOMPARE(enfant<QLabel>(fenetre, "Label1")->font().family(), QStringLiteral("Arial"));
        QVERIFY(enfant<QLabel>(fenetre, "Label1")->alignment() & Qt::AlignHCenter);
        QCOMPARE(fenetre.detail(), QStringLiteral("Mise à jour..."));
        QCOMPARE(fenetre.titre(), QStringLiteral("Mise à jour"));
        // The single empty line of the start, which RapportFactice reproduces and which opens each
        // saved log.
        QCOMPARE(fenetre.lignes(), QStringList{QString()});
        fenetre.ajouterLigne(QStringLiteral("-> un"));
        fenetre.ajouterLigne(QStringLiteral(" "));
        // A line made of one space stays distinct from an empty one, as the models of the logs
        // expect.
        QCOMPARE(fenetre.lignes(), (QStringList{QString(), "-> un", " "}));
        fenetre.afficher();
        QVERIFY(fenetre.isVisible());
        fenetre.masquer();
        QVERIFY(!fenetre.isVisible());
    }

    void fenetreDAttente()
    {
        QWidget proprietaire;
        TForm_suppression_dossier fenetre(&proprietaire);
        QCOMPARE(fenetre.windowTitle(), QStringLiteral("Suppression, patientez..."));
        QVERIFY(fenetre.windowFlags() & Qt::Tool);
        // Unlike the report window, this one stays above the others and has no close button: the
        // program hides it, not the user.
        QVERIFY(fenetre.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(fenetre.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(fenetre.size(), QSize(585, 73));
        QCOMPARE(enfant<QLabel>(fenetre, "Label1")->geometry(), QRect(8, 4, 569, 33));
        QCOMPARE(enfant<QLabel>(fenetre, "Label_nom")->geometry(), QRect(224, 42, 352, 18));
        QCOMPARE(enfant<QLabel>(fenetre, "Label2")->geometry(), QRect(8, 42, 205, 16));
        QVERIFY(enfant<QLabel>(fenetre, "Label1")->wordWrap());
        QVERIFY(enfant<QLabel>(fenetre, "Label_nom")->font().bold());
        QCOMPARE(enfant<QLabel>(fenetre, "Label_nom")->palette().color(QPalette::WindowText), QColor(Qt::red));
        // Text in place before montrer is called; it must be replaced by the element's name, as
        // checked below.
        QCOMPARE(enfant<QLabel>(fenetre, "Label_nom")->text(), QStringLiteral("Nom"));
        QCOMPARE(enfant<QLabel>(fenetre, "Label2")->text(), QStringLiteral("Élément en cours de suppression :"));
        fenetre.montrer(QStringLiteral("htdocs\\vieux"));
        QVERIFY(fenetre.isVisible());
        QCOMPARE(enfant<QLabel>(fenetre, "Label_nom")->text(), QStringLiteral("htdocs\\vieux"));
        fenetre.masquer();
        QVERIFY(!fenetre.isVisible());
    }

    // --- Installation depuis le tableau de bord -----------------------------

    // Un dossier de téléchargement complet : marqueur, deux listes, une archive zip, des fichiers seuls.
    void installationAuDemarrage()
    {
        OUTILS_LINUX_REQUIS();
        // The automatic search is switched on, so that finding no pause of 1500 at the end shows
        // that the installation replaced it and not that it was disabled.
        ecrireConfig("[CHECK]|RechercheMAJAuto_2=1|[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=1|");
        // The two « .maj » files at the root of the application, one in capitals, must be gone at
        // the end; « garde.txt » checks that the cleaning goes no further.
        creerArbre(A(), {QStringLiteral("htdocs/index.php=ancien"), QStringLiteral("liste.maj"), QStringLiteral("AUTRE.MAJ"),
                         QStringLiteral("garde.txt")});
        creerZip(QStringLiteral("lib.zip"), {QStringLiteral("lib/a.php=a"), QStringLiteral("lib/sous/b.txt=b")});
        creerArbre(telechargement(),
                   {QStringLiteral("AFaire.maj=marqueur"), QStringLiteral("index.ph_=<?php echo 2;"), QStringLiteral("lanceur.pdf=pdf")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[sauvegardes]|Chemin=htdocs|Operation=1|bloquant=1|"));
        // Five entries, hence the counters from 1/5 to 5/5. The section of the marker carries the
        // version to record and has no « nouveaunom », so the marker is removed without being
        // copied. The last entry names a file that was not downloaded.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[AFaire.maj]|Version=1.80|Denomination=Version 1.80|Destination=|"
                         "[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|"
                         "[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|"
                         "[lanceur.pdf]|Destination=|nouveaunom=lanceur.pdf|"
                         "[absent.txt]|Destination=htdocs\\neuf|nouveaunom=absent.txt|"));

        TForm_Menu fenetre;
        // Called directly, without showing the window: the start-up sequence runs to its end
        // before the checks.
        fenetre.FormShow();

        QCOMPARE(m_dialogues->textes(), QStringList{InstallationDetectee});
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Information);
        // Le compte rendu des dossiers : les sept lignes d'une création réussie.
        QCOMPARE(lireOctets(telechargement() + QStringLiteral("dossiers.log")),
                 noyau::versPageDeCode(QStringList{QString(), Demarrage, " ", "-> Création du dossier : htdocs\\sauvegardes",
                                                   FinDossiers, " ", EnregistrementDossiers}
                                           .join(QStringLiteral("\r\n")) +
                                       QStringLiteral("\r\n")));
        QStringList modele{QString(), DemarrageCopie, " ", "Copie en cours : AFaire.maj(1/5)", "Copie en cours : lib.zip(2/5)"};
        modele << lignesDecompression(true) << "Copie en cours : index.ph_(3/5)" << "Copie en cours : lanceur.pdf(4/5)"
               << "La mise à jour   absent.txt   n'est pas nécessaire. ( 5 / 5 )" << " " << Effacement << " " << FinInstallation
               << " " << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());

        QStringList application = instantane(A());
        // Its content changes with the recorded version, which is checked apart through
        // lireConfig.
        application.removeIf([](const QString& e) { return e.startsWith(QLatin1String("config.ini")); });
        // Of the download folder, the two logs remain: marker, lists, archive and copied files are
        // gone. « htdocs/neuf/ » exists although its file was missing.
        QCOMPARE(application, (QStringList{"Download/", "Download/dossiers.log=" + QString::fromUtf8(lireOctets(telechargement() + "dossiers.log")),
                                           "Download/installation.log=" + QString::fromUtf8(lireOctets(telechargement() + "installation.log")),
                                           "garde.txt=garde.txt", "htdocs/", "htdocs/index.php=<?php echo 2;", "htdocs/lib/",
                                           "htdocs/lib/a.php=a", "htdocs/lib/sous/", "htdocs/lib/sous/b.txt=b", "htdocs/neuf/",
                                           "htdocs/sauvegardes/", "lanceur.pdf=pdf"}));
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.80"));
        QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.80"));
        QCOMPARE(fenetre.Reglages.VersionInstallee, QStringLiteral("1.80"));
        // La recherche de mises à jour au démarrage n'a pas tourné (son attente de 1500 ms).
        QVERIFY(!m_horloge->attentes.contains(1500));
        // After a success the report window is destroyed and not just hidden.
        // installationAbandonneeAuDemarrage checks the opposite case.
        const QWidgetList fenetres = QApplication::topLevelWidgets();
        QVERIFY(std::none_of(fenetres.begin(), fenetres.end(), [](QWidget* w) { return qobject_cast<TFormMiseAJour*>(w); }));
    }

    // The marker alone announces an installation and replaces the search for updates, but there is
    // nothing to install. The « .maj » file of the application folder is removed, the marker in
    // the download folder stays.
    void marqueurSansListe()
    {
        ecrireConfig("[CHECK]|RechercheMAJAuto_2=1|");
        creerArbre(A(), {QStringLiteral("a.maj"), QStringLiteral("garde.txt")});
        creerArbre(telechargement(), {QStringLiteral("AFaire.maj")});
        TForm_Menu fenetre;
        fenetre.FormShow();
        QCOMPARE(m_dialogues->textes(), QStringList{InstallationDetectee});
        QVERIFY(!QFile::exists(A() + QStringLiteral("a.maj")));
        QVERIFY(QFile::exists(A() + QStringLiteral("garde.txt")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("AFaire.maj")));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("dossiers.log")));
        QVERIFY(!m_horloge->attentes.contains(1500));
    }

    void aucuneListeAucunEffet()
    {
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        TForm_Menu fenetre;
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(texteVersion(fenetre), avant);
        // Not even a log: InstallerFichiers called directly without a list would have left «
        // installation.log ».
        QCOMPARE(instantane(telechargement()), QStringList{});
    }

    void serveurEnMarche_data()
    {
        QTest::addColumn<bool>("poursuivre");
        QTest::newRow("oui") << true;
        QTest::newRow("non") << false;
    }

    void serveurEnMarche()
    {
        QFETCH(bool, poursuivre);
        ecrireConfig("[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=1|");
        // The marker itself is not in the download folder. A missing file is no failure, so this
        // one section is enough to install and record version 1.80.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Version=1.80|"));
        m_shell->retenirConsoleServeur(1234);
        // The answer has to be ready before the click, because the box is handled during the
        // click.
        m_dialogues->repondre(poursuivre ? noyau::Reponse::Oui : noyau::Reponse::Non);
        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(m_dialogues->textes().first(),
                 QStringLiteral("Le serveur Web est en cours d'exécution! Afin de poursuivre l'installation des mises à jour, "
                                "celui-ci doit-être arrêté. Voulez-vous poursuivre l'installation des mises à jour?"));
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Confirmation);
        QCOMPARE(m_dialogues->boites.first().boutons, noyau::Boutons::OuiNon);
        // Accepting brings no further box. A refusal closes nothing, installs nothing and keeps
        // the list for another time, as the next checks show.
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_shell->fermetures, poursuivre ? 1 : 0);
        QCOMPARE(QFile::exists(telechargement() + QStringLiteral("installation.log")), poursuivre);
        QCOMPARE(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")), !poursuivre);
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), poursuivre ? QStringLiteral("1.80") : QStringLiteral("1.70"));
    }

    void version1745_data()
    {
        QTest::addColumn<QString>("miseAjourURL");
        QTest::newRow("adresses à remplacer : fermeture") << "0";
        QTest::newRow("adresses déjà remplacées") << "1";
    }

    void version1745()
    {
        QFETCH(QString, miseAjourURL);
        // The temporary bytes live until ecrireConfig returns, so the pointer remains valid for
        // the whole call.
        ecrireConfig(("[CHECK]|RechercheMAJAuto_2=0|[VERSION]|VersionInstallee=1.70|[MAJ]|MiseAjourURL=" + miseAjourURL.toLatin1() + "|")
                         .constData());
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Version=1.745|"));
        creerArbre(A(), {QStringLiteral("sessions/")});  // la fermeture y purge les sessions
        TForm_Menu fenetre;
        // Shown for real, since the test then looks at whether the window closes.
        fenetre.show();
        QCoreApplication::processEvents();  // premier affichage fait avant le clic
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        // Recorded in both rows, before the window closes, so the next start will find it.
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.745"));
        QVERIFY(fenetre.isVisible());  // la fermeture est postée, pas faite
        // Delivers the posted closing. Without this call, the window would still be visible in the
        // row where it must disappear.
        QCoreApplication::sendPostedEvents();
        if (miseAjourURL == QLatin1String("0")) {
            QCOMPARE(m_dialogues->textes(),
                     QStringList{"La version 1.745 de Ondrel est désormais installée. Le Tableau de Bord va se fermer "
                                 "automatiquement. Relancez celui-ci puis recherchez et installez la dernière mise à jour "
                                 "disponible de Ondrel (version 1.77)."});
            QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Avertissement);
            // The label keeps the old version because the window is about to close; in the other
            // row it is updated and the window stays open.
            QCOMPARE(texteVersion(fenetre), avant);
            QVERIFY(!fenetre.isVisible());
            // La fermeture a enregistré les réglages : les nouvelles adresses des serveurs.
            QCOMPARE(lireConfig("MAJ", "MiseAjourURL"), QStringLiteral("1"));
        } else {
            QVERIFY(m_dialogues->boites.isEmpty());
            QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.745"));
            QVERIFY(fenetre.isVisible());
        }
    }

    // An installation whose list gives no « Version » still succeeds, as the removal of the list
    // shows, but leaves the recorded version and the label as they were.
    void sansVersionDansLaListe()
    {
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[AFaire.maj]|Denomination=sans version|"));
        TForm_Menu fenetre;
        fenetre.Button_InstallerMAJClick();
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QCOMPARE(texteVersion(fenetre), QStringLiteral("v 1.70"));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
    }

    void echecs_data()
    {
        QTest::addColumn<QByteArray>("dossiers");
        QTest::addColumn<QByteArray>("fichiers");
        QTest::addColumn<QStringList>("arbre");
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("restants");  // dans le dossier de téléchargement

        // The failure on the folders prevents the copy: no « installation.log », both lists and «
        // a.txt » still there. Two boxes, the precise one and then the general one.
        QTest::newRow("opération bloquante sur les dossiers")
            << ini("[x]|Chemin=manque|Operation=1|bloquant=1|") << ini("[AFaire.maj]|Version=1.80|[a.txt]|nouveaunom=a.txt|")
            << QStringList{"Download/a.txt"} << QStringList{"Le dossier \"%Amanque\\x ne peut être créé!", EchecDossiers}
            << QStringList{"DOSSIERS.INI", "FICHIERS.INI", "a.txt", "dossiers.log"};
        // The folder operation succeeds and « DOSSIERS.INI » stays nevertheless, because the copy
        // fails after it. The marker and « a.txt », handled before « b.txt », are gone from the
        // download folder.
        QTest::newRow("copie sur une destination en lecture seule")
            << ini("[z]|Operation=1|")
            << ini("[AFaire.maj]|Version=1.80|[a.txt]|nouveaunom=a.txt|[b.txt]|nouveaunom=b.txt|[c.txt]|nouveaunom=c.txt|")
            << QStringList{"Download/AFaire.maj", "Download/a.txt", "Download/b.txt", "Download/c.txt", "!b.txt=ancien"}
            << QStringList{echecCopie("b.txt"), EchecFichiers}
            << QStringList{"DOSSIERS.INI", "FICHIERS.INI", "b.txt", "c.txt", "dossiers.log", "installation.log"};
        // The content starts with the letters of a zip file but has no archive structure. With no
        // list of folders, « dossiers.log » is not expected.
        QTest::newRow("archive corrompue")
            << QByteArray() << ini("[AFaire.maj]|Version=1.80|[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|")
            << QStringList{"Download/AFaire.maj", "Download/lib.zip=PK pas une archive"} << QStringList{echecCopie("lib.zip"), EchecFichiers}
            << QStringList{"FICHIERS.INI", "installation.log", "lib.zip"};
    }

    void echecs()
    {
        QFETCH(QByteArray, dossiers);
        QFETCH(QByteArray, fichiers);
        QFETCH(QStringList, arbre);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, restants);
        ecrireConfig("[VERSION]|VersionInstallee=1.70|");
        creerArbre(A(), arbre);
        // An empty value means that the list is absent, not that an empty file is written.
        if (!dossiers.isEmpty())
            ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), dossiers);
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), fichiers);
        TForm_Menu fenetre;
        const QString avant = texteVersion(fenetre);
        fenetre.Button_InstallerMAJClick();
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Erreur);
        QCOMPARE(QDir(telechargement()).entryList(QDir::Files, QDir::Name), restants);
        // The version is given by the first entry, which was handled without trouble in two of the
        // rows; it must still not be recorded unless the whole installation succeeds.
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QCOMPARE(texteVersion(fenetre), avant);
    }

    // Installation abandonnée au démarrage : la boîte d'erreur standard, la suite du démarrage sautée.
    void installationAbandonneeAuDemarrage()
    {
        // The flag is on and « ondrel-zol » exists below, so a start-up that went on would delete
        // the folder and show further boxes.
        ecrireConfig("[CHECK]|SUPPRIMERDOSSIER=1|[VERSION]|VersionInstallee=1.70|");
        creerArbre(racine(), {QStringLiteral("ondrel-zol/f.txt")});
        creerArbre(A(), {QStringLiteral("liste.maj")});
        creerArbre(telechargement(), {QStringLiteral("AFaire.maj"), QStringLiteral("a.txt")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[AFaire.maj]|Version=1.80|[a.txt]|Destination=manque\\sous|nouveaunom=a.txt|"));
        TForm_Menu fenetre;
        // Shown through the event loop rather than by calling FormShow, so that the exception
        // meets the program's own handling and does not come out in the test.
        fenetre.show();
        QCoreApplication::processEvents();  // le premier affichage, sous la garde d'erreur standard
        const QString texte = QStringLiteral("Impossible de créer le dossier \"") + A() + QStringLiteral("manque\\sous\".");
        // The box carries the text of the exception. The general failure box is not expected, as
        // it belongs to the case where the installation returns false.
        QCOMPARE(m_dialogues->textes(), (QStringList{InstallationDetectee, texte}));
        QCOMPARE(m_dialogues->boites.last().type, noyau::TypeBoite::Erreur);
        QVERIFY(fenetre.isVisible());
        // Le compte rendu reste ouvert, avec la ligne de l'échec.
        TFormMiseAJour* rapport = nullptr;
        // The window is created by the program, so it is looked for among the top-level windows by
        // its type.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* r = qobject_cast<TFormMiseAJour*>(w))
                rapport = r;
        QVERIFY(rapport);
        QVERIFY(rapport->isVisible());
        QCOMPARE(rapport->lignes().last(), texte);
        // Ménage et version temporaire sautés, version non enregistrée.
        QVERIFY(QFile::exists(A() + QStringLiteral("liste.maj")));
        QVERIFY(QFile::exists(racine() + QStringLiteral("ondrel-zol/f.txt")));
        QCOMPARE(lireConfig("VERSION", "VersionInstallee"), QStringLiteral("1.70"));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
        // L'utilisateur le ferme : il est libéré.
        QPointer<TFormMiseAJour> garde(rapport);
        rapport->close();
        // Deferred deletions have to be asked for by their type here, since no event loop is
        // running to carry them out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(garde.isNull());
    }

    // --- Version temporaire ----------------------------------------------

    void versionTemporaire_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QStringList>("arbre");  // à la racine du lecteur
        QTest::addColumn<bool>("lecteurSysteme");
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("restant");  // ondrel-zol et lanceur à la racine du lecteur
        QTest::addColumn<QString>("drapeau");      // CHECK/SUPPRIMERDOSSIER après la fermeture

        // Also serves as the expected remainder when nothing is deleted. The hidden file checks
        // that the folder is emptied completely.
        const QStringList complet{"ondrel-zol/f.txt", "ondrel-zol/sous/.cache", "Lancer-version-speciale-zol.bat"};
        // After a success the flag is saved as 0, so later starts do not look for the folder
        // again.
        QTest::newRow("supprimée") << ini("[CHECK]|") << complet << false
                                   << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee} << QStringList{} << "0";
        // The launcher may be missing without the deletion being counted as incomplete.
        QTest::newRow("sans lanceur") << ini("[CHECK]|") << QStringList{"ondrel-zol/"} << false
                                      << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee} << QStringList{} << "0";
        // Names from the settings replace the default ones: « Temp » finds « temp » and «
        // ondrel-zol » is then left alone.
        QTest::newRow("noms réglés") << ini("[DOSSIER]|SUPPRIMER=Temp|[FICHIER]|SUPPRIMER=go.bat|")
                                     << QStringList{"temp/f.txt", "go.bat", "ondrel-zol/"} << false
                                     << QStringList{VersionTemporaireDetectee, VersionTemporaireSupprimee}
                                     << QStringList{"ondrel-zol/"} << "0";
        // Same files as the first row, but the program's drive is that of the system: nothing is
        // proposed or deleted, and the flag stays at 1.
        QTest::newRow("lecteur du système") << ini("[CHECK]|") << complet << true << QStringList{} << complet << "1";
        // The folder decides: the launcher alone brings no box and is not removed.
        QTest::newRow("dossier absent") << ini("[CHECK]|") << QStringList{"Lancer-version-speciale-zol.bat"} << false
                                        << QStringList{} << QStringList{"Lancer-version-speciale-zol.bat"} << "1";
        QTest::newRow("drapeau à zéro") << ini("[CHECK]|SUPPRIMERDOSSIER=0|") << complet << false << QStringList{} << complet << "0";
        // A key that is present but empty does not fall back on the default name. Joined to the
        // drive, an empty name would designate the whole root, so nothing may be deleted.
        QTest::newRow("nom de dossier vide") << ini("[DOSSIER]|SUPPRIMER=|") << complet << false << QStringList{} << complet << "1";
        // Refused without a box, the flag staying at 1. cleanup checks besides that « dehors » is
        // intact.
        QTest::newRow("nom de dossier qui remonte") << ini("[DOSSIER]|SUPPRIMER=..\\dehors|") << complet << false << QStringList{}
                                                    << complet << "1";
        // An unacceptable launcher name cancels the whole operation, the deletion of the folder
        // included, although the folder's own name is correct.
        QTest::newRow("nom de lanceur avec séparateur") << ini("[FICHIER]|SUPPRIMER=app\\config.ini|") << complet << false
                                                        << QStringList{} << complet << "1";
    }

    void versionTemporaire()
    {
        QFETCH(QByteArray, config);
        QFETCH(QStringList, arbre);
        QFETCH(bool, lecteurSysteme);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, restant);
        QFETCH(QString, drapeau);
        ecrireOctets(A() + QStringLiteral("config.ini"), config);
        creerArbre(racine(), arbre);
        // Replaces the drive set by init, before the window is built; cleanup restores the neutral
        // value.
        if (lecteurSysteme)
            noyau::definirLecteurDuProgramme(QString::fromStdString(plateforme::lecteurSysteme()));
        // Lists what remains under the default names and under those of the row « noms réglés »,
        // without the contents. A row with other names must add their prefixes here.
        const auto aLaRacine = [this] {
            QStringList liste;
            for (const QString& e : instantane(racine()))
                if (e.startsWith(QLatin1String("ondrel-zol")) || e.startsWith(QLatin1String("temp")) ||
                    e.startsWith(QLatin1String("Lancer")) || e.startsWith(QLatin1String("go.bat")))
                    liste << e.section(u'=', 0, 0);
            return liste;
        };
        QStringList attendu;
        // Rows give files, snapshots also give folders. « ondrel-zol/sous/.cache » adds «
        // ondrel-zol/ » and « ondrel-zol/sous/ »; a slash in last position is skipped, since that
        // folder is already the element itself.
        for (const QString& e : restant) {
            attendu << e;
            // Les dossiers intermédiaires apparaissent aussi dans l'instantané.
            for (qsizetype i = e.indexOf(u'/'); i >= 0 && i < e.size() - 1; i = e.indexOf(u'/', i + 1))
                attendu << e.left(i + 1);
        }
        // Two files of the same folder bring it in twice. The sort then gives the order that
        // instantane uses.
        attendu.removeDuplicates();
        attendu.sort();

        TForm_Menu fenetre;
        fenetre.SupprimerVersionTemporaire();
        QCOMPARE(m_dialogues->textes(), boites);
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Information);
        QCOMPARE(aLaRacine(), attendu);
        // The flag is read after the closing, which saves the settings.
        fenetre.close();
        QCOMPARE(lireConfig("CHECK", "SUPPRIMERDOSSIER"), drapeau);
    }

    void versionTemporaireQuiResiste_data()
    {
        QTest::addColumn<bool>("lien");
        QTest::newRow("fichier impossible à supprimer") << false;
        QTest::newRow("dossier qui est un lien") << true;
    }

    void versionTemporaireQuiResiste()
    {
        QFETCH(bool, lien);
        ecrireConfig("[CHECK]|");
        if (lien) {
            LIENS_SYMBOLIQUES_REQUIS();
            // The folder to delete is a link to the witnesses. Following it would empty « dehors
            // », which cleanup would notice.
            QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), racine() + QStringLiteral("ondrel-zol")));
        } else {
            creerArbre(racine(), {QStringLiteral("ondrel-zol/bloque.txt")});
            rendreImmuable(racine() + QStringLiteral("ondrel-zol/bloque.txt"));
        }
        TForm_Menu fenetre;
        fenetre.SupprimerVersionTemporaire();
        QCOMPARE(m_dialogues->textes(), (QStringList{VersionTemporaireDetectee, VersionTemporaireRestee}));
        // Still 1 in memory, then in the file once the window is closed: the next start will try
        // again, as the second box announces.
        QCOMPARE(fenetre.SUPPRIMERDOSSIER, 1);
        fenetre.close();
        QCOMPARE(lireConfig("CHECK", "SUPPRIMERDOSSIER"), QStringLiteral("1"));
        // The link must still be there, since its removal is required to succeed:
        // SupprimerVersionTemporaire leaves it, whereas SupprimerArborescence given a link removes
        // the link itself. QFile::remove acts on the link, not on its target.
        if (lien)
            QVERIFY(QFile::remove(racine() + QStringLiteral("ondrel-zol")));
    }
};

// Creates the QApplication that the windows of these tests need. The « .moc » file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestInstallation)
#include "TestInstallation.moc"
