/*
 * Loads Qt's own French texts once per process, trying two folders in order and keeping the first
 * that loads.
 */
#include "TraductionQt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace interface {

bool installerTraductionQt()
{
    // Une seule traduction pour tout le processus, vivante jusqu'à sa fin.
    static QTranslator* traduction = nullptr;
    if (traduction)
        return true;
    // The application object must already exist: it owns the translator and gives the second
    // folder's path.
    auto* candidate = new QTranslator(QCoreApplication::instance());
    const QLocale francais(QLocale::French, QLocale::France);
    const QString dossiers[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString& dossier : dossiers) {
        if (candidate->load(francais, QStringLiteral("qtbase"), QStringLiteral("_"), dossier)) {
            QCoreApplication::installTranslator(candidate);
            // Recorded only after a successful load, so a call that found nothing can be repeated
            // later.
            traduction = candidate;
            return true;
        }
    }
    delete candidate;
    return false;
}

}  // namespace interface
