// Protocole de la mise à jour en ligne sans fenêtre : ce qu'il rapporte, dans quel ordre, et les
// bornes de temps de la vérification au démarrage, contre un vrai serveur HTTP sur 127.0.0.1.
#include "ArchivesTest.h"
#include "EnvironnementTest.h"
#include "FichiersTest.h"
#include "ServeurHttpTest.h"
#include "SignatureTest.h"

#include "noyau/maj/VerificationAuDemarrage.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/reglages/Reglages.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/maj/TelechargementHttp.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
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

// Modification d'un arbre signé avant de le servir (nom du fichier, contenu ou signature).
enum class Alteration { Aucune, SignatureAbsente, AutreCle, ListeModifiee, CommentaireModifie, UrlmajNonSigne, EntreeSansEmpreinte };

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

    // Clés de l'éditeur et d'un autre, faites pour ces tests.
    const CleDeSignature m_editeur = CleDeSignature::nouvelle();
    const CleDeSignature m_autre = CleDeSignature::nouvelle();

    // Dossiers d'une publication ; nul : la publication n'a pas de liste des dossiers.
    static inline const QByteArray Dossiers = "[htdocs]\r\nOperation=1\r\n";

    // Sert `chemin` et sa signature par l'éditeur, avec le commentaire de l'outil de publication.
    // `nom` : celui sous lequel le fichier a été signé, par défaut celui de son chemin.
    void servirSigne(const QString& chemin, const QByteArray& contenu, const QByteArray& version = "2.29", QString nom = QString())
    {
        if (nom.isEmpty())
            nom = chemin.section(u'/', -1);
        m_serveur->servir(chemin, contenu);
        m_serveur->servir(chemin + ".minisig", m_editeur.signer(contenu, commentairePublication(version, nom.toUtf8())));
    }

    // Arbre signé par l'éditeur : URLMAJ.INI, description (avec l'enregistrement de la publication
    // `version`, qui expire le `expire`) et listes, chacun avec son « .minisig ».
    void publierSigne(const QByteArray& liste, Alteration alteration, const QByteArray& version = "2.29",
                      const QByteArray& dossiers = Dossiers, const QByteArray& expire = "2099-12-31T00:00:00Z")
    {
        const QByteArray urlmaj = "[SERVEUR]\r\nLien=" + m_serveur->adresse("/fichiers").toUtf8() + "\r\n";
        QList<std::pair<QString, QByteArray>> fichiers = {{"/maj/URLMAJ.INI", urlmaj},
                                                          {"/fichiers/ondrel.ini", descriptionPubliee(liste, dossiers, version, expire)},
                                                          {"/fichiers/FICHIERS.INI", liste}};
        if (!dossiers.isNull())
            fichiers.append({"/fichiers/DOSSIERS.INI", dossiers});
        m_serveur->servir("/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n");
        for (const auto& [chemin, contenu] : fichiers) {
            const bool liste = chemin.endsWith("FICHIERS.INI");
            const QByteArray nom = chemin.section(u'/', -1).toUtf8();
            QByteArray servi = contenu;
            QByteArray signature = (liste && alteration == Alteration::AutreCle ? m_autre : m_editeur)
                                       .signer(contenu, commentairePublication(version, nom));
            if (liste && alteration == Alteration::ListeModifiee)
                servi.replace("Taille=3", "Taille=4");
            if (liste && alteration == Alteration::CommentaireModifie)
                signature.replace("trusted comment: ", "trusted comment: x");
            m_serveur->servir(chemin, servi);
            const bool sansSignature = (liste && alteration == Alteration::SignatureAbsente)
                                       || (chemin.endsWith("URLMAJ.INI") && alteration == Alteration::UrlmajNonSigne);
            if (!sansSignature)
                m_serveur->servir(chemin + ".minisig", signature);
        }
    }

    // Liste d'une version : son marqueur et une entrée a.maj, avec leurs empreintes.
    static QByteArray listeDeVersion(const QByteArray& version, const QByteArray& suite = QByteArray())
    {
        return "[AFaire.maj]\r\nDestination=htdocs\r\nVersion=" + version + "\r\nTaille=1\r\nSha256=" + sha256("m") +
               "\r\n[a.maj]\r\nDestination=htdocs\r\nVersion=" + version + "\r\nTaille=3\r\nSha256=" + sha256("abc") + "\r\n" + suite;
    }

    static QByteArray sha256(const QByteArray& octets) { return QCryptographicHash::hash(octets, QCryptographicHash::Sha256).toHex(); }

