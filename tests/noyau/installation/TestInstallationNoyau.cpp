// Routines du noyau qui installent les mises à jour, sans la couche des fenêtres : chemins venus
// du serveur, suppression récursive, opérations sur les dossiers, application des fichiers.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "InstallationTest.h"
#include "OutilsExternes.h"
#include "SignatureTest.h"

#include "noyau/fichiers/CheminDansDossier.h"
#include "noyau/commun/Erreur.h"
#include "noyau/fichiers/FichierPresent.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/installation/JournalInstallation.h"
#include "noyau/fichiers/OperationsDeFichiers.h"
#include "noyau/fichiers/SupprimerArborescence.h"
#include "noyau/installation/TraiterDossiers.h"
#include "noyau/maj/VerificationSignature.h"
#include "noyau/archives/ZipFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#ifdef Q_OS_WIN
#include "plateforme/Plateforme.h"

#include <windows.h>
#endif

// Checks the installer core against a real temporary tree: path checks, recursive deletion, the
// folder operations of DOSSIERS.INI and the file entries of FICHIERS.INI. Most tests follow one
// path: build a tree, write a list, call the routine with fake windows, then compare the result,
// log lines, message boxes, pauses and a snapshot of the disk. The application folder A(), its
// download folder, the dialogs and the clock come from the private base class and are renewed
// around each test or data row. Trusted keys are global, so a test that sets one must clear it
// again.
class TestInstallationNoyau : public QObject, private EnvironnementInstallation {
    Q_OBJECT

private slots:
    // Listes non signées.
    void initTestCase() { noyau::definirClesDeConfiance(QStringList()); }
    // QtTest runs init and cleanup around every data row, not just once per function. The rows
    // count on it: they compare the whole content of A() and the full list of boxes and pauses, so
    // anything left by an earlier row would show up as a difference.
    void init() { preparerInstallation(); }
    void cleanup() { libererInstallation(); }

    // --- Chemins venus du serveur ------------------------------------------

    void resteDansLeDossier_data()
    {
        // The second column tells whether a path that resolves to the folder itself is admitted.
        // It has no effect on a path that climbs out: the refused climbing rows pass true here, so
        // that the refusal can only come from the path.
        QTest::addColumn<QString>("relatif");
        QTest::addColumn<bool>("dossierLuiMeme");
        QTest::addColumn<bool>("accepte");
        QTest::newRow("simple") << "htdocs\\a" << false << true;
        QTest::newRow("vide, dossier admis") << "" << true << true;
        QTest::newRow("vide, dossier refusé") << "" << false << false;
        // A leading separator passes this check, and a list entry without Chemin is indeed
        // reported as "\a". A Chemin or Destination that itself starts with a separator is refused
        // all the same, as the "chemin absolu" and "destination absolue" rows expect.
        QTest::newRow("séparateur en tête") << "\\htdocs" << false << true;
        // Going up is allowed as long as the path stays inside: the depth goes 1, 0, then 1 again
        // with conf.
        QTest::newRow("redescend") << "htdocs\\..\\conf" << false << true;
        // The depth ends at 0, which is the folder itself. This is the case that the flag decides,
        // and the next row gives the same path with a forward slash and the flag set.
        QTest::newRow("revient au dossier") << "htdocs\\.." << false << false;
        QTest::newRow("revient au dossier admis") << "htdocs/.." << true << true;
        QTest::newRow("remonte") << "..\\x" << true << false;
        // The depth goes 1, 0, -1. Counting names against ".." at the end would not be enough; the
        // path is refused as soon as it passes above its start.
        QTest::newRow("remonte plus loin") << "a\\..\\..\\x" << true << false;
        QTest::newRow("lecteur") << "C:\\Windows" << true << false;
        // A colon is refused anywhere, not just after a drive letter: on NTFS, "a:flux" names an
        // alternate stream of the file a.
        QTest::newRow("flux") << "a:flux" << true << false;
        // Windows drops blanks at the end of a name, so ".. " would act as ".." there and the path
        // would climb out. A plain comparison with ".." would miss it.
        QTest::newRow("point point blanc") << "a\\.. \\..\\x" << true << false;
        // This path does not climb, but Windows drops the final dot, so the name checked would not
        // be the name opened. Such names are refused whatever their depth.
        QTest::newRow("point final") << "a\\b." << true << false;
    }

    void resteDansLeDossier()
    {
        QFETCH(QString, relatif);
        QFETCH(bool, dossierLuiMeme);
        QFETCH(bool, accepte);
        QCOMPARE(noyau::resteDansLeDossier(relatif, dossierLuiMeme), accepte);
    }

    // --- Suppression récursive --------------------------------------------

    void supprimerArborescence_data()
    {
        // Entries follow creerArbre's notation: a final "/" makes a folder, a leading "!" makes
        // the entry read-only, and "=text" gives the content of a file. Without "=", the file
        // contains its own entry text, which is how later snapshots can show where a file came
        // from.
        QTest::addColumn<QStringList>("arbre");
        QTest::newRow("dossier vide") << QStringList{};
        // Windows refuses to delete a file that carries the read-only attribute, so the deletion
        // has to lift it first. The hidden file checks that the listing of the folder does not
        // leave out entries that are normally not shown; one of them would keep the folder from
        // being removed.
        QTest::newRow("fichier en lecture seule et fichier caché")
            << QStringList{QStringLiteral("!lu.txt"), QStringLiteral(".cache"), QStringLiteral("normal.txt")};
        QTest::newRow("sous-dossier caché avec ses fichiers")
            << QStringList{QStringLiteral(".cache/"), QStringLiteral(".cache/f1"), QStringLiteral(".cache/f2")};
        // The files come before the "!" entries because nothing can be created in a folder once it
        // is read-only under POSIX. The inner folder is locked before the outer one for the same
        // reason. The deletion must make each of them writable again before it can empty it.
        QTest::newRow("sous-dossier en lecture seule")
            << QStringList{QStringLiteral("lu/f1"), QStringLiteral("lu/g/f2"), QStringLiteral("!lu/g/"), QStringLiteral("!lu/")};
        // A file at every level, so that each folder has to be emptied of both files and
        // subfolders before its own removal.
        QTest::newRow("trois niveaux")
            << QStringList{QStringLiteral("a/b/c/f"), QStringLiteral("a/b/f"), QStringLiteral("a/f"), QStringLiteral("f")};
    }

    void supprimerArborescence()
    {
        QFETCH(QStringList, arbre);
        const QString dossier = A() + QStringLiteral("cible/");
        // The "dossier vide" row gives creerArbre nothing to create, so the target folder has to
        // be made here.
        QDir().mkpath(dossier);
        creerArbre(dossier, arbre);
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        QVERIFY(!QFileInfo::exists(dossier));
        // The parent must survive: the deletion stops at the folder it was given.
        QVERIFY(QFileInfo::exists(A()));
    }

