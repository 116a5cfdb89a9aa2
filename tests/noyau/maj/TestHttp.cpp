// Téléchargement HTTP contre un vrai serveur sur 127.0.0.1 : réussites, pannes du serveur et refus.
#include "FichiersTest.h"
#include "ServeurHttpTest.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/CiblesConnues.h"
#include "noyau/maj/TelechargementHttp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <optional>

using noyau::CiblesConnues;
using noyau::TelechargementHttp;

// Downloads files through noyau::TelechargementHttp from a small local HTTP server and checks the
// file obtained, the reason given on failure, the progress calls and the requests the server saw.
// initTestCase builds the server, its routes and the random content once; init then gives each row
// a new folder holding an older file under the target name. A refused download must leave that
// older file intact, and a ".partiel" file may remain only when a later attempt can resume from
// it. The resume tests share the route /reprise.bin, so each of them defines it again before its
// first request.
Q_DECLARE_METATYPE(ServeurHttpTest::Validation)

namespace {

// init writes this under the target name before each row, and the failure tests read it back: any
// other content means a failed download touched the existing file.
const QByteArray AncienContenu = "ancienne version du fichier, à garder intacte";


// Gives 64 lowercase hexadecimal digits; reussite_data also passes them in uppercase with blanks
// around, which the download must accept as well.
QString sha256(const QByteArray& octets)
{
    return QString::fromLatin1(QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex());
}

}  // namespace

// The _data slots read m_contenu and m_serveur, which works because QtTest runs initTestCase
// before them. They run before init, though, so they must not use m_dossier.
class TestHttp : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reussite_data();
    void reussite();
    void progressionEspacee_data();
    void progressionEspacee();
    void echec_data();
    void echec();
    void cheminJointALaWindows_data();
    void cheminJointALaWindows();
    void dossierCibleAbsent();
    void tailleMaximale();
    void exceptionDeLaProgression();
    void disquePlein_data();
    void disquePlein();
    void reprise_data();
    void reprise();
    void pasDeReprise_data();
    void pasDeReprise();
    void repriseSurUnDebutAltere();
    void repriseApresUnEssaiSansReponse();
    void plageRefusee();
    void delaiTotal();

