// Séquence « Démarrer » sans fenêtre : étapes menées par l'horloge virtuelle, légendes, scripts et
// leurs fenêtres, instants, échecs, fermeture demandée à chaque étape (vrais processus), consoles et
// sessions à la fermeture.
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "noyau/commun/Minuterie.h"
#include "noyau/commun/Services.h"
#include "noyau/lancement/InterlocuteurLancement.h"
#include "noyau/lancement/SequenceDeLancement.h"
#include "noyau/reglages/Reglages.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

namespace {

// Runs the launch sequence without a window on a virtual clock, so delays can be checked to the
// millisecond without waiting for them. InterlocuteurNote takes the place of the window and
// records what the sequence shows, asks or reports. Launches go either to the fake shell m_shell
// or to ShellNote, which starts real processes and notes the virtual time of each. A test prepares
// its settings and scripts, creates the object with sequence(), moves m_horloge forward, then
// compares the records with what it expects.
const QString Configuration = QStringLiteral("Configuration du serveur, patientez...");
const QString ExecutionServeur = QStringLiteral("Exécution du serveur, patientez...");
const QString ExecutionNavigateur = QStringLiteral("Exécution du navigateur, patientez...");

// Ce que la séquence montre, noté ; les questions reçoivent `reponse`.
class InterlocuteurNote : public noyau::InterlocuteurLancement {
public:
    void legende(const QString& texte) override { legendes << texte; }
    // With no caption yet the index is -1, for which value() returns an empty string, where last()
    // would fail on an empty list.
    QString legendeActuelle() const override { return legendes.value(legendes.size() - 1); }
    // The question is recorded whatever the answer, so a test can change reponse between two calls
    // and still count both questions.
    bool confirmer(const QString& question) override
    {
        questions << question;
        return reponse;
    }
    void avertir(noyau::TypeBoite type, const QString& texte) override
    {
        types << type;
        avis << texte;
    }
    // The sequence asks its interlocutor to open the application, and this one calls the sequence
    // back, as sequence() has given it the pointer. Without that pointer nothing is opened.
    void lancerApplication() override
    {
        if (sequence)
            sequence->OuvrirApplication();
    }
    void sequenceTerminee() override { ++terminees; }

    // Borrowed pointer: the unique_ptr held by the test owns the sequence. init clears it by
    // assigning a new InterlocuteurNote.
    noyau::SequenceDeLancement* sequence = nullptr;
    bool reponse = true;
    QStringList legendes;
    QStringList questions;
    QStringList avis;
    QList<noyau::TypeBoite> types;
    // A counter and not a flag, so that an end announced twice would be seen.
    int terminees = 0;
};

// Le vrai shell du système, dont chaque lancement est noté avec l'instant de l'horloge virtuelle.
class ShellNote : public plateforme::Shell {
public:
    // Registers itself only in the body, once the system shell and the clock reference are
    // initialised. From then on launches made through the installed shell come here, so the object
    // has to live longer than the sequence that uses it.
    ShellNote(const QString& fichierEtat, const HorlogeVirtuelle& horloge)
        : m_systeme(plateforme::creerShellSysteme(fichierEtat.toStdString())), m_horloge(horloge)
    {
        plateforme::installerShell(this);
    }
    // Gives nullptr to installerShell: the shell installed earlier was not kept and is not put
    // back.
    ~ShellNote() override { plateforme::installerShell(nullptr); }

    // Passes the launch to the system shell and notes it, whether it succeeded or not.
    std::intptr_t executer(const std::string& fichier, const std::string& parametres, plateforme::ModeAffichage mode,
                           std::int64_t* processus) override
    {
        // A local variable receives the process number, so it is recorded even when the caller
        // passes a null pointer; it is then copied out only if asked for.
        std::int64_t lance = 0;
        const std::intptr_t resultat = m_systeme->executer(fichier, parametres, mode, &lance);
        // section(u'/', -1) keeps what follows the last slash, so the record can be compared with
        // a bare script name whatever the temporary folder.
        lances.append({QString::fromStdString(fichier).section(u'/', -1), m_horloge.maintenant(), lance});
        if (processus)
            *processus = lance;
        return resultat;
    }
    // This call and the ones below go straight to the system shell, so the handling of consoles
    // under test is the real one.
    plateforme::FinProcessus finProcessus(std::int64_t processus) override { return m_systeme->finProcessus(processus); }
    void retenirConsoleServeur(std::int64_t processus) override { m_systeme->retenirConsoleServeur(processus); }
    bool consoleServeurOuverte() override { return m_systeme->consoleServeurOuverte(); }
    bool fermerConsoleServeur() override { return m_systeme->fermerConsoleServeur(); }
    std::optional<plateforme::OccupantPort> occupantPort(std::uint16_t port) override { return m_systeme->occupantPort(port); }

