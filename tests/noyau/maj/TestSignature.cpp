// Signatures minisign : ce que signe l'outil minisign de Debian est reconnu, ce que signe
// outils/publier-maj.sh est reconnu par minisign, et tout fichier altéré est refusé. Les refus sont
// vérifiés sur des signatures faites par la libcrypto (CleDeSignature), que minisign accepte aussi :
// ils tournent sous Windows, où l'outil manque.
#include "ArchivesTest.h"
#include "FichiersTest.h"
#include "SignatureTest.h"
#include "noyau/maj/ListesSignees.h"
#include "noyau/maj/VerificationSignature.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using noyau::verifierSignature;

namespace {

// Remplace la ligne `numero` (à partir de 0) d'un fichier de signature.
void changerLigne(const QString& chemin, int numero, const std::function<QByteArray(QByteArray)>& modifier)
{
    // The split keeps the empty piece after the last newline, so the join gives back the same
    // bytes outside the changed line. The index is not checked: the file must have more than
    // `numero` lines. In a minisign file, 0 is the untrusted comment, 1 the signature, 2 the
    // trusted comment, 3 the signature over 1 and 2.
    QList<QByteArray> lignes = lireOctets(chemin).split('\n');
    lignes[numero] = modifier(lignes[numero]);
    ecrireOctets(chemin, lignes.join('\n'));
}

}  // namespace

// Two families of keys serve these tests. The .pub/.key pairs in m_cles are made by the minisign
// tool and need it to be installed; m_editeur and m_autre live in memory and sign through
// libcrypto, so the refusal tests need no tool. Each test works in its own m_dossier, on a
// FICHIERS.INI that init() writes again.
class TestSignature : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls it before each test function and again before each data row, so a row may
    // damage its files without touching the next one.
    void init();
    void clesConstruites();
    void accepteMinisign_data();
    void accepteMinisign();
    void minisignAccepteLesSignaturesDeTest_data();
    void minisignAccepteLesSignaturesDeTest();
    void changementDeCle();
    void refus_data();
    void refus();
    void commentaireNommeLeFichier_data();
    void commentaireNommeLeFichier();
    void outilDePublication();
    void serveurDeDemonstration();
    void effacementAvecSignature();
    void versionQuiNeSuccedePas_data();
    void versionQuiNeSuccedePas();

private:
    // Usable only once init() has created m_dossier.
    QString fichier() const { return m_dossier->filePath(QStringLiteral("FICHIERS.INI")); }
    QString cle(const QString& nom) const { return m_cles.filePath(nom); }
    // Gives the whole text of the .pub file, comment line included, not the bare key.
    // verifierSignature must accept both forms, which accepteMinisign checks.
    QString publique(const QString& nom) const { return QString::fromLatin1(lireOctets(cle(nom + ".pub"))); }
    // The QCOMPARE inside returns from signer() only: on failure the test is marked failed, but
    // its caller goes on.
    void signer(const QString& nomCle, const QStringList& options = {});

    QTemporaryDir m_cles;  // clés de l'outil minisign (sous Linux)
    // Made once with the test object, so the pair stays the same for all rows; nothing is written
    // to disk until a test signs with it.
    const CleDeSignature m_editeur = CleDeSignature::nouvelle();
    const CleDeSignature m_autre = CleDeSignature::nouvelle();
    std::unique_ptr<QTemporaryDir> m_dossier;
};

void TestSignature::initTestCase()
{
    QVERIFY(m_cles.isValid());
#ifdef Q_OS_WIN
    // Under Wine the function goes on and creates the keys as on Linux; only a real Windows stops
    // here.
    if (!sousWine())
        return;  // pas d'outil minisign : les tests qui s'en servent sont sautés
#else
    QVERIFY2(!QStandardPaths::findExecutable("minisign").isEmpty(), "minisign manque (outils/installer-paquets.sh)");
#endif
    // Clés sans mot de passe (-W), faites pour ce test.
    for (const QString nom : {"editeur", "autre"})
        QCOMPARE(lancer("minisign", {"-G", "-W", "-p", cle(nom + ".pub"), "-s", cle(nom + ".key")}), 0);
}

void TestSignature::init()
{
    // Assigning the new directory destroys the previous QTemporaryDir, which deletes its files
    // from disk.
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
    // Other tests rely on this text: refus() looks for "2.29" in it to change one digit.
    ecrireOctets(fichier(), "[AFaire.maj]\r\nVersion=2.29\r\nTaille=95\r\n");
}