private:
    using Validation = ServeurHttpTest::Validation;
    // This suffix has to stay the one the download gives its temporary file: the tests read that
    // file, alter it or put a link in its place.
    QString partiel() const { return cible() + QStringLiteral(".partiel"); }
    QString cible() const { return m_dossier->filePath(QStringLiteral("cible.bin")); }
    // Hidden entries are listed too, so that a leftover temporary file with a hidden name would
    // make the comparison with "cible.bin" alone fail.
    QStringList contenuDuDossier() const
    {
        return QDir(m_dossier->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<ServeurHttpTest> m_serveur;
    QTemporaryDir m_ailleurs;  // hors du dossier de téléchargement
    // Replaced before each row; the previous QTemporaryDir deletes its folder when it is
    // destroyed, so no partial file passes from one row to the next.
    std::unique_ptr<QTemporaryDir> m_dossier;
    QByteArray m_contenu;
    // Port that was open for a moment and was then closed, used for the row where no server
    // answers.
    int m_portFerme = 0;
};

void TestHttp::initTestCase()
{
    // Les délais de production : un téléchargement doit finir, même goutte à goutte.
    QCOMPARE(TelechargementHttp::delaisParDefaut().connexionMs, 20000);
    // These production values have to be read before definirDelaisParDefaut replaces them below;
    // after that call the test would only see its own short delays.
    QCOMPARE(TelechargementHttp::delaisParDefaut().blocageSecondes, 30);
    QCOMPARE(TelechargementHttp::delaisParDefaut().vitesseMinimale, 1024);
    // Raccourcis ici pour que le test du serveur figé ne dure qu'une seconde ou deux ;
    // chaque rappel de libcurl est transmis, pour éprouver la suite des octets reçus.
    TelechargementHttp::definirDelaisParDefaut({2000, 1, 0});

    {
        // The port is read while this server is alive; leaving the block destroys it, so the
        // number is plausible but nothing listens there any more.
        const ServeurHttpTest ferme;
        m_portFerme = ferme.port();
    }
    m_serveur = std::make_unique<ServeurHttpTest>();
    QVERIFY(m_ailleurs.isValid());

    // 1 Mo aléatoire : reçu en plusieurs blocs, donc plusieurs appels de progression.
    m_contenu.resize(1024 * 1024);
    // The buffer is filled as 32-bit words: 1048576 / 4 = 262144. The size must stay a multiple of
    // 4, or the last bytes would not be random.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(m_contenu.data()), m_contenu.size() / 4);

    ServeurHttpTest& s = *m_serveur;
    s.servir("/fichier.bin", m_contenu);
    s.servir("/avec blanc é.bin", m_contenu);
    s.servirParMorceaux("/morceaux.bin", m_contenu);
    s.servir("/vide.bin", QByteArray());
    s.servir("/petit.bin", "quelques octets");
    s.repondreStatut("/erreur500", 500);
    s.couperApres("/coupe.bin", m_contenu, m_contenu.size() / 2);
    // Un seul octet puis plus rien : libcurl mesure le débit sur quelques secondes glissantes,
    // davantage d'octets allongeraient le test d'autant.
    s.figerApres("/fige.bin", m_contenu, 1);
    // A route that leads to itself: only the limit on redirections can end this download.
    s.rediriger("/boucle", "/boucle");
    s.rediriger("/r1", s.adresse("/fichier.bin"));
    // Each /rN leads to /rN-1 and /r1 leads to the file, so /rN costs N redirections and N + 1
    // requests. /r5 is the longest chain accepted, /r6 the first one refused.
    for (int i = 2; i <= 6; ++i)
        s.rediriger(QStringLiteral("/r%1").arg(i), QStringLiteral("/r%1").arg(i - 1));
    s.rediriger("/vers-ftp", QStringLiteral("ftp://127.0.0.1:%1/fichier.bin").arg(s.port()));
    // The file really exists and can be read, so the redirection to it cannot fail merely because
    // its target is missing: the refusal has to come from the kind of address.
    const QString secret = m_ailleurs.filePath(QStringLiteral("secret.txt"));
    ecrireOctets(secret, "mot de passe");
    s.rediriger("/vers-fichier", QUrl::fromLocalFile(secret).toString());
}

void TestHttp::init()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    ecrireOctets(cible(), AncienContenu);
    // Clears the log so that the request counts of each row start at zero.
    m_serveur->oublierRequetes();
}

// "totalConnu" tells whether the progress can give a total, and "requetes" counts what the server
// receives, redirections included.
void TestHttp::reussite_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("taille");
    QTest::addColumn<QString>("empreinte");
    QTest::addColumn<QByteArray>("attendu");
    QTest::addColumn<bool>("totalConnu");
    QTest::addColumn<int>("requetes");

    const QString taille = QString::number(m_contenu.size());
    QTest::newRow("longueur annoncée") << "/fichier.bin" << "" << "" << m_contenu << true << 1;
    // Sent in chunks, the file has no announced length, so the total given to the progress stays
    // at -1 even at the end.
    QTest::newRow("par morceaux, sans longueur") << "/morceaux.bin" << "" << "" << m_contenu << false << 1;
    QTest::newRow("taille et empreinte justes") << "/fichier.bin" << taille << sha256(m_contenu) << m_contenu << true << 1;
    QTest::newRow("empreinte en majuscules, blancs autour")
        << "/fichier.bin" << " " + taille + " " << " " + sha256(m_contenu).toUpper() + " " << m_contenu << true << 1;
    QTest::newRow("taille juste par morceaux") << "/morceaux.bin" << taille << "" << m_contenu << false << 1;
    // A size that is not a number, like an absent one, switches the size check off instead of
    // failing the download. A malformed digest is treated the other way round, see echec_data.
    QTest::newRow("taille « abc » : pas de contrôle") << "/fichier.bin" << "abc" << "" << m_contenu << true << 1;
    QTest::newRow("taille « - » : pas de contrôle") << "/fichier.bin" << "-" << "" << m_contenu << true << 1;
    QTest::newRow("fichier vide") << "/vide.bin" << "0" << sha256(QByteArray()) << QByteArray() << true << 1;
    QTest::newRow("nom avec blanc et accent") << "/avec blanc é.bin" << taille << "" << m_contenu << true << 1;
    // Five redirections and the file itself: /r5, /r4, /r3, /r2, /r1, then /fichier.bin make six
    // requests.
    QTest::newRow("cinq redirections") << "/r5" << taille << "" << m_contenu << true << 6;
}

