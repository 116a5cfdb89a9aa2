// Séquence « Démarrer » sans fenêtre : étapes appelées dans l'ordre de la fenêtre, légendes, scripts
// et leurs fenêtres, instants de l'horloge virtuelle, échecs, fermeture des consoles et des sessions.
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "noyau/commun/Services.h"
#include "noyau/lancement/SequenceDeLancement.h"
#include "noyau/reglages/Reglages.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

namespace {

const QString Configuration = QStringLiteral("Configuration du serveur, patientez...");
const QString ExecutionServeur = QStringLiteral("Exécution du serveur, patientez...");
const QString ExecutionNavigateur = QStringLiteral("Exécution du navigateur, patientez...");

}  // namespace

class TestSequenceDeLancement : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    noyau::Reglages m_reglages;
    QStringList m_legendes;
    QTcpServer m_serveurWeb;

    noyau::SequenceDeLancement sequence()
    {
        return noyau::SequenceDeLancement(m_reglages, [this](const QString& texte) { m_legendes << texte; });
    }

    // Les scripts des phases, et un serveur Web qui répond sur le port en vigueur de config.ini.
    void preparerInstallation()
    {
        for (const char* nom : {"_apache_alone_setup.bat", "_apache_alone_start.bat", "_apache_alone_tomcat_start.bat",
                                "_apache_alone_start_pause.bat", "configurer.bat"}) {
            ecrireOctets(dossier() + QLatin1String(nom), "#!/bin/sh\n");
            QFile::setPermissions(dossier() + QLatin1String(nom), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QVERIFY(m_serveurWeb.listen(QHostAddress::LocalHost, 0));
        ecrireOctets(dossier() + "config.ini", "[EDIT]\r\nPortServeurApache=" + QByteArray::number(m_serveurWeb.serverPort()) + "\r\n");
        m_reglages.charger();
        m_reglages.Lancer = QStringLiteral("http://localhost:8082/");
        m_reglages.ExecuterIECommeNavigateur = false;
    }

    QStringList fichiersLances() const
    {
        QStringList fichiers;
        for (const ShellFactice::Appel& appel : m_shell->appels) {
            const QString fichier = QString::fromStdString(appel.fichier);
            fichiers << (fichier.contains(QLatin1String("://")) ? fichier : QDir::fromNativeSeparators(fichier).section(u'/', -1));
        }
        return fichiers;
    }

private slots:
    void init()
    {
        preparerEnvironnement();
        m_reglages = noyau::Reglages();
        m_legendes.clear();
    }

    void cleanup()
    {
        m_serveurWeb.close();
        libererEnvironnement();
    }

    void sequenceAutomatique_data()
    {
        QTest::addColumn<QString>("entre12");
        QTest::addColumn<QString>("entre23");
        QTest::addColumn<bool>("impressionEnRetard");
        QTest::addColumn<bool>("fenetreServeur");
        QTest::addColumn<QStringList>("legendes");
        QTest::addColumn<QStringList>("fichiers");
        QTest::addColumn<QList<int>>("modes");  // plateforme::ModeAffichage de chaque lancement
        QTest::addColumn<QList<qint64>>("instants");
        using M = plateforme::ModeAffichage;
        QTest::newRow("délais 1 et 2, impression retardée")
            << "1" << "2" << true << true << QStringList{Configuration, ExecutionServeur, ExecutionNavigateur}
            << QStringList{"_apache_alone_setup.bat", "_apache_alone_start.bat", "http://localhost:8082/"}
            << QList<int>{int(M::Defaut), int(M::Minimise), int(M::Defaut)} << QList<qint64>{1500, 3000, 5500};
        QTest::newRow("sans délais, impression avec le serveur, fenêtre cachée")
            << "0" << "" << false << false << QStringList{Configuration}
            << QStringList{"_apache_alone_setup.bat", "_apache_alone_start.bat", "_apache_alone_tomcat_start.bat", "http://localhost:8082/"}
            << QList<int>{int(M::Defaut), int(M::Cache), int(M::Normal), int(M::Defaut)} << QList<qint64>{1500, 1500, 1500, 1500};
    }

    void sequenceAutomatique()
    {
        QFETCH(QString, entre12);
        QFETCH(QString, entre23);
        QFETCH(bool, impressionEnRetard);
        QFETCH(bool, fenetreServeur);
        QFETCH(QStringList, legendes);
        QFETCH(QStringList, fichiers);
        QFETCH(QList<int>, modes);
        QFETCH(QList<qint64>, instants);
        preparerInstallation();
        m_reglages.EntreEtape1et2 = entre12;
        m_reglages.EntreEtape2et3 = entre23;
        m_reglages.LancementServeurTomcatEnRetard = impressionEnRetard;
        m_reglages.AfficherFenetreServeurDansBarreDeTaches = fenetreServeur;
        m_reglages.LancementduServeurEnRetard = QStringLiteral("12");

        noyau::SequenceDeLancement lancement = sequence();
        QVERIFY(lancement.PortsDesServeursLibres(true));
        QVERIFY(lancement.ConfigurerServeur());
        lancement.AttendreEntreEtapes1et2();
        QVERIFY(lancement.LancerServeurs());
        lancement.AttendreEntreEtapes2et3();
        QCOMPARE(lancement.DelaiServeurImpressionEnRetard(), 12000);
        lancement.AttendreServeurWeb();
        QVERIFY(!lancement.OuvrirApplication());

        QCOMPARE(m_legendes, legendes);
        QCOMPARE(fichiersLances(), fichiers);
        QList<int> modesLances;
        QList<qint64> instantsLances;
        for (const ShellFactice::Appel& appel : m_shell->appels) {
            modesLances << int(appel.mode);
            instantsLances << appel.instant;
        }
        QCOMPARE(modesLances, modes);
        QCOMPARE(instantsLances, instants);
        QVERIFY2(m_dialogues->boites.isEmpty(), qPrintable(m_dialogues->textes().join(u'\n')));
    }

    void scriptManquant_data()
    {
        QTest::addColumn<QString>("manquant");
        QTest::addColumn<QString>("legende");
        QTest::newRow("configuration") << "_apache_alone_setup.bat"
                                       << "Erreur de configuration du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur.";
        QTest::newRow("serveur Web") << "_apache_alone_start.bat"
                                     << "Erreur de lancement du serveur! Utilisez le mode 'Manuel' pour déterminer le message d'erreur.";
        QTest::newRow("serveur d'impression retardé") << "_apache_alone_tomcat_start.bat" << "Erreur de lancement du serveur Tomcat!";
    }

    void scriptManquant()
    {
        QFETCH(QString, manquant);
        QFETCH(QString, legende);
        preparerInstallation();
        QVERIFY(QFile::remove(dossier() + manquant));
        noyau::SequenceDeLancement lancement = sequence();
        const bool lance = manquant.contains("setup") ? lancement.ConfigurerServeur()
                           : manquant.contains("tomcat") ? lancement.LancerServeurTomcat()
                                                          : lancement.LancerServeurs();
        QVERIFY(!lance);
        QCOMPARE(m_legendes.last(), legende);
        QCOMPARE(m_dialogues->textes(), QStringList{"Impossible de trouver : \"" + noyau::dossierApplication() + manquant + "\"!"});
    }

    void adresseEtNavigateur_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("boucleLocale");
        QTest::addColumn<bool>("explorer");
        QTest::addColumn<QString>("fichier");
        QTest::addColumn<QString>("parametres");
        QTest::newRow("boucle locale, première seule") << "http://LocalHost:8082/localhost/" << true << false
                                                       << "http://127.0.0.1:8082/localhost/" << "";
        QTest::newRow("sans boucle locale") << "http://localhost:8082/" << false << false << "http://localhost:8082/" << "";
        QTest::newRow("Internet Explorer") << "http://localhost:8082/" << true << true << "iexplore.exe" << "http://127.0.0.1:8082/";
    }

    void adresseEtNavigateur()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, boucleLocale);
        QFETCH(bool, explorer);
        QFETCH(QString, fichier);
        QFETCH(QString, parametres);
        m_reglages.Lancer = adresse;
        m_reglages.Utiliser_http_127_0_0_1 = boucleLocale;
        m_reglages.ExecuterIECommeNavigateur = explorer;
        m_shell->resultatPour("iexplore.exe", 42);
        noyau::SequenceDeLancement lancement = sequence();
        QCOMPARE(lancement.OuvrirApplication(), explorer);
        QCOMPARE(m_shell->appels.size(), 1);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].fichier), fichier);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].parametres), parametres);
    }

    // Mode manuel : le script choisi, puis le serveur Web en pause, après la question du port pris.
    void modeManuel()
    {
        preparerInstallation();
        m_reglages.Configurer = QStringLiteral("configurer.bat");
        m_shell->occuperPort(m_serveurWeb.serverPort(), {55, "nginx", false});
        noyau::SequenceDeLancement lancement = sequence();
        lancement.ConfigurerManuellement();
        m_dialogues->repondre(noyau::Reponse::Non);
        QVERIFY(!lancement.LancerServeurManuellement());
        m_dialogues->repondre(noyau::Reponse::Oui);
        QVERIFY(lancement.LancerServeurManuellement());
        QCOMPARE(fichiersLances(), (QStringList{"configurer.bat", "_apache_alone_start_pause.bat"}));
        QCOMPARE(m_shell->consolesRetenues.size(), 1);
        QCOMPARE(m_dialogues->boites.size(), 2);
        QVERIFY(m_legendes.isEmpty());
    }

    void fermerServeursEtSessions_data()
    {
        QTest::addColumn<bool>("fermerConsoles");
        QTest::addColumn<bool>("purge");
        QTest::addColumn<bool>("dossierSessions");
        QTest::addColumn<int>("fermetures");
        QTest::addColumn<bool>("purgees");
        QTest::addColumn<bool>("boite");
        QTest::newRow("consoles et sessions") << true << true << true << 2 << true << false;
        QTest::newRow("ni consoles ni purge") << false << false << true << 0 << false << false;
        QTest::newRow("dossier des sessions absent") << false << true << false << 0 << false << true;
    }

    void fermerServeursEtSessions()
    {
        QFETCH(bool, fermerConsoles);
        QFETCH(bool, purge);
        QFETCH(bool, dossierSessions);
        QFETCH(int, fermetures);
        QFETCH(bool, purgees);
        QFETCH(bool, boite);
        m_reglages.FermerAutoFenetreServeurWeb = fermerConsoles;
        m_reglages.EffacementSessionsAuDemarrageApache = purge;
        m_reglages.SessionDossier = QStringLiteral("sessions");
        m_shell->consolesOuvertes = 2;  // le serveur Web et celui d'impression
        if (dossierSessions) {
            ecrireOctets(dossier() + "sessions/sess_1", "x");
            ecrireOctets(dossier() + "sessions/garder.txt", "x");
        }
        noyau::FermerServeursEtSessions(m_reglages);
        QCOMPARE(m_shell->fermetures, fermetures);
        QCOMPARE(m_horloge->attentes, fermerConsoles ? QList<int>{3000} : QList<int>{});
        QCOMPARE(QFile::exists(dossier() + "sessions/sess_1"), dossierSessions && !purgees);
        QCOMPARE(QFile::exists(dossier() + "sessions/garder.txt"), dossierSessions);
        QCOMPARE(m_dialogues->boites.size(), boite ? 1 : 0);
        if (boite)
            QVERIFY(m_dialogues->boites.first().texte.contains(QStringLiteral("est introuvable!")));
    }
};

QTEST_MAIN(TestSequenceDeLancement)
#include "TestSequenceDeLancement.moc"
