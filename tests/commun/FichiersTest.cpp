/*
 * Reads, writes and copies files for the tests, reporting a failed read through the returned bytes
 * and a failed write through the running test.
 */
#include "FichiersTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

QByteArray lireOctets(const QString& chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
}

QByteArray lireOuAbsent(const QString& chemin)
{
    QFile fichier(chemin);
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray("<absent>");
}

void ecrireOctets(const QString& chemin, const QByteArray& octets)
{
    // Opening a file for writing does not create its parent folders.
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile fichier(chemin);
    QVERIFY2(fichier.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(chemin));
    QCOMPARE(fichier.write(octets), octets.size());
}

bool copierDossier(const QString& source, const QString& cible)
{
    QDir().mkpath(cible);
    for (const QFileInfo& info : QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString destination = cible + QLatin1Char('/') + info.fileName();
        // QFile::copy refuses to overwrite, so an existing target file stops the copy, leaving
        // what was already copied.
        if (info.isDir() ? !copierDossier(info.filePath(), destination) : !QFile::copy(info.filePath(), destination))
            return false;
    }
    return true;
}