void TestSignature::signer(const QString& nomCle, const QStringList& options)
{
    // The options come after the file name, so a caller can add -t for the trusted comment or -l
    // for the old form.
    QCOMPARE(lancer("minisign", QStringList{"-S", "-s", cle(nomCle + ".key"), "-m", fichier()} + options), 0);
}

void TestSignature::clesConstruites()
{
    // Les réglages vides de la construction ne donnent aucune clé ; la clé de démonstration vient
    // après celles de l'éditeur, et seulement dans une construction de démonstration.
    QStringList attendues{ONDREL_CLE_ATTENDUE_1, ONDREL_CLE_ATTENDUE_2, ONDREL_CLE_ATTENDUE_DEMO};
    // An empty string equals QString() in Qt, so every setting left empty drops out of the list
    // and the others keep their order.
    attendues.removeAll(QString());
    // Comparing lists also compares the order: a right set of keys in another order fails.
    QCOMPARE(noyau::clesPubliquesConstruites(), attendues);
}

void TestSignature::accepteMinisign_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("fichierPub");

    // Without -l, minisign signs a hash of the file; with -l it signs the bytes themselves. Both
    // forms must be read, whatever the form of the key.
    QTest::newRow("forme prétraitée (par défaut)") << QStringList{"-t", "Ondrel 2.29"} << false;
    QTest::newRow("forme ancienne (-l)") << QStringList{"-l", "-t", "Ondrel 2.29"} << false;
    QTest::newRow("clé donnée par son fichier .pub") << QStringList{"-t", "Ondrel 2.29"} << true;
}

void TestSignature::accepteMinisign()
{
    QFETCH(QStringList, options);
    QFETCH(bool, fichierPub);
    OUTILS_LINUX_REQUIS();

    signer("editeur", options);
    const QString cleEditeur =
        fichierPub ? publique("editeur") : QString::fromLatin1(lireOctets(cle("editeur.pub")).split('\n').value(1));
    QString commentaire;
    // The key that did not sign comes first, so the check has to go past it to reach the right
    // one. An empty string means accepted.
    QCOMPARE(verifierSignature(fichier(), {publique("autre"), cleEditeur}, &commentaire), QString());
    QCOMPARE(commentaire, QStringLiteral("Ondrel 2.29"));
    // Le chemin peut être joint à la manière de Windows, casse comprise.
    QCOMPARE(verifierSignature(m_dossier->path() + "\\fichiers.ini", {cleEditeur}), QString());
}

void TestSignature::minisignAccepteLesSignaturesDeTest_data()
{
    QTest::addColumn<bool>("pretraitee");
    QTest::newRow("forme prétraitée") << true;
    QTest::newRow("forme ancienne") << false;
}

void TestSignature::minisignAccepteLesSignaturesDeTest()
{
    // Les signatures faites par la libcrypto pour les tests sont celles de minisign.
    QFETCH(bool, pretraitee);
    OUTILS_LINUX_REQUIS();
    // This local path hides the method publique() for the rest of the function.
    const QString publique = cle(QStringLiteral("test.pub"));
    // A minisign public key file is a comment line starting with "untrusted comment:" followed by
    // the base64 key; the tool needs both lines.
    ecrireOctets(publique, "untrusted comment: clé de test\n" + m_editeur.publique().toLatin1() + "\n");
    m_editeur.signerFichier(fichier(), "Ondrel 2.29", pretraitee);
    QByteArray sortie;
    QCOMPARE(lancer("minisign", {"-V", "-p", publique, "-m", fichier()}, {}, {}, &sortie), 0);
    // When it accepts a file, minisign prints the trusted comment, so this also proves that the
    // comment was signed in the right form.
    QVERIFY2(sortie.contains("Ondrel 2.29"), sortie.constData());
}

void TestSignature::changementDeCle()
{
    // Pendant un changement de clé, l'une ou l'autre des deux clés construites suffit.
    m_autre.signerFichier(fichier());
    QCOMPARE(verifierSignature(fichier(), {m_editeur.publique(), m_autre.publique()}), QString());
    // The same signature, without its key in the list: the reason must name the key and not say
    // that the signature is invalid, since the file itself is intact.
    QCOMPARE(verifierSignature(fichier(), {m_editeur.publique()}), QStringLiteral("signée par une autre clé"));
}

