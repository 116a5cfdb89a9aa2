// Tests du fichier de profil : règles de lecture et d'écriture, robustesse, config.ini type.
#include "FichiersTest.h"

#include "noyau/reglages/Configuration.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/Profil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using noyau::Profil;
using noyau::ProfilLu;

namespace {

// Octets d'un littéral, octets nuls compris.
template <std::size_t N>
QByteArray o(const char (&s)[N])
{
    // N counts the zero that ends the literal, so N - 1 drops it and keeps the null bytes written
    // inside. A QByteArray built from a plain char pointer would stop at the first of them:
    // o("\0\0\r\n") holds 4 bytes, not 0.
    return QByteArray(s, N - 1);
}

// Date de modification ancienne, pour voir si le fichier a été réécrit.
bool vieillir(const QString& chemin)
{
    // ReadWrite does not truncate, so the content stays as it was. The file has to be open for
    // setFileTime to act, and false comes back if either step fails.
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadWrite)
        && fichier.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC),
                               QFileDevice::FileModificationTime);
}

// A new QFileInfo is built on each call, so a date cached before a write cannot hide that the file
// was rewritten.
QDateTime dateModification(const QString& chemin)
{
    return QFileInfo(chemin).fileTime(QFileDevice::FileModificationTime).toUTC();
}

// Used both as a default to ask for and as an expected answer: a row that expects this text checks
// a key that config.ini lacks in that section.
const QString E = QStringLiteral("Erreur de lecture du fichier de configuration");

// Valeurs longues du fichier config.ini de test.
QString adresseLongue()
{
    // The fixed part has 44 characters; the loop adds 256 letters, a to j over and over, to reach
    // exactly 300. The text must equal the "lancer" value in the config.ini model, so a change
    // here needs the same change there.
    QString texte = QStringLiteral("http://localhost:8082/ondrel/index.php?page=");
    for (int i = 0; texte.size() < 300; ++i)
        texte += QChar(u'a' + i % 10);
    return texte;
}

// 6 x 50 = 300 characters, more than the 255 that texteCourt() keeps. The cut falls inside a word:
// 42 whole repeats make 252 characters, then "Ond".
QString nomLong() { return QStringLiteral("Ondrel").repeated(50); }

// Fichier fait de morceaux de syntaxe tirés au hasard.
QByteArray structureAuHasard(QRandomGenerator& hasard)
{
    // The pieces are chosen to collide: "\r" and "\n" may join into one line end, "a" and "A" give
    // names equal but for case, and "\xe9" is not valid UTF-8 by itself. They are appended as C
    // strings, so a piece holding a null byte would be cut short.
    static const char* const morceaux[] = {"[", "]", "=", ";", "\r", "\n", "\r\n", " ", "\t", "\"", "'",
                                           "a", "b", "A", "\xe9", "[a]", "[b]", "cle", "x=1"};
    QByteArray contenu;
    // From 0 to 199 pieces, so an empty file can come out too. The generator is passed by
    // reference and moves on at each call; with a fixed seed, a run gives the same series of files
    // again.
    const int n = hasard.bounded(200);
    for (int i = 0; i < n; ++i)
        contenu += morceaux[hasard.bounded(int(std::size(morceaux)))];
    return contenu;
}

// Le même nom écrit autrement : casse ASCII changée, blancs autour.
QStringList variantes(const QString& nom)
{
    // toUpper() and toLower() also change accented letters, which the profile does not treat as
    // equal: "é" becomes "É", another name. That suits comparerVue(), which asks that both readers
    // agree, not that the name be found.
    return {nom, nom.toUpper(), nom.toLower(), QStringLiteral(" \t") + nom + QStringLiteral("\t ")};
}

// La vue lue une fois répond comme les lectures une à une : listes, chaque clé de chaque section
// sous plusieurs écritures de son nom, et des noms absents.
void comparerVue(const QString& chemin)
{
    // Both objects read the same path, so the file must be written before this call and stay
    // unchanged until it returns.
    const Profil profil(chemin);
    const ProfilLu vue(chemin);
    // A failed QCOMPARE leaves this helper only, not the test that called it. A caller that must
    // stop there has to look at QTest::currentTestFailed().
    QCOMPARE(vue.sections(), profil.sections());
    // The empty name checks how both readers treat "[]" or "=v". "x=1" cannot be a key, since a
    // key ends at the first =, but a random file may well hold the section "[x=1]".
    const QStringList absents{QStringLiteral("absente"), QString(), QStringLiteral("x=1")};
    for (const QString& section : profil.sections() + absents)
        for (const QString& s : variantes(section)) {
            QCOMPARE(vue.cles(s), profil.cles(s));
            // Keys are asked for under the variant s, so a variant that finds no section leaves
            // just the three absent names to try. The default ends with a blank on purpose: both
            // readers must strip it in the same way.
            for (const QString& cle : profil.cles(s) + absents)
                for (const QString& c : variantes(cle))
                    QCOMPARE(vue.lire(s, c, QStringLiteral("<défaut> ")), profil.lire(s, c, QStringLiteral("<défaut> ")));
        }
}

}  // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row,
// calling init() before each run. Rows therefore share no file, and the order of the tests does
// not matter.
class TestProfil : public QObject {
    Q_OBJECT

private slots:
    void init();

    void lire_data();
    void lire();
    void fichierManquantEnLecture();
    void sections_data();
    void sections();
    void cles_data();
    void cles();

    void ecrire_data();
    void ecrire();
    void memeValeurNonTouchee_data();
    void memeValeurNonTouchee();
    void ecritureRefusee_data();
    void ecritureRefusee();
    void fichierCree();
    void dossierManquant();
    void lectureSeule();
    void cheminALaWindows();

    void octetsAuHasard();
    void structuresAuHasard();
    void ligneTresLongue();
    void octetsNuls();
    void vueCommeLecturesAuHasard();

    void texteCourt_data();
    void texteCourt();

    void configurationType_data();
    void configurationType();
    void configurationTypeEcrite();

private:
    // Gives a path and creates nothing: the file exists once ecrireOctets() or a successful
    // ecrire() has made it. Tests that list the folder rely on the name profil.ini.
    QString chemin() const { return m_dossier->filePath(QStringLiteral("profil.ini")); }
    QString copierConfiguration() const;

    // Held in an optional so that init() can destroy one folder and build the next in place.
    std::optional<QTemporaryDir> m_dossier;
};

void TestProfil::init()
{
    // emplace() first destroys the previous QTemporaryDir, which deletes its folder with what it
    // holds, then creates a new empty one.
    m_dossier.emplace();
    // When a check fails in init(), Qt Test skips the test function that was to follow, so no test
    // runs without its folder.
    QVERIFY(m_dossier->isValid());
}

// The tests work on a copy because some of them write to it. An empty path means the model could
// not be read or is empty. QVERIFY cannot be used here, as it returns without a value, so callers
// check the result themselves.
QString TestProfil::copierConfiguration() const
{
    const QString copie = m_dossier->filePath(QStringLiteral("config.ini"));
    // The macro must be a string literal for the compiler to join it to "/config.ini".
    const QByteArray modele = lireOctets(QStringLiteral(DOSSIER_DONNEES_PROFIL "/config.ini"));
    if (modele.isEmpty())
        return {};
    ecrireOctets(copie, modele);
    return copie;
}

