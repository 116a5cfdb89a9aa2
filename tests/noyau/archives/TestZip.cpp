// Moteur zip : archives réelles faites par Info-ZIP, Python et le moteur lui-même, dossiers temporaires.
#include "ArchivesTest.h"
#include "FichiersTest.h"

#include "noyau/archives/LibelleProgression.h"
#include "noyau/archives/RestaurationEnBloc.h"
#include "noyau/archives/UnzipFile.h"
#include "noyau/archives/ZipFile.h"
#include "plateforme/Plateforme.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using noyau::EtatZip;
using noyau::TDynaZip;
using noyau::TUnzipFile;
using noyau::TZipFile;

namespace {

// Archive faite entrée par entrée par Python : nom en octets bruts, système d'origine,
// attributs externes, drapeau UTF-8, méthode, contenu.
constexpr char scriptFabriquer[] = R"(
import json, sys, zipfile
class Entree(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.brut, self.flag_bits | (0x800 if self.utf8 else 0)
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for e in json.loads(sys.argv[2]):
        i = Entree(e['nom'])
        i.brut = bytes.fromhex(e['nom'])
        i.utf8 = e.get('utf8', False)
        i.create_system = e.get('systeme', 3)
        i.external_attr = e.get('attributs', 0o100644 << 16)
        i.compress_type = zipfile.ZIP_DEFLATED if e.get('deflate', True) else zipfile.ZIP_STORED
        z.writestr(i, e.get('contenu', 'contenu'))
)";

// The name travels as hexadecimal, so bytes that are not valid UTF-8 pass through the JSON
// unchanged; the script turns them back with bytes.fromhex. For example the byte 0x82 goes as
// "82". System 3 is Unix in the zip format.
QJsonObject entreePython(const QByteArray& nomBrut, int systeme = 3, bool utf8 = false)
{
    return QJsonObject{{"nom", QString::fromLatin1(nomBrut.toHex())}, {"systeme", systeme}, {"utf8", utf8}};
}

// Hands the entry list to the script as compact JSON in its second argument, and the entries are
// written in list order. A failed QCOMPARE here marks the test as failed but returns from this
// helper only, so the calling test runs on.
void fabriquer(const QString& archive, const QJsonArray& entrees)
{
    QCOMPARE(lancer("python3", {"-c", scriptFabriquer, archive, QJsonDocument(entrees).toJson(QJsonDocument::Compact)}), 0);
}

// Looks for hidden names starting with ".ondrel-" and for names that carry something after ".zip",
// such as "x.zip.abc". QDir::Hidden is needed for the first pattern, because dot files are skipped
// by default on Unix. Folders are not listed, and an empty result means that no such file was
// left.
QStringList fichiersTemporaires(const QString& dossier)
{
    QStringList resultat;
    for (auto it = QDirIterator(dossier, {".ondrel-*", "*.zip.*"}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        resultat << it.next();
    return resultat;
}

// Jeu de données : sous-dossiers, fichier vide, dossier vide, noms accentués.
void remplirDonnees(const QString& dossier)
{
    // Five files and three folders (sous, sous/profond, vide). Tests count on these totals, for
    // example "5 de 5" in sauvegarde, so adding a file here changes their expected values. The two
    // big files are there to make progress advance in steps.
    ecrireOctets(dossier + "/a.txt", "premier fichier\n");
    ecrireOctets(dossier + "/vide.txt", "");
    ecrireOctets(dossier + "/été.txt", "accentué\n");
    ecrireOctets(dossier + "/sous/b.bin", octets(300000, 7));
    ecrireOctets(dossier + "/sous/profond/ça.txt", QByteArray(100000, 'z'));
    QVERIFY(QDir().mkpath(dossier + "/vide"));
}

// Calls as they were received, in order: raw text of the engine and its percentage. The text is
// kept before libelleProgression so that tests can check both forms.
struct Etats {
    QList<QPair<QString, int>> majeurs, mineurs;
};

// Note les états ; avec `annulerEnCours`, annule au milieu du premier fichier qui avance par étapes.
void ecouter(TDynaZip& moteur, Etats& etats, bool annulerEnCours = false)
{
    // The lambda keeps a reference, so the Etats object must still exist while the engine runs.
    // The cancel argument is left alone here; cancelling is done by the minor callback alone.
    moteur.OnMajorCallback = [&etats](const QString& texte, int pourcentage, bool&) {
        etats.majeurs.append({texte, pourcentage});
    };
    moteur.OnMinorCallback = [&etats, annulerEnCours](const QString& texte, int pourcentage, bool& annuler) {
        etats.mineurs.append({texte, pourcentage});
        // Written at each call. Neither 0 nor 100 cancels, so a file that reports just its start
        // and its end goes through, and a cancelling test needs a file big enough to report a
        // value in between.
        annuler = annulerEnCours && pourcentage > 0 && pourcentage < 100;
    };
}

// Sets archive, pattern and destination before Execute, which takes its parameters from these
// fields. Returns the engine's own result, and the reason for a failure is then in ErrorCode.
bool extraire(TUnzipFile& unzip, const QString& archive, const QString& destination, const QString& motif = "*.*")
{
    unzip.lpszZipFile.SetText(archive);
    unzip.lpszFileSpec.SetText(motif);
    unzip.lpszDestination.SetText(destination);
    // Defaults apply when no option is set, so a test wanting others must set them before the
    // call. An empty set cannot be asked for through this helper. The value stays in the object,
    // so a second call with the same engine reuses it.
    if (!unzip.Options)
        unzip.Options = TUnzipFile::OverWriteFlag | TUnzipFile::RecurseFlag;
    return unzip.Execute(TUnzipFile::Extraire);
}

// Chemin joint à la manière de Windows : barres inverses et casse changée sur la dernière composante.
QString jointWindows(const QString& chemin)
{
    QString texte = chemin;
    const qsizetype barre = texte.lastIndexOf('/');
    // Upper-cases what follows the last slash, then the slashes are turned round:
    // "/tmp/app/donnees" becomes "\tmp\app\DONNEES". With no slash, lastIndexOf gives -1, so the
    // replacement starts at 0 and covers the whole text.
    texte.replace(barre + 1, texte.size() - barre - 1, texte.mid(barre + 1).toUpper());
    return texte.replace('/', '\\');
}

}  // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data fills the table
// that its namesake then runs row by row. Tests that touch the disk build their own QTemporaryDir,
// so they share no files and can be run one at a time.
class TestZip : public QObject {
    Q_OBJECT

private slots:
    void libelles_data();
    void libelles();
    void executeHorsCommandes_data();
    void executeHorsCommandes();
    void sauvegarde();
    void ajoutArchiveExistante_data();
    void ajoutArchiveExistante();
    void archiveDansLeDossier_data();
    void archiveDansLeDossier();
    void listeDElements_data();
    void listeDElements();
    void echecCompressionGardeArchive_data();
    void echecCompressionGardeArchive();
    void restaurationInfoZip_data();
    void restaurationInfoZip();
    void nomsAccentues_data();
    void nomsAccentues();
    void archivesDangereuses_data();
    void archivesDangereuses();
    void archivesAbimees_data();
    void archivesAbimees();
    void filtreEtOptions_data();
    void filtreEtOptions();
    void casseDesNomsExistants();
    void etatsExtraction();
    void echecAuMilieuDUnFichier_data();
    void echecAuMilieuDUnFichier();
    void allerRetourDatesEtDroits();
    void restaurationDeMilliersDeFichiers();
    void repriseDeLaMiseEnPlace_data();
    void repriseDeLaMiseEnPlace();
    void temporairesDUneSauvegardeTuee();
};

void TestZip::libelles_data()
{
    QTest::addColumn<EtatZip>("etat");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("attendu");

    // For an extraction counter, the first "of" becomes "de" and the first five characters are
    // dropped: "Item 3 of 12" gives "Item 3 de 12", then "3 de 12".
    QTest::newRow("extraction compteur") << EtatZip::MajeurExtraction << "Item 3 of 12" << "Fichier n° 3 de 12...";
    QTest::newRow("premier of seulement") << EtatZip::MajeurExtraction << "Item 1 of 2 of 3" << "Fichier n° 1 de 2 of 3...";
    // Fixes the order of the two steps. The first "of" is inside "Profil", so the text becomes
    // "Prdeil 1 of 2"; cutting five characters then leaves "l 1 of 2", with the later "of"
    // untouched. Cutting first would give "l 1 de 2".
    QTest::newRow("of dans le préfixe") << EtatZip::MajeurExtraction << "Profil 1 of 2" << "Fichier n° l 1 of 2...";
    QTest::newRow("sans of") << EtatZip::MajeurExtraction << "Item 7" << "Fichier n° 7...";
    // Four characters are fewer than the five to drop, so nothing is left between the fixed parts
    // of the label.
    QTest::newRow("extraction texte court") << EtatZip::MajeurExtraction << "Item" << "Fichier n° ...";
    QTest::newRow("extraction texte vide") << EtatZip::MajeurExtraction << "" << "Fichier n° ...";
    // Here the part dropped is "Extracting: ", twelve characters; the accented path behind it must
    // come through unchanged.
    QTest::newRow("extraction élément") << EtatZip::MineurExtraction << "Extracting: sous/été.txt"
                                       << "Extraction du fichier : sous/été.txt";
    QTest::newRow("extraction élément court") << EtatZip::MineurExtraction << "Extracting: " << "Extraction du fichier : ";
    QTest::newRow("extraction élément vide") << EtatZip::MineurExtraction << "" << "Extraction du fichier : ";
    // The compression counter loses four characters, "Zip " here, and its "of" is not translated,
    // as the next row shows.
    QTest::newRow("compression compteur") << EtatZip::MajeurCompression << "Zip 2 de 5" << "Fichier n° 2 de 5...";
    QTest::newRow("compression of gardé") << EtatZip::MajeurCompression << "Zip 2 of 5" << "Fichier n° 2 of 5...";
    QTest::newRow("compression texte court") << EtatZip::MajeurCompression << "Zip" << "Fichier n° ...";
    // The compression item has no prefix to remove: its whole text is the file name.
    QTest::newRow("compression élément") << EtatZip::MineurCompression << "sous/b.bin" << "Compression du fichier : sous/b.bin";
    QTest::newRow("compression élément vide") << EtatZip::MineurCompression << "" << "Compression du fichier : ";
}

void TestZip::libelles()
{
    QFETCH(EtatZip, etat);
    QFETCH(QString, texte);
    QFETCH(QString, attendu);
    QCOMPARE(noyau::libelleProgression(etat, texte), attendu);
}

void TestZip::executeHorsCommandes_data()
{
    QTest::addColumn<bool>("compression");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("erreurAttendue");  // -1 : ErrorCode inchangé

    // Command 4 is accepted by the zip engine and 8 by the unzip engine; each rejects the other's
    // with CommandeNonPriseEnCharge. Its own command without parameters gives ParametreManquant,
    // while the four codes in the inner list fail without touching ErrorCode.
    for (const bool compression : {true, false}) {
        const char* moteur = compression ? "zip" : "unzip";
        for (const int code : {0, 10, -1, 255})
            QTest::addRow("%s %d", moteur, code) << compression << code << -1;
        QTest::addRow("%s autre commande", moteur) << compression << (compression ? 8 : 4)
                                                   << int(TDynaZip::CommandeNonPriseEnCharge);
        QTest::addRow("%s sans paramètres", moteur) << compression << (compression ? 4 : 8)
                                                    << int(TDynaZip::ParametreManquant);
    }
}

void TestZip::executeHorsCommandes()
{
    QFETCH(bool, compression);
    QFETCH(int, code);
    QFETCH(int, erreurAttendue);
    TZipFile zip;
    TUnzipFile unzip;
    // The cast gives both branches of the conditional the base type as an lvalue, so the reference
    // binds to the chosen engine itself. Without it the two unrelated derived types have no common
    // type and the line does not compile.
    TDynaZip& moteur = compression ? static_cast<TDynaZip&>(zip) : unzip;
    // A marker value: if Execute so much as reset ErrorCode to 0 on an ignored code, the
    // comparison with 77 would fail.
    moteur.ErrorCode = 77;
    QVERIFY(!moteur.Execute(code));
    QCOMPARE(moteur.ErrorCode, erreurAttendue < 0 ? 77 : erreurAttendue);
}

// Follows one backup from end to end: the engine writes it, Info-ZIP and Python check it, Info-ZIP
// extracts it, the recorded progress is examined, and last the engine reads it back. Using outside
// tools first keeps a mistake shared by the engine's writer and reader from going unnoticed.
void TestZip::sauvegarde()
{
    OUTILS_LINUX_REQUIS();
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/app/htdocs/mesdonnees";
    remplirDonnees(donnees);
    const QString archive = temp.path() + "/sauvegarde.zip";

    TZipFile zip;
    Etats etats;
    ecouter(zip, etats);
    zip.Options = TZipFile::RecurseFlag | TZipFile::AddCommentFlag;
    zip.lpszComment.SetText("Sauvegarde du 1er mai");
    // Comme la fenêtre de progression : guillemets, chemin joint à la manière de Windows, « *.* ».
    QVERIFY(compresser(zip, archive, "\"" + temp.path() + "/app\\htdocs/MesDonnees/*.*\""));
    QCOMPARE(zip.ErrorCode, 0);

    QCOMPARE(lancer("unzip", {"-t", "-q", archive}), 0);
    const QJsonObject controle = controlePython(archive);
    QVERIFY(controle.value("mauvais").isNull());
    QVERIFY(controle.contains("noms"));
    // Names are relative to the folder given, not to the temporary root, and folders have their
    // own entries ending in "/", whether empty or not.
    const QStringList attendus{"a.txt", "sous/", "sous/b.bin", "sous/profond/", "sous/profond/ça.txt", "vide.txt",
                               "vide/", "été.txt"};
    // List comparison depends on order. QString sorts by code unit, so "vide.txt" comes before
    // "vide/" ('.' is just before '/') and "été.txt" after the ASCII names.
    QStringList triesAttendus = attendus;
    triesAttendus.sort();
    QCOMPARE(enListe(controle.value("noms")), triesAttendus);
    QCOMPARE(controle.value("commentaire").toString(), QString("Sauvegarde du 1er mai"));
    // The UTF-8 flag is expected just on the two names that are not plain ASCII, out of eight
    // entries.
    QCOMPARE(enListe(controle.value("utf8")), QStringList({"sous/profond/ça.txt", "été.txt"}));

    // Info-ZIP rend l'arborescence à l'octet près, dates comprises (à la seconde paire de DOS près).
    const QString rendu = temp.path() + "/rendu";
    QCOMPARE(lancer("unzip", {"-q", archive, "-d", rendu}), 0);
    QCOMPARE(arbre(rendu), arbre(donnees));
    const QDateTime date = QFileInfo(donnees + "/sous/b.bin").lastModified();
    QVERIFY(qAbs(QFileInfo(rendu + "/sous/b.bin").lastModified().secsTo(date)) <= 2);

    // États : compteur « i de n » puis 100 à la fin, noms des fichiers en cours.
    QVERIFY(!etats.majeurs.isEmpty());
    QCOMPARE(etats.majeurs.last().second, 100);
    // The archive has eight entries but the counter runs to five: folders are not counted.
    QCOMPARE(noyau::libelleProgression(EtatZip::MajeurCompression, etats.majeurs.last().first), QString("Fichier n° 5 de 5..."));
    QCOMPARE(noyau::libelleProgression(EtatZip::MajeurCompression, etats.majeurs.first().first), QString("Fichier n° 1 de 5..."));
    QSet<QString> noms;
    for (const auto& [texte, pourcentage] : std::as_const(etats.mineurs)) {
        QVERIFY(pourcentage >= 0 && pourcentage <= 100);
        noms.insert(noyau::libelleProgression(EtatZip::MineurCompression, texte));
    }
    // A file is announced at 0 before its data and at 100 once done; the check that follows also
    // wants a value strictly between them, which a file written in one step could not give.
    QVERIFY(etats.mineurs.contains(qMakePair(QString("sous/b.bin"), 0)));
    QVERIFY(etats.mineurs.contains(qMakePair(QString("sous/b.bin"), 100)));
    QVERIFY(std::any_of(etats.mineurs.cbegin(), etats.mineurs.cend(),
                        [](const auto& etat) { return etat.second > 0 && etat.second < 100; }));
    QVERIFY(noms.contains("Compression du fichier : sous/profond/ça.txt"));
    // One label per file: the empty file is announced like the others and folders are not.
    QCOMPARE(noms.size(), 5);
    // The overall percentage may stay level between two calls but must not go back.
    for (int i = 1; i < etats.majeurs.size(); ++i)
        QVERIFY(etats.majeurs[i].second >= etats.majeurs[i - 1].second);

    // Et le moteur relit sa propre archive à l'identique, noms accentués compris.
    TUnzipFile unzip;
    const QString relu = temp.path() + "/relu";
    QVERIFY(extraire(unzip, archive, relu));
    QCOMPARE(arbre(relu), arbre(donnees));
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

void TestZip::ajoutArchiveExistante_data()
{
    QTest::addColumn<bool>("nouvelle");
    QTest::addColumn<QStringList>("noms");

    // Without NouvelleArchiveFlag the new files are merged into the old archive: same names are
    // replaced, and ancien.txt, gone from the data folder, stays in the archive. The other row
    // drops it.
    QTest::newRow("ajout") << false << QStringList{"a.txt", "ancien.txt", "sous/", "sous/b.txt", "été.txt"};
    QTest::newRow("archive neuve") << true << QStringList{"a.txt", "sous/", "sous/b.txt", "été.txt"};
}

void TestZip::ajoutArchiveExistante()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(bool, nouvelle);
    QFETCH(QStringList, noms);
    QTemporaryDir temp;
    const QString ancien = temp.path() + "/ancien";
    ecrireOctets(ancien + "/a.txt", "ancienne version");
    ecrireOctets(ancien + "/ancien.txt", "supprimé depuis");
    ecrireOctets(ancien + "/sous/b.txt", "ancien b");
    ecrireOctets(ancien + "/été.txt", "ancien é");  // Info-ZIP : UTF-8 sans le drapeau
    const QString archive = temp.path() + "/sauvegarde.zip";
    // Running from inside the folder with "." gives names relative to it. With -z, Info-ZIP reads
    // the archive comment from its standard input, which is the last argument here.
    QCOMPARE(lancer("zip", {"-q", "-r", "-z", archive, "."}, ancien, "commentaire ancien\n"), 0);

    const QString donnees = temp.path() + "/donnees";
    // Both ways of marking UTF-8 meet on "été.txt". The engine has to see the flagged and the
    // unflagged entry as one name; otherwise the list checked below would hold it twice.
    ecrireOctets(donnees + "/a.txt", "nouvelle version");
    ecrireOctets(donnees + "/sous/b.txt", "nouveau b");
    ecrireOctets(donnees + "/été.txt", "nouveau é");  // le moteur : UTF-8 avec le drapeau
    TZipFile zip;
    if (nouvelle)
        zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(compresser(zip, archive, donnees + "/*.*"));

    const QJsonObject controle = controlePython(archive);
    QVERIFY(controle.value("mauvais").isNull());
    QCOMPARE(enListe(controle.value("noms")), noms);
    // Sans AddCommentFlag, le commentaire d'une archive complétée reste le sien.
    QCOMPARE(controle.value("commentaire").toString(), nouvelle ? QString() : QString("commentaire ancien"));
    const QString rendu = temp.path() + "/rendu";
    QCOMPARE(lancer("unzip", {"-q", archive, "-d", rendu}), 0);
    QCOMPARE(lireOuAbsent(rendu + "/a.txt"), QByteArray("nouvelle version"));
    QCOMPARE(lireOuAbsent(rendu + "/sous/b.txt"), QByteArray("nouveau b"));
    QCOMPARE(lireOuAbsent(rendu + "/été.txt"), QByteArray("nouveau é"));
    // The old file comes back exactly when the archive was completed rather than replaced.
    QCOMPARE(QFileInfo::exists(rendu + "/ancien.txt"), !nouvelle);
}

void TestZip::archiveDansLeDossier_data()
{
    QTest::addColumn<bool>("nouvelle");
    QTest::newRow("ajout") << false;
    QTest::newRow("archive neuve") << true;
}

void TestZip::archiveDansLeDossier()
{
    OUTILS_LINUX_REQUIS();
    // Sauvegarde enregistrée dans le dossier même qu'elle archive : elle ne s'y ajoute pas.
    QFETCH(bool, nouvelle);
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/donnees";
    ecrireOctets(donnees + "/a.txt", "a");
    const QString archive = donnees + "/sauvegarde.zip";
    // The archive must already be in the folder before the backup starts, so that the walk over
    // the folder meets it. It also holds a.txt, so the row that adds to it checks that this entry
    // is replaced and not doubled.
    QCOMPARE(lancer("zip", {"-q", archive, "a.txt"}, donnees), 0);
    TZipFile zip;
    if (nouvelle)
        zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(compresser(zip, archive, donnees + "/*.*"));
    const QJsonObject controle = controlePython(archive);
    QVERIFY(controle.value("mauvais").isNull());
    // Covers two things at once: no entry for sauvegarde.zip or for a temporary file written
    // beside it, and one single a.txt.
    QCOMPARE(enListe(controle.value("noms")), QStringList{"a.txt"});
}

void TestZip::listeDElements_data()
{
    QTest::addColumn<QString>("liste");  // « % » : le dossier temporaire
    QTest::addColumn<bool>("recursif");
    QTest::addColumn<QStringList>("noms");

    // The pattern ignores case, so "c.TXT" matches "*.txt". Names are relative to the folder of
    // their own element, hence "seul.dat" and not "autre/seul.dat", and with a pattern narrower
    // than "*.*" the folder "sous/" gets no entry.
    QTest::newRow("deux éléments entre guillemets")
        << "\"%/mes docs/*.txt\" \"%/autre/seul.dat\"" << true << QStringList{"a.txt", "seul.dat", "sous/c.TXT"};
    // Without recursion the subfolder is still recorded as an entry, but its content is not.
    QTest::newRow("sans sous-dossiers, entre guillemets") << "\"%/mes docs/*.*\"" << false
                                                          << QStringList{"a.txt", "b.bin", "sous/"};
    QTest::newRow("dossier nommé seul") << "\"%/mes docs\"" << true
                                        << QStringList{"a.txt", "b.bin", "sous/", "sous/c.TXT"};
    QTest::newRow("dossier terminé par une barre") << "\"%/mes docs/\"" << true
                                                   << QStringList{"a.txt", "b.bin", "sous/", "sous/c.TXT"};
}

void TestZip::listeDElements()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QString, liste);
    QFETCH(bool, recursif);
    QFETCH(QStringList, noms);
    QTemporaryDir temp;
    ecrireOctets(temp.path() + "/mes docs/a.txt", "a");
    ecrireOctets(temp.path() + "/mes docs/b.bin", "b");
    ecrireOctets(temp.path() + "/mes docs/sous/c.TXT", "c");
    ecrireOctets(temp.path() + "/autre/seul.dat", "d");
    ecrireOctets(temp.path() + "/autre/non.dat", "e");
    const QString archive = temp.path() + "/liste.zip";

