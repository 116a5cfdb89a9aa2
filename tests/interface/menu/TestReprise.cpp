// Installation des mises à jour reprise après un arrêt : arrêtée après chaque étape puis relancée,
// et tuée pour de vrai (SIGKILL) à des instants variés ; le résultat est chaque fois celui d'une
// installation faite d'un trait.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "InstallationTest.h"

#include "interface/TForm_Menu.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/installation/JournalInstallation.h"
#include "noyau/commun/LecteurDuProgramme.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"
#include "noyau/archives/ZipFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

#ifndef Q_OS_WIN
#include <dlfcn.h>
#endif

namespace {

constexpr int NombreOperationsDossiers = 4;
constexpr int NombreFichiersSeuls = 20;
constexpr int NombreFichiersZip = 600;
// Étapes de l'installation : les opérations, puis le marqueur, l'archive, index.ph_ et les fichiers seuls.
constexpr int NombreEtapes = NombreOperationsDossiers + 3 + NombreFichiersSeuls;

// Étapes après lesquelles on arrête l'installation : une de chaque sorte (journal seul, chaque
// opération sur les dossiers, le marqueur, l'archive, index.ph_, le premier, un du milieu,
// l'avant-dernier et le dernier des fichiers seuls). Toutes les étapes une à une ne trouvent rien
// de plus et coûtent deux fois plus de temps.
QList<int> etapesRepresentatives()
{
    QList<int> etapes;
    for (int n = 0; n <= NombreOperationsDossiers + 4; ++n)
        etapes << n;
    return etapes << NombreOperationsDossiers + 3 + NombreFichiersSeuls / 2 << NombreEtapes - 1 << NombreEtapes;
}

QString cheminJournal(const QString& A) { return A + QStringLiteral("Download/installation.journal"); }

// Étapes notées au journal ; -1 s'il n'y a pas de journal.
int etapesNotees(const QString& A)
{
    QFile journal(cheminJournal(A));
    if (!journal.open(QIODevice::ReadOnly))
        return -1;
    return int(journal.readAll().count("\n[\"etape\""));
}

// Étapes notées au journal après sa dernière ligne validée (« valide », « echec », « version ») :
// celles qu'une coupure de courant peut avoir perdues.
QStringList etapesNonValidees(const QString& A)
{
    QStringList etapes;
    for (const QByteArray& ligne : lireOctets(cheminJournal(A)).split('\n')) {
        if (ligne.startsWith("[\"etape\""))
            etapes << QString::fromUtf8(ligne.split('"').value(3));
        else if (!ligne.startsWith("[\"listes\"") && !ligne.isEmpty())
            etapes.clear();
    }
    return etapes;
}

// Une application et sa mise à jour en attente dans `A` : opérations sur les dossiers (création,
// renommage, suppression d'un dossier et d'un fichier), une archive zip, des fichiers seuls dont
// certains vont dans le dossier renommé.
void preparerMiseAJour(const QString& A, const QString& racine)
{
    ecrireOctets(A + QStringLiteral("config.ini"),
                 ini(QStringLiteral("[CHECK]|RechercheMAJAuto_2=1|SUPPRIMERDOSSIER=0|[VERSION]|VersionInstallee=1.70|"
                                    "[MAJ]|MiseAjourURL=1|")));
    for (int i = 0; i < 5; ++i) {
        ecrireOctets(A + QStringLiteral("htdocs/ancien_nom/page%1.php").arg(i), octets(300 + i, 10 + i));
        ecrireOctets(A + QStringLiteral("htdocs/perime/sous/f%1.txt").arg(i), octets(200, 20 + i));
    }
    ecrireOctets(A + QStringLiteral("htdocs/obsolete.txt"), "obsolète");
    ecrireOctets(A + QStringLiteral("htdocs/index.php"), "ancien");
    ecrireOctets(A + QStringLiteral("garde.txt"), "garde");

    const QString D = A + QStringLiteral("Download/");
    ecrireOctets(D + QStringLiteral("AFaire.maj"), "marqueur");
    ecrireOctets(D + QStringLiteral("index.ph_"), "<?php echo 2;");
    QString fichiers = QStringLiteral("[AFaire.maj]|Version=1.80|Destination=|"
                                      "[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|"
                                      "[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|");
    for (int i = 0; i < NombreFichiersSeuls; ++i) {
        const QString nom = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        ecrireOctets(D + nom, octets(2000 + 100 * i, 100 + i));
        const QString destination = i % 2 ? QStringLiteral("htdocs\\nouveau_nom") : QStringLiteral("htdocs\\sauvegardes");
        fichiers += QStringLiteral("[%1]|Destination=%2|nouveaunom=%1|").arg(nom, destination);
    }
    ecrireOctets(D + QStringLiteral("FICHIERS.INI"), ini(fichiers));
    ecrireOctets(D + QStringLiteral("DOSSIERS.INI"),
                 ini(QStringLiteral("[sauvegardes]|Chemin=htdocs|Operation=1|bloquant=1|"
                                    "[ancien_nom]|Chemin=htdocs|Operation=3|NouveauNom=nouveau_nom|bloquant=1|"
                                    "[perime]|Chemin=htdocs|Operation=0|bloquant=1|"
                                    "[obsolete.txt]|Chemin=htdocs|Operation=2|bloquant=1|")));

    const QString source = racine + QStringLiteral("source-zip/");
    for (int i = 0; i < NombreFichiersZip; ++i)
        ecrireOctets(source + QStringLiteral("lib/d%1/f%2.txt").arg(i % 10).arg(i), octets(500 + (i * 37) % 3000, 1000 + i));
    noyau::TZipFile zip;
    QVERIFY(compresser(zip, D + QStringLiteral("lib.zip"), source + QStringLiteral("*.*")));
    QVERIFY(QDir(source).removeRecursively());
}

// Le dossier de l'application après l'installation, les heures des comptes rendus effacées.
Arbre resultat(const QString& A)
{
    static const QRegularExpression heure(QStringLiteral("\\(") + MotifHeure + QStringLiteral("\\)"));
    Arbre tout = arbre(A);
    for (auto it = tout.begin(); it != tout.end(); ++it)
        if (it.key().endsWith(QLatin1String(".log")))
            it.value() = noyau::versPageDeCode(noyau::depuisPageDeCode(it.value()).replace(heure, QStringLiteral("(heure)")));
    return tout;
}

void comparerArbres(const Arbre& obtenu, const Arbre& attendu, const QString& cas)
{
    QVERIFY2(obtenu.keys() == attendu.keys(), qPrintable(cas + QStringLiteral(" : pas les mêmes fichiers\n") +
                                                          QStringList(obtenu.keys()).join(u' ') + QStringLiteral("\n") +
                                                          QStringList(attendu.keys()).join(u' ')));
    for (auto it = attendu.cbegin(); it != attendu.cend(); ++it)
        QVERIFY2(obtenu.value(it.key()) == it.value(),
                 qPrintable(cas + QStringLiteral(" : ") + it.key() + QStringLiteral("\n") + noyau::depuisPageDeCode(obtenu.value(it.key()))));
}

// Arrêt simulé : levé par l'horloge, il traverse l'installation sans qu'elle le traite.
struct Arret {};

// Horloge virtuelle qui arrête l'installation au premier appel, passé les `passer` premiers, après
// que le journal tient `seuil` étapes.
class HorlogeQuiArrete : public HorlogeVirtuelle {
public:
    HorlogeQuiArrete(QString A, int seuil, int passer = 0) : m_A(std::move(A)), m_seuil(seuil), m_passer(passer) {}
    void dormir(int millisecondes) override
    {
        verifier();
        HorlogeVirtuelle::dormir(millisecondes);
    }
    void pomper() override
    {
        verifier();
        HorlogeVirtuelle::pomper();
    }

private:
    void verifier()
    {
        if (etapesNotees(m_A) >= m_seuil && m_passer-- <= 0)
            throw Arret{};
    }
    QString m_A;
    int m_seuil;
    int m_passer;
};

// Le démarrage du tableau de bord sur le dossier `A`, avec une installation en attente ; les
// textes des boîtes montrées.
QStringList demarrer(const QString& A, const QString& racine)
{
    noyau::definirDossierApplication(A);
    noyau::definirLecteurDuProgramme(racine);
    DialoguesScriptes dialogues;
    ShellFactice shell;
    TForm_Menu fenetre;
    fenetre.FormShow();
    return dialogues.textes();
}

// Mode enfant du test tué : le démarrage avec l'installation en attente, boîtes écrites sur la sortie ;
// `arret` >= 0 : arrêté (code 3) au premier point d'attente après que le journal tient `arret` étapes.
int installerEnEnfant(const QString& A, const QString& racine, int arret = -1)
{
    HorlogeQuiArrete horloge(A, arret >= 0 ? arret : std::numeric_limits<int>::max());
    try {
        for (const QString& texte : demarrer(A, racine))
            std::printf("%s\n", texte.toUtf8().constData());
    } catch (const noyau::Erreur& erreur) {
        std::printf("%s\n", erreur.message().toUtf8().constData());
        return 2;
    } catch (const Arret&) {
        return 3;
    }
    return 0;
}

#ifndef Q_OS_WIN
// Mode enfant « --enfant-vidage » : le processus se tue (SIGKILL) dans le vidage du volume qui suit
// la dernière copie, avant de vider (1) ou après, avant la ligne qui valide (2).
int tuerAuVidage = 0;
// Mode enfant « --enfant-renommage » : le processus se tue au n-ième renommage de la mise en place
// d'une archive (depuis ou vers son dossier d'attente).
int tuerAuRenommage = 0;
QString applicationTuee;

}  // namespace

