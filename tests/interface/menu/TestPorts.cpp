// Changement des ports depuis le tableau de bord : fichiers réels de l'application.
#include "Doublures.h"
#include "FichiersTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/lancement/ChangementDePorts.h"
#include "noyau/fichiers/Profil.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The bare LF endings, the second Listen line and the upper-case LOCALHOST are deliberate:
// changementComplet expects CRLF throughout, only the first Listen changed, and the host rewritten
// as localhost:8090.
const QByteArray Modele = "# Modele\nListen 8082\nListen 8082\nServerName LOCALHOST:8082\nDocumentRoot htdocs\n";
// 18081 contains 8081 and must survive, while the 8081 inside the XML comment is replaced like the
// connector's. The last line has no line ending, and the expected result gains a CRLF.
const QByteArray ConfigTomcat = "<Server port=\"18081\">\r\n<Connector port=\"8081\" redirectPort=\"8443\"/>\r\n<!-- 8081 -->";

}  // namespace

// Drives the real window against real files in a temporary folder, with dialogs and shell replaced
// by test doubles. Each test calls installer before building TForm_Menu, applies two ports through
// the widgets, then compares file bytes, recorded boxes and the launch address.
class TestPorts : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;

    // Ends with a slash so that relative paths can be appended directly. Usable only between init
    // and cleanup, since m_dossier is null outside them.
    QString A() const { return m_dossier->path() + QLatin1Char('/'); }

    // portsConfig is appended last so that its keys land in the [EDIT] section; leaving a key out
    // tests its default. The launch address holds 8082 twice, as port and as path segment, to show
    // which one gets replaced.
    void installer(const QByteArray& portsConfig)
    {
        ecrireOctets(A() + "config.ini", "[CHECK]\r\nActiverLeModeManuel=1\r\n[EDIT]\r\nPresenceServeurTomcat=1\r\n"
                                   "lancer=http://localhost:8082/ondrel/8082\r\nCheminAccesAuFichierConfig=htdocs\\config\\\r\n"
                                   "CheminAccesAuFichierConfigTomcat=tomcat/conf/\r\n" + portsConfig);
        ecrireOctets(A() + "conf/httpd.conf.tpl", Modele);
        ecrireOctets(A() + "htdocs/config/port_tomcat.php", "<?php define(\"PORT_TOMCAT\",8081);\r\n");
        ecrireOctets(A() + "tomcat/conf/server.xml", ConfigTomcat);
        QDir().mkpath(A() + "sessions");
    }

    // Widgets are found by object name, so renaming one in the form makes findChild return null
    // and this code crash.
    static void appliquer(TForm_Menu& fenetre, const QString& web, const QString& tomcat)
    {
        fenetre.findChild<QLineEdit*>("Edit_PortServeurApache")->setText(web);
        fenetre.findChild<QLineEdit*>("Edit_PortServeurTomcat")->setText(tomcat);
        fenetre.findChild<QPushButton*>("Button_AppliquerChangementServeurApache")->click();
    }

