// Couche système Windows (API Win32) : attributs, lecteurs, page de code, lancement par le shell,
// consoles retenues, et ressource de version du lanceur.exe construit relue par le système.
#include "plateforme/Plateforme.h"

#include "FichiersTest.h"
#include "OutilsExternes.h"
#include "VersionOndrel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>

#include <map>

using namespace plateforme;

namespace {

// Runs the plateforme functions against the real system, each slot in a temporary folder that init
// creates and cleanup deletes. Many results are checked by a second route (Win32 calls, QFileInfo,
// raw bytes), so that an error in the layer does not hide itself when read back through it. The
// small helpers turn QString paths into the UTF-8 or UTF-16 text the two sides expect. Script
// tests launch batch files through Shell, then follow them by the process number it returns or by
// files on disk. The last two slots read the resources of the built lanceur.exe without running
// it.
std::string s(const QString& texte) { return texte.toStdString(); }

// Qt gives paths with "/", and the tests often append parts that begin with a backslash:
// converting first gives one style throughout, "C:/T/x" becoming "C:\T\x".
QString natif(const QString& chemin) { return QDir::toNativeSeparators(chemin); }

// The temporary string from natif lives until the end of the whole expression, so the utf16()
// pointer stays valid during the call. The cast holds because wchar_t is 16 bits wide on Windows.
DWORD attributsWin32(const QString& chemin) { return ::GetFileAttributesW(reinterpret_cast<LPCWSTR>(natif(chemin).utf16())); }

// Replaces the settable attributes as a whole instead of adding to them: a caller that wants to
// keep the archive bit must pass it again with the others.
bool poserAttributs(const QString& chemin, DWORD attributs)
{
    return ::SetFileAttributesW(reinterpret_cast<LPCWSTR>(natif(chemin).utf16()), attributs) != 0;
}

// Valeur d'une entrée de la table des textes d'une ressource de version.
QString texteVersion(const QByteArray& bloc, const char* nom)
{
    const QString cle = QStringLiteral("\\StringFileInfo\\" ONDREL_VERSION_CLE_TABLE "\\") + QLatin1String(nom);
    void* valeur = nullptr;
    UINT longueur = 0;
    // On success valeur points inside bloc, with no copy: bloc must stay alive until the QString
    // below has taken the characters. A missing key gives an empty string.
    if (!::VerQueryValueW(bloc.constData(), reinterpret_cast<LPCWSTR>(cle.utf16()), &valeur, &longueur) || !valeur)
        return {};
    // For a text, the length counts the final null: "1.0" is reported as 4 and 3 characters are
    // kept. Zero is handled apart, since a size of -1 would make Qt search for a terminator.
    return QString::fromWCharArray(static_cast<const wchar_t*>(valeur), longueur > 0 ? int(longueur) - 1 : 0);
}

}  // namespace

// Qt Test calls the private slots in declaration order, with init before and cleanup after each
// one, and again for each row of a slot that has a "_data" companion. No test can therefore rely
// on files left by another.
class TestPlateformeWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void resoudreGardeLeChemin();
    void listerEtAttributs();
    void changerAttributs();
    void effacerDossierAvecLectureSeule();
    void pageDeCode_data();
    void pageDeCode();
    void cheminEtLecteurs();
    void fichierSequentiel();

    void executerScript();
    void finDuProcessusLance();
    void executerEchecs_data();
    void executerEchecs();
    void retenirRefuseCeQuiNEstPasUnScript();
    void consoleRetenueFermee();

    void ressourceVersionDuLanceur();
    void manifesteDuLanceur();

private:
    // Held by pointer so that each test can destroy its folder and get a new one; empty outside
    // the span from init to cleanup.
    std::unique_ptr<QTemporaryDir> m_dossier;
};

void TestPlateformeWindows::init()
{
    m_dossier = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dossier->isValid());
}