// Remplace celui de la bibliothèque C pour ce programme de test : le vidage du volume d'une validation.
extern "C" int syncfs(int descripteur)
{
    using Vrai = int (*)(int);
    static const auto vrai = reinterpret_cast<Vrai>(dlsym(RTLD_NEXT, "syncfs"));
    const bool dernier = tuerAuVidage != 0 && etapesNotees(applicationTuee) == NombreEtapes;
    if (dernier && tuerAuVidage == 1)
        std::raise(SIGKILL);
    const int resultat = vrai(descripteur);
    if (dernier)
        std::raise(SIGKILL);
    return resultat;
}

extern "C" int rename(const char* ancien, const char* nouveau)
{
    using Vrai = int (*)(const char*, const char*);
    static const auto vrai = reinterpret_cast<Vrai>(dlsym(RTLD_NEXT, "rename"));
    static int renommages = 0;
    if (tuerAuRenommage > 0 && (std::strstr(ancien, ".restauration") || std::strstr(nouveau, ".restauration")) &&
        ++renommages == tuerAuRenommage)
        std::raise(SIGKILL);
    return vrai(ancien, nouveau);
}

namespace {
#endif

#ifndef Q_OS_WIN
// Le programme de test placé dans l'application comme son exécutable (« lanceur »), et sa nouvelle
// version en attente dans le dossier de téléchargement : le même programme, quelques octets en plus.
QByteArray preparerNouveauLanceur(const QString& A)
{
    const QByteArray ancien = lireOctets(QCoreApplication::applicationFilePath());
    const QByteArray nouveau = ancien + QByteArrayLiteral("\nnouvelle version\n");
    const auto droits = QFile(QCoreApplication::applicationFilePath()).permissions();
    ecrireOctets(A + QStringLiteral("lanceur"), ancien);
    QFile(A + QStringLiteral("lanceur")).setPermissions(droits);
    ecrireOctets(A + QStringLiteral("Download/lanceur"), nouveau);
    QFile(A + QStringLiteral("Download/lanceur")).setPermissions(droits);
    const QString liste = A + QStringLiteral("Download/FICHIERS.INI");
    ecrireOctets(liste, lireOctets(liste) + ini(QStringLiteral("[lanceur]|Destination=|nouveaunom=lanceur|")));
    return nouveau;
}
#endif

}  // namespace