// ---------------------------------------------------------------- lecture

void TestProfil::lire_data()
{
    // Values are streamed in the order of these columns, and lire() fetches them by these names. A
    // bare literal such as "CHECK" is stored as a QString decoded from UTF-8, which is why it fits
    // a QString column.
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("defaut");
    QTest::addColumn<QString>("attendu");

    // Noms : casse des lettres ASCII seulement.
    QTest::newRow("casse ASCII des noms") << o("[cHeCk]\r\nMaCle=1\r\n") << "CHECK" << "macle" << "d" << "1";
#ifdef Q_OS_WIN
    // Windows lit les fichiers dans sa page de code ANSI (1252 en France) : l'UTF-8 n'y est pas reconnu.
    QTest::newRow("é UTF-8 lu en CP1252") << o("[\xc3\xa9t\xc3\xa9]\nk=1\n") << "Ã©tÃ©" << "k" << "d" << "1";
#else
    QTest::newRow("é UTF-8 trouvé") << o("[\xc3\xa9t\xc3\xa9]\nk=1\n") << "été" << "k" << "d" << "1";
#endif
    // Case folding stops at ASCII: t and T match, é and É do not, so the section is not found and
    // the default "d" comes back. The row also holds where the bytes are read as CP1252, since the
    // name then differs even more.
    QTest::newRow("É n'est pas é") << o("[\xc3\xa9t\xc3\xa9]\nk=1\n") << "ÉTÉ" << "k" << "d" << "d";
    QTest::newRow("é n'est pas É") << o("[\xc3\x89T\xc3\x89]\nk=1\n") << "été" << "k" << "d" << "d";
    // The byte e9 followed by "t" is not valid UTF-8, so the reader has to fall back to CP1252.
    // This row is outside the #ifdef: it must pass on every system.
    QTest::newRow("é CP1252 trouvé") << o("[\xe9t\xe9]\nk=1\n") << "été" << "k" << "d" << "1";
    QTest::newRow("clé CP1252, É n'est pas é") << o("[S]\ncl\xe9=1\n") << "S" << "CLÉ" << "d" << "d";

    // Blancs.
    QTest::newRow("blancs autour de tout") << o("  [ S ]\t\r\n \t cle \t=\t valeur \t \r\n") << "S" << "cle" << "d" << "valeur";
    // Blanks are stripped from the names asked for as well as from those in the file, so " \tS\t "
    // finds [S].
    QTest::newRow("blancs des noms demandés") << o("[S]\r\ncle=v\r\n") << " \tS\t " << "\tcle " << "d" << "v";
    QTest::newRow("blancs intérieurs gardés") << o("[a b]\r\ninner key=a\tb  c\r\n") << "a b" << "inner key" << "d" << "a\tb  c";
    // Only the outer blanks are dropped: "inner key" and "innerkey" stay two different keys.
    QTest::newRow("blancs intérieurs distinguent") << o("[S]\r\ninner key=1\r\n") << "S" << "innerkey" << "d" << "d";

    // Lignes de section.
    QTest::newRow("texte après ]") << o("[C] texte\r\nk=1\r\n") << "C" << "k" << "d" << "1";
    // The name runs from the first [ to the last ] of the line, so "[E]]" gives "E]" and "[F] [G]"
    // gives the single name "F] [G".
    QTest::newRow("dernier ] : [E]]") << o("[E]]\r\nk=1\r\n") << "E]" << "k" << "d" << "1";
    QTest::newRow("dernier ] : [F] [G]") << o("[F] [G]\r\nk=1\r\n") << "F] [G" << "k" << "d" << "1";
    QTest::newRow("[F] [G] n'est pas F") << o("[F] [G]\r\nk=1\r\n") << "F" << "k" << "d" << "d";
    // "[T" has no ] and no =, so it is neither a section nor a key and the line is passed over.
    // The current section remains S, where k=1 is then found.
    QTest::newRow("[ sans ] : pas une section") << o("[S]\r\n[T\r\nk=1\r\n") << "S" << "k" << "d" << "1";
    QTest::newRow("[ sans ] : T absente") << o("[S]\r\n[T\r\nk=1\r\n") << "T" << "k" << "d" << "d";
    // A line that starts with [ and holds a ] is taken as a section before any = is looked for;
    // otherwise this one would be the key "[a" with the value "b]".
    QTest::newRow("= dans le nom de section") << o("[a=b]\r\nk=1\r\n") << "a=b" << "k" << "d" << "1";

    // Lignes de clé.
    QTest::newRow("premier =") << o("[S]\r\na=b=c\r\n") << "S" << "a" << "d" << "b=c";
    QTest::newRow("ligne sans =") << o("[S]\r\nabc\r\n") << "S" << "abc" << "d" << "d";
    // Brackets count at the start of a line only; here the line starts with k, so it is a key.
    QTest::newRow("valeur entre crochets") << o("[S]\r\nk=[x]\r\n") << "S" << "k" << "d" << "[x]";

    // Guillemets.
    QTest::newRow("\"  x  \"") << o("[S]\r\nk=\"  x  \"\r\n") << "S" << "k" << "d" << "  x  ";
    QTest::newRow("'y'") << o("[S]\r\nk='y'\r\n") << "S" << "k" << "d" << "y";
    // A single pair of quotes is removed, the outer one: ""x"" becomes "x" with its inner quotes,
    // not x.
    QTest::newRow("\"\"x\"\"") << o("[S]\r\nk=\"\"x\"\"\r\n") << "S" << "k" << "d" << "\"x\"";
    QTest::newRow("\"\" vide") << o("[S]\r\nk=\"\"\r\n") << "S" << "k" << "d" << "";
    QTest::newRow("guillemets après blancs") << o("[S]\r\nk = \"v\" \r\n") << "S" << "k" << "d" << "v";
    // A pair needs two characters. One quote alone is both first and last character of the value,
    // and must not be taken for a pair.
    QTest::newRow("\" seul") << o("[S]\r\nk=\"\r\n") << "S" << "k" << "d" << "\"";
    QTest::newRow("\" au début seulement") << o("[S]\r\nk=\"abc\r\n") << "S" << "k" << "d" << "\"abc";
    QTest::newRow("\" à la fin seulement") << o("[S]\r\nk=abc\"\r\n") << "S" << "k" << "d" << "abc\"";
    // The two ends must be the same quote character, so a double quote closed by a single one is
    // left as is.
    QTest::newRow("\"…' dépareillés") << o("[S]\r\nk=\"abc'\r\n") << "S" << "k" << "d" << "\"abc'";
    QTest::newRow("\"abc\" suite") << o("[S]\r\nk=\"abc\" suite\r\n") << "S" << "k" << "d" << "\"abc\" suite";
    // Quotes are taken off values, not off names: the key must be asked for with its quotes.
    QTest::newRow("clé entre guillemets : nom gardé") << o("[S]\r\n\"k\"=1\r\n") << "S" << "\"k\"" << "d" << "1";
    QTest::newRow("clé entre guillemets : k absente") << o("[S]\r\n\"k\"=1\r\n") << "S" << "k" << "d" << "d";

    // Commentaires.
    QTest::newRow("; commentaire") << o("[S]\r\n;k=1\r\nk=2\r\n") << "S" << "k" << "d" << "2";
    QTest::newRow("; indenté") << o("[S]\r\n \t;k=1\r\n") << "S" << "k" << "d" << "d";
    // A line starting with ; is dropped before it is split, so even the name ";k" does not find
    // it. The next row shows that # has no such role.
    QTest::newRow("; clé absente") << o("[S]\r\n;k=1\r\n") << "S" << ";k" << "d" << "d";
    QTest::newRow("# ordinaire") << o("[S]\r\n#k=1\r\n") << "S" << "#k" << "d" << "1";
    QTest::newRow("; après la valeur") << o("[S]\r\nk=a ; b\r\n") << "S" << "k" << "d" << "a ; b";
    QTest::newRow("# après la valeur") << o("[S]\r\nk=a # b\r\n") << "S" << "k" << "d" << "a # b";
    // The commented header opens no section, so k=1 stands before any section and cannot be
    // reached.
    QTest::newRow("; section en commentaire") << o(";[S]\r\nk=1\r\n") << "S" << "k" << "d" << "d";

    // Absent ou vide.
    QTest::newRow("clé absente") << o("[S]\r\nk=1\r\n") << "S" << "j" << "défaut" << "défaut";
    QTest::newRow("section absente") << o("[S]\r\nk=1\r\n") << "T" << "k" << "défaut" << "défaut";
    // The default loses its trailing blanks but keeps its leading ones: "  d \t " gives "  d". A
    // value read from the file loses both.
    QTest::newRow("défaut sans blancs finaux") << o("[S]\r\n") << "S" << "k" << "  d \t " << "  d";
    QTest::newRow("défaut tout blanc") << o("[S]\r\n") << "S" << "k" << " \t " << "";
    // A key that is present with nothing after = gives an empty text, not the default. The default
    // is for a missing key or section.
    QTest::newRow("valeur vide") << o("[S]\r\nk=\r\n") << "S" << "k" << "d" << "";
    QTest::newRow("valeur de blancs") << o("[S]\r\nk= \t \r\n") << "S" << "k" << "d" << "";
    QTest::newRow("fichier vide") << o("") << "S" << "k" << "d" << "d";

    // Doublons.
    QTest::newRow("clé en double : la première") << o("[S]\r\nk=1\r\nK=2\r\n") << "S" << "k" << "d" << "1";
    QTest::newRow("section en double : la première") << o("[S]\r\nk=1\r\n[s]\r\nk=2\r\n") << "S" << "k" << "d" << "1";
    // A second section of the same name is not merged into the first: j exists in the file, yet
    // the search ends with the first [S].
    QTest::newRow("section en double : pas la seconde") << o("[S]\r\nk=1\r\n[S]\r\nj=2\r\n") << "S" << "j" << "d" << "d";

    // Fins de ligne.
    QTest::newRow("LF") << o("[S]\nk=1\nj=2\n") << "S" << "j" << "d" << "2";
    QTest::newRow("CR") << o("[S]\rk=1\rj=2\r") << "S" << "j" << "d" << "2";
    QTest::newRow("mélange") << o("[S]\r\nk=1\rj=2\nl=3") << "S" << "l" << "d" << "3";
    // The first \r ends "k=1", then \r\n ends an empty line. Were only \n or \r\n taken as line
    // ends, a \r would stay stuck to the value.
    QTest::newRow("CR ne colle pas à la valeur") << o("[S]\rk=1\r\r\nj=2") << "S" << "k" << "d" << "1";
    // \n\r is not a pair: \n ends the line and \r ends an empty one, which does no harm.
    QTest::newRow("LF CR : deux fins") << o("[S]\n\rk=1\n\r") << "S" << "k" << "d" << "1";

    // Texte avant la première section.
    QTest::newRow("clé avant toute section") << o("k=1\r\n[S]\r\nj=2\r\n") << "S" << "k" << "d" << "d";

    // Octets.
    QTest::newRow("CP1252") << o("[S]\r\nk=caf\xe9 \x80 \x9c\r\n") << "S" << "k" << "d" << "café € œ";
#ifdef Q_OS_WIN
    QTest::newRow("UTF-8 lu en CP1252") << o("[S]\r\nk=caf\xc3\xa9 \xe2\x82\xac\r\n") << "S" << "k" << "d" << "cafÃ© â‚¬";
#else
    QTest::newRow("UTF-8") << o("[S]\r\nk=caf\xc3\xa9 \xe2\x82\xac\r\n") << "S" << "k" << "d" << "café €";
#endif

    // Longueur : pris en entier.
    const QString long3000 = QStringLiteral("0123456789").repeated(300);
    // The content is built by joining because o() takes literals only.
    QTest::newRow("3000 caractères") << QByteArray("[S]\r\nk=" + long3000.toLatin1() + "\r\n") << "S" << "k" << "d" << long3000;
}