void TestHttp::reussite()
{
    QFETCH(QString, chemin);
    QFETCH(QString, taille);
    QFETCH(QString, empreinte);
    QFETCH(QByteArray, attendu);
    QFETCH(bool, totalConnu);
    QFETCH(int, requetes);

    QList<QPair<qint64, qint64>> progression;
    TelechargementHttp telechargement;
    const bool ok = telechargement.telecharger(m_serveur->adresse(chemin), cible(), taille, empreinte,
                                               [&](qint64 recus, qint64 total) { progression.append({recus, total}); });
    QVERIFY2(ok, qPrintable(telechargement.raison()));
    QVERIFY(telechargement.raison().isEmpty());
    QVERIFY(lireOuAbsent(cible()) == attendu);
    // The temporary file must be gone once the target is in place.
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
    QCOMPARE(m_serveur->requetes().size(), requetes);

    // Octets reçus croissants, jamais au-delà du fichier, le dernier appel au total exact.
    QVERIFY(!progression.isEmpty());
    for (qsizetype i = 0; i < progression.size(); ++i) {
        QVERIFY(progression[i].first <= attendu.size());
        if (i > 0)
            QVERIFY(progression[i].first >= progression[i - 1].first);
        // The total is either unknown or exact, never an intermediate guess.
        QVERIFY(progression[i].second == -1 || progression[i].second == attendu.size());
    }
    QCOMPARE(progression.last().first, attendu.size());
    // The total expected at the end depends on the server, not on the "taille" passed in: the
    // chunked row that gives a correct size still expects -1.
    QCOMPARE(progression.last().second, totalConnu ? attendu.size() : -1);
}

void TestHttp::progressionEspacee_data()
{
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<qint64>("taille");

    QTest::newRow("fichier") << "/fichier.bin" << qint64(m_contenu.size());
    QTest::newRow("fichier vide") << "/vide.bin" << qint64(0);
}

void TestHttp::progressionEspacee()
{
    // Appels espacés : rien entre le premier et le dernier, qui donne toujours l'état final.
    QFETCH(QString, chemin);
    QFETCH(qint64, taille);

    QList<QPair<qint64, qint64>> progression;
    // The third delay is the spacing of the progress calls, here one hour, so no call can fall due
    // between the first and the last.
    TelechargementHttp telechargement({2000, 1, 3600 * 1000});
    QVERIFY(telechargement.telecharger(m_serveur->adresse(chemin), cible(), "", "",
                                       [&](qint64 recus, qint64 total) { progression.append({recus, total}); }));
    // A single call is allowed, since the first one can also be the final one.
    QVERIFY(progression.size() >= 1 && progression.size() <= 2);
    QCOMPARE(progression.last(), qMakePair(taille, taille));
}