class TestReprise : public QObject {
    Q_OBJECT

    QTemporaryDir m_racine;
    QString m_modele;      // l'application avec sa mise à jour en attente, copiée pour chaque essai
    Arbre m_reference;     // le résultat d'une installation d'un trait

    QString racine() const { return m_racine.path() + QLatin1Char('/'); }

    // Une copie neuve du modèle.
    QString copie(const QString& nom)
    {
        const QString A = racine() + nom + QLatin1Char('/');
        QDir(A).removeRecursively();
        if (!copierDossier(m_modele, A))
            qFatal("copie du modèle impossible");
        return A;
    }

    // L'installation finie : les fichiers et comptes rendus de la référence, rien d'autre (ni
    // journal, ni liste, ni fichier temporaire d'une copie tuée en route).
    void verifierFinie(const QString& A, const QString& cas) { comparerArbres(resultat(A), m_reference, cas); }

    // Lance le programme de test en mode enfant ; vrai s'il a fini de lui-même.
    bool lancerEnfant(QProcess& enfant, const QString& A, const QString& programme = QString(), int arret = -1)
    {
        enfant.setProgram(programme.isEmpty() ? QCoreApplication::applicationFilePath() : programme);
        enfant.setArguments(arret < 0 ? QStringList{QStringLiteral("--enfant"), A, racine()}
                                      : QStringList{QStringLiteral("--enfant-arret"), A, racine(), QString::number(arret)});
        enfant.start();
        return enfant.waitForStarted();
    }

    // Un démarrage du programme placé dans l'application (`A`/lanceur), ou de celui du test quand un
    // arrêt l'a laissé sans exécutable ; les boîtes montrées.
    QStringList demarrerLanceur(const QString& A)
    {
        const QString lanceur = A + QStringLiteral("lanceur");
        QProcess enfant;
        if (!lancerEnfant(enfant, A, QFile::exists(lanceur) ? lanceur : QString()) || !enfant.waitForFinished(120000) ||
            enfant.exitCode() != 0)
            return {QStringLiteral("échec du démarrage : ") + QString::fromUtf8(enfant.readAll())};
        return QString::fromUtf8(enfant.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_racine.isValid());
        m_modele = racine() + QStringLiteral("modele/");
        preparerMiseAJour(m_modele, racine());

        // La référence : une installation d'un trait.
        const QString A = copie(QStringLiteral("reference"));
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        m_reference = resultat(A);
        // Elle a bien tout fait : version, dossier renommé, archive, comptes rendus de chaque étape.
        QVERIFY(m_reference.value(QStringLiteral("config.ini")).contains("VersionInstallee=1.80"));
        QVERIFY(m_reference.contains(QStringLiteral("htdocs/nouveau_nom/page0.php")));
        QVERIFY(m_reference.contains(QStringLiteral("htdocs/nouveau_nom/f01.txt")));
        QVERIFY(m_reference.contains(QStringLiteral("htdocs/lib/d9/f599.txt")));
        QVERIFY(!m_reference.contains(QStringLiteral("htdocs/perime/")));
        QVERIFY(!m_reference.contains(QStringLiteral("htdocs/obsolete.txt")));
        QCOMPARE(m_reference.value(QStringLiteral("htdocs/index.php")), QByteArray("<?php echo 2;"));
        const QString dossiers = noyau::depuisPageDeCode(m_reference.value(QStringLiteral("Download/dossiers.log")));
        for (const char* ligne : {"-> Création du dossier : htdocs\\sauvegardes", "-> Renommage du dossier : htdocs\\ancien_nom",
                                  "-> Suppression du dossier effectuée.", "-> Supression du fichier : obsolete.txt"})
            QVERIFY2(dossiers.contains(QString::fromUtf8(ligne)), ligne);
        const QString installation = noyau::depuisPageDeCode(m_reference.value(QStringLiteral("Download/installation.log")));
        QVERIFY(installation.contains(QStringLiteral("La décompression est terminée")));
        QVERIFY(installation.contains(QStringLiteral("Copie en cours : f19.txt(%1/%1)").arg(NombreEtapes - NombreOperationsDossiers)));
        QStringList restants;
        for (const QString& cle : m_reference.keys())
            if (cle.startsWith(QLatin1String("Download/")))
                restants << cle;
        QCOMPARE(restants, (QStringList{"Download/", "Download/dossiers.log", "Download/installation.log"}));
    }

    void cleanup()
    {
        noyau::definirDossierApplication(QString());
        noyau::definirLecteurDuProgramme(QString());
    }

    // Arrêtée au premier point d'attente ou de pompage après chaque sorte d'étape notée, puis relancée.
    void arretApresChaqueEtape_data()
    {
        QTest::addColumn<int>("etapes");
        for (const int n : etapesRepresentatives())
            QTest::newRow(qPrintable(QStringLiteral("après %1 étape(s)").arg(n))) << n;
    }

    void arretApresChaqueEtape()
    {
        QFETCH(int, etapes);
        const QString A = copie(QStringLiteral("arret"));
        {
            HorlogeQuiArrete horloge(A, etapes);
            QVERIFY_THROWS_EXCEPTION(Arret, demarrer(A, racine()));
        }
        QCOMPARE(etapesNotees(A), etapes);
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        verifierFinie(A, QStringLiteral("arrêt après %1 étape(s)").arg(etapes));
    }

