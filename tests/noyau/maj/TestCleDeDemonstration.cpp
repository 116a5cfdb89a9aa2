// La clé de démonstration, dont la clé secrète est publiée : crue pour un serveur de mise à jour local,
// refusée pour tout autre, avec une raison que l'utilisateur lit. Serveur HTTP réel sur 127.0.0.1.
#include "EnvironnementTest.h"
#include "ServeurHttpTest.h"
#include "SignatureTest.h"

#include "noyau/maj/CleDeDemonstration.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/maj/VerificationSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTest>

using noyau::MiseAJourEnLigne;

class TestCleDeDemonstration : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    std::unique_ptr<ServeurHttpTest> m_serveur;
    const CleDeSignature m_demo = CleDeSignature::depuisFichier(QStringLiteral(ONDREL_CLE_DEMO_SECRETE));
    const CleDeSignature m_editeur = CleDeSignature::nouvelle();

    // Arbre du serveur signé par `cle` ; `lien` : adresse du serveur de fichiers écrite dans URLMAJ.INI.
    void publier(const CleDeSignature& cle, const QString& lien)
    {
        const auto empreinte = [](const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex(); };
        const QByteArray liste = "[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\nSha256=" + empreinte("abc") +
                                 "\r\n[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=1\r\nSha256=" + empreinte("x") + "\r\n";
        const QList<std::pair<QString, QByteArray>> fichiers = {
            {"/maj/URLMAJ.INI", "[SERVEUR]\r\nLien=" + lien.toUtf8() + "\r\n"},
            {"/fichiers/ondrel.ini", descriptionPubliee(liste, QByteArray(), "2.29")},
            {"/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n"},
            {"/fichiers/FICHIERS.INI", liste}};
        // Chaque fichier aussi sous « /ailleurs », où mène une redirection vers un autre hôte.
        for (const auto& [chemin, contenu] : fichiers) {
            const QByteArray signature = cle.signer(contenu, commentairePublication("2.29", chemin.section(u'/', -1).toUtf8()));
            for (const QString& prefixe : {QString(), QStringLiteral("/ailleurs")}) {
                m_serveur->servir(prefixe + chemin, contenu);
                m_serveur->servir(prefixe + chemin + ".minisig", signature);
            }
        }
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/AFaire.maj", "x");
    }

