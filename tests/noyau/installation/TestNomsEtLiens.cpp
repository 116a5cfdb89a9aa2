// Installation d'une mise à jour face à une liste ou une archive hostile : noms que Windows lirait
// autrement (périphériques, flux, points et blancs finaux), liens symboliques qui mèneraient hors du
// dossier de l'application, archive démesurée une fois décompressée. Dossiers temporaires réels ;
// à la fin de chaque cas, rien hors du dossier de l'application ne doit avoir bougé.
#include "ArchivesTest.h"
#include "Doublures.h"
#include "FichiersTest.h"
#include "InstallationTest.h"
#include "OutilsExternes.h"

#include "noyau/installation/ArchiveMiseAJour.h"
#include "noyau/fichiers/CheminDansDossier.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/installation/TraiterDossiers.h"
#include "noyau/maj/VerificationSignature.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <filesystem>


// Runs the installation routines on real temporary folders, with names and links that would make a
// write land somewhere else. The installation cases build an application tree and a download
// folder, write a list through installer or traiterDossiers, then compare the returned value, the
// messages kept in m_dialogues and the listing given by application(). Each slot ending in _data
// fills the rows of the slot with the same name, and init and cleanup surround every row, so a row
// must not count on what an earlier one left. Archives are made by zipPython because their entry
// names have to be written exactly as given.
class TestNomsEtLiens : public QObject, private EnvironnementInstallation {
    Q_OBJECT

private:
    // Lien symbolique `lien` vers `cible` (dossiers) ; le cas est sauté si le système n'en fait pas.
    static bool lier(const QString& cible, const QString& lien)
    {
        // With an error_code argument, create_directory_symlink reports a failure through it
        // instead of throwing, so a system that refuses links leads to a skipped case and not to
        // an exception in the test.
        std::error_code erreur;
        // The target comes first and the link second. Windows distinguishes links to folders from
        // links to files, hence the directory variant.
        std::filesystem::create_directory_symlink(QDir::toNativeSeparators(cible).toStdWString(),
                                                  QDir::toNativeSeparators(lien).toStdWString(), erreur);
        return !erreur;
    }

    // Archive aux noms d'entrée exacts, faite par le module zipfile de Python : « nom=contenu »,
    // « nom=#N » pour N zéros, « nom/ » pour un dossier.
    QString zipPython(const QString& nom, const QStringList& entrees)
    {
        // The name is appended without a separator, so telechargement() has to end with one.
        const QString archive = telechargement() + nom;
        // partition cuts at the first "=", so "lib/a.php=neuf" gives the name lib/a.php and the
        // content neuf. "#1500" writes 1500 characters "0", not null bytes, and a content that
        // starts with "#" cannot be written literally. On Linux zipfile leaves backslashes in a
        // name as they are, which the entry "lib\..\..\x.txt" needs.
        const QString script = QStringLiteral(
            "import sys, zipfile\n"
            "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for e in sys.argv[2:]:\n"
            "        n, _, c = e.partition('=')\n"
            "        z.writestr(n, b'0' * int(c[1:]) if c.startswith('#') else c.encode())\n");
        // QVERIFY cannot be used in a method that returns a value, because it leaves with a bare
        // return; qFatal ends the whole program instead.
        if (lancer(QStringLiteral("python3"), QStringList{"-c", script, archive} + entrees) != 0)
            qFatal("python3 n'a pas fait l'archive");
        return archive;
    }

    // Liste écrite dans la page de code du système, comme Windows lit les fichiers INI (« COM¹ »).
    static QByteArray listeIni(const QString& texte) { return noyau::versPageDeCode(QString(texte).replace(u'|', QStringLiteral("\r\n"))); }

    // Writes the list first, since InstallerFichiers gets only its name, then hands over
    // extraireReellement so that the archive cases can look at files really extracted. The report
    // is local and dropped: tests judge by the result, the messages and the disk.
    bool installer(const QByteArray& liste)
    {
        ecrireOctets(telechargement() + QStringLiteral("FICHIERS.INI"), liste);
        RapportFactice rapport;
        return noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, &extraireReellement);
    }

    // Same path as installer for the list of folder operations, with a waiting object in place of
    // the extraction function.
    bool traiterDossiers(const QByteArray& liste)
    {
        ecrireOctets(telechargement() + QStringLiteral("DOSSIERS.INI"), liste);
        RapportFactice rapport;
        AttenteFactice attente;
        return noyau::TraiterDossiers(QStringLiteral("DOSSIERS.INI"), QStringLiteral("DOWNLOAD"), rapport, attente);
    }

    // Le dossier de l'application, hors Download.
    QStringList application() const
    {
        // Entries under Download/ are dropped because each test puts its list and its downloads
        // there. What remains reads "htdocs/" for a folder and "htdocs/lib/a.php=ancien" for a
        // file with its content, so one comparison covers names and contents.
        QStringList liste = instantane(A());
        liste.removeIf([](const QString& e) { return e.startsWith(QLatin1String("Download/")); });
        return liste;
    }