    // L'extraction qui tournait à l'arrêt a laissé des fichiers temporaires : la reprise les efface.
    void temporairesDUneExtractionArretee()
    {
        const QString A = copie(QStringLiteral("temporaires"));
        {
            HorlogeQuiArrete horloge(A, NombreOperationsDossiers + 1);  // avant l'archive
            QVERIFY_THROWS_EXCEPTION(Arret, demarrer(A, racine()));
        }
        ecrireOctets(A + QStringLiteral("htdocs/lib/d3/.ondrel-0123456789abcdef.tmp"), "moitié");
        ecrireOctets(A + QStringLiteral("htdocs/.ondrel-fedcba9876543210.tmp"), "moitié");
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        verifierFinie(A, QStringLiteral("temporaires"));
    }

    // Un journal d'une autre mise à jour ne fait sauter aucune étape.
    void journalDUneAutreMiseAJour()
    {
        const QString A = copie(QStringLiteral("autre"));
        {
            HorlogeQuiArrete horloge(A, NombreOperationsDossiers);
            QVERIFY_THROWS_EXCEPTION(Arret, demarrer(A, racine()));
        }
        // Une autre mise à jour a été téléchargée depuis : d'autres listes, la même application.
        const QByteArray journal = lireOctets(cheminJournal(A));
        QVERIFY(QDir(A).removeRecursively());
        QVERIFY(copierDossier(m_modele, A));
        ecrireOctets(A + QStringLiteral("Download/DOSSIERS.INI"),
                     lireOctets(A + QStringLiteral("Download/DOSSIERS.INI")) + ini(QStringLiteral("; autre version|")));
        ecrireOctets(cheminJournal(A), journal);
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        // Tout a été refait : le renommage a eu lieu (il aurait été sauté sinon).
        QVERIFY(QFileInfo::exists(A + QStringLiteral("htdocs/nouveau_nom/page0.php")));
        QVERIFY(!QFileInfo::exists(A + QStringLiteral("htdocs/ancien_nom")));
        QVERIFY(!QFileInfo::exists(cheminJournal(A)));
    }

