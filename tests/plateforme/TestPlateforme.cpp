// Couche système POSIX : chemins, motifs, attributs, page de code, lancement détaché, consoles serveurs.
#include "plateforme/Plateforme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <system_error>
#include <tuple>

using namespace plateforme;

namespace {

// Writes a whole file, replacing what was there, then sets its permissions. QVERIFY and QCOMPARE
// return only from this helper: a failure marks the test as failed, but the calling test carries
// on with its next line.
void ecrire(const QString& chemin, const QByteArray& contenu, int droits = 0644)
{
    QFile fichier(chemin);
    QVERIFY(fichier.open(QIODevice::WriteOnly));
    fichier.write(contenu);
    fichier.close();
    // Permissions are set after closing, not at creation: the umask could strip bits from a
    // creation mode, and a file that must end up 0444 still has to be written first.
    QCOMPARE(::chmod(QFile::encodeName(chemin).constData(), static_cast<mode_t>(droits)), 0);
}

// A missing file and an empty file both give an empty array. The polling checks rely on this:
// until a script has created its output, the comparison simply fails and is tried again.
QByteArray lire(const QString& chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

// Part of what the kernel says of a process in its stat line; etatDe fills it, and vivant and
// membresVivants read it.
struct Etat {
    pid_t groupe = 0, session = 0, parent = 0;
    bool zombie = false;
};

// Lecture de /proc/<pid>/stat ; faux si le processus n'existe plus.
bool etatDe(pid_t pid, Etat& etat)
{
    std::ifstream flux("/proc/" + std::to_string(pid) + "/stat");
    std::string texte;
    // The file cannot be opened once the process is gone, so the failed read is what tells that it
    // no longer exists.
    if (!std::getline(flux, texte))
        return false;
    // The second field is the program name in parentheses, which may itself hold spaces or
    // parentheses, so reading resumes after the last one. From "42 (a b) c) S 1 42 42" this keeps
    // " S 1 42 42": state S, parent 1, group 42, session 42.
    std::istringstream champs(texte.substr(texte.rfind(')') + 1));
    std::string lettre;
    champs >> lettre >> etat.parent >> etat.groupe >> etat.session;
    // A process that has ended keeps its /proc entry until its parent waits for it. Counting that
    // state as alive would make the tests wait for a process that is already dead.
    etat.zombie = lettre == "Z" || lettre == "X";
    return true;
}

// Stricter than asking whether the number exists: a killed child that nobody has waited for still
// has a number, but is not alive here.
bool vivant(pid_t pid)
{
    Etat etat;
    return etatDe(pid, etat) && !etat.zombie;
}

// Processus non terminés du groupe.
int membresVivants(pid_t groupe)
{
    int n = 0;
    // /proc also lists folders that are not processes, such as "self"; the conversion flag rules
    // them out. A process that ends between the listing and the read makes etatDe return false and
    // is not counted.
    for (const QString& nom : QDir("/proc").entryList(QDir::Dirs)) {
        bool nombre = false;
        const pid_t pid = nom.toInt(&nombre);
        Etat etat;
        if (nombre && etatDe(pid, etat) && etat.groupe == groupe && !etat.zombie)
            ++n;
    }
    return n;
}

// Converts to UTF-8, the form in which the tests hand paths and text to the functions under test.
std::string s(const QString& texte) { return texte.toStdString(); }

std::filesystem::path fs(const QString& chemin) { return std::filesystem::path(chemin.toStdString()); }

// Octets reconnaissables, différents d'un morceau à l'autre.
QByteArray motif(qsizetype taille, int graine)
{
    // The array may start uninitialised because the loop writes each byte.
    QByteArray octets(taille, Qt::Uninitialized);
    // With seed 1 the bytes start 13, 20, 27; with seed 2 they start 26, 33, 40. Two seeds less
    // than 256 apart differ at every position, so a chunk written twice, skipped or misplaced
    // shows up in the comparison.
    for (qsizetype i = 0; i < taille; ++i)
        octets[i] = char((i * 7 + graine * 13) & 0xFF);
    return octets;
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, and again for each row supplied
// by the matching _data function. One object serves the whole run, so what a test leaves in the
// members has to be undone in cleanup. The tests share names with the functions they check, hence
// the plateforme:: prefix inside them: without it the member would be found first.
class TestPlateforme : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resoudre_data();
    void resoudre();
    void correspondMotif_data();
    void correspondMotif();
    void listerEtAttributs();
    void lireDossier();
    void changerAttributs();
    void effacerDossier();
    void versUtf8_data();
    void versUtf8();
    void cheminEtLecteurDuProgramme();
    void fichierSequentiel_data();
    void fichierSequentiel();
    void fichierSequentielEchecs();
    void attentesDesEssais();
    void renommerEtSupprimer();
    void imageEnCours();
    void reessaiTantQueLExecutableTourne_data();
    void reessaiTantQueLExecutableTourne();

    void executerScriptDetache();
    void finDuProcessusLance();
    void executerEchecs_data();
    void executerEchecs();
    void executerNomNuDansPath();
    void documentsEtAdressesParXdgOpen();

    void fermerConsoleServeurNeTueQueLeGroupeRetenu();
    void consoleRetenueVivanteSansSonChef();
    void retenirRefuseLesGroupesEtrangers();
    void entreeObsoleteJamaisSignalee();

    void occupantPortDuTest_data();
    void occupantPortDuTest();
    void occupantPortAutreAdresseDeBoucle();
    void occupantPortConsoleRetenue();

private:
    pid_t lancerEtrangerDansSaSession();
    // Held by pointer so that each test gets a new folder and cleanup decides when it is deleted,
    // after permissions have been restored.
    std::unique_ptr<QTemporaryDir> m_dossier;
    // PATH as it was before the test, because some tests replace it for the whole process.
    QString m_path;
    // A launched process leads its own group, so its number is also the group number that cleanup
    // signals.
    QList<pid_t> m_groupes;     // groupes lancés, tués au nettoyage
    // These have to be waited for as well as killed, or they would stay as zombies until the test
    // program ends.
    QList<pid_t> m_etrangers;   // enfants directs du test
};

void TestPlateforme::init()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    m_path = qEnvironmentVariable("PATH");
}

// Runs even when a check has stopped the test halfway, so it cannot assume that the processes are
// still running or that any were started.
void TestPlateforme::cleanup()
{
    qputenv("PATH", m_path.toLocal8Bit());
    // A negative number signals the whole group, including children left behind by a script. 0
    // would mean our own group and -1 nearly every process, so only numbers from a successful
    // launch may enter this list. An error for a group that has already gone is ignored.
    for (const pid_t groupe : m_groupes)
        ::kill(-groupe, SIGKILL);
    for (const pid_t pid : m_etrangers) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    // The lists must be emptied: the same object runs the next test, and by then an old number
    // could belong to another program.
    m_groupes.clear();
    m_etrangers.clear();
    // Rendre l'écriture pour que le dossier temporaire puisse être supprimé.
    QDir racine(m_dossier->path());
    // Hidden entries are included because some tests create names starting with a dot. Only the
    // first level of the folder is visited.
    for (const QString& nom : racine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        ::chmod(QFile::encodeName(racine.filePath(nom)).constData(), 0755);
    m_dossier.reset();
}

// Starts a process that the Shell objects know nothing about, used to prove that they leave
// strangers alone. The parent may get the number back before the child has changed session or
// become sleep, so tests that depend on it wait with vivant first.
pid_t TestPlateforme::lancerEtrangerDansSaSession()
{
    const pid_t pid = ::fork();
    // In the child, setsid makes it leader of a new session and group, away from the test's own.
    // _exit is reached only if sleep could not be started, and it skips the exit handlers and
    // buffers copied from the parent. The 30 seconds limit how long it can outlive a broken run.
    if (pid == 0) {
        ::setsid();
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    m_etrangers.append(pid);
    return pid;
}

// Requests are relative to the temporary folder. The rows cover separators, letter case and parts
// that do not exist.
void TestPlateforme::resoudre_data()
{
    QTest::addColumn<QString>("demande");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("exact") << "Download/Sous/fichier.TXT" << "Download/Sous/fichier.TXT";
    QTest::newRow("barres inverses et casse") << "DOWNLOAD\\sous\\FICHIER.txt" << "Download/Sous/fichier.TXT";
    // Correction stops where nothing on disk matches: "download" becomes "Download", while
    // "Absent" and "x.INI" keep the spelling of the request.
    QTest::newRow("fin absente gardée") << "download\\Absent\\x.INI" << "Download/Absent/x.INI";
    // The trailing separator is converted, not dropped.
    QTest::newRow("barre finale") << "download\\" << "Download/";
    QTest::newRow("séparateurs doublés") << "download\\\\sous" << "Download/Sous";
    // "dup" and "Dup" both exist, so an exact match must win over one that ignores case. Both rows
    // are needed: with one alone, taking the first match in folder order could pass by luck.
    QTest::newRow("casse exacte préférée") << "dup" << "dup";
    QTest::newRow("casse exacte préférée 2") << "Dup" << "Dup";
    // Case must also be ignored outside ASCII: "ÉTÉ" has to find "été", though none of the
    // accented bytes are equal.
    QTest::newRow("accents") << "ÉTÉ\\x" << "été/x";
}

void TestPlateforme::resoudre()
{
    QFETCH(QString, demande);
    QFETCH(QString, attendu);
    QDir racine(m_dossier->path());
    QVERIFY(racine.mkpath("Download/Sous"));
    // These two folders are distinct only on a file system that respects letter case, which the
    // "dup" rows need.
    QVERIFY(racine.mkpath("dup"));
    QVERIFY(racine.mkpath("Dup"));
    QVERIFY(racine.mkpath("été"));
    ecrire(racine.filePath("Download/Sous/fichier.TXT"), "x");
    // The join with the root is a backslash too, so even the rows written with "/" go through
    // separator conversion, and the root itself must come back unchanged.
    QCOMPARE(QString::fromStdString(plateforme::resoudre(s(racine.path() + "\\" + demande)).string()),
             racine.path() + "/" + attendu);
}

void TestPlateforme::correspondMotif_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("motif");
    QTest::addColumn<bool>("correspond");
    QTest::newRow("extension") << "AFaire.maj" << "*.maj" << true;
    QTest::newRow("extension, casse") << "AFAIRE.MAJ" << "*.maj" << true;
    // The pattern has to cover the name to its end; a match on its first part is not enough.
    QTest::newRow("autre extension") << "AFaire.majx" << "*.maj" << false;
    QTest::newRow("extension seule") << ".maj" << "*.maj" << true;
    QTest::newRow("préfixe") << "sess_abc123" << "sess_*" << true;
    QTest::newRow("préfixe, casse") << "SESS_abc" << "sess_*" << true;
    QTest::newRow("préfixe seul") << "sess_" << "sess_*" << true;
    QTest::newRow("préfixe absent") << "xsess_a" << "sess_*" << false;
    QTest::newRow("*.* avec point") << "a.b.c" << "*.*" << true;
    // "*.*" accepts a name without a dot, and in the next row "config.*" accepts plain "config".
    // The dot is optional only at the end of the name, so "configs" is still refused.
    QTest::newRow("*.* sans point (Windows)") << "LISEZMOI" << "*.*" << true;
    QTest::newRow("nom.* sans extension") << "config" << "config.*" << true;
    QTest::newRow("nom.* autre nom") << "configs" << "config.*" << false;
    QTest::newRow("? un caractère") << "a" << "?" << true;
    QTest::newRow("? pas deux") << "ab" << "?" << false;
    // "?" takes exactly one character, so an empty name is refused, whereas "*" accepts it in the
    // last row.
    QTest::newRow("? pas zéro") << "" << "?" << false;
    QTest::newRow("? caractère accentué") << "é" << "?" << true;
    QTest::newRow("accent, casse") << "ÉTÉ.TXT" << "été.*" << true;
    // The star first tries to start at the beginning: "ab" fits, then "c" meets "d" and fails. The
    // matcher has to go back to the star and let it take "abc" before "abd" fits.
    QTest::newRow("retour sur étoile") << "abcabd" << "*abd" << true;
    QTest::newRow("étoiles multiples") << "a-b-c" << "*-*-*" << true;
    QTest::newRow("vide et étoile") << "" << "*" << true;
}

void TestPlateforme::correspondMotif()
{
    QFETCH(QString, nom);
    QFETCH(QString, motif);
    QFETCH(bool, correspond);
    QCOMPARE(plateforme::correspondMotif(s(nom), s(motif)), correspond);
}

void TestPlateforme::listerEtAttributs()
{
    QDir racine(m_dossier->path());
    ecrire(racine.filePath("a.maj"), "a");
    ecrire(racine.filePath("B.MAJ"), "b");
    ecrire(racine.filePath("c.txt"), "c");
    ecrire(racine.filePath(".cache.maj"), "d");
    // Mode 0444 is what should come back as the read-only attribute.
    ecrire(racine.filePath("lecture.maj"), "e", 0444);
    QVERIFY(racine.mkdir("sous"));
    QVERIFY(racine.mkdir(".cachee"));

    // A map makes the comparison independent of the order in which the folder is read.
    std::map<std::string, std::uint32_t> vus;
    // The pattern is upper case while most of the files are not, so this also checks that listing
    // ignores case. "c.txt" and the two folders must stay out.
    for (const EntreeDossier& entree : lister(s(racine.path()), "*.MAJ"))
        vus[entree.nom] = entree.attributs;
    const std::map<std::string, std::uint32_t> attendus{{"a.maj", AttributArchive},
                                                         {"B.MAJ", AttributArchive},
                                                         {".cache.maj", AttributArchive | AttributCache},
                                                         {"lecture.maj", AttributArchive | AttributLectureSeule}};
    QCOMPARE(vus, attendus);

    std::map<std::string, std::uint32_t> tous;
    for (const EntreeDossier& entree : lister(s(racine.path() + "\\"), "*.*"))
        tous[entree.nom] = entree.attributs;
    // Five files and two folders make seven. The size is checked before the lookups below because
    // operator[] would add an entry for a missing name.
    QCOMPARE(tous.size(), std::size_t(7));  // ni « . » ni « .. »
    QCOMPARE(tous["sous"], AttributDossier);
    QCOMPARE(tous[".cachee"], AttributDossier | AttributCache);

    QCOMPARE(attributs(s(racine.path() + "\\SOUS")), AttributDossier);
    // A trailing separator must not hide the leading dot that makes the folder count as hidden.
    QCOMPARE(attributs(s(racine.path() + "\\.cachee\\")), AttributDossier | AttributCache);
    QCOMPARE(attributs(s(racine.path() + "\\LECTURE.MAJ")), AttributArchive | AttributLectureSeule);
    // An absent file has its own return value, distinct from any set of attributes, while listing
    // an absent folder just gives an empty list.
    QCOMPARE(attributs(s(racine.path() + "\\absent.maj")), AttributsInvalides);
    QVERIFY(lister(s(racine.path() + "\\absent"), "*.*").empty());
}

// Éléments d'un dossier avec type, taille et date de ce qu'ils désignent ; liens notés comme tels,
// lien brisé et tube sans type archivable ; un dossier absent ou un fichier ne se lit pas.
void TestPlateforme::lireDossier()
{
    QDir racine(m_dossier->path());
    ecrire(racine.filePath("fichier.txt"), "douze octets");
    QVERIFY(racine.mkdir("sous"));
    ecrire(racine.filePath("sous/dedans.txt"), "x");
    // A fixed date is set after the content is written, since writing would move it. The check
    // further down can then ask for an exact value, through the link as well.
    QVERIFY(plateforme::changerDate(fs(racine.filePath("fichier.txt")), 1700000000));
    // Link targets are relative, so they are resolved from the folder that holds the link,
    // wherever the temporary folder is.
    QCOMPARE(::symlink("fichier.txt", QFile::encodeName(racine.filePath("vers-fichier")).constData()), 0);
    QCOMPARE(::symlink("sous", QFile::encodeName(racine.filePath("vers-sous")).constData()), 0);
    QCOMPARE(::symlink("absent", QFile::encodeName(racine.filePath("brise")).constData()), 0);
    // Nothing ever writes to this pipe, so opening it for reading would block the test; its type
    // has to be found without opening it.
    QCOMPARE(::mkfifo(QFile::encodeName(racine.filePath("tube")).constData(), 0644), 0);

    std::vector<ElementDossier> elements;
    QVERIFY(plateforme::lireDossier(fs(racine.path()), elements));
    // For each name: type, whether it is a link, size. "vers-fichier" carries the type and the 12
    // bytes of its target while still being marked as a link; the other kinds report size 0.
    std::map<std::string, std::tuple<ElementDossier::Type, bool, std::uint64_t>> vus;
    for (const ElementDossier& e : elements)
        vus[e.nom] = {e.type, e.lien, e.taille};
    using T = ElementDossier::Type;
    const std::map<std::string, std::tuple<ElementDossier::Type, bool, std::uint64_t>> attendus{
        {"fichier.txt", {T::Fichier, false, 12}}, {"sous", {T::Dossier, false, 0}},
        {"vers-fichier", {T::Fichier, true, 12}}, {"vers-sous", {T::Dossier, true, 0}},
        {"brise", {T::Autre, true, 0}},            {"tube", {T::Autre, false, 0}}};
    QVERIFY(vus == attendus);
    for (const ElementDossier& e : elements)
        if (e.nom == "fichier.txt" || e.nom == "vers-fichier")
            QCOMPARE(e.date, std::int64_t(1700000000));

    // A separate vector shows that a failed read adds nothing to the caller's list.
    std::vector<ElementDossier> aucun;
    QVERIFY(!plateforme::lireDossier(fs(racine.filePath("absent")), aucun));
    QVERIFY(!plateforme::lireDossier(fs(racine.filePath("fichier.txt")), aucun));
    QVERIFY(aucun.empty());
    // Two different spellings, one through a link and one through "sous/..", lead to the same
    // file.
    QVERIFY(plateforme::memeFichier(fs(racine.filePath("vers-fichier")), fs(racine.filePath("sous/../fichier.txt"))));
    QVERIFY(!plateforme::memeFichier(fs(racine.filePath("fichier.txt")), fs(racine.filePath("sous/dedans.txt"))));
    // Identity needs a file that exists: even two equal paths do not count as the same file when
    // nothing is there.
    QVERIFY(!plateforme::memeFichier(fs(racine.filePath("absent")), fs(racine.filePath("absent"))));
}

void TestPlateforme::changerAttributs()
{
    const QString fichier = m_dossier->filePath("Fichier.ini");
    // Mode 0664 gives the group write permission too, so the check below can see it being taken
    // away from more than the owner.
    ecrire(fichier, "x", 0664);
    const std::string chemin = s(m_dossier->path() + "\\fichier.INI");

    // The hidden attribute has no effect here, yet asking for it must not make the call fail.
    QVERIFY(plateforme::changerAttributs(chemin, AttributArchive | AttributLectureSeule | AttributCache));
    QCOMPARE(attributs(chemin), AttributArchive | AttributLectureSeule);  // caché ignoré sous POSIX
    QCOMPARE(QFileInfo(fichier).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    // Leaving out the read-only attribute is what gives write permission back, at least to the
    // owner.
    QVERIFY(plateforme::changerAttributs(chemin, AttributArchive));
    QCOMPARE(attributs(chemin), AttributArchive);
    QVERIFY(QFileInfo(fichier).permissions() & QFile::WriteOwner);

    QVERIFY(plateforme::changerAttributs(s(m_dossier->path()), AttributDossier));
    QVERIFY(!plateforme::changerAttributs(s(m_dossier->filePath("absent")), AttributArchive));
}

void TestPlateforme::effacerDossier()
{
    QDir racine(m_dossier->path());
    QVERIFY(racine.mkpath("Temp/a/b/c"));
    QVERIFY(racine.mkpath("Temp/.cache"));
    ecrire(racine.filePath("Temp/a/b/c/profond.txt"), "x");
    // A read-only file, a hidden folder and a nested tree must not stop the deletion.
    ecrire(racine.filePath("Temp/lecture.txt"), "x", 0444);

    QVERIFY(plateforme::effacerDossier(s(racine.path() + "\\TEMP")));
    QVERIFY(!racine.exists("Temp"));
    // Deleting again returns false, so the result tells a deletion from a folder that was not
    // there.
    QVERIFY(!plateforme::effacerDossier(s(racine.path() + "\\TEMP")));

    // A plain file is refused and must survive the call.
    ecrire(racine.filePath("fichier"), "x");
    QVERIFY(!plateforme::effacerDossier(s(racine.filePath("fichier"))));
    QVERIFY(racine.exists("fichier"));
}

void TestPlateforme::versUtf8_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("texte");
    QTest::newRow("ASCII") << QByteArray("PortServeur=8082") << "PortServeur=8082";
    QTest::newRow("UTF-8 gardé") << QByteArray("Démarrer €") << "Démarrer €";
    // E9 would open a three-byte UTF-8 sequence, but "m" cannot continue it, so the text is not
    // valid UTF-8 and is read as CP1252, where E9 is "é".
    QTest::newRow("CP1252 é") << QByteArray("D\xE9marrer") << "Démarrer";
    QTest::newRow("CP1252 euro") << QByteArray("10 \x80") << "10 €";
    QTest::newRow("CP1252 œ et guillemets") << QByteArray("\x9C\x93x\x94") << "œ“x”";
    // C3 announces a second byte that never comes. The text is then converted as CP1252 as a
    // whole, which gives "Ã" rather than a replacement character or a lost byte.
    QTest::newRow("UTF-8 tronqué") << QByteArray("caf\xC3") << "cafÃ";
    // These two bytes are an overlong form of "/". Accepting it would let a separator appear that
    // no byte comparison had seen, so it is treated as two CP1252 characters.
    QTest::newRow("forme trop longue") << QByteArray("\xC0\xAF") << "À¯";
    QTest::newRow("vide") << QByteArray() << "";
}

void TestPlateforme::versUtf8()
{
    QFETCH(QByteArray, octets);
    QFETCH(QString, texte);
    // The length is passed explicitly, so the conversion does not depend on finding a terminating
    // zero.
    const std::string utf8 = plateforme::versUtf8(std::string_view(octets.constData(), octets.size()));
    QCOMPARE(QString::fromStdString(utf8), texte);
    // On this platform the return conversion leaves the text as it is.
    QCOMPARE(depuisUtf8(utf8), utf8);
}

void TestPlateforme::cheminEtLecteurDuProgramme()
{
    const std::filesystem::path exe = cheminExecutable();
    // The expected side is made canonical because the program may have been started through a
    // link.
    QCOMPARE(QString::fromStdString(exe.string()), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());

    // The "drive" is the mount point that holds the program. It must be a prefix of its path, lie
    // on the same device, and have a parent on another device; the last check proves that it is
    // the top of the mount and not some folder inside it.
    const std::string lecteur = lecteurDuProgramme();
    QVERIFY(exe.string().starts_with(lecteur));
    struct stat etatExe {}, etatLecteur {}, etatParent {};
    QCOMPARE(::stat(exe.c_str(), &etatExe), 0);
    QCOMPARE(::stat(lecteur.c_str(), &etatLecteur), 0);
    QCOMPARE(etatLecteur.st_dev, etatExe.st_dev);
    // The root has no parent on another device, so that check does not apply to it.
    if (lecteur != "/") {
        QCOMPARE(::stat(std::filesystem::path(lecteur).parent_path().c_str(), &etatParent), 0);
        QVERIFY(etatParent.st_dev != etatExe.st_dev);
    }
    QCOMPARE(lecteurSysteme(), std::string("/"));
    QCOMPARE(dossierWindows(), std::string());
}

void TestPlateforme::fichierSequentiel_data()
{
    constexpr qsizetype Mo = 1024 * 1024;
    // Null and empty differ here: fichierSequentiel creates the earlier file only when the array
    // is not null.
    QTest::addColumn<QByteArray>("ancien");  // nul : pas de fichier
    QTest::addColumn<bool>("ajouter");
    QTest::addColumn<bool>("vider");  // après les morceaux, suivis alors d'un dernier morceau
    QTest::addColumn<QList<qsizetype>>("morceaux");
    // Les tranches lancées vers le disque (8 Mo) sont franchies en cours de morceau et depuis un début non nul.
    QTest::newRow("nouveau, plusieurs tranches") << QByteArray() << false << false
                                                 << QList<qsizetype>{3 * Mo, 6 * Mo, 1, 8 * Mo, 16 * 1024};
    // Four bytes replace fourteen, so a file that was not truncated would show the end of the old
    // text.
    QTest::newRow("ancien contenu remplacé") << QByteArray("ancien contenu") << false << false << QList<qsizetype>{4};
    QTest::newRow("ajout au bout") << QByteArray("début-") << true << false << QList<qsizetype>{5};
    // Writing starts at 7 MB and ends at 16 MB, so the 8 MB boundary falls 1 MB into the chunk;
    // counting from the chunk instead of the file would put it elsewhere.
    QTest::newRow("ajout au-delà d'une tranche") << motif(7 * Mo, 9) << true << false << QList<qsizetype>{9 * Mo};
    QTest::newRow("ajout à un fichier absent") << QByteArray() << true << false << QList<qsizetype>{10};
    // 5 MB are there, 4 MB are added, the file is emptied and 3 bytes follow: exactly those 3
    // bytes must remain.
    QTest::newRow("vidé, ouvert pour ajouter") << motif(5 * Mo, 9) << true << true << QList<qsizetype>{4 * Mo, 3};
    // After emptying, writing has to resume at position 0. Keeping the old position would leave a
    // 9 MB hole before the last 3 bytes.
    QTest::newRow("vidé après une tranche") << QByteArray() << false << true << QList<qsizetype>{9 * Mo, 3};
}

void TestPlateforme::fichierSequentiel()
{
    QFETCH(QByteArray, ancien);
    QFETCH(bool, ajouter);
    QFETCH(bool, vider);
    QFETCH(QList<qsizetype>, morceaux);
    const QString chemin = m_dossier->filePath("reçu.bin");
    if (!ancien.isNull())
        ecrire(chemin, ancien);

    FichierSequentiel fichier;
    QVERIFY(fichier.ouvrir(s(chemin), ajouter));
    // The expected content is built next to the real file: it starts from the old bytes only when
    // appending, and is cleared when the file is emptied.
    QByteArray attendu = ajouter ? ancien : QByteArray();
    for (int i = 0; i < morceaux.size(); ++i) {
        const QByteArray morceau = motif(morceaux[i], i);
        QVERIFY(fichier.ecrire({morceau.constData(), size_t(morceau.size())}));
        attendu += morceau;
        // Emptying happens just before the last chunk. With two chunks, size() - 2 is 0, so it
        // comes after the first one.
        if (vider && i == morceaux.size() - 2) {
            QVERIFY(fichier.vider());
            // The size is read by path while the file is still open, so emptying must have reached
            // the file itself and not wait for closing.
            QCOMPARE(QFileInfo(chemin).size(), 0);
            attendu.clear();
        }
    }
    // The file is closed, and the result checked, before it is read back.
    QVERIFY(fichier.fermer());
    QVERIFY(lire(chemin) == attendu);
}

void TestPlateforme::fichierSequentielEchecs()
{
    FichierSequentiel fichier;
    QVERIFY(!fichier.ouvrir(s(m_dossier->filePath("absent/reçu.bin")), false));
    // The error text must be the system's message for the errno value. The same object is opened
    // again below, so a failed opening has to leave it usable.
    QCOMPARE(fichier.erreur(), std::generic_category().message(ENOENT));

    // Disque plein : /dev/full refuse toute écriture.
    QVERIFY(fichier.ouvrir("/dev/full", false));
    // Opening this device succeeds; only the write is refused.
    QVERIFY(!fichier.ecrire("octets"));
    QCOMPARE(fichier.erreur(), std::generic_category().message(ENOSPC));
    // Closing succeeds even after a refused write, so a caller must check the result of each write
    // and not rely on this one.
    QVERIFY(fichier.fermer());
}

void TestPlateforme::attentesDesEssais()
{
    // Attentes croissantes entre les dix essais, environ 2 s en tout.
    std::chrono::milliseconds total{0};
    // There is no wait after the last attempt, so n attempts have n - 1 waits and the loop stops
    // before NombreEssais.
    for (int essai = 1; essai < NombreEssais; ++essai) {
        QVERIFY(attenteApresEssai(essai) > std::chrono::milliseconds(0));
        if (essai > 1)
            QVERIFY(attenteApresEssai(essai) >= attenteApresEssai(essai - 1));
        total += attenteApresEssai(essai);
    }
    // The bounds leave room to adjust single waits while keeping the total near what a user would
    // accept; the message shows the measured total on failure.
    QVERIFY2(total >= std::chrono::milliseconds(1500) && total <= std::chrono::milliseconds(2500),
             qPrintable(QString::number(total.count())));
}

void TestPlateforme::renommerEtSupprimer()
{
    const QString a = m_dossier->filePath("a"), b = m_dossier->filePath("b");
    ecrire(a, "A");
    ecrire(b, "B");
    // Sans remplacement, une cible prise refuse ; avec, elle est remplacée d'un coup.
    QCOMPARE(renommer(s(a), s(b), false), Issue::Echec);
    QCOMPARE(renommer(s(a), s(b), true), Issue::Reussie);
    QVERIFY(!QFile::exists(a));
    QCOMPARE(lire(b), QByteArray("A"));
    // The source was moved away by the previous call, so even with replacement allowed there is
    // nothing left to rename, and b keeps its content.
    QCOMPARE(renommer(s(a), s(b), true), Issue::Echec);
    QCOMPARE(supprimer(s(b)), Issue::Reussie);
    // Deleting a file that is already gone is a failure, not a silent success.
    QCOMPARE(supprimer(s(b)), Issue::Echec);
}

void TestPlateforme::imageEnCours()
{
    // L'exécutable et une bibliothèque chargée, par n'importe quel nom qui y mène ; pas un autre fichier.
    QVERIFY(estImageEnCours(s(QCoreApplication::applicationFilePath())));
    const QString lien = m_dossier->filePath("lien");
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), lien));
    QVERIFY(estImageEnCours(s(lien)));
    QString qtCore;
    // The path of a loaded library is taken from our own memory map. Each line ends with the path
    // after padding spaces: the search finds the space before the first "/", and adding 1 skips
    // it. Several lines name the same library, and the last one read is kept.
    QFile projections("/proc/self/maps");
    QVERIFY(projections.open(QIODevice::ReadOnly));
    for (const QByteArray& ligne : projections.readAll().split('\n'))
        if (ligne.contains("libQt6Core"))
            qtCore = QString::fromLocal8Bit(ligne.mid(ligne.indexOf(" /") + 1));
    // Empty if Qt is not loaded as a shared library, in which case the next check would have
    // nothing to test.
    QVERIFY(!qtCore.isEmpty());
    QVERIFY(estImageEnCours(s(qtCore)));
    // The copy has the same bytes but is another file, so the answer must rest on the identity of
    // the file and not on its content.
    const QString copie = m_dossier->filePath("copie");
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copie));
    QVERIFY(!estImageEnCours(s(copie)));
    QVERIFY(!estImageEnCours(s(m_dossier->filePath("absent"))));
}

