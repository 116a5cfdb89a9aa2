// Protocole de la mise à jour en ligne sans fenêtre : ce qu'il rapporte, dans quel ordre, et les
// bornes de temps de la vérification au démarrage, contre un vrai serveur HTTP sur 127.0.0.1.
#include "EnvironnementTest.h"
#include "FichiersTest.h"
#include "ServeurHttpTest.h"

#include "noyau/MiseAJourEnLigne.h"
#include "noyau/TelechargementHttp.h"

#include <QLocale>
#include <QTest>

#include <optional>

using noyau::MiseAJourEnLigne;

namespace {

// Note ce que le service rapporte, hors progression.
class SuiviNote : public noyau::SuiviMiseAJour {
public:
    QStringList evenements;
    int blocages = 0;
    int retablissements = 0;
    int progressions = 0;
    QList<bool> cochees;  // réponse de ligneCochee par position

    bool bloquerRecherche() override
    {
        ++blocages;
        return true;
    }
    void retablirRecherche(bool) override { ++retablissements; }
    void progression(const noyau::EtatProgression&) override { ++progressions; }
    void listeVidee() override { evenements << QStringLiteral("vidée"); }
    void sectionLue(const QString& nom) override { evenements << QStringLiteral("section ") + nom; }
    void entreeAjoutee(const TUnEnregistrement& e) override { evenements << QStringLiteral("entrée ") + e.NomDuFichier; }
    void entreeRetiree(int position) override { evenements << QStringLiteral("retirée %1").arg(position); }
    void selectionResumee(const noyau::ResumeSelection& r) override
    {
        evenements << QStringLiteral("résumé %1|%2|%3|%4").arg(r.total, r.aucuneLigne ? "sans ligne" : "", r.boutonTelecharger, r.titreListe);
    }
    void telechargementPossible(bool oui) override { evenements << QStringLiteral("possible %1").arg(oui); }
    void barresAZero(bool lesDeux) override { evenements << QStringLiteral("barres %1").arg(lesDeux ? 2 : 1); }
    void textesAuRepos() override { evenements << QStringLiteral("repos"); }
    void telechargementsEnCours(bool enCours) override { evenements << QStringLiteral("en cours %1").arg(enCours); }
    bool ligneCochee(int position) override { return position < cochees.size() && cochees.at(position); }
    void statutEntree(int position, const QString& statut, const QString&) override
    {
        evenements << QStringLiteral("statut %1 %2").arg(position).arg(statut);
    }
    void entreeMontree(int position) override { evenements << QStringLiteral("montrée %1").arg(position); }
};

const QByteArray Description = "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n";

}  // namespace

class TestMiseAJourEnLigne : public QObject, private EnvironnementTest {
    Q_OBJECT

private:
    std::unique_ptr<ServeurHttpTest> m_serveur;
    std::unique_ptr<MiseAJourEnLigne> m_service;

    QString telechargements() const { return dossier() + QStringLiteral("Download/"); }

    void publier(const QByteArray& liste)
    {
        m_serveur->servir("/maj/URLMAJ.INI", "[SERVEUR]\r\nLien=" + m_serveur->adresse("/fichiers").toUtf8() + "\r\n");
        m_serveur->servir("/fichiers/ondrel.ini", Description);
        m_serveur->servir("/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n");
        m_serveur->servir("/fichiers/DOSSIERS.INI", "[htdocs]\r\nOperation=1\r\n");
        m_serveur->servir("/fichiers/FICHIERS.INI", liste);
    }

    // Télécharge un fichier de description ; vrai s'il est arrivé.
    bool chercher(const QString& chemin)
    {
        return m_service->telechargerFichier(m_serveur->adresse(), chemin.mid(1), QStringLiteral("URLMAJ.INI"), QStringLiteral("-"),
                                             QStringLiteral("-"));
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // Un serveur figé n'arrête le téléchargement qu'au bout d'une seconde ici (60 s en production).
        noyau::TelechargementHttp::definirDelaisParDefaut({2000, 1});
    }

    void init()
    {
        preparerEnvironnement();
        QVERIFY(QDir().mkpath(telechargements()));
        m_serveur = std::make_unique<ServeurHttpTest>();
        m_service = std::make_unique<MiseAJourEnLigne>();
        MiseAJourEnLigne::Parametres& p = m_service->parametres();
        p.URLDeTelechargement = m_serveur->adresse("/maj");
        p.FichierEnLigne = QStringLiteral("ondrel.ini");
        p.CheminLocal = QStringLiteral("Download");
        p.VersionLogiciel = QStringLiteral("2.28");
        p.NomDuFichierLog = QStringLiteral("historique.log");
    }

    void cleanup()
    {
        m_service.reset();
        m_serveur.reset();
        libererEnvironnement();
    }

    void limitesParDefaut()
    {
        QCOMPARE(m_service->limitesDemarrage().parFichierMs, 10000);
        QVERIFY(m_service->limitesDemarrage().totalMs <= 25000);
    }