    // Une dernière ligne coupée par l'arrêt ne compte pas : son étape est celle à reprendre, et le
    // journal réécrit ne la garde pas ; après un échec rapporté, aucune étape n'est à reprendre.
    void journalLigneCoupeeEtEchec()
    {
        using Etat = noyau::JournalInstallation::Etat;
        const QString D = racine() + QStringLiteral("journal/");
        const QStringList listes{QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI")};
        ecrireOctets(D + QStringLiteral("FICHIERS.INI"), ini(QStringLiteral("[a]|[b]|[c]|")));
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            journal.noterEtape(QStringLiteral("F1"), {QStringLiteral("ligne 1"), QStringLiteral("ligne \"2\"")});
            journal.valider();
            journal.noterEtape(QStringLiteral("F2"), {});
        }
        const QString chemin = D + QStringLiteral("installation.journal");
        QByteArray contenu = lireOctets(chemin);
        contenu.chop(4);
        ecrireOctets(chemin, contenu);
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            QCOMPARE(journal.etat(QStringLiteral("F1")), Etat::Faite);
            QCOMPARE(journal.etat(QStringLiteral("F2")), Etat::AReprendre);
            QCOMPARE(journal.etat(QStringLiteral("F3")), Etat::AFaire);
            QCOMPARE(lireOctets(chemin).count('\n'), 3);  // en-tête, F1, validation
            QVERIFY(lireOctets(chemin).endsWith('\n'));
            journal.noterEchec();
        }
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            QCOMPARE(journal.etat(QStringLiteral("F1")), Etat::Faite);
            QCOMPARE(journal.etat(QStringLiteral("F2")), Etat::AFaire);
        }
        // D'autres listes : rien n'est tenu pour fait.
        ecrireOctets(D + QStringLiteral("DOSSIERS.INI"), ini(QStringLiteral("[x]|Operation=1|")));
        noyau::JournalInstallation journal(D);
        journal.commencer(listes);
        QCOMPARE(journal.etat(QStringLiteral("F1")), Etat::AFaire);
        QCOMPARE(lireOctets(chemin).count('\n'), 1);
        journal.supprimer();
        QVERIFY(!noyau::JournalInstallation::present(D));
    }

    // Une étape notée mais pas validée est refaite, avec celle qui tournait ; son fichier téléchargé
    // n'est effacé qu'une fois validée ; un échec valide, le nombre d'étapes et le temps non.
    void journalValidations()
    {
        using Etat = noyau::JournalInstallation::Etat;
        HorlogeVirtuelle horloge;
        const QString D = racine() + QStringLiteral("groupes/");
        const QStringList listes{QStringLiteral("FICHIERS.INI"), QStringLiteral("DOSSIERS.INI")};
        ecrireOctets(D + QStringLiteral("FICHIERS.INI"), ini(QStringLiteral("[a]|[b]|[c]|[d]|[e]|")));
        const auto telecharge = [&](int i) { return D + QStringLiteral("f%1").arg(i); };
        for (int i = 0; i < 200; ++i)
            ecrireOctets(telecharge(i), "téléchargé");
        const QString chemin = D + QStringLiteral("installation.journal");
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            journal.noterEtape(QStringLiteral("F1"), {QStringLiteral("un")}, telecharge(1));
            journal.valider();
            QVERIFY(!QFile::exists(telecharge(1)));
            journal.noterEtape(QStringLiteral("F2"), {QStringLiteral("deux")}, telecharge(2));
            journal.noterEtape(QStringLiteral("F3"), {QStringLiteral("trois")}, telecharge(3));
            // Écrites, pas encore validées : les fichiers restent pour les refaire.
            QCOMPARE(lireOctets(chemin).count("[\"valide\"]"), 1);
            QVERIFY(QFile::exists(telecharge(2)) && QFile::exists(telecharge(3)));
        }
        QCOMPARE(lireOctets(chemin).count("[\"etape\""), 3);
        {
            // Arrêt avant la validation : F2 et F3 sont refaites, F4 tournait, F5 reste à faire.
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            QCOMPARE(journal.etat(QStringLiteral("F1")), Etat::Faite);
            QCOMPARE(journal.etat(QStringLiteral("F2")), Etat::AReprendre);
            QCOMPARE(journal.etat(QStringLiteral("F3")), Etat::AReprendre);
            QCOMPARE(journal.etat(QStringLiteral("F4")), Etat::AReprendre);
            QCOMPARE(journal.etat(QStringLiteral("F5")), Etat::AFaire);
            // Le journal réécrit ne garde que ce qui est validé.
            QCOMPARE(lireOctets(chemin).count('\n'), 3);
            // Un échec valide ce qui le précède.
            journal.noterEtape(QStringLiteral("F2"), {QStringLiteral("deux")}, telecharge(2));
            journal.noterEchec();
            QVERIFY(!QFile::exists(telecharge(2)));
        }
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            QCOMPARE(journal.etat(QStringLiteral("F1")), Etat::Faite);
            QCOMPARE(journal.etat(QStringLiteral("F2")), Etat::Faite);
            QCOMPARE(journal.etat(QStringLiteral("F3")), Etat::AFaire);
        }
        // Ni le nombre d'étapes ni le temps ne valident : le volume n'est vidé qu'à valider(), une
        // fois pour toutes les copies.
        ecrireOctets(D + QStringLiteral("DOSSIERS.INI"), ini(QStringLiteral("[x]|Operation=1|")));
        {
            noyau::JournalInstallation journal(D);
            journal.commencer(listes);
            for (int i = 1; i < 100; ++i) {
                journal.noterEtape(QStringLiteral("F%1").arg(i), {}, telecharge(100 + i));
                horloge.dormir(1000);
            }
            QVERIFY(!lireOctets(chemin).contains("[\"valide\"]"));
            QVERIFY(QFile::exists(telecharge(101)) && QFile::exists(telecharge(199)));
            journal.valider();
            QCOMPARE(lireOctets(chemin).count("[\"valide\"]"), 1);
            QVERIFY(!QFile::exists(telecharge(101)) && !QFile::exists(telecharge(199)));
            // Rien en attente : valider n'écrit rien.
            journal.valider();
            QCOMPARE(lireOctets(chemin).count("[\"valide\"]"), 1);
            journal.supprimer();
        }
    }

    // Coupure de courant entre deux validations : les copies des étapes non validées n'ont pas
    // atteint le disque (leurs cibles remises comme avant). Leurs fichiers téléchargés sont restés,
    // la reprise les refait et le résultat est celui d'une installation d'un trait.
    void coupureEntreDeuxValidations_data()
    {
        QTest::addColumn<int>("etapes");
        QTest::newRow("après le marqueur") << NombreOperationsDossiers + 1;
        QTest::newRow("après l'archive") << NombreOperationsDossiers + 2;
        QTest::newRow("au milieu des fichiers seuls") << NombreOperationsDossiers + 3 + NombreFichiersSeuls / 2 + 1;
        QTest::newRow("vers la fin des fichiers seuls") << NombreEtapes - 2;
    }

    void coupureEntreDeuxValidations()
    {
        QFETCH(int, etapes);
        const QString A = copie(QStringLiteral("coupure"));
        {
            HorlogeQuiArrete horloge(A, etapes);
            QVERIFY_THROWS_EXCEPTION(Arret, demarrer(A, racine()));
        }
        const QStringList nonValidees = etapesNonValidees(A);
        QVERIFY2(!nonValidees.isEmpty(), "l'arrêt doit tomber entre deux validations");
        // Ce que la coupure a perdu : les copies et l'extraction des étapes non validées.
        const QStringList sections = noyau::ProfilLu(A + QStringLiteral("Download/FICHIERS.INI")).sections();
        for (const QString& etape : nonValidees) {
            const QString nom = sections.at(etape.mid(1).toInt() - 1);
            QVERIFY2(QFile::exists(A + QStringLiteral("Download/") + nom), qPrintable(nom + QStringLiteral(" effacé avant validation")));
            if (nom == QLatin1String("lib.zip")) {
                QVERIFY(QDir(A + QStringLiteral("htdocs/lib")).removeRecursively());
            } else if (nom == QLatin1String("index.ph_")) {
                ecrireOctets(A + QStringLiteral("htdocs/index.php"), "ancien");
            } else if (nom.startsWith(u'f')) {
                const int i = nom.mid(1, 2).toInt();
                const QString dossier = i % 2 ? QStringLiteral("htdocs/nouveau_nom/") : QStringLiteral("htdocs/sauvegardes/");
                QVERIFY(QFile::remove(A + dossier + nom));
            }
        }
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        verifierFinie(A, QStringLiteral("coupure après %1 étape(s), %2 non validée(s)").arg(etapes).arg(nonValidees.size()));
    }

    // Une mise à jour qui remplace l'exécutable en cours : l'ancien est renommé « lanceur.ancien »,
    // le nouveau prend sa place, l'utilisateur apprend qu'il servira au prochain démarrage, qui
    // efface l'ancien. Arrêtée à chaque étape autour de ce remplacement, tuée pour de vrai, ou
    // arrêtée entre la mise de côté et la mise en place : le même résultat.
    void programmeEnCoursRemplace_data()
    {
        QTest::addColumn<int>("etapes");   // arrêt dès que le journal tient ce nombre d'étapes ; -1 : aucun
        QTest::addColumn<bool>("tue");      // SIGKILL au lieu d'un arrêt au point d'attente suivant
        QTest::addColumn<bool>("entreLesDeux");  // ancien mis de côté, nouveau pas encore en place
        QTest::newRow("sans arrêt") << -1 << false << false;
        for (int n = NombreEtapes - 1; n <= NombreEtapes + 1; ++n) {
            QTest::newRow(qPrintable(QStringLiteral("arrêt après %1 étape(s)").arg(n))) << n << false << false;
            QTest::newRow(qPrintable(QStringLiteral("tué après %1 étape(s)").arg(n))) << n << true << false;
        }
        QTest::newRow("arrêt entre la mise de côté et la mise en place") << NombreEtapes << false << true;
    }

    void programmeEnCoursRemplace()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows : outils/windows/mise-a-jour-lanceur.sh, sur le vrai lanceur.exe");