private slots:
    void initTestCase()
    {
        reglerTestsDeMiseAJour();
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
        // La ligne d'avant, celle des listes non signées, puis les quatre fichiers de la recherche.
        QCOMPARE(m_service->historique().nombre(), 1 + 1 + 4);
        QCOMPARE(m_service->historique().lignes().at(4).at(5), QStringLiteral("non signé"));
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

    // Délais réduits pour juger un envoi goutte à goutte en moins d'une seconde : pas de plancher de
    // débit, et un fichier de taille connue a 100 ms plus le temps de l'envoyer à 256 Ko/s. Le service
    // est refait, il prend les délais à sa construction. Rend les délais d'avant.
    noyau::TelechargementHttp::Delais delaisReduits()
    {
        const noyau::TelechargementHttp::Delais avant = noyau::TelechargementHttp::delaisParDefaut();
        noyau::TelechargementHttp::Delais delais = avant;
        delais.vitesseMinimale = 1;
        delais.dureeDeBaseMs = 100;
        delais.debitMoyenMinimal = 256 * 1024;
        noyau::TelechargementHttp::definirDelaisParDefaut(delais);
        const MiseAJourEnLigne::Parametres parametres = m_service->parametres();
        m_service = std::make_unique<MiseAJourEnLigne>();
        m_service->parametres() = parametres;
        return avant;
    }

    // Un fichier de description, dont la liste ne donne pas la taille, fait au plus 64 Ko, et sa durée
    // est celle d'un fichier de 64 Ko : ici 100 ms + 64 Ko à 256 Ko/s = 0,35 s, pour un envoi qui
    // durerait 0,6 s (36 minutes en production avec l'ancien plafond de 4 Mo, 2 min 32 s désormais).
    void descriptionBornee_data()
    {
        QTest::addColumn<QByteArray>("contenu");
        QTest::addColumn<bool>("goutteAGoutte");
        QTest::addColumn<QString>("raison");  // vide : reçu
        QTest::newRow("goutte à goutte") << QByteArray(60, 'g') << true
                                         << "le serveur n'a pas tout envoyé dans le délai total de 0,35 s";
        QTest::newRow("64 Ko d'un coup") << QByteArray(64 * 1024, 'd') << false << QString();
        QTest::newRow("un octet de trop") << QByteArray(64 * 1024 + 1, 'd') << false << "taille trop grande, au-delà de la limite de 65536 octets";
    }

    void descriptionBornee()
    {
        QFETCH(QByteArray, contenu);
        QFETCH(bool, goutteAGoutte);
        QFETCH(QString, raison);
        const auto remettre = qScopeGuard([avant = delaisReduits()] { noyau::TelechargementHttp::definirDelaisParDefaut(avant); });
        if (goutteAGoutte)
            m_serveur->servirGoutteAGoutte("/description.ini", contenu, 10);
        else
            m_serveur->servir("/description.ini", contenu);
        QCOMPARE(chercher(QStringLiteral("/description.ini")), raison.isEmpty());
        QCOMPARE(m_service->raison(), raison);
        QCOMPARE(lireOuAbsent(dossier() + QStringLiteral("URLMAJ.INI")), raison.isEmpty() ? contenu : lireOuAbsent(QString()));
    }

    // Une liste dont la publication signée donne la taille n'a que le temps d'un fichier de cette
    // taille (ici 100 ms), au lieu de celui de sa taille maximale : un serveur qui l'envoie goutte à
    // goutte ne retient pas la recherche. Sans clé, la taille publiée n'est pas crue.
    void listeSigneeBornee_data()
    {
        QTest::addColumn<QString>("liste");
        QTest::addColumn<int>("intervalleMs");  // entre deux octets : 0,6 à 1 s pour toute la liste
        QTest::addColumn<bool>("signee");
        QTest::addColumn<QString>("raison");    // vide : reçue
        const QString delai = QStringLiteral("le serveur n'a pas tout envoyé dans le délai total de 0,1 s");
        QTest::newRow("liste des fichiers signée") << "FICHIERS.INI" << 5 << true << delai;
        QTest::newRow("liste des dossiers signée") << "DOSSIERS.INI" << 25 << true << delai;
        QTest::newRow("liste des fichiers, sans clé") << "FICHIERS.INI" << 5 << false << QString();
    }

    void listeSigneeBornee()
    {
        QFETCH(QString, liste);
        QFETCH(int, intervalleMs);
        QFETCH(bool, signee);
        QFETCH(QString, raison);
        const auto remettre = qScopeGuard([avant = delaisReduits()] { noyau::TelechargementHttp::definirDelaisParDefaut(avant); });
        if (signee)
            noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        const auto sansCle = qScopeGuard([] { noyau::definirClesDeConfiance(QStringList()); });
        const QByteArray fichiers = listeDeVersion("2.29");
        publierSigne(fichiers, Alteration::Aucune);
        m_serveur->servirGoutteAGoutte("/fichiers/" + liste, liste == "FICHIERS.INI" ? fichiers : Dossiers, intervalleMs);
        QCOMPARE(m_service->rechercherMisesAJour(), raison.isEmpty());
        QCOMPARE(m_service->entrees().size(), raison.isEmpty() ? 2 : 0);
        const auto& lignes = m_service->historique().lignes();
        const qsizetype ligne =
            std::find_if(lignes.begin(), lignes.end(), [&](const QStringList& l) { return l.first() == liste; }) - lignes.begin();
        QVERIFY(ligne < lignes.size());
        QCOMPARE(m_service->historique().raison(ligne), raison);
    }

    // Un fichier de description qui n'arrive pas : l'utilisateur lit lequel et pourquoi, la recherche
    // échoue (et non « terminée » avec une liste vide sans un mot) ; une liste trop grande le dit avec
    // sa limite, pas comme une liste absente.
    void descriptionNonRecue_data()
    {
        QTest::addColumn<bool>("signee");
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<bool>("tropGrande");  // sinon : 404
        QTest::addColumn<QString>("message");
        const QString absent = QStringLiteral("n'a pas pu être obtenu du serveur de mise à jour : le serveur a répondu par l'erreur HTTP 404.");
        const QString grande = QStringLiteral("du serveur de mise à jour est refusé : liste trop grande, 4194304 octets au plus.");
        QTest::newRow("description absente, sans clé") << false << "/fichiers/ondrel.ini" << false << "\"ondrel.ini\" " + absent;
        QTest::newRow("description absente, signée") << true << "/fichiers/ondrel.ini" << false << "\"ondrel.ini\" " + absent;
        QTest::newRow("liste des fichiers absente, signée") << true << "/fichiers/FICHIERS.INI" << false << "\"FICHIERS.INI\" " + absent;
        QTest::newRow("liste des dossiers absente, signée") << true << "/fichiers/DOSSIERS.INI" << false << "\"DOSSIERS.INI\" " + absent;
        QTest::newRow("liste des fichiers trop grande, signée") << true << "/fichiers/FICHIERS.INI" << true << "\"FICHIERS.INI\" " + grande;
        QTest::newRow("liste des fichiers trop grande, sans clé") << false << "/fichiers/FICHIERS.INI" << true << "\"FICHIERS.INI\" " + grande;
    }

    void descriptionNonRecue()
    {
        QFETCH(bool, signee);
        QFETCH(QString, chemin);
        QFETCH(bool, tropGrande);
        QFETCH(QString, message);
        if (signee)
            noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        const auto sansCle = qScopeGuard([] { noyau::definirClesDeConfiance(QStringList()); });
        const QByteArray liste = listeDeVersion("2.29") + (tropGrande ? QByteArray(4 * 1024 * 1024, ';') : QByteArray());
        publierSigne(liste, Alteration::Aucune);
        if (!tropGrande)
            m_serveur->repondreStatut(chemin, 404);
        QVERIFY(!m_service->rechercherMisesAJour());
        QCOMPARE(m_service->entrees().size(), 0);
        const QStringList textes = m_dialogues->textes();
        QVERIFY2(!textes.isEmpty() && textes.first().endsWith(message), qPrintable(textes.join(" | ")));
        QVERIFY2(!textes.join(u' ').contains("liste absente"), qPrintable(textes.join(" | ")));
    }

    // Avec une clé de l'éditeur : chaque fichier de description doit être signé par elle, sinon rien de
    // ce serveur n'est proposé et la copie locale d'avant reste telle quelle.
    void rechercheSignee_data()
    {
        QTest::addColumn<Alteration>("alteration");
        QTest::addColumn<QString>("fichierRefuse");
        QTest::addColumn<QString>("raison");
        QTest::newRow("arbre correct") << Alteration::Aucune << QString() << QString();
        QTest::newRow("signature absente") << Alteration::SignatureAbsente << "FICHIERS.INI" << "signature absente";
        QTest::newRow("autre clé") << Alteration::AutreCle << "FICHIERS.INI" << "signée par une autre clé";
        QTest::newRow("liste changée d'un octet") << Alteration::ListeModifiee << "FICHIERS.INI" << "signature invalide";
        QTest::newRow("commentaire de confiance changé") << Alteration::CommentaireModifie << "FICHIERS.INI"
                                                         << "commentaire de confiance modifié";
        QTest::newRow("URLMAJ.INI sans signature") << Alteration::UrlmajNonSigne << "URLMAJ.INI" << "signature absente";
    }

    void rechercheSignee()
    {
        QFETCH(Alteration, alteration);
        QFETCH(QString, fichierRefuse);
        QFETCH(QString, raison);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        const QByteArray ancienneListe = "[ancien.maj]\r\nTaille=1\r\n";
        ecrireOctets(telechargements() + "FICHIERS.INI", ancienneListe);
        ecrireOctets(telechargements() + "URLMAJ.INI", "ancien");
        publierSigne(listeDeVersion("2.29"), alteration);
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        const Arbre avant = arbre(dossier());

        const bool reussi = m_service->rechercherMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        if (fichierRefuse.isEmpty()) {
            QVERIFY(reussi);
            QCOMPARE(m_service->entrees().size(), 2);
            QCOMPARE(m_dialogues->textes(), QStringList());
            // La publication et les signatures restent à côté des listes, pour l'installation au prochain démarrage.
            for (const QString nom : {"ondrel.ini", "FICHIERS.INI", "DOSSIERS.INI"})
                QVERIFY2(QFile::exists(telechargements() + nom + ".minisig"), qPrintable(nom));
            QVERIFY(m_service->telechargerMisesAJour().fermer);
            QCOMPARE(lireOctets(telechargements() + "a.maj"), QByteArray("abc"));
            QCOMPARE(lireOctets(telechargements() + "AFaire.maj"), QByteArray("m"));
            QCOMPARE(lireOctets(telechargements() + "SELECTION.INI"), QByteArray("[a.maj]\r\n"));
            return;
        }
        QVERIFY(!reussi);
        QCOMPARE(m_service->entrees().size(), 0);
        QCOMPARE(m_dialogues->textes().size(), 1);
        QVERIFY2(m_dialogues->textes().first().contains("\"" + fichierRefuse + "\"") && m_dialogues->textes().first().contains(raison),
                 qPrintable(m_dialogues->textes().first()));
        // La ligne d'historique du fichier refusé garde la raison, montrée au survol de son statut.
        const auto& lignes = m_service->historique().lignes();
        const qsizetype ligne = std::find_if(lignes.begin(), lignes.end(), [&](const QStringList& l) { return l.first() == fichierRefuse; })
                                - lignes.begin();
        QVERIFY(ligne < lignes.size());
        QCOMPARE(lignes.at(ligne).at(5), QStringLiteral("Téléchargement = Erreur"));
        QVERIFY2(m_service->historique().raison(ligne).contains(raison), qPrintable(m_service->historique().raison(ligne)));
        // La copie refusée n'a rien remplacé, et rien n'a été laissé hors des copies d'avant.
        const Arbre apres = arbre(dossier());
        QCOMPARE(apres.value("Download/FICHIERS.INI"), ancienneListe);
        QCOMPARE(apres.value("Download/URLMAJ.INI").isEmpty(), false);
        for (const QString& nom : apres.keys())
            QVERIFY2(avant.contains(nom) || nom.startsWith("Download/"), qPrintable(nom));
        QVERIFY(!apres.contains("Download/FICHIERS.INI.a-verifier"));
        QVERIFY(!apres.contains("Download/a.maj"));
    }

    // Une publication signée rejouée, qui n'apporte pas de version plus récente que celle installée
    // (2.30 sur une base 2.28), ne propose rien : elle ferait réinstaller une version passée.
    void publicationRejouee_data()
    {
        QTest::addColumn<QByteArray>("versionApportee");
        QTest::addColumn<int>("entrees");
        QTest::newRow("version plus récente") << QByteArray("2.31") << 2;
        QTest::newRow("même version, rejouée") << QByteArray("2.30") << 0;
        QTest::newRow("entre la base et la version installée") << QByteArray("2.29") << 0;
        QTest::newRow("version ancienne, rejouée") << QByteArray("2.1") << 0;
    }

    void publicationRejouee()
    {
        QFETCH(QByteArray, versionApportee);
        QFETCH(int, entrees);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        m_service->parametres().VersionInstallee = QStringLiteral("2.30");
        publierSigne(listeDeVersion(versionApportee), Alteration::Aucune, versionApportee);
        const bool reussi = m_service->rechercherMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QCOMPARE(reussi, entrees > 0);
        QCOMPARE(m_service->entrees().size(), entrees);
        if (entrees == 0) {
            QCOMPARE(m_dialogues->textes(),
                     QStringList{"La liste signée du serveur de mise à jour apporte la version " + versionApportee +
                                 ", qui n'est pas plus récente que la version installée 2.30 : rien n'est proposé."});
            // Les listes refusées n'ont rien remplacé et ne restent pas sous leur nom d'attente.
            QCOMPARE(QDir(telechargements()).entryList({"*.INI", "*.ini", "*.attente*"}, QDir::Files, QDir::Name),
                     (QStringList{"LOGICIEL.INI", "URLMAJ.INI"}));
        }
    }

    // Avec une clé : des fichiers signés mais qui ne forment pas la publication annoncée sont refusés
    // comme une mauvaise signature, chacun avec sa raison, et rien n'est proposé ni gardé.
    // Vérification au démarrage : annoncée seulement pour une version plus récente que celle installée
    // et, signée, pour une publication qui tient comme à la recherche ; rien n'est gardé des fichiers reçus.
    void verificationAuDemarrage_data()
    {
        QTest::addColumn<bool>("signee");
        QTest::addColumn<QString>("attaque");
        QTest::addColumn<QByteArray>("installee");
        QTest::addColumn<bool>("disponible");
        QTest::newRow("plus récente") << false << "" << QByteArray("2.28") << true;
        QTest::newRow("déjà installée") << false << "" << QByteArray("2.29") << false;
        QTest::newRow("signée plus récente") << true << "" << QByteArray("2.28") << true;
        QTest::newRow("signée rejouée") << true << "" << QByteArray("2.30") << false;
        QTest::newRow("signée expirée") << true << "expirée" << QByteArray("2.28") << false;
        QTest::newRow("liste d'une autre publication") << true << "mélange" << QByteArray("2.28") << false;
        QTest::newRow("description sans enregistrement") << true << "sans enregistrement" << QByteArray("2.28") << false;
    }

    void verificationAuDemarrage()
    {
        QFETCH(bool, signee);
        QFETCH(QString, attaque);
        QFETCH(QByteArray, installee);
        QFETCH(bool, disponible);
        m_horloge->dateDeDepart = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        ecrireOctets(dossier() + "config.ini", "[VERSION]\r\nVersionInstallee=" + installee + "\r\n");
        const QByteArray liste = listeDeVersion("2.29", "[AFaireDebut.maj]\r\nDenomination=ONDREL v.2.29\r\nTaille=1\r\nSha256=" +
                                                            sha256("d") + "\r\n");
        if (signee) {
            noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
            publierSigne(liste, Alteration::Aucune, "2.29", Dossiers,
                         attaque == "expirée" ? QByteArray("2026-12-01T08:00:00Z") : QByteArray("2099-12-31T00:00:00Z"));
            if (attaque == "mélange")
                servirSigne("/fichiers/FICHIERS.INI", liste + "[b.maj]\r\nTaille=1\r\n");
            if (attaque == "sans enregistrement")
                servirSigne("/fichiers/ondrel.ini", Description);
        } else {
            publier(liste);
        }
        noyau::Reglages reglages;
        // Le premier serveur ne répond pas : le second donne URLMAJ.INI.
        reglages.URLDeTelechargement1 = m_serveur->adresse("/absent");
        reglages.URLDeTelechargement2 = m_serveur->adresse("/maj");
        reglages.FichierEnLigne = QStringLiteral("ondrel.ini");
        QCOMPARE(noyau::TrouverServeurMAJ(*m_service, reglages), reglages.URLDeTelechargement2);

        const noyau::AnnonceMiseAJour annonce = noyau::VerifierMAJAuDemarrage(*m_service, reglages, noyau::horloge().maintenantUtc());
        QVERIFY(annonce.serveurJoint);
        QCOMPARE(annonce.disponible, disponible);
        QCOMPARE(annonce.version, QStringLiteral("2.29"));
        QCOMPARE(annonce.nom, QStringLiteral("ONDREL v.2.29"));
        QCOMPARE(reglages.VersionInstallee, QString::fromLatin1(installee));
        // Ni les fichiers reçus ni leurs signatures ne restent dans le dossier de l'application.
        QCOMPARE(QDir(dossier()).entryList({"*.INI", "*.minisig"}, QDir::Files), QStringList{"config.ini"});
        QVERIFY2(m_dialogues->boites.isEmpty(), qPrintable(m_dialogues->textes().join(u'\n')));
    }

    // Aucun serveur : rien n'est annoncé, dans les limites du démarrage.
    void verificationAuDemarrageSansServeur()
    {
        noyau::Reglages reglages;
        reglages.URLDeTelechargement1 = m_serveur->adresse("/absent");
        reglages.URLDeTelechargement2 = m_serveur->adresse("/absent2");
        reglages.FichierEnLigne = QStringLiteral("ondrel.ini");
        QCOMPARE(noyau::TrouverServeurMAJ(*m_service, reglages), QStringLiteral("Pas de resultat"));
        const noyau::AnnonceMiseAJour annonce = noyau::VerifierMAJAuDemarrage(*m_service, reglages, noyau::horloge().maintenantUtc());
        QVERIFY(!annonce.serveurJoint);
        QVERIFY(!annonce.disponible);
        QVERIFY(m_dialogues->boites.isEmpty());
    }

    void publicationDefaite_data()
    {
        QTest::addColumn<QString>("attaque");
        QTest::addColumn<QString>("message");  // début du message, ou texte entier
        const QString refus = QStringLiteral("Le fichier \"%1\" du serveur de mise à jour est refusé : %2");
        QTest::newRow("listes de deux versions mêlées")
            << "mélange" << refus.arg("DOSSIERS.INI", "empreinte différente de celle de la publication \"ondrel.ini\"");
        QTest::newRow("liste des dossiers servie comme liste des fichiers")
            << "rôles échangés" << refus.arg("FICHIERS.INI", "signé pour un autre fichier (commentaire de confiance « Ondrel 2.29 "
                                                              "DOSSIERS.INI signé le 2026-01-01T00:00:00Z »)");
        // Absente du serveur : le message dit pourquoi elle n'est pas arrivée.
        QTest::newRow("liste des dossiers absente du serveur")
            << "dossiers absents"
            << QStringLiteral("Le fichier \"DOSSIERS.INI\" n'a pas pu être obtenu du serveur de mise à jour : le serveur a répondu "
                              "par l'erreur HTTP 404.");
        QTest::newRow("liste des fichiers trop grande")
            << "liste trop grande"
            << QStringLiteral("Le fichier \"FICHIERS.INI\" du serveur de mise à jour est refusé : liste trop grande, 4194304 octets au plus.");
        QTest::newRow("liste des dossiers nommée sans taille ni empreinte")
            << "dossiers non mesurés" << refus.arg("DOSSIERS.INI", "sa taille et son empreinte manquent");
        QTest::newRow("description sans enregistrement")
            << "sans enregistrement" << refus.arg("ondrel.ini", "il ne porte pas d'enregistrement de publication [PUBLICATION]");
        QTest::newRow("liste sans version") << "liste sans version"
                                            << refus.arg("FICHIERS.INI", "la liste ne donne pas de version (clé Version de la section "
                                                                         "AFaire.maj)");
        QTest::newRow("version de la liste autre que celle de la publication")
            << "autre version" << refus.arg("FICHIERS.INI", "la liste apporte la version 2.29 et la publication \"ondrel.ini\" la version 2.31");
        QTest::newRow("taille de la liste autre") << "taille" << refus.arg("FICHIERS.INI", "taille de");
        QTest::newRow("liste sous un autre nom")
            << "autre nom" << refus.arg("ondrel.ini", "il nomme la liste \"LISTE.INI\" au lieu de FICHIERS.INI");
        QTest::newRow("expiration illisible") << "expiration illisible" << refus.arg("ondrel.ini", "sa date d'expiration \"31/12/2099\"");
        QTest::newRow("publication expirée")
            << "expirée" << QStringLiteral("Les informations de mise à jour publiées par le serveur ont expiré le 01/12/2026 à 08:00 (UTC)");
    }

    void publicationDefaite()
    {
        QFETCH(QString, attaque);
        QFETCH(QString, message);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        m_horloge->dateDeDepart = QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC);
        const QByteArray ancienne = "[ancien.maj]\r\nTaille=1\r\n";
        ecrireOctets(telechargements() + "FICHIERS.INI", ancienne);
        const QByteArray liste = listeDeVersion("2.29");
        // De la taille de celle de 2.29 : seule l'empreinte les distingue.
        const QByteArray dossiers2_27 = "[mesdon]\r\nOperation=0\r\n";
        QCOMPARE(dossiers2_27.size(), Dossiers.size());
        if (attaque == "mélange") {
            // Description et liste des fichiers de 2.29, liste des dossiers (signée, authentique) de 2.27.
            publierSigne(liste, Alteration::Aucune);
            servirSigne("/fichiers/DOSSIERS.INI", dossiers2_27, "2.27");
        } else if (attaque == "rôles échangés") {
            publierSigne(liste, Alteration::Aucune);
            // La liste des dossiers et sa signature authentiques, servies à la place de la liste des fichiers.
            servirSigne("/fichiers/FICHIERS.INI", Dossiers, "2.29", "DOSSIERS.INI");
        } else if (attaque == "dossiers absents") {
            publierSigne(liste, Alteration::Aucune);
            m_serveur->repondreStatut("/fichiers/DOSSIERS.INI", 404);
        } else if (attaque == "liste trop grande") {
            publierSigne(liste, Alteration::Aucune);
            m_serveur->servir("/fichiers/FICHIERS.INI", liste + QByteArray(4 * 1024 * 1024, ';'));
        } else if (attaque == "dossiers non mesurés") {
            // La description nomme DOSSIERS.INI sans sa taille ni son empreinte : un enregistrement ancien ou trafiqué.
            publierSigne(liste, Alteration::Aucune, "2.29", QByteArray());
            servirSigne("/fichiers/ondrel.ini", descriptionPubliee(liste, QByteArray(), "2.29") + "[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n");
            servirSigne("/fichiers/DOSSIERS.INI", dossiers2_27, "2.27");
        } else if (attaque == "sans enregistrement") {
            publierSigne(liste, Alteration::Aucune);
            servirSigne("/fichiers/ondrel.ini", Description);
        } else if (attaque == "liste sans version") {
            const QByteArray sansVersion = "[a.maj]\r\nDestination=htdocs\r\nTaille=3\r\nSha256=" + sha256("abc") + "\r\n";
            publierSigne(sansVersion, Alteration::Aucune);
        } else if (attaque == "autre version") {
            publierSigne(liste, Alteration::Aucune, "2.31");
        } else if (attaque == "taille") {
            publierSigne(liste, Alteration::Aucune);
            const QByteArray description = descriptionPubliee(liste, Dossiers, "2.29");
            servirSigne("/fichiers/ondrel.ini", QByteArray(description).replace("Taille=" + QByteArray::number(liste.size()), "Taille=12"));
        } else if (attaque == "autre nom") {
            publierSigne(liste, Alteration::Aucune);
            servirSigne("/fichiers/LISTE.INI", liste);
            servirSigne("/fichiers/ondrel.ini", descriptionPubliee(liste, Dossiers, "2.29").replace("Nom=FICHIERS.INI", "Nom=LISTE.INI"));
        } else if (attaque == "expiration illisible") {
            publierSigne(liste, Alteration::Aucune, "2.29", Dossiers, "31/12/2099");
        } else {
            publierSigne(liste, Alteration::Aucune, "2.29", Dossiers, "2026-12-01T08:00:00Z");
        }
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/AFaire.maj", "m");

        const bool reussi = m_service->rechercherMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QVERIFY(!reussi);
        QCOMPARE(m_service->entrees().size(), 0);
        QCOMPARE(m_dialogues->textes().size(), 1);
        QVERIFY2(m_dialogues->textes().first().startsWith(message), qPrintable(m_dialogues->textes().first()));
        // La copie gardée d'avant reste, rien n'est resté sous un nom d'attente ni n'a été téléchargé.
        QCOMPARE(lireOctets(telechargements() + "FICHIERS.INI"), ancienne);
        QCOMPARE(QDir(telechargements()).entryList({"*.attente*", "*.maj", "*.minisig"}, QDir::Files),
                 QStringList{"URLMAJ.INI.minisig"});
    }

    // Dans une liste signée, une entrée sans empreinte fait refuser toute la liste : le reste, marqueur
    // compris, serait installé sans elle.
    void entreeSansEmpreinte()
    {
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        publierSigne(listeDeVersion("2.29", "[b.maj]\r\nDestination=htdocs\r\nTaille=2\r\n"), Alteration::Aucune);
        const bool reussi = m_service->rechercherMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QVERIFY(!reussi);
        QCOMPARE(m_service->entrees().size(), 0);
        QVERIFY(m_dialogues->textes().first().contains("\"b.maj\" : empreinte Sha256 absente"));
        QVERIFY(m_dialogues->textes().first().contains("la liste signée n'est pas suivie"));
    }

    // Un fichier changé après la signature de la liste échoue au téléchargement par son empreinte, et
    // le marqueur reçu avant lui n'est pas mis en place.
    void fichierChangeApresSignature()
    {
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        publierSigne(listeDeVersion("2.29"), Alteration::Aucune);
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        m_serveur->servir("/fichiers/a.maj", "abd");
        QVERIFY(m_service->rechercherMisesAJour());
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QVERIFY(!resultat.reussi);
        QVERIFY(!QFile::exists(telechargements() + "a.maj"));
        QCOMPARE(m_service->historique().lignes().first().at(5), QStringLiteral("Téléchargement = Erreur"));
        QVERIFY(!QFile::exists(telechargements() + "AFaire.maj"));
    }

    // Liste signée : la sélection note aussi les entrées que la recherche a laissées (version minimale
    // au-dessus de celle du logiciel, déjà téléchargée), que l'installation n'attendra pas ; une entrée
    // choisie mais décochée laisserait la version à moitié installée : le marqueur n'est pas mis en place.
    void selectionDUneListeSignee_data()
    {
        QTest::addColumn<QByteArray>("entreeB");
        QTest::addColumn<bool>("dejaTelechargee");
        QTest::addColumn<QList<bool>>("cochees");  // lignes AFaire.maj, a.maj, b.maj
        QTest::addColumn<QByteArray>("selection");  // nul : ni sélection ni marqueur
        const QByteArray b = "[b.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=2\r\nSha256=" + sha256("bb") + "\r\n";
        const QByteArray laissee = "[a.maj]\r\n[b.maj]\r\nRecue=0\r\n";
        QTest::newRow("pour une version à venir") << QByteArray(b).replace("[b.maj]\r\n", "[b.maj]\r\nVersionMini=2.30\r\n") << false
                                                  << QList<bool>{true, true} << laissee;
        QTest::newRow("déjà téléchargée") << b << true << QList<bool>{true, true} << laissee;
        QTest::newRow("facultative") << b + "obligatoire=0\r\n" << false << QList<bool>{true, true, true}
                                     << QByteArray("[a.maj]\r\n");
        QTest::newRow("choisie et reçue") << b << false << QList<bool>{true, true, true} << QByteArray("[a.maj]\r\n[b.maj]\r\n");
        QTest::newRow("choisie mais décochée") << b << false << QList<bool>{true, true, false} << QByteArray();
    }

    void selectionDUneListeSignee()
    {
        QFETCH(QByteArray, entreeB);
        QFETCH(bool, dejaTelechargee);
        QFETCH(QList<bool>, cochees);
        QFETCH(QByteArray, selection);
        noyau::definirClesDeConfiance(QStringList{m_editeur.publique()});
        publierSigne(listeDeVersion("2.29", entreeB), Alteration::Aucune);
        for (const auto& [nom, contenu] : {std::pair{"a.maj", "abc"}, {"b.maj", "bb"}, {"AFaire.maj", "m"}})
            m_serveur->servir(QStringLiteral("/fichiers/") + nom, contenu);
        if (dejaTelechargee)
            m_service->ajouterAHistorique({"b.maj", "2.29", "2", "d", "h", "Téléchargement = Ok", "x", "True"});
        SuiviNote suivi;
        suivi.cochees = cochees;
        m_service->definirSuivi(&suivi);
        QVERIFY(m_service->rechercherMisesAJour());
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        noyau::definirClesDeConfiance(QStringList());
        QCOMPARE(resultat.reussi, !selection.isNull());
        QCOMPARE(lireOuAbsent(telechargements() + "SELECTION.INI"), selection.isNull() ? lireOuAbsent(QString()) : selection);
        QCOMPARE(QFile::exists(telechargements() + "AFaire.maj"), !selection.isNull());
        QVERIFY(!QFile::exists(telechargements() + "AFaire.maj.attente"));
        if (selection.isNull())
            QCOMPARE(m_dialogues->textes().last(),
                     QStringLiteral("Les mises à jour obligatoires suivantes n'ont pas été téléchargées : b.maj. Sans elles, la version ne "
                                    "serait installée qu'en partie : rien ne sera installé au prochain démarrage. Cochez-les puis "
                                    "téléchargez de nouveau."));
    }

    // Tout ou rien, avec ou sans clé : le marqueur, même premier de la liste, n'est mis en place que
    // si toutes les entrées choisies sont arrivées ; sinon rien n'attend le prochain démarrage.
    void marqueurEnDernier_data()
    {
        QTest::addColumn<bool>("echec");
        QTest::newRow("tout arrive") << false;
        QTest::newRow("un fichier manque") << true;
    }

    void marqueurEnDernier()
    {
        QFETCH(bool, echec);
        publier("[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.32\r\nTaille=1\r\n"
                "[index.ph_]\r\nDestination=htdocs\r\nnouveaunom=index.ph_\r\nTaille=3\r\n");
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        if (echec)
            m_serveur->repondreStatut("/fichiers/index.ph_", 404);
        else
            m_serveur->servir("/fichiers/index.ph_", "php");
        QVERIFY(m_service->rechercherMisesAJour());
        const MiseAJourEnLigne::ResultatTelechargement resultat = m_service->telechargerMisesAJour();
        QCOMPARE(resultat.reussi, !echec);
        QCOMPARE(QFile::exists(telechargements() + "AFaire.maj"), !echec);
        QCOMPARE(lireOuAbsent(telechargements() + "SELECTION.INI"), echec ? lireOuAbsent(QString()) : QByteArray("[index.ph_]\r\n"));
        QVERIFY(!QFile::exists(telechargements() + "AFaire.maj.attente"));
        // L'historique note le marqueur sous son nom définitif.
        const auto& lignes = m_service->historique().lignes();
        QVERIFY(std::any_of(lignes.begin(), lignes.end(), [](const QStringList& l) {
            return l.first() == "AFaire.maj" && l.at(6).endsWith("Download\\AFaire.maj");
        }));
    }

    // Une installation attend (marqueur, sélection, fichiers d'un téléchargement précédent) et échoue à
    // chaque démarrage sur un fichier reçu ; la recherche trouve la publication corrigée, où ce fichier
    // garde son nom et sa version mais change de contenu : il est proposé et reçu de nouveau, et le
    // nouveau marqueur remplace l'ancien. Encore là et conforme, il reste laissé comme déjà reçu.
    void publicationCorrigeeRemplaceLAttente_data()
    {
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("selection");
        QTest::newRow("fichier reçu différent de la liste") << QByteArray("xyz") << QByteArray("[a.maj]\r\n");
        QTest::newRow("fichier reçu conforme") << QByteArray("abc") << QByteArray("[a.maj]\r\nRecue=0\r\n");
    }

    void publicationCorrigeeRemplaceLAttente()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, selection);
        ecrireOctets(telechargements() + "AFaire.maj", "ancien");
        ecrireOctets(telechargements() + "SELECTION.INI", "[a.maj]\r\n");
        ecrireOctets(telechargements() + "a.maj", local);
        m_service->ajouterAHistorique({"a.maj", "2.29", "3", "d", "h", "Téléchargement = Ok", "x", "True"});
        m_service->ajouterAHistorique({"AFaire.maj", "2.29", "1", "d", "h", "Téléchargement = Ok", "x", "True"});
        publier("[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.30\r\nTaille=1\r\nobligatoire=1\r\n"
                "[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\nobligatoire=1\r\nSha256=" + sha256("abc") + "\r\n");
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        m_serveur->servir("/fichiers/a.maj", "abc");
        QVERIFY(m_service->rechercherMisesAJour());
        QVERIFY(m_service->telechargerMisesAJour().fermer);
        QCOMPARE(lireOctets(telechargements() + "a.maj"), QByteArray("abc"));
        QCOMPARE(lireOctets(telechargements() + "AFaire.maj"), QByteArray("m"));
        QCOMPARE(lireOctets(telechargements() + "SELECTION.INI"), selection);
    }

    // Recherche et téléchargement de plusieurs fichiers sur une seule connexion au serveur : la
    // poignée de libcurl sert d'un fichier à l'autre (le serveur garde la connexion une seconde).
    void uneSeuleConnexion()
    {
        QByteArray liste = "[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.32\r\nTaille=1\r\nobligatoire=1\r\n";
        for (int i = 0; i < 20; ++i)
            liste += QStringLiteral("[f%1.maj]\r\nDestination=htdocs\r\nVersion=2.32\r\nTaille=3\r\nobligatoire=1\r\n").arg(i).toUtf8();
        publier(liste);
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        for (int i = 0; i < 20; ++i)
            m_serveur->servir(QStringLiteral("/fichiers/f%1.maj").arg(i), "abc");
        QVERIFY(m_service->rechercherMisesAJour());
        QVERIFY(m_service->telechargerMisesAJour().reussi);
        QCOMPARE(m_serveur->requetes().size(), 5 + 21);
        QCOMPARE(m_serveur->connexions(), 1);
    }

    // Un renommage qui échoue (un dossier occupe le nom) : à la recherche, rien n'est proposé et
    // l'utilisateur le lit ; au téléchargement, le marqueur n'est pas mis en place.
    void renommageQuiEchoue_data()
    {
        QTest::addColumn<QString>("occupe");
        QTest::newRow("liste des fichiers") << "FICHIERS.INI";
        QTest::newRow("sélection") << "SELECTION.INI";
        QTest::newRow("marqueur") << "AFaire.maj";
    }

    void renommageQuiEchoue()
    {
        QFETCH(QString, occupe);
        publier("[a.maj]\r\nDestination=htdocs\r\nTaille=3\r\n[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=1\r\n");
        m_serveur->servir("/fichiers/a.maj", "abc");
        m_serveur->servir("/fichiers/AFaire.maj", "m");
        const bool alaRecherche = occupe == "FICHIERS.INI";
        if (alaRecherche)
            QVERIFY(QDir().mkpath(telechargements() + occupe + "/x"));
        QCOMPARE(m_service->rechercherMisesAJour(), !alaRecherche);
        if (alaRecherche) {
            QCOMPARE(m_service->entrees().size(), 0);
            QCOMPARE(m_dialogues->textes(), QStringList{"Impossible de remplacer les listes des mises à jour dans le dossier \"Download\"."});
            QVERIFY(!QFile::exists(telechargements() + "AFaire.maj"));
            return;
        }
        QVERIFY(QDir().mkpath(telechargements() + occupe + "/x"));
        QVERIFY(!m_service->telechargerMisesAJour().reussi);
        QCOMPARE(m_dialogues->textes().last(), QStringLiteral("Une erreur s'est produite pendant la tentative de téléchargement des mises à jour!"));
        QVERIFY(!QFileInfo(telechargements() + "AFaire.maj").isFile());
        QVERIFY(!QFileInfo(telechargements() + "SELECTION.INI").isFile());
        QVERIFY(!QFile::exists(telechargements() + "AFaire.maj.attente"));
    }

    // Une recherche réussie remplace tout le jeu gardé : la liste des dossiers d'une version passée,
    // le marqueur et la sélection d'un téléchargement d'avant ne restent pas ; une recherche dont la
    // liste des dossiers manque échoue et ne propose rien de la nouvelle liste.
    void listesPerimees_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<bool>("dossiersAbsents");
        QTest::addColumn<QStringList>("restants");
        QTest::addColumn<int>("entrees");
        QTest::newRow("nouvelle version sans liste des dossiers")
            << QByteArray("[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n") << false
            << QStringList{"FICHIERS.INI", "LOGICIEL.INI", "URLMAJ.INI", "ondrel.ini"} << 1;
        QTest::newRow("liste des dossiers nommée mais absente")
            << Description << true
            << QStringList{"AFaire.maj", "DOSSIERS.INI", "LOGICIEL.INI", "SELECTION.INI", "URLMAJ.INI", "ondrel.ini"} << 0;
    }

    void listesPerimees()
    {
        QFETCH(QByteArray, description);
        QFETCH(bool, dossiersAbsents);
        QFETCH(QStringList, restants);
        QFETCH(int, entrees);
        for (const QString nom : {"AFaire.maj", "SELECTION.INI", "ondrel.ini"})
            ecrireOctets(telechargements() + nom, "ancien");
        ecrireOctets(telechargements() + "DOSSIERS.INI", "[mesdonnees]\r\nChemin=htdocs\r\nOperation=0\r\n");
        publier("[a.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=3\r\n");
        m_serveur->servir("/fichiers/ondrel.ini", description);
        if (dossiersAbsents)
            m_serveur->repondreStatut("/fichiers/DOSSIERS.INI", 404);
        QCOMPARE(m_service->rechercherMisesAJour(), !dossiersAbsents);
        QCOMPARE(m_service->entrees().size(), entrees);
        QCOMPARE(QDir(telechargements()).entryList(QDir::Files, QDir::Name), restants);
        // Le jeu gardé d'avant reste entier, sans rien de la nouvelle liste.
        QCOMPARE(lireOctets(telechargements() + "ondrel.ini"), dossiersAbsents ? QByteArray("ancien") : description);
        if (dossiersAbsents)
            QCOMPARE(m_dialogues->textes().last(), QStringLiteral("Une erreur s'est produite pendant la tentative de recherche des mises à jour!"));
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