private slots:
    void init()
    {
        m_dossier = std::make_unique<QTemporaryDir>();
        noyau::definirDossierApplication(m_dossier->path());
        m_dialogues = std::make_unique<DialoguesScriptes>();
        m_shell = std::make_unique<ShellFactice>();
    }

    // Qt Test runs this after each data row, even a failed one. The folder goes last because
    // destroying QTemporaryDir deletes it from disk.
    void cleanup()
    {
        m_shell.reset();
        m_dialogues.reset();
        noyau::definirDossierApplication(QString());
        m_dossier.reset();
    }

    void changementComplet()
    {
        installer("PortServeurApache=8082\r\nPortServeurTomcat=8081\r\n");
        TForm_Menu fenetre;
        appliquer(fenetre, "8090", "8091");
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(lireOctets(A() + "conf/httpd.conf.tpl"),
                 QByteArray("# Modele\r\nListen 8090\r\nListen 8082\r\nServerName localhost:8090\r\nDocumentRoot htdocs\r\n"));
        QCOMPARE(lireOctets(A() + "htdocs/config/port_tomcat.php"), QByteArray("<?php define(\"PORT_TOMCAT\",8091);\r\n"));
        QCOMPARE(lireOctets(A() + "tomcat/conf/server.xml"),
                 QByteArray("<Server port=\"18081\">\r\n<Connector port=\"8091\" redirectPort=\"8443\"/>\r\n<!-- 8091 -->\r\n"));
        // Only the port after the host changes; the 8082 in the path stays.
        QCOMPARE(fenetre.findChild<QLineEdit*>("Edit_Lancer")->text(), QStringLiteral("http://localhost:8090/ondrel/8082"));
        // The window is still open here, so these values must have been saved by the click and not
        // by closing.
        const noyau::Profil ini(A() + "config.ini");
        QCOMPARE(ini.lire("EDIT", "PortServeurApache", ""), QStringLiteral("8090"));
        QCOMPARE(ini.lire("EDIT", "PortServeurTomcat", ""), QStringLiteral("8091"));
        QCOMPARE(ini.lire("EDIT", "lancer", ""), QStringLiteral("http://localhost:8090/ondrel/8082"));

        // Une seconde fois sans rien changer : plus rien ne bouge.
        const QByteArray modele = lireOctets(A() + "conf/httpd.conf.tpl");
        const QByteArray tomcat = lireOctets(A() + "tomcat/conf/server.xml");
        const QByteArray config = lireOctets(A() + "config.ini");
        fenetre.findChild<QPushButton*>("Button_AppliquerChangementServeurApache")->click();
        QCOMPARE(lireOctets(A() + "conf/httpd.conf.tpl"), modele);
        QCOMPARE(lireOctets(A() + "tomcat/conf/server.xml"), tomcat);
        QCOMPARE(lireOctets(A() + "config.ini"), config);
    }

    void ancienPortTomcatParDefaut()
    {
        // Sans clé, la case montre 8081 mais le changement cherche 8080.
        installer("PortServeurApache=8082\r\n");
        // Holds both candidates, so the result shows which old port was searched: 8080 becomes
        // 8095 and 8081 stays.
        ecrireOctets(A() + "tomcat/conf/server.xml", "a 8080 b 8081");
        TForm_Menu fenetre;
        QCOMPARE(fenetre.findChild<QLineEdit*>("Edit_PortServeurTomcat")->text(), QStringLiteral("8081"));
        appliquer(fenetre, "8082", "8095");
        QCOMPARE(lireOctets(A() + "tomcat/conf/server.xml"), QByteArray("a 8095 b 8081\r\n"));
    }

    void portInvalideRefuse_data()
    {
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("tomcat");
        QTest::addColumn<QString>("serveur");  // nommé par le message
        QTest::addColumn<QString>("refuse");
        // Covers empty, non-numeric, below 1, above 65535, a trailing space and a negative number.
        // Each text gives two rows, one per field, with the other field holding a valid new port
        // so that a partial change would show.
        for (const char* texte : {"", "abc", "0", "70000", "8082 ", "-1"}) {
            const QString t = QString::fromLatin1(texte);
            QTest::addRow("web « %s »", texte) << t << "8091" << "serveur Web" << t;
            QTest::addRow("impression « %s »", texte) << "8090" << t << "serveur d'impression" << t;
        }
    }

    void portInvalideRefuse()
    {
        QFETCH(QString, web);
        QFETCH(QString, tomcat);
        QFETCH(QString, serveur);
        QFETCH(QString, refuse);
        installer("PortServeurApache=8082\r\nPortServeurTomcat=8081\r\n");
        const QStringList fichiers{"config.ini", "conf/httpd.conf.tpl", "htdocs/config/port_tomcat.php", "tomcat/conf/server.xml"};
        QList<QByteArray> avant;
        for (const QString& f : fichiers)
            avant << lireOctets(A() + f);
        TForm_Menu fenetre;
        appliquer(fenetre, web, tomcat);
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Erreur);
        // An empty entry has its own wording; for 0 the reason reads « 0 » n'en est pas un.
        const QString raison = refuse.isEmpty() ? QStringLiteral("il est vide") : "« " + refuse + " » n'en est pas un";
        QCOMPARE(m_dialogues->boites.first().texte, "Le port du " + serveur + " doit être un nombre de 1 à 65535, écrit sans espace ; " +
                                                        raison + ". Aucun fichier n'a été modifié.");
        for (int i = 0; i < fichiers.size(); ++i)
            QCOMPARE(lireOctets(A() + fichiers[i]), avant[i]);
        QCOMPARE(fenetre.findChild<QLineEdit*>("Edit_Lancer")->text(), QStringLiteral("http://localhost:8082/ondrel/8082"));

        // À la fermeture, le port refusé n'est pas enregistré : config.ini garde celui d'avant.
        fenetre.close();
        // Only the refused port's key is checked after closing: 8082 for the web server, 8081 for
        // the other.
        const bool webRefuse = serveur == QLatin1String("serveur Web");
        QCOMPARE(noyau::Profil(A() + "config.ini").lire("EDIT", webRefuse ? "PortServeurApache" : "PortServeurTomcat", ""),
                 webRefuse ? QStringLiteral("8082") : QStringLiteral("8081"));
    }

    void fichierIntrouvableNeChangeRien_data()
    {
        QTest::addColumn<QString>("absent");
        QTest::newRow("modèle") << "conf/httpd.conf.tpl";
        QTest::newRow("configuration du serveur d'impression") << "tomcat/conf/server.xml";
        QTest::newRow("dossier du fichier de port") << "htdocs/config";
    }

    void fichierIntrouvableNeChangeRien()
    {
        QFETCH(QString, absent);
        installer("PortServeurApache=8082\r\nPortServeurTomcat=8081\r\n");
        // The path may be a folder or a file: removeRecursively handles the first and does nothing
        // for a file, which QFile::remove then deletes.
        QDir(A() + absent).removeRecursively();
        QFile::remove(A() + absent);
        const QStringList fichiers{"config.ini", "conf/httpd.conf.tpl", "htdocs/config/port_tomcat.php", "tomcat/conf/server.xml"};
        QList<QByteArray> avant;
        for (const QString& f : fichiers)
            avant << lireOctets(A() + f);
        TForm_Menu fenetre;
        appliquer(fenetre, "8090", "8091");
        QCOMPARE(m_dialogues->boites.size(), 1);
        QCOMPARE(m_dialogues->boites.first().type, noyau::TypeBoite::Erreur);
        // The box must name the last path component, for example httpd.conf.tpl for
        // conf/httpd.conf.tpl, or config for htdocs/config.
        QVERIFY(m_dialogues->boites.first().texte.contains(absent.section('/', -1)));
        // One missing target must block the whole change: with server.xml absent, the template
        // must not already carry 8090.
        for (int i = 0; i < fichiers.size(); ++i)
            QCOMPARE(lireOctets(A() + fichiers[i]), avant[i]);
        QCOMPARE(fenetre.findChild<QLineEdit*>("Edit_Lancer")->text(), QStringLiteral("http://localhost:8082/ondrel/8082"));
    }
};

// The class has Q_OBJECT inside a .cpp, so the generated .moc must be included after its
// definition.
QTEST_MAIN(TestPorts)
#include "TestPorts.moc"