    TZipFile zip;
    // The second value has no RecurseFlag yet is not zero, so it states an explicit choice of
    // options. No comment text is set, so AddCommentFlag has nothing to add here.
    zip.Options = recursif ? TZipFile::RecurseFlag : TZipFile::AddCommentFlag;
    // The quotes in the list keep the space of "mes docs" from splitting the path. The replacement
    // changes the fetched copy, not the table.
    QVERIFY(compresser(zip, archive, liste.replace('%', temp.path())));
    QCOMPARE(enListe(controlePython(archive).value("noms")), noms);
}

void TestZip::echecCompressionGardeArchive_data()
{
    // The test body compares these strings to build its situation, and progress cancels for those
    // starting with "annuler". A row with a text the body does not test for would get the filled
    // folder and a valid earlier archive.
    QTest::addColumn<QString>("cas");
    QTest::addColumn<int>("erreur");

    QTest::newRow("annulé pendant l'écriture") << "annuler" << int(TDynaZip::Annulee);
    QTest::newRow("annulé, archive neuve") << "annuler neuve" << int(TDynaZip::Annulee);
    QTest::newRow("archive existante illisible") << "pas une archive" << int(TDynaZip::ArchiveIllisible);
    // A missing source and an empty one are told apart: the first is a read error, the second
    // means nothing to do.
    QTest::newRow("dossier absent") << "dossier absent" << int(TDynaZip::LectureImpossible);
    QTest::newRow("dossier vide") << "dossier vide" << int(TDynaZip::RienAFaire);
    QTest::newRow("dossier de l'archive absent") << "destination absente" << int(TDynaZip::EcritureImpossible);
}