void TestPlateformeWindows::cleanup()
{
    // Rendre l'écriture pour que le dossier temporaire puisse être supprimé.
    QDir racine(m_dossier->path());
    // Without Hidden and System, entryList would leave out the very files these tests hide. Only
    // the top level is covered: a read-only file left deeper would keep its attribute.
    for (const QString& nom : racine.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        poserAttributs(racine.filePath(nom), FILE_ATTRIBUTE_NORMAL);
    m_dossier.reset();
}

void TestPlateformeWindows::resoudreGardeLeChemin()
{
    // Windows ne tient pas compte de la casse : le chemin joint sert tel quel.
    const QString chemin = natif(m_dossier->path()) + "\\DOWNLOAD\\Sous\\été.TXT";
    // Compared before the file exists, so the expected result is the text given, unchanged in case
    // and separators.
    QCOMPARE(QString::fromStdWString(resoudre(s(chemin)).wstring()), chemin);
    // Created with a different case from the path requested, accented letters included: the next
    // check passes only if the file system itself matches the two.
    ecrireOctets(m_dossier->filePath("Download/sous/ÉTÉ.txt"), "x");
    QVERIFY(std::filesystem::exists(resoudre(s(chemin))));
}

void TestPlateformeWindows::listerEtAttributs()
{
    QDir racine(m_dossier->path());
    // "x.majx" is the trap: Windows wildcard matching can also look at 8.3 short names, where its
    // extension becomes "MAJ". It must not come out of the "*.MAJ" search.
    for (const char* nom : {"a.maj", "B.MAJ", "c.txt", "cache.maj", "lecture.maj", "x.majx"})
        ecrireOctets(racine.filePath(nom), "x");
    QVERIFY(racine.mkdir("sous"));
    QVERIFY(poserAttributs(racine.filePath("cache.maj"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    QVERIFY(poserAttributs(racine.filePath("lecture.maj"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));

    // Keyed by name, so the comparison does not depend on the order in which the system lists the
    // folder.
    std::map<std::string, std::uint32_t> vus;
    for (const EntreeDossier& entree : lister(s(natif(racine.path())), "*.MAJ"))
        vus[entree.nom] = entree.attributs;
    // Names are expected as written on disk, not in the case of the pattern. The archive bit on
    // a.maj and B.MAJ comes from Windows, which sets it on new files.
    const std::map<std::string, std::uint32_t> attendus{{"a.maj", AttributArchive},
                                                         {"B.MAJ", AttributArchive},
                                                         {"cache.maj", AttributArchive | AttributCache},
                                                         {"lecture.maj", AttributArchive | AttributLectureSeule}};
    QCOMPARE(vus, attendus);

    std::map<std::string, std::uint32_t> tous;
    // Same folder with a trailing backslash this time: both forms must be accepted. "*.*" must
    // also return "sous", although it has no dot.
    for (const EntreeDossier& entree : lister(s(natif(racine.path()) + "\\"), "*.*"))
        tous[entree.nom] = entree.attributs;
    // The six files created above plus the folder "sous".
    QCOMPARE(tous.size(), std::size_t(7));  // ni « . » ni « .. »
    QVERIFY(tous["sous"] & AttributDossier);

    QVERIFY(attributs(s(natif(racine.path()) + "\\SOUS")) & AttributDossier);
    QCOMPARE(attributs(s(natif(racine.path()) + "\\LECTURE.MAJ")), AttributArchive | AttributLectureSeule);
    QCOMPARE(attributs(s(natif(racine.path()) + "\\absent.maj")), AttributsInvalides);
    // A missing folder gives an empty list, the same answer as a folder with no match.
    QVERIFY(lister(s(natif(racine.path()) + "\\absent"), "*.*").empty());
}

void TestPlateformeWindows::changerAttributs()
{
    const QString fichier = m_dossier->filePath("Fichier.ini");
    ecrireOctets(fichier, "x");
    const std::string chemin = s(natif(m_dossier->path()) + "\\fichier.INI");

    // Lecture seule, caché et système sont posés ; les autres bits du fichier sont gardés.
    QVERIFY(plateforme::changerAttributs(chemin, AttributLectureSeule | AttributCache | AttributSysteme));
    // The mask leaves out the archive bit and any others the file system may have set, which this
    // check does not concern.
    QCOMPARE(attributsWin32(fichier) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
             DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    QVERIFY(!QFileInfo(fichier).isWritable());

    // Bits absent from the argument are cleared, not merely ignored: asking for archive alone
    // removes read-only, hidden and system together.
    QVERIFY(plateforme::changerAttributs(chemin, AttributArchive));
    QCOMPARE(attributsWin32(fichier) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM), DWORD(0));
    QVERIFY(QFileInfo(fichier).isWritable());

    // Un dossier garde son attribut de dossier.
    QVERIFY(plateforme::changerAttributs(s(natif(m_dossier->path())), AttributCache));
    QVERIFY(attributs(s(natif(m_dossier->path()))) & AttributDossier);
    // Zero is a valid request that removes the hidden attribute just set on the temporary folder.
    QVERIFY(plateforme::changerAttributs(s(natif(m_dossier->path())), 0));
    QVERIFY(!plateforme::changerAttributs(s(natif(m_dossier->filePath("absent"))), AttributArchive));
}

void TestPlateformeWindows::effacerDossierAvecLectureSeule()
{
    QDir racine(m_dossier->path());
    ecrireOctets(racine.filePath("Temp/a/b/c/profond.txt"), "x");
    ecrireOctets(racine.filePath("Temp/lecture.txt"), "x");
    // Windows refuses to delete a read-only file, so the deletion succeeds only if this attribute
    // is lifted on the way.
    QVERIFY(poserAttributs(racine.filePath("Temp/lecture.txt"), FILE_ATTRIBUTE_READONLY));

    QVERIFY(plateforme::effacerDossier(s(natif(racine.path()) + "\\TEMP")));
    QVERIFY(!racine.exists("Temp"));
    // The folder is gone by now: deleting a missing folder is reported as a failure, not as work
    // already done.
    QVERIFY(!plateforme::effacerDossier(s(natif(racine.path()) + "\\TEMP")));
}

void TestPlateformeWindows::pageDeCode_data()
{
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("texte");
    QTest::newRow("ASCII") << QByteArray("PortServeur=8082") << "PortServeur=8082";
    QTest::newRow("é") << QByteArray("D\xE9marrer") << "Démarrer";
    // Bytes 0x80 to 0x9F are where 1252 departs from Latin-1. A conversion that took one for the
    // other would still pass the "é" row, but not this one or the next.
    QTest::newRow("euro") << QByteArray("10 \x80") << "10 €";
    QTest::newRow("œ et guillemets") << QByteArray("\x9C\x93x\x94") << "œ“x”";
    QTest::newRow("vide") << QByteArray() << "";
}

// Sous Windows, les textes des fichiers sont dans la page de code ANSI du système (1252 en France).
void TestPlateformeWindows::pageDeCode()
{
    QFETCH(QByteArray, octets);
    QFETCH(QString, texte);
    // The expected texts hold only for 1252, while the conversion follows the code page of the
    // machine running the test.
    if (::GetACP() != 1252)
        QSKIP("page de code du système autre que 1252");
    const std::string utf8 = versUtf8(std::string_view(octets.constData(), octets.size()));
    QCOMPARE(QString::fromStdString(utf8), texte);
    // The way back must give the same bytes, since what was read from a file may be written to it
    // again.
    QCOMPARE(QByteArray::fromStdString(depuisUtf8(utf8)), octets);
}

void TestPlateformeWindows::cheminEtLecteurs()
{
    const QString exe = QString::fromStdWString(cheminExecutable().wstring());
    // The two paths may differ in separators or case for the same file; the canonical form removes
    // those differences before comparing.
    QCOMPARE(QFileInfo(exe).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    const QString lecteur = QString::fromStdString(lecteurDuProgramme());
    // Drive letter and colon only, as in "C:", with no backslash after it.
    QCOMPARE(lecteur.size(), 2);
    QCOMPARE(lecteur[1], QLatin1Char(':'));
    QVERIFY(exe.startsWith(lecteur, Qt::CaseInsensitive));
    QCOMPARE(lecteurSysteme(), std::string("C:"));
    const QString windows = QString::fromStdString(dossierWindows());
    // Callers append "\\system32" and the like themselves, as the next line does.
    QVERIFY(!windows.endsWith('\\'));
    QVERIFY(QFileInfo(windows + "\\system32").isDir());
}

void TestPlateformeWindows::fichierSequentiel()
{
    const QString chemin = m_dossier->filePath("reçu.bin");
    const std::filesystem::path cheminNatif = resoudre(s(natif(chemin)));
    {
        FichierSequentiel fichier;
        // The second argument chooses the start: false begins an empty file, true continues after
        // the existing content.
        QVERIFY(fichier.ouvrir(cheminNatif, false));
        QVERIFY(fichier.ecrire("abc") && fichier.ecrire("def"));
        QVERIFY(fichier.fermer());
    }
    QCOMPARE(lireOctets(chemin), QByteArray("abcdef"));
    {
        FichierSequentiel fichier;
        QVERIFY(fichier.ouvrir(cheminNatif, true));
        // No call to fermer here: leaving the block must be enough for "gh" to reach the disk and
        // for the file to be released.
        QVERIFY(fichier.ecrire("gh"));
    }
    QCOMPARE(lireOctets(chemin), QByteArray("abcdefgh"));
    {
        FichierSequentiel fichier;
        QVERIFY(fichier.ouvrir(cheminNatif, true));
        // vider drops the old "abcdefgh" as well as the "ij" just written, and the next write
        // starts at the beginning: the file holds "k" alone, with no gap before it.
        QVERIFY(fichier.ecrire("ij") && fichier.vider() && fichier.ecrire("k") && fichier.fermer());
    }
    QCOMPARE(lireOctets(chemin), QByteArray("k"));
    // Recreating a hidden file with CreateFile and CREATE_ALWAYS is refused unless the hidden
    // attribute is passed too, so this case needs its own check.
    QVERIFY(poserAttributs(chemin, FILE_ATTRIBUTE_HIDDEN));  // un fichier caché se remplace aussi
    {
        FichierSequentiel fichier;
        QVERIFY(fichier.ouvrir(cheminNatif, false));
        QVERIFY(fichier.ecrire("neuf") && fichier.fermer());
    }
    QCOMPARE(lireOctets(chemin), QByteArray("neuf"));

    FichierSequentiel fichier;
    // Opening does not create the missing parent folder; it fails and leaves a message in
    // erreur().
    QVERIFY(!fichier.ouvrir(resoudre(s(natif(m_dossier->filePath("absent/reçu.bin")))), false));
    QVERIFY(!fichier.erreur().empty());
}

void TestPlateformeWindows::executerScript()
{
    // Le script note ses arguments dans son dossier ; ShellExecute le lance avec le dossier courant
    // du test, d'où le chemin absolu de sa sortie.
    const QString dossierServeur = m_dossier->filePath("Serveur");
    const QString sortie = natif(dossierServeur + "/sortie.txt");
    // The script writes to a ".tmp" file and then renames it: sortie.txt appears only once
    // complete, so waiting for its existence cannot lead to reading half a line.
    ecrireOctets(dossierServeur + "/demarrer.bat",
                 ("@echo off\r\necho [%1][%2][%3]> \"" + sortie + ".tmp\"\r\nmove /y \"" + sortie + ".tmp\" \"" + sortie +
                  "\" > nul\r\n").toLocal8Bit());
    const std::unique_ptr<Shell> systeme = creerShellSysteme(m_dossier->filePath("etat").toStdWString());
    // Starts at an impossible number, so that a positive value afterwards proves the call filled
    // it in.
    std::int64_t processus = -1;
    const std::intptr_t resultat =
        systeme->executer(s(natif(m_dossier->path()) + "\\serveur\\DEMARRER.bat"), "un \"deux trois\" quatre",
                          ModeAffichage::Cache, &processus);
    // ShellExecute convention: above 32 the launch succeeded, up to 32 the value is an error code.
    QVERIFY2(resultat > 32, QByteArray::number(qint64(resultat)));
    QVERIFY(processus > 0);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sortie), 20000);
    // Quotes group "deux trois" into one argument, and cmd keeps them in %2.
    QCOMPARE(lireOctets(sortie).trimmed(), QByteArray("[un][\"deux trois\"][quatre]"));
}

// Le code de sortie d'un script lancé se lit une fois qu'il s'est terminé ; un processus que ce
// shell n'a pas lancé reste inconnu.
void TestPlateformeWindows::finDuProcessusLance()
{
    const QString fin = natif(m_dossier->filePath("fin"));
    // The script loops until the file "fin" exists. The test thus decides when it ends, and the
    // EnCours check below cannot lose a race against a script that is too quick.
    ecrireOctets(m_dossier->filePath("code.bat"),
                 ("@echo off\r\n:attente\r\nif not exist \"" + fin + "\" goto attente\r\nexit /b 3\r\n").toLocal8Bit());
    const std::unique_ptr<Shell> systeme = creerShellSysteme(m_dossier->filePath("etat").toStdWString());
    std::int64_t processus = 0;
    QVERIFY(systeme->executer(s(natif(m_dossier->filePath("code.bat"))), "", ModeAffichage::Cache, &processus) > 32);
    QVERIFY(processus > 0);
    QCOMPARE(systeme->finProcessus(processus).etat, EtatProcessus::EnCours);
    ecrireOctets(m_dossier->filePath("fin"), "");
    QTRY_COMPARE_WITH_TIMEOUT(systeme->finProcessus(processus).etat, EtatProcessus::Termine, 20000);
    QCOMPARE(systeme->finProcessus(processus).code, 3);
    // This process is running and its number is valid, yet the answer is Inconnu: only what this
    // Shell launched counts.
    QCOMPARE(systeme->finProcessus(std::int64_t(::GetCurrentProcessId())).etat, EtatProcessus::Inconnu);
}

void TestPlateformeWindows::executerEchecs_data()
{
    QTest::addColumn<QString>("nom");
    QTest::addColumn<int>("attendu");
    QTest::addColumn<int>("aussi");  // autre résultat admis (0 : aucun)
    QTest::newRow("fichier absent") << "absent.bat" << 2 << 0;  // SE_ERR_FNF
    // SE_ERR_PNF selon la documentation de ShellExecute ; Wine 8 répond SE_ERR_FNF (vu ici).
    QTest::newRow("dossier absent") << "absent\\x.bat" << 3 << 2;
    QTest::newRow("sans association") << "donnees.zzq" << 31 << 0;  // SE_ERR_NOASSOC
}

void TestPlateformeWindows::executerEchecs()
{
    QFETCH(QString, nom);
    QFETCH(int, attendu);
    QFETCH(int, aussi);
    ecrireOctets(m_dossier->filePath("donnees.zzq"), "x");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(m_dossier->filePath("etat").toStdWString());
    // Set to -1 so that the final check on 0 shows that a failed launch resets the number rather
    // than leaving it untouched.
    std::int64_t processus = -1;
    const std::intptr_t resultat =
        systeme->executer(s(natif(m_dossier->path()) + "\\" + nom), "", ModeAffichage::Defaut, &processus);
    QVERIFY(resultat <= 32);
    // With "absent\\x.bat", a result of 2 equals aussi and is accepted, and any other must be 3.
    // Where aussi is 0, only attendu passes.
    if (aussi == 0 || resultat != aussi)
        QCOMPARE(resultat, std::intptr_t(attendu));
    QCOMPARE(processus, std::int64_t(0));
}

void TestPlateformeWindows::retenirRefuseCeQuiNEstPasUnScript()
{
    const QString etat = m_dossier->filePath("etat");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(etat.toStdWString());
    // Notre propre processus, aucun, un numéro impossible.
    for (const std::int64_t processus : {std::int64_t(::GetCurrentProcessId()), std::int64_t(0), std::int64_t(-1),
                                         std::int64_t(0x100000000LL)})
        systeme->retenirConsoleServeur(processus);
    // A refused number leaves no state file, so a later run would find no console to take up
    // again.
    QVERIFY(!QFile::exists(etat));
    QVERIFY(!systeme->consoleServeurOuverte());
    QVERIFY(!systeme->fermerConsoleServeur());
}

// Le script d'un serveur garde sa console ; retenue, elle est retrouvée puis fermée, et le script avec.
void TestPlateformeWindows::consoleRetenueFermee()
{
    const QString script = m_dossier->filePath("serveur.bat");
    // Attente d'une ligne au clavier de sa console : aucun processus enfant à arrêter ensuite.
    ecrireOctets(script, "@echo off\r\nset /p attente=\r\n");
    const std::unique_ptr<Shell> systeme = creerShellSysteme(m_dossier->filePath("etat").toStdWString());
    std::int64_t processus = 0;
    QVERIFY(systeme->executer(s(natif(script)), "", ModeAffichage::Minimise, &processus) > 32);
    QVERIFY(processus > 0);
    // The open handle keeps the process object alive after it ends: its number cannot pass to
    // another process, and the final wait still bears on the right one.
    const HANDLE lance = ::OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processus));
    QVERIFY(lance);
    // Also runs when a QVERIFY or the QSKIP leaves the function early, so no script stays waiting
    // at its keyboard prompt. On a process already ended, TerminateProcess merely fails.
    const auto terminer = qScopeGuard([&] {
        ::TerminateProcess(lance, 1);
        ::CloseHandle(lance);
    });
    systeme->retenirConsoleServeur(processus);
    QVERIFY(QFile::exists(m_dossier->filePath("etat")));
    if (sousWine() && qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("Wine 8 sans écran X : conhost.exe n'ouvre pas de fenêtre et le script s'arrête aussitôt "
              "(lancer ce test sous Xvfb)");
    // The console window may appear some time after the process starts, hence repeated tries
    // instead of a single check.
    QTRY_VERIFY_WITH_TIMEOUT(systeme->consoleServeurOuverte(), 10000);
    QVERIFY(systeme->fermerConsoleServeur());
    // Waits for the process itself: a closed window alone would not prove that the script has
    // stopped.
    QCOMPARE(::WaitForSingleObject(lance, 10000), DWORD(WAIT_OBJECT_0));
    QVERIFY(!systeme->consoleServeurOuverte());
    // Once closed, the console is no longer held: a second request finds nothing and returns
    // false.
    QVERIFY(!systeme->fermerConsoleServeur());
}

// La fiche de version du lanceur.exe construit, lue par GetFileVersionInfo et VerQueryValue.
void TestPlateformeWindows::ressourceVersionDuLanceur()
{
    const std::wstring programme = QDir::toNativeSeparators(QStringLiteral(PROGRAMME_LANCEUR)).toStdWString();
    const DWORD taille = ::GetFileVersionInfoSizeW(programme.c_str(), nullptr);
    QVERIFY(taille > 0);
    QByteArray bloc(int(taille), '\0');
    QVERIFY(::GetFileVersionInfoW(programme.c_str(), 0, taille, bloc.data()));

    VS_FIXEDFILEINFO* fixe = nullptr;
    UINT longueur = 0;
    QVERIFY(::VerQueryValueW(bloc.constData(), L"\\", reinterpret_cast<void**>(&fixe), &longueur));
    QVERIFY(fixe && longueur >= sizeof(VS_FIXEDFILEINFO));
    // MAKELONG takes the low half first, so the minor number precedes the major one: version 1.2
    // gives 0x00010002.
    QCOMPARE(fixe->dwFileVersionMS, DWORD(MAKELONG(ONDREL_VERSION_MINEUR, ONDREL_VERSION_MAJEUR)));
    QCOMPARE(fixe->dwFileVersionLS, DWORD(MAKELONG(ONDREL_VERSION_CONSTRUCTION, ONDREL_VERSION_REVISION)));

    WORD* traduction = nullptr;
    QVERIFY(::VerQueryValueW(bloc.constData(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&traduction),
                             &longueur));
    // Here the length is in bytes, unlike that of the texts: 4 bytes make one pair of WORDs,
    // language then code page.
    QVERIFY(traduction && longueur >= 4);
    QCOMPARE(traduction[0], WORD(ONDREL_VERSION_LANGUE));
    QCOMPARE(traduction[1], WORD(ONDREL_VERSION_PAGE_DE_CODE));

    QCOMPARE(texteVersion(bloc, "FileVersion"), QStringLiteral(ONDREL_VERSION_FILEVERSION));
    QCOMPARE(texteVersion(bloc, "OriginalFilename"), QStringLiteral("lanceur.exe"));
    QCOMPARE(texteVersion(bloc, "Comments"), QStringLiteral(ONDREL_VERSION_COMMENTS));
}

// Le manifeste de lanceur.exe admet les chemins de plus de 260 caractères, sans élévation.
void TestPlateformeWindows::manifesteDuLanceur()
{
    const std::wstring programme = QDir::toNativeSeparators(QStringLiteral(PROGRAMME_LANCEUR)).toStdWString();
    // Loaded as data, the program is mapped without running its code or loading its dependencies;
    // only its resources can be used.
    const HMODULE module = ::LoadLibraryExW(programme.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    QVERIFY(module);
    const auto liberer = qScopeGuard([&] { ::FreeLibrary(module); });
    const HRSRC ressource = ::FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    QVERIFY(ressource);
    const HGLOBAL chargee = ::LoadResource(module, ressource);
    QVERIFY(chargee);
    // The resource has no guaranteed final null, so its size must be given. QByteArray copies the
    // bytes, while the module stays loaded until the guard frees it.
    const QByteArray manifeste(static_cast<const char*>(::LockResource(chargee)), int(::SizeofResource(module, ressource)));
    QVERIFY2(manifeste.contains("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>"),
             manifeste.constData());
    QVERIFY(manifeste.contains("level=\"asInvoker\""));
}

// Creates a QCoreApplication without a graphical interface, which applicationFilePath needs in
// cheminEtLecteurs.
QTEST_GUILESS_MAIN(TestPlateformeWindows)
#include "TestPlateformeWindows.moc"
