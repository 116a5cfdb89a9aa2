// De bout en bout sur l'installation de démonstration : vrai Apache lancé par les scripts,
// changement des ports, fermeture des seules consoles lancées par le tableau de bord.
#include "DemoTest.h"
#include "Doublures.h"
#include "FichiersTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/fichiers/Profil.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>

namespace {

// Attente bornée d'un état du système (serveurs qui démarrent ou s'arrêtent).
bool attendreQue(const std::function<bool()>& condition, int millisecondes)
{
    // Uses real time, not the virtual clock, because it watches real processes and sockets. The
    // condition is tested once more after the deadline, so a change during the last pause still
    // counts.
    QElapsedTimer chrono;
    chrono.start();
    while (chrono.elapsed() < millisecondes) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

// Processus encore vivants d'un groupe.
int processusDuGroupe(pid_t groupe)
{
    int nombre = 0;
    for (const QString& entree : QDir("/proc").entryList(QDir::Dirs)) {
        bool estPid = false;
        const pid_t pid = entree.toInt(&estPid);
        if (!estPid)
            continue;
        QFile stat("/proc/" + entree + "/stat");
        // A process may end between the listing of /proc and this opening; it is then simply not
        // counted.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray ligne = stat.readAll();
        // The program name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. For "812 (sh) S 1 812 ...", the fields become S, 1,
        // 812: state, parent, group.
        const QList<QByteArray> champs = ligne.mid(ligne.lastIndexOf(')') + 2).split(' ');
        // Zombies are left out: they have finished and only wait for their parent to collect them.
        if (champs.size() > 2 && champs[0] != "Z" && champs[2].toInt() == groupe && pid > 0)
            ++nombre;
    }
    return nombre;
}

bool apacheInstalle()
{
    return QFile::exists("/usr/sbin/apache2") && QFile::exists("/usr/lib/apache2/modules/libphp8.2.so");
}

// Copie de l'installation de démonstration dans `temporaire`, lisible par le serveur (qui ne tourne
// pas en root) ; son dossier d'application, ou texte vide en cas d'échec.
QString copierLaDemonstration(const QTemporaryDir& temporaire)
{
    if (!temporaire.isValid())
        return {};
    ::chmod(temporaire.path().toLocal8Bit().constData(), 0755);
    // The final slash matters, since callers append relative names directly to this path.
    const QString A = temporaire.path() + QStringLiteral("/application/");
    if (!copierDossier(QStringLiteral(ONDREL_EXEMPLES), A))
        return {};
    // Keeps a configuration already generated in the examples folder from coming along with the
    // copy. A missing file is no problem, as the result is ignored.
    QFile::remove(A + "conf/httpd.conf");
    return A;
}

}  // namespace

// Each test works on its own temporary copy of the demonstration and on ports found at run time,
// so the examples stay untouched. The first two drive the real window with a virtual clock and
// scripted dialogs while the scripts and Apache run for real; the third runs the preparation
// script and starts Apache without the window.
class TestDemo : public QObject {
    Q_OBJECT

private slots:
    void demarrerChangerLesPortsEtQuitter()
    {
        if (!apacheInstalle())
            QSKIP("Apache httpd avec PHP n'est pas installé (outils/installer-paquets.sh)");
        QTemporaryDir temporaire;
        const QString A = copierLaDemonstration(temporaire);
        QVERIFY(!A.isEmpty());

        // The application folder is global state: it is set before the window is built and emptied
        // at the end of the test.
        noyau::definirDossierApplication(A);
        HorlogeVirtuelle horloge;
        DialoguesScriptes dialogues;
        // Clock, dialogs and relay are declared outside the inner block, so they are in place
        // before the window exists and outlive it.
        ShellRelais shell((A + "consoles.etat").toStdString());

        // Un programme sans rapport, dans sa propre session : il doit survivre.
        qint64 etranger = 0;
        QVERIFY(QProcess::startDetached("setsid", {"sleep", "60"}, QString(), &etranger));
        // A failed QVERIFY returns from the function at once; the guard still kills the stray
        // process then.
        const auto finEtranger = qScopeGuard([etranger] { ::kill(static_cast<pid_t>(etranger), SIGKILL); });

        const quint16 portWeb = portLibre();
        const quint16 portImpression = portLibre();
        // Each lookup releases its port before the next one starts, so the system could hand out
        // the same number twice.
        QVERIFY(portWeb != portImpression);
        {
            TForm_Menu fenetre;
            // Changement des ports en mode manuel.
            fenetre.findChild<QCheckBox*>("CB_ActiverLeModeManuel")->click();
            fenetre.findChild<QLineEdit*>("Edit_PortServeurApache")->setText(QString::number(portWeb));
            fenetre.findChild<QLineEdit*>("Edit_PortServeurTomcat")->setText(QString::number(portImpression));
            fenetre.findChild<QPushButton*>("Button_AppliquerChangementServeurApache")->click();
            // An empty list of boxes means the change went through without any message; if not,
            // their texts become the failure message.
            QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
            const noyau::Profil ini(A + "config.ini");
            QCOMPARE(ini.lire("EDIT", "PortServeurApache", ""), QString::number(portWeb));
            QCOMPARE(ini.lire("EDIT", "PortServeurTomcat", ""), QString::number(portImpression));
            QCOMPARE(lireOctets(A + "htdocs/config/port_tomcat.php"),
                     "<?php define(\"PORT_TOMCAT\"," + QByteArray::number(portImpression) + ");\r\n");
            QVERIFY(lireOctets(A + "tomcat/conf/server.xml").contains("18081"));

            // Retour au mode automatique, puis « Démarrer ». La configuration est d'abord faite
            // ici pour de bon : l'horloge virtuelle n'attend pas le script de la phase 1.
            fenetre.findChild<QCheckBox*>("CB_ActiverLeModeManuel")->click();
            QCOMPARE(QProcess::execute(A + "_apache_alone_setup.bat", {}), 0);
            const QString suite = QStringLiteral(" Voulez-vous lancer les serveurs malgré tout ?");
            {
                // Un programme étranger écoute sur le port du serveur Web : il est nommé, « Non » ne lance rien.
                QTcpServer occupant;
                // The test itself holds the port, so the program name and process number expected
                // in the message are its own.
                QVERIFY(occupant.listen(QHostAddress::LocalHost, portWeb));
                // The answer must be queued before the click, because the box is answered while
                // the click is being handled.
                dialogues.repondre(noyau::Reponse::Non);
                fenetre.findChild<QPushButton*>("Button_Automatique")->click();
                QCOMPARE(dialogues.textes(),
                         QStringList{QStringLiteral("Le port %1 du serveur Web est déjà utilisé par le programme «\u00A0%2\u00A0» (processus %3).")
                                         .arg(portWeb)
                                         .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName().left(15))
                                         .arg(QCoreApplication::applicationPid()) +
                                     suite});
                QVERIFY(shell.groupes.isEmpty());
                QVERIFY(shell.adresses.isEmpty());
                // Boxes accumulate, and the next checks expect an empty list or one exact text.
                dialogues.boites.clear();
            }
            // Apache met un moment à répondre : chaque demi-seconde de l'horloge dure ici 250 ms pour de bon.
            horloge.aChaquePompage = [] { QThread::msleep(250); };
            fenetre.findChild<QPushButton*>("Button_Automatique")->click();
            // Virtual time moves on until the launch sequence ends; the real pause at each pump
            // gives Apache time to start.
            horloge.avancerTantQue([&] { return fenetre.LancementEnCours(); });
            horloge.aChaquePompage = nullptr;
            QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
            // The relay noted this address instead of opening a browser. Comparing the whole list
            // also proves that it was opened only once.
            QCOMPARE(shell.adresses, QStringList{QStringLiteral("http://127.0.0.1:%1/index.php").arg(portWeb)});
            QVERIFY(obtenir(portWeb, "/index.php").contains("200 OK"));
            // Finding "<?php" in the reply would mean that Apache sent the source instead of
            // running it through the PHP module.
            QVERIFY(!obtenir(portWeb, "/index.php").contains("<?php"));

            // Le serveur Web lancé par le tableau de bord est reconnu comme tel.
            dialogues.repondre(noyau::Reponse::Non);
            fenetre.findChild<QPushButton*>("Button_Automatique")->click();
            QCOMPARE(dialogues.textes(),
                     QStringList{QStringLiteral("Le serveur Web est déjà en cours d'exécution : il écoute sur le port %1.").arg(portWeb) + suite});
            // Still one console: answering "Non" started no second server.
            QCOMPARE(shell.groupes.size(), 1);
            dialogues.boites.clear();

            // Le serveur d'impression retardé.
            horloge.aChaquePompage = [] { QThread::msleep(250); };
            // The timer's handler is called directly, so the test need not run through the delay
            // that precedes it.
            fenetre.TimerLancementServeurTomcatEnRetardTimer();
            auto* demarrer = fenetre.findChild<QPushButton*>("Button_Automatique");
            // The button's label serves as the progress signal: time advances as long as it
            // announces the start.
            horloge.avancerTantQue([&] { return demarrer->text().startsWith(QStringLiteral("Démarrage du serveur")); });
            horloge.aChaquePompage = nullptr;
            QVERIFY2(dialogues.boites.isEmpty(), qPrintable(dialogues.textes().join('\n')));
            // Any reply is enough here; only an unreachable or silent server gives an empty one.
            QVERIFY(!obtenir(portImpression).isEmpty());
            QCOMPARE(shell.groupes.size(), 2);

            // Les deux consoles, à 3 s d'écart : la fenêtre attend la fin des étapes pour se fermer.
            fenetre.close();
            horloge.avancerTantQue([&] { return !fenetre.FermetureFaite(); });
        }
        // Two consoles are closed but only one 3000 ms timer is expected, since the wait lies
        // between them.
        QCOMPARE(horloge.minuteries.count(3000), 1);
        // The servers stop in real time, after the window has gone, hence a bounded wait instead
        // of an immediate check.
        QVERIFY(attendreQue([&] { return obtenir(portWeb).isEmpty() && obtenir(portImpression).isEmpty(); }, 5000));
        // Counting the whole group also catches children left behind by a script that has itself
        // ended.
        for (const std::int64_t groupe : shell.groupes)
            QVERIFY(attendreQue([&] { return processusDuGroupe(static_cast<pid_t>(groupe)) == 0; }, 5000));
        // Signal 0 sends nothing and only asks whether the process exists, so 0 means that the
        // unrelated program survived.
        QCOMPARE(::kill(static_cast<pid_t>(etranger), 0), 0);
        noyau::definirDossierApplication(QString());
    }