void TestSignature::refus_data()
{
    QTest::addColumn<QString>("cleSignature");
    QTest::addColumn<bool>("pretraitee");
    // The column holds a function, so each row brings its own damage. The parameter name is not
    // part of the type, which is therefore the same one that refus() fetches.
    QTest::addColumn<std::function<void(const QString& fichier)>>("alterer");
    QTest::addColumn<QString>("raison");

    using Alteration = std::function<void(const QString&)>;
    const auto signature = [](const QString& f) { return f + ".minisig"; };
    const bool prehachee = true;
    const bool ancienne = false;

    // Each lambda is wrapped in Alteration because QTest checks that a value has exactly the type
    // of its column; a bare lambda has a type of its own.
    QTest::newRow("signature absente") << "editeur" << prehachee
                                       << Alteration([=](const QString& f) { QFile::remove(signature(f)); })
                                       << "signature absente";
    // Nothing is altered here: the key alone is the cause of the refusal.
    QTest::newRow("signée par une autre clé") << "autre" << prehachee << Alteration([](const QString&) {})
                                              << "signée par une autre clé";
    // These two alterations run on both forms because the file is checked differently: through its
    // hash in one, directly in the other.
    for (const auto& [forme, pretraitee] : {std::pair{"prétraitée", prehachee}, std::pair{"ancienne", ancienne}}) {
        QTest::addRow("un octet changé après signature, forme %s", forme)
            << "editeur" << pretraitee << Alteration([](const QString& f) {
                   QByteArray contenu = lireOctets(f);
                   // The index of "2.29" plus 3 is its last digit: 2.29 becomes 2.28. The size
                   // does not change, so only the signature can show it.
                   contenu[contenu.indexOf("2.29") + 3] = '8';
                   ecrireOctets(f, contenu);
               })
            << "signature invalide";
        QTest::addRow("commentaire de confiance changé, forme %s", forme)
            << "editeur" << pretraitee << Alteration([=](const QString& f) {
                   changerLigne(signature(f), 2, [](QByteArray l) { return l.replace("2.29", "2.30"); });
               })
            << "commentaire de confiance modifié";
    }
    QTest::newRow("forme annoncée changée (ancienne lue prétraitée)")
        << "editeur" << ancienne << Alteration([=](const QString& f) {
               changerLigne(signature(f), 1, [](QByteArray l) {
                   QByteArray octets = QByteArray::fromBase64(l);
                   // The first two decoded bytes name the algorithm: "Ed" for the old form, "ED"
                   // for the prehashed one. The signature was made on the raw file but is now
                   // checked against its hash: the file is well formed, yet the signature is
                   // wrong.
                   octets[1] = 'D';
                   return octets.toBase64();
               });
           })
        << "signature invalide";
    QTest::newRow("algorithme inconnu") << "editeur" << prehachee << Alteration([=](const QString& f) {
        changerLigne(signature(f), 1, [](QByteArray l) {
            QByteArray octets = QByteArray::fromBase64(l);
            // "EX" is neither of the two known forms, so the file is refused as malformed before
            // any key matters.
            octets[1] = 'X';
            return octets.toBase64();
        });
    }) << "fichier de signature mal formé";
    QTest::newRow("signature tronquée") << "editeur" << prehachee << Alteration([=](const QString& f) {
        // 40 base64 characters decode to 30 bytes, whereas a signature line holds 74: 2 for the
        // algorithm, 8 for the key number and 64 for the signature.
        changerLigne(signature(f), 1, [](QByteArray l) { return l.left(40); });
    }) << "fichier de signature mal formé";
    QTest::newRow("base64 invalide") << "editeur" << prehachee << Alteration([=](const QString& f) {
        // By default, Qt's base64 decoding skips characters outside the alphabet. The expected
        // reason requires that the bad character be noticed and reported as a malformed file.
        changerLigne(signature(f), 3, [](QByteArray l) { return l.replace(4, 1, "!"); });
    }) << "fichier de signature mal formé";
    QTest::newRow("ligne de confiance absente") << "editeur" << prehachee << Alteration([=](const QString& f) {
        // The text of the comment stays, only its fixed prefix goes: the line is recognised by
        // that prefix, not by its place alone.
        changerLigne(signature(f), 2, [](QByteArray l) { return l.replace("trusted comment:", "commentaire :"); });
    }) << "fichier de signature mal formé";
    // An empty file is not an absent one: it exists, so the reason is the format.
    QTest::newRow("signature vide") << "editeur" << prehachee
                                    << Alteration([=](const QString& f) { ecrireOctets(signature(f), QByteArray()); })
                                    << "fichier de signature mal formé";
}

