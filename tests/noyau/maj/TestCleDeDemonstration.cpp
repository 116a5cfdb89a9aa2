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
        for (const auto& [chemin, contenu] : fichiers) {
            m_serveur->servir(chemin, contenu);
            m_serveur->servir(chemin + ".minisig", cle.signer(contenu, commentairePublication("2.29", chemin.section(u'/', -1).toUtf8())));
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
};

QTEST_MAIN(TestCleDeDemonstration)
#include "TestCleDeDemonstration.moc"
