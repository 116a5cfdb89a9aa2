// Suppression par motif : les fichiers qui restent sont rendus, sans boîte.
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "noyau/fichiers/SupprimerFichiers.h"

#include <QDir>
#include <QFile>
#include <QTest>

class TestSupprimerFichiers : public QObject, private EnvironnementTest {
    Q_OBJECT

private slots:
    void init() { preparerEnvironnement(); }
    void cleanup() { libererEnvironnement(); }

    void echecsRendus()
    {
        for (const char* nom : {"a.ini", "b.ini", "c.txt", "sous.ini/d.ini"})
            ecrireOctets(dossier() + nom, "x");
        QFile::setPermissions(dossier() + "b.ini", QFile::ReadOwner);
        const QList<noyau::EchecSuppression> echecs = noyau::supprimerFichiersSelonMotif(dossier(), QStringLiteral("*.ini"));
        QCOMPARE(echecs.size(), 1);
        QVERIFY2(echecs.first().chemin.endsWith(QStringLiteral("\\b.ini")), qPrintable(echecs.first().chemin));
        QVERIFY(echecs.first().texte().startsWith(QStringLiteral("Impossible de supprimer le fichier : ") + echecs.first().chemin));
        QVERIFY(m_dialogues->boites.isEmpty());
        // Les autres fichiers du motif sont partis ; ni un autre motif ni un sous-dossier ne sont touchés.
        QVERIFY(!QFile::exists(dossier() + "a.ini"));
        QVERIFY(QFile::exists(dossier() + "b.ini"));
        QVERIFY(QFile::exists(dossier() + "c.txt"));
        QVERIFY(QFile::exists(dossier() + "sous.ini/d.ini"));
    }
};

QTEST_GUILESS_MAIN(TestSupprimerFichiers)
#include "TestSupprimerFichiers.moc"