    // Apache refuse sa configuration : après l'attente, la boîte donne le code du script et la fin
    // du journal d'erreurs de la démonstration, puis le navigateur s'ouvre malgré tout.
    void apacheQuiNeDemarrePas()
    {
        if (!apacheInstalle())
            QSKIP("Apache httpd avec PHP n'est pas installé (outils/installer-paquets.sh)");
        QTemporaryDir temporaire;
        const QString A = copierLaDemonstration(temporaire);
        QVERIFY(!A.isEmpty());
        const quint16 portWeb = portLibre();
        noyau::Profil ini(A + "config.ini");
        // The port goes into config.ini before the window is created, and the template below gets
        // the same number, so the dashboard polls the port Apache was told to use.
        QVERIFY(ini.ecrire("EDIT", "PortServeurApache", QString::number(portWeb)));
        QByteArray modele = lireOctets(A + "conf/httpd.conf.tpl").replace("Listen 8082", "Listen " + QByteArray::number(portWeb));
        // Apache rejects an unknown directive and exits at startup; its name is searched for later
        // in the message.
        ecrireOctets(A + "conf/httpd.conf.tpl", modele + "\nDirectiveInconnueDeLaDemo oui\n");

        noyau::definirDossierApplication(A);
        HorlogeVirtuelle horloge;
        DialoguesScriptes dialogues;
        ShellRelais shell((A + "consoles.etat").toStdString());
        {
            TForm_Menu fenetre;
            // The setup script must still succeed with the bad directive, so that the failure
            // comes from the start script alone.
            QCOMPARE(QProcess::execute(A + "_apache_alone_setup.bat", {}), 0);
            // No server will answer, so the pause can be shorter: at one pump per virtual
            // half-second, the 20 s wait takes 40 pumps, about 2 s of real time.
            horloge.aChaquePompage = [] { QThread::msleep(50); };
            fenetre.findChild<QPushButton*>("Button_Automatique")->click();
            horloge.avancerTantQue([&] { return fenetre.LancementEnCours(); });
            horloge.aChaquePompage = nullptr;
            QCOMPARE(dialogues.boites.size(), 1);
            const QString texte = dialogues.boites.first().texte;
            QVERIFY2(texte.startsWith(QStringLiteral("Le serveur Web ne répond pas sur le port %1, 20 secondes après son lancement.").arg(portWeb)),
                     qPrintable(texte));
            QVERIFY2(texte.contains(QStringLiteral("Son script « _apache_alone_start.bat » s'est arrêté avec le code 1.")), qPrintable(texte));
            QVERIFY2(texte.contains(QStringLiteral("Dernières lignes du journal « logs/error.log » :")), qPrintable(texte));
            // Finding the directive shows that the quoted log lines come from this very failure.
            QVERIFY2(texte.contains(QStringLiteral("DirectiveInconnueDeLaDemo")), qPrintable(texte));
            QVERIFY(texte.endsWith(QStringLiteral("Le navigateur s'ouvre malgré tout.")));
            QCOMPARE(shell.adresses.size(), 1);
            fenetre.close();
            horloge.avancerTantQue([&] { return !fenetre.FermetureFaite(); });
        }
        noyau::definirDossierApplication(QString());
    }

