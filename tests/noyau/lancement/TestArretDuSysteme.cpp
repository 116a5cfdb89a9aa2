// Demandes d'arrêt du système sur un vrai processus enfant (le même gestionnaire que le tableau de
// bord) : SIGTERM, SIGINT et SIGHUP font les étapes de fermeture (console du serveur fermée,
// sessions purgées) ; après SIGKILL, le démarrage suivant retrouve la console notée et la ferme.
#include "FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Vrai si un processus vivant (pas un zombie) est encore dans ce groupe.
bool groupeVivant(qint64 groupe) { return groupe > 1 && ::kill(static_cast<pid_t>(-groupe), 0) == 0; }

}  // namespace

class TestArretDuSysteme : public QObject {
    Q_OBJECT

    QTemporaryDir m_dossier;

    QString dossier() const { return m_dossier.path() + QLatin1Char('/'); }

    // Démarre l'enfant ; rend le groupe de son script serveur, et s'il a retrouvé une console notée.
    qint64 demarrerEnfant(QProcess& enfant, bool* retrouvee)
    {
        enfant.start(QStringLiteral(ONDREL_ENFANT_ARRET), {dossier()});
        QByteArray lu;
        while (!lu.contains("pret\n") && enfant.waitForReadyRead(10000))
            lu += enfant.readAllStandardOutput();
        const QRegularExpressionMatch trouve = QRegularExpression(QStringLiteral("retrouvee (\\d)\nprocessus (\\d+)\n")).match(QString::fromUtf8(lu));
        if (!trouve.hasMatch())
            return 0;
        *retrouvee = trouve.captured(1) == QLatin1String("1");
        return trouve.captured(2).toLongLong();
    }

private slots:
    void init()
    {
        QVERIFY(m_dossier.isValid());
        ecrireOctets(dossier() + "serveur.bat", "#!/bin/sh\nexec sleep 600\n");
        QFile::setPermissions(dossier() + "serveur.bat", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ecrireOctets(dossier() + "sessions/sess_1", "x");
        QFile::remove(dossier() + "consoles.etat");
    }

    void signalFaitLesEtapesDeFermeture_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalFaitLesEtapesDeFermeture()
    {
        QFETCH(int, signal);
        QProcess enfant;
        bool retrouvee = true;
        const qint64 groupe = demarrerEnfant(enfant, &retrouvee);
        QVERIFY(groupe > 1);
        QVERIFY(!retrouvee);
        QVERIFY(groupeVivant(groupe));
        QVERIFY(QFile::exists(dossier() + "sessions/sess_1"));
        ::kill(static_cast<pid_t>(enfant.processId()), signal);
        QVERIFY(enfant.waitForFinished(10000));
        QCOMPARE(enfant.exitStatus(), QProcess::NormalExit);
        QCOMPARE(enfant.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!groupeVivant(groupe), 10000);
        QVERIFY(!QFile::exists(dossier() + "sessions/sess_1"));
    }

    // Tué sans pouvoir rien fermer : le démarrage suivant retrouve la console et la ferme à son tour.
    void apresSigkillLaConsoleEstRetrouvee()
    {
        QProcess premier;
        bool retrouvee = true;
        const qint64 ancien = demarrerEnfant(premier, &retrouvee);
        QVERIFY(ancien > 1);
        ::kill(static_cast<pid_t>(premier.processId()), SIGKILL);
        QVERIFY(premier.waitForFinished(10000));
        QVERIFY(groupeVivant(ancien));

        QProcess second;
        const qint64 nouveau = demarrerEnfant(second, &retrouvee);
        QVERIFY(nouveau > 1);
        QVERIFY(retrouvee);
        ::kill(static_cast<pid_t>(second.processId()), SIGTERM);
        QVERIFY(second.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!groupeVivant(ancien) && !groupeVivant(nouveau), 10000);
    }
};

QTEST_GUILESS_MAIN(TestArretDuSysteme)
#include "TestArretDuSysteme.moc"