void TestSignature::refus()
{
    QFETCH(QString, cleSignature);
    QFETCH(bool, pretraitee);
    QFETCH(std::function<void(const QString&)>, alterer);
    QFETCH(QString, raison);

    (cleSignature == "editeur" ? m_editeur : m_autre).signerFichier(fichier(), "Ondrel 2.29", pretraitee);
    // Checked before the alteration too: a row signed by the editor must be accepted at this
    // point, which proves that the refusal below comes from the alteration. The row signed by the
    // other key is already refused.
    QCOMPARE(verifierSignature(fichier(), {m_editeur.publique()}), QString(cleSignature == "editeur" ? "" : raison));
    alterer(fichier());
    QString commentaire = "inchangé";
    QCOMPARE(verifierSignature(fichier(), {m_editeur.publique()}, &commentaire), raison);
    // On refusal the output parameter keeps its value, so a caller never receives a comment that
    // was not verified.
    QCOMPARE(commentaire, QStringLiteral("inchangé"));
}

void TestSignature::commentaireNommeLeFichier_data()
{
    QTest::addColumn<QByteArray>("commentaire");
    QTest::addColumn<QString>("raison");
    QTest::newRow("commentaire de l'outil de publication") << QByteArray("Ondrel 2.29 FICHIERS.INI signé le 2026-12-17T10:00:00Z") << "";
    // The name follows "file:" and is in lower case: the colon and the tab separate words, and
    // case does not count.
    QTest::newRow("commentaire par défaut de minisign") << QByteArray("timestamp:1765965600\tfile:fichiers.ini\thashed") << "";
    QTest::newRow("autre fichier") << QByteArray("Ondrel 2.29 DOSSIERS.INI signé le 2026-12-17T10:00:00Z")
                                   << "signé pour un autre fichier (commentaire de confiance « Ondrel 2.29 DOSSIERS.INI signé le "
                                      "2026-12-17T10:00:00Z »)";
    // FICHIERS.INI is the end of a longer name here. A plain substring search would accept it; the
    // hyphen must count as part of the word.
    QTest::newRow("nom dans un autre mot") << QByteArray("Ondrel 2.29 ANCIEN-FICHIERS.INI")
                                           << "signé pour un autre fichier (commentaire de confiance « Ondrel 2.29 ANCIEN-FICHIERS.INI »)";
}

void TestSignature::commentaireNommeLeFichier()
{
    // Un fichier signé ne sert que sous le nom que nomme son commentaire de confiance.
    QFETCH(QByteArray, commentaire);
    QFETCH(QString, raison);
    m_editeur.signerFichier(fichier(), commentaire);
    noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
    const QString obtenue = noyau::verifierSignatureDe(fichier(), QStringLiteral("FICHIERS.INI"), noyau::clesDeConfiance());
    // The keys are global to the process. They are withdrawn before the QCOMPARE, which leaves the
    // function on failure and would otherwise leave them set for the following tests.
    noyau::definirClesDeConfiance(std::nullopt);
    QCOMPARE(obtenue, raison);
}