// Zero in "requetes" means that this server was never contacted: the address or the digest was
// refused beforehand, or the connection went to the closed port.
void TestHttp::echec_data()
{
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("taille");
    QTest::addColumn<QString>("empreinte");
    QTest::addColumn<int>("requetes");

    const ServeurHttpTest& s = *m_serveur;
    const qsizetype n = m_contenu.size();
    QTest::newRow("404") << s.adresse("/absent.bin") << "" << "" << 1;
    QTest::newRow("500") << s.adresse("/erreur500") << "" << "" << 1;
    QTest::newRow("connexion coupée en cours de fichier") << s.adresse("/coupe.bin") << "" << "" << 1;
    QTest::newRow("serveur figé en cours de fichier") << s.adresse("/fige.bin") << "" << "" << 1;
    // The first request and five followed redirections make six requests; the sixth redirection is
    // refused without being requested. The next row reaches the same count with distinct
    // addresses.
    QTest::newRow("boucle de redirections") << s.adresse("/boucle") << "" << "" << 6;
    QTest::newRow("six redirections") << s.adresse("/r6") << "" << "" << 6;
    QTest::newRow("redirection vers ftp") << s.adresse("/vers-ftp") << "" << "" << 1;
    QTest::newRow("redirection vers un fichier local") << s.adresse("/vers-fichier") << "" << "" << 1;
    QTest::newRow("adresse ftp") << QStringLiteral("ftp://127.0.0.1:%1/fichier.bin").arg(s.port()) << "" << "" << 0;
    QTest::newRow("adresse de fichier local")
        << QUrl::fromLocalFile(m_ailleurs.filePath("secret.txt")).toString() << "" << "" << 0;
    QTest::newRow("port injoignable") << QStringLiteral("http://127.0.0.1:%1/fichier.bin").arg(m_portFerme) << "" << "" << 0;
    // One octet too many or too few is enough to refuse the file, and the chunked row below shows
    // that the check does not depend on a length announced by the server.
    QTest::newRow("fichier plus court que la taille") << s.adresse("/fichier.bin") << QString::number(n + 1) << "" << 1;
    QTest::newRow("fichier plus long que la taille") << s.adresse("/fichier.bin") << QString::number(n - 1) << "" << 1;
    QTest::newRow("taille différente, par morceaux") << s.adresse("/morceaux.bin") << QString::number(n + 1) << "" << 1;
    // "0" is a real expected size, unlike an empty text or "-": the non-empty file must be
    // refused.
    QTest::newRow("taille zéro") << s.adresse("/fichier.bin") << "0" << "" << 1;
    QTest::newRow("empreinte différente") << s.adresse("/fichier.bin") << "" << sha256("autre chose") << 1;
    // A digest that cannot be one stops the download before any request, so the file is not
    // fetched without the check that was asked for.
    QTest::newRow("empreinte mal formée") << s.adresse("/fichier.bin") << "" << "xyz" << 0;
}

void TestHttp::echec()
{
    QFETCH(QString, adresse);
    QFETCH(QString, taille);
    QFETCH(QString, empreinte);
    QFETCH(int, requetes);

    TelechargementHttp telechargement;
    QVERIFY(!telechargement.telecharger(adresse, cible(), taille, empreinte, [](qint64, qint64) {}));
    QVERIFY(!telechargement.raison().isEmpty());
    // L'ancien fichier du même nom reste tel quel, sans fichier temporaire à côté.
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
    QCOMPARE(m_serveur->requetes().size(), requetes);
}

void TestHttp::cheminJointALaWindows_data()
{
    QTest::addColumn<bool>("index");
    QTest::newRow("chemin résolu seul") << false;
    QTest::newRow("noms du dossier lus une fois") << true;
}

// Runs the same three downloads with and without a CiblesConnues index; both must end with the
// same two files on a system that distinguishes case.
void TestHttp::cheminJointALaWindows()
{
    // Composantes jointes par « \ » et casse différente : c'est le fichier existant qui est remplacé,
    // y compris quand les noms du dossier ont été lus avant lui, au premier nom nouveau.
    QFETCH(bool, index);
    QVERIFY(QDir(m_dossier->path()).mkdir("Download"));
    const QString existant = m_dossier->filePath("Download/maj.zip");
    ecrireOctets(existant, AncienContenu);
    // One index serves all three calls, so the name created by the first must be known to it when
    // the third asks for NOUVEAU.BIN. It is passed by pointer and has to outlive the calls.
    CiblesConnues cibles;
    TelechargementHttp telechargement;
    const auto telecharger = [&](const QString& nom) {
        // Designated initializers must follow the order in which Demande declares its members; a
        // reordered field does not compile.
        const TelechargementHttp::Demande demande{.adresse = m_serveur->adresse("/fichier.bin"),
                                                  .cheminLocal = m_dossier->path() + "\\DOWNLOAD\\" + nom,
                                                  .tailleAttendue = QString(),
                                                  .sha256Attendu = QString(),
                                                  .tailleMaximale = -1,
                                                  .delais = std::nullopt,
                                                  .durable = true,
                                                  .cibles = index ? &cibles : nullptr};
        return telechargement.telecharger(demande, {});
    };
    // Un nom nouveau garde sa casse ; reçu de nouveau sous une autre, c'est lui qui est remplacé.
    for (const QString& nom : {QStringLiteral("Nouveau.bin"), QStringLiteral("MAJ.ZIP"), QStringLiteral("NOUVEAU.BIN")})
        QVERIFY2(telecharger(nom), qPrintable(nom + " : " + telechargement.raison()));
    QVERIFY(lireOuAbsent(existant) == m_contenu);
    // Three downloads leave two files: MAJ.ZIP went into maj.zip and NOUVEAU.BIN into Nouveau.bin,
    // both keeping the case they had on disk. The parentheses keep the comma inside the list from
    // splitting the macro arguments.
    QCOMPARE(QDir(m_dossier->filePath("Download")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"Nouveau.bin", "maj.zip"}));
}