    // Dépôt cloné dans un dossier privé (comme /root, 700), démonstration lancée en root : elle est
    // placée dans un dossier que nobody, qui sert les pages, peut lire, et Apache y répond.
    void demonstrationSousUnDossierPrive()
    {
        // Root is needed to switch to another user, and setpriv makes that switch for the read
        // check further down.
        if (::geteuid() != 0 || !QFile::exists("/usr/bin/setpriv"))
            QSKIP("seul root lance Apache sous l'identité de nobody");
        if (!apacheInstalle())
            QSKIP("Apache httpd avec PHP n'est pas installé (outils/installer-paquets.sh)");
        QTemporaryDir prive, lisible;
        QVERIFY(prive.isValid() && lisible.isValid());
        ::chmod(prive.path().toLocal8Bit().constData(), 0700);
        ::chmod(lisible.path().toLocal8Bit().constData(), 0755);
        const QString depot = prive.path() + "/depot/";
        QVERIFY(QDir().mkpath(depot + "outils"));
        // The private folder receives only what this test uses of a repository: the script, the
        // examples and a build folder.
        QVERIFY(QFile::copy(QStringLiteral(ONDREL_OUTILS "/demo.sh"), depot + "outils/demo.sh"));
        QVERIFY(copierDossier(QStringLiteral(ONDREL_EXEMPLES), depot + "examples/application"));
        QVERIFY(QDir().mkpath(prive.path() + "/build/src/app"));
        // A bare shebang line stands in for the built program, which only has to exist and be
        // executable here; it is never started by this test.
        ecrireOctets(prive.path() + "/build/src/app/lanceur", "#!/bin/sh\n");
        QFile::setPermissions(prive.path() + "/build/src/app/lanceur", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        const QString demo = lisible.path() + "/ondrel-demo";
        QProcess script;
        QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
        // The variable tells the script where to place the demonstration, which keeps the test
        // inside its temporary folder.
        environnement.insert("ONDREL_DEMO_DOSSIER", demo);
        script.setProcessEnvironment(environnement);
        script.start("sh", {depot + "outils/demo.sh", "--preparer", prive.path() + "/build"});
        QVERIFY(script.waitForFinished(30000));
        const QString sortie = QString::fromUtf8(script.readAllStandardOutput());
        QCOMPARE(script.exitCode(), 0);
        QVERIFY2(sortie.contains("la démonstration est placée dans " + demo + "."), qPrintable(sortie));
        QVERIFY(QFile::exists(demo + "/lanceur"));
        // Reads as nobody would: the extra groups are dropped too, since one inherited from root
        // could grant access and hide a wrong permission. `test -r` exits with 0 only if the file
        // is readable.
        QCOMPARE(QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "test", "-r", demo + "/htdocs/index.php"}), 0);