void TestProfil::lire()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, defaut);
    QFETCH(QString, attendu);
    // The file is written first, then each reader gets its own object on it and must give the same
    // answer.
    ecrireOctets(chemin(), contenu);
    QCOMPARE(Profil(chemin()).lire(section, cle, defaut), attendu);
    QCOMPARE(ProfilLu(chemin()).lire(section, cle, defaut), attendu);
    // Reading must leave the file as it was, byte for byte.
    QCOMPARE(lireOuAbsent(chemin()), contenu);
}

void TestProfil::fichierManquantEnLecture()
{
    const Profil profil(chemin());
    // The default goes through the same trimming when there is no file at all: the blank and the
    // tab at its end are gone.
    QCOMPARE(profil.lire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("défaut \t")), QStringLiteral("défaut"));
    QCOMPARE(profil.sections(), QStringList());
    QCOMPARE(profil.cles(QStringLiteral("S")), QStringList());
    const ProfilLu vue(chemin());
    QCOMPARE(vue.lire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("défaut \t")), QStringLiteral("défaut"));
    QCOMPARE(vue.sections(), QStringList());
    QCOMPARE(vue.cles(QStringLiteral("S")), QStringList());
    QVERIFY(!QFile::exists(chemin()));
    // The folder is still empty, so reading has left neither a profile nor a helper file behind.
    QCOMPARE(QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestProfil::sections_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QStringList>("attendu");

    // "a=1" comes before any section and adds no name. [B] and [b] are both listed, in file order
    // and with their own case, although lire() and cles() reach only the first of them.
    QTest::newRow("ordre, casse et doublons gardés")
        << o("a=1\r\n[B]\r\nx=1\r\n[a]\n[b]\r[ C ] texte\r\n") << QStringList{"B", "a", "b", "C"};
    // "[T" lacks its ] and ";[U]" is a comment, so neither is listed; "[V]" counts in spite of its
    // indentation.
    QTest::newRow("dernier ], [ sans ], commentaire")
        << o("[E]]\r\n[F] [G]\r\n[T\r\n;[U]\r\n  [V]\r\n") << QStringList{"E]", "F] [G", "V"};
    QTest::newRow("CP1252") << o("[caf\xe9]\r\n") << QStringList{"café"};
    QTest::newRow("aucune") << o("k=1\r\ntexte\r\n") << QStringList();
    QTest::newRow("vide") << o("") << QStringList();
}