#else
        QFETCH(int, etapes);
        QFETCH(bool, tue);
        QFETCH(bool, entreLesDeux);
        const QString A = copie(QStringLiteral("programme"));
        const QByteArray ancien = lireOctets(QCoreApplication::applicationFilePath());
        const QByteArray nouveau = preparerNouveauLanceur(A);
        const QString lanceur = A + QStringLiteral("lanceur");
        const QString liste = A + QStringLiteral("Download/modules-anciens.lst");
        QStringList boites;
        if (etapes >= 0) {
            QProcess enfant;
            QVERIFY(lancerEnfant(enfant, A, lanceur, tue ? -1 : etapes));
            if (tue) {
                while (enfant.state() == QProcess::Running && etapesNotees(A) < etapes)
                    enfant.waitForFinished(1);
                enfant.kill();
            }
            QVERIFY(enfant.state() == QProcess::NotRunning || enfant.waitForFinished(120000));
            if (entreLesDeux) {
                // L'arrêt est tombé avant la copie du lanceur : la mettre de côté comme elle l'aurait été.
                QCOMPARE(lireOctets(lanceur), ancien);
                QVERIFY(QFile::rename(lanceur, lanceur + QStringLiteral(".ancien")));
                ecrireOctets(liste, "lanceur.ancien\n");
            }
        }
        // Le démarrage qui installe (ou reprend), puis le suivant, qui tourne sur la nouvelle version.
        const bool enAttente = QFile::exists(A + QStringLiteral("Download/AFaire.maj")) || QFile::exists(cheminJournal(A));
        boites = demarrerLanceur(A);
        if (etapes < 0) {
            QCOMPARE(boites, (QStringList{InstallationDetectee, noyau::NouvelleVersionAuProchainDemarrage}));
            QCOMPARE(lireOctets(lanceur + QStringLiteral(".ancien")), ancien);
            QCOMPARE(lireOctets(liste), QByteArray("lanceur.ancien\n"));
            const QString rapport = noyau::depuisPageDeCode(lireOctets(A + QStringLiteral("Download/installation.log")));
            QVERIFY(rapport.contains(QStringLiteral("Le fichier \"lanceur\" du tableau de bord en cours est remplacé")));
        } else {
            QVERIFY(!enAttente || boites.startsWith(InstallationDetectee));
        }
        QCOMPARE(lireOctets(lanceur), nouveau);
        const QStringList suivant = demarrerLanceur(A);
        QVERIFY2(suivant.isEmpty(), qPrintable(suivant.join(u'\n')));
        QVERIFY(!QFile::exists(lanceur + QStringLiteral(".ancien")));
        QVERIFY(!QFile::exists(liste));
        QCOMPARE(lireOctets(lanceur), nouveau);
        // Le reste de l'installation est celui d'un trait.
        Arbre obtenu = resultat(A);
        obtenu.remove(QStringLiteral("lanceur"));
        obtenu.remove(QStringLiteral("Download/installation.log"));
        Arbre attendu = m_reference;
        attendu.remove(QStringLiteral("Download/installation.log"));
        comparerArbres(obtenu, attendu, QString::fromUtf8(QTest::currentDataTag()));