void TestSignature::outilDePublication()
{
    // Un petit serveur : l'outil écrit Taille et Sha256 puis signe ; minisign -V et le noyau acceptent.
    OUTILS_LINUX_REQUIS();
    const QDir racine(m_dossier->path());
    QVERIFY(racine.mkpath("maj") && racine.mkpath("fichiers"));
    ecrireOctets(racine.filePath("maj/URLMAJ.INI"), "[SERVEUR]\r\nLien=http://127.0.0.1/fichiers\r\n");
    ecrireOctets(racine.filePath("fichiers/ondrel.ini"), "[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n");
    ecrireOctets(racine.filePath("fichiers/DOSSIERS.INI"), "[nouveautes]\r\nChemin=htdocs\r\nOperation=1\r\n");
    ecrireOctets(racine.filePath("fichiers/index.ph_"), "<?php echo 'Ondrel'; ?>\n");
    ecrireOctets(racine.filePath("fichiers/AFaire.maj"), "");
    // The input holds a stale hash and a wrong size, with keys in unusual case. The tool must
    // replace them whatever their case, and not add a second copy beside them.
    ecrireOctets(racine.filePath("fichiers/FICHIERS.INI"),
           "; Mise à jour 2.29\r\n[index.ph_]\r\nDestination=htdocs\r\nsha256=ancienne\r\nVersion=2.29\r\n\r\n"
           "[AFaire.maj]\r\nVersion=2.29\r\nTAILLE=3\r\n");
    const QString outil = QStringLiteral(ONDREL_SOURCE "/outils/publier-maj.sh");

    // Version différente de celle de AFaire.maj : refus, rien d'écrit ni de signé.
    QByteArray sortie;
    // Les messages de l'outil vont sur la sortie d'erreur.
    QCOMPARE(lancer("sh", {"-c", "sh \"$0\" \"$@\" 2>&1", outil, "-s", cle("editeur.key"), racine.filePath("fichiers"), "2.30"}, {}, {},
                    &sortie),
             1);
    QVERIFY2(sortie.contains("2.30"), sortie.constData());
    // The refusal must come before any signing, otherwise a half-made publication would remain.
    QVERIFY(!QFile::exists(racine.filePath("fichiers/FICHIERS.INI.minisig")));

    // URLMAJ.INI lies outside the published directory, so it is signed only because -u names it.
    QCOMPARE(lancer("sh", {outil, "-s", cle("editeur.key"), "-u", racine.filePath("maj/URLMAJ.INI"),
                           racine.filePath("fichiers"), "2.29"}),
             0);
    // The old sha256 and TAILLE lines are gone, and the new pair follows the last key of each
    // section, before the blank line. The content of index.ph_ is 24 bytes long and AFaire.maj is
    // empty, hence Taille=24 and Taille=0. The comment line and the CRLF endings are kept.
    QCOMPARE(lireOctets(racine.filePath("fichiers/FICHIERS.INI")),
             QByteArray("; Mise à jour 2.29\r\n[index.ph_]\r\nDestination=htdocs\r\nVersion=2.29\r\n"
                        "Taille=24\r\nSha256=5133af6c8f7593a96f4fd5f835855f7636a7a26216c9e7341be7d1735d6f1f90\r\n\r\n"
                        "[AFaire.maj]\r\nVersion=2.29\r\nTaille=0\r\n"
                        "Sha256=e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\r\n"));
    for (const QString nom : {"maj/URLMAJ.INI", "fichiers/ondrel.ini", "fichiers/FICHIERS.INI", "fichiers/DOSSIERS.INI"}) {
        QCOMPARE(lancer("minisign", {"-V", "-q", "-p", cle("editeur.pub"), "-m", racine.filePath(nom)}), 0);
        QString commentaire;
        QCOMPARE(verifierSignature(racine.filePath(nom), {publique("editeur")}, &commentaire), QString());
        // section() from field 1 removes the directory: "maj/URLMAJ.INI" gives "URLMAJ.INI". The
        // trusted comment must carry the bare name.
        QVERIFY2(commentaire.startsWith("Ondrel 2.29 " + nom.section(u'/', 1)), qPrintable(commentaire));
    }

    // L'enregistrement de la publication : taille et empreinte des listes publiées, version, 90 jours.
    const auto mesures = [&](const char* nom) {
        const QByteArray contenu = lireOctets(racine.filePath(QStringLiteral("fichiers/") + nom));
        return "Taille=" + QByteArray::number(contenu.size()) + "\r\nSha256=" +
               QCryptographicHash::hash(contenu, QCryptographicHash::Sha256).toHex() + "\r\n";
    };
    const QString description = racine.filePath("fichiers/ondrel.ini");
    const QByteArray publiee = lireOctets(description);
    // Only the beginning is compared, because the date after Expire= depends on the time of the
    // run.
    QVERIFY2(publiee.startsWith("[FICHIERS]\r\nNom=FICHIERS.INI\r\n" + mesures("FICHIERS.INI") + "[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n" +
                                mesures("DOSSIERS.INI") + "[PUBLICATION]\r\nVersion=2.29\r\nExpire="),
             publiee.constData());
    const noyau::DescriptionMaj lue = noyau::lireDescriptionMaj(description);
    const QDateTime expire = QDateTime::fromString(lue.expire, Qt::ISODate);
    QVERIFY(lue.expire.endsWith(u'Z'));
    // daysTo() counts changes of date, so a run that crosses midnight gives 89: one day of margin
    // is allowed.
    QVERIFY2(qAbs(QDateTime::currentDateTimeUtc().daysTo(expire) - 90) <= 1, qPrintable(lue.expire));
    // The description is read again at each call, because the republication below rewrites it.
    const auto controle = [&](const QString& versionInstallee) {
        return noyau::controlerPublication(noyau::lireDescriptionMaj(description), "ondrel.ini", racine.filePath("fichiers/FICHIERS.INI"),
                                           racine.filePath("fichiers/DOSSIERS.INI"), versionInstallee, QDateTime::currentDateTimeUtc())
            .refus;
    };
    QCOMPARE(controle("2.28"), noyau::ControlePublication::Refus::Aucun);
    // The version already installed is refused as replayed; from 2.28, the same publication is
    // accepted.
    QCOMPARE(controle("2.29"), noyau::ControlePublication::Refus::Rejouee);

    // Republication : seule la description change, son expiration reportée ; les listes restent signées telles quelles.
    const QByteArray signatureListe = lireOctets(racine.filePath("fichiers/FICHIERS.INI.minisig"));
    QCOMPARE(lancer("sh", {outil, "-s", cle("editeur.key"), "-r", "--expire", "2036-12-31T00:00:00Z", racine.filePath("fichiers")}), 0);
    // "Expire=" has 7 characters and the date 20, so exactly the old date is replaced. The
    // replacement is done on a copy, since publiee serves again at the end.
    QCOMPARE(lireOctets(description), QByteArray(publiee).replace(publiee.indexOf("Expire=") + 7, 20, "2036-12-31T00:00:00Z"));
    QCOMPARE(lireOctets(racine.filePath("fichiers/FICHIERS.INI.minisig")), signatureListe);
    QCOMPARE(verifierSignature(description, {publique("editeur")}), QString());
    QCOMPARE(controle("2.28"), noyau::ControlePublication::Refus::Aucun);

    // Refus : une liste changée sans nouvelle publication, une expiration passée, une liste sans version.
    const auto refus = [&](const QStringList& arguments, const QByteArray& attendu) {
        QByteArray sortie;
        // The inner script receives the tool as $0 and its arguments as "$@", so spaces in paths
        // survive; 2>&1 brings the error messages into the captured output.
        QCOMPARE(lancer("sh", QStringList{"-c", "sh \"$0\" \"$@\" 2>&1", outil, "-s", cle("editeur.key")} + arguments, {}, {}, &sortie), 1);
        QVERIFY2(sortie.contains(attendu), sortie.constData());
    };
    const QByteArray liste = lireOctets(racine.filePath("fichiers/FICHIERS.INI"));
    ecrireOctets(racine.filePath("fichiers/FICHIERS.INI"), liste + "; changée\r\n");
    refus({"-r", racine.filePath("fichiers")}, "FICHIERS.INI a changé depuis sa publication");
    // The signed list is put back so that the next refusals come from their own cause and not from
    // this change.
    ecrireOctets(racine.filePath("fichiers/FICHIERS.INI"), liste);
    refus({"-e", "2020-01-01T00:00:00Z", racine.filePath("fichiers"), "2.29"}, "déjà passée");
    refus({"-e", "2030-01-01", racine.filePath("fichiers"), "2.29"}, "sans fuseau UTC");
    // The pattern includes Taille=0, which only the AFaire.maj section has; index.ph_ keeps its
    // Version.
    ecrireOctets(racine.filePath("fichiers/FICHIERS.INI"), QByteArray(liste).replace("Version=2.29\r\nTaille=0", "Taille=0"));
    refus({racine.filePath("fichiers"), "2.29"}, "AFaire.maj de FICHIERS.INI ne donne pas de Version");
    // After all these refusals, the description must still be the one from the republication: a
    // refused run writes nothing to it.
    QCOMPARE(lireOctets(description), QByteArray(publiee).replace(publiee.indexOf("Expire=") + 7, 20, "2036-12-31T00:00:00Z"));
}