void TestProfil::sections()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QStringList, attendu);
    ecrireOctets(chemin(), contenu);
    QCOMPARE(Profil(chemin()).sections(), attendu);
    QCOMPARE(ProfilLu(chemin()).sections(), attendu);
}

void TestProfil::cles_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("attendu");

    // Of the lines under the first [S], "; deux=2" is a comment and "sans egal" has no =. There
    // remain Un, trois with its empty value, a from "a=b=c", and #x. "avant" stands before any
    // section and "seconde" under the second [s], so neither may appear.
    const QByteArray fichier = o("avant=0\r\n[S]\r\n  Un = 1\r\n; deux=2\r\nsans egal\r\n\r\ntrois=\r\n"
                                 "a=b=c\r\n#x=1\r\n[T]\r\nt=1\r\n[s]\r\nseconde=1\r\n");
    QTest::newRow("première section seulement") << fichier << "S" << QStringList{"Un", "trois", "a", "#x"};
    QTest::newRow("casse et blancs du nom") << fichier << " t " << QStringList{"t"};
    QTest::newRow("section absente") << fichier << "U" << QStringList();
    // [T] closes S at once; its key k must not be credited to S.
    QTest::newRow("section vide") << o("[S]\r\n[T]\r\nk=1\r\n") << "S" << QStringList();
    QTest::newRow("CP1252") << o("[S]\r\ncl\xe9=1\r\n") << "S" << QStringList{"clé"};
}

void TestProfil::cles()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, section);
    QFETCH(QStringList, attendu);
    ecrireOctets(chemin(), contenu);
    QCOMPARE(Profil(chemin()).cles(section), attendu);
    QCOMPARE(ProfilLu(chemin()).cles(section), attendu);
}

// ---------------------------------------------------------------- écriture

void TestProfil::ecrire_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeur");
    // The expected column is the whole file, so a stray change anywhere shows. In the first row "
    // Port = 8082  " becomes "  Port = 9000": blanks before the value are kept, while those after
    // it go away with the old value. Mixed line ends and CP1252 comments stay put.
    QTest::addColumn<QByteArray>("attendu");

    // Remplacement en place : seuls les octets de la valeur changent.
    QTest::newRow("remplacement, le reste intact")
        << o("; t\xeate\r\nk=0\n[Edit]\n  Port = 8082  \r\n; caf\xe9\r\r\n[autre]\rPort=1\r")
        << "EDIT" << "port" << "9000"
        << o("; t\xeate\r\nk=0\n[Edit]\n  Port = 9000\r\n; caf\xe9\r\r\n[autre]\rPort=1\r");
    // A replacement does not add the line end that the last line lacks.
    QTest::newRow("remplacement sans fin de ligne finale")
        << o("[S]\r\nk=1") << "S" << "k" << "22" << o("[S]\r\nk=22");
    QTest::newRow("remplacement d'une valeur vide")
        << o("[S]\r\nk=\r\nj=1\r\n") << "S" << "k" << "v" << o("[S]\r\nk=v\r\nj=1\r\n");
    // The old quotes are part of what is replaced, and no new ones are put around the value.
    QTest::newRow("remplacement d'une valeur entre guillemets")
        << o("[S]\r\nk=\"a\"\r\n") << "S" << "k" << "b" << o("[S]\r\nk=b\r\n");
    QTest::newRow("remplacement par une valeur vide")
        << o("[S]\r\nk=abc\r\n") << "S" << "k" << "" << o("[S]\r\nk=\r\n");
    // lire() returns the first k, so that is the one to change; changing K=2 would leave the value
    // read back at 1.
    QTest::newRow("la première clé en double")
        << o("[S]\nk=1\nK=2\n") << "S" << "k" << "3" << o("[S]\nk=3\nK=2\n");
    QTest::newRow("octets CP1252 voisins gardés")
        << o("[S]\r\nn=\xe9t\xe9\r\nk=1\r\n;\x80\r\n") << "S" << "k" << "2" << o("[S]\r\nn=\xe9t\xe9\r\nk=2\r\n;\x80\r\n");
    // Leading blanks are dropped when writing but trailing ones reach the file. They vanish on
    // reading, which is why ecrire() compares with the trimmed value.
    QTest::newRow("valeur : blancs de tête ôtés, le reste tel quel")
        << o("[S]\r\nk=1\r\n") << "S" << "k" << " \t a \"b\" ; c  " << o("[S]\r\nk=a \"b\" ; c  \r\n");
    QTest::newRow("clé avant toute section ignorée")
        << o("k=1\r\n[S]\r\n") << "S" << "k" << "2" << o("k=1\r\n[S]\r\nk=2\r\n");
    QTest::newRow("section [E]]")
        << o("[E]] x\r\nk=1\r\n") << "E]" << "k" << "2" << o("[E]] x\r\nk=2\r\n");

    // Clé absente d'une section existante : après sa dernière ligne, commentaires compris.
    QTest::newRow("clé ajoutée après les commentaires")
        << o("[A]\r\na=1\r\n; fin de A\r\n\r\n[B]\r\nb=1\r\n") << "a" << "n" << "v"
        << o("[A]\r\na=1\r\n; fin de A\r\nn=v\r\n\r\n[B]\r\nb=1\r\n");
    // An added line ends with CR LF even in a file that uses LF; existing line ends are not
    // converted.
    QTest::newRow("clé ajoutée, fins LF gardées")
        << o("[A]\na=1\n[B]\n") << "A" << "n" << "v" << o("[A]\na=1\nn=v\r\n[B]\n");
    // The new key goes right after the header, ahead of the blank line, so the gap before [B] is
    // kept.
    QTest::newRow("clé ajoutée dans une section vide")
        << o("[A]\r\n\r\n[B]\r\n") << "A" << "n" << "v" << o("[A]\r\nn=v\r\n\r\n[B]\r\n");
    // The last line must first be ended; otherwise the result would be "a=1n=v", which changes a
    // and loses n.
    QTest::newRow("clé ajoutée en fin de fichier sans fin de ligne")
        << o("[A]\r\na=1") << "A" << "n" << "v" << o("[A]\r\na=1\r\nn=v\r\n");
    // The first \r ends "a=1" and the \r\n after it is an empty line. The key goes between the
    // two, so both line ends are found again around it.
    QTest::newRow("clé ajoutée après une fin CR")
        << o("[A]\ra=1\r\r\n") << "A" << "n" << "v" << o("[A]\ra=1\rn=v\r\n\r\n");
    // The second [S] already has a b, but reading stops at the first [S]. The key is added there,
    // or it could not be read back.
    QTest::newRow("clé ajoutée dans la première section du nom")
        << o("[S]\na=1\n[S]\nb=2\n") << "S" << "b" << "3" << o("[S]\na=1\nb=3\r\n[S]\nb=2\n");
    QTest::newRow("clé ajoutée : noms sans blancs")
        << o("[A]\r\n") << "  A " << " n\t" << "v" << o("[A]\r\nn=v\r\n");

    // Section absente : à la fin du fichier, sans ligne blanche avant.
    QTest::newRow("section ajoutée")
        << o("[A]\r\na=1\r\n") << "N" << "k" << "v" << o("[A]\r\na=1\r\n[N]\r\nk=v\r\n");
    // As for a key, an unfinished last line gets CR LF first, or the header would be glued to
    // "a=1". A lone LF or CR already counts as an end and nothing is added, as the next two rows
    // show.
    QTest::newRow("section ajoutée, CR LF d'abord")
        << o("[A]\r\na=1") << "N" << "k" << "v" << o("[A]\r\na=1\r\n[N]\r\nk=v\r\n");
    QTest::newRow("section ajoutée après une fin LF")
        << o("[A]\na=1\n") << "N" << "k" << "v" << o("[A]\na=1\n[N]\r\nk=v\r\n");
    QTest::newRow("section ajoutée après une fin CR")
        << o("[A]\ra=1\r") << "N" << "k" << "v" << o("[A]\ra=1\r[N]\r\nk=v\r\n");
    QTest::newRow("section ajoutée à un fichier vide")
        << o("") << "N" << "k" << "v" << o("[N]\r\nk=v\r\n");
    QTest::newRow("section ajoutée : noms sans blancs")
        << o("") << " N\t" << "\tk " << " v" << o("[N]\r\nk=v\r\n");
    QTest::newRow("section en commentaire : ajoutée")
        << o(";[N]\r\nk=1\r\n") << "N" << "k" << "v" << o(";[N]\r\nk=1\r\n[N]\r\nk=v\r\n");
    // The lowercase section does not match, so a new one is appended. Its expected bytes go
    // through versPageDeCode() because they depend on the system's code page, while the old bytes
    // of the file must stay as they are.
    QTest::newRow("É n'est pas é : section ajoutée")
        << o("[\xc3\xa9]\r\nk=1\r\n") << "É" << "k" << "2"
        << QByteArray(o("[\xc3\xa9]\r\nk=1\r\n[") + noyau::versPageDeCode(QStringLiteral("É")) + "]\r\nk=2\r\n");

    // Valeur écrite dans la page de code du système.
    QTest::newRow("valeur accentuée")
        << o("[S]\r\nk=1\r\n") << "S" << "k" << "café €"
        << QByteArray("[S]\r\nk=" + noyau::versPageDeCode(QStringLiteral("café €")) + "\r\n");
}

