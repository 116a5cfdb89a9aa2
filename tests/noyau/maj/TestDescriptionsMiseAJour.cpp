// Ce que la mise à jour en ligne lit et écrit, sans fenêtre : tailles montrées, comparaison des
// versions, noms de fichiers venus du serveur, tailles et liste des fichiers publiées, historique
// des téléchargements.
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "noyau/commun/UniteDeTaille.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/maj/ComparaisonVersions.h"
#include "noyau/maj/DescriptionsMiseAJour.h"
#include "noyau/maj/HistoriqueTelechargements.h"

#include <QLocale>
#include <QTest>

#include <limits>

// Checks, through QtTest slots, the texts and files that the online update reads or writes,
// without opening a window. Most slots are table-driven: a slot ending in _data fills the rows,
// and the slot of the same name fetches one row and compares a single call with its expected
// value. The two longer slots work on real files in the folder given by dossier(): they write
// bytes, read them back through noyau, then check fields, order and defaults. The environment is
// prepared and released around each test, so no file should be expected to pass from one slot to
// another.
class TestDescriptionsMiseAJour : public QObject, private EnvironnementTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
    }

    void init() { preparerEnvironnement(); }

    void cleanup() { libererEnvironnement(); }

    void uniteDeTaille_data()
    {
        // QtTest matches cells to columns by type when a row is filled, hence the quint64 casts on
        // the numbers below; a bare int would not be accepted in this column.
        QTest::addColumn<quint64>("octets");
        QTest::addColumn<QString>("attendu");
        QTest::newRow("0") << quint64(0) << "0 octets";
        // Rows come in pairs around each threshold: 1000 is still in octets and 1001 is in Ko,
        // 100000 is still in Ko and 100001 is in Mo.
        QTest::newRow("1000") << quint64(1000) << "1000 octets";
        QTest::newRow("1001") << quint64(1001) << "1,0 Ko";
        QTest::newRow("1500") << quint64(1500) << "1,5 Ko";
        QTest::newRow("100000") << quint64(100000) << "97,7 Ko";
        // The Mo divisor is 1024000, with two decimals: 100001 / 1024000 = 0.0977, shown as 0,10.
        // One decimal is kept for Ko, where 100000 / 1024 = 97.66 gives 97,7.
        QTest::newRow("100001") << quint64(100001) << "0,10 Mo";
        QTest::newRow("2500000") << quint64(2500000) << "2,44 Mo";
        // This value does not fit in 32 bits, and it stays in Mo: no larger unit takes over.
        QTest::newRow("5 Go") << quint64(5000000000) << "4882,81 Mo";
    }

    void uniteDeTaille()
    {
        QFETCH(quint64, octets);
        QFETCH(QString, attendu);
        QCOMPARE(noyau::texteTaille(octets), attendu);
    }

    // Only the decimal separator follows the default QLocale; the unit stays "Ko" in English. The
    // commas expected by uniteDeTaille therefore need a default language that writes them.
    void uniteDeTailleSuitLaLangue()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(noyau::texteTaille(1500), QStringLiteral("1.5 Ko"));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // One octet past the Ko range, so the unit, divisor and decimals behind the "0,10 Mo" row
        // are checked directly. The unit carries its own leading blank.
        const noyau::UniteTaille u = noyau::UniteDeTaille(100001);
        QCOMPARE(u.unite, QStringLiteral(" Mo"));
        QCOMPARE(u.diviseur, 1024000.0);
        QCOMPARE(u.decimales, 2);
    }

    // The order expected here is that of text, character by character, not of numbers: "2.3" beats
    // "2.28" because '3' is greater than '2' at the third character.
    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("plusGrande");
        QTest::newRow("2.3 > 2.28") << "2.3" << "2.28" << true;
        QTest::newRow("2.29 > 2.28") << "2.29" << "2.28" << true;
        QTest::newRow("2.28 = 2.28") << "2.28" << "2.28" << false;
        QTest::newRow("2.1 < 2.28") << "2.1" << "2.28" << false;
        // Same rule on the first character: '1' comes before '9', so "10.0" counts as older than
        // "9.0". Comparing the parts as numbers would break this row.
        QTest::newRow("10.0 < 9.0") << "10.0" << "9.0" << false;
        QTest::newRow("vide < tout") << "" << "0" << false;
        QTest::newRow("tout > vide") << "0" << "" << true;
        // When one version is the beginning of the other, the longer one is greater. Equal
        // versions give false, since the comparison is strict.
        QTest::newRow("début plus court") << "2.28.1" << "2.28" << true;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, plusGrande);
        QCOMPARE(noyau::versionPlusGrande(a, b), plusGrande);
    }

    // The third component is dropped from the key, so 2.28.1 and 2.28 share one; a version with
    // one or two components comes back unchanged.
    void cleDeVersion()
    {
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("2.28.1")), QStringLiteral("2.28"));
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("2.28")), QStringLiteral("2.28"));
        QCOMPARE(noyau::cleDeVersion(QStringLiteral("3")), QStringLiteral("3"));
    }

    void nomsDeFichiers_data()
    {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<bool>("simple");
        QTest::newRow("AFaire.maj") << "AFaire.maj" << true;
        QTest::newRow("accents et blancs") << "mise à jour 2.29.zip" << true;
        // 255 characters is the last length accepted; the next row, one character longer, is
        // refused.
        QTest::newRow("255") << QString(255, u'a') << true;
        QTest::newRow("256") << QString(256, u'a') << false;
        QTest::newRow("vide") << "" << false;
        QTest::newRow(".") << "." << false;
        QTest::newRow("..") << ".." << false;
        QTest::newRow("..\\x") << "..\\x" << false;
        QTest::newRow("a/b") << "a/b" << false;
        QTest::newRow("/etc/passwd") << "/etc/passwd" << false;
        QTest::newRow("C:x") << "C:x" << false;
        QTest::newRow("tabulation") << "a\tb" << false;
        // Windows drops a final dot or blank when it opens a file, so "a." and "a " would reach
        // the file "a" under another name.
        QTest::newRow("point final") << "a." << false;
        QTest::newRow("blanc final") << "a " << false;
        QTest::newRow("NUL") << "NUL" << false;
        // Reserved Windows device names are refused whatever their case and even with an
        // extension. The match is on the whole base name, which is why "console.txt" passes.
        QTest::newRow("con.txt") << "con.txt" << false;
        QTest::newRow("console.txt") << "console.txt" << true;
        QTest::newRow("étoile") << "*.maj" << false;
    }

    void nomsDeFichiers()
    {
        QFETCH(QString, nom);
        QFETCH(bool, simple);
        QCOMPARE(noyau::estNomDeFichierSimple(nom), simple);
    }

    void tailles_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::addColumn<qint64>("attendu");  // -1 : refusée
        QTest::newRow("1000") << "1000" << qint64(1000);
        QTest::newRow("0") << "0" << qint64(0);
        QTest::newRow("au-delà de 32 bits") << "2147483648" << qint64(2147483648LL);
        QTest::newRow("18 chiffres") << "999999999999999999" << qint64(999999999999999999LL);
        // The limit is on the number of digits: this value would still fit in a qint64, but 19
        // digits are refused. Whatever 18 digits are given, they fit without overflow.
        QTest::newRow("19 chiffres") << "1000000000000000000" << qint64(-1);
        QTest::newRow("blancs autour") << " 12\t" << qint64(12);
        QTest::newRow("abc") << "abc" << qint64(-1);
        QTest::newRow("vide") << "" << qint64(-1);
        QTest::newRow("négatif") << "-5" << qint64(-1);
        QTest::newRow("signe") << "+5" << qint64(-1);
        QTest::newRow("12abc") << "12abc" << qint64(-1);
        QTest::newRow("blanc au milieu") << "1 2" << qint64(-1);
    }

    // A refused text gives an empty optional, turned into -1 here. The two cannot be confused,
    // because a text with a sign is itself refused.
    void tailles()
    {
        QFETCH(QString, texte);
        QFETCH(qint64, attendu);
        QCOMPARE(noyau::lireTaille(texte).value_or(-1), attendu);
    }

    // Covers the defaults and the section order on one small INI file: an absent "obligatoire"
    // means "1", a key present but empty stays empty, and blanks around a value are removed.
    void listeDesFichiersEtDefauts()
    {
        const QString chemin = dossier() + QStringLiteral("FICHIERS.INI");
        ecrireOctets(chemin, "[a.maj]\r\nTaille=1\r\n[B.MAJ]\r\nobligatoire=0\r\nDestination= htdocs \r\nSha256=abc\r\n"
                             "[c]\r\nobligatoire=\r\n[a.maj]\r\nTaille=2\r\n[d]\r\nVersionMini=2.3\r\nTaille=4\r\n");
        const noyau::ListeFichiers liste = noyau::lireListeFichiers(chemin, QStringLiteral("2.28"));
        QCOMPARE(liste.refus, QString());
        const QList<noyau::SectionFichiers>& sections = liste.sections;
        // The repeated [a.maj] counts as a section of its own, hence five. A failed QCOMPARE
        // leaves the slot, so the indexes below stay within the list.
        QCOMPARE(sections.size(), 5);
        QCOMPARE(sections[0].nom, QStringLiteral("a.maj"));
        QVERIFY(sections[0].offerte);
        QCOMPARE(sections[0].obligatoire, QStringLiteral("1"));  // clé absente : obligatoire
        QCOMPARE(sections[0].destination, QString());
        QCOMPARE(sections[1].obligatoire, QStringLiteral("0"));
        QCOMPARE(sections[1].destination, QStringLiteral("htdocs"));
        QCOMPARE(sections[1].sha256, QStringLiteral("abc"));
        QCOMPARE(sections[2].obligatoire, QString());
        QCOMPARE(sections[3].taille, QStringLiteral("1"));  // une section en double se lit comme la première
        // Section [d] asks for at least 2.3 and the program is 2.28, which is lower in text order,
        // so it is not offered and its Taille=4 is left unread.
        QVERIFY(!sections[4].offerte);
        QCOMPARE(sections[4].taille, QString());  // rien d'autre n'est lu
        QVERIFY(noyau::lireListeFichiers(dossier() + QStringLiteral("absent.ini"), QStringLiteral("2.28")).sections.isEmpty());
        // The same path is overwritten, so the readers below must take the new content. It has no
        // list of files, and that field comes back empty.
        ecrireOctets(chemin, "[SERVEUR]\r\nlien = http://exemple/maj \r\n");
        QCOMPARE(noyau::lireLienServeur(chemin), QStringLiteral("http://exemple/maj"));
        QCOMPARE(noyau::lireDescriptionMaj(chemin).fichiers, QString());
    }

    // A tab ends a field rather than separating two: a final tab opens no extra field, and a lone
    // tab gives one empty field while an empty line gives none.
    void decoupageDesLignes_data()
    {
        QTest::addColumn<QString>("ligne");
        QTest::addColumn<QStringList>("champs");
        QTest::newRow("tabulation finale") << "a\tb\t" << QStringList{"a", "b"};
        QTest::newRow("champ vide au milieu") << "a\t\tc" << QStringList{"a", "", "c"};
        QTest::newRow("vide") << "" << QStringList{};
        QTest::newRow("tabulation seule") << "\t" << QStringList{""};
        QTest::newRow("sans tabulation") << "abc" << QStringList{"abc"};
    }

    void decoupageDesLignes()
    {
        QFETCH(QString, ligne);
        QFETCH(QStringList, champs);
        QCOMPARE(noyau::HistoriqueTelechargements::decouper(ligne), champs);
    }

    // Writes a history, reads it into lists that already hold lines or not, and checks which
    // entries count as downloaded: name and version must match exactly and the eighth field must
    // be "True".
    void historiqueFichier()
    {
        const QString chemin = dossier() + QStringLiteral("historique.log");
        noyau::HistoriqueTelechargements h;
        h.ajouterEnTete({"a.maj", "", "10", "01/02/2025", "10:00:00", "Téléchargement = Ok", "C:\\x\\a.maj", "True"});
        h.ajouterEnTete({"b.maj", "2.29", "20", "01/02/2025", "10:00:01", "Téléchargement = Erreur", "Aucune", "False"});
        QVERIFY(h.SaveListviewStrings(chemin));
        // The last entry added comes out first, since ajouterEnTete inserts at the head. Lines end
        // with CRLF, carry no final tab and are written in the code page, not in UTF-8.
        QCOMPARE(lireOuAbsent(chemin), noyau::versPageDeCode(QStringLiteral(
                                         "b.maj\t2.29\t20\t01/02/2025\t10:00:01\tTéléchargement = Erreur\tAucune\tFalse\r\n"
                                         "a.maj\t\t10\t01/02/2025\t10:00:00\tTéléchargement = Ok\tC:\\x\\a.maj\tTrue\r\n")));

        // Relu après une ligne déjà là ; le champ vide garde sa place, huit champs.
        noyau::HistoriqueTelechargements relu;
        relu.ajouterEnTete({"déjà"});
        QVERIFY(relu.LoadListviewStrings(chemin));
        // Loading adds to the end of the list instead of replacing it: one line already there plus
        // two read, with a.maj last as in the file.
        QCOMPARE(relu.nombre(), 3);
        QCOMPARE(relu.lignes()[0], QStringList{"déjà"});
        QCOMPARE(relu.lignes()[2].size(), 8);
        QCOMPARE(relu.lignes()[2][1], QString());
        QVERIFY(relu.DejaTelecharge("a.maj", ""));
        QVERIFY(!relu.DejaTelecharge("b.maj", "2.29"));  // « False »
        QVERIFY(!relu.DejaTelecharge("A.MAJ", ""));      // casse comprise

        // Fins de ligne mêlées, ligne vide, ligne sans huitième champ.
        ecrireOctets(chemin, "x\ty\r\rz\ta\tb\tc\td\te\tf\nc.maj\t1\r\n\r\n");
        noyau::HistoriqueTelechargements melange;
        QVERIFY(melange.LoadListviewStrings(chemin));
        // The three lines kept have two, seven and two fields; a lone CR, a lone LF and CRLF each
        // end a line, and empty lines are skipped.
        QCOMPARE(melange.nombre(), 3);
        QCOMPARE(melange.lignes()[1].size(), 7);
        QVERIFY(!melange.DejaTelecharge("c.maj", "1"));
        // A file that cannot be read gives false and leaves the three lines already loaded in
        // place.
        QVERIFY(!melange.LoadListviewStrings(dossier() + QStringLiteral("absent.log")));
        QCOMPARE(melange.nombre(), 3);
    }
};

QTEST_MAIN(TestDescriptionsMiseAJour)
#include "TestDescriptionsMiseAJour.moc"