void TestSignature::serveurDeDemonstration()
{
    // Le serveur de la démonstration est signé par la clé de démonstration rangée à côté.
    const QString exemples = QStringLiteral(ONDREL_SOURCE "/examples/");
    const QString cleDemo = QString::fromLatin1(lireOctets(exemples + "cle-demo/cle-demo.pub"));
    for (const QString nom : {"maj/URLMAJ.INI", "fichiers/ondrel.ini", "fichiers/FICHIERS.INI", "fichiers/DOSSIERS.INI"})
        QCOMPARE(verifierSignature(exemples + "serveur-maj/racine/" + nom, {cleDemo}), QString());
    // Sa publication, la 2.29 pour une démonstration installée en 2.28, vaut encore des années.
    const QString fichiers = exemples + "serveur-maj/racine/fichiers/";
    // The date handed over is five years ahead of the clock, so the demonstration must be
    // published again while its expiration is still further away than that.
    const auto controle = noyau::controlerPublication(noyau::lireDescriptionMaj(fichiers + "ondrel.ini"), "ondrel.ini",
                                                      fichiers + "FICHIERS.INI", fichiers + "DOSSIERS.INI", "2.28",
                                                      QDateTime::currentDateTimeUtc().addYears(5));
    QCOMPARE(controle.refus, noyau::ControlePublication::Refus::Aucun);
    QCOMPARE(controle.version, QStringLiteral("2.29"));
}