void TestHttp::tailleMaximale()
{
    // Sans taille annoncée, le plafond borne le fichier ; à la limite exacte, il passe.
    const qint64 n = m_contenu.size();
    TelechargementHttp telechargement;
    // The limit is one octet below the real size and "-" turns the size check off, so only the
    // limit can refuse this file. The reason must quote it.
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/fichier.bin"), cible(), "-", "", [](qint64, qint64) {}, n - 1));
    QVERIFY(telechargement.raison().contains(QString::number(n - 1)));
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
    // The same object is used again after a refusal, now with a limit equal to the size, which is
    // accepted.
    QVERIFY(telechargement.telecharger(m_serveur->adresse("/fichier.bin"), cible(), "-", "", [](qint64, qint64) {}, n));
    QCOMPARE(lireOuAbsent(cible()), m_contenu);
}

// The missing folder is noticed before any request is sent, and it is not created on the way.
void TestHttp::dossierCibleAbsent()
{
    TelechargementHttp telechargement;
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/fichier.bin"), m_dossier->filePath("absent/maj.zip"), "",
                                        "", {}));
    QVERIFY(!telechargement.raison().isEmpty());
    QCOMPARE(m_serveur->requetes().size(), 0);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

void TestHttp::exceptionDeLaProgression()
{
    // Un gestionnaire lancé pendant le pompage de l'interface peut échouer : le téléchargement
    // s'arrête proprement et l'erreur remonte à l'appelant.
    TelechargementHttp telechargement;
    // The exception has to come out of telecharger with its type; it is not turned into a false
    // result with a reason, unlike failures of the network or of the disk.
    QVERIFY_THROWS_EXCEPTION(noyau::Erreur,
                             telechargement.telecharger(m_serveur->adresse("/fichier.bin"), cible(), "", "",
                                                        [](qint64, qint64) { throw noyau::Erreur("arrêt"); }));
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

void TestHttp::disquePlein_data()
{
    // Avec une empreinte, son second fil s'arrête avec le téléchargement refusé.
    QTest::addColumn<QString>("chemin");
    // Decides whether a digest is passed. The small file matters because its few octets may fail
    // only when buffered data is finally written out, not at the first block.
    QTest::addColumn<bool>("avecEmpreinte");
    QTest::newRow("1 Mo, avec empreinte") << "/fichier.bin" << true;
    QTest::newRow("1 Mo, sans empreinte") << "/fichier.bin" << false;
    QTest::newRow("quelques octets, avec empreinte") << "/petit.bin" << true;
}

void TestHttp::disquePlein()
{
#ifdef Q_OS_WIN
    QSKIP("/dev/full n'existe pas sous Windows");
#else
    QFETCH(QString, chemin);
    QFETCH(bool, avecEmpreinte);
    // Le fichier partiel mène à /dev/full, qui refuse toute écriture (disque plein).
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), partiel()));
    TelechargementHttp telechargement;
    // The digest is that of m_contenu even for petit.bin, where it cannot match. The reason must
    // still speak of writing: the disk error comes before any verdict on the digest.
    QVERIFY(!telechargement.telecharger(m_serveur->adresse(chemin), cible(), "",
                                        avecEmpreinte ? sha256(m_contenu) : QString(), {}));
    QVERIFY2(telechargement.raison().startsWith(QStringLiteral("écriture impossible : ")),
             qPrintable(telechargement.raison()));
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
#endif
}

