#include "ArchivesTest.h"

#include "FichiersTest.h"
#include "noyau/ZipFile.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

Arbre arbre(const QString& dossier)
{
    Arbre resultat;
    QDirIterator it(dossier, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relatif = QDir(dossier).relativeFilePath(it.filePath());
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
        graine = graine * 1664525u + 1013904223u;
        c = static_cast<char>(graine >> 24);
    }
    return resultat;
}

int lancer(const QString& programme, const QStringList& arguments, const QString& dossier, const QByteArray& entree,
           QByteArray* sortie)
{
    QProcess processus;
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert("LANG", "C.UTF-8");
    environnement.insert("LC_ALL", "C.UTF-8");
    processus.setProcessEnvironment(environnement);
    processus.setWorkingDirectory(dossier);
    processus.start(programme, arguments);
    processus.write(entree);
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
    if (!zip.Options)
        zip.Options = noyau::TZipFile::RecurseFlag;
    zip.wZipSubOptions = noyau::TZipFile::ZSO_RELATIVEPATH;
    return zip.Execute(noyau::TZipFile::Ajouter);
}

namespace {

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

QStringList enListe(const QJsonValue& valeur)
{
    QStringList resultat;
    for (const QJsonValue& v : valeur.toArray())
        resultat << v.toString();
    resultat.sort();
    return resultat;
}