    // One launch: the script name without its folder, the virtual time in milliseconds, and the
    // process number, which the tests then pass to groupeVivant as a group number.
    struct Lance {
        QString nom;
        qint64 instant;
        std::int64_t processus;
    };
    QList<Lance> lances;

private:
    std::unique_ptr<plateforme::Shell> m_systeme;
    const HorlogeVirtuelle& m_horloge;
};

// Vrai si un processus vivant (pas un zombie) est encore dans ce groupe.
bool groupeVivant(std::int64_t groupe)
{
    // Looks through /proc, where each process has a folder named after its number, because a group
    // may still hold a child after its first process has ended.
    const QStringList entrees = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entree : entrees) {
        QFile stat(QStringLiteral("/proc/") + entree + QStringLiteral("/stat"));
        // Some folders of /proc do not belong to a process, and a process may end between the
        // listing and the opening; both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray ligne = stat.readAll();
        // The program name stands in parentheses and may itself contain blanks or parentheses, so
        // the split starts after the last one. In "12 (sh) S 1 12 ..." this leaves S, 1 and 12:
        // state, parent and group.
        const QList<QByteArray> champs = ligne.mid(ligne.lastIndexOf(')') + 2).split(' ');
        // A process in state Z has ended and only waits for its parent to collect it, so it does
        // not count as alive. The size check covers a file read empty.
        if (champs.size() > 2 && champs[0] != "Z" && champs[2].toLongLong() == groupe)
            return true;
    }
    return false;
}

}  // namespace