// Un exécutable qui tourne refuse l'ouverture en écriture (ETXTBSY), comme un fichier tenu sous
// Windows : l'opération est réessayée, et réussit si le programme se termine entre deux essais.
void TestPlateforme::reessaiTantQueLExecutableTourne_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("liberation");  // essai après lequel le programme se termine ; 0 : jamais
    // Both operations get three cases: released early, released during the last wait so that only
    // the final attempt succeeds, and never released.
    for (const char* operation : {"ouvrir", "ajouter"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, libéré après le 3e essai").arg(operation))) << operation << 3;
        QTest::newRow(qPrintable(QStringLiteral("%1, libéré après le dernier essai refusé").arg(operation)))
            << operation << NombreEssais - 1;
        QTest::newRow(qPrintable(QStringLiteral("%1, jamais libéré").arg(operation))) << operation << 0;
    }
}

void TestPlateforme::reessaiTantQueLExecutableTourne()
{
    QFETCH(QString, operation);
    QFETCH(int, liberation);
    const QString programme = m_dossier->filePath("tenu");
    // A private copy is used so that the refused writes, and the one that succeeds, touch only the
    // temporary folder.
    QVERIFY(QFile::copy("/bin/sleep", programme));
    QProcess tient;
    tient.start(programme, {"30"});
    QVERIFY(tient.waitForStarted());
    // Le programme lancé tient son fichier dès qu'il tourne : attendre qu'il l'ait ouvert.
    while (QFileInfo(QStringLiteral("/proc/%1/exe").arg(tient.processId())).symLinkTarget() != programme)
        QTest::qWait(1);
    std::vector<int> essais;
    std::chrono::milliseconds attendu{0};
    // Called after a refused attempt that will be followed by another, with its number and the
    // planned wait. It ends the program at the chosen attempt, and waits for that end because the
    // file is released only once the process has gone.
    installerAttenteEssais([&](int essai, std::chrono::milliseconds duree) {
        essais.push_back(essai);
        attendu += duree;
        if (essai == liberation) {
            tient.kill();
            tient.waitForFinished();
        }
    });
    // The callback refers to local variables, so it must be removed before they disappear, even
    // when a check returns early. The guard is declared after them and is therefore destroyed
    // first.
    const auto fin = qScopeGuard([&] {
        installerAttenteEssais(nullptr);
        tient.kill();
        tient.waitForFinished();
    });
    bool reussi = false;
    if (operation == "ouvrir") {
        FichierSequentiel fichier;
        reussi = fichier.ouvrir(s(programme), false) && fichier.fermer();
        // Once the attempts run out, the error kept is the one from the refusal itself.
        if (!reussi)
            QCOMPARE(fichier.erreur(), std::generic_category().message(ETXTBSY));
    } else {
        reussi = ajouterDurablement(s(programme), "ligne\n");
    }
    QCOMPARE(reussi, liberation > 0);
    // Released after attempt 3, the waits are numbered 1, 2, 3 and the fourth attempt succeeds.
    // Never released, there is one wait after each attempt except the last.
    const int refus = liberation > 0 ? liberation : NombreEssais - 1;
    std::vector<int> attendus(static_cast<std::size_t>(refus));
    // Fills the list with 1, 2, 3 and so on, so the comparison checks the order of the attempts as
    // well as their number.
    std::iota(attendus.begin(), attendus.end(), 1);
    QCOMPARE(essais, attendus);
    if (liberation == 0)
        QVERIFY(attendu >= std::chrono::milliseconds(1500));
}