    void supprimerArborescenceCheminJointEtCasse()
    {
        // The disk has "Vieux", the call asks for "vieux" after a backslash. Lists are written for
        // Windows, so the deletion has to find the folder whatever the case and the separator, on
        // a case-sensitive disk too.
        creerArbre(A(), {QStringLiteral("htdocs/Vieux/a/b.txt")});
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("htdocs\\vieux")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("htdocs/Vieux")));
        QVERIFY(QFileInfo::exists(A() + QStringLiteral("htdocs")));
    }

    // A missing folder gives false, just like a folder that could not be emptied, so the result
    // alone does not tell the two apart. TraiterDossiers has a different message for each case.
    void supprimerArborescenceDossierAbsent() { QVERIFY(!noyau::SupprimerArborescence(A() + QStringLiteral("absent"))); }

    void supprimerArborescenceFichierQuiResiste()
    {
        // The blocked file has a neighbour in its own folder, another folder beside it and a file
        // one level up. Together they show that a failure does not stop the deletion of what
        // remains.
        creerArbre(A(), {QStringLiteral("cible/a/bloque.txt"), QStringLiteral("cible/a/autre.txt"), QStringLiteral("cible/b/f.txt"),
                         QStringLiteral("cible/c.txt")});
        rendreImmuable(A() + QStringLiteral("cible/a/bloque.txt"));
        // One file that stays is enough for false, even though everything else that could go is
        // gone.
        QVERIFY(!noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        // Le reste est supprimé ; le fichier et les dossiers qui l'entourent restent.
        QCOMPARE(instantane(A() + QStringLiteral("cible/")), (QStringList{"a/", "a/bloque.txt=cible/a/bloque.txt"}));
    }

    void supprimerArborescenceNeSuitPasLesLiens()
    {
        // Creating symbolic links can need a special right under Windows, hence this condition
        // before the links are made.
        LIENS_SYMBOLIQUES_REQUIS();
        creerArbre(A(), {QStringLiteral("cible/f.txt")});
        // The links inside the target lead to a folder and a file outside it. A deletion that
        // entered the folder link would empty "dehors" instead of removing the link.
        QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), A() + QStringLiteral("cible/lien")));
        QVERIFY(QFile::link(racine() + QStringLiteral("sentinelle.txt"), A() + QStringLiteral("cible/lien.txt")));
        QVERIFY(QFile::link(racine() + QStringLiteral("dehors"), A() + QStringLiteral("lienDossier")));
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("cible")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("cible")));
        // Un lien désigné lui-même est ôté, pas ce vers quoi il pointe.
        QVERIFY(noyau::SupprimerArborescence(A() + QStringLiteral("lienDossier")));
        // isSymLink looks at the link itself. QFileInfo::exists would follow it, and would also
        // answer false for a link that is still there but whose target has gone.
        QVERIFY(!QFileInfo(A() + QStringLiteral("lienDossier")).isSymLink());
    }

    // --- Opérations sur les dossiers --------------------------------------

    void traiterDossiers_data()
    {
        // In these lists Operation is 0 to delete a folder, 1 to create one, 2 to delete a file
        // and 3 to rename a folder to NouveauNom. The section name is the item and Chemin its
        // parent folder. With "bloquant=1" a failure makes the function return false and skips the
        // entries that follow.
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("arbre");
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<QStringList>("lignes");       // entre « Démarrage », « » et la fin
        QTest::addColumn<QStringList>("boites");
        // The pauses give away the path taken: 1000 after a creation or a renaming, 500 for the
        // deletion of a folder, nothing for a file or for a failed creation or renaming, and a
        // last 3000 in every row.
        QTest::addColumn<QList<int>>("attentes");
        QTest::addColumn<QStringList>("apres");        // instantané du dossier de l'application, hors Download

        // Starting tree of the deletion and renaming rows: "old" has nested content, and the empty
        // "pris" serves as a name already taken.
        const QStringList base{QStringLiteral("htdocs/"), QStringLiteral("htdocs/old/a/b.txt"), QStringLiteral("htdocs/pris/")};

        // Without Chemin the reported path starts with a separator, "\a", while the folder is
        // created directly in A().
        QTest::newRow("création") << ini("[a]|Operation=1|") << QStringList{} << true
                                  << QStringList{"-> Création du dossier : \\a"} << QStringList{} << QList<int>{1000, 3000}
                                  << QStringList{"a/"};
        // Operation 7 and an empty Operation are both passed over without a line or a pause. The
        // empty value must not be read as 0, which would delete a folder.
        QTest::newRow("création puis opération inconnue")
            << ini("[a]|Chemin=htdocs|Operation=1|[b]|Operation=7|[c]|Operation=|") << QStringList{"htdocs/"} << true
            << QStringList{"-> Création du dossier : htdocs\\a"} << QStringList{} << QList<int>{1000, 3000}
            << QStringList{"htdocs/", "htdocs/a/"};
        // Creating a folder that already exists counts as success, with the usual line and pause,
        // even for a blocking entry. That lets the same list be applied twice.
        QTest::newRow("dossier déjà là") << ini("[htdocs]|Operation=1|bloquant=1|") << QStringList{"htdocs/"} << true
                                         << QStringList{"-> Création du dossier : \\htdocs"} << QStringList{}
                                         << QList<int>{1000, 3000} << QStringList{"htdocs/"};
        // Only the last level is created: "manque" is missing, so "manque\x" fails. Not being
        // blocking, the entry leaves no line and no box, and "y" is created after it.
        QTest::newRow("parent manquant, non bloquant")
            << ini("[x]|Chemin=manque|Operation=1|[y]|Operation=1|") << QStringList{} << true
            << QStringList{"-> Création du dossier : \\y"} << QStringList{} << QList<int>{1000, 3000} << QStringList{"y/"};
        // The same failure with "bloquant=1" gives the text both in the report and in a box, then
        // stops: "y" is absent from the final tree. The "%A" in expected texts is replaced by A()
        // before the comparison.
        QTest::newRow("parent manquant, bloquant")
            << ini("[x]|Chemin=manque|Operation=1|bloquant=1|[y]|Operation=1|") << QStringList{} << false
            << QStringList{"-> Le dossier \"%Amanque\\x ne peut être créé!"}
            << QStringList{"Le dossier \"%Amanque\\x ne peut être créé!"} << QList<int>{3000} << QStringList{};
        // "F.txt" deletes "f.txt", so the name is looked up without regard to case. The line
        // repeats the name from the list, not the one on disk, and has no leading separator,
        // unlike a creation at the root.
        QTest::newRow("fichier à la racine") << ini("[F.txt]|Operation=2|bloquant=1|") << QStringList{"f.txt", "g.txt"} << true
                                            << QStringList{"-> Supression du fichier : F.txt"} << QStringList{}
                                            << QList<int>{3000} << QStringList{"g.txt=g.txt"};
        // The file to delete is already missing, so the aim is reached: a line says so, but there
        // is no box and a blocking entry still returns true.
        QTest::newRow("fichier absent") << ini("[g.txt]|Chemin=htdocs|Operation=2|bloquant=1|") << QStringList{"htdocs/"} << true
                                        << QStringList{"-> Le Fichier \"%Ahtdocs\\g.txt n'existe pas/plus !"} << QStringList{}
                                        << QList<int>{3000} << QStringList{"htdocs/"};
        // Operation 2 respects the read-only mark and fails, whereas SupprimerArborescence removes
        // read-only files. Being blocking, the entry stops the list and "z" is not created.
        QTest::newRow("fichier en lecture seule, bloquant")
            << ini("[lu.txt]|Chemin=htdocs|Operation=2|bloquant=1|[z]|Operation=1|") << QStringList{"!htdocs/lu.txt"} << false
            << QStringList{"-> Le Fichier \"%Ahtdocs\\lu.txt ne peut être supprimé!"}
            << QStringList{"Le Fichier \"%Ahtdocs\\lu.txt ne peut être supprimé!"} << QList<int>{3000}
            << QStringList{"htdocs/", "htdocs/lu.txt=htdocs/lu.txt"};
        // Same failure without "bloquant": the file stays, and neither a line nor a box mentions
        // it.
        QTest::newRow("fichier en lecture seule, non bloquant")
            << ini("[lu.txt]|Chemin=htdocs|Operation=2|") << QStringList{"!htdocs/lu.txt"} << true << QStringList{}
            << QStringList{} << QList<int>{3000} << QStringList{"htdocs/", "htdocs/lu.txt=htdocs/lu.txt"};
        QTest::newRow("suppression d'un dossier")
            << ini("[old]|Chemin=htdocs|Operation=0|bloquant=1|") << base << true
            << QStringList{"-> Suppression du dossier : htdocs\\old",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Suppression du dossier effectuée."}
            << QStringList{} << QList<int>{500, 3000} << QStringList{"htdocs/", "htdocs/pris/"};
        // A folder that is already missing does not stop the list, even when the entry is
        // blocking. The three pauses show the order: 500 for the deletion, 1000 for "z", then the
        // final 3000.
        QTest::newRow("dossier à supprimer absent, bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=0|bloquant=1|[z]|Operation=1|") << QStringList{"htdocs/"} << true
            << QStringList{"-> Suppression du dossier : htdocs\\absent",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Le dossier absent ne peut être supprimé! Il n'existe pas.", "-> Création du dossier : \\z"}
            << QStringList{} << QList<int>{500, 1000, 3000} << QStringList{"htdocs/", "z/"};
        // The content of b.txt is still its old path, which proves that the folder was moved with
        // its files and not created anew.
        QTest::newRow("renommage") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=neuf|bloquant=1|") << base << true
                                   << QStringList{"-> Renommage du dossier : htdocs\\old"} << QStringList{}
                                   << QList<int>{1000, 3000}
                                   << QStringList{"htdocs/", "htdocs/neuf/", "htdocs/neuf/a/", "htdocs/neuf/a/b.txt=htdocs/old/a/b.txt",
                                                  "htdocs/pris/"};
        // On a disk that ignores case, "OLD" is found to exist already, because it is "old"
        // itself. The check for a name already taken must therefore let a folder take its own name
        // in another case, unlike the "PRIS" row below.
        QTest::newRow("renommage, casse seule") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=OLD|bloquant=1|") << base
                                                << true << QStringList{"-> Renommage du dossier : htdocs\\old"}
                                                << QStringList{} << QList<int>{1000, 3000}
                                                << QStringList{"htdocs/", "htdocs/OLD/", "htdocs/OLD/a/",
                                                               "htdocs/OLD/a/b.txt=htdocs/old/a/b.txt", "htdocs/pris/"};
        // Snapshot of the base tree when nothing has changed: every intermediate folder is listed
        // and the file is given with its content.
        const QStringList inchange{"htdocs/", "htdocs/old/", "htdocs/old/a/", "htdocs/old/a/b.txt=htdocs/old/a/b.txt", "htdocs/pris/"};
        // "PRIS" collides with "pris": the new name is compared without regard to case, so that a
        // list gives the same result on Linux and on Windows. Without "bloquant" the failure is
        // silent.
        QTest::newRow("renommage sur un nom pris, non bloquant")
            << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=PRIS|") << base << true << QStringList{} << QStringList{}
            << QList<int>{3000} << inchange;
        QTest::newRow("renommage sur un nom pris, bloquant")
            << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=pris|bloquant=1|") << base << false
            << QStringList{"-> Le dossier \"%Ahtdocs\\old ne peut être renommé!"}
            << QStringList{"Le dossier \"%Ahtdocs\\old ne peut être renommé!"} << QList<int>{3000} << inchange;
        // Unlike a deletion, a renaming whose source is missing is a failure: the new name does
        // not exist afterwards, so the aim is not reached.
        QTest::newRow("renommage d'un dossier absent, bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=3|NouveauNom=x|bloquant=1|") << base << false
            << QStringList{"-> Le dossier \"%Ahtdocs\\absent ne peut être renommé car il n'existe pas!"}
            << QStringList{"Le dossier \"%Ahtdocs\\absent ne peut être renommé car il n'existe pas!"} << QList<int>{3000} << inchange;
        QTest::newRow("renommage d'un dossier absent, non bloquant")
            << ini("[absent]|Chemin=htdocs|Operation=3|NouveauNom=x|") << base << true << QStringList{} << QStringList{}
            << QList<int>{3000} << inchange;

        // Entrées qui visent hors du dossier de l'application, ou le dossier lui-même.
        const QString refus = QStringLiteral("L'opération sur \"%1\" est refusée : ce nom ou ce chemin sort du dossier de l'application!");
        // From A(), "..\app" leads back to the application folder. The path does not end outside,
        // but deleting it would remove the whole application, so it is refused like an outside
        // path. The entry is blocking, so "z" is not created.
        QTest::newRow("dossier de l'application lui-même")
            << ini("[app]|Chemin=..|Operation=0|bloquant=1|[z]|Operation=1|") << base << false
            << QStringList{"-> " + refus.arg("%A..\\app")} << QStringList{refus.arg("%A..\\app")} << QList<int>{3000} << inchange;
        // A refusal shows its box and its line even without "bloquant", where an ordinary failure
        // of the same kind would be silent. The flag still decides what follows: here the list
        // goes on and creates "z".
        QTest::newRow("fichier hors du dossier")
            << ini("[sentinelle.txt]|Chemin=..|Operation=2|[z]|Operation=1|") << base << true
            << QStringList{"-> " + refus.arg("%A..\\sentinelle.txt"), "-> Création du dossier : \\z"}
            << QStringList{refus.arg("%A..\\sentinelle.txt")} << QList<int>{1000, 3000} << (QStringList(inchange) << "z/");
        // The section name is checked together with Chemin. Without Chemin the joined path is
        // "\..\dehors", which climbs out through the name alone.
        QTest::newRow("nom qui remonte") << ini("[..\\dehors]|Operation=0|bloquant=1|") << base << false
                                         << QStringList{"-> " + refus.arg("%A\\..\\dehors")}
                                         << QStringList{refus.arg("%A\\..\\dehors")} << QList<int>{3000} << inchange;
        // The new name is joined to Chemin and checked too: "htdocs\..\..\vole" goes to depth 1,
        // 0, then -1. Checking the source alone would let a renaming move a folder out of the
        // application.
        QTest::newRow("nouveau nom qui sort") << ini("[old]|Chemin=htdocs|Operation=3|NouveauNom=..\\..\\vole|bloquant=1|")
                                              << base << false << QStringList{"-> " + refus.arg("%Ahtdocs\\..\\..\\vole")}
                                              << QStringList{refus.arg("%Ahtdocs\\..\\..\\vole")} << QList<int>{3000} << inchange;
        QTest::newRow("chemin avec lecteur") << ini("[Windows]|Chemin=C:|Operation=0|") << base << true
                                             << QStringList{"-> " + refus.arg("%AC:\\Windows")}
                                             << QStringList{refus.arg("%AC:\\Windows")} << QList<int>{3000} << inchange;
        // "\htdocs\x" would fall inside A() once joined, yet it is refused: a Chemin that starts
        // with a separator is an absolute path. The "création" row, with no Chemin at all, is
        // accepted.
        QTest::newRow("chemin absolu") << ini("[x]|Chemin=\\htdocs|Operation=1|") << base << true
                                       << QStringList{"-> " + refus.arg("%A\\htdocs\\x")}
                                       << QStringList{refus.arg("%A\\htdocs\\x")} << QList<int>{3000} << inchange;
        // The forward slash is treated as the backslash is. Under POSIX "/tmp" is a real absolute
        // path, so testing for the backslash alone would not do.
        QTest::newRow("chemin absolu, barre oblique") << ini("[x]|Chemin=/tmp|Operation=1|bloquant=1|") << base << false
                                                      << QStringList{"-> " + refus.arg("%A/tmp\\x")}
                                                      << QStringList{refus.arg("%A/tmp\\x")} << QList<int>{3000} << inchange;
    }

    void traiterDossiers()
    {
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, arbre);
        QFETCH(bool, resultat);
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, boites);
        QFETCH(QList<int>, attentes);
        QFETCH(QStringList, apres);

        creerArbre(A(), arbre);
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), liste);
        RapportFactice rapport;
        AttenteFactice attente;
        // The folder is called "Download" on disk and "DOWNLOAD" in the call: the core finds it
        // without regard to case.
        QCOMPARE(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente), resultat);

        // The closing lines are expected in every row, including those where a blocking entry
        // stops the list: a stop still ends the report and writes the log.
        QStringList modele{QString(), Demarrage, QStringLiteral(" ")};
        modele << lignes << FinDossiers << QStringLiteral(" ") << EnregistrementDossiers;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")), modele, A());
        // The window and dossiers.log must carry the same lines in the same order, so the rows
        // describe them just once.
        QCOMPARE(rapport.lignes(), lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")));
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        for (const auto& boite : std::as_const(m_dialogues->boites))
            QCOMPARE(boite.type, noyau::TypeBoite::Erreur);
        QCOMPARE(m_horloge->attentes, attentes);
        QStringList obtenu = instantane(A());
        // The list and the log are in Download, inside A(). The prefix with its slash also takes
        // out the entry of the folder itself.
        obtenu.removeIf([](const QString& e) { return e.startsWith(QLatin1String("Download/")); });
        // Wine 8 ne change pas la casse seule d'un nom : MoveFileW « old » → « OLD » y réussit mais le
        // dossier garde « old » sur le disque Linux (essayé ici) ; Windows le renomme.
        if (sousWine())
            QEXPECT_FAIL("renommage, casse seule", "Wine garde l'ancienne casse d'un nom", Continue);
        // QEXPECT_FAIL above applies to the next check that runs, so this comparison has to come
        // right after it. Another check put between the two would take its place.
        QCOMPARE(obtenu, apres);
        // Fenêtre montrée, puis cachée à la fin ; titre de fin, détail vidé ; la liste reste.
        QCOMPARE(rapport.affichages, 1);
        QVERIFY(!rapport.visible);
        // The title is the closing line without its first three characters, the length of the "->
        // " that opens the report lines.
        QCOMPARE(rapport.titre(), FinDossiers.mid(3));
        QVERIFY(rapport.detail().isEmpty());
        // TraiterDossiers leaves its list in place. It is InstallerFichiers, when it succeeds,
        // that removes the .ini files of the download folder.
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("DOSSIERS.INI")));
        QVERIFY(!attente.visible);
    }

    // L'opération qui tournait à l'arrêt (la suivante de la dernière notée au journal) tient pour
    // fait ce qui l'est déjà ; hors reprise, la même opération échoue ou dit que la cible n'existe pas.
    void traiterDossiersReprise_data()
    {
        QTest::addColumn<QByteArray>("operation");  // la seconde section, après « [a] » faite
        QTest::addColumn<QStringList>("arbre");
        QTest::addColumn<QStringList>("reprise");   // lignes de l'opération reprise
        QTest::addColumn<QStringList>("normale");   // lignes de la même opération hors reprise
        QTest::addColumn<bool>("resultatNormal");
        // The folder is gone before the call in both passes. On resuming, the absence means that
        // the interrupted run had done the work, so the entry is reported as carried out;
        // otherwise it is reported as missing.
        QTest::newRow("suppression d'un dossier déjà supprimé")
            << ini("[vieux]|Chemin=htdocs|Operation=0|bloquant=1|") << QStringList{"htdocs/"}
            << QStringList{"-> Suppression du dossier : htdocs\\vieux",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Suppression du dossier effectuée."}
            << QStringList{"-> Suppression du dossier : htdocs\\vieux",
                           "-> La suppression d'un dossier peut être longue... Veuillez patienter...",
                           "-> Le dossier vieux ne peut être supprimé! Il n'existe pas."}
            << true;
        QTest::newRow("suppression d'un fichier déjà supprimé")
            << ini("[f.txt]|Chemin=htdocs|Operation=2|bloquant=1|") << QStringList{"htdocs/"}
            << QStringList{"-> Supression du fichier : f.txt"} << QStringList{"-> Le Fichier \"%Ahtdocs\\f.txt n'existe pas/plus !"}
            << true;
        // Here the old name is missing and the new one exists, which is the state left by a
        // renaming that was done but not noted. The same state outside a resumption is a blocking
        // failure, hence false and a box.
        QTest::newRow("renommage déjà fait") << ini("[ancien]|Chemin=htdocs|Operation=3|NouveauNom=neuf|bloquant=1|")
                                             << QStringList{"htdocs/neuf/"} << QStringList{"-> Renommage du dossier : htdocs\\ancien"}
                                             << QStringList{"-> Le dossier \"%Ahtdocs\\ancien ne peut être renommé car il n'existe pas!"}
                                             << false;
        // Both passes give the same line, because creating an existing folder already counts as
        // success without any journal.
        QTest::newRow("création déjà faite") << ini("[b]|Chemin=htdocs|Operation=1|bloquant=1|") << QStringList{"htdocs/b/"}
                                             << QStringList{"-> Création du dossier : htdocs\\b"}
                                             << QStringList{"-> Création du dossier : htdocs\\b"} << true;
    }

    void traiterDossiersReprise()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QStringList, arbre);
        QFETCH(QStringList, reprise);
        QFETCH(QStringList, normale);
        QFETCH(bool, resultatNormal);
        creerArbre(A(), arbre);
        // The result of the first section is put in place by hand, to match the journal that will
        // declare it done.
        creerArbre(A(), {QStringLiteral("a/")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[a]|Operation=1|") + operation);
        const QStringList listes{QStringLiteral("DOSSIERS.INI")};
        {
            noyau::JournalInstallation journal(telechargement());
            journal.commencer(listes);
            // "D1" marks the first folder operation as finished. The noted line differs on purpose
            // from the real one, so the report shows whether the operation was skipped and its
            // noted line repeated, or whether it was run again.
            journal.noterEtape(QStringLiteral("D1"), {QStringLiteral("-> ligne notée au journal")});
            journal.valider();  // comme TraiterDossiers après chaque opération
        }
        // The resumed pass comes first because it needs the journal. It finds its operation
        // already done and leaves the tree as it was, so the second pass, with the journal
        // removed, starts from the same disk state.
        for (const bool repris : {true, false}) {
            if (!repris)
                noyau::JournalInstallation(telechargement()).supprimer();
            noyau::JournalInstallation journal(telechargement());
            // The lists are the same as those the journal was begun with, as for an application
            // restarted in the middle of an installation.
            journal.commencer(listes);
            RapportFactice rapport;
            AttenteFactice attente;
            // The journal is the optional last argument. The other tests leave it out and so run
            // without any resumption.
            QCOMPARE(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente, &journal),
                     repris || resultatNormal);
            QStringList modele{QString(), Demarrage, QStringLiteral(" ")};
            // Reprise : la première opération est sautée, ses lignes notées redonnées.
            modele << (repris ? QStringLiteral("-> ligne notée au journal") : QStringLiteral("-> Création du dossier : \\a"));
            modele << (repris ? reprise : normale) << FinDossiers << QStringLiteral(" ") << EnregistrementDossiers;
            comparerLignes(rapport.lignes(), modele, A());
        }
        // The boxes add up over both passes. A resumed operation shows none, so the single box
        // expected when resultatNormal is false belongs to the normal pass.
        QCOMPARE(m_dialogues->boites.size(), resultatNormal ? 0 : 1);
    }

    void traiterDossiersMontreLAttentePendantLaSuppression()
    {
        creerArbre(A(), {QStringLiteral("htdocs/vieux/f.txt")});
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[vieux]|Chemin=htdocs|Operation=0|"));
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        // The waiting window is shown once, with the path as written in the list, not the full
        // path on disk. It must be hidden again when the function returns.
        QCOMPARE(attente.montres, QStringList{QStringLiteral("htdocs\\vieux")});
        QVERIFY(!attente.visible);
    }

    void traiterDossiersSuppressionQuiEchoue_data()
    {
        QTest::addColumn<bool>("bloquant");
        QTest::newRow("non bloquant") << false;
        QTest::newRow("bloquant") << true;
    }

    void traiterDossiersSuppressionQuiEchoue()
    {
        QFETCH(bool, bloquant);
        creerArbre(A(), {QStringLiteral("htdocs/vieux/f.txt")});
        // The file resists, so the recursive deletion returns false while the folder still exists.
        // This is a different case from the missing folder, which never gives a box.
        rendreImmuable(A() + QStringLiteral("htdocs/vieux/f.txt"));
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"),
                     ini(bloquant ? "[vieux]|Chemin=htdocs|Operation=0|bloquant=1|[z]|Operation=1|"
                                  : "[vieux]|Chemin=htdocs|Operation=0|[z]|Operation=1|"));
        RapportFactice rapport;
        AttenteFactice attente;
        QCOMPARE(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente), !bloquant);
        // La boîte dans les deux cas, sans ligne au compte rendu ; une entrée bloquante arrête tout.
        QCOMPARE(m_dialogues->textes(), QStringList{"Le dossier \"" + A() + "htdocs\\vieux ne peut être supprimé!"});
        // The two lines written before the deletion stay in the report, but "-> Suppression du
        // dossier effectuée." must not follow them. The failure itself appears in the box alone.
        QStringList modele{QString(), Demarrage, QStringLiteral(" "), QStringLiteral("-> Suppression du dossier : htdocs\\vieux"),
                           QStringLiteral("-> La suppression d'un dossier peut être longue... Veuillez patienter...")};
        if (!bloquant)
            modele << QStringLiteral("-> Création du dossier : \\z");
        modele << FinDossiers << QStringLiteral(" ") << EnregistrementDossiers;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("dossiers.log")), modele, A());
        QCOMPARE(QFileInfo::exists(A() + QStringLiteral("z")), !bloquant);
    }

    void traiterDossiersSansListe_data()
    {
        QTest::addColumn<QByteArray>("liste");  // vide : pas de fichier
        // An empty value means that no file is written at all. The other row does write a file,
        // whose only line is a comment: both must be treated as nothing to do.
        QTest::newRow("pas de liste") << QByteArray();
        QTest::newRow("liste sans section") << ini("; rien|");
    }

    void traiterDossiersSansListe()
    {
        QFETCH(QByteArray, liste);
        if (!liste.isEmpty())
            ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), liste);
        RapportFactice rapport;
        AttenteFactice attente;
        QVERIFY(noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        // With nothing to do the window is never shown, no log is written and there is not even
        // the final pause. The report has still received its three opening lines.
        QCOMPARE(rapport.affichages, 0);
        QCOMPARE(rapport.lignes(), (QStringList{QString(), Demarrage, QStringLiteral(" ")}));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("dossiers.log")));
        QVERIFY(m_horloge->attentes.isEmpty());
    }

    void traiterDossiersCompteRenduImpossibleAEcrire()
    {
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), ini("[a]|Operation=1|"));
        // A read-only dossiers.log is already there, so the report cannot be written at the end.
        creerArbre(telechargement(), {QStringLiteral("!dossiers.log=ancien")});
        RapportFactice rapport;
        AttenteFactice attente;
        // A log that cannot be written throws instead of returning false: false is the result of a
        // blocking entry, and the caller must be able to tell the two apart.
        QVERIFY_THROWS_EXCEPTION(noyau::Erreur,
                                 noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente));
        // The previous log must keep its content, neither emptied nor cut short by the failed
        // attempt.
        QCOMPARE(lireOctets(telechargement() + QStringLiteral("dossiers.log")), QByteArray("ancien"));
    }

    // --- Application des fichiers -----------------------------------------

    void cheminDeDestination_data()
    {
        // The path is built as base, destination, separator and name. The first occurrence of the
        // name is then replaced by the new name, and the first ".ph_" by ".php". The rows fix the
        // results of these textual replacements, including the surprising ones.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("nouveauNom");
        QTest::addColumn<QString>("attendu");
        QTest::newRow(".ph_ devient .php") << "htdocs" << "index.ph_" << "index.ph_" << "E:\\app\\htdocs\\index.php";
        // The extension is recognised in any case, but it is always written in lower case: ".PH_"
        // gives ".php".
        QTest::newRow(".PH_ sans tenir compte de la casse") << "htdocs" << "page.PH_" << "page.PH_" << "E:\\app\\htdocs\\page.php";
        QTest::newRow("nouveau nom") << "htdocs" << "Lib.txt" << "neuf.txt" << "E:\\app\\htdocs\\neuf.txt";
        QTest::newRow("nom cherché sans tenir compte de la casse") << "htdocs" << "lib.txt" << "neuf.txt" << "E:\\app\\htdocs\\neuf.txt";
        // The joined path is "old.txt\old.txt". The replacement takes the first match, so the
        // folder is renamed in the path and the file name stays as it was.
        QTest::newRow("première occurrence du nom, où qu'elle soit") << "old.txt" << "old.txt" << "new.txt"
                                                                    << "E:\\app\\new.txt\\old.txt";
        // As with the name, one occurrence is replaced: "x.ph_\a.ph_" becomes "x.php\a.ph_", and
        // the file keeps its ".ph_".
        QTest::newRow("première occurrence de .ph_ seulement") << "x.ph_" << "a.ph_" << "a.ph_" << "E:\\app\\x.php\\a.ph_";
        // An empty new name means no replacement. It must not erase the name from the path, and
        // ".ph_" is still converted.
        QTest::newRow("sans nouveau nom") << "h" << "a.ph_" << "" << "E:\\app\\h\\a.php";
        // The separator is added even when the destination is empty, which gives two in a row
        // after the base. File systems accept this, but messages have to tidy it, as
        // texteFichierTenu does.
        QTest::newRow("destination vide") << "" << "a.txt" << "a.txt" << "E:\\app\\\\a.txt";
    }

    void cheminDeDestination()
    {
        QFETCH(QString, destination);
        QFETCH(QString, nom);
        QFETCH(QString, nouveauNom);
        QFETCH(QString, attendu);
        QCOMPARE(noyau::CheminDeDestination(QStringLiteral("E:\\app\\"), destination, nom, nouveauNom), attendu);
    }

    void installerFichiers_data()
    {
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QStringList>("telecharges");  // fichiers du dossier de téléchargement
        QTest::addColumn<QStringList>("arbre");        // fichiers de l'application avant
        QTest::addColumn<bool>("resultat");
        QTest::addColumn<QStringList>("lignes");       // après « Démarrage » et « »
        QTest::addColumn<QStringList>("boites");
        QTest::addColumn<QStringList>("apres");        // application, hors Download
        QTest::addColumn<QStringList>("restants");     // dossier de téléchargement, sans les comptes rendus

        // A list without sections still goes through the final cleaning. It deletes the .ini
        // files, FICHIERS.INI included, but spares other files and a folder whose name ends in
        // ".ini".
        QTest::newRow("liste sans section")
            << ini("; aucune section|") << QStringList{"DOSSIERS.INI", "autre.ini", "garde.txt", "sous.ini/"} << QStringList{}
            << true << QStringList{} << QStringList{} << QStringList{} << QStringList{"garde.txt=garde.txt", "sous.ini/"};
        // The server sends PHP scripts under the ".ph_" extension. The new name is the same as the
        // name, so it is the destination path that turns the extension into ".php".
        QTest::newRow("index.ph_") << ini("[index.ph_]|Destination=htdocs|nouveaunom=index.ph_|")
                                   << QStringList{"index.ph_=<?php echo 1;"} << QStringList{"htdocs/"} << true
                                   << QStringList{"Copie en cours : index.ph_(1/1)"} << QStringList{}
                                   << QStringList{"htdocs/", "htdocs/index.php=<?php echo 1;"} << QStringList{};
        // Upper-case ".ZIP" is copied as an ordinary file. The content is not an archive and the
        // test also checks that the extraction function was not called.
        QTest::newRow("lib.ZIP copié tel quel") << ini("[lib.ZIP]|Destination=htdocs|nouveaunom=lib.ZIP|")
                                                << QStringList{"lib.ZIP=pas une archive"} << QStringList{"htdocs/"} << true
                                                << QStringList{"Copie en cours : lib.ZIP(1/1)"} << QStringList{}
                                                << QStringList{"htdocs/", "htdocs/lib.ZIP=pas une archive"} << QStringList{};
        // Without nouveaunom nothing is placed in htdocs, yet the entry counts as handled: it is
        // announced, the result is true and the downloaded file is consumed.
        QTest::newRow("sans nouveaunom") << ini("[rien.txt]|Destination=htdocs|") << QStringList{"rien.txt"}
                                         << QStringList{"htdocs/"} << true << QStringList{"Copie en cours : rien.txt(1/1)"}
                                         << QStringList{} << QStringList{"htdocs/"} << QStringList{};
        // The key is written "NOUVEAUNOM" here and "nouveaunom" elsewhere: keys are read without
        // regard to case. The existing b.txt is replaced, not kept beside the new one.
        QTest::newRow("nouveau nom et remplacement")
            << ini("[a.txt]|Destination=htdocs\\conf|NOUVEAUNOM=b.txt|") << QStringList{"a.txt=neuf"}
            << QStringList{"htdocs/conf/b.txt=ancien"} << true << QStringList{"Copie en cours : a.txt(1/1)"} << QStringList{}
            << QStringList{"htdocs/", "htdocs/conf/", "htdocs/conf/b.txt=neuf"} << QStringList{};
        // A file that was not downloaded is not an error for an unsigned list: a line says it is
        // not needed. Its destination folder is created all the same. The second entry shows that
        // an empty Destination means the root of the application.
        QTest::newRow("absent, destination manquante créée")
            << ini("[pas.txt]|Destination=htdocs\\neuf|nouveaunom=pas.txt|[la.txt]|Destination=|nouveaunom=la.txt|")
            << QStringList{"la.txt"} << QStringList{"htdocs/"} << true
            << QStringList{"La mise à jour   pas.txt   n'est pas nécessaire. ( 1 / 2 )", "Copie en cours : la.txt(2/2)"}
            << QStringList{} << QStringList{"htdocs/", "htdocs/neuf/", "la.txt=la.txt"} << QStringList{};
        // The first file is installed and its download removed, the second fails and the third is
        // never tried. The lists and the two remaining downloads stay, DOSSIERS.INI included, so
        // that the installation can be run again.
        QTest::newRow("deuxième de trois sur une destination en lecture seule")
            << ini("[un.txt]|Destination=htdocs|nouveaunom=un.txt|[deux.txt]|Destination=htdocs|nouveaunom=deux.txt|"
                   "[trois.txt]|Destination=htdocs|nouveaunom=trois.txt|")
            << QStringList{"un.txt", "deux.txt", "trois.txt", "DOSSIERS.INI"} << QStringList{"!htdocs/deux.txt=ancien"} << false
            << QStringList{"Copie en cours : un.txt(1/3)", "Copie en cours : deux.txt(2/3)", echecCopie("deux.txt")}
            << QStringList{echecCopie("deux.txt")} << QStringList{"htdocs/", "htdocs/deux.txt=ancien", "htdocs/un.txt=un.txt"}
            << QStringList{"DOSSIERS.INI=DOSSIERS.INI", "FICHIERS.INI", "deux.txt=deux.txt", "trois.txt=trois.txt"};

        // Noms cherchés sans tenir compte de la casse, comme sous Windows : un fichier présent, puis
        // un fichier que la même installation vient d'écrire.
        QTest::newRow("casse d'un fichier présent")
            << ini("[index.php]|Destination=htdocs|nouveaunom=index.php|") << QStringList{"index.php=neuf"}
            << QStringList{"htdocs/Index.PHP=ancien"} << true << QStringList{"Copie en cours : index.php(1/1)"} << QStringList{}
            << QStringList{"htdocs/", "htdocs/Index.PHP=neuf"} << QStringList{};
        // The second entry writes "A.TXT" where the first has just created "a.txt". There must be
        // one file, with the content "deux": a listing of the folder made before the first copy
        // and not refreshed would give two files on a case-sensitive disk.
        QTest::newRow("casse d'un fichier que l'installation vient d'écrire")
            << ini("[a.txt]|Destination=htdocs|nouveaunom=a.txt|[b.txt]|Destination=htdocs|nouveaunom=A.TXT|")
            << QStringList{"a.txt=un", "b.txt=deux"} << QStringList{"htdocs/"} << true
            << QStringList{"Copie en cours : a.txt(1/2)", "Copie en cours : b.txt(2/2)"} << QStringList{}
            << QStringList{"htdocs/", "htdocs/a.txt=deux"} << QStringList{};

        // Noms et destinations qui sortent du dossier de l'application.
        const QString refus = QStringLiteral("La mise à jour \"%1\" est refusée : sa destination \"%2\" sort du dossier de l'application!");
        const QString nomRefuse = QStringLiteral("La mise à jour \"%1\" est refusée : son nom n'est pas un simple nom de fichier!");
        // The section name is also the name of the file read from the download folder. It is
        // checked before anything else, so there is no "Copie en cours" line.
        QTest::newRow("nom qui remonte") << ini("[..\\sentinelle.txt]|Destination=|nouveaunom=x|") << QStringList{} << QStringList{}
                                         << false << QStringList{nomRefuse.arg("..\\sentinelle.txt")}
                                         << QStringList{nomRefuse.arg("..\\sentinelle.txt")} << QStringList{}
                                         << QStringList{"FICHIERS.INI"};
        // "a/b.txt" does not climb anywhere, but a separator is enough for a refusal: the name
        // must be that of a file directly in the download folder.
        QTest::newRow("nom avec barre oblique") << ini("[a/b.txt]|Destination=htdocs|nouveaunom=b.txt|") << QStringList{}
                                                << QStringList{"htdocs/"} << false << QStringList{nomRefuse.arg("a/b.txt")}
                                                << QStringList{nomRefuse.arg("a/b.txt")} << QStringList{"htdocs/"}
                                                << QStringList{"FICHIERS.INI"};
        // Destination and name are checked before the copy is announced. The downloaded file and
        // the list stay, as after any failure.
        QTest::newRow("destination qui remonte") << ini("[s.txt]|Destination=..\\dehors|nouveaunom=s.txt|") << QStringList{"s.txt"}
                                                 << QStringList{} << false
                                                 << QStringList{refus.arg("s.txt", "%A..\\dehors\\s.txt")}
                                                 << QStringList{refus.arg("s.txt", "%A..\\dehors\\s.txt")} << QStringList{}
                                                 << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        // The destination is fine, so the copy is announced first; the refusal comes when the new
        // name has been put into the final path. This second check is needed because nouveaunom
        // can hold ".." too: "htdocs\..\..\sentinelle.txt" goes to depth 1, 0, then -1.
        QTest::newRow("nouveau nom qui remonte")
            << ini("[s.txt]|Destination=htdocs|nouveaunom=..\\..\\sentinelle.txt|") << QStringList{"s.txt"} << QStringList{"htdocs/"}
            << false << QStringList{"Copie en cours : s.txt(1/1)", refus.arg("s.txt", "%Ahtdocs\\..\\..\\sentinelle.txt")}
            << QStringList{refus.arg("s.txt", "%Ahtdocs\\..\\..\\sentinelle.txt")} << QStringList{"htdocs/"}
            << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        QTest::newRow("destination avec lecteur") << ini("[s.txt]|Destination=C:\\x|nouveaunom=s.txt|") << QStringList{"s.txt"}
                                                  << QStringList{} << false << QStringList{refus.arg("s.txt", "%AC:\\x\\s.txt")}
                                                  << QStringList{refus.arg("s.txt", "%AC:\\x\\s.txt")} << QStringList{}
                                                  << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        QTest::newRow("destination absolue") << ini("[s.txt]|Destination=/tmp/x|nouveaunom=s.txt|") << QStringList{"s.txt"}
                                             << QStringList{} << false << QStringList{refus.arg("s.txt", "%A/tmp/x\\s.txt")}
                                             << QStringList{refus.arg("s.txt", "%A/tmp/x\\s.txt")} << QStringList{}
                                             << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
        // The folder htdocs exists and would be reached once joined to A(), but a leading
        // separator makes the destination absolute. It is refused as it is for the folder
        // operations.
        QTest::newRow("destination absolue, barre inverse")
            << ini("[s.txt]|Destination=\\htdocs|nouveaunom=s.txt|") << QStringList{"s.txt"} << QStringList{"htdocs/"} << false
            << QStringList{refus.arg("s.txt", "%A\\htdocs\\s.txt")} << QStringList{refus.arg("s.txt", "%A\\htdocs\\s.txt")}
            << QStringList{"htdocs/"} << QStringList{"FICHIERS.INI", "s.txt=s.txt"};
    }

    void installerFichiers()
    {
        QFETCH(QByteArray, liste);
        QFETCH(QStringList, telecharges);
        QFETCH(QStringList, arbre);
        QFETCH(bool, resultat);
        QFETCH(QStringList, lignes);
        QFETCH(QStringList, boites);
        QFETCH(QStringList, apres);
        QFETCH(QStringList, restants);

        creerArbre(A(), arbre);
        creerArbre(telechargement(), telecharges);
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), liste);
        RapportFactice rapport;
        bool extraction = false;
        // This extraction function answers true and records that it was called. No row of this
        // table may reach it, whatever its file is called, which the check below confirms.
        const bool obtenu = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport,
                                                     [&](const QString&, const QString&, QString&) { return extraction = true; });
        QCOMPARE(obtenu, resultat);
        QVERIFY(!extraction);

        QStringList modele{QString(), DemarrageCopie, QStringLiteral(" ")};
        modele << lignes;
        // The cleaning line appears on success alone: after a failure the lists and downloads are
        // kept for another attempt.
        if (resultat)
            modele << QStringLiteral(" ") << Effacement;
        modele << QStringLiteral(" ") << FinInstallation << QStringLiteral(" ") << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());
        QCOMPARE(m_dialogues->textes(), avecA(boites, A()));
        QStringList application = instantane(A());
        application.removeIf([](const QString& e) { return e.startsWith(QLatin1String("Download/")); });
        QCOMPARE(application, apres);
        QStringList dossier = instantane(telechargement());
        dossier.removeIf([](const QString& e) { return e.startsWith(QLatin1String("installation.log")); });
        // A snapshot entry is the name followed by the content. The list's content is already in
        // the row, so it is cut down to the name, and the rows just say whether the file is still
        // there.
        for (QString& e : dossier)
            if (e.startsWith(QLatin1String("FICHIERS.INI=")))
                e = QStringLiteral("FICHIERS.INI");
        QCOMPARE(dossier, restants);
        QVERIFY(!rapport.visible);
        QCOMPARE(rapport.detail(), QStringLiteral("-> Fin du traitement de l'installation..."));
        // The closing pause of 2000 is expected after a failure as well as after a success.
        QCOMPARE(m_horloge->attentes.last(), 2000);
        // La fenêtre peut espacer ses dessins : chaque ligne d'erreur et l'état final sont dessinés.
        for (const QString& boite : avecA(boites, A()))
            QVERIFY2(rapport.lignesRepeintes.contains(boite), qPrintable(boite));
        // Every line must have been drawn, in order, so the last state seen on the window is the
        // complete report.
        QCOMPARE(rapport.repeintes, rapport.lignes());
    }

    // Un script remplacé reste exécutable : la copie garde les permissions de la cible.
    void remplacementGardeLesPermissions()
    {
#ifdef Q_OS_WIN
        QSKIP("sous Windows, un script est exécutable par son extension : pas de droits POSIX à garder");
#endif
        creerArbre(A(), {QStringLiteral("_apache_alone_start.bat=#!/bin/sh\nancien\n")});
        // This set gives the owner every right and the group reading alone. It differs from what a
        // newly created file usually gets, so a copy that did not carry the permissions over would
        // be noticed.
        const QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup;
        QFile::setPermissions(A() + QStringLiteral("_apache_alone_start.bat"), executable);
        creerArbre(telechargement(), {QStringLiteral("_apache_alone_start.bat=#!/bin/sh\nneuf\n")});
        // The entry has no Destination key at all, which puts the file at the root of the
        // application like an empty value.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[_apache_alone_start.bat]|nouveaunom=_apache_alone_start.bat|"));
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        QCOMPARE(lireOctets(A() + QStringLiteral("_apache_alone_start.bat")), QByteArray("#!/bin/sh\nneuf\n"));
        // Qt reports four groups of rights, and the "User" ones (0x0700) depend on who runs the
        // test. The mask keeps owner, group and others: the expected value is 0x4000 + 0x2000 +
        // 0x1000 + 0x0040 = 0x7040.
        QCOMPARE(QFile::permissions(A() + QStringLiteral("_apache_alone_start.bat")) & 0x7077, executable);
    }

    // Sous Windows, une cible ouverte sans partage (antivirus, indexation) : la copie est réessayée ;
    // lâchée à temps, l'entrée réussit, sinon l'échec nomme le fichier qu'un autre programme utilise.
    // Le chemin d'un fichier tenu se lit sans séparateur doublé (destination vide), sauf le début
    // d'un chemin réseau.
    void texteFichierTenu_data()
    {
        QTest::addColumn<QString>("chemin");
        QTest::addColumn<QString>("lu");
        QTest::newRow("destination vide") << "C:\\ondrel\\\\lanceur.pdf" << "C:\\ondrel\\lanceur.pdf";
        // The two backslashes at the start mark a network path and must stay, while the doubled
        // one further on becomes single. Collapsing every pair would make the server name
        // unreadable as such.
        QTest::newRow("chemin réseau") << "\\\\serveur\\ondrel\\\\a.txt" << "\\\\serveur\\ondrel\\a.txt";
        QTest::newRow("POSIX") << "/tmp/app//a.txt" << "/tmp/app/a.txt";
    }

    void texteFichierTenu()
    {
        QFETCH(QString, chemin);
        QFETCH(QString, lu);
        QCOMPARE(noyau::texteFichierTenu(chemin),
                 QStringLiteral("Le fichier \"") + lu + QStringLiteral("\" est utilisé par un autre programme : fermez-le puis réessayez."));
    }

    void fichierTenuPendantLInstallation_data()
    {
        QTest::addColumn<int>("liberation");  // essai après lequel le fichier est lâché ; 0 : jamais
        QTest::newRow("lâché après le 3e essai") << 3;
        QTest::newRow("jamais lâché") << 0;
    }

    void fichierTenuPendantLInstallation()
    {
#ifndef Q_OS_WIN
        QSKIP("sous POSIX, un renommage ne bute pas sur un fichier ouvert");
#else
        QFETCH(int, liberation);
        creerArbre(A(), {QStringLiteral("htdocs/index.php=ancien")});
        creerArbre(telechargement(), {QStringLiteral("index.php=neuf")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[index.php]|Destination=htdocs|nouveaunom=index.php|"));
        const QString cible = QDir::toNativeSeparators(A() + QStringLiteral("htdocs/index.php"));
        // A share mode of 0 forbids any other opening, whether to read, write or delete. Replacing
        // the target fails as long as this handle is open.
        HANDLE tenu = ::CreateFileW(reinterpret_cast<LPCWSTR>(cible.utf16()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(tenu != INVALID_HANDLE_VALUE);
        // Called from the retry hook, after the installation and from the scope guard. Resetting
        // the handle to INVALID_HANDLE_VALUE makes the later calls harmless, so it is closed just
        // once.
        const auto lacher = [&] {
            if (tenu != INVALID_HANDLE_VALUE)
                ::CloseHandle(tenu);
            tenu = INVALID_HANDLE_VALUE;
        };
        QList<int> essais;
        // The hook takes the place of the wait between two attempts, so the test does not really
        // wait. It receives the number of the attempt that has just failed, starting at 1; a
        // liberation of 0 therefore never matches.
        plateforme::installerAttenteEssais([&](int essai, std::chrono::milliseconds) {
            essais << essai;
            if (essai == liberation)
                lacher();
        });
        // The hook captures local variables by reference and is held globally. The guard is
        // declared after them and so runs before they disappear, even when a check fails and
        // leaves the function early.
        const auto fin = qScopeGuard([&] {
            plateforme::installerAttenteEssais(nullptr);
            lacher();
        });
        RapportFactice rapport;
        const bool reussie = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {});
        // When the file was never released it is still held here. It must be closed before the
        // checks below, which read it.
        lacher();
        QCOMPARE(reussie, liberation > 0);
        // Released after attempt 3, the file is replaced at the fourth, so there were three waits.
        // Never released, there is a wait after each attempt except the last, hence NombreEssais -
        // 1.
        QCOMPARE(essais.size(), liberation > 0 ? liberation : plateforme::NombreEssais - 1);
        const QString tenuTexte = noyau::texteFichierTenu(A() + QStringLiteral("htdocs\\index.php"));
        if (reussie) {
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/index.php")), QByteArray("neuf"));
            QVERIFY(m_dialogues->textes().isEmpty());
        } else {
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/index.php")), QByteArray("ancien"));
            QVERIFY(rapport.lignes().contains(tenuTexte));
            QCOMPARE(m_dialogues->textes().size(), 1);
            // The report has the sentence as a line of its own, whereas the box continues after it
            // with further text on a new line. Hence the comparison of the beginning alone.
            QVERIFY2(m_dialogues->textes().first().startsWith(tenuTexte + QLatin1Char('\n')), qPrintable(m_dialogues->textes().first()));
            // Le fichier téléchargé reste pour le prochain essai.
            QVERIFY(QFile::exists(telechargement() + QStringLiteral("index.php")));
        }
#endif
    }

    // Une destination au bout d'un chemin de plus de 260 caractères (application profonde sur une
    // clé) : fichier remplacé et archive extraite comme ailleurs.
    void installerFichiersCheminsLongs()
    {
        // Five folders of 45 characters, each with its separator, add 230 to the 6 of "htdocs":
        // 236 in all. Each name stays short enough for a file system; it is the total that passes
        // the limit.
        QString destination = QStringLiteral("htdocs");
        for (int i = 0; i < 5; ++i)
            destination += QLatin1Char('\\') + QString(45, QChar(u'a' + i));
        // The same path twice: with backslashes for the list, as the server writes it, and with
        // slashes for the helpers that use Qt paths.
        const QString dossier = A() + QString(destination).replace(u'\\', u'/') + QLatin1Char('/');
        creerArbre(dossier, {QStringLiteral("page.php=ancien")});
        // Checks the premise. The part after A() is 236 + 1 + 14 = 251 characters, so the limit is
        // passed only if A() is itself long enough; otherwise the test would prove nothing.
        QVERIFY((dossier + QStringLiteral("lib/sous/b.txt")).size() > 260);
        creerArbre(telechargement(), {QStringLiteral("page.php=neuf")});
        const QString source = racine() + QStringLiteral("source/");
        creerArbre(source, {QStringLiteral("lib/sous/b.txt=b")});
        noyau::TZipFile zip;
        // The archive is made with the core's own TZipFile. The tests that use creerZip first
        // require the Linux tools, and this one has to run under Windows, where the 260-character
        // limit exists.
        QVERIFY(compresser(zip, telechargement() + QStringLiteral("lib.zip"), source + QStringLiteral("*.*")));
        QVERIFY(QDir(source).removeRecursively());
        // Both "%1" are filled by the single arg call, so the page and the archive go to the same
        // deep folder: one tests the replacement, the other the extraction.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini(QStringLiteral("[page.php]|Destination=%1|nouveaunom=page.php|[lib.zip]|Destination=%1|nouveaunom=lib.zip|")
                             .arg(destination)));
        RapportFactice rapport;
        // On failure the whole report is printed, because false alone would not say which of the
        // two entries stopped.
        QVERIFY2(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, extraireReellement),
                 qPrintable(rapport.lignes().join(u'\n')));
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(lireOctets(dossier + QStringLiteral("page.php")), QByteArray("neuf"));
        QCOMPARE(lireOctets(dossier + QStringLiteral("lib/sous/b.txt")), QByteArray("b"));
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("lib.zip")));
    }

    void installerFichiersSansListe()
    {
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        // Without a list the result is true and installation.log is still written, with its
        // closing lines but without the starting one. TraiterDossiers differs: with nothing to do
        // it writes no log.
        QCOMPARE(lignesDuFichier(telechargement() + QStringLiteral("installation.log")),
                 (QStringList{QString(), " ", FinInstallation, " ", EnregistrementInstallation}));
        QCOMPARE(rapport.affichages, 0);
    }

    void installerFichiersAttentesEtFenetre()
    {
        creerArbre(telechargement(), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[a.txt]|nouveaunom=a.txt|[b.txt]|nouveaunom=b.txt|[c.txt]|nouveaunom=c.txt|"));
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}));
        // A pause of 10 for each entry, including c.txt, which was not downloaded, then the
        // closing 2000.
        QCOMPARE(m_horloge->attentes, (QList<int>{10, 10, 10, 2000}));
        // The window is shown again for each entry, three times here, while TraiterDossiers shows
        // its own once for the whole list.
        QCOMPARE(rapport.affichages, 3);
        QCOMPARE(rapport.titre(), QStringLiteral("Application d'une mise à jour : 3/3"));
    }

    // Liste signée : une entrée obligatoire (clé obligatoire absente ou « 1 ») dont le fichier manque
    // fait échouer l'installation, comme une entrée reçue (SELECTION.INI) puis disparue ; une entrée
    // facultative, une installation complète (sans destination, enregistrée ailleurs) et une entrée
    // que la recherche a laissée (« Recue=0 ») ne sont pas nécessaires. Sans clé, rien n'est exigé.
    void entreeObligatoireManquante_data()
    {
        QTest::addColumn<QString>("entree");     // section de m.txt, dont le fichier manque
        QTest::addColumn<QString>("selection");  // nul : pas de SELECTION.INI
        QTest::addColumn<bool>("signee");
        QTest::addColumn<QString>("refus");      // vide : installée
        const QString refus = QStringLiteral("La mise à jour \"m.txt\" est refusée : ");
        const QString obligatoire = refus + QStringLiteral("elle est obligatoire dans la liste signée et son fichier n'a pas été "
                                                           "téléchargé, la version ne serait installée qu'en partie! Téléchargez de "
                                                           "nouveau la mise à jour.");
        const QString entree = QStringLiteral("[m.txt]|Destination=htdocs|nouveaunom=m.txt|");
        QTest::newRow("obligatoire par défaut, sans sélection") << entree << QString() << true << obligatoire;
        // The selection exists but does not mention m.txt. Being left out is not enough to waive
        // the requirement: that takes an explicit "Recue=0", as in the "laissée par la recherche"
        // row.
        QTest::newRow("obligatoire=1, hors de la sélection") << entree + "obligatoire=1|" << "[p.txt]|" << true << obligatoire;
        // The section is "M.TXT" for the entry "m.txt": names are matched without regard to case.
        // Listed without "Recue=0", the file counts as received, so the message says that it has
        // disappeared and not that it was never downloaded.
        QTest::newRow("reçue puis disparue")
            << entree << "[M.TXT]|[p.txt]|" << true
            << refus + QStringLiteral("son fichier téléchargé manque, la version ne serait installée qu'en partie!");
        // The entry has no obligatoire key and so is mandatory by default; "Recue=0" takes
        // precedence over that.
        QTest::newRow("laissée par la recherche") << entree << "[p.txt]|[m.txt]|Recue=0|" << true << QString();
        QTest::newRow("facultative") << entree + "obligatoire=0|" << QString() << true << QString();
        // A key that is present makes the entry mandatory with the value "1" alone. "oui" counts
        // as optional, whereas a missing key counts as mandatory.
        QTest::newRow("facultative, autre valeur que 1") << entree + "obligatoire=oui|" << QString() << true << QString();
        // It is the empty Destination that marks a complete installation here; the entry is
        // otherwise the same as the one refused in the first row.
        QTest::newRow("installation complète") << QStringLiteral("[m.txt]|Destination=|nouveaunom=m.txt|") << QString() << true
                                               << QString();
        QTest::newRow("liste non signée") << entree << QString() << false << QString();
    }

    void entreeObligatoireManquante()
    {
        QFETCH(QString, entree);
        QFETCH(QString, selection);
        QFETCH(bool, signee);
        QFETCH(QString, refus);
        const CleDeSignature editeur = CleDeSignature::nouvelle();
        noyau::definirClesDeConfiance(signee ? QStringList{editeur.publique()} : QStringList());
        // The trusted keys outlive the test and initTestCase clears them just once, at the start.
        // Without this guard a failed check would leave the key in place for the tests that
        // follow.
        const auto sansCle = qScopeGuard([] { noyau::definirClesDeConfiance(QStringList()); });
        creerArbre(A(), {QStringLiteral("htdocs/")});
        creerArbre(telechargement(), {QStringLiteral("p.txt")});
        // creerArbre gave p.txt its own name as content, so the digest is that of the five
        // characters "p.txt". The entry needs a correct one in order to be installed when a key is
        // set.
        const QByteArray empreinte = QCryptographicHash::hash("p.txt", QCryptographicHash::Sha256).toHex();
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini(entree + "[p.txt]|Destination=htdocs|nouveaunom=p.txt|Sha256=" + QString::fromLatin1(empreinte) + "|"));
        // A null string means no SELECTION.INI. This is not the same as an empty selection, which
        // would write a file that lists nothing.
        if (!selection.isNull())
            ecrireOctets(telechargement() + QStringLiteral("SELECTION.INI"), ini(selection));
        RapportFactice rapport;
        QCOMPARE(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {}), refus.isEmpty());
        QCOMPARE(m_dialogues->textes(), refus.isEmpty() ? QStringList() : QStringList{refus});
        // Un refus arrête l'installation avant l'entrée suivante, et la liste reste pour un nouvel essai.
        QCOMPARE(QFile::exists(A() + QStringLiteral("htdocs/p.txt")), refus.isEmpty());
        QCOMPARE(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")), !refus.isEmpty());
        // When the missing file is tolerated, the entry must still be accounted for in the report,
        // with its rank out of two.
        if (refus.isEmpty())
            QVERIFY(rapport.lignes().contains(QStringLiteral("La mise à jour   m.txt   n'est pas nécessaire. ( 1 / 2 )")));
    }

    void installerFichiersDossierDeDestinationImpossible()
    {
        // For "manque\sous" the parent is missing, and one level at most is created, so the folder
        // cannot be made. The entry comes second, between one that succeeds and one that must not
        // be reached.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[a.txt]|Destination=|nouveaunom=a.txt|[b.txt]|Destination=manque\\sous|nouveaunom=b.txt|"
                         "[c.txt]|nouveaunom=c.txt|"));
        creerArbre(telechargement(), {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        RapportFactice rapport;
        const QString texte = QStringLiteral("Impossible de créer le dossier \"") + A() + QStringLiteral("manque\\sous\".");
        try {
            noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, {});
            // Reached if no exception was thrown. Without it, an installation that merely returned
            // false would pass this part of the test.
            QFAIL("l'installation aurait dû être abandonnée");
        } catch (const noyau::Erreur& erreur) {
            QCOMPARE(erreur.message(), texte);
        }
        QCOMPARE(rapport.lignes().last(), texte);
        QCOMPARE(rapport.repeintes, rapport.lignes());
        // The exception leaves the window open with the error as its last line, and
        // installation.log is not written. An ordinary failure returns false, hides the window and
        // writes its log.
        QVERIFY(rapport.visible);
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("installation.log")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
        // a.txt was installed and its download consumed before the error. The list and the other
        // two files remain, so a new attempt can finish the work.
        QVERIFY(!QFile::exists(telechargement() + QStringLiteral("a.txt")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("b.txt")));
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("c.txt")));
        QVERIFY(!QFileInfo::exists(A() + QStringLiteral("manque")));
    }

    void installerFichiersArchive_data()
    {
        // These rows belong to installerFichiersArchive, further down: QtTest pairs the two by
        // name, not by position.
        QTest::addColumn<bool>("corrompue");
        QTest::newRow("archive extraite") << false;
        QTest::newRow("archive corrompue") << true;
    }

    // Une archive refusée dit laquelle de ses entrées et pourquoi, au compte rendu et dans la boîte.
    void archiveRefuseeDitPourquoi()
    {
        OUTILS_LINUX_REQUIS();
        const QString archive = telechargement() + QStringLiteral("lib.zip");
        // Python's zipfile writes the names as given, including one that climbs with "..". The
        // valid entry comes first, so an extraction that checked entries one at a time while
        // writing would already have placed a.php.
        QCOMPARE(lancer("python3", {"-c", "import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                          "    z.writestr('lib/a.php', 'a')\n    z.writestr('../../evade.txt', 'x')\n",
                                    archive}),
                 0);
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), ini("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|"));
        RapportFactice rapport;
        QVERIFY(!noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, extraireReellement));
        const QString attendu = QStringLiteral("La mise à jour \"lib.zip\" est refusée : l'entrée \"../../evade.txt\" de l'archive est "
                                               "refusée : chemin qui sort du dossier de destination");
        QCOMPARE(m_dialogues->textes(), QStringList{attendu});
        QVERIFY(rapport.lignes().contains(attendu));
        // The refusal covers the whole archive: the valid entry that comes before the bad one must
        // not be left on disk either.
        QVERIFY(!QFile::exists(A() + QStringLiteral("htdocs/lib/a.php")));
        QVERIFY(QFile::exists(archive));
    }

    void installerFichiersArchive()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(bool, corrompue);
        // a.php is also in the archive and vieux.txt is not. One shows the replacement, the other
        // shows that the extraction adds to the folder without emptying it first.
        creerArbre(A(), {QStringLiteral("htdocs/lib/vieux.txt=ancien"), QStringLiteral("htdocs/lib/a.php=ancien")});
        const QString archive = creerZip(QStringLiteral("lib.zip"), {QStringLiteral("lib/a.php=neuf"), QStringLiteral("lib/sous/b.txt=b")});
        if (corrompue) {
            QByteArray octets = lireOctets(archive);
            // A zip file keeps its directory of entries at the end. Cutting the file in half
            // removes it, so the archive cannot be opened at all and nothing is extracted.
            octets.truncate(octets.size() / 2);
            ecrireOctets(archive, octets);
        }
        creerArbre(telechargement(), {QStringLiteral("apres.txt")});
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|[apres.txt]|nouveaunom=apres.txt|"));
        RapportFactice rapport;
        QStringList appels;
        // The function notes its arguments, then does the real extraction. The third argument is
        // passed on by reference and brings back the reason that ends the failure message.
        const bool resultat = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport,
                                                       [&](const QString& a, const QString& d, QString& r) {
                                                           appels << a << d;
                                                           return extraireReellement(a, d, r);
                                                       });
        QCOMPARE(resultat, !corrompue);
        // One call is expected, with backslashes, the folder name as given to InstallerFichiers
        // and a destination without a final separator. The name in nouveaunom is not added, since
        // an archive is unpacked into the folder and not copied under a name.
        QCOMPARE(appels, (QStringList{A() + QStringLiteral("DOWNLOAD\\lib.zip"), A() + QStringLiteral("htdocs")}));

        // Une archive en échec dit pourquoi.
        const QString echec = echecCopie(QStringLiteral("lib.zip")) +
                              QStringLiteral(" Raison : l'archive est illisible (absente, tronquée ou qui n'est pas une archive zip).");
        QStringList modele{QString(), DemarrageCopie, QStringLiteral(" "), QStringLiteral("Copie en cours : lib.zip(1/2)")};
        // The decompression lines depend on the outcome. After a failure the error follows them
        // directly and apres.txt is not announced, because the installation stops there.
        modele << lignesDecompression(!corrompue);
        if (corrompue)
            modele << echec;
        else
            modele << QStringLiteral("Copie en cours : apres.txt(2/2)") << QStringLiteral(" ") << Effacement;
        modele << QStringLiteral(" ") << FinInstallation << QStringLiteral(" ") << EnregistrementInstallation;
        comparerLignes(lignesDuFichier(telechargement() + QStringLiteral("installation.log")), modele, A());

        if (corrompue) {
            // Entrée en échec : boîte, archive et liste gardées pour le prochain essai, rien d'écrit.
            QCOMPARE(m_dialogues->textes(), QStringList{echec});
            QVERIFY(QFile::exists(archive));
            QVERIFY(QFile::exists(telechargement() + QStringLiteral("FICHIERS.INI")));
            QVERIFY(QFile::exists(telechargement() + QStringLiteral("apres.txt")));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/a.php")), QByteArray("ancien"));
        } else {
            QVERIFY(m_dialogues->boites.isEmpty());
            QVERIFY(!QFile::exists(archive));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/a.php")), QByteArray("neuf"));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/sous/b.txt")), QByteArray("b"));
            QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/vieux.txt")), QByteArray("ancien"));
            // The archive itself must not be copied next to its content, although the entry has a
            // nouveaunom.
            QVERIFY(!QFile::exists(A() + QStringLiteral("htdocs/lib.zip")));
        }
    }

    // Un dossier de l'application dont le chemin contient « .zip » (archive décompressée telle
    // quelle) : un fichier simple est copié, une archive de la liste reste extraite.
    void dossierDeLApplicationAuNomEnZip()
    {
        OUTILS_LINUX_REQUIS();
        QDir().mkpath(racine() + QStringLiteral("ondrel.zip_fichiers/Download"));
        // The application folder is changed in the middle of the test, so A() and telechargement()
        // refer to the new one from here on. Download has to be created beforehand, since the
        // preparation made it in the usual folder.
        noyau::definirDossierApplication(racine() + QStringLiteral("ondrel.zip_fichiers"));
        const QString archive = creerZip(QStringLiteral("lib.zip"), {QStringLiteral("lib/a.php=neuf")});
        creerArbre(telechargement(), {QStringLiteral("lanceur.pdf=notice")});
        // Each full path now contains ".zip". Searching for it in the path would send lanceur.pdf
        // to the extraction; the choice must rest on the name of the entry, and lib.zip must still
        // be recognised.
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"),
                     ini("[lanceur.pdf]|Destination=|nouveaunom=lanceur.pdf|[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|"));
        RapportFactice rapport;
        QVERIFY(noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, extraireReellement));
        QVERIFY(m_dialogues->boites.isEmpty());
        QCOMPARE(lireOctets(A() + QStringLiteral("lanceur.pdf")), QByteArray("notice"));
        QCOMPARE(lireOctets(A() + QStringLiteral("htdocs/lib/a.php")), QByteArray("neuf"));
        QVERIFY(!QFile::exists(archive));
    }

    void fichierPresent()
    {
        creerArbre(telechargement(), {QStringLiteral("FICHIERS.INI"), QStringLiteral("dossier.ini/")});
        // The file and the folder are each found whatever their case, and a folder named like a
        // list does not count as a file: taking it for one would start an installation without
        // anything to read.
        QVERIFY(noyau::FichierPresent(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD")));
        QVERIFY(noyau::FichierPresent(QStringLiteral("fichiers.ini"), QStringLiteral("Download")));
        QVERIFY(!noyau::FichierPresent(QStringLiteral("dossier.ini"), QStringLiteral("DOWNLOAD")));
        QVERIFY(!noyau::FichierPresent(QStringLiteral("absent.ini"), QStringLiteral("DOWNLOAD")));
    }
};

// The guiless main creates a QCoreApplication, without a display, which suits tests that replace
// the windows with fakes. The .moc file is included below because the Q_OBJECT class is declared
// in a source file and not in a header.
QTEST_GUILESS_MAIN(TestInstallationNoyau)
#include "TestInstallationNoyau.moc"