// Holds what the cases share: settings, recorder and listening server, all reset by init and
// cleanup. The environment inherited from EnvironnementTest provides the folder, the virtual clock
// and the fake shell.
class TestSequenceDeLancement : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    noyau::Reglages m_reglages;
    InterlocuteurNote m_note;
    // It only listens: no code here replies to a request, so an open port is enough for the
    // sequence to consider that the server responds.
    QTcpServer m_serveurWeb;

    // Creates the sequence, gives its address to m_note so that lancerApplication can call it
    // back, and connects the delayed timer. Tests go through here and not through the constructor,
    // otherwise neither link would exist.
    std::unique_ptr<noyau::SequenceDeLancement> sequence()
    {
        auto lancement = std::make_unique<noyau::SequenceDeLancement>(m_reglages, m_note);
        m_note.sequence = lancement.get();
        // Comme la fenêtre : le déclenchement de la minuterie lance le serveur d'impression retardé.
        noyau::SequenceDeLancement* brut = lancement.get();
        // The raw pointer is captured because the unique_ptr is about to be returned. As brut is
        // also the context object, Qt drops the connection when the sequence is destroyed.
        QObject::connect(brut->TimerLancementServeurTomcatEnRetard(), &noyau::Minuterie::OnTimer, brut,
                         [brut] { brut->LancerServeurTomcat(); });
        return lancement;
    }

    // La séquence menée jusqu'à sa fin (navigateur ouvert ou échec), sans le lancement retardé.
    void menerAuBout(noyau::SequenceDeLancement& lancement)
    {
        // A QVERIFY that fails in a helper leaves only the helper; the calling test goes on to its
        // own checks.
        QVERIFY(lancement.Demarrer());
        // Stops as soon as the sequence is no longer in progress. The timer of the delayed print
        // server may still be armed then, and its launch has not taken place.
        m_horloge->avancerTantQue([&] { return lancement.EnCours(); });
        QVERIFY(!lancement.EnCours());
    }

    // Les scripts des phases, et un serveur Web qui répond sur le port en vigueur de config.ini.
    void preparerInstallation()
    {
        // The scripts do nothing: with the fake shell they only need to be there, and
        // scriptManquant removes one of them.
        for (const char* nom : {"_apache_alone_setup.bat", "_apache_alone_start.bat", "_apache_alone_tomcat_start.bat",
                                "_apache_alone_start_pause.bat", "configurer.bat"}) {
            ecrireOctets(dossier() + QLatin1String(nom), "#!/bin/sh\n");
            QFile::setPermissions(dossier() + QLatin1String(nom), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Port 0 lets the system choose a free one, so it must be listening before the number is
        // written to config.ini. The settings are loaded after that, and the two fields below are
        // set last so that loading cannot replace them.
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
        // Also forgets the pointer to the sequence of the previous row.
        m_note = InterlocuteurNote();
    }

    void cleanup()
    {
        // A QTcpServer that is already listening refuses a second listen(), so it must be closed
        // before the next row.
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
        // Expected times: 1500 for the configuration, 1500 + 1500 = 3000 for the Web server with a
        // delay of 1 s, then 3000 + 2500 = 5500 for the browser with a delay of 2 s. Each of these
        // two waits lasts 500 ms more than its setting.
        QTest::newRow("délais 1 et 2, impression retardée")
            << "1" << "2" << true << true << QStringList{Configuration, ExecutionServeur, ExecutionNavigateur}
            << QStringList{"_apache_alone_setup.bat", "_apache_alone_start.bat", "http://localhost:8082/"}
            << QList<int>{int(M::Defaut), int(M::Minimise), int(M::Defaut)} << QList<qint64>{1500, 3000, 5500};
        // Zero and an empty value both mean no wait, not even the extra 500 ms: all four launches
        // fall at 1500, and the captions of the later phases are not shown. The print server
        // starts right after the Web server and before the browser.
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

        const auto lancement = sequence();
        menerAuBout(*lancement);
        // The setting is in seconds, the timer in milliseconds: "12" gives 12000. The timer is
        // expected to be armed in both rows, whatever impressionEnRetard says.
        QCOMPARE(lancement->TimerLancementServeurTomcatEnRetard()->Interval(), 12000);
        QVERIFY(lancement->TimerLancementServeurTomcatEnRetard()->Enabled());
        QCOMPARE(m_note.terminees, 1);

        QCOMPARE(m_note.legendes, legendes);
        QCOMPARE(fichiersLances(), fichiers);
        QList<int> modesLances;
        QList<qint64> instantsLances;
        for (const ShellFactice::Appel& appel : m_shell->appels) {
            modesLances << int(appel.mode);
            instantsLances << appel.instant;
        }
        // The order matters: the modes and times are compared launch by launch with the files
        // above.
        QCOMPARE(modesLances, modes);
        QCOMPARE(instantsLances, instants);
        QVERIFY2(m_note.avis.isEmpty(), qPrintable(m_note.avis.join(u'\n')));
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
        // Without this setting the fake shell would not treat the removed script as a failure.
        m_shell->echecSiAbsent(true);
        const auto lancement = sequence();
        // menerAuBout stops before the delayed launch, so a missing print server script would
        // never be reached that way; it is launched directly.
        if (manquant.contains("tomcat"))
            QVERIFY(!lancement->LancerServeurTomcat());
        else
            menerAuBout(*lancement);
        QCOMPARE(m_note.legendes.last(), legende);
        QCOMPARE(m_note.avis, QStringList{"Impossible de trouver : \"" + noyau::dossierApplication() + manquant + "\"!"});
        // A failure ends the sequence without announcing it as finished.
        QCOMPARE(m_note.terminees, 0);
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
        // With Internet Explorer the program is the file launched, and the address moves to the
        // parameters.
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
        const auto lancement = sequence();
        // The result is true only in the Internet Explorer row. False does not mean that nothing
        // was opened: the next check expects one launch in every row.
        QCOMPARE(lancement->OuvrirApplication(), explorer);
        QCOMPARE(m_shell->appels.size(), 1);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].fichier), fichier);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].parametres), parametres);
    }

    // Mode manuel : le script choisi, puis le serveur Web en pause, après la question du port pris.
    void modeManuel()
    {
        preparerInstallation();
        m_reglages.Configurer = QStringLiteral("configurer.bat");
        // The fake shell reports another program on the very port written in config.ini, which is
        // what makes the manual launch ask its question.
        m_shell->occuperPort(m_serveurWeb.serverPort(), {55, "nginx", false});
        const auto lancement = sequence();
        lancement->ConfigurerManuellement();
        // The first answer is no: the method returns false and launches nothing. The second is
        // yes, so there are two questions but a single start in the list below.
        m_note.reponse = false;
        QVERIFY(!lancement->LancerServeurManuellement());
        m_note.reponse = true;
        QVERIFY(lancement->LancerServeurManuellement());
        QCOMPARE(fichiersLances(), (QStringList{"configurer.bat", "_apache_alone_start_pause.bat"}));
        QCOMPARE(m_shell->consolesRetenues.size(), 1);
        QCOMPARE(m_note.questions.size(), 2);
        // Manual mode shows no captions; those belong to the automatic sequence.
        QVERIFY(m_note.legendes.isEmpty());
    }

    // --- Fermeture demandée en route (vrais processus) ---------------------