private slots:
    void initTestCase() { reglerTestsDeMiseAJour(); }

    void init()
    {
        preparerEnvironnement();
        QVERIFY(QDir().mkpath(dossier() + "Download"));
        m_serveur = std::make_unique<ServeurHttpTest>();
    }

    void cleanup()
    {
        noyau::definirClesDeConfiance(QStringList());
        m_serveur.reset();
        libererEnvironnement();
    }

    // Décidé sur l'hôte de l'adresse, tel que l'entend l'analyse d'une URL, pas sur le texte.
    void serveurLocal_data()
    {
        QTest::addColumn<QString>("adresse");
        QTest::addColumn<bool>("local");
        QTest::newRow("127.0.0.1 et port") << "http://127.0.0.1:8085/maj" << true;
        QTest::newRow("autre adresse de boucle") << "http://127.4.5.6/maj" << true;
        QTest::newRow("localhost") << "http://localhost/maj" << true;
        QTest::newRow("LOCALHOST en capitales") << "https://LOCALHOST:443/maj" << true;
        QTest::newRow("::1") << "http://[::1]:8085/maj" << true;
        QTest::newRow("::1 en long") << "http://[0:0:0:0:0:0:0:1]/maj" << true;
        QTest::newRow("nom public") << "http://maj1.ondrel.fr/maj" << false;
        QTest::newRow("localhost en préfixe d'un nom") << "http://localhost.attaquant.fr/maj" << false;
        QTest::newRow("127.0.0.1 en préfixe d'un nom") << "http://127.0.0.1.attaquant.fr/maj" << false;
        QTest::newRow("127.0.0.1 comme utilisateur") << "http://127.0.0.1@attaquant.fr/maj" << false;
        QTest::newRow("127.0.0.1 dans le chemin") << "http://attaquant.fr/127.0.0.1/maj" << false;
        QTest::newRow("0.0.0.0") << "http://0.0.0.0:8085/maj" << false;
        QTest::newRow("adresse du réseau local") << "http://192.168.1.10/maj" << false;
        QTest::newRow("IPv4 en IPv6") << "http://[::ffff:127.0.0.1]/maj" << false;
        QTest::newRow("adresse vide") << "" << false;
    }

    void serveurLocal()
    {
        QFETCH(QString, adresse);
        QFETCH(bool, local);
        QCOMPARE(noyau::estServeurLocal(adresse), local);
    }

    // Hors d'un serveur local, la clé de démonstration est retirée des clés crues ; seule, elle ne
    // laisse rien à croire et le refus le dit. Une clé de l'éditeur à côté d'elle reste crue.
    void clesPourLeServeur()
    {
        const QString demo = noyau::cleDeDemonstration();
        const QString pub = "untrusted comment: minisign public key\n" + demo + "\n";
        QString refus;
        QCOMPARE(noyau::clesPourLeServeur("http://127.0.0.1/maj", {demo}, &refus), QStringList{demo});
        QVERIFY(refus.isEmpty());
        QCOMPARE(noyau::clesPourLeServeur("http://maj1.ondrel.fr/maj", {m_editeur.publique(), pub}, &refus),
                 QStringList{m_editeur.publique()});
        QVERIFY(refus.isEmpty());
        QCOMPARE(noyau::clesPourLeServeur("http://maj1.ondrel.fr/maj", {pub}, &refus), QStringList());
        QVERIFY2(refus.contains("démonstration") && refus.contains("\"maj1.ondrel.fr\""), qPrintable(refus));
        refus.clear();
        QCOMPARE(noyau::clesPourLeServeur("http://maj1.ondrel.fr/maj", {}, &refus), QStringList());
        QVERIFY(refus.isEmpty());
        QCOMPARE(demo, m_demo.publique());
    }

    // Ce qui a été reçu : l'adresse au bout des redirections doit être locale, et le serveur qui a
    // répondu sur la boucle locale (un nom local que la résolution mène ailleurs ne suffit pas).
    void provenance_data()
    {
        QTest::addColumn<QString>("finale");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("refuse");  // vide : crue
        QTest::newRow("127.0.0.1") << "http://127.0.0.1:8085/f" << "127.0.0.1" << "";
        QTest::newRow("::1") << "http://[::1]:8085/f" << "::1" << "";
        QTest::newRow("localhost mené ailleurs") << "http://localhost/f" << "192.0.2.1" << "192.0.2.1";
        QTest::newRow("redirigé vers 0.0.0.0") << "http://0.0.0.0:8085/f" << "127.0.0.1" << "0.0.0.0";
        QTest::newRow("redirigé vers un nom public") << "http://maj1.ondrel.fr/f" << "192.0.2.1" << "maj1.ondrel.fr";
        QTest::newRow("aucune connexion") << "http://127.0.0.1/f" << "" << "adresse inconnue";
    }

    void provenance()
    {
        QFETCH(QString, finale);
        QFETCH(QString, ip);
        QFETCH(QString, refuse);
        const QString demo = noyau::cleDeDemonstration();
        QString refus;
        const QStringList cles = noyau::clesPourLaProvenance(finale, ip, {demo}, &refus);
        QCOMPARE(cles.isEmpty(), !refuse.isEmpty());
        QVERIFY2(refuse.isEmpty() ? refus.isEmpty() : refus.contains("\"" + refuse + "\""), qPrintable(refus));
        // Une clé de l'éditeur à côté reste crue.
        QCOMPARE(noyau::clesPourLaProvenance(finale, ip, {demo, m_editeur.publique()}, &refus).contains(m_editeur.publique()), true);
    }

    // Un arbre signé avec la clé de démonstration (dont tout le monde a la clé secrète) : accepté sur
    // la boucle locale ; servi par un autre serveur de mise à jour ou de fichiers, refusé sans qu'un
    // fichier en soit demandé, avec une raison qui nomme le serveur. 0.0.0.0 mène sous Linux à la
    // machine elle-même : sans la garde, ce serveur serait cru.
    void rechercheSigneeParLaDemonstration_data()
    {
        QTest::addColumn<bool>("majLocal");
        QTest::addColumn<bool>("fichiersLocal");
        QTest::addColumn<bool>("cleEditeur");
        QTest::newRow("serveurs locaux") << true << true << false;
        QTest::newRow("serveur de mise à jour non local") << false << true << false;
        QTest::newRow("serveur de fichiers non local") << true << false << false;
        QTest::newRow("serveur non local, clé de l'éditeur aussi intégrée") << true << false << true;
    }

    void rechercheSigneeParLaDemonstration()
    {
        QFETCH(bool, majLocal);
        QFETCH(bool, fichiersLocal);
        QFETCH(bool, cleEditeur);
        const QString ailleurs = QStringLiteral("http://0.0.0.0:%1").arg(m_serveur->port());
        QStringList cles{noyau::cleDeDemonstration()};
        if (cleEditeur)
            cles << m_editeur.publique();
        noyau::definirClesDeConfiance(cles);
        publier(m_demo, (fichiersLocal ? m_serveur->adresse() : ailleurs) + "/fichiers");
        MiseAJourEnLigne service;
        MiseAJourEnLigne::Parametres& p = service.parametres();
        p.URLDeTelechargement = (majLocal ? m_serveur->adresse() : ailleurs) + "/maj";
        p.FichierEnLigne = QStringLiteral("ondrel.ini");
        p.CheminLocal = QStringLiteral("Download");
        p.VersionLogiciel = QStringLiteral("2.28");
        p.NomDuFichierLog = QStringLiteral("historique.log");

        const bool reussi = service.rechercherMisesAJour();
        if (majLocal && fichiersLocal) {
            QVERIFY(reussi);
            QCOMPARE(service.entrees().size(), 2);
            QCOMPARE(m_dialogues->textes(), QStringList());
            return;
        }
        QVERIFY(!reussi);
        QCOMPARE(service.entrees().size(), 0);
        QCOMPARE(m_dialogues->textes().size(), 1);
        const QString texte = m_dialogues->textes().first();
        const QString refuse = majLocal ? "ondrel.ini" : "URLMAJ.INI";
        // Avec la clé de l'éditeur à côté, la démonstration n'est plus crue : « signée par une autre clé ».
        const QString raison = cleEditeur ? "signée par une autre clé" : "n'est admise que pour un serveur de mise à jour local";
        QVERIFY2(texte.contains("\"" + refuse + "\"") && texte.contains(raison), qPrintable(texte));
        if (!cleEditeur)
            QVERIFY2(texte.contains("\"0.0.0.0\""), qPrintable(texte));
        for (const QString& requete : m_serveur->requetes())
            QVERIFY2(!requete.startsWith(majLocal ? "/fichiers/FICHIERS" : "/maj"), qPrintable(requete));
        QVERIFY(!QFile::exists(dossier() + "Download/FICHIERS.INI"));
    }

    // Le serveur nommé est local, mais il redirige un fichier signé par la démonstration vers un autre
    // hôte (0.0.0.0 mène sous Linux à la machine elle-même : le fichier y est bien servi) : la règle
    // porte sur l'adresse d'où le fichier est venu, pas sur celle demandée. Une redirection qui
    // reste sur la boucle locale ne change rien.
    void redirectionHorsDeLaBoucle_data()
    {
        QTest::addColumn<QString>("redirige");
        QTest::addColumn<bool>("ailleurs");
        QTest::newRow("fichier de description vers 0.0.0.0") << "/fichiers/ondrel.ini" << true;
        QTest::newRow("signature de la liste vers 0.0.0.0") << "/fichiers/FICHIERS.INI.minisig" << true;
        QTest::newRow("fichier de description, même serveur local") << "/fichiers/ondrel.ini" << false;
    }

    void redirectionHorsDeLaBoucle()
    {
        QFETCH(QString, redirige);
        QFETCH(bool, ailleurs);
        noyau::definirClesDeConfiance(QStringList{noyau::cleDeDemonstration()});
        publier(m_demo, m_serveur->adresse() + "/fichiers");
        const QString hote = ailleurs ? QStringLiteral("http://0.0.0.0:%1").arg(m_serveur->port()) : m_serveur->adresse();
        m_serveur->rediriger(redirige, hote + "/ailleurs" + redirige);
        MiseAJourEnLigne service;
        MiseAJourEnLigne::Parametres& p = service.parametres();
        p.URLDeTelechargement = m_serveur->adresse() + "/maj";
        p.FichierEnLigne = QStringLiteral("ondrel.ini");
        p.CheminLocal = QStringLiteral("Download");
        p.VersionLogiciel = QStringLiteral("2.28");
        p.NomDuFichierLog = QStringLiteral("historique.log");

        const bool reussi = service.rechercherMisesAJour();
        QVERIFY(m_serveur->requetes().contains("/ailleurs" + redirige));
        if (!ailleurs) {
            QVERIFY(reussi);
            QCOMPARE(service.entrees().size(), 2);
            return;
        }
        QVERIFY(!reussi);
        QCOMPARE(service.entrees().size(), 0);
        QCOMPARE(m_dialogues->textes().size(), 1);
        const QString texte = m_dialogues->textes().first();
        QVERIFY2(texte.contains("n'est admise que pour un serveur de mise à jour local") && texte.contains("\"0.0.0.0\""),
                 qPrintable(texte));
        QVERIFY(!QFile::exists(dossier() + "Download/FICHIERS.INI"));
    }
};

QTEST_MAIN(TestCleDeDemonstration)
#include "TestCleDeDemonstration.moc"