        // Apache lancé par le script de la démonstration y sert la page d'accueil.
        const quint16 port = portLibre();
        const QByteArray modele = lireOctets(demo + "/conf/httpd.conf.tpl");
        ecrireOctets(demo + "/conf/httpd.conf.tpl", QByteArray(modele).replace("Listen 8082", "Listen " + QByteArray::number(port)));
        QCOMPARE(QProcess::execute(demo + "/_apache_alone_setup.bat", {}), 0);
        // The system shell is used without the relay, as no browser address is opened here.
        const std::unique_ptr<plateforme::Shell> systeme = plateforme::creerShellSysteme((demo + "/consoles.etat").toStdString());
        std::int64_t groupe = 0;
        QVERIFY(systeme->executer((demo + "/_apache_alone_start.bat").toStdString(), "", plateforme::ModeAffichage::Cache, &groupe) > 32);
        // A negative number signals the whole group, so Apache's children stop along with the
        // script. The guard comes after the launch check on purpose: with `groupe` still 0, kill
        // would signal the test's own group.
        const auto arret = qScopeGuard([groupe] { ::kill(-static_cast<pid_t>(groupe), SIGTERM); });
        // Apache answers only some time after the script is launched, so the page is requested
        // again until it arrives or 15 s have passed.
        QVERIFY2(attendreQue([&] { return obtenir(port, "/index.php").contains("200 OK"); }, 15000),
                 qPrintable(QString::fromUtf8(lireOctets(demo + "/logs/error.log"))));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestDemo)
#include "TestDemo.moc"