void TestZip::echecCompressionGardeArchive()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QString, cas);
    QFETCH(int, erreur);
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/donnees";
    if (cas == "dossier vide")
        QVERIFY(QDir().mkpath(donnees));
    else if (cas != "dossier absent")
        remplirDonnees(donnees);

    QString archive = temp.path() + "/sauvegarde.zip";
    if (cas == "pas une archive") {
        ecrireOctets(archive, "ceci n'est pas une archive");
    } else if (cas == "destination absente") {
        archive = temp.path() + "/absent/sauvegarde.zip";
    } else {
        // A valid earlier archive is put in place for the remaining cases, since the point is that
        // a failed backup leaves the previous one byte for byte as it was.
        ecrireOctets(temp.path() + "/precedent/x.txt", "sauvegarde précédente");
        QCOMPARE(lancer("zip", {"-q", "-r", archive, "."}, temp.path() + "/precedent"), 0);
    }
    // For a file that does not exist this returns a marker text, so in the case of the missing
    // folder the later comparison proves that no archive appeared.
    const QByteArray avant = lireOuAbsent(archive);

    TZipFile zip;
    Etats etats;
    ecouter(zip, etats, cas.startsWith("annuler"));
    // Even when the old archive is to be replaced and not completed, it must survive a cancel, so
    // it may not be emptied or removed before the new one is finished.
    if (cas == "annuler neuve")
        zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(!compresser(zip, archive, donnees + "/*.*"));
    QCOMPARE(zip.ErrorCode, erreur);
    QCOMPARE(lireOuAbsent(archive), avant);
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