void TestPlateforme::executerScriptDetache()
{
    QDir racine(m_dossier->path());
    QVERIFY(racine.mkdir("Serveur"));
    // Le script note son numéro, son groupe, sa session, son parent, son dossier et ses arguments.
    ecrire(racine.filePath("Serveur/demarrer.bat"),
           "#!/bin/sh\n"
           "set -- \"$@\"\n"
           "{ echo $$; cut -d' ' -f4-6 /proc/$$/stat; pwd -P; printf '[%s]' \"$@\"; echo; readlink /proc/$$/fd/0; } > sortie.tmp\n"
           "mv sortie.tmp sortie.txt\n"
           "exec sleep 30\n",
           0755);
    const std::unique_ptr<Shell> systeme = creerShellSysteme(racine.filePath("etat").toStdString());
    // Notre entrée standard est un tube le temps du lancement : le script ne doit pas l'hériter.
    int tube[2];
    QCOMPARE(::pipe(tube), 0);
    // The real standard input is kept aside and put back right after the launch, before any check:
    // a check that returned in between would leave the rest of the run reading from the pipe.
    const int entree = ::dup(STDIN_FILENO);
    ::dup2(tube[0], STDIN_FILENO);
    // Starts at -1 so that a launch that never sets the number fails the check below.
    std::int64_t processus = -1;
    // The argument text has a quoted part with a space, a double space and an empty pair of
    // quotes. It must give four arguments: the double space adds none, and the empty quotes do
    // count as one.
    const std::intptr_t resultat = systeme->executer(s(racine.path() + "\\serveur\\DEMARRER.bat"),
                                                     "un \"deux trois\"  \"\" quatre", ModeAffichage::Cache, &processus);
    ::dup2(entree, STDIN_FILENO);
    for (const int fd : {entree, tube[0], tube[1]})
        ::close(fd);
    // As with ShellExecute on Windows, a result above 32 means success and smaller values are
    // error codes.
    QVERIFY(resultat > 32);
    QVERIFY(processus > 0);
    m_groupes.append(static_cast<pid_t>(processus));

    // The script writes under a temporary name and renames at the end, so once this file exists it
    // is complete.
    const QString sortie = racine.filePath("Serveur/sortie.txt");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sortie), 5000);
    const QStringList lignes = QString::fromUtf8(lire(sortie)).split('\n');
    QVERIFY(lignes.size() >= 5);
    QCOMPARE(lignes[0].toLongLong(), processus);  // le script lui-même, sans shell intermédiaire
    // Fields 4 to 6 of the stat line are parent, group and session, so they land at positions 0, 1
    // and 2. Cutting on spaces works because the script's name contains none.
    const QStringList ids = lignes[1].split(' ');
    QCOMPARE(ids.value(1).toLongLong(), processus);  // chef de son groupe
    QCOMPARE(ids.value(2).toLongLong(), processus);  // et de sa session
    // Dans sa propre session, mais notre enfant : sa fin est attendue sans blocage pour en lire le code.
    QCOMPARE(ids.value(0).toLongLong(), static_cast<qint64>(::getpid()));
    // The script runs in its own folder, not in the test's. Both sides are free of links: "pwd -P"
    // there, the canonical path here.
    QCOMPARE(lignes[2], QFileInfo(racine.filePath("Serveur")).canonicalFilePath());
    QCOMPARE(lignes[3], QStringLiteral("[un][deux trois][][quatre]"));
    QCOMPARE(lignes[4], QStringLiteral("/dev/null"));
}