void TestHttp::reprise_data()
{
    // Validation can be a column type only because it is declared as a metatype at the top. Its
    // last member is the cut position, with -1 for a complete answer.
    QTest::addColumn<Validation>("premier");  // coupé à 60 %
    QTest::addColumn<QByteArray>("contenuSuivant");
    QTest::addColumn<Validation>("suivant");
    QTest::addColumn<bool>("suiteSeule");  // 206 : seule la suite a été envoyée

    // The replacement text is exactly 16 octets long, so the new version keeps the old size: only
    // the validator and the digest can tell them apart. It works on a copy, because replace
    // changes the array in place.
    const QByteArray autre = QByteArray(m_contenu).replace(0, 16, "nouvelle version");
    // Integer arithmetic: 1048576 * 6 / 10 gives 629145, the number of octets expected in the
    // partial file and the start of the range asked for next.
    const qint64 coupure = m_contenu.size() * 6 / 10;
    const QByteArray date = "Tue, 15 Dec 2026 08:00:00 GMT";
    QTest::newRow("ETag fort : reprise à 60 %")
        << Validation{"\"v1\"", {}, true, coupure} << m_contenu << Validation{"\"v1\"", {}, true, -1} << true;
    // A date alone is weaker than a strong ETag and is enough here because a size is also given;
    // pasDeReprise_data has the same date without a size, where nothing is kept.
    QTest::newRow("Last-Modified et Taille : reprise à 60 %")
        << Validation{{}, date, true, coupure} << m_contenu << Validation{{}, date, true, -1} << true;
    QTest::newRow("serveur qui ignore la plage (200)")
        << Validation{"\"v1\"", {}, true, coupure} << m_contenu << Validation{"\"v1\"", {}, false, -1} << false;
    // The server supports ranges, but "v2" does not match the "v1" sent in If-Range, so it answers
    // with the whole file.
    QTest::newRow("ETag changé : fichier entier")
        << Validation{"\"v1\"", {}, true, coupure} << autre << Validation{"\"v2\"", {}, true, -1} << false;
}

void TestHttp::reprise()
{
    // Une coupure garde le début ; le téléchargement suivant demande la suite (Range gardé par
    // If-Range) ou, si le serveur l'ignore ou si le fichier a changé, reçoit le fichier entier.
    QFETCH(Validation, premier);
    QFETCH(QByteArray, contenuSuivant);
    QFETCH(Validation, suivant);
    QFETCH(bool, suiteSeule);

    const qint64 n = m_contenu.size();
    const qint64 coupure = premier.coupure;
    // First attempt: the server cuts the answer at "coupure", so the download fails but leaves the
    // octets received in the partial file.
    m_serveur->servirValide("/reprise.bin", m_contenu, premier);
    TelechargementHttp telechargement;
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), QString::number(n), sha256(m_contenu),
                                        [](qint64, qint64) {}));
    QVERIFY(!telechargement.raison().isEmpty());
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QVERIFY(lireOuAbsent(partiel()) == m_contenu.left(coupure));

    m_serveur->servirValide("/reprise.bin", contenuSuivant, suivant);
    // Cleared between the two attempts so that the journal read below holds the second one alone.
    m_serveur->oublierRequetes();
    QList<QPair<qint64, qint64>> progression;
    QVERIFY2(telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), QString::number(n),
                                        sha256(contenuSuivant),
                                        [&](qint64 recus, qint64 total) { progression.append({recus, total}); }),
             qPrintable(telechargement.raison()));
    QVERIFY(lireOuAbsent(cible()) == contenuSuivant);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});

    const QList<ServeurHttpTest::Requete> journal = m_serveur->journal();
    QCOMPARE(journal.size(), 1);
    // The range starts at the first missing octet, for example "bytes=629145-", and has no upper
    // bound.
    QCOMPARE(journal[0].plage, "bytes=" + QByteArray::number(coupure) + "-");
    // If-Range carries the validator of the first answer: the ETag when there is one, otherwise
    // the modification date.
    QCOMPARE(journal[0].siPlage, premier.etag.isEmpty() ? premier.dateModification : premier.etag);
    // La progression porte sur le fichier entier et ne recule jamais.
    QVERIFY(!progression.isEmpty());
    // When only the rest is sent, the first call must already count the octets on disk; a progress
    // restarting from zero would fail here.
    QVERIFY(!suiteSeule || progression.first().first >= coupure);
    for (qsizetype i = 1; i < progression.size(); ++i)
        QVERIFY(progression[i].first >= progression[i - 1].first);
    // The last call counts the whole file in both cases. Its total is also n after a resume, and
    // -1 when the file was sent again in full.
    QCOMPARE(progression.last(), qMakePair(n, suiteSeule ? n : qint64(-1)));
}