void TestZip::restaurationInfoZip_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("commentaire");

    // The rows vary what Info-ZIP writes: compressed data, stored data (-0), an archive comment,
    // and forced Zip64 structures (-fz).
    QTest::newRow("deflate") << QStringList{"-r"} << QByteArray();
    QTest::newRow("stockées") << QStringList{"-r", "-0"} << QByteArray();
    // A comment follows the end record of a zip file, so a reader cannot expect that record in the
    // last 22 bytes and has to search backwards for it.
    QTest::newRow("commentaire") << QStringList{"-r", "-z"} << QByteArray("commentaire d'archive\n");
    // Forcing Zip64 exercises those fields with small files, without needing an entry of more than
    // 4 GB.
    QTest::newRow("zip64") << QStringList{"-r", "-fz"} << QByteArray();
}

void TestZip::restaurationInfoZip()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QStringList, options);
    QFETCH(QByteArray, commentaire);
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    remplirDonnees(source);
    QFile ancien(source + "/a.txt");
    QVERIFY(ancien.open(QIODevice::Append));
    // setFileTime needs an open file; append mode opens it without losing its content. The second
    // is odd on purpose: the DOS field counts in steps of two seconds and could not hold
    // 1000000001.
    QVERIFY(ancien.setFileTime(QDateTime::fromSecsSinceEpoch(1000000001), QFileDevice::FileModificationTime));
    ancien.close();
    const QString archive = temp.path() + "/infozip.zip";
    QCOMPARE(lancer("zip", QStringList{"-q"} << options << archive << ".", source, commentaire), 0);

    // Le dossier de données a déjà un fichier que l'archive n'a pas, et une ancienne version d'un autre.
    const QString donnees = temp.path() + "/app/htdocs/mesdonnees";
    ecrireOctets(donnees + "/garde.txt", "reste là");
    // The old text is longer than the new one, so bytes left behind by an overwrite without
    // truncation would show in the comparison.
    ecrireOctets(donnees + "/a.txt", "ancienne version, plus longue que la nouvelle");

    TUnzipFile unzip;
    // The destination is given as "\...\MESDONNEES\" while the folder on disk is "mesdonnees". If
    // the engine did not find the existing folder, files would go to another one and the
    // comparison below would fail.
    QVERIFY(extraire(unzip, archive, jointWindows(donnees) + "\\"));
    QCOMPARE(unzip.ErrorCode, 0);
    // The expected result is a merge: what the archive holds, plus the file that was there before
    // and that it does not mention.
    Arbre attendu = arbre(source);
    attendu["garde.txt"] = "reste là";
    QCOMPARE(arbre(donnees), attendu);
    // Dates gardées : exactes grâce au champ horaire d'Info-ZIP.
    QCOMPARE(QFileInfo(donnees + "/a.txt").lastModified().toSecsSinceEpoch(), 1000000001);
    QCOMPARE(QFileInfo(donnees + "/sous/b.bin").lastModified().toSecsSinceEpoch(),
             QFileInfo(source + "/sous/b.bin").lastModified().toSecsSinceEpoch());
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

void TestZip::nomsAccentues_data()
{
    QTest::addColumn<QByteArray>("nomBrut");
    QTest::addColumn<int>("systeme");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("attendu");

    // The same bytes are used in the first two rows, with and without the flag: bytes that form
    // valid UTF-8 are read as such even when nothing announces it.
    QTest::newRow("UTF-8 signalé") << QByteArray("\xc3\xa9t\xc3\xa9.txt") << 3 << true << "été.txt";
    QTest::newRow("UTF-8 non signalé (Info-ZIP sous Linux)") << QByteArray("\xc3\xa9t\xc3\xa9.txt") << 3 << false << "été.txt";
    // In code page 437 the byte 0x82 is "é". System 0 is DOS, and what decides here is that the
    // bytes are not valid UTF-8 and come from a DOS system.
    QTest::newRow("CP437 (DOS)") << QByteArray("\x82t\x82.txt") << 0 << false << "été.txt";
    // The literal is cut after \x87 because the "a" that follows is a hexadecimal digit and would
    // be taken into the escape. The bytes 0x82, 0x85 and 0x87 are "é", "à" and "ç", and the
    // backslash must be read as a folder separator.
    QTest::newRow("CP437 (NTFS), sous-dossier") << QByteArray("d\x82j\x85\\\x87" "a.txt") << 10 << false << "déjà/ça.txt";
    // 0xE9 followed by "t" is not valid UTF-8, and the system is Unix, so the name is read as
    // Windows-1252, where 0xE9 is "é".
    QTest::newRow("Windows-1252 (Unix)") << QByteArray("\xe9t\xe9.txt") << 3 << false << "été.txt";
}

void TestZip::nomsAccentues()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QByteArray, nomBrut);
    QFETCH(int, systeme);
    QFETCH(bool, utf8);
    QFETCH(QString, attendu);
    QTemporaryDir temp;
    const QString archive = temp.path() + "/noms.zip";
    fabriquer(archive, {entreePython(nomBrut, systeme, utf8)});

    TUnzipFile unzip;
    QVERIFY(extraire(unzip, archive, temp.path() + "/rendu"));
    // Keys are sorted, so a folder comes before what it contains: with "déjà/" and "déjà/ça.txt",
    // the last key is the file, whole path included.
    QCOMPARE(arbre(temp.path() + "/rendu").keys().last(), attendu);
}

void TestZip::archivesDangereuses_data()
{
    // Rows are names that lead outside the destination, in both slash styles, as absolute, network
    // and drive paths, and one link. They are refused on Linux too, including the forms that have
    // a meaning on Windows alone.
    QTest::addColumn<QByteArray>("nom");  // « % » : le dossier temporaire
    QTest::addColumn<bool>("lien");

    QTest::newRow("../") << QByteArray("../dehors/evil.txt") << false;
    QTest::newRow("a/../../") << QByteArray("a/../../dehors/evil.txt") << false;
    QTest::newRow("..\\") << QByteArray("..\\dehors\\evil.txt") << false;
    QTest::newRow("a\\..\\..\\") << QByteArray("a\\..\\..\\dehors\\evil.txt") << false;
    QTest::newRow("seul ..") << QByteArray("..") << false;
    QTest::newRow("absolu /") << QByteArray("%/dehors/evil.txt") << false;
    QTest::newRow("absolu \\") << QByteArray("\\dehors\\evil.txt") << false;
    QTest::newRow("réseau //") << QByteArray("//serveur/partage/evil.txt") << false;
    QTest::newRow("lecteur C:\\") << QByteArray("C:\\dehors\\evil.txt") << false;
    QTest::newRow("lecteur c:") << QByteArray("c:evil.txt") << false;
    QTest::newRow("lien symbolique") << QByteArray("lien") << true;
}