void TestPlateforme::finDuProcessusLance()
{
    QDir racine(m_dossier->path());
    // This script loops until a file named "fin" appears, so the running state can be observed
    // without racing against its end.
    ecrire(racine.filePath("code.bat"), "#!/bin/sh\nwhile [ ! -e fin ]; do sleep 0.05; done\nexit 3\n", 0755);
    ecrire(racine.filePath("tue.bat"), "#!/bin/sh\nkill -TERM $$\n", 0755);
    const std::unique_ptr<Shell> systeme = creerShellSysteme(s(racine.filePath("etat")));
    std::int64_t code = 0, tue = 0;
    QVERIFY(systeme->executer(s(racine.filePath("code.bat")), "", ModeAffichage::Cache, &code) > 32);
    QVERIFY(systeme->executer(s(racine.filePath("tue.bat")), "", ModeAffichage::Cache, &tue) > 32);
    m_groupes << static_cast<pid_t>(code) << static_cast<pid_t>(tue);
    QCOMPARE(systeme->finProcessus(code).etat, EtatProcessus::EnCours);
    // The script looks for a relative name; it finds this file because it is started in its own
    // folder.
    ecrire(racine.filePath("fin"), "");
    QTRY_COMPARE_WITH_TIMEOUT(systeme->finProcessus(code).etat, EtatProcessus::Termine, 5000);
    // The end is asked for a second time here. The system hands over an exit code only once, so
    // the Shell has to remember it after the first answer.
    QCOMPARE(systeme->finProcessus(code).code, 3);
    QTRY_COMPARE_WITH_TIMEOUT(systeme->finProcessus(tue).etat, EtatProcessus::Termine, 5000);
    // An end by signal follows the usual shell convention, 128 plus the signal number: 143 for
    // SIGTERM, which is 15.
    QCOMPARE(systeme->finProcessus(tue).code, 128 + SIGTERM);
    // Attendu : pas de zombie.
    QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(code)));
    // Un processus que ce shell n'a pas lancé reste inconnu.
    QCOMPARE(systeme->finProcessus(::getpid()).etat, EtatProcessus::Inconnu);
}