private:
    // Scripts POSIX qui notent leur lancement ; les serveurs restent en vie jusqu'à leur fermeture.
    void preparerVraisScripts(bool serveurWebRepond)
    {
        // Each script appends its own process number to lances.txt. The single quotes keep a
        // folder name containing blanks in one piece.
        const QByteArray note = "echo $$ >> '" + QFile::encodeName(dossier()) + "lances.txt'\n";
        for (const char* nom : {"_apache_alone_setup.bat", "navigateur.bat"})
            ecrireScript(QLatin1String(nom), note + "exit 0\n");
        // exec replaces the shell with sleep, so the process number noted at launch remains that
        // of the running server. 600 seconds is far longer than the test, so the process ends
        // because it is closed and not by itself.
        for (const char* nom : {"_apache_alone_start.bat", "_apache_alone_tomcat_start.bat"})
            ecrireScript(QLatin1String(nom), note + "exec sleep 600\n");
        // Listening and closing at once yields a port that was free a moment ago, on which nobody
        // answers. It is kept only for the case where the Web server must stay silent.
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        quint16 port = libre.serverPort();
        libre.close();
        if (serveurWebRepond) {
            QVERIFY(m_serveurWeb.listen(QHostAddress::LocalHost, 0));
            port = m_serveurWeb.serverPort();
        }
        ecrireOctets(dossier() + "config.ini", "[EDIT]\r\nPortServeurApache=" + QByteArray::number(port) + "\r\n");
        // Loading comes before the assignments below, which would otherwise risk being replaced by
        // the values of the file.
        m_reglages.charger();
        m_reglages.EntreEtape1et2 = m_reglages.EntreEtape2et3 = QStringLiteral("1");
        m_reglages.LancementduServeurEnRetard = QStringLiteral("10");
        m_reglages.LancementServeurTomcatEnRetard = true;
        m_reglages.FermerAutoFenetreServeurWeb = true;
        m_reglages.ExecuterIECommeNavigateur = false;
        // The address to open is a script here, so the browser step starts a process that is
        // recorded and can be followed like the others.
        m_reglages.Lancer = dossier() + QStringLiteral("navigateur.bat");
    }

    void ecrireScript(const QString& nom, const QByteArray& corps)
    {
        ecrireOctets(dossier() + nom, "#!/bin/sh\n" + corps);
        QFile::setPermissions(dossier() + nom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private slots:
    void fermetureAChaqueEtape_data()
    {
        QTest::addColumn<qint64>("instant");  // de la demande, en ms virtuelles après « Démarrer »
        QTest::addColumn<bool>("serveurWebRepond");
        QTest::addColumn<QStringList>("lancesAvant");
        const QString setup = QStringLiteral("_apache_alone_setup.bat");
        const QString web = QStringLiteral("_apache_alone_start.bat");
        const QString impression = QStringLiteral("_apache_alone_tomcat_start.bat");
        const QString navigateur = QStringLiteral("navigateur.bat");
        // Délais 1, 1, 10 : configuration à 1,5 s, serveur Web à 3 s, navigateur à 4,5 s, serveur
        // d'impression retardé à 14,5 s.
        QTest::newRow("avant la phase 1") << qint64(0) << true << QStringList{};
        QTest::newRow("pendant l'attente de la phase 1") << qint64(700) << true << QStringList{};
        QTest::newRow("pendant l'attente entre 1 et 2") << qint64(2200) << true << QStringList{setup};
        QTest::newRow("pendant l'attente entre 2 et 3") << qint64(3700) << true << QStringList{setup, web};
        // Nothing answers on the port, so the browser planned for 4.5 s has not been opened at 9
        // s: the sequence is still waiting.
        QTest::newRow("pendant l'attente du serveur Web") << qint64(9000) << false << QStringList{setup, web};
        QTest::newRow("après le navigateur") << qint64(5000) << true << QStringList{setup, web, navigateur};
        // One millisecond before the launch planned at 14500, to check that closing cancels a
        // timer on the point of firing.
        QTest::newRow("juste avant le serveur d'impression") << qint64(14499) << true << QStringList{setup, web, navigateur};
        QTest::newRow("après le serveur d'impression") << qint64(14600) << true << QStringList{setup, web, navigateur, impression};
    }

    // Après les étapes de fermeture, rien de ce que la séquence a lancé ne tourne encore, et aucun
    // script n'est parti après la demande ; une seconde demande pendant la pause n'y change rien.
    void fermetureAChaqueEtape()
    {
#ifdef Q_OS_WIN
        QSKIP("scripts POSIX et groupes de processus");
#endif
        QFETCH(qint64, instant);
        QFETCH(bool, serveurWebRepond);
        QFETCH(QStringList, lancesAvant);
        preparerVraisScripts(serveurWebRepond);
        // Takes the place of the fake shell for this test. Declared before the sequence, it is
        // destroyed after it.
        ShellNote shell(dossier() + QStringLiteral("consoles.etat"), *m_horloge);
        const auto lancement = sequence();
        QVERIFY(lancement->Demarrer());
        m_horloge->avancer(instant);
        bool finie = false;
        int fins = 0;
        // The callback changes local variables through references; they are declared before it and
        // live until the end of the test.
        lancement->Fermer([&] {
            finie = true;
            ++fins;
        });
        // Pendant la pause de fermeture : « Démarrer » et le lancement retardé ne lancent rien.
        m_horloge->avancer(1500);
        // Both calls must refuse even though the closing steps may not be over: 1500 ms falls
        // inside the 3-second pause that separates two consoles.
        QVERIFY(!lancement->Demarrer());
        QVERIFY(!lancement->LancerServeurTomcat());
        // One virtual minute goes well past 14.5 s, so a delayed launch that had not been
        // cancelled would have time to start and would appear in the records.
        m_horloge->avancer(60000);
        QVERIFY(finie);
        QCOMPARE(fins, 1);
        // No timer may outlive the closing; one left behind could still call the sequence.
        QVERIFY(!m_horloge->minuterieEnAttente());

        QStringList lances;
        for (const ShellNote::Lance& lance : shell.lances) {
            lances << lance.nom;
            // A launch at the very instant of the request is accepted, a later one is not.
            QVERIFY2(lance.instant <= instant, qPrintable(lance.nom));
        }
        QCOMPARE(lances, lancesAvant);
        // The virtual clock has no effect on real processes, so their end is awaited in real time,
        // for at most 10 seconds each.
        for (const ShellNote::Lance& lance : shell.lances)
            QTRY_VERIFY2_WITH_TIMEOUT(!groupeVivant(lance.processus), qPrintable(lance.nom), 10000);
        QVERIFY(!lancement->EnCours());
    }

    // Un second « Démarrer » pendant la séquence n'en lance pas une seconde : ignoré.
    void secondDemarrerIgnore()
    {
        preparerInstallation();
        const auto lancement = sequence();
        QVERIFY(lancement->Demarrer());
        m_horloge->avancer(2000);
        QVERIFY(!lancement->Demarrer());
        m_horloge->avancerTantQue([&] { return lancement->EnCours(); });
        // A count of one shows that the second request was really dropped, and not kept until the
        // first had finished.
        QCOMPARE(fichiersLances().count(QStringLiteral("_apache_alone_setup.bat")), 1);
        QCOMPARE(fichiersLances().count(QStringLiteral("_apache_alone_start.bat")), 1);
        QCOMPARE(m_note.terminees, 1);
        // La séquence finie, « Démarrer » repart.
        QVERIFY(lancement->Demarrer());
    }

    // Le serveur d'impression retardé qui part pendant l'attente du serveur Web : son avis vient après.
    void avisImpressionApresAvisWeb()
    {
#ifdef Q_OS_WIN
        QSKIP("scripts POSIX et groupes de processus");
#endif
        preparerVraisScripts(false);
        m_serveurWeb.close();
        QTcpServer libre;
        QVERIFY(libre.listen(QHostAddress::LocalHost, 0));
        const quint16 portImpression = libre.serverPort();
        libre.close();
        // This replaces the config.ini written by preparerVraisScripts. The settings are not
        // loaded again, so the fields the test needs are assigned directly below.
        ecrireOctets(dossier() + "config.ini", "[EDIT]\r\nPresenceServeurTomcat=1\r\nPortServeurTomcat=" +
                                                   QByteArray::number(portImpression) + "\r\n");
        m_reglages.PresenceServeurTomcat = true;
        // A short delay, so that the print server starts while the Web server is still being
        // waited for; it is the order of the two warnings that is checked.
        m_reglages.LancementduServeurEnRetard = QStringLiteral("2");
        m_reglages.LogServeurWeb = QStringLiteral("logs/absent.log");
        const auto lancement = sequence();
        QVERIFY(lancement->Demarrer());
        m_horloge->avancer(60000);
        QCOMPARE(m_note.avis.size(), 2);
        QVERIFY2(m_note.avis[0].startsWith(QStringLiteral("Le serveur Web ne répond pas")), qPrintable(m_note.avis[0]));
        // When the error log named in the settings is absent, the warning says so.
        QVERIFY(m_note.avis[0].contains(QStringLiteral("Le journal d'erreurs « logs/absent.log » n'existe pas.")));
        QVERIFY2(m_note.avis[1].startsWith(QStringLiteral("Le serveur d'impression ne répond pas")), qPrintable(m_note.avis[1]));
        bool finie = false;
        lancement->Fermer([&] { finie = true; });
        // Five seconds cover the 3-second pause between two consoles, so the closing ends before
        // the sequence is destroyed.
        m_horloge->avancer(5000);
        QVERIFY(finie);
    }

    // Surveillance : un serveur Web qui cesse de répondre après le départ est signalé une fois, dans
    // les trois secondes ; un serveur arrêté par la fermeture ne l'est pas.
    void serveurArreteApresLeDepart_data()
    {
        QTest::addColumn<bool>("parLaFermeture");
        QTest::newRow("arrêté seul") << false;
        QTest::newRow("arrêté par la fermeture") << true;
    }

    void serveurArreteApresLeDepart()
    {
        QFETCH(bool, parLaFermeture);
        preparerInstallation();
        const quint16 port = m_serveurWeb.serverPort();
        const auto lancement = sequence();
        menerAuBout(*lancement);
        m_horloge->avancer(5000);
        QVERIFY(m_note.avis.isEmpty());
        // Gives the closing one console to close.
        m_shell->consolesOuvertes = 1;
        // Without a sessions folder the purge would show a message of its own, and the checks on
        // the number of warnings would no longer hold.
        m_reglages.EffacementSessionsAuDemarrageApache = false;
        // The closing is requested before the port goes silent. In the other order the silence
        // would be a failure to report, as in the first row.
        if (parLaFermeture)
            lancement->Fermer([] {});
        m_serveurWeb.close();
        const qint64 arret = m_horloge->maintenant();
        m_horloge->avancer(3000);
        if (parLaFermeture) {
            QVERIFY(m_note.avis.isEmpty());
            return;
        }
        QCOMPARE(m_note.avis.size(), 1);
        QVERIFY2(m_note.avis[0].startsWith(QStringLiteral("Le serveur Web ne répond plus sur le port %1").arg(port)),
                 qPrintable(m_note.avis[0]));
        QVERIFY(m_note.avis[0].endsWith(QStringLiteral("Cliquez sur « Démarrer » pour le relancer.")));
        QVERIFY(m_horloge->maintenant() - arret <= 3000);
        // The server stays silent for another minute, yet the count must remain at one: the
        // warning is not repeated at each check.
        m_horloge->avancer(60000);
        QCOMPARE(m_note.avis.size(), 1);
    }

    void fermerServeursEtSessions_data()
    {
        QTest::addColumn<bool>("fermerConsoles");
        QTest::addColumn<bool>("purge");
        QTest::addColumn<bool>("dossierSessions");
        QTest::addColumn<int>("fermetures");
        QTest::addColumn<bool>("purgees");
        QTest::addColumn<bool>("boite");
        // "fermetures" counts the consoles closed. Both are open at the start, so the answer is
        // two or none.
        QTest::newRow("consoles et sessions") << true << true << true << 2 << true << false;
        QTest::newRow("ni consoles ni purge") << false << false << true << 0 << false << false;
        // With the purge requested but no folder, a message is expected and the closing still
        // reaches its end.
        QTest::newRow("dossier des sessions absent") << false << true << false << 0 << false << true;
    }

    // Des sessions que la purge n'a pu effacer : une boîte simple pour chacune, et
    // la fermeture va à son terme.
    void sessionsRestees()
    {
        m_reglages.FermerAutoFenetreServeurWeb = false;
        m_reglages.EffacementSessionsAuDemarrageApache = true;
        m_reglages.SessionDossier = QStringLiteral("sessions");
        for (const char* nom : {"sessions/sess_1", "sessions/sess_2", "sessions/sess_3"})
            ecrireOctets(dossier() + nom, "x");
        // These two are made read-only and must be reported; sess_2 stays writable and must go,
        // which shows that one failure does not stop the purge.
        for (const char* nom : {"sessions/sess_1", "sessions/sess_3"})
            QFile::setPermissions(dossier() + nom, QFile::ReadOwner);
        bool finie = false;
        const auto lancement = sequence();
        lancement->Fermer([&] { finie = true; });
        // With no console to close there is no pause, so the callback has already run when Fermer
        // returns.
        QVERIFY(finie);
        QVERIFY(!QFile::exists(dossier() + "sessions/sess_2"));
        QCOMPARE(m_note.types, (QList<noyau::TypeBoite>{noyau::TypeBoite::Simple, noyau::TypeBoite::Simple}));
        // L'ordre est celui du dossier, que le système choisit.
        QStringList avis = m_note.avis;
        avis.sort();
        // Only the first line of each message is compared, and only its start and end, because the
        // full path depends on the temporary folder.
        const auto nomme = [&avis](int i, const char* nom) {
            const QString ligne = avis.at(i).section(u'\n', 0, 0);
            return ligne.startsWith(QStringLiteral("Impossible de supprimer le fichier : ")) && ligne.endsWith(QLatin1String(nom));
        };
        // The size is checked first: at() must not be given an index outside the list, and &&
        // stops before calling it.
        QVERIFY2(avis.size() == 2 && nomme(0, "sess_1") && nomme(1, "sess_3"),
                 qPrintable(avis.join(u'|')));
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
            // Its name does not start like a session file, so the purge must leave it in every
            // row.
            ecrireOctets(dossier() + "sessions/garder.txt", "x");
        }
        bool finie = false;
        const auto lancement = sequence();
        lancement->Fermer([&] { finie = true; });
        // La pause de 3 s entre les deux consoles ne dort pas : elle part d'une minuterie.
        QCOMPARE(m_horloge->minuteries, fermerConsoles ? QList<int>{3000} : QList<int>{});
        QCOMPARE(finie, !fermerConsoles);
        // The end of the pause is checked on both sides: nothing at 2999 ms, finished one
        // millisecond later. Without consoles it was already finished before the clock moved.
        m_horloge->avancer(2999);
        QCOMPARE(finie, !fermerConsoles);
        m_horloge->avancer(1);
        QVERIFY(finie);
        // attentes records the blocking waits; it must stay empty, as the pause goes through a
        // timer.
        QVERIFY(m_horloge->attentes.isEmpty());
        QCOMPARE(m_shell->fermetures, fermetures);
        // The session file is expected only if the row created it and the purge did not remove it.
        QCOMPARE(QFile::exists(dossier() + "sessions/sess_1"), dossierSessions && !purgees);
        QCOMPARE(QFile::exists(dossier() + "sessions/garder.txt"), dossierSessions);
        QCOMPARE(m_note.avis.size(), boite ? 1 : 0);
        if (boite)
            QVERIFY(m_note.avis.first().contains(QStringLiteral("est introuvable!")));
    }
};

QTEST_MAIN(TestSequenceDeLancement)
#include "TestSequenceDeLancement.moc"