void TestProfil::ecrire()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, valeur);
    QFETCH(QByteArray, attendu);
    ecrireOctets(chemin(), contenu);
    // The same object writes and then reads back, so it must see its own change. New rows should
    // avoid a value wholly enclosed in quotes: lire() would remove them and the last comparison
    // would fail.
    Profil profil(chemin());
    QVERIFY(profil.ecrire(section, cle, valeur));
    QCOMPARE(lireOuAbsent(chemin()), attendu);

    // Relue, la valeur est celle écrite sans ses blancs.
    QCOMPARE(profil.lire(section, cle, QStringLiteral("<absent>")), valeur.trimmed());
}

void TestProfil::memeValeurNonTouchee_data()
{
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("valeur");

    QTest::newRow("identique") << o("[S]\r\nk=1\r\n") << "1";
    // The value compared is the one lire() would give, so "k = \t1 " already holds "1" and the
    // blanks are not tidied up.
    QTest::newRow("blancs autour dans le fichier") << o("[S]\r\nk = \t1 \r\n") << "1";
    QTest::newRow("blancs autour dans la valeur") << o("[S]\r\nk=1\r\n") << " \t1 \t";
    QTest::newRow("vide") << o("[S]\r\nk=\r\n") << "";
    QTest::newRow("CP1252 en place") << o("[S]\r\nk=ab\r\n;\xe9\r\n") << "ab";
    // The file holds é as the single byte e9. On a system that writes UTF-8 the new bytes would
    // differ, so the comparison has to be made on decoded text, not on bytes.
    QTest::newRow("valeur CP1252 gardée") << o("[S]\r\nk=caf\xe9\r\n") << "café";
}

void TestProfil::memeValeurNonTouchee()
{
    QFETCH(QByteArray, contenu);
    QFETCH(QString, valeur);
    ecrireOctets(chemin(), contenu);
    // With the date set back to 2001, a rewrite shows as a date of today. Otherwise a write right
    // after creation could carry the same date as before.
    QVERIFY(vieillir(chemin()));
    const QDateTime avant = dateModification(chemin());
    // Makes sure the old date was really set; the comparison further down would prove little
    // without it.
    QCOMPARE(avant.date().year(), 2001);

    // The names differ in case from those in the file: the key must be found before its value can
    // be seen to be the same.
    QVERIFY(Profil(chemin()).ecrire(QStringLiteral("s"), QStringLiteral("K"), valeur));
    QCOMPARE(dateModification(chemin()), avant);
    QCOMPARE(lireOuAbsent(chemin()), contenu);
    // Pas de fichier temporaire laissé à côté.
    QCOMPARE(QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("profil.ini")});
}

void TestProfil::ecritureRefusee_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeur");

    // Écrits, ces textes changeraient la structure du fichier.
    QTest::newRow("valeur avec LF") << "S" << "k" << "a\nb=1";
    QTest::newRow("valeur avec CR") << "S" << "k" << "a\r[T]";
    // The line would be "a=b=v", read back as key a with value "b=v".
    QTest::newRow("clé avec =") << "S" << "a=b" << "v";
    QTest::newRow("clé en commentaire") << "S" << ";k" << "v";
    QTest::newRow("clé lue comme section") << "S" << "[k]" << "v";
    // Key and value are each harmless alone, but together they give "[k=v]", a section named
    // "k=v". The check must look at the whole line. In the next row "[k=a]b" is likewise the
    // section "k=a".
    QTest::newRow("clé [ et valeur avec ]") << "S" << "[k" << "v]";
    QTest::newRow("clé [ et valeur ] au milieu") << "S" << "[k" << "a]b";
    QTest::newRow("clé avec fin de ligne") << "S" << "k\r\nj" << "v";
    // The header would be written as "[S]", then "[T]" on its own line: two sections instead of
    // one.
    QTest::newRow("section avec fin de ligne") << "S]\n[T" << "k" << "v";
}

void TestProfil::ecritureRefusee()
{
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, valeur);
    const QByteArray contenu = o("[S]\r\nk=1\r\n");
    ecrireOctets(chemin(), contenu);
    QVERIFY(!Profil(chemin()).ecrire(section, cle, valeur));
    QCOMPARE(lireOuAbsent(chemin()), contenu);

    // The same refusal must come before any file is created, so a bad name leaves no empty profile
    // behind.
    const QString absent = m_dossier->filePath(QStringLiteral("absent.ini"));
    QVERIFY(!Profil(absent).ecrire(section, cle, valeur));
    QVERIFY(!QFile::exists(absent));
}