// The expected numbers are ShellExecute error codes: 2 for not found, 5 for access denied, 11 for
// a bad format. Permissions of 0 mean that no file is created.
void TestPlateforme::executerEchecs_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<int>("droits");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("attendu");
    QTest::newRow("fichier absent") << QByteArray() << 0 << "absent.bat" << 2;
    QTest::newRow("dossier absent") << QByteArray() << 0 << "absent\\x.bat" << 2;
    QTest::newRow("script sans droit d'exécution") << QByteArray("#!/bin/sh\nexit 0\n") << 0644 << "s.bat" << 5;
    QTest::newRow(".bat sans #! ni droit") << QByteArray("echo\n") << 0644 << "s.BAT" << 5;
    // The script itself exists and is executable, but the system reports its missing interpreter
    // as a file not found, hence 2.
    QTest::newRow("interpréteur introuvable") << QByteArray("#!/inexistant/interprete\n") << 0755 << "s.bat" << 2;
    QTest::newRow("format inconnu") << QByteArray("\x01\x02\x03\x04") << 0755 << "s.bin" << 11;
}

void TestPlateforme::executerEchecs()
{
    QFETCH(QByteArray, contenu);
    QFETCH(int, droits);
    QFETCH(QString, nom);
    QFETCH(int, attendu);
    if (droits != 0)
        ecrire(m_dossier->filePath(nom), contenu, droits);
    const std::unique_ptr<Shell> systeme = creerShellSysteme(m_dossier->filePath("etat").toStdString());
    // Starts at -1 to prove that a failed launch writes 0 and does not just leave the variable
    // alone.
    std::int64_t processus = -1;
    QCOMPARE(systeme->executer(s(m_dossier->path() + "\\" + nom), "", ModeAffichage::Defaut, &processus),
             std::intptr_t(attendu));
    QCOMPARE(processus, std::int64_t(0));
}

