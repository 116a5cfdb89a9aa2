// Changement des ports, routines du noyau : remplacements de nombres entiers et fins de ligne.
#include "noyau/lancement/ChangementDePorts.h"

#include <QTest>

// Checks, on byte strings in memory, the routines that replace a port number in a text and put
// line ends in one form. Each row gives an input and the exact bytes expected, and the matching
// slot makes a single call and compares. No state passes from one row to another.
class TestRemplacementsDePorts : public QObject {
    Q_OBJECT

private slots:
    void remplacerPremier_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QByteArray>("motif");
        QTest::addColumn<QByteArray>("ancien");
        QTest::addColumn<QByteArray>("nouveau");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("première seulement") << QByteArray("Listen 8082\r\nListen 8082") << QByteArray("Listen ") << QByteArray("8082")
                                            << QByteArray("8090") << QByteArray("Listen 8090\r\nListen 8082");
        // The search ignores case, but the result takes the spelling of the pattern: LISTEN
        // becomes "Listen ".
        QTest::newRow("sans casse") << QByteArray("LISTEN 8082") << QByteArray("Listen ") << QByteArray("8082") << QByteArray("8090")
                                    << QByteArray("Listen 8090");
        // In "80820" the digits 8082 are followed by another digit, so this is a different number;
        // the search goes on and replaces the one on the second line.
        QTest::newRow("nombre plus long ignoré") << QByteArray("Listen 80820\nListen 8082") << QByteArray("Listen ")
                                                 << QByteArray("8082") << QByteArray("1") << QByteArray("Listen 80820\nListen 1");
        QTest::newRow("port vide écrit tel quel") << QByteArray("Listen 8082") << QByteArray("Listen ") << QByteArray("8082")
                                                  << QByteArray() << QByteArray("Listen ");
        // An empty pattern accepts the number anywhere. 18082 has a digit just before 8082 and
        // stays; the one after the slash is replaced.
        QTest::newRow("adresse : nombre entier") << QByteArray("http://h:18082/8082") << QByteArray() << QByteArray("8082")
                                                 << QByteArray("8090") << QByteArray("http://h:18082/8090");
        QTest::newRow("absent") << QByteArray("Listen 80") << QByteArray("Listen ") << QByteArray("8082") << QByteArray("8090")
                                << QByteArray("Listen 80");
    }

    void remplacerPremier()
    {
        QFETCH(QByteArray, texte);
        QFETCH(QByteArray, motif);
        QFETCH(QByteArray, ancien);
        QFETCH(QByteArray, nouveau);
        QFETCH(QByteArray, attendu);
        QCOMPARE(noyau::remplacerPremier(texte, motif, ancien, nouveau, true), attendu);
    }

    void remplacerChaqueNombre_data()
    {
        QTest::addColumn<QByteArray>("texte");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("partout") << QByteArray("8081 a 8081") << QByteArray("9 a 9");
        QTest::newRow("plus longs gardés") << QByteArray("18081 80810 8081") << QByteArray("18081 80810 9");
        // 8081 is found at the start, but the 8 that follows makes it part of a longer number.
        QTest::newRow("collés") << QByteArray("8081808") << QByteArray("8081808");
        QTest::newRow("aucun") << QByteArray("") << QByteArray("");
    }

    void remplacerChaqueNombre()
    {
        QFETCH(QByteArray, texte);
        QFETCH(QByteArray, attendu);
        QCOMPARE(noyau::remplacerChaqueNombre(texte, "8081", "9"), attendu);
    }

    void lignes_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<QByteArray>("attendu");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArray("a\r\nb\r\n");
        // The existing CRLF is not doubled, and the last line receives the end it lacked.
        QTest::newRow("sans fin") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n");
        // Each lone CR ends a line, giving "a", an empty line and "b".
        QTest::newRow("CR seul et vide") << QByteArray("a\r\rb") << QByteArray("a\r\n\r\nb\r\n");
        QTest::newRow("vide") << QByteArray("") << QByteArray("");
    }

    void lignes()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(QByteArray, attendu);
        QCOMPARE(noyau::enLignesCrLf(contenu), attendu);
    }
};

QTEST_GUILESS_MAIN(TestRemplacementsDePorts)
#include "TestRemplacementsDePorts.moc"