void TestHttp::pasDeReprise_data()
{
    QTest::addColumn<Validation>("validation");
    QTest::addColumn<QString>("taille");

    const qint64 coupure = m_contenu.size() * 6 / 10;
    QTest::newRow("sans validateur") << Validation{{}, {}, true, coupure} << QString::number(m_contenu.size());
    // A weak ETag does not promise identical octets, so without a size it cannot justify joining
    // two parts. The strong one in plageRefusee is enough by itself.
    QTest::newRow("ETag faible sans Taille") << Validation{"W/\"v1\"", {}, true, coupure} << "";
    QTest::newRow("Last-Modified sans Taille")
        << Validation{{}, "Tue, 15 Dec 2026 08:00:00 GMT", true, coupure} << "";
    // Not a cut: the answer is complete but one octet longer than the size given. Even with a
    // strong ETag the partial file is dropped, since resuming it could not give the right file.
    QTest::newRow("plus grand que la Taille") << Validation{"\"v1\"", {}, true, -1} << QString::number(m_contenu.size() - 1);
}

void TestHttp::pasDeReprise()
{
    // Sans de quoi vérifier que la suite va avec le début, ou pour une autre panne qu'une coupure,
    // rien ne reste et l'essai suivant repart de zéro.
    QFETCH(Validation, validation);
    QFETCH(QString, taille);

    m_serveur->servirValide("/reprise.bin", m_contenu, validation);
    TelechargementHttp telechargement;
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), taille, "", {}));
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

void TestHttp::repriseSurUnDebutAltere()
{
    // L'empreinte couvre les octets déjà sur le disque : un début altéré fait échouer la reprise,
    // qui est alors oubliée, et l'essai suivant repart de zéro.
    const qint64 n = m_contenu.size();
    const qint64 coupure = n * 6 / 10;
    m_serveur->servirValide("/reprise.bin", m_contenu, Validation{"\"v1\"", {}, true, coupure});
    TelechargementHttp telechargement;
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), QString::number(n), sha256(m_contenu), {}));
    // Read only after the failed first attempt, which is what leaves this file behind. The size
    // check makes the index 10 below valid.
    QByteArray debut = lireOuAbsent(partiel());
    QCOMPARE(debut.size(), coupure);
    // Flips one bit and keeps the length, so the range asked for next is the same and only the
    // digest can reveal the change.
    debut[10] = char(debut[10] ^ 1);
    ecrireOctets(partiel(), debut);

    // Same ETag and a full answer: the server agrees to the resume, so the failure that follows
    // comes from the altered octets on disk.
    m_serveur->servirValide("/reprise.bin", m_contenu, Validation{"\"v1\"", {}, true, -1});
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), QString::number(n), sha256(m_contenu), {}));
    QCOMPARE(telechargement.raison(), QStringLiteral("empreinte SHA-256 différente de celle annoncée"));
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});

    m_serveur->oublierRequetes();
    QVERIFY(telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), QString::number(n), sha256(m_contenu), {}));
    QVERIFY(lireOuAbsent(cible()) == m_contenu);
    // An empty range means that the whole file was asked for: the failed digest removed the
    // partial file along with what was needed to resume it.
    QCOMPARE(m_serveur->journal().value(0).plage, QByteArray());
}