void TestZip::archivesDangereuses()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QByteArray, nom);
    QFETCH(bool, lien);
    QTemporaryDir temp;
    // Gives the absolute row a real target: the existing sentinel file. The other rows have no "%"
    // and stay as written.
    nom.replace('%', temp.path().toUtf8());
    const QString sentinelle = temp.path() + "/dehors/evil.txt";
    ecrireOctets(sentinelle, "sentinelle");
    const QString archive = temp.path() + "/mauvaise.zip";
    QJsonObject dangereuse = entreePython(nom);
    if (lien) {
        // The Unix mode sits in the upper 16 bits of the external attributes; 0120777 is a
        // symbolic link with mode 777, and the entry's content is its target. The shift gives
        // 0xA1FF0000, more than a signed 32-bit integer holds, hence qint64.
        dangereuse["attributs"] = qint64(0120777) << 16;
        dangereuse["contenu"] = "../dehors";
    }
    // The entry to refuse stands between two ordinary ones. If names were checked one by one
    // during extraction, bon.txt would already be written when the refusal came.
    fabriquer(archive, {entreePython("bon.txt"), dangereuse, entreePython("sous/fin.txt")});

    const QString destination = temp.path() + "/app/donnees";
    TUnzipFile unzip;
    Etats etats;
    ecouter(unzip, etats);
    QVERIFY(!extraire(unzip, archive, destination));
    QCOMPARE(unzip.ErrorCode, int(TDynaZip::EntreeRefusee));
    // Together with the empty list of major states, this shows that the refusal comes before the
    // destination is created and before the first file is announced.
    QVERIFY(!QFileInfo::exists(destination));
    QVERIFY(etats.majeurs.isEmpty());
    QCOMPARE(arbre(temp.path() + "/dehors"), Arbre({{"evil.txt", "sentinelle"}}));
    // Also catches writes that miss the sentinel: from app/donnees, "../dehors/evil.txt" would
    // land in app/dehors and raise this count.
    QCOMPARE(arbre(temp.path()).size(), 3);  // dehors/, la sentinelle, l'archive

    // Destination déjà là : rien n'y est écrit non plus.
    ecrireOctets(destination + "/bon.txt", "à garder");
    QVERIFY(!extraire(unzip, archive, destination));
    QCOMPARE(arbre(destination), Arbre({{"bon.txt", "à garder"}}));
}

void TestZip::archivesAbimees_data()
{
    QTest::addColumn<QString>("cas");
    QTest::addColumn<int>("erreur");

    // The first and last groups fail while the archive is being opened; altered data is noticed
    // only when the entry is read, which is why its code differs.
    QTest::newRow("tronquée") << "tronquée" << int(TDynaZip::ArchiveIllisible);
    QTest::newRow("données deflate altérées") << "altérée" << int(TDynaZip::DonneesCorrompues);
    QTest::newRow("données stockées altérées") << "altérée stockée" << int(TDynaZip::DonneesCorrompues);
    QTest::newRow("pas une archive") << "texte" << int(TDynaZip::ArchiveIllisible);
    QTest::newRow("archive absente") << "absente" << int(TDynaZip::ArchiveIllisible);
    QTest::newRow("archive vide") << "vide" << int(TDynaZip::ArchiveIllisible);
}

void TestZip::archivesAbimees()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QString, cas);
    QFETCH(int, erreur);
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    ecrireOctets(source + "/0-premier.txt", "bon\n");
    // Base64 turns 200000 bytes into 266668 characters. The entry must remain well over 5008 bytes
    // even when compressed, since the bytes changed below lie that far into its data.
    ecrireOctets(source + "/a.txt", octets(200000, 3).toBase64());
    const QString archive = temp.path() + "/archive.zip";
    if (cas == "texte") {
        ecrireOctets(archive, "Bonjour, ceci n'est pas une archive zip.\n");
    } else if (cas == "vide") {
        ecrireOctets(archive, "");
    } else if (cas != "absente") {
        QStringList options{"-q", "-X"};
        if (cas == "altérée stockée")
            options << "-0";
        // The order of the names is the order of the entries, and the search for the second header
        // relies on it.
        QCOMPARE(lancer("zip", options << archive << "0-premier.txt" << "a.txt", source), 0);
        QByteArray contenu = lireOuAbsent(archive);
        if (cas == "tronquée") {
            // Cutting the file in half removes the central directory, which is at the end of a zip
            // file, so the archive cannot even be listed.
            contenu.truncate(contenu.size() / 2);
        } else {
            // En-tête local de a.txt : après celui de 0-premier.txt ; on altère le milieu de ses données.
            const qsizetype entete = contenu.indexOf("PK\x03\x04", 4);
            QVERIFY(entete > 0);
            // Reads 16 bits with the low byte first, as the zip format stores them. The quint8
            // casts keep a byte above 0x7F from becoming negative.
            const auto mot = [&](qsizetype position) {
                return quint8(contenu[position]) | (quint8(contenu[position + 1]) << 8);
            };
            // A local header has 30 fixed bytes, then the name and the extra field, whose lengths
            // are at offsets 26 and 28. For "a.txt" without extra field, the data starts at entete
            // + 35.
            const qsizetype donnees = entete + 30 + mot(entete + 26) + mot(entete + 28);
            // XOR with 0x55 flips four bits of each byte, so the eight bytes are certain to differ
            // from the originals whatever they were.
            for (int i = 0; i < 8; ++i)
                contenu[donnees + 5000 + i] = char(contenu[donnees + 5000 + i] ^ 0x55);
        }
        ecrireOctets(archive, contenu);
    }

    const QString donnees = temp.path() + "/donnees";
    // Already there before the extraction, so the test can tell that a failed entry of the same
    // name did not damage it.
    ecrireOctets(donnees + "/a.txt", "version en place");
    TUnzipFile unzip;
    QVERIFY(!extraire(unzip, archive, donnees));
    QCOMPARE(unzip.ErrorCode, erreur);
    QCOMPARE(lireOuAbsent(donnees + "/a.txt"), QByteArray("version en place"));
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

void TestZip::filtreEtOptions_data()
{
    QTest::addColumn<QString>("motif");
    QTest::addColumn<int>("options");
    QTest::addColumn<QStringList>("fichiers");

    const int tout = TUnzipFile::OverWriteFlag | TUnzipFile::RecurseFlag;
    // "*.*" also takes the name without a dot, as on Windows. The expected lists are in the order
    // of the map's keys, capitals before small letters.
    QTest::newRow("tout") << "*.*" << tout << QStringList{"a.txt", "b.TXT", "en-place.txt", "sans-extension", "sous/c.txt", "sous/d.dat"};
    // The pattern is applied to the file name and not to the whole path, so sous/c.txt is kept,
    // and case does not count.
    QTest::newRow("motif sans casse") << "*.TxT" << tout << QStringList{"a.txt", "b.TXT", "en-place.txt", "sous/c.txt"};
    QTest::newRow("racine seule") << "*.*" << int(TUnzipFile::OverWriteFlag)
                                  << QStringList{"a.txt", "b.TXT", "en-place.txt", "sans-extension"};
    // Same list as the first row, since en-place.txt exists either way; its content is what
    // separates the two, and extraction still succeeds when a file is left alone.
    QTest::newRow("sans remplacement") << "*.*" << int(TUnzipFile::RecurseFlag)
                                       << QStringList{"a.txt", "b.TXT", "en-place.txt", "sans-extension", "sous/c.txt", "sous/d.dat"};
}

void TestZip::filtreEtOptions()
{
    OUTILS_LINUX_REQUIS();
    QFETCH(QString, motif);
    QFETCH(int, options);
    QFETCH(QStringList, fichiers);
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    for (const char* nom : {"a.txt", "b.TXT", "sans-extension", "sous/c.txt", "sous/d.dat", "en-place.txt"})
        ecrireOctets(source + "/" + nom, QByteArray("archive ") + nom);
    const QString archive = temp.path() + "/archive.zip";
    // With -D Info-ZIP writes no folder entries, so folders found afterwards were created for the
    // files inside them.
    QCOMPARE(lancer("zip", {"-q", "-r", "-D", archive, "."}, source), 0);

    const QString donnees = temp.path() + "/donnees";
    ecrireOctets(donnees + "/en-place.txt", "en place");
    TUnzipFile unzip;
    // Set before extraire, whose defaults apply to an empty set only. The table holds plain
    // integers, hence the conversion back to flags.
    unzip.Options = TUnzipFile::TUnzipOptions::fromInt(options);
    QVERIFY(extraire(unzip, archive, donnees, motif));
    const Arbre rendu = arbre(donnees);
    QStringList presents;
    // Folder keys end in "/" and are left out, because the expected lists name files alone.
    for (const QString& nom : rendu.keys())
        if (!nom.endsWith('/'))
            presents << nom;
    QCOMPARE(presents, fichiers);
    const bool remplace = options & TUnzipFile::OverWriteFlag;
    QCOMPARE(rendu.value("en-place.txt"), remplace ? QByteArray("archive en-place.txt") : QByteArray("en place"));
}

