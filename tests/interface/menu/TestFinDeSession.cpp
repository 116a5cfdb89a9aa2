// Fin de la session Windows : le message WM_QUERYENDSESSION fait les étapes de fermeture jusqu'au
// bout (les deux consoles à 3 s d'écart, la purge des sessions) avant que le filtre rende la main au
// système ; un autre message ne ferme rien.
#include "ControleTest.h"
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "interface/FiltreFinDeSession.h"
#include "interface/TForm_Menu.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <windows.h>

class TestFinDeSession : public QObject, private EnvironnementTest {
    Q_OBJECT

private slots:
    void init() { preparerEnvironnement(); }
    void cleanup() { libererEnvironnement(); }

    void finDeSession_data()
    {
        QTest::addColumn<uint>("message");
        QTest::addColumn<bool>("fermee");
        QTest::newRow("WM_QUERYENDSESSION") << uint(WM_QUERYENDSESSION) << true;
        QTest::newRow("WM_PAINT") << uint(WM_PAINT) << false;
    }

    void finDeSession()
    {
        QFETCH(uint, message);
        QFETCH(bool, fermee);
        ecrireOctets(dossier() + "config.ini", "[CHECK]\r\nRechercheMAJAuto_2=0\r\n[SESSION]\r\nEffacementSessionsAuDemarrageApache=1\r\n");
        ecrireOctets(dossier() + "sessions/sess_1", "x");
        m_shell->retenirConsoleServeur(1);
        m_shell->retenirConsoleServeur(2);
        TForm_Menu fenetre;
        fenetre.show();
        FiltreFinDeSession filtre(fenetre);
        // Le temps virtuel passe à chaque tour de la boucle du filtre : rien n'attend pour de bon.
        QTimer temps;
        connect(&temps, &QTimer::timeout, [this] { m_horloge->avancer(500); });
        temps.start(0);
        MSG msg{};
        msg.message = message;
        qintptr resultat = 0;
        QCOMPARE(filtre.nativeEventFilter("windows_generic_MSG", &msg, &resultat), fermee);
        temps.stop();
        QCOMPARE(fenetre.FermetureFaite(), fermee);
        QCOMPARE(m_shell->fermetures, fermee ? 2 : 0);
        QCOMPARE(QFile::exists(dossier() + "sessions/sess_1"), !fermee);
        if (fermee)
            QCOMPARE(resultat, qintptr(1));
    }
};

QTEST_MAIN(TestFinDeSession)
#include "TestFinDeSession.moc"
