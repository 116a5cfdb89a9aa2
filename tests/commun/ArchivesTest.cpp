/*
 * Gives archive tests what they compare and run: a folder turned into a sorted map, repeatable
 * bytes, and outside programs launched with their input and output captured. The launch function
 * is the base of the Python check and branches to a separate route when the tests run under Wine.
 * On that route paths are translated, and input, output and exit code travel through files in a
 * temporary folder. The compressor is driven directly instead, as an object the caller supplies.
 */
#include "ArchivesTest.h"

#include "FichiersTest.h"
#include "noyau/archives/ZipFile.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#ifdef Q_OS_WIN
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QThread>
#include <windows.h>
#endif

Arbre arbre(const QString& dossier)
{
    Arbre resultat;
    // Hidden and System entries must be asked for, otherwise dot files would be missing from the
    // comparison without any sign of it.
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relatif = QDir(dossier).relativeFilePath(it.filePath());
        // The final slash keeps an empty folder visible in the map and distinct from an empty
        // file: "a/" against "a", both with empty contents.
        if (it.fileInfo().isDir())
            resultat[relatif + "/"] = {};
        else
            resultat[relatif] = lireOctets(it.filePath());
    }
    return resultat;
}

QByteArray octets(int taille, quint32 graine)
{
    QByteArray resultat(taille, Qt::Uninitialized);
    for (char& c : resultat) {
        // A linear congruential generator that relies on quint32 wrapping modulo 2^32. With seed 0
        // the first state is 1013904223, whose top byte is 60.
        graine = graine * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly (the
        // lowest byte every 256 steps), which would make the contents compressible.
        c = static_cast<char>(graine >> 24);
    }
    return resultat;
}

#ifdef Q_OS_WIN
namespace {

// Chemins d'un système à l'autre par les fonctions de Wine (le résultat est alloué sur le tas du processus).
QString cheminUnix(const QString& chemin)
{
    using Conversion = char* (*)(const wchar_t*);
    // Looked up once and kept. Outside Wine the symbol does not exist, the pointer stays null and
    // the path comes back unchanged.
    static const auto convertir = reinterpret_cast<Conversion>(QLibrary::resolve(QStringLiteral("kernel32"), "wine_get_unix_file_name"));
    char* unix = convertir ? convertir(QDir::toNativeSeparators(chemin).toStdWString().c_str()) : nullptr;
    if (!unix)
        return chemin;
    // The text is copied into a QString before the block it came from is freed.
    const QString resultat = QString::fromUtf8(unix);
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return resultat;
}

QString cheminWindows(const QString& chemin)
{
    using Conversion = wchar_t* (*)(const char*);
    static const auto convertir = reinterpret_cast<Conversion>(QLibrary::resolve(QStringLiteral("kernel32"), "wine_get_dos_file_name"));
    wchar_t* windows = convertir ? convertir(chemin.toUtf8().constData()) : nullptr;
    if (!windows)
        return chemin;
    const QString resultat = QString::fromWCharArray(windows);
    ::HeapFree(::GetProcessHeap(), 0, windows);
    return resultat;
}

bool estCheminWindows(const QString& texte)
{
    // The size test comes first because it protects the three indexes. "C:/x" passes, while "C:",
    // "C:x" and "-q" do not.
    return texte.size() > 2 && texte[0].isLetter() && texte[1] == u':' && (texte[2] == u'/' || texte[2] == u'\\');
}

// Sous Wine, un programme Linux démarre, mais Wine rend la main aussitôt, sans son code de sortie,
// et le programme attend des chemins Unix : /bin/sh le lance avec les chemins convertis, ses
// entrée et sortie dans des fichiers, et écrit son code dans un fichier qu'on attend.
int lancerSousWine(const QString& programme, const QStringList& arguments, const QString& dossier, const QByteArray& entree,
                   QByteArray* sortie)
{
    // Holds the files exchanged with the program, and is deleted with them when the function
    // returns.
    QTemporaryDir echange;
    ecrireOctets(echange.filePath(QStringLiteral("entree")), entree);
    // After the script, "sh" becomes $0, the working folder $1 and the exchange folder $2. Once
    // "shift 2" has run, "$@" is the program and its arguments, with their spaces intact. The code
    // is written under a temporary name and then renamed, so the waiting loop cannot find the file
    // before its contents are complete.
    QStringList argumentsUnix{QStringLiteral("-c"),
                              QStringLiteral("cd \"$1\" || exit; e=$2; shift 2; export PATH=/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8; "
                                             "\"$@\" < \"$e/entree\" > \"$e/sortie\"; echo $? > \"$e/code.tmp\"; mv \"$e/code.tmp\" \"$e/code\""),
                              QStringLiteral("sh"), dossier.isEmpty() ? QStringLiteral(".") : cheminUnix(dossier),
                              cheminUnix(echange.path()), programme};
    // Only an argument that starts as a drive path is translated; options and relative names pass
    // as they are.
    for (const QString& argument : arguments)
        argumentsUnix << (estCheminWindows(argument) ? cheminUnix(argument) : argument);
    if (!QProcess::startDetached(cheminWindows(QStringLiteral("/bin/sh")), argumentsUnix, dossier))
        return -1;
    const QString code = echange.filePath(QStringLiteral("code"));
    QDeadlineTimer limite(std::chrono::minutes(10));
    while (!QFileInfo::exists(code) && !limite.hasExpired())
        QThread::msleep(2);
    if (sortie)
        *sortie = lireOuAbsent(echange.filePath(QStringLiteral("sortie")));
    bool lu = false;
    // If the file is not there, lireOuAbsent gives "<absent>", which is not a number: lu stays
    // false and the result is -1.
    const int resultat = QString::fromLatin1(lireOuAbsent(code)).trimmed().toInt(&lu);
    return lu ? resultat : -1;
}

}  // namespace
#endif

int lancer(const QString& programme, const QStringList& arguments, const QString& dossier, const QByteArray& entree,
           QByteArray* sortie)
{
#ifdef Q_OS_WIN
    if (sousWine())
        return lancerSousWine(programme, arguments, dossier, entree, sortie);
#endif
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("LANG", "C.UTF-8");
    environnement.insert("LC_ALL", "C.UTF-8");
    processus.setProcessEnvironment(environnement);
    processus.setWorkingDirectory(dossier);
    processus.start(programme, arguments);
    processus.write(entree);
    // Closing the input lets a program that reads to the end of it finish; without this the
    // unlimited wait below could last forever.
    processus.closeWriteChannel();
    processus.waitForFinished(-1);
    if (sortie)
        *sortie = processus.readAllStandardOutput();
    return processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
}

bool compresser(noyau::TZipFile& zip, const QString& archive, const QString& liste)
{
    zip.lpszZipFile.SetText(archive);
    zip.lpszItemList.SetText(liste);
    // Options set by the caller are kept, but the sub-options below are replaced on each call.
    if (!zip.Options)
        zip.Options = noyau::TZipFile::RecurseFlag;
    zip.wZipSubOptions = noyau::TZipFile::ZSO_RELATIVEPATH;
    return zip.Execute(noyau::TZipFile::Ajouter);
}

namespace {

// testzip gives None when all entries are sound, so "mauvais" is then null in the JSON. Bit 0x800
// is the ZIP flag for a UTF-8 name. A comment that is not UTF-8 raises an exception, hence a
// non-zero exit code and an empty object for the caller.
constexpr char scriptControler[] = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({'mauvais': z.testzip(), 'noms': z.namelist(),
                      'commentaire': z.comment.decode('utf-8'),
                      'utf8': [i.filename for i in z.infolist() if i.flag_bits & 0x800]}))
)";

}  // namespace

QJsonObject controlePython(const QString& archive)
{
    QByteArray sortie;
    if (lancer("python3", {"-c", scriptControler, archive}, {}, {}, &sortie) != 0)
        return {};
    return QJsonDocument::fromJson(sortie).object();
}

// A value that is not an array gives an empty list. Sorting lets tests compare names without
// depending on their order in the archive.
QStringList enListe(const QJsonValue& valeur)
{
    QStringList resultat;
    for (const QJsonValue& v : valeur.toArray())
        resultat << v.toString();
    resultat.sort();
    return resultat;
}