private slots:
    // Runs once before the first row, unlike init and cleanup, so the same empty key list holds
    // for all the tests of the class.
    void initTestCase() { noyau::definirClesDeConfiance(QStringList()); }
    void init() { preparerInstallation(); }
    void cleanup() { libererInstallation(); }

    // Une composante de chemin, jugée comme Windows la lirait.
    void composantes_data()
    {
        QTest::addColumn<QString>("composante");
        QTest::addColumn<QString>("regle");  // vide : acceptée
        // The rule quotes the reserved name in capitals and without its extension: "nul .tar.gz"
        // must be reported as NUL, so both the part after the first dot and the blank before it
        // are left out.
        const QString peripherique = QStringLiteral("nom de périphérique de Windows (%1)");
        QTest::newRow("CON") << "CON" << peripherique.arg("CON");
        QTest::newRow("con en minuscules") << "con" << peripherique.arg("CON");
        QTest::newRow("NUL.txt") << "NUL.txt" << peripherique.arg("NUL");
        QTest::newRow("nul .tar.gz, blanc avant l'extension") << "nul .tar.gz" << peripherique.arg("NUL");
        QTest::newRow("PRN.log") << "PRN.log" << peripherique.arg("PRN");
        QTest::newRow("aux") << "aux" << peripherique.arg("AUX");
        QTest::newRow("COM0") << "COM0" << peripherique.arg("COM0");
        QTest::newRow("COM9.php") << "COM9.php" << peripherique.arg("COM9");
        // The superscript digits ¹, ² and ³ count as port digits for Windows, so these names are
        // reserved just like COM1 or LPT3.
        QTest::newRow("COM¹") << "COM¹" << peripherique.arg("COM¹");
        QTest::newRow("com².txt") << "com².txt" << peripherique.arg("COM²");
        QTest::newRow("LPT³") << "LPT³" << peripherique.arg("LPT³");
        QTest::newRow("LPT0") << "lpt0" << peripherique.arg("LPT0");
        QTest::newRow("CONIN$") << "CONIN$" << peripherique.arg("CONIN$");
        QTest::newRow("conout$.txt") << "conout$.txt" << peripherique.arg("CONOUT$");
        QTest::newRow("deux-points : lecteur ou flux") << "a:flux" << "caractère \":\" interdit par Windows";
        QTest::newRow("astérisque") << "a*b" << "caractère \"*\" interdit par Windows";
        QTest::newRow("point d'interrogation") << "a?" << "caractère \"?\" interdit par Windows";
        QTest::newRow("chevron") << "a<b" << "caractère \"<\" interdit par Windows";
        QTest::newRow("barre verticale") << "a|b" << "caractère \"|\" interdit par Windows";
        // The offending character is quoted as it stands, which gives three quotation marks in a
        // row here. The tab below has no printable form, so its message names no character.
        QTest::newRow("guillemet") << "a\"b" << "caractère \"\"\" interdit par Windows";
        QTest::newRow("tabulation") << "a\tb" << "caractère de contrôle interdit par Windows";
        // Once Windows has dropped the last dot, "index.php." designates index.php, so a name that
        // looks new would reach an existing file.
        QTest::newRow("point final") << "index.php." << "point ou blanc final, que Windows ôte";
        QTest::newRow("blanc final") << "index.php " << "point ou blanc final, que Windows ôte";
        // From here on the names only begin like a device and must be accepted: the whole part
        // before the first dot has to match. COM10 has two digits, NULL one letter too many,
        // con-fig a longer base.
        QTest::newRow("CONSOLE") << "CONSOLE" << QString();
        QTest::newRow("COM10") << "COM10" << QString();
        QTest::newRow("NULL.txt") << "NULL.txt" << QString();
        QTest::newRow("con-fig.php") << "con-fig.php" << QString();
        QTest::newRow("aux_.txt") << "aux_.txt" << QString();
        QTest::newRow("index.php") << "index.php" << QString();
        // The part before the first dot is empty here, which must be taken neither for a device
        // nor for a final dot.
        QTest::newRow(".htaccess") << ".htaccess" << QString();
    }

    // Checks that three functions agree on one component: the text of the refusal, the yes or no
    // for a plain file name, and the destination check. For the last, the component sits between
    // two ordinary ones, as in "htdocs\CON\lib", so looking at only the first or last component
    // would not be enough.
    void composantes()
    {
        QFETCH(QString, composante);
        QFETCH(QString, regle);
        QCOMPARE(noyau::refusComposanteWindows(composante), regle);
        QCOMPARE(noyau::estNomDeFichierSimple(composante), regle.isEmpty());
        // Les mêmes règles pour chaque composante d'une destination.
        QCOMPARE(noyau::resteDansLeDossier("htdocs\\" + composante + "\\lib", false), regle.isEmpty());
    }

    // `Destination` et `nouveaunom` : refusés avant toute écriture, et l'installation s'arrête.
    void destinationsRefusees_data()
    {
        // Each row is the body of one list section, with a bar for each line break. As listeIni
        // turns bars into line breaks, a name containing a bar cannot be tried this way;
        // composantes covers that character.
        QTest::addColumn<QByteArray>("entree");
        QTest::newRow("Destination CON") << QByteArray("Destination=htdocs\\CON|nouveaunom=s.txt");
        QTest::newRow("Destination nul.txt") << QByteArray("Destination=nul.txt|nouveaunom=s.txt");
        QTest::newRow("Destination COM¹") << QByteArray("Destination=htdocs\\COM¹\\lib|nouveaunom=s.txt");
        QTest::newRow("Destination avec flux") << QByteArray("Destination=htdocs:flux|nouveaunom=s.txt");
        QTest::newRow("nouveaunom aux .txt") << QByteArray("Destination=htdocs|nouveaunom=aux .txt");
        // The reserved name is in the folder part of nouveaunom while the file name itself is
        // ordinary, so checking the last component alone would let it through.
        QTest::newRow("nouveaunom sous LPT²") << QByteArray("Destination=htdocs|nouveaunom=LPT²\\s.txt");
        QTest::newRow("nouveaunom avec astérisque") << QByteArray("Destination=htdocs|nouveaunom=s*.txt");
        QTest::newRow("nouveaunom CONOUT$") << QByteArray("Destination=htdocs|nouveaunom=CONOUT$");
    }

    void destinationsRefusees()
    {
        QFETCH(QByteArray, entree);
        creerArbre(A(), {QStringLiteral("htdocs/")});
        creerArbre(telechargement(), {QStringLiteral("s.txt=neuf")});
        // The row holds UTF-8 bytes from the source; they are decoded first, then listeIni encodes
        // the text again in the system code page. Passing the bytes directly would garble "COM¹".
        QVERIFY(!installer(listeIni("[s.txt]|" + QString::fromUtf8(entree) + "|")));
        QCOMPARE(m_dialogues->textes().size(), 1);
        QVERIFY2(m_dialogues->textes().first().startsWith("La mise à jour \"s.txt\" est refusée"), qPrintable(m_dialogues->textes().first()));
        // htdocs/ alone must remain: a refusal that came after creating a subfolder such as lib
        // would show up here.
        QCOMPARE(application(), QStringList{"htdocs/"});
        QVERIFY(QFile::exists(telechargement() + QStringLiteral("s.txt")));
    }

    // Opérations sur les dossiers : nom, `Chemin` et `NouveauNom` suivent les mêmes règles.
    void dossiersRefuses_data()
    {
        QTest::addColumn<QByteArray>("operation");
        QTest::addColumn<QString>("cible");  // relative au dossier de l'application
        // cible is the path quoted in the message: Chemin followed by the section name. Here,
        // Operation=1 with [COM¹] under htdocs gives "htdocs\COM¹".
        QTest::newRow("création de COM¹") << QByteArray("[COM¹]|Chemin=htdocs|Operation=1|bloquant=1|") << "htdocs\\COM¹";
        QTest::newRow("création sous NUL") << QByteArray("[x]|Chemin=htdocs\\NUL|Operation=1|bloquant=1|") << "htdocs\\NUL\\x";
        QTest::newRow("création de lpt0.txt") << QByteArray("[lpt0.txt]|Chemin=htdocs|Operation=1|bloquant=1|") << "htdocs\\lpt0.txt";
        // For a renaming, the message names the refused new path, "htdocs\CON.txt", and not the
        // existing folder data.
        QTest::newRow("renommage en CON.txt") << QByteArray("[data]|Chemin=htdocs|Operation=3|NouveauNom=CON.txt|bloquant=1|")
                                             << "htdocs\\CON.txt";
        QTest::newRow("suppression sous un flux") << QByteArray("[data]|Chemin=htdocs:flux|Operation=0|bloquant=1|")
                                                 << "htdocs:flux\\data";
        QTest::newRow("création au point final") << QByteArray("[neuf.]|Chemin=htdocs|Operation=1|bloquant=1|") << "htdocs\\neuf.";
    }

    void dossiersRefuses()
    {
        QFETCH(QByteArray, operation);
        QFETCH(QString, cible);
        // An entry without "=" gets its own path as content, which is why the listing below
        // expects "htdocs/data/f.txt=htdocs/data/f.txt".
        creerArbre(A(), {QStringLiteral("htdocs/data/f.txt")});
        QVERIFY(!traiterDossiers(listeIni(QString::fromUtf8(operation))));
        QCOMPARE(m_dialogues->textes(),
                 QStringList{"L'opération sur \"" + A() + cible + "\" est refusée : ce nom ou ce chemin sort du dossier de l'application!"});
        QCOMPARE(application(), (QStringList{"htdocs/", "htdocs/data/", "htdocs/data/f.txt=htdocs/data/f.txt"}));
    }

    // Entrées d'une archive de mise à jour : toute l'archive est refusée avant d'en extraire quoi que ce
    // soit, avec un message qui nomme l'entrée et la règle ; l'archive reste au dossier de téléchargement.
    void entreesZipRefusees_data()
    {
        QTest::addColumn<QString>("entree");
        QTest::addColumn<QString>("regle");
        QTest::newRow("CON") << "lib/CON" << "nom de périphérique de Windows (CON)";
        QTest::newRow("nul.txt") << "lib/nul.txt" << "nom de périphérique de Windows (NUL)";
        QTest::newRow("COM¹.php") << "lib/COM¹.php" << "nom de périphérique de Windows (COM¹)";
        QTest::newRow("dossier LPT³") << "LPT³/a.txt" << "nom de périphérique de Windows (LPT³)";
        QTest::newRow("aux .txt") << "lib/aux .txt" << "nom de périphérique de Windows (AUX)";
        QTest::newRow("flux de données") << "lib/a.php:cache" << "caractère \":\" interdit par Windows";
        // On Windows "C:x.dll" means x.dll in the current folder of drive C, so it would leave the
        // destination although it contains no separator.
        QTest::newRow("lecteur") << "C:x.dll" << "caractère \":\" interdit par Windows";
        QTest::newRow("point final") << "lib/index.php." << "point ou blanc final, que Windows ôte";
        // Here the final blank is on the folder "lib " and not on the file, so the folders of an
        // entry must be checked too.
        QTest::newRow("blanc final") << "lib /a.txt" << "point ou blanc final, que Windows ôte";
        // Windows reads the backslash as a separator: from lib, the first ".." returns to the
        // destination and the second goes above it. The expected rule is the one about leaving the
        // folder, even though ".." also ends with a dot.
        QTest::newRow("remonte par barre inverse") << "lib\\..\\..\\x.txt" << "chemin qui sort du dossier de destination";
    }

    void entreesZipRefusees()
    {
        // Must come before zipPython, which ends the program when python3 fails.
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, entree);
        QFETCH(QString, regle);
        creerArbre(A(), {QStringLiteral("htdocs/lib/a.php=ancien")});
        // The refused entry stands between two good ones. If entries were checked one at a time
        // during extraction, lib/a.php would already contain "neuf" when the refusal came; the
        // listing below still expects "ancien".
        const QString archive = zipPython(QStringLiteral("lib.zip"), {"lib/a.php=neuf", entree + "=x", "lib/z.txt=z"});
        QVERIFY(!installer(ini("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|")));
        QCOMPARE(m_dialogues->textes(), QStringList{"La mise à jour \"lib.zip\" est refusée : l'entrée \"" + entree +
                                                    "\" de l'archive est refusée : " + regle});
        QCOMPARE(application(), (QStringList{"htdocs/", "htdocs/lib/", "htdocs/lib/a.php=ancien"}));
        QVERIFY(QFile::exists(archive));
    }

    // Taille décompressée : au-delà de la limite de la liste (ou de celle par défaut), l'archive est
    // refusée avant extraction ; une limite illisible la refuse aussi.
    void tailleDecompressee_data()
    {
        QTest::addColumn<QString>("limite");  // valeur de TailleDecompresseeMax, vide : absente
        QTest::addColumn<QString>("refus");   // fin du message, vide : installée
        QTest::newRow("sans limite dans la liste") << QString() << QString();
        // 3000 is exactly the total, 1500 + 1500, so reaching the limit is accepted and only going
        // beyond it is refused.
        QTest::newRow("sous la limite") << "3000" << QString();
        // The first entry fits, 1500 out of 2500; the second brings the total to 3000, so the
        // message names gros2.bin.
        QTest::newRow("au-delà de la limite")
            << "2500" << "l'entrée \"lib/gros2.bin\" de l'archive est refusée : l'archive décompressée dépasserait 2500 octets "
                         "(TailleDecompresseeMax de la liste, 4294967296 par défaut)";
        QTest::newRow("limite illisible") << "beaucoup" << "la valeur \"beaucoup\" de TailleDecompresseeMax n'est pas un nombre d'octets";
    }

    void tailleDecompressee()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, limite);
        QFETCH(QString, refus);
        creerArbre(A(), {QStringLiteral("htdocs/")});
        // Deux entrées de 1500 octets de zéros : 3000 octets décompressés pour une archive minuscule.
        const QString archive = zipPython(QStringLiteral("lib.zip"), {"lib/gros1.bin=#1500", "lib/gros2.bin=#1500"});
        // With an empty limit the key is left out of the list altogether, which is not the same
        // case as a key with an empty value.
        const QString cle = limite.isEmpty() ? QString() : "TailleDecompresseeMax=" + limite + "|";
        const bool installe = installer(ini("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|" + cle));
        QCOMPARE(installe, refus.isEmpty());
        if (refus.isEmpty()) {
            QCOMPARE(lireOctets(A() + "htdocs/lib/gros2.bin"), QByteArray(1500, '0'));
            return;
        }
        QCOMPARE(m_dialogues->textes(), QStringList{"La mise à jour \"lib.zip\" est refusée : " + refus});
        // gros1.bin would fit within the limit on its own, yet it must not be there either: the
        // total is judged before the first write.
        QCOMPARE(application(), QStringList{"htdocs/"});
        QVERIFY(QFile::exists(archive));
    }

    // 4 × 1,073,741,824 = 4,294,967,296, the default quoted in the message above. The conversion
    // to qint64 comes before the shift, as the result does not fit in a 32-bit int.
    void tailleParDefaut() { QCOMPARE(noyau::TailleDecompresseeParDefaut, qint64(4) << 30); }

    // Un lien symbolique (ou une jonction) du dossier de l'application qui mène dehors : ni la copie,
    // ni l'extraction n'écrivent à travers lui.
    void installationParUnLien_data()
    {
        QTest::addColumn<QString>("lien");     // dans le dossier de l'application, vers « dehors »
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QString>("cible");
        QTest::newRow("Destination") << "htdocs" << QByteArray("[s.txt]|Destination=htdocs|nouveaunom=s.txt|") << "htdocs";
        // The link is the parent of the requested folder, so checking whether "htdocs\neuf" is
        // itself a link would not find it. The message still quotes the whole requested path.
        QTest::newRow("Destination plus profonde") << "htdocs" << QByteArray("[s.txt]|Destination=htdocs\\neuf|nouveaunom=s.txt|")
                                                   << "htdocs\\neuf";
        // Destination is a real folder and the link appears only in the folder part of nouveaunom,
        // so the path has to be checked after both are joined.
        QTest::newRow("nouveaunom dans un sous-dossier") << "conf/sous"
                                                         << QByteArray("[s.txt]|Destination=conf|nouveaunom=sous\\s.txt|")
                                                         << "conf\\sous\\s.txt";
        QTest::newRow("dossier d'une entrée zip") << "htdocs/lib" << QByteArray("[lib.zip]|Destination=htdocs|nouveaunom=lib.zip|")
                                                  << "htdocs";
    }

    void installationParUnLien()
    {
        OUTILS_LINUX_REQUIS();
        QFETCH(QString, lien);
        QFETCH(QByteArray, liste);
        QFETCH(QString, cible);
        creerArbre(A(), {QStringLiteral("htdocs/"), QStringLiteral("conf/")});
        // creerArbre has just made htdocs as a real folder, and a link cannot take a name already
        // in use. For the other rows the parent folder, conf or htdocs, must stay.
        if (lien == QLatin1String("htdocs"))
            QDir(A()).rmdir(QStringLiteral("htdocs"));
        if (!lier(racine() + QStringLiteral("dehors"), A() + lien))
            QSKIP("ce système ne fait pas de lien symbolique de dossier ici");
        creerArbre(telechargement(), {QStringLiteral("s.txt=neuf")});
        // Through the link htdocs/lib, this entry would land in dehors/garde.txt.
        zipPython(QStringLiteral("lib.zip"), {"lib/garde.txt=écrasé"});
        QVERIFY(!installer(ini(QString::fromUtf8(liste))));
        QCOMPARE(m_dialogues->textes().size(), 1);
        const QString texte = m_dialogues->textes().first();
        QVERIFY2(texte.contains("lien symbolique ou une jonction qui mène hors du dossier de l'application"), qPrintable(texte));
        // In the archive row the link is met on the way to an entry, so cible is not looked for in
        // the message.
        if (!liste.contains("lib.zip"))
            QVERIFY2(texte.contains("\"" + A() + cible + "\""), qPrintable(texte));
        // libererInstallation vérifie que « dehors » n'a pas bougé.
    }

    // Opérations sur les dossiers à travers un lien qui mène dehors : refusées, dehors intact. Le lien
    // désigné lui-même, lui, est ôté sans suivre ce qu'il désigne.
    void dossiersParUnLien_data()
    {
        QTest::addColumn<QString>("lien");   // dans le dossier de l'application
        QTest::addColumn<QString>("vers");   // relatif à la racine, hors du dossier de l'application
        QTest::addColumn<QByteArray>("liste");
        QTest::addColumn<QString>("cible");  // vide : acceptée
        // With an empty "vers" the link leads to the root itself, so "donnees\dehors" is the
        // outside folder seen through the link, and following the operation would delete it.
        QTest::newRow("suppression d'un dossier") << "donnees" << "" << QByteArray("[dehors]|Chemin=donnees|Operation=0|bloquant=1|")
                                                  << "donnees\\dehors";
        QTest::newRow("suppression d'un fichier") << "htdocs" << "dehors"
                                                  << QByteArray("[garde.txt]|Chemin=htdocs|Operation=2|bloquant=1|")
                                                  << "htdocs\\garde.txt";
        QTest::newRow("renommage") << "donnees" << "" << QByteArray("[dehors]|Chemin=donnees|Operation=3|NouveauNom=pris|bloquant=1|")
                                   << "donnees\\dehors";
        QTest::newRow("création") << "htdocs" << "dehors" << QByteArray("[neuf]|Chemin=htdocs|Operation=1|bloquant=1|")
                                  << "htdocs\\neuf";
        // Chemin is empty and the section names the link itself: no link is crossed on the way, so
        // the operation is accepted.
        QTest::newRow("le lien lui-même, supprimé") << "htdocs" << "dehors" << QByteArray("[htdocs]|Chemin=|Operation=0|bloquant=1|")
                                                    << QString();
    }

    void dossiersParUnLien()
    {
        QFETCH(QString, lien);
        QFETCH(QString, vers);
        QFETCH(QByteArray, liste);
        QFETCH(QString, cible);
        // No tree is created beforehand, because the name of the link must still be free.
        if (!lier(racine() + vers, A() + lien))
            QSKIP("ce système ne fait pas de lien symbolique de dossier ici");
        const bool reussi = traiterDossiers(ini(QString::fromUtf8(liste)));
        QCOMPARE(reussi, cible.isEmpty());
        if (cible.isEmpty()) {
            QVERIFY(!QFileInfo(A() + lien).isSymLink());
            QCOMPARE(m_dialogues->textes(), QStringList());
            return;
        }
        QCOMPARE(m_dialogues->textes(), QStringList{"L'opération sur \"" + A() + cible +
                                                    "\" est refusée : ce chemin passe par un lien qui mène hors du dossier de "
                                                    "l'application!"});
    }
};

// The guiless variant creates a QCoreApplication, so no display is needed. The .moc is included
// after it because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestNomsEtLiens)
#include "TestNomsEtLiens.moc"