void TestPlateforme::executerNomNuDansPath()
{
    QDir racine(m_dossier->path());
    QVERIFY(racine.mkdir("bin"));
    // The script writes next to itself, using the path it was started by, so the output also shows
    // which program was found.
    ecrire(racine.filePath("bin/monprog"), "#!/bin/sh\necho \"$1\" > \"$0.sortie\"\n", 0755);
    ecrire(racine.filePath("bin/nonexec"), "#!/bin/sh\n", 0644);
    // The private folder comes first, and the system folders stay so that ordinary commands can
    // still be found.
    qputenv("PATH", QFile::encodeName(racine.filePath("bin")) + ":/usr/bin:/bin");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(racine.filePath("etat").toStdString());

    QVERIFY(systeme->executer("monprog", "http://127.0.0.1:8082/", ModeAffichage::Defaut) > 32);
    QTRY_COMPARE_WITH_TIMEOUT(lire(racine.filePath("bin/monprog.sortie")), QByteArray("http://127.0.0.1:8082/\n"), 5000);
    QCOMPARE(systeme->executer("iexplore.exe", "x", ModeAffichage::Defaut), std::intptr_t(2));
    // A file without execute permission is passed over in the PATH search, so the result is "not
    // found" (2), not the "access denied" (5) that a full path gives.
    QCOMPARE(systeme->executer("nonexec", "", ModeAffichage::Defaut), std::intptr_t(2));
}