void TestProfil::fichierCree()
{
    Profil profil(chemin());
    QVERIFY(profil.ecrire(QStringLiteral("Section"), QStringLiteral("cle"), QStringLiteral("valeur")));
    QCOMPARE(lireOuAbsent(chemin()), o("[Section]\r\ncle=valeur\r\n"));
    // An empty value is still written, as "k=", so the key exists from then on and no longer gives
    // the default.
    QVERIFY(profil.ecrire(QStringLiteral("Autre"), QStringLiteral("k"), QStringLiteral("")));
    // "SECTION" finds [Section], so the key is inserted above [Autre] instead of opening a section
    // at the end, and the header keeps its first spelling.
    QVERIFY(profil.ecrire(QStringLiteral("SECTION"), QStringLiteral("deux"), QStringLiteral("2")));
    QCOMPARE(lireOuAbsent(chemin()), o("[Section]\r\ncle=valeur\r\ndeux=2\r\n[Autre]\r\nk=\r\n"));
}

void TestProfil::dossierManquant()
{
    const QString dans = m_dossier->filePath(QStringLiteral("absent/profil.ini"));
    QVERIFY(!Profil(dans).ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    // The write fails without creating the missing parent folder.
    QVERIFY(!QFileInfo::exists(m_dossier->filePath(QStringLiteral("absent"))));

    // Un dossier à la place du fichier : ni lu, ni remplacé.
    QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("profil.ini")));
    // The path now names a folder. Reading acts as if the file were missing, and writing must
    // report failure and leave the folder there.
    Profil dossier(chemin());
    QCOMPARE(dossier.lire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(!dossier.ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(QFileInfo(chemin()).isDir());
}

void TestProfil::lectureSeule()
{
    const QByteArray contenu = o("[S]\r\nk=1\r\n");
    ecrireOctets(chemin(), contenu);
    // On Unix, rights on the folder are enough to replace a file by renaming another over it. The
    // refusal must therefore come from the rights of the file itself.
    QVERIFY(QFile::setPermissions(chemin(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    Profil profil(chemin());
    // These three writes take the three different routes: replacing a value, adding a key to a
    // section, and adding a section.
    QVERIFY(!profil.ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    QVERIFY(!profil.ecrire(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("2")));
    QVERIFY(!profil.ecrire(QStringLiteral("T"), QStringLiteral("k"), QStringLiteral("2")));
    // Même valeur : le fichier reste intact, mais le refus est dit comme pour toute écriture.
    QVERIFY(!profil.ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")));
    QCOMPARE(lireOuAbsent(chemin()), contenu);
    QCOMPARE(profil.lire(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
}

void TestProfil::cheminALaWindows()
{
    QVERIFY(QDir(m_dossier->path()).mkdir(QStringLiteral("Sous")));
    const QString reel = m_dossier->filePath(QStringLiteral("Sous/Config.INI"));
    ecrireOctets(reel, o("[S]\r\nk=1\r\n"));

    // Backslashes and a different case in both folder and file name: where the file system tells
    // case apart, the path has to be matched to the real names before opening.
    Profil profil(m_dossier->path() + QStringLiteral("\\sous\\CONFIG.ini"));
    QCOMPARE(profil.lire(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("1"));
    QCOMPARE(profil.sections(), QStringList{QStringLiteral("S")});
    QVERIFY(profil.ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2")));
    QCOMPARE(lireOuAbsent(reel), o("[S]\r\nk=2\r\n"));
    // The write went to the existing file, under its own name; no second "CONFIG.ini" was created
    // beside it.
    QCOMPARE(QDir(m_dossier->filePath(QStringLiteral("Sous"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Config.INI")});
}

// ---------------------------------------------------------------- robustesse

void TestProfil::octetsAuHasard()
{
    // A fixed seed gives the same bytes at each run, so a failure can be reproduced.
    QRandomGenerator hasard(20240615);
    QByteArray contenu(64 * 1024, '\0');
    for (char& c : contenu)
        c = char(hasard.bounded(256));
    ecrireOctets(chemin(), contenu);

    Profil profil(chemin());
    // Kept to be compared after the write. The loop over cles() ignores the results: it checks
    // that arbitrary bytes are read through without a crash.
    const QStringList noms = profil.sections();
    for (const QString& nom : noms)
        profil.cles(nom);
    QCOMPARE(profil.lire(QStringLiteral("Ondrel_Essai"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(profil.ecrire(QStringLiteral("Ondrel_Essai"), QStringLiteral("k"), QStringLiteral("v")));
    const QByteArray apres = lireOuAbsent(chemin());
    // The section is new, so it is added at the end and the 65536 random bytes must still open the
    // file unchanged.
    QVERIFY(apres.startsWith(contenu));
    QCOMPARE(profil.lire(QStringLiteral("Ondrel_Essai"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("v"));
    QCOMPARE(profil.sections(), noms + QStringList{QStringLiteral("Ondrel_Essai")});
}

// Fichiers faits de morceaux de syntaxe : une écriture ne change que la clé visée.
void TestProfil::structuresAuHasard()
{
    QRandomGenerator hasard(7);
    for (int essai = 0; essai < 100; ++essai) {
        const QByteArray contenu = structureAuHasard(hasard);
        ecrireOctets(chemin(), contenu);

        Profil profil(chemin());
        const QStringList noms = profil.sections();
        // Holds what can be read before the write, by section and key. Sections of the same name
        // fill the same entry with the same values, because the lookups go to the first one.
        QHash<QString, QHash<QString, QString>> avant;
        for (const QString& section : noms)
            for (const QString& cle : profil.cles(section))
                avant[section][cle] = profil.lire(section, cle, QStringLiteral("<absent>"));

        // The write goes to an existing section if there is one, which may have an odd or empty
        // name. With none, a new name is used and the section has to be created.
        const QString cible = noms.isEmpty() ? QStringLiteral("nouvelle") : noms[hasard.bounded(int(noms.size()))];
        // No mix of the pieces can spell "Ecrite", so the key is new each time and the write adds
        // a line, never replaces one. On failure the file is shown in hexadecimal, since its line
        // ends would not print clearly.
        QVERIFY2(profil.ecrire(cible, QStringLiteral("Ecrite"), QStringLiteral("valeur")), contenu.toHex().constData());
        QCOMPARE(profil.lire(cible, QStringLiteral("ecrite"), QString()), QStringLiteral("valeur"));
        // The list of sections must not change, except for the one added when there was none: an
        // inserted line must not split, rename or hide a header.
        QStringList attendues = noms;
        if (noms.isEmpty())
            attendues.append(cible);
        QCOMPARE(profil.sections(), attendues);
        for (auto s = avant.cbegin(); s != avant.cend(); ++s)
            for (auto c = s->cbegin(); c != s->cend(); ++c)
                QCOMPARE(profil.lire(s.key(), c.key(), QStringLiteral("<absent>")), c.value());
    }
}

void TestProfil::ligneTresLongue()
{
    const QByteArray longue(100 * 1024, 'x');
    // The second long line has no =, so it is not a key and cles() gives just longue and k. The
    // file ends without a line end, which the write to k must not alter.
    const QByteArray contenu = "[S]\r\nlongue=" + longue + "\r\nk=1\r\n" + longue + "\r\n[T]\r\nj=2";
    ecrireOctets(chemin(), contenu);

    Profil profil(chemin());
    QCOMPARE(profil.lire(QStringLiteral("S"), QStringLiteral("longue"), QString()), QString::fromLatin1(longue));
    QCOMPARE(profil.lire(QStringLiteral("T"), QStringLiteral("j"), QString()), QStringLiteral("2"));
    QCOMPARE(profil.cles(QStringLiteral("S")), (QStringList{QStringLiteral("longue"), QStringLiteral("k")}));
    QVERIFY(profil.ecrire(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("3")));
    QCOMPARE(lireOuAbsent(chemin()), "[S]\r\nlongue=" + longue + "\r\nk=3\r\n" + longue + "\r\n[T]\r\nj=2");
}

// Sur des fichiers faits au hasard, la vue lue une fois répond comme les lectures une à une.
void TestProfil::vueCommeLecturesAuHasard()
{
    QRandomGenerator hasard(11);
    for (int essai = 0; essai < 200; ++essai) {
        const QByteArray contenu = structureAuHasard(hasard);
        ecrireOctets(chemin(), contenu);
        comparerVue(chemin());
        // The file is printed before the QVERIFY below, which leaves the test on a failure;
        // without this line the faulty content would not be known.
        if (QTest::currentTestFailed())
            qWarning("Fichier : %s", contenu.toHex().constData());
        QVERIFY(!QTest::currentTestFailed());
    }
    // Octets quelconques, octets nuls et config.ini type.
    QByteArray octets(64 * 1024, '\0');
    for (char& c : octets)
        c = char(hasard.bounded(256));
    ecrireOctets(chemin(), octets);
    comparerVue(chemin());
    // Null bytes here stand before the first section, inside a section name, inside a value and
    // alone on a line.
    ecrireOctets(chemin(), o("\0\0\r\n[S\0]\r\nk=a\0b\r\n\0\r\nj=1\r\n"));
    comparerVue(chemin());
    const QString config = copierConfiguration();
    QVERIFY(!config.isEmpty());
    comparerVue(config);
}

void TestProfil::octetsNuls()
{
    // A null byte is neither a blank nor an end of text: the section is named S plus a null, two
    // characters, and the value of k has three. The line with a lone null has no = and is passed
    // over, so j still belongs to the section.
    const QByteArray contenu = o("\0\0\r\n[S\0]\r\nk=a\0b\r\n\0\r\nj=1\r\n");
    ecrireOctets(chemin(), contenu);

    Profil profil(chemin());
    // The length is given because fromUtf16() would otherwise stop at the null and return "S".
    QCOMPARE(profil.sections(), QStringList{QString::fromUtf16(u"S\0", 2)});
    QCOMPARE(profil.lire(QString::fromUtf16(u"S\0", 2), QStringLiteral("k"), QString()), QString::fromUtf16(u"a\0b", 3));
    QCOMPARE(profil.lire(QString::fromUtf16(u"S\0", 2), QStringLiteral("j"), QString()), QStringLiteral("1"));
    // "S" without its null is another name; the null must not be trimmed like a blank.
    QCOMPARE(profil.lire(QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(profil.ecrire(QString::fromUtf16(u"S\0", 2), QStringLiteral("j"), QStringLiteral("2")));
    QCOMPARE(lireOuAbsent(chemin()), o("\0\0\r\n[S\0]\r\nk=a\0b\r\n\0\r\nj=2\r\n"));
}

// ---------------------------------------------------------------- texte court

void TestProfil::texteCourt_data()
{
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("attendu");

    const QString x300(300, u'x');
    QTest::newRow("300 → 255") << x300 << x300.left(255);
    QTest::newRow("255 gardé") << x300.left(255) << x300.left(255);
    QTest::newRow("court") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("vide") << QString() << QString();
    // Un caractère hors du plan de base n'est pas coupé en deux.
    const QString emoji = QStringLiteral("\U0001F600");
    // 254 x plus the two UTF-16 units of the emoji make 256, and y makes 257. A cut at 255 would
    // keep the first half of the pair alone, so the result stops at 254.
    QTest::newRow("paire de substitution") << x300.left(254) + emoji + QStringLiteral("y") << x300.left(254);
}

void TestProfil::texteCourt()
{
    QFETCH(QString, texte);
    QFETCH(QString, attendu);
    QCOMPARE(noyau::texteCourt(texte), attendu);
}

// ---------------------------------------------------------------- config.ini type

void TestProfil::configurationType_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("defaut");
    QTest::addColumn<QString>("attendu");

    // The section is part of the row name because a key name may return in another section:
    // SUPPRIMER is listed twice, with two values.
    const auto ligne = [](const QString& section, const QString& cle, const QString& defaut, const QString& attendu) {
        QTest::addRow("%s/%s", qPrintable(section), qPrintable(cle)) << section << cle << defaut << attendu;
    };
    // Valeur attendue de chaque clé de la table des réglages du tableau de bord, dans son ordre.
    const QList<QPair<const char*, QString>> attendus = {
        {"ReduitTableauDeBordAuLancementOndrel", QStringLiteral("0")},
        {"ActiverLeModeManuel", QStringLiteral("1")},
        {"ExecuterIECommeNavigateur", QStringLiteral("1")},
        {"AfficherFenetreServeurDansBarreDeTaches", QStringLiteral("")},
        {"FermerAutoFenetreServeurWeb", QStringLiteral("1")},
        {"Utiliser_http_127_0_0_1", QStringLiteral("0")},
        {"LancementServeurTomcatEnRetard", QStringLiteral("1")},
        {"RechercheMAJAuto_2", QStringLiteral("1")},
        {"EntreEtape1et2", QStringLiteral("1")},
        {"EntreEtape2et3", QStringLiteral("2")},
        {"LancementduServeurEnRetard", QStringLiteral("10")},
        {"Configurer", QStringLiteral("_apache_alone_setup.bat")},
        {"LancerLeServeur", QStringLiteral("_apache_alone_start.bat")},
        {"lancer", adresseLongue()},
        {"PresenceServeurTomcat", QStringLiteral("1")},
        {"CheminAccesAuFichierConfig", QStringLiteral("/conf/httpd.conf.tpl")},
        {"CheminAccesAuFichierConfigTomcat", QStringLiteral("tomcat\\conf\\server.xml")},
        {"PortServeurApache", QStringLiteral("8082")},
        {"PortServeurTomcat", QStringLiteral("8081")},
        {"NomFichierPortTomcat", QStringLiteral("port_tomcat.php")},
        {"NomFichierConfigurationPortDeTomcat", QStringLiteral("server.xml")},
        {"URLDeTelechargement1", QStringLiteral("http://maj1.exemple/logiciels/ci/ondrel")},
        {"URLDeTelechargement2", QStringLiteral("http://maj2.exemple/logiciels/ci/ondrel")},
        {"FichierEnLigne", QStringLiteral("URLMAJ.INI")},
        {"NomLogiciel", nomLong()},
        {"CheminLocal", QStringLiteral("DOWNLOAD")},
        {"NomDuFichierLog", E},
        {"Version", QStringLiteral("3.0")},
        {"Dossier", QStringLiteral("sessions")},
        {"EffacementSessionsAuDemarrageApache", QStringLiteral("0")},
        {"MettreAEchelle", QStringLiteral("1")},
        {"SUPPRIMERDOSSIER", QStringLiteral("0")},
        {"SUPPRIMER", QStringLiteral("ondrel-zol")},
        {"SUPPRIMER", QStringLiteral("Lancer-version-speciale-zol.bat")},
        {"VersionInstallee", QStringLiteral("2.15")},
        {"NomDuFichierDeSauvegarde", QStringLiteral("mes données.zip")},
        {"CheminDesFichiersASauvegarder", QStringLiteral("htdocs/mesdonnees/")},
        {"MiseAjourURL", QStringLiteral("1")},
        {"LogServeurWeb", QStringLiteral("")},
    };
    const std::span<const noyau::Reglage> table = noyau::tableReglages();
    // Checked before the loop, which indexes both lists with the same i. A setting added to the
    // table without its expected value stops the program here.
    if (std::size_t(attendus.size()) != table.size())
        qFatal("Table des réglages et valeurs attendues de tailles différentes");
    for (std::size_t i = 0; i < table.size(); ++i) {
        const noyau::Reglage& r = table[i];
        // The pairing is by position, so the keys are compared one by one. A setting moved in the
        // table is named at once instead of giving rows with a wrong expected value.
        if (qstrcmp(attendus[qsizetype(i)].first, r.cle) != 0)
            qFatal("Valeur attendue hors de l'ordre de la table : %s", r.cle);
        ligne(QString::fromUtf8(r.section), QString::fromUtf8(r.cle), QString::fromUtf8(r.defaut), attendus[qsizetype(i)].second);
    }
    // Section inconnue du tableau de bord.
    ligne("Inconnue", "Clé", E, "Valeur # pas un commentaire ; ni ceci");
}

void TestProfil::configurationType()
{
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, defaut);
    QFETCH(QString, attendu);
    // Each row gets a new copy, since init() has replaced the folder in between.
    const QString config = copierConfiguration();
    QVERIFY(!config.isEmpty());
    QCOMPARE(Profil(config).lire(section, cle, defaut), attendu);
    QCOMPARE(ProfilLu(config).lire(section, cle, defaut), attendu);
}

void TestProfil::configurationTypeEcrite()
{
    const QString config = copierConfiguration();
    QVERIFY(!config.isEmpty());
    // Reference for the expected bytes: the changes below are applied to this copy in memory, then
    // compared with the file.
    const QByteArray original = lireOuAbsent(config);
    Profil profil(config);

    // Names come back in file order and in the case of the file, "Edit" for instance, while the
    // lookups below use "EDIT".
    QCOMPARE(profil.sections(), (QStringList{"CHECK", "Edit", "MAJ", "Inconnue", "version", "SESSION", "Dossier", "FICHIER"}));
    QCOMPARE(profil.cles(QStringLiteral("inconnue")), QStringList{QStringLiteral("Clé")});
    // Une valeur courte garde ses 255 premiers caractères, une valeur d'édition est entière.
    QCOMPARE(noyau::texteCourt(profil.lire(QStringLiteral("MAJ"), QStringLiteral("NomLogiciel"), E)), nomLong().left(255));
    QCOMPARE(profil.lire(QStringLiteral("EDIT"), QStringLiteral("lancer"), E).size(), 300);

    // An empty avant means that the file already holds the value, so the write must succeed and
    // change nothing.
    struct Ecriture {
        const char* section;
        const char* cle;
        QString valeur;
        QByteArray avant;  // octets à remplacer dans le fichier, une seule fois présents
        QByteArray apres;
    };
    // The order counts, as each write starts from the file left by the one before. The last one
    // shows that "zol.bat" ends the file without a line end: CR LF is added before [NOUVELLE].
    // NomDuFichierLog is missing from MAJ, so it goes after the last key and before the blank
    // line.
    const QList<Ecriture> ecritures = {
        {"CHECK", "ActiverLeModeManuel", "0", "\r\nactiverlemodemanuel=1\r\n", "\r\nactiverlemodemanuel=0\r\n"},
        {"CHECK", "AfficherFenetreServeurDansBarreDeTaches", "1", "BarreDeTaches=\r\n", "BarreDeTaches=1\r\n"},
        {"CHECK", "ExecuterIECommeNavigateur", "1", {}, {}},
        {"EDIT", "LancementduServeurEnRetard", "15", "\tLancementduServeurEnRetard\t=\t10\n",
         "\tLancementduServeurEnRetard\t=\t15\n"},
        {"EDIT", "lancer", adresseLongue(), {}, {}},
        {"EDIT", "PortServeurApache", "9090", "\nPortServeurApache=8082\n", "\nPortServeurApache=9090\n"},
        {"MAJ", "NomLogiciel", "Ondrel 2", "NomLogiciel=" + nomLong().toLatin1() + "\r", "NomLogiciel=Ondrel 2\r"},
        {"VERSION", "VersionInstallee", "2.16", "VersionInstallee=2.15\r\n", "VersionInstallee=2.16\r\n"},
        {"SESSION", "EffacementSessionsAuDemarrageApache", "1", "Apache=0\r\n", "Apache=1\r\n"},
        {"MAJ", "NomDuFichierLog", "historique.log", "MiseAjourURL=1\r\n\r\n[Inconnue]",
         "MiseAjourURL=1\r\nNomDuFichierLog=historique.log\r\n\r\n[Inconnue]"},
        {"FICHIER", "supprimer", "Lancer-version-speciale-zol.bat", {}, {}},
        {"NOUVELLE", "Cle", "v", "zol.bat", "zol.bat\r\n[NOUVELLE]\r\nCle=v\r\n"},
    };
    QByteArray attendu = original;
    for (const Ecriture& e : ecritures) {
        QVERIFY2(profil.ecrire(QString::fromLatin1(e.section), QString::fromLatin1(e.cle), e.valeur), e.cle);
        if (!e.avant.isEmpty()) {
            // replace() changes all occurrences, so the text must be there exactly once, or the
            // expected file would differ in more than one place.
            QCOMPARE(attendu.count(e.avant), 1);
            attendu.replace(e.avant, e.apres);
        }
        // The whole file is compared after each write, which points to the write that went wrong.
        QCOMPARE(lireOuAbsent(config), attendu);
        QCOMPARE(profil.lire(QString::fromLatin1(e.section), QString::fromLatin1(e.cle), QString()), e.valeur);
    }
    // Les lignes intactes gardent leurs octets CP1252.
    QVERIFY(attendu.contains("; Pr\xe9par\xe9 par l'installeur"));
    // The literal is split after \xe9 because a hexadecimal escape takes all the hex digits that
    // follow, and would swallow the e of "es.zip".
    QVERIFY(attendu.contains("NomDuFichierDeSauvegarde='mes donn\xe9" "es.zip'\n"));
}

// Supplies main() with a QCoreApplication, so no display is needed. The .moc is included at the
// end because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestProfil)
#include "TestProfil.moc"