#endif
    }

    // Tuée dans le vidage du volume qui suit la dernière copie : avant qu'il commence, ou fini mais
    // pas encore validé. Les fichiers téléchargés sont tous là, la relance refait les copies.
    void tueDansLeVidageFinal_data()
    {
        QTest::addColumn<int>("moment");
        QTest::newRow("avant le vidage") << 1;
        QTest::newRow("vidé, pas validé") << 2;
    }

    void tueDansLeVidageFinal()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        QFETCH(int, moment);
        const QString A = copie(QStringLiteral("vidage"));
        QProcess enfant;
        enfant.setProgram(QCoreApplication::applicationFilePath());
        enfant.setArguments({QStringLiteral("--enfant-vidage"), A, racine(), QString::number(moment)});
        enfant.start();
        QVERIFY(enfant.waitForFinished(120000));
        QCOMPARE(enfant.exitStatus(), QProcess::CrashExit);
        QCOMPARE(etapesNotees(A), NombreEtapes);
        QCOMPARE(etapesNonValidees(A).size(), NombreEtapes - NombreOperationsDossiers);
        QVERIFY(QFile::exists(A + QStringLiteral("Download/f19.txt")));
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        verifierFinie(A, QString::fromUtf8(QTest::currentDataTag()));
#endif
    }

    // Une archive signée dont la deuxième de trois entrées est abîmée (CRC) : rien n'est changé,
    // ni opération sur les dossiers ni fichier, l'échec nomme l'archive et dit pourquoi, et le
    // démarrage suivant dit de même sans rien changer.
    void archiveAbimeeNeChangeRien()
    {
        OUTILS_LINUX_REQUIS();
        const QString A = copie(QStringLiteral("abimee"));
        for (int i = 0; i < 3; ++i)
            ecrireOctets(A + QStringLiteral("htdocs/lib/d%1/f%1.txt").arg(i), "ancien");
        const QString archive = A + QStringLiteral("Download/lib.zip");
        QCOMPARE(lancer("python3", {"-c", "import sys, zipfile\n"
                                          "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
                                          "    for i, mot in enumerate(['premier', 'deuxieme', 'troisieme']):\n"
                                          "        z.writestr('lib/d%d/f%d.txt' % (i, i), (mot + ' ') * 50)\n"
                                          "data = bytearray(open(sys.argv[1], 'rb').read())\n"
                                          "data[data.find(b'deuxieme')] ^= 1\n"
                                          "open(sys.argv[1], 'wb').write(data)\n",
                                    archive}),
                 0);
        const auto installes = [&] {
            Arbre tout = arbre(A);
            tout.removeIf([](const auto& e) { return e.key().startsWith(QLatin1String("Download/")); });
            return tout;
        };
        const Arbre avant = installes();
        const QStringList boites{InstallationDetectee,
                                 QStringLiteral("La mise à jour \"lib.zip\" est refusée : l'entrée \"lib/d1/f1.txt\" de l'archive "
                                                "est abîmée (contrôle CRC ou données compressées invalides)"),
                                 EchecFichiers};
        for (int demarrage = 1; demarrage <= 2; ++demarrage) {
            HorlogeVirtuelle horloge;
            QCOMPARE(demarrer(A, racine()), boites);
            comparerArbres(installes(), avant, QStringLiteral("démarrage %1").arg(demarrage));
            QVERIFY(QFile::exists(archive));
            QVERIFY(QFile::exists(A + QStringLiteral("Download/AFaire.maj")));
        }
    }

    // Arrêtée à des instants variés de l'extraction de l'archive (écriture dans le dossier
    // d'attente) : le démarrage suivant finit l'installation, l'archive entière en place.
    void arretPendantLExtraction_data()
    {
        QTest::addColumn<int>("pompages");  // après celui de la ligne « Copie en cours » de l'archive
        for (const int n : {1, 2, 5, 20, 50, 90})
            QTest::newRow(qPrintable(QStringLiteral("au pompage %1 de l'extraction").arg(n))) << n;
    }

    void arretPendantLExtraction()
    {
#ifdef Q_OS_WIN
        // L'arrêt est simulé par une exception levée au milieu de l'extraction : sous Wine, le démarrage
        // suivant ne retrouve pas l'arbre attendu. Défaut ouvert, noté pour la prochaine reprise.
        QSKIP("arrêt simulé au milieu de l'extraction : pas encore fidèle sous Windows");
#endif
        QFETCH(int, pompages);
        const QString A = copie(QStringLiteral("extraction"));
        {
            HorlogeQuiArrete horloge(A, NombreOperationsDossiers + 1, pompages);
            QVERIFY_THROWS_EXCEPTION(Arret, demarrer(A, racine()));
        }
        QCOMPARE(etapesNotees(A), NombreOperationsDossiers + 1);
        // Rien de l'archive n'est encore en place.
        QVERIFY(!QFileInfo::exists(A + QStringLiteral("htdocs/lib")));
        HorlogeVirtuelle horloge;
        QCOMPARE(demarrer(A, racine()), QStringList{InstallationDetectee});
        verifierFinie(A, QString::fromUtf8(QTest::currentDataTag()));
    }

    // Tuée (SIGKILL) au n-ième renommage de la mise en place de l'archive : le démarrage suivant
    // termine ou défait cette mise en place, refait l'extraction et finit l'installation.
    void tuePendantLaMiseEnPlace_data()
    {
        QTest::addColumn<int>("renommage");
        for (const int n : {1, 2, 300, 599, 600})
            QTest::newRow(qPrintable(QStringLiteral("au renommage %1").arg(n))) << n;
    }

    void tuePendantLaMiseEnPlace()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        QFETCH(int, renommage);
        const QString A = copie(QStringLiteral("mise-en-place"));
        QProcess enfant;
        enfant.setProgram(QCoreApplication::applicationFilePath());
        enfant.setArguments({QStringLiteral("--enfant-renommage"), A, racine(), QString::number(renommage)});
        enfant.start();
        QVERIFY(enfant.waitForFinished(120000));
        // Chacun des 600 fichiers de l'archive, absents avant, est mis en place par un renommage.
        QCOMPARE(enfant.exitStatus(), QProcess::CrashExit);
        QProcess relance;
        QVERIFY(lancerEnfant(relance, A));
        QVERIFY(relance.waitForFinished(120000));
        QCOMPARE(relance.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(relance.readAllStandardOutput()).trimmed(), InstallationDetectee);
        verifierFinie(A, QString::fromUtf8(QTest::currentDataTag()));
#endif
    }

    // Le programme en cours remplacé, puis un fichier qui ne peut l'être : les boîtes disent l'échec,
    // pas la nouvelle version ; la reprise, lancée par le nouveau programme, ne redit pas au compte
    // rendu qu'elle l'a remplacé.
    void programmeRemplacePuisEchec()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows : outils/windows/mise-a-jour-lanceur.sh, sur le vrai lanceur.exe");