void TestPlateforme::documentsEtAdressesParXdgOpen()
{
    QDir racine(m_dossier->path());
    QVERIFY(racine.mkdir("bin"));
    ecrire(racine.filePath("lanceur.pdf"), "%PDF-1.4\n");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(racine.filePath("etat").toStdString());

    // Sans gestionnaire du bureau : pas d'association.
    qputenv("PATH", QFile::encodeName(racine.filePath("bin")));
    // PATH now holds only an empty folder, so no opener can be found. The document does exist,
    // which makes this 31, no association, and not 2.
    QCOMPARE(systeme->executer(s(racine.path() + "\\LANCEUR.PDF"), "", ModeAffichage::Defaut), std::intptr_t(31));
    QCOMPARE(systeme->executer("http://127.0.0.1:8082/", "", ModeAffichage::Defaut), std::intptr_t(31));

    // Un xdg-open factice note ce qu'il reçoit.
    ecrire(racine.filePath("bin/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + QFile::encodeName(racine.filePath("ouverts")) + "\"\n",
           0755);
    std::int64_t processus = 0;
    QVERIFY(systeme->executer(s(racine.path() + "\\LANCEUR.PDF"), "", ModeAffichage::Defaut, &processus) > 32);
    QVERIFY(processus > 0);
    // Waiting for the first line before the second launch fixes the order of the two lines
    // compared at the end.
    QTRY_VERIFY_WITH_TIMEOUT(lire(racine.filePath("ouverts")).contains('\n'), 5000);
    QVERIFY(systeme->executer("http://127.0.0.1:8082/ondrel/index.php", "", ModeAffichage::Defaut) > 32);
    // The document arrives with its real case and separators, while the address is passed on
    // untouched.
    const QByteArray attendu = QFile::encodeName(racine.filePath("lanceur.pdf")) + "\nhttp://127.0.0.1:8082/ondrel/index.php\n";
    QTRY_COMPARE_WITH_TIMEOUT(lire(racine.filePath("ouverts")), attendu, 5000);
}

void TestPlateforme::fermerConsoleServeurNeTueQueLeGroupeRetenu()
{
    QDir racine(m_dossier->path());
    // The background sleep stays in the script's group, and the second one keeps the script itself
    // alive. The child's number is renamed into place so that it is never read half written.
    ecrire(racine.filePath("serveur.bat"), "#!/bin/sh\nsleep 30 &\necho $! > enfant.tmp\nmv enfant.tmp enfant\nsleep 31\n", 0755);
    const std::string etat = s(racine.filePath("consoles.etat"));
    const pid_t etranger = lancerEtrangerDansSaSession();

    const std::unique_ptr<Shell> premier = creerShellSysteme(etat);
    // With nothing retained, closing returns false and has no effect.
    QVERIFY(!premier->consoleServeurOuverte());
    QVERIFY(!premier->fermerConsoleServeur());
    std::int64_t processus = 0;
    QVERIFY(premier->executer(s(racine.filePath("serveur.bat")), "", ModeAffichage::Minimise, &processus) > 32);
    const pid_t groupe = static_cast<pid_t>(processus);
    m_groupes.append(groupe);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(racine.filePath("enfant")), 5000);
    const pid_t enfant = static_cast<pid_t>(lire(racine.filePath("enfant")).trimmed().toInt());
    QVERIFY(vivant(enfant));

    premier->retenirConsoleServeur(processus);
    QVERIFY(premier->consoleServeurOuverte());

    // Un lancement suivant (autre objet, même fichier d'état) retrouve la console.
    const std::unique_ptr<Shell> second = creerShellSysteme(etat);
    QVERIFY(second->consoleServeurOuverte());
    QVERIFY(second->fermerConsoleServeur());
    // Members are counted without zombies, because the killed script keeps its entry until the
    // Shell that started it waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(membresVivants(groupe), 0, 2000);
    QVERIFY(!vivant(enfant));

    QVERIFY(vivant(etranger));
    // A result of 0 means that the child has not changed state, so the stranger was not even
    // stopped and waited for by the Shell.
    QCOMPARE(::waitpid(etranger, nullptr, WNOHANG), 0);
    QVERIFY(!second->consoleServeurOuverte());
    // The first object must notice that the second closed the console: the truth lies in the
    // shared file and the processes, not in what an object remembers.
    QVERIFY(!premier->fermerConsoleServeur());
    // The state file's temporary name must not be left behind.
    QVERIFY(!QFile::exists(racine.filePath("consoles.etat.tmp")));
}

void TestPlateforme::consoleRetenueVivanteSansSonChef()
{
    QDir racine(m_dossier->path());
    // Le script lance un serveur en arrière-plan puis se termine, comme un script de démarrage.
    ecrire(racine.filePath("serveur.bat"), "#!/bin/sh\nsleep 30 &\necho $! > enfant.tmp\nmv enfant.tmp enfant\n", 0755);
    const std::unique_ptr<Shell> systeme = creerShellSysteme(s(racine.filePath("etat")));
    std::int64_t processus = 0;
    QVERIFY(systeme->executer(s(racine.filePath("serveur.bat")), "", ModeAffichage::Minimise, &processus) > 32);
    const pid_t groupe = static_cast<pid_t>(processus);
    m_groupes.append(groupe);
    // Retained straight after the launch, while the script may still be running; the loss of its
    // leader comes afterwards.
    systeme->retenirConsoleServeur(processus);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(racine.filePath("enfant")), 5000);
    // From here on the group number belongs to a script that has ended, and only the background
    // child keeps the group in existence.
    QTRY_VERIFY_WITH_TIMEOUT(!vivant(groupe), 2000);
    const pid_t enfant = static_cast<pid_t>(lire(racine.filePath("enfant")).trimmed().toInt());
    QVERIFY(vivant(enfant));

    // The console counts as open as long as any member of the group lives, and closing must reach
    // that member although its leader is gone.
    QVERIFY(systeme->consoleServeurOuverte());
    QVERIFY(systeme->fermerConsoleServeur());
    QTRY_VERIFY_WITH_TIMEOUT(!vivant(enfant), 2000);
    QVERIFY(!systeme->consoleServeurOuverte());
}

