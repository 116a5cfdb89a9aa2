// Un téléchargement finit toujours : plancher de débit qu'un envoi goutte à goutte ne passe pas, durée
// totale proportionnelle à la taille annoncée, annulation qui garde la partie reçue. Serveur HTTP réel
// sur 127.0.0.1 ; les limites sont réduites pour que chaque cas dure moins d'une seconde ou deux.
#include "FichiersTest.h"
#include "ServeurHttpTest.h"

#include "noyau/maj/TelechargementHttp.h"

#include <QTemporaryDir>
#include <QTest>

using noyau::TelechargementHttp;

class TestTelechargementBorne : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ServeurHttpTest> m_serveur;
    std::unique_ptr<QTemporaryDir> m_dossier;
    QString cible() const { return m_dossier->filePath(QStringLiteral("cible.bin")); }

private slots:
    void init()
    {
        m_serveur = std::make_unique<ServeurHttpTest>();
        m_dossier = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dossier->isValid());
    }

    void cleanup()
    {
        m_serveur.reset();
        m_dossier.reset();
    }

    // Les valeurs de production : moins de 1 Ko/s pendant 30 s échoue ; un fichier de taille connue a
    // deux minutes plus le temps de l'envoyer à 2 Ko/s.
    void valeursDeProduction()
    {
        const TelechargementHttp::Delais d;
        QCOMPARE(d.vitesseMinimale, 1024);
        QCOMPARE(d.blocageSecondes, 30);
        QCOMPARE(d.dureeDeBaseMs, 120000);
        QCOMPARE(d.debitMoyenMinimal, 2048);
    }

    // 50 octets par seconde : sous le plancher de 1 Ko/s, l'envoi goutte à goutte est arrêté après
    // la seconde de blocage permise ici (30 s en production), au lieu de ses 8 s.
    void goutteAGoutteSousLePlancher()
    {
        m_serveur->servirGoutteAGoutte(QStringLiteral("/goutte.ini"), QByteArray(400, 'g'), 20);
        TelechargementHttp::Delais delais;
        delais.blocageSecondes = 1;
        delais.dureeDeBaseMs = 0;
        TelechargementHttp telechargement(delais);
        QVERIFY(!telechargement.telecharger(m_serveur->adresse("/goutte.ini"), cible(), QString(), QString(), {}));
        QCOMPARE(telechargement.raison(), QStringLiteral("transfert trop lent (moins de 1024 octets par seconde pendant 1 s)"));
        QVERIFY(!QFile::exists(cible()));
    }

    // Au-dessus du plancher, la durée totale d'un fichier dont la taille est connue (taille de la liste,
    // ou taille maximale d'un fichier de description) reste bornée : ici 100 ms + 30 octets à
    // 100 octets/s = 0,4 s, pour un envoi qui durerait 0,6 s. Sans taille connue, pas de telle borne.
    void dureeProportionnelleALaTaille_data()
    {
        QTest::addColumn<QString>("taille");
        QTest::addColumn<qint64>("tailleMaximale");
        QTest::addColumn<QString>("raison");
        QTest::newRow("taille de la liste") << "30" << qint64(-1) << "le serveur n'a pas tout envoyé dans le délai total de 0,4 s";
        QTest::newRow("taille maximale") << QString() << qint64(30) << "le serveur n'a pas tout envoyé dans le délai total de 0,4 s";
        QTest::newRow("taille inconnue") << QString() << qint64(-1) << QString();
    }

    void dureeProportionnelleALaTaille()
    {
        QFETCH(QString, taille);
        QFETCH(qint64, tailleMaximale);
        QFETCH(QString, raison);
        m_serveur->servirGoutteAGoutte(QStringLiteral("/lent.maj"), QByteArray(30, 'l'), 20);
        TelechargementHttp::Delais delais;
        delais.vitesseMinimale = 1;
        delais.dureeDeBaseMs = 100;
        delais.debitMoyenMinimal = 100;
        TelechargementHttp telechargement(delais);
        const bool reussi = telechargement.telecharger(m_serveur->adresse("/lent.maj"), cible(), taille, QString(), {}, tailleMaximale);
        QCOMPARE(reussi, raison.isEmpty());
        QCOMPARE(telechargement.raison(), raison);
        QCOMPARE(QFile::exists(cible()), reussi);
    }

    // Annulée pendant le transfert d'un serveur qui ne finira jamais : arrêt aussitôt, la partie reçue
    // et son validateur restent, et la demande suivante ne prend que la suite. Une annulation encore
    // demandée fait échouer tout nouveau téléchargement sans rien demander au serveur.
    void annulationGardeLaReprise()
    {
        const QByteArray contenu(5000, 'r');
        m_serveur->servirValide(QStringLiteral("/long.maj"), contenu, {"\"v1\"", {}, true, 1200, true});
        bool annuler = false;
        TelechargementHttp telechargement;
        telechargement.definirAnnulation(&annuler);
        const auto progression = [&](qint64 recus, qint64) {
            if (recus >= 1200)
                annuler = true;
        };
        QVERIFY(!telechargement.telecharger(m_serveur->adresse("/long.maj"), cible(), "5000", QString(), progression));
        QVERIFY(telechargement.annule());
        QCOMPARE(telechargement.raison(), QStringLiteral("téléchargement annulé"));
        QCOMPARE(lireOuAbsent(cible() + ".partiel"), contenu.left(1200));
        QVERIFY(QFile::exists(cible() + ".partiel.valideur"));

        m_serveur->oublierRequetes();
        QVERIFY(!telechargement.telecharger(m_serveur->adresse("/long.maj"), cible(), "5000", QString(), {}));
        QVERIFY(telechargement.annule());
        QCOMPARE(m_serveur->requetes(), QStringList());

        annuler = false;
        m_serveur->servirValide(QStringLiteral("/long.maj"), contenu, {"\"v1\"", {}, true, -1, false});
        QVERIFY2(telechargement.telecharger(m_serveur->adresse("/long.maj"), cible(), "5000", QString(), {}),
                 qPrintable(telechargement.raison()));
        QVERIFY(!telechargement.annule());
        QCOMPARE(lireOuAbsent(cible()), contenu);
        QCOMPARE(m_serveur->journal().size(), 1);
        QCOMPARE(m_serveur->journal().first().plage, QByteArray("bytes=1200-"));
        QVERIFY(!QFile::exists(cible() + ".partiel"));
    }
};

QTEST_GUILESS_MAIN(TestTelechargementBorne)
#include "TestTelechargementBorne.moc"