void TestHttp::repriseApresUnEssaiSansReponse()
{
    // Un essai de reprise qui n'obtient rien (serveur muet) garde le début pour l'essai suivant.
    const qint64 n = m_contenu.size();
    const qint64 coupure = n * 6 / 10;
    const QString adresse = m_serveur->adresse("/reprise.bin");
    m_serveur->servirValide("/reprise.bin", m_contenu, Validation{"\"v1\"", {}, true, coupure});
    // The fourth delay, 200 ms in all, is the one meant to end the silent attempt: the 60 seconds
    // allowed for a stalled transfer are far longer.
    TelechargementHttp telechargement({2000, 60, 50, 200});
    QVERIFY(!telechargement.telecharger(adresse, cible(), QString::number(n), sha256(m_contenu), {}));
    m_serveur->seTaire("/reprise.bin");
    // Second of three attempts. It receives nothing, so it must neither shorten nor delete the
    // partial file left by the first.
    QVERIFY(!telechargement.telecharger(adresse, cible(), QString::number(n), sha256(m_contenu), {}));
    QVERIFY(lireOuAbsent(partiel()) == m_contenu.left(coupure));

    m_serveur->servirValide("/reprise.bin", m_contenu, Validation{"\"v1\"", {}, true, -1});
    m_serveur->oublierRequetes();
    QVERIFY2(telechargement.telecharger(adresse, cible(), QString::number(n), sha256(m_contenu), {}),
             qPrintable(telechargement.raison()));
    QVERIFY(lireOuAbsent(cible()) == m_contenu);
    // The third attempt resumes at the original cut, which shows that the silent one did not lose
    // the validator either.
    QCOMPARE(m_serveur->journal().value(0).plage, "bytes=" + QByteArray::number(coupure) + "-");
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

void TestHttp::plageRefusee()
{
    // Le fichier a raccourci sous le même ETag : la plage est refusée (416), le début est
    // oublié et le fichier entier est redemandé aussitôt.
    const qint64 coupure = m_contenu.size() * 6 / 10;
    // Half of the part already held: 629145 / 2 = 314572 octets. The range starting at 629145 then
    // lies beyond the end of the file, and the server cannot satisfy it.
    const QByteArray court = m_contenu.left(coupure / 2);
    m_serveur->servirValide("/reprise.bin", m_contenu, Validation{"\"v1\"", {}, true, coupure});
    TelechargementHttp telechargement;
    // Neither size nor digest is given, so the strong ETag is all that allows the partial file to
    // be kept.
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), "", "", {}));
    QCOMPARE(lireOuAbsent(partiel()).size(), coupure);

    m_serveur->servirValide("/reprise.bin", court, Validation{"\"v1\"", {}, true, -1});
    m_serveur->oublierRequetes();
    QVERIFY2(telechargement.telecharger(m_serveur->adresse("/reprise.bin"), cible(), "", sha256(court), {}),
             qPrintable(telechargement.raison()));
    QVERIFY(lireOuAbsent(cible()) == court);
    const QList<ServeurHttpTest::Requete> journal = m_serveur->journal();
    // Both requests belong to the single call above: the caller sees one success and does not have
    // to start again after the refused range.
    QCOMPARE(journal.size(), 2);
    QCOMPARE(journal[0].plage, "bytes=" + QByteArray::number(coupure) + "-");
    QCOMPARE(journal[1].plage, QByteArray());
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

void TestHttp::delaiTotal()
{
    // Un serveur qui accepte la connexion sans jamais répondre : la limite totale arrête la requête.
    m_serveur->seTaire("/muet");
    TelechargementHttp telechargement({2000, 60, 50, 200});
    QVERIFY(!telechargement.telecharger(m_serveur->adresse("/muet"), cible(), "", "", {}));
    // The reason gives the limit in seconds with a decimal comma: 200 ms becomes 0,2 s. It also
    // proves that the total limit stopped the request, not the one for connecting or stalling.
    QCOMPARE(telechargement.raison(), QStringLiteral("le serveur n'a pas tout envoyé dans le délai total de 0,2 s"));
    // One request only: a timeout is reported to the caller and not retried.
    QCOMPARE(m_serveur->requetes(), QStringList{"/muet"});
    QCOMPARE(lireOuAbsent(cible()), AncienContenu);
    QCOMPARE(contenuDuDossier(), QStringList{"cible.bin"});
}

// Runs the slots under a QCoreApplication, without any display. The moc include after it is needed
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestHttp)
#include "TestHttp.moc"