void TestPlateforme::retenirRefuseLesGroupesEtrangers()
{
    const QString etat = m_dossier->filePath("etat");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(s(etat));
    const pid_t etranger = lancerEtrangerDansSaSession();
    QTRY_VERIFY_WITH_TIMEOUT(vivant(etranger), 2000);
    // Notre propre groupe, un processus qui n'est pas chef de groupe, init, rien.
    for (const std::int64_t processus : {std::int64_t(::getpgrp()), std::int64_t(::getpid()), std::int64_t(1),
                                         std::int64_t(0), std::int64_t(-1), std::int64_t(0x100000000LL) + etranger})
        systeme->retenirConsoleServeur(processus);
    // Refused numbers must not be written either, or a later launch could pick them up.
    QVERIFY(!QFile::exists(etat));
    QVERIFY(!systeme->consoleServeurOuverte());
    QVERIFY(!systeme->fermerConsoleServeur());
    QVERIFY(vivant(etranger));
}

void TestPlateforme::entreeObsoleteJamaisSignalee()
{
    // Un numéro retenu autrefois et réutilisé depuis par un autre programme : jamais signalé.
    const pid_t etranger = lancerEtrangerDansSaSession();
    QTRY_VERIFY_WITH_TIMEOUT(vivant(etranger), 2000);
    // This identifier changes at each start of the machine, which makes process numbers kept from
    // an earlier start recognisable.
    std::ifstream amorcage("/proc/sys/kernel/random/boot_id");
    std::string identifiant;
    std::getline(amorcage, identifiant);
    const QString etat = m_dossier->filePath("etat");
    // Three entries to reject: the right boot but a mark that does not fit the process now holding
    // the number, another boot, and a line that cannot be read. The first is the closest call,
    // since the number and the boot both match.
    ecrire(etat, QByteArray::number(etranger) + " 1@" + QByteArray::fromStdString(identifiant) + "\n" +
                     QByteArray::number(etranger) + " 999999999999@autre-amorcage\n" + "ligne illisible\n");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(s(etat));
    QVERIFY(!systeme->consoleServeurOuverte());
    QVERIFY(!systeme->fermerConsoleServeur());
    QVERIFY(vivant(etranger));
    QVERIFY(!QFile::exists(etat));  // entrées mortes retirées
}

// Provides main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestPlateforme)
namespace {

// Port libre de la boucle locale au moment de l'appel.
std::uint16_t portLibre()
{
    // Listening on port 0 lets the system pick a free port. The server closes on return, which
    // frees it for the caller; 0 is returned if listening failed.
    QTcpServer serveur;
    return serveur.listen(QHostAddress::LocalHost, 0) ? serveur.serverPort() : 0;
}

}  // namespace

void TestPlateforme::occupantPortDuTest_data()
{
    QTest::addColumn<QHostAddress>("adresse");
    QTest::newRow("127.0.0.1") << QHostAddress(QHostAddress::LocalHost);
    QTest::newRow("toutes adresses IPv4") << QHostAddress(QHostAddress::AnyIPv4);
    // IPv6 listeners must be found as well as IPv4 ones; a machine without IPv6 skips these rows.
    QTest::newRow("toutes adresses IPv6") << QHostAddress(QHostAddress::AnyIPv6);
    QTest::newRow("::1") << QHostAddress(QHostAddress::LocalHostIPv6);
}

void TestPlateforme::occupantPortDuTest()
{
    QFETCH(QHostAddress, adresse);
    QTcpServer serveur;
    if (!serveur.listen(adresse, 0))
        QSKIP("Adresse indisponible sur cette machine");
    const std::uint16_t port = serveur.serverPort();
    // This is the free function, which knows no state file; that is why the console flag is
    // expected to be false below.
    const std::optional<OccupantPort> occupant = occupantPort(port);
    QVERIFY(occupant.has_value());
    QCOMPARE(occupant->processus, std::int64_t(::getpid()));
    // Le noyau garde les 15 premiers caractères du nom du programme.
    QCOMPARE(QString::fromStdString(occupant->programme), QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15));
    QVERIFY(!occupant->consoleServeur);

    serveur.close();
    // Once the server has stopped listening, the port must count as free at once.
    QVERIFY(!occupantPort(port).has_value());
}

void TestPlateforme::occupantPortAutreAdresseDeBoucle()
{
    // Un serveur de 127.0.0.2 n'empêche pas d'écouter sur 127.0.0.1.
    QTcpServer serveur;
    if (!serveur.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        QSKIP("127.0.0.2 indisponible sur cette machine");
    // The port is in use, but on another loopback address, so no occupant is reported.
    QVERIFY(!occupantPort(serveur.serverPort()).has_value());
}

void TestPlateforme::occupantPortConsoleRetenue()
{
    const std::uint16_t port = portLibre();
    QVERIFY(port != 0);
    QDir racine(m_dossier->path());
    // Because of exec, python3 replaces the shell and keeps its number, so the listening process
    // is the very one returned by the launch. The port is written into the script, which is why it
    // has to be chosen beforehand.
    ecrire(racine.filePath("serveur.bat"),
           "#!/bin/sh\nexec python3 -c 'import socket,time; s=socket.socket(); s.bind((\"127.0.0.1\", " + QByteArray::number(port) +
               ")); s.listen(); time.sleep(30)'\n",
           0755);
    const std::string etat = s(racine.filePath("consoles.etat"));
    const std::unique_ptr<Shell> systeme = creerShellSysteme(etat);
    std::int64_t processus = 0;
    QVERIFY(systeme->executer(s(racine.filePath("serveur.bat")), "", ModeAffichage::Cache, &processus) > 32);
    m_groupes.append(static_cast<pid_t>(processus));
    // Attente du vrai processus enfant qui se met à l'écoute.
    QTRY_VERIFY_WITH_TIMEOUT(occupantPort(port).has_value(), 10000);

    // Pas encore retenu : un programme comme un autre, nommé avec son numéro.
    std::optional<OccupantPort> occupant = systeme->occupantPort(port);
    QVERIFY(occupant.has_value());
    QCOMPARE(occupant->processus, processus);
    QCOMPARE(QString::fromStdString(occupant->programme), QStringLiteral("python3"));
    QVERIFY(!occupant->consoleServeur);

    // Only the retention changes between the two questions, so the flag can come from nothing
    // else.
    systeme->retenirConsoleServeur(processus);
    occupant = systeme->occupantPort(port);
    QVERIFY(occupant.has_value());
    QVERIFY(occupant->consoleServeur);
    // Un lancement suivant (même fichier d'état) le reconnaît aussi.
    QVERIFY(creerShellSysteme(etat)->occupantPort(port)->consoleServeur);
}

#include "TestPlateforme.moc"