// Le fichier et sa signature partent ensemble ; une signature d'un autre nom reste.
void TestSignature::effacementAvecSignature()
{
    // The content is not a real signature: the removal goes by name and checks nothing.
    ecrireOctets(fichier() + QStringLiteral(".minisig"), "signature");
    const QString autre = m_dossier->filePath(QStringLiteral("DOSSIERS.INI.minisig"));
    ecrireOctets(autre, "x");
    noyau::effacerAvecSignature(fichier());
    QVERIFY(!QFile::exists(fichier()));
    QVERIFY(!QFile::exists(fichier() + QStringLiteral(".minisig")));
    QVERIFY(QFile::exists(autre));
}

void TestSignature::versionQuiNeSuccedePas_data()
{
    QTest::addColumn<QString>("ancienne");  // version de la publication remplacée
    QTest::addColumn<QString>("nouvelle");
    QTest::addColumn<bool>("avertie");
    QTest::newRow("plus grande") << "2.29" << "2.30" << false;
    // The comparison goes character by character: after "2.", '9' is greater than '1', so 2.9
    // succeeds 2.10 and no warning is due.
    QTest::newRow("plus grande comme texte") << "2.10" << "2.9" << false;
    // The reverse case: 2.10 is the later number but the smaller text, so the warning must appear.
    QTest::newRow("plus petite comme texte") << "2.9" << "2.10" << true;
    QTest::newRow("la même") << "2.29" << "2.29" << true;
}

// L'outil publie quand même, mais dit qu'aucun tableau de bord ne proposera une version qui ne
// succède pas, comme texte, à celle qu'elle remplace.
void TestSignature::versionQuiNeSuccedePas()
{
    QFETCH(QString, ancienne);
    QFETCH(QString, nouvelle);
    QFETCH(bool, avertie);
    OUTILS_LINUX_REQUIS();
    const QDir racine(m_dossier->path());
    // The version being replaced is read from the [PUBLICATION] section of the description already
    // in place, so the test writes one there before running the tool.
    ecrireOctets(racine.filePath("ondrel.ini"), "[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n[PUBLICATION]\r\nVersion=" +
                                                   ancienne.toLatin1() + "\r\n");
    ecrireOctets(racine.filePath("DOSSIERS.INI"), "");
    ecrireOctets(racine.filePath("AFaire.maj"), "");
    // This replaces the list written by init(): the version of AFaire.maj must equal the one given
    // on the command line, or the tool refuses to publish.
    ecrireOctets(fichier(), "[AFaire.maj]\r\nVersion=" + nouvelle.toLatin1() + "\r\n");
    QByteArray sortie;
    QCOMPARE(lancer("sh", {"-c", "sh \"$0\" \"$@\" 2>&1", QStringLiteral(ONDREL_SOURCE "/outils/publier-maj.sh"), "-s",
                           cle("editeur.key"), m_dossier->path(), nouvelle},
                    {}, {}, &sortie),
             0);
    // Comparing with avertie checks both directions: the warning is present when due and absent
    // otherwise. The exit code checked above is 0 in either case.
    QCOMPARE(sortie.contains("attention, la version " + nouvelle.toLatin1() + " n'est pas plus grande"), avertie);
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file included after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSignature)
#include "TestSignature.moc"
