// Table des réglages, lancements par le shell et ports pris, sans fenêtre.
#include "Doublures.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"

#include "noyau/reglages/Configuration.h"
#include "noyau/reglages/Reglages.h"
#include "noyau/lancement/Lancement.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"

#include <QFile>
#include <QTest>

using noyau::ResultatLancement;

// Each test writes an ini file or scripts the shell and dialogue doubles, calls the noyau
// function, then compares the bytes left on disk or the calls the doubles recorded. Qt Test pairs
// a slot with the one of the same name ending in _data and runs it once per row.
class TestReglages : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    // Plain concatenation with no separator added, so dossier() has to end with one for the file
    // to land inside the folder.
    QString chemin(const QString& nom) const { return dossier() + nom; }

    // Questions des ports posées comme la fenêtre : une boîte Oui/Non des dialogues scriptés.
    noyau::Confirmer confirmer()
    {
        // The lambda captures this, so it must not outlive the test object. Any answer other than
        // Oui counts as a refusal.
        return [this](const QString& question) {
            return m_dialogues->message(noyau::TypeBoite::Confirmation, noyau::Boutons::OuiNon, question) == noyau::Reponse::Oui;
        };
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, so files,
    // scripted answers and recorded calls start afresh every time.
    void init() { preparerEnvironnement(); }

    void cleanup() { libererEnvironnement(); }

    // --- Table des réglages -------------------------------------------------

    void enregistrementDansSonOrdre()
    {
        // Un fichier vide reçoit les clés enregistrées dans l'ordre de l'enregistrement.
        const QString config = chemin("config.ini");
        ecrireOctets(config, "");
        noyau::Profil ini(config);
        noyau::Reglages reglages;
        // Nothing can be read from the empty file, so the values saved below are the defaults,
        // apart from the session purge changed by hand.
        reglages.charger(ini);
        // La purge des sessions lue à « 0 » est enregistrée à « 1 ».
        reglages.EffacementSessionsAuDemarrageApache = false;
        QVERIFY(reglages.enregistrer(ini));
        // This is the text that the three launch entries without a value carry into the saved
        // file.
        const QByteArray E = "Erreur de lecture du fichier de configuration";
        // The comparison is byte for byte, so section order, key order and CRLF line ends all
        // count. Keys that loading knows but saving does not write, such as LogServeurWeb and
        // VersionInstallee, must stay absent.
        QCOMPARE(lireOctets(config),
                 QByteArray("[CHECK]\r\nReduitTableauDeBordAuLancementOndrel=0\r\nAfficherFenetreServeurDansBarreDeTaches=1\r\n"
                            "FermerAutoFenetreServeurWeb=1\r\nActiverLeModeManuel=0\r\nExecuterIECommeNavigateur=1\r\n"
                            "Utiliser_http_127_0_0_1=0\r\nLancementServeurTomcatEnRetard=1\r\nRechercheMAJAuto_2=1\r\nMettreAEchelle=1\r\n"
                            "SUPPRIMERDOSSIER=1\r\n"
                            "[EDIT]\r\nEntreEtape1et2=1\r\nEntreEtape2et3=1\r\nLancementduServeurEnRetard=10\r\nConfigurer=" + E +
                            "\r\nLancerLeServeur=" + E + "\r\nlancer=" + E + "\r\nPortServeurApache=8082\r\nPortServeurTomcat=8081\r\n"
                            "[SESSION]\r\nDossier=sessions\r\nEffacementSessionsAuDemarrageApache=1\r\n"
                            "[DOSSIER]\r\nSUPPRIMER=ondrel-zol\r\n[FICHIER]\r\nSUPPRIMER=Lancer-version-speciale-zol.bat\r\n"
                            "[MAJ]\r\nURLDeTelechargement1=http://" ONDREL_HOTE_MAJ_1 "/logiciels/ci/ondrel\r\n"
                            "URLDeTelechargement2=http://" ONDREL_HOTE_MAJ_2 "/logiciels/ci/ondrel\r\nMiseAjourURL=1\r\n"));
    }

    // The length limit belongs to the setting, not to the file reader: of two values of 300
    // characters, lancer comes back whole and CheminAccesAuFichierConfig is cut to 255.
    void texteCourtCoupeEditionEntiere()
    {
        const QString config = chemin("config.ini");
        ecrireOctets(config, "[EDIT]\r\nlancer=" + QByteArray(300, 'a') + "\r\nCheminAccesAuFichierConfig=" + QByteArray(300, 'b') + "\r\n");
        const noyau::Profil ini(config);
        QCOMPARE(noyau::lireReglage(ini, noyau::reglage("EDIT", "lancer")).size(), 300);
        QCOMPARE(noyau::lireReglage(ini, noyau::reglage("EDIT", "CheminAccesAuFichierConfig")).size(), 255);
    }

    void enregistrementRefuseLaisseLeFichierEntier_data()
    {
        QTest::addColumn<bool>("lectureSeule");
        QTest::addColumn<QString>("adresse");  // EDIT/lancer, écrit après les cases
        QTest::newRow("fichier en lecture seule") << true << "http://localhost:9000/";
        // Une valeur qui couperait sa ligne : refusée, et les clés d'avant ne sont pas écrites non plus.
        QTest::newRow("valeur impossible à écrire") << false << "http://localhost:9000/\r\n[CHECK]";
    }

    // Saving is all or nothing. ReduitTableauDeBordAuLancementOndrel goes from 0 to 1 and is
    // written before lancer, so a save that wrote keys one by one until the bad value would leave
    // a 1 behind and fail the final comparison.
    void enregistrementRefuseLaisseLeFichierEntier()
    {
        QFETCH(bool, lectureSeule);
        QFETCH(QString, adresse);
        const QString config = chemin("config.ini");
        const QByteArray avant = "; réglages\r\n[CHECK]\r\nReduitTableauDeBordAuLancementOndrel=0\r\n[EDIT]\r\nlancer=http://x/\r\n";
        ecrireOctets(config, avant);
        noyau::Profil ini(config);
        noyau::Reglages reglages;
        reglages.charger(ini);
        reglages.ReduitTableauDeBordAuLancementOndrel = true;
        reglages.Lancer = adresse;
        // The file is locked only after loading, so the refusal comes from the save and not from
        // the read.
        if (lectureSeule)
            QFile::setPermissions(config, QFile::ReadOwner);
        QVERIFY(!reglages.enregistrer(ini));
        QCOMPARE(lireOctets(config), avant);
    }

    // Chaque valeur lue va dans les réglages et en revient telle quelle, cases et drapeaux compris.
    void reglagesAllerRetour()
    {
        const QString config = chemin("config.ini");
        // Nearly all these values differ from the defaults seen in enregistrementDansSonOrdre, for
        // example ports 9000 and 9001 against 8082 and 8081, so a key that was not read would show
        // up.
        ecrireOctets(config, "[CHECK]\r\nReduitTableauDeBordAuLancementOndrel=1\r\nActiverLeModeManuel=0\r\nExecuterIECommeNavigateur=0\r\n"
                             "AfficherFenetreServeurDansBarreDeTaches=0\r\nFermerAutoFenetreServeurWeb=0\r\nUtiliser_http_127_0_0_1=1\r\n"
                             "LancementServeurTomcatEnRetard=0\r\nRechercheMAJAuto_2=0\r\nMettreAEchelle=0\r\nSUPPRIMERDOSSIER=0\r\n"
                             "[EDIT]\r\nEntreEtape1et2=3\r\nEntreEtape2et3=4\r\nLancementduServeurEnRetard=12\r\nConfigurer=c.bat\r\n"
                             "LancerLeServeur=s.bat\r\nlancer=http://localhost:9000/\r\nPortServeurApache=9000\r\nPortServeurTomcat=9001\r\n"
                             "LogServeurWeb=logs\\e.log\r\n[VERSION]\r\nVersionInstallee=2.30\r\n[MAJ]\r\nMiseAjourURL=1\r\n");
        noyau::Reglages lus;
        // The Profil is a temporary destroyed at the end of this statement, so charger has to copy
        // what it needs and keep no reference to it.
        lus.charger(noyau::Profil(config));
        QVERIFY(lus.ReduitTableauDeBordAuLancementOndrel && lus.Utiliser_http_127_0_0_1);
        QVERIFY(!lus.ExecuterIECommeNavigateur && !lus.AfficherFenetreServeurDansBarreDeTaches && !lus.FermerAutoFenetreServeurWeb);
        QVERIFY(!lus.LancementServeurTomcatEnRetard && !lus.RechercheMAJAuto && !lus.ActiverLeModeManuel);
        QVERIFY(!lus.MettreAEchelle && !lus.SUPPRIMERDOSSIER);
        QCOMPARE(lus.Lancer, QStringLiteral("http://localhost:9000/"));
        QCOMPARE(lus.PortServeurTomcat, quint16(9001));
        QCOMPARE(lus.LogServeurWeb, QStringLiteral("logs\\e.log"));
        QCOMPARE(lus.VersionInstallee, QStringLiteral("2.30"));

        const QString copie = chemin("copie.ini");
        // The copy starts empty, so whatever is reread from it can only come from this save or
        // from a default.
        ecrireOctets(copie, "");
        noyau::Profil ini(copie);
        QVERIFY(lus.enregistrer(ini));
        noyau::Reglages relus;
        relus.charger(noyau::Profil(copie));
        for (const noyau::Reglage& r : noyau::tableReglages()) {
            // Rows with no writing rank or with an imposed written value are skipped, since their
            // loaded value is not expected to come back from the copy.
            if (r.rangEcriture == 0 || r.valeurEcrite)
                continue;
            // Each row points to the Reglages member it fills, and the first non-null pointer
            // gives the type to compare. The last branch uses port without testing it, so a new
            // kind of member needs its own branch before it.
            if (r.option)
                QCOMPARE(relus.*r.option, lus.*r.option);
            else if (r.texte)
                QCOMPARE(relus.*r.texte, lus.*r.texte);
            else
                QCOMPARE(relus.*r.port, lus.*r.port);
        }
    }

    // La version installée n'a qu'un propriétaire : relue et écrite dans config.ini par les réglages.
    void versionInstallee()
    {
        // The version methods take no Profil and work on this fixed path, so the test has to write
        // its file there.
        const QString config = noyau::Reglages::fichier();
        QCOMPARE(config, noyau::dossierApplication() + QStringLiteral("config.ini"));
        ecrireOctets(config, "[VERSION]\r\nVersion=2.28\r\n");
        noyau::Reglages reglages;
        // The neighbouring key Version=2.28 must not be mistaken for VersionInstallee. With that
        // key absent, the version read is 1.00.
        QCOMPARE(reglages.relireVersionInstallee(), QStringLiteral("1.00"));
        QVERIFY(reglages.enregistrerVersionInstallee(QStringLiteral("2.31")));
        QCOMPARE(reglages.VersionInstallee, QStringLiteral("2.31"));
        // The new key is added at the end of its section and the existing Version line stays as it
        // was.
        QCOMPARE(lireOctets(config), QByteArray("[VERSION]\r\nVersion=2.28\r\nVersionInstallee=2.31\r\n"));
        // Écriture refusée : la version gardée reste celle d'avant.
        QFile::setPermissions(config, QFile::ReadOwner);
        // The value in memory changes only once the file is written: after the refused 2.32, both
        // the member and the file still say 2.31.
        QVERIFY(!reglages.enregistrerVersionInstallee(QStringLiteral("2.32")));
        QCOMPARE(reglages.VersionInstallee, QStringLiteral("2.31"));
        QCOMPARE(reglages.relireVersionInstallee(), QStringLiteral("2.31"));
    }

    void lectureDesCasesEtDrapeaux_data()
    {
        // The columns after the text give the expected state under each setting's reading rule.
        // For "2", ActiverLeModeManuel and MettreAEchelle are on because the text is not "0",
        // while Utiliser_http_127_0_0_1 is off because it is not "1".
        QTest::addColumn<QString>("valeur");
        QTest::addColumn<bool>("saufZero");
        QTest::addColumn<bool>("siUn");
        QTest::addColumn<bool>("drapeau");
        QTest::newRow("1") << "1" << true << true << true;
        QTest::newRow("0") << "0" << false << false << false;
        QTest::newRow("vide") << "" << true << false << true;
        QTest::newRow("mot") << "non" << true << false << true;
        QTest::newRow("2") << "2" << true << false << true;
    }

    // The same text goes through three settings, which shows that estCochee takes its rule from
    // the setting and not from the text alone.
    void lectureDesCasesEtDrapeaux()
    {
        QFETCH(QString, valeur);
        QFETCH(bool, saufZero);
        QFETCH(bool, siUn);
        QFETCH(bool, drapeau);
        QCOMPARE(noyau::estCochee(noyau::reglage("CHECK", "ActiverLeModeManuel"), valeur), saufZero);
        QCOMPARE(noyau::estCochee(noyau::reglage("CHECK", "Utiliser_http_127_0_0_1"), valeur), siUn);
        QCOMPARE(noyau::estCochee(noyau::reglage("CHECK", "MettreAEchelle"), valeur), drapeau);
    }

    void portsEnVigueur_data()
    {
        QTest::addColumn<QByteArray>("contenu");  // vide : pas de fichier
        QTest::addColumn<int>("web");  // 0 : la valeur n'est pas un port
        QTest::addColumn<int>("impression");
        // The printing port falls back to 8080 here, whereas Reglages saves 8081 for the same
        // missing key. The two defaults are separate, and a test holds each of them.
        QTest::newRow("sans fichier") << QByteArray() << 8082 << 8080;
        QTest::newRow("sans clés") << QByteArray("[EDIT]\r\n") << 8082 << 8080;
        // Section and key names match whatever their case, and the spaces around 9000 are dropped.
        QTest::newRow("clés") << QByteArray("[edit]\r\nportserveurapache= 9000 \r\nPortServeurTomcat=9001\r\n") << 9000 << 9001;
        // The ports are judged separately: 300 digits give 0 for the Web port, while the missing
        // printing key still gets its default.
        QTest::newRow("texte long") << ("[EDIT]\r\nPortServeurApache=" + QByteArray(300, '1') + "\r\n") << 0 << 8080;
        // 70000 is above 65535, the highest port, so it gives 0 rather than a value wrapped to 16
        // bits.
        QTest::newRow("pas des ports") << QByteArray("[EDIT]\r\nPortServeurApache=abc\r\nPortServeurTomcat=70000\r\n") << 0 << 0;
    }

    void portsEnVigueur()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(int, web);
        QFETCH(int, impression);
        // An empty content means no file is created at all, which is a different case from a file
        // without the keys.
        if (!contenu.isEmpty())
            ecrireOctets(chemin("config.ini"), contenu);
        const noyau::PortsEnVigueur ports = noyau::portsEnVigueur(chemin("config.ini"));
        QCOMPARE(int(ports.web), web);
        QCOMPARE(int(ports.impression), impression);
    }

    // --- Lancements ---------------------------------------------------------

    void lancerFichier_data()
    {
        QTest::addColumn<int>("code");  // rendu par le shell
        QTest::addColumn<ResultatLancement>("resultat");
        QTest::newRow("lancé") << 42 << ResultatLancement::Lance;
        // 33 and 32 sit on either side of the shell's limit: a code above 32 means launched. At or
        // below it, 2 and 3 mean not found and the other codes tried here mean refused.
        QTest::newRow("33") << 33 << ResultatLancement::Lance;
        QTest::newRow("32") << 32 << ResultatLancement::Refuse;
        QTest::newRow("fichier introuvable") << 2 << ResultatLancement::Introuvable;
        QTest::newRow("chemin introuvable") << 3 << ResultatLancement::Introuvable;
        QTest::newRow("accès refusé") << 5 << ResultatLancement::Refuse;
        QTest::newRow("aucune association") << 31 << ResultatLancement::Refuse;
        QTest::newRow("0") << 0 << ResultatLancement::Refuse;
    }

    void lancerFichier()
    {
        QFETCH(int, code);
        QFETCH(ResultatLancement, resultat);
        ecrireOctets(chemin("Scripts/demarrer.bat"), "#!/bin/sh\n");
        // Chemin joint à la manière de Windows, casse différente : le shell reçoit le chemin réel
        // (Windows, qui trouve le fichier quelles que soient la casse et les barres, le reçoit tel quel).
        const QString donne = dossier() + "\\scripts\\DEMARRER.bat";
#ifdef Q_OS_WIN
        const QString recu = donne;
#else
        const QString recu = chemin("Scripts/demarrer.bat");
#endif
        // The scripted code is filed under the bare file name. Cutting at the last slash and then
        // at the last backslash gives DEMARRER.bat on Windows and demarrer.bat elsewhere.
        m_shell->resultatPour(recu.section(u'/', -1).section(u'\\', -1).toStdString(), code);
        QCOMPARE(noyau::lancerFichier(donne, noyau::Affichage::Minimise, true), resultat);
        // One call exactly, so a refused launch is not tried again.
        QCOMPARE(m_shell->appels.size(), 1);
        QCOMPARE(QString::fromStdString(m_shell->appels[0].fichier), recu);
        QCOMPARE(m_shell->appels[0].mode, plateforme::ModeAffichage::Minimise);
        // Seule une console lancée est retenue.
        QCOMPARE(m_shell->consolesRetenues.size(), resultat == ResultatLancement::Lance ? 1 : 0);
    }

    void ouvrirSansResolution()
    {
        // Neither iexplore.exe nor a web address exists as a file in the test folder, so the
        // double must not fail on absent files.
        m_shell->echecSiAbsent(false);
        m_shell->resultatPour("iexplore.exe", 2);
        QCOMPARE(noyau::ouvrir("iexplore.exe", "http://localhost:8082/"), ResultatLancement::Introuvable);
        QCOMPARE(noyau::ouvrir("http://localhost:8082/a\\b"), ResultatLancement::Lance);
        QCOMPARE(m_shell->appels.size(), 2);
        QCOMPARE(m_shell->appels[0].fichier, std::string("iexplore.exe"));
        QCOMPARE(m_shell->appels[0].parametres, std::string("http://localhost:8082/"));
        // The backslash in the address arrives unchanged: ouvrir does not apply the path matching
        // that lancerFichier does.
        QCOMPARE(m_shell->appels[1].fichier, std::string("http://localhost:8082/a\\b"));
        QCOMPARE(m_shell->appels[1].mode, plateforme::ModeAffichage::Defaut);
        QVERIFY(m_shell->consolesRetenues.isEmpty());
    }

    // --- Ports pris ---------------------------------------------------------

    void portQuiNEnEstPas_data()
    {
        QTest::addColumn<QString>("texte");
        QTest::newRow("vide") << "";
        QTest::newRow("mot") << "abc";
        QTest::newRow("0") << "0";
        QTest::newRow("trop grand") << "65536";
        QTest::newRow("négatif") << "-1";
        QTest::newRow("défaut de lecture") << "Erreur de lecture du fichier de configuration";
    }

    // A text that is not a port from 1 to 65535 is passed over: nothing is checked, no question is
    // asked and the answer is true, so a bad setting does not block the launch.
    void portQuiNEnEstPas()
    {
        QFETCH(QString, texte);
        QVERIFY(noyau::confirmerPortsLibres({{"serveur Web", texte}}, noyau::ActionSurLesPorts::Lancement, confirmer()));
        QVERIFY(m_shell->portsVerifies.isEmpty());
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    // Both ports are taken. The first Non ends the check with a single box, so the second port is
    // never asked about.
    void premierNonArrete()
    {
        m_shell->occuperPort(8082, {1, "a", false});
        m_shell->occuperPort(8081, {2, "b", false});
        m_dialogues->repondre(noyau::Reponse::Non);
        // The spaces around 8082 must be ignored, otherwise the text would not count as a port and
        // no box would appear for it.
        QVERIFY(!noyau::confirmerPortsLibres({{"serveur Web", " 8082 "}, {"serveur d'impression", "8081"}},
                                             noyau::ActionSurLesPorts::Lancement, confirmer()));
        QCOMPARE(m_dialogues->boites.size(), 1);
        // Answers are queued before the call, one for each box expected.
        m_dialogues->repondre(noyau::Reponse::Oui);
        m_dialogues->repondre(noyau::Reponse::Oui);
        QVERIFY(noyau::confirmerPortsLibres({{"serveur Web", "8082"}, {"serveur d'impression", "8081"}},
                                            noyau::ActionSurLesPorts::Lancement, confirmer()));
        // The list of boxes keeps growing across calls: one from the refusal plus two from this
        // pass make three, so index 2 is the question about 8081.
        QCOMPARE(m_dialogues->boites.size(), 3);
        QVERIFY(m_dialogues->boites[2].texte.startsWith("Le port 8081 du serveur d'impression est déjà utilisé par le programme «\u00A0b\u00A0»"));
    }
};

// QTEST_MAIN creates the application object that suits the Qt modules linked in. The .moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestReglages)
#include "TestReglages.moc"