void TestZip::casseDesNomsExistants()
{
    OUTILS_LINUX_REQUIS();
    // Comme sous Windows, « sous/doc.txt » remplace « Sous/Doc.TXT » déjà là, sans créer de doublon.
    QTemporaryDir temp;
    const QString archive = temp.path() + "/archive.zip";
    fabriquer(archive, {entreePython("sous/doc.txt"), entreePython("sous/neuf.txt")});
    const QString donnees = temp.path() + "/donnees";
    ecrireOctets(donnees + "/Sous/Doc.TXT", "ancien");
    TUnzipFile unzip;
    QVERIFY(extraire(unzip, archive, donnees));
    // The name on disk wins over the one in the archive at both levels: the folder stays "Sous",
    // the file "Doc.TXT". The new file goes into that same folder, and a second "sous/" would
    // appear here as an extra key.
    QCOMPARE(arbre(donnees), Arbre({{"Sous/", {}}, {"Sous/Doc.TXT", "contenu"}, {"Sous/neuf.txt", "contenu"}}));
}

void TestZip::etatsExtraction()
{
    OUTILS_LINUX_REQUIS();
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    ecrireOctets(source + "/petit.txt", "petit");
    // Three million bytes make the extraction report several steps, needed both for the count of
    // minor states and for the cancel in the second half.
    ecrireOctets(source + "/sous/gros.bin", octets(3000000, 11));
    const QString archive = temp.path() + "/archive.zip";
    QCOMPARE(lancer("zip", {"-q", "-r", "-D", archive, "."}, source), 0);

    TUnzipFile unzip;
    Etats etats;
    ecouter(unzip, etats);
    QVERIFY(extraire(unzip, archive, temp.path() + "/rendu"));
    QSet<QString> majeurs, mineurs;
    for (const auto& [texte, pourcentage] : std::as_const(etats.majeurs))
        majeurs.insert(noyau::libelleProgression(EtatZip::MajeurExtraction, texte));
    for (const auto& [texte, pourcentage] : std::as_const(etats.mineurs)) {
        QVERIFY(pourcentage >= 0 && pourcentage <= 100);
        mineurs.insert(noyau::libelleProgression(EtatZip::MineurExtraction, texte));
    }
    QCOMPARE(majeurs, QSet<QString>({"Fichier n° 1 de 2...", "Fichier n° 2 de 2..."}));
    QCOMPARE(mineurs, QSet<QString>({"Extraction du fichier : petit.txt", "Extraction du fichier : sous/gros.bin"}));
    QCOMPARE(etats.majeurs.last().second, 100);
    // Start and end of two files would account for four calls; more than four means intermediate
    // values were sent.
    QVERIFY(etats.mineurs.size() > 4);  // le gros fichier avance par étapes

    // Annulation au milieu du gros fichier : échec, aucun fichier temporaire laissé.
    TUnzipFile annule;
    Etats etatsAnnules;
    ecouter(annule, etatsAnnules, true);
    QVERIFY(!extraire(annule, archive, temp.path() + "/annule"));
    QCOMPARE(annule.ErrorCode, int(TDynaZip::Annulee));
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

void TestZip::echecAuMilieuDUnFichier_data()
{
    QTest::addColumn<QString>("cause");  // « deflate » ou « stockée » altérée aux trois quarts, ou « annulée »
    QTest::addColumn<bool>("enPlace");   // un fichier du même nom existait déjà
    QTest::addColumn<int>("erreur");

    // Three causes, each with and without a file in place, make six rows. The two situations
    // follow different write paths, so both have to be tested.
    for (const bool enPlace : {false, true}) {
        const char* cible = enPlace ? "fichier existant" : "fichier nouveau";
        QTest::addRow("deflate altérée, %s", cible) << "deflate" << enPlace << int(TDynaZip::DonneesCorrompues);
        QTest::addRow("stockée altérée, %s", cible) << "stockée" << enPlace << int(TDynaZip::DonneesCorrompues);
        QTest::addRow("annulée, %s", cible) << "annulée" << enPlace << int(TDynaZip::Annulee);
    }
}

// Un fichier nouveau s'écrit directement à sa place et n'y reste pas s'il n'est pas complet ; un
// fichier existant reste intact jusqu'à ce que sa remplaçante soit complète.
void TestZip::echecAuMilieuDUnFichier()
{
    QFETCH(QString, cause);
    QFETCH(bool, enPlace);
    QFETCH(int, erreur);
    QTemporaryDir temp;
    const QString source = temp.path() + "/source";
    ecrireOctets(source + "/0-petit.txt", "bon\n");
    const QByteArray gros = octets(3000000, 5);
    ecrireOctets(source + "/gros.bin", gros);
    const QString archive = temp.path() + "/archive.zip";
    // Archive faite par le programme lui-même : ce test tourne aussi sous Windows, sans Info-ZIP.
    TZipFile zip;
    // CompFactor 0 gives the stored entry wanted by that row, and 5 a compressed one. In a stored
    // entry, the altered bytes cannot upset a decompressor, so the damage has to be found by
    // checking the data.
    zip.CompFactor = cause == "stockée" ? 0 : 5;
    QVERIFY(compresser(zip, archive, source + "/*.*"));
    if (cause != "annulée") {
        QByteArray contenu = lireOuAbsent(archive);
        const qsizetype entete = contenu.indexOf("PK\x03\x04", 4);  // gros.bin, après 0-petit.txt
        QVERIFY(entete > 0);
        // Reads up to four bytes, low byte first, by starting from the highest one: 10 27 00 00
        // gives 0x2710, that is 10000.
        const auto valeur = [&](qsizetype position, int taille) {
            quint32 v = 0;
            for (int i = taille - 1; i >= 0; --i)
                v = (v << 8) | quint8(contenu[position + i]);
            return qsizetype(v);
        };
        const qsizetype donnees = entete + 30 + valeur(entete + 26, 2) + valeur(entete + 28, 2);
        // Offset 18 of the local header is the compressed size. For the stored file of 3000000
        // bytes the damage is at 2250000, past the halfway point, so the callback gets to look at
        // the target before the error is met.
        const qsizetype position = donnees + valeur(entete + 18, 4) * 3 / 4;
        for (int i = 0; i < 8; ++i)
            contenu[position + i] = char(contenu[position + i] ^ 0x55);
        ecrireOctets(archive, contenu);
    }

    const QString donnees = temp.path() + "/donnees";
    const QString cible = donnees + "/gros.bin";
    QVERIFY(QDir().mkpath(donnees));
    if (enPlace)
        ecrireOctets(cible, "version en place");
    // Ce qu'il y a à la place de la cible pendant l'écriture, à la moitié du fichier.
    QByteArray pendant;
    TUnzipFile unzip;
    // Acts once, at the first call for gros.bin at 50 or more: later calls return early because
    // pendant is filled. endsWith is used since the text has a prefix before the name. Cancelling
    // comes after the look at the disk.
    unzip.OnMinorCallback = [&](const QString& texte, int pourcentage, bool& annuler) {
        if (!texte.endsWith("gros.bin") || pourcentage < 50 || !pendant.isEmpty())
            return;
        QFile enCours(cible);
        // Sixteen bytes is exactly the length of "version en place", so the same read serves both
        // cases. A missing file gets a text of its own, so pendant is not empty afterwards and the
        // callback does not look again.
        pendant = enCours.open(QIODevice::ReadOnly) ? enCours.read(16) : QByteArray("<absent>");
        annuler = cause == "annulée";
    };
    QVERIFY(!extraire(unzip, archive, donnees));
    QCOMPARE(unzip.ErrorCode, erreur);
    // A new file already shows its own first bytes under its final name, so these must have
    // reached the disk by then; an existing one must still show its old content.
    QCOMPARE(pendant, enPlace ? QByteArray("version en place") : gros.first(16));
    QCOMPARE(lireOuAbsent(cible), enPlace ? QByteArray("version en place") : QByteArray("<absent>"));
    // The entry extracted before the failure stays: without ToutOuRienFlag, a failure does not
    // undo the files already completed.
    QCOMPARE(lireOuAbsent(donnees + "/0-petit.txt"), QByteArray("bon\n"));
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

namespace {

// tzset makes the C library read TZ again; changing the variable alone could leave later
// conversions in the former zone.
void changerFuseau(const char* fuseau)
{
    qputenv("TZ", fuseau);
    tzset();
}

qint64 date(const QString& chemin) { return QFileInfo(chemin).lastModified().toSecsSinceEpoch(); }

// Reads the date back at once, so a file system that cannot hold it fails here and not later,
// where the archive would look at fault.
void dater(const QString& chemin, qint64 secondes)
{
    QVERIFY(plateforme::changerDate(plateforme::resoudre(chemin.toStdString()), secondes));
    QCOMPARE(date(chemin), secondes);
}

}  // namespace

// Sauvegarde faite à Paris, restaurée à New York : dates exactes à la seconde (champ « UT »), même
// avant 1980, dates des dossiers, droits POSIX (lecture seule sous Windows) ; Info-ZIP et Python
// acceptent l'archive, et unzip rend les mêmes dates et les mêmes droits.
void TestZip::allerRetourDatesEtDroits()
{
    OUTILS_LINUX_REQUIS();
    const QByteArray fuseau = qgetenv("TZ");
    // Runs on every way out, including the early return of a failed check; otherwise later tests
    // would run in the New York zone. A null value means that TZ was not set, and it is then
    // removed, not set to empty.
    const auto remettre = qScopeGuard([&] {
        if (fuseau.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", fuseau);
        tzset();
    });
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/donnees";
    ecrireOctets(donnees + "/impair.txt", "seconde impaire");
    ecrireOctets(donnees + "/ancien.txt", "avant 1980");
    ecrireOctets(donnees + "/sous/script.sh", "#!/bin/sh\necho 1\n");
    ecrireOctets(donnees + "/sous/prive.txt", "privé");
    ecrireOctets(donnees + "/lecture.txt", "lecture seule");
    QVERIFY(QDir().mkpath(donnees + "/vide"));
    // All of these seconds are odd and one date is before 1980, so the DOS field of an entry could
    // not give them back exactly. Two keys are folders.
    const QMap<QString, qint64> dates{{"impair.txt", 1678875697},  // 2023-03-15 10:21:37 UTC
                                      {"ancien.txt", 170842801},   // 1975-06-01 08:20:01 UTC
                                      {"sous/script.sh", 1600000001},
                                      {"sous/prive.txt", 1600000003},
                                      {"lecture.txt", 1500000005},
                                      {"sous", 1577934245},        // 2020-01-02 03:04:05 UTC
                                      {"vide", 1400000007}};
#ifndef Q_OS_WIN
    using P = QFileDevice::Permission;
    // In octal these are 755, 600 and 444. The last one also checks that a file without write
    // permission can be dated, saved and restored.
    const QMap<QString, QFileDevice::Permissions> droits{
        {"sous/script.sh", P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther},
        {"sous/prive.txt", P::ReadOwner | P::WriteOwner},
        {"lecture.txt", P::ReadOwner | P::ReadGroup | P::ReadOther}};
    for (auto it = droits.cbegin(); it != droits.cend(); ++it)
        QVERIFY(QFile::setPermissions(donnees + "/" + it.key(), it.value()));
#else
    QVERIFY(QFile::setPermissions(donnees + "/lecture.txt", QFileDevice::ReadOwner));
#endif
    // Dates come after all files and folders are created, because creating something in a folder
    // changes that folder's date. Dating a file does not change its parent, so the order of the
    // map is fine.
    for (auto it = dates.cbegin(); it != dates.cend(); ++it)
        dater(donnees + "/" + it.key(), it.value());

    changerFuseau("Europe/Paris");
    const QString archive = temp.path() + "/sauvegarde.zip";
    TZipFile zip;
    zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(compresser(zip, archive, donnees + "/*.*"));
    QCOMPARE(lancer("unzip", {"-tq", archive}), 0);
    QVERIFY(controlePython(archive).value("mauvais").isNull());

    // The change of zone makes use of local time visible. impair.txt was 11:21 in Paris; read as
    // New York time that would be 15:21 UTC, five hours off the true 10:21.
    changerFuseau("America/New_York");
    const QString rendu = temp.path() + "/rendu";
    TUnzipFile unzip;
    unzip.Options = TUnzipFile::OverWriteFlag | TUnzipFile::RecurseFlag | TUnzipFile::ToutOuRienFlag;
    QVERIFY(extraire(unzip, archive, rendu));
    // Five files; the two folders are not counted.
    QCOMPARE(unzip.FichiersTraites, 5);
    const QString infoZip = temp.path() + "/infozip";
    QCOMPARE(lancer("unzip", {"-q", archive, "-d", infoZip}), 0);
    for (const QString& dossier : {rendu, infoZip}) {
        QCOMPARE(arbre(dossier), arbre(donnees));
        for (auto it = dates.cbegin(); it != dates.cend(); ++it)
            QVERIFY2(date(dossier + "/" + it.key()) == it.value(),
                     qPrintable(dossier + "/" + it.key() + " : " + QString::number(date(dossier + "/" + it.key()))));
#ifndef Q_OS_WIN
        // The mask keeps the owner, group and other digits of Qt's value and drops the "user"
        // digit, which depends on who runs the test. Mode 755 is compared as 0x7055.
        for (auto it = droits.cbegin(); it != droits.cend(); ++it)
            QVERIFY2((QFile::permissions(dossier + "/" + it.key()) & 0x7077) == (it.value() & 0x7077),
                     qPrintable(dossier + "/" + it.key()));
#endif
    }
#ifdef Q_OS_WIN
    QVERIFY(!QFileInfo(rendu + "/lecture.txt").isWritable());
    QVERIFY(QFileInfo(rendu + "/impair.txt").isWritable());
#endif
    QVERIFY(fichiersTemporaires(temp.path()).isEmpty());
}

// Assez de fichiers pour que l'extraction parte vers le disque en fond et que les anciennes versions
// soient supprimées sur plusieurs fils : tout est nouveau, ancien fichier en lecture seule compris, et
// rien ne reste du dossier d'attente que le journal, effacé une fois l'issue dite.
void TestZip::restaurationDeMilliersDeFichiers()
{
    QTemporaryDir temp;
    const QString source = temp.path() + "/source", donnees = temp.path() + "/donnees";
    Arbre nouveau;
    // One hundred files per folder, from i / 100, so 25 folders: files 0 to 99 are in dossier0 and
    // file 300 is in dossier3. Old and new contents both carry the path, so a file put in the
    // wrong place would show.
    for (int i = 0; i < 2500; ++i) {
        const QString f = QStringLiteral("dossier%1/fichier%2.txt").arg(i / 100).arg(i);
        ecrireOctets(source + "/" + f, "nouveau " + f.toUtf8());
        ecrireOctets(donnees + "/" + f, "ancien " + f.toUtf8());
        nouveau[f] = "nouveau " + f.toUtf8();
    }
    ecrireOctets(donnees + "/perso.txt", "à garder");
    nouveau["perso.txt"] = "à garder";
    // Read-only among the old versions, this one has to be replaced and then deleted like the
    // rest.
    QVERIFY(QFile::setPermissions(donnees + "/dossier3/fichier300.txt", QFileDevice::ReadOwner));
    const QString archive = temp.path() + "/sauvegarde.zip";
    TZipFile zip;
    zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(compresser(zip, archive, source + "/*.*"));

    TUnzipFile unzip;
    unzip.Options = TUnzipFile::OverWriteFlag | TUnzipFile::RecurseFlag | TUnzipFile::ToutOuRienFlag;
    QVERIFY(extraire(unzip, archive, donnees));
    QCOMPARE(unzip.FichiersTraites, 2500);
    for (int i = 0; i < 25; ++i)
        nouveau[QStringLiteral("dossier%1/").arg(i)] = {};
    QCOMPARE(arbre(donnees), nouveau);
    // Du dossier d'attente ne reste que le journal, fini, jusqu'à ce que l'issue soit dite.
    const QString attente = temp.path() + "/.donnees.restauration";
    QCOMPARE(QDir(attente).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"journal"});
    QVERIFY(lireOctets(attente + "/journal").endsWith("\n[\"terminee\"]\n"));
    // A new object built from the path is enough to end the restore: what it needs is on disk, not
    // in the engine that extracted. Forgetting removes the journal with its folder and must leave
    // the data as it is.
    noyau::RestaurationEnBloc(plateforme::resoudre(donnees.toStdString())).oublier();
    QVERIFY(!QFileInfo::exists(attente));
    QCOMPARE(arbre(donnees), nouveau);
}

void TestZip::repriseDeLaMiseEnPlace_data()
{
    QTest::addColumn<int>("pas");           // pas de la mise en place faits à l'arrêt (deux par fichier)
    QTest::addColumn<bool>("annulation");   // un remplacement avait échoué : retour en arrière commencé
    // Four files at two steps each make eight, so 0 to 8 covers stopping before the first step,
    // between two steps and after the last: nine stops, each in both directions.
    for (int pas = 0; pas <= 8; ++pas)
        for (const bool annulation : {false, true})
            QTest::addRow("%d pas, %s", pas, annulation ? "annulation" : "mise en place") << pas << annulation;
}

// Arrêt à chaque pas de la mise en place (ancien mis de côté, nouveau à sa place), état relu au
// démarrage suivant : terminée, tout est nouveau ; en cours d'annulation, tout redevient ancien.
void TestZip::repriseDeLaMiseEnPlace()
{
    QFETCH(int, pas);
    QFETCH(bool, annulation);
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/donnees/";
    const QString attente = temp.path() + "/.donnees.restauration/";
    // The first three have an old version and the fourth does not, nor does its folder, so undoing
    // it means removal and not putting something back.
    const QStringList fichiers{"a.txt", "sous/b.txt", "c.txt", "nouveau/d.txt"};
    for (const QString& f : fichiers.first(3))
        ecrireOctets(donnees + f, "ancien " + f.toUtf8());
    ecrireOctets(donnees + "perso.txt", "à garder");
    const Arbre ancien = arbre(donnees);

    // commencer sets up the waiting folder and notes the archive name, which reprendre later gives
    // back. The new files are then placed by hand under "nouveaux", standing for a finished
    // extraction.
    noyau::RestaurationEnBloc bloc(plateforme::resoudre(donnees.toStdString()));
    QCOMPARE(bloc.commencer("archive.zip"), noyau::RestaurationEnBloc::Debut::Commencee);
    for (const QString& f : fichiers)
        ecrireOctets(attente + "nouveaux/" + f, "nouveau " + f.toUtf8());
    // Le nouvel arbre attendu : ce que donne une mise en place d'un trait, sur une copie.
    Arbre nouveau = ancien;
    for (const QString& f : fichiers)
        nouveau[f] = "nouveau " + f.toUtf8();
    nouveau["nouveau/"] = {};

    // Les pas faits avant l'arrêt, comme les fait la mise en place.
    QVERIFY(QDir().mkpath(donnees + "nouveau"));
    // Even steps set the old file aside, odd ones bring the new one in. With pas = 3, a.txt is
    // fully replaced, while sous/b.txt has its old version in "anciens" and its new one still in
    // "nouveaux", with nothing at its place.
    for (int i = 0; i < pas; ++i) {
        const QString& f = fichiers[i / 2];
        if (i % 2 == 0) {
            // For nouveau/d.txt there is no old version, so step 6 does nothing and the state
            // equals that of the step before.
            if (QFileInfo::exists(donnees + f)) {
                // rename does not create folders, so the parent must exist first.
                QVERIFY(QDir().mkpath(QFileInfo(attente + "anciens/" + f).path()));
                QVERIFY(QFile::rename(donnees + f, attente + "anciens/" + f));
            }
        } else {
            QVERIFY(QFile::rename(attente + "nouveaux/" + f, donnees + f));
        }
    }
    // Appends to what commencer wrote, one JSON array per line. The line break is a separate
    // literal because "\n" is not an escape inside a raw string. An "annulation" line after
    // "extraite" is what turns the resume into an undo.
    QFile journal(attente + "journal");
    QVERIFY(journal.open(QIODevice::Append));
    journal.write(R"(["extraite",["a.txt","sous/b.txt","c.txt","nouveau/d.txt"],["nouveau"],[]])" "\n");
    if (annulation)
        journal.write(R"(["annulation"])" "\n");
    // Closing flushes the buffer; reprendre reads the file by its path and would otherwise miss
    // these lines.
    journal.close();

    // A second object from the same path plays the next start of the program: it has to rebuild
    // the situation from the journal and the files found, without knowing how many steps were
    // done.
    const noyau::RestaurationEnBloc::IssueReprise issue = noyau::RestaurationEnBloc(plateforme::resoudre(donnees.toStdString())).reprendre();
    QCOMPARE(issue.archive, QString("archive.zip"));
    QCOMPARE(issue.reprise, annulation ? noyau::RestaurationEnBloc::Reprise::Annulee : noyau::RestaurationEnBloc::Reprise::Terminee);
    QCOMPARE(arbre(donnees), annulation ? ancien : nouveau);
    // Unlike after a normal extraction, where the journal waits for oublier, resuming clears the
    // waiting folder itself, so the next call finds nothing to do.
    QVERIFY(!QFileInfo::exists(attente));
    // Rien de plus à reprendre ensuite.
    QCOMPARE(noyau::RestaurationEnBloc(plateforme::resoudre(donnees.toStdString())).reprendre().reprise,
             noyau::RestaurationEnBloc::Reprise::Aucune);
}

// Une sauvegarde tuée laisse son archive temporaire (et celle de libzip qui l'écrivait) : la sauvegarde
// suivante du même nom les efface ; les autres fichiers voisins restent.
void TestZip::temporairesDUneSauvegardeTuee()
{
    QTemporaryDir temp;
    const QString donnees = temp.path() + "/donnees";
    ecrireOctets(donnees + "/a.txt", "a");
    const QString archive = temp.path() + "/sauvegarde.zip";
    // Three shapes of leftover: the fixed suffix, that suffix plus six more characters, and six
    // characters directly after the archive name.
    const QStringList restes{archive + ".ondrel-sauvegarde", archive + ".ondrel-sauvegarde.Ab12Cd", archive + ".Xy12Zw"};
    // Close to those shapes but to be kept: "backup" also has six characters, "-copie" does not
    // follow a dot, and the last belongs to another archive.
    QStringList voisins{archive + ".backup", archive + ".ondrel-sauvegarde-copie", temp.path() + "/autre.zip.ondrel-sauvegarde"};
    for (const QString& chemin : restes + voisins)
        ecrireOctets(chemin, octets(5000, 1));
    // Added after the loop so that it is not filled with plain bytes: compresser would then find
    // an unreadable archive in its way and fail. It also has a six-character ending, so the name
    // alone cannot decide its fate.
    voisins << archive + ".copie1";
    // Archive inachevée de libzip (en-tête local, pas de fin) ; une copie complète du même nom reste.
    ecrireOctets(archive + ".Xy12Zw", QByteArray("PK\x03\x04", 4) + octets(5000, 2));
    // Must be finished before the backup under test starts, since the cleaning done by that backup
    // is what it has to survive.
    TZipFile complete;
    QVERIFY(compresser(complete, archive + ".copie1", donnees + "/*.*"));
    TZipFile zip;
    zip.Options = TZipFile::RecurseFlag | TZipFile::NouvelleArchiveFlag;
    QVERIFY(compresser(zip, archive, donnees + "/*.*"));
    for (const QString& chemin : restes)
        QVERIFY2(!QFileInfo::exists(chemin), qPrintable(chemin));
    for (const QString& chemin : voisins)
        QVERIFY2(QFileInfo::exists(chemin), qPrintable(chemin));
    QCOMPARE(zip.FichiersTraites, 1);
    // The size reported is that of the finished archive on disk, not of the data read.
    QCOMPARE(zip.Octets, QFileInfo(archive).size());
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because a class with Q_OBJECT defined in a source file needs its generated code in the same
// unit.
QTEST_GUILESS_MAIN(TestZip)
#include "TestZip.moc"