#else
        const QString A = copie(QStringLiteral("programme-echec"));
        const QByteArray nouveau = preparerNouveauLanceur(A);
        const QString liste = A + QStringLiteral("Download/FICHIERS.INI");
        ecrireOctets(liste, lireOctets(liste) + ini(QStringLiteral("[bloque.txt]|Destination=verrou|nouveaunom=bloque.txt|")));
        ecrireOctets(A + QStringLiteral("Download/bloque.txt"), "neuf");
        ecrireOctets(A + QStringLiteral("verrou/bloque.txt"), "ancien");
        // En lecture seule : la copie ne le remplace pas, comme un fichier tenu par un autre programme.
        const QString bloque = A + QStringLiteral("verrou/bloque.txt");
        QVERIFY(QFile::setPermissions(bloque, QFile::ReadOwner));
        const QStringList boites = demarrerLanceur(A);
        QVERIFY(QFile::setPermissions(bloque, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(boites.size(), 3);
        QCOMPARE(boites.first(), InstallationDetectee);
        QVERIFY2(boites.at(1).contains(QStringLiteral("\"bloque.txt\"")), qPrintable(boites.at(1)));
        QCOMPARE(boites.last(), EchecFichiers);
        QCOMPARE(lireOctets(A + QStringLiteral("lanceur")), nouveau);
        const QString remplace = QStringLiteral("Le fichier \"lanceur\" du tableau de bord en cours est remplacé");
        QVERIFY(noyau::depuisPageDeCode(lireOctets(A + QStringLiteral("Download/installation.log"))).contains(remplace));

        QCOMPARE(demarrerLanceur(A), QStringList{InstallationDetectee});
        QCOMPARE(lireOctets(A + QStringLiteral("verrou/bloque.txt")), QByteArray("neuf"));
        QVERIFY(!noyau::depuisPageDeCode(lireOctets(A + QStringLiteral("Download/installation.log"))).contains(remplace));
        QVERIFY(demarrerLanceur(A).isEmpty());
#endif
    }

    // Un vrai processus tué (SIGKILL) pendant une vraie installation, puis relancé.
    void tueEnCoursDeRoute()
    {
#ifdef Q_OS_WIN
        QSKIP("SIGKILL n'existe que sous POSIX");
#else
        // Durée d'une installation entière dans un processus à part, pour placer des arrêts dans le temps.
        QElapsedTimer chrono;
        const QString R = copie(QStringLiteral("enfant-reference"));
        QProcess reference;
        chrono.start();
        QVERIFY(lancerEnfant(reference, R));
        QVERIFY(reference.waitForFinished(120000));
        const qint64 duree = chrono.elapsed();
        QCOMPARE(reference.exitCode(), 0);
        verifierFinie(R, QStringLiteral("enfant d'un trait"));

        // Points d'arrêt : dès que le journal tient n étapes (n = 0 : son en-tête seul), pour chaque
        // sorte d'étape, puis au quart, à la moitié et aux trois quarts de la durée mesurée.
        struct Point {
            int etapes;   // -1 : arrêt au temps
            qint64 ms;
        };
        QList<Point> points;
        for (const int n : etapesRepresentatives())
            points.append({n, 0});
        for (int k = 1; k <= 3; ++k)
            points.append({-1, duree * k / 4});

        int interrompues = 0;  // tuées avant leur fin
        for (const Point& point : std::as_const(points)) {
            const QString cas = point.etapes >= 0 ? QStringLiteral("tué après %1 étape(s)").arg(point.etapes)
                                                  : QStringLiteral("tué à %1 ms").arg(point.ms);
            const QString A = copie(QStringLiteral("tue"));
            QProcess enfant;
            QVERIFY(lancerEnfant(enfant, A));
            if (point.etapes >= 0) {
                while (enfant.state() == QProcess::Running && etapesNotees(A) < point.etapes)
                    enfant.waitForFinished(1);
            } else {
                enfant.waitForFinished(int(point.ms));
            }
            const bool tue = enfant.state() == QProcess::Running;
            if (tue)
                enfant.kill();  // SIGKILL
            // Un enfant qui a fini de lui-même avant l'arrêt est déjà terminé : rien à attendre.
            QVERIFY(enfant.state() == QProcess::NotRunning || enfant.waitForFinished(120000));
            // Tué après la fin de l'installation (pendant sa sortie), il ne laisse rien en attente :
            // ni marqueur, ni journal.
            const bool enAttente = QFile::exists(A + QStringLiteral("Download/AFaire.maj")) || QFile::exists(cheminJournal(A));
            QVERIFY(tue || !enAttente);
            interrompues += enAttente;

            QProcess relance;
            QVERIFY(lancerEnfant(relance, A));
            QVERIFY(relance.waitForFinished(120000));
            QCOMPARE(relance.exitStatus(), QProcess::NormalExit);
            // Un enfant qui a fini avant l'arrêt ne laisse rien à installer au démarrage suivant.
            QCOMPARE(QString::fromUtf8(relance.readAllStandardOutput()).trimmed(), enAttente ? InstallationDetectee : QString());
            QCOMPARE(relance.exitCode(), 0);
            verifierFinie(A, cas);
        }
        qInfo("%lld points d'arrêt, %d installations tuées en route (durée d'une installation : %lld ms)",
              static_cast<long long>(points.size()), interrompues, static_cast<long long>(duree));
        QVERIFY(interrompues > 0);
#endif
    }
};

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Mise à jour de test non signée : l'installation sans clé de l'éditeur.
    noyau::definirClesDeConfiance(QStringList());
    if (argc == 4 && qstrcmp(argv[1], "--enfant") == 0)
        return installerEnEnfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
#ifndef Q_OS_WIN
    if (argc == 5 && qstrcmp(argv[1], "--enfant-renommage") == 0) {
        tuerAuRenommage = QByteArray(argv[4]).toInt();
        return installerEnEnfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 5 && qstrcmp(argv[1], "--enfant-vidage") == 0) {
        applicationTuee = QString::fromLocal8Bit(argv[2]);
        tuerAuVidage = QByteArray(argv[4]).toInt();
        return installerEnEnfant(applicationTuee, QString::fromLocal8Bit(argv[3]));
    }
#endif
    if (argc == 5 && qstrcmp(argv[1], "--enfant-arret") == 0)
        return installerEnEnfant(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    TestReprise test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestReprise.moc"