    // L'ordre de ce qui est rapporté pendant une recherche : liste vidée, sections et entrées,
    // entrées déjà téléchargées retirées, résumé, état du bouton, remise au repos.
    void rapportsDeLaRecherche()
    {
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n"
                "[b.maj]\r\nVersionMini=2.3\r\nTaille=1\r\n"
                "[c.maj]\r\nDestination=htdocs\r\nVersion=1\r\nTaille=5\r\nobligatoire=0\r\n");
        m_service->ajouterAHistorique({"a.maj", "2.29", "3", "d", "h", "Téléchargement = Ok", "x", "True"});
        SuiviNote suivi;
        m_service->definirSuivi(&suivi);
        QVERIFY(m_service->rechercherMisesAJour());
        QCOMPARE(suivi.evenements,
                 (QStringList{"vidée", "section a.maj", "entrée a.maj", "section b.maj", "section c.maj", "entrée c.maj", "retirée 0",
                              "résumé Aucun fichier sélectionné !||Télécharger la mise à jour sélectionnée...|Mise à jour disponible :",
                              "possible 0", "barres 2", "repos"}));
        QCOMPARE(m_dialogues->textes(), QStringList{"Aucune mise à jour disponible."});
        // Cinq fichiers : la recherche est bloquée pendant chacun, puis rétablie.
        QCOMPARE(suivi.blocages, 5);
        QCOMPARE(suivi.retablissements, 5);
        QCOMPARE(m_service->historique().nombre(), 1 + 4);
    }

    // Sans fenêtre, le service va au bout : l'interface est pompée pendant les téléchargements.
    void sansSuivi()
    {
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n");
        m_serveur->servir("/fichiers/a.maj", "abc");
        QVERIFY(m_service->rechercherMisesAJour());
        QCOMPARE(m_service->entrees().size(), 1);
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        QVERIFY(resultat.reussi);
        QVERIFY(resultat.fermer);
        QCOMPARE(lireOctets(telechargements() + QStringLiteral("a.maj")), QByteArray("abc"));
        QVERIFY(m_horloge->pompages >= 4);
        QCOMPARE(m_dialogues->textes().last(),
                 QStringLiteral("Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin "
                                "d'appliquer les mises à jour..."));
    }

    // La case d'une ligne décide au moment du téléchargement ; chaque entrée traitée est montrée.
    void lignesDecochees()
    {
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n[b.maj]\r\nDestination=htdocs\r\nTaille=2\r\n");
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/b.maj", "de");
        QVERIFY(m_service->rechercherMisesAJour());
        SuiviNote suivi;
        suivi.cochees = {false, true};
        m_service->definirSuivi(&suivi);
        QVERIFY(m_service->telechargerMisesAJour().fermer);
        QCOMPARE(suivi.evenements,
                 (QStringList{"en cours 1", "barres 2",
                              "résumé 2 fichiers sélectionnés pour 5 octets au total.||Télécharger les mises à jour "
                              "sélectionnées...|Mise(s) à jour disponible(s) :",
                              "résumé 2 fichiers sélectionnés pour 5 octets au total.||Télécharger les mises à jour "
                              "sélectionnées...|Mise(s) à jour disponible(s) :",
                              "barres 1", "statut 0 Fichier non téléchargé", "montrée 0", "barres 1",
                              "statut 1 Téléchargement = Ok", "montrée 1"}));
        QVERIFY(!QFile::exists(telechargements() + QStringLiteral("a.maj")));
        QCOMPARE(lireOctets(telechargements() + QStringLiteral("b.maj")), QByteArray("de"));
    }

    // Vérification au démarrage : chaque fichier a sa durée maximale et l'ensemble son échéance ;
    // hors de la vérification, les longues limites restent. Le serveur envoie un octet toutes les
    // 50 ms (jamais bloqué) : environ 600 ms pour 12 octets.
    void bornes_data()
    {
        QTest::addColumn<std::optional<int>>("parFichierMs");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<bool>("reussi");
        QTest::newRow("hors vérification") << std::optional<int>() << 0 << true;
        QTest::newRow("durée par fichier") << std::optional<int>(150) << 20000 << false;
        QTest::newRow("échéance commune") << std::optional<int>(20000) << 150 << false;
    }

    void bornes()
    {
        QFETCH(std::optional<int>, parFichierMs);
        QFETCH(int, totalMs);
        QFETCH(bool, reussi);
        m_serveur->servirGoutteAGoutte("/lent.ini", "[SERVEUR]\r\n", 50);
        std::optional<MiseAJourEnLigne::Borne> borne;
        if (parFichierMs) {
            m_service->definirLimitesDemarrage({*parFichierMs, totalMs});
            borne.emplace(*m_service);
        }
        QCOMPARE(chercher(QStringLiteral("/lent.ini")), reussi);
        QCOMPARE(m_service->historique().lignes().first().at(7), reussi ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(QFile::exists(dossier() + QStringLiteral("URLMAJ.INI")), reussi);
    }

    // Échéance passée : plus aucune demande, comme si le serveur ne répondait pas ; levée, tout reprend.
    void echeancePassee()
    {
        m_serveur->servir("/URLMAJ.INI", "[SERVEUR]\r\n");
        m_service->definirLimitesDemarrage({10000, 0});
        {
            const MiseAJourEnLigne::Borne borne(*m_service);
            QVERIFY(!chercher(QStringLiteral("/URLMAJ.INI")));
            QVERIFY(m_service->raison().contains(QStringLiteral("ne répond pas")));
            QCOMPARE(m_serveur->requetes(), QStringList());
            QCOMPARE(m_service->historique().lignes().first().at(5), QStringLiteral("Téléchargement = Erreur"));
        }
        QVERIFY(chercher(QStringLiteral("/URLMAJ.INI")));
        QCOMPARE(m_serveur->requetes(), QStringList{"/URLMAJ.INI"});
    }
};

QTEST_MAIN(TestMiseAJourEnLigne)
#include "TestMiseAJourEnLigne.moc"
