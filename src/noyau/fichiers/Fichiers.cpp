/*
 * Wraps the platform layer for Qt callers: paths and texts go in as UTF-8 and come back as QString
 * or QByteArray. Existence and read-only tests read the attributes of the path. Whole-file writes
 * resolve the path first, then replace the target in one step. Temporary names and their cleanup
 * share one pattern, so both must change together.
 */
#include "noyau/fichiers/Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

namespace noyau {

QString resoudre(const QString& chemin)
{
    const std::filesystem::path reel = plateforme::resoudre(chemin.toStdString());
    return QString::fromStdString(reel.string());
}

bool fichierExiste(const QString& chemin)
{
    // The invalid marker is ruled out first, so that its bits are not read as attributes.
    const std::uint32_t a = plateforme::attributs(chemin.toStdString());
    return a != plateforme::AttributsInvalides && !(a & plateforme::AttributDossier);
}

bool dossierExiste(const QString& chemin)
{
    const std::uint32_t a = plateforme::attributs(chemin.toStdString());
    return a != plateforme::AttributsInvalides && (a & plateforme::AttributDossier);
}

bool enLectureSeule(const QString& chemin)
{
    // A missing file counts as writable, which lets ecrireAtomique create new files.
    const std::uint32_t attributs = plateforme::attributs(chemin.toStdString());
    return attributs != plateforme::AttributsInvalides && (attributs & plateforme::AttributLectureSeule);
}

bool ecrireAtomique(const QString& chemin, const QByteArray& contenu)
{
    const QString reel = resoudre(chemin);
    // Le renommage passerait outre la lecture seule : on la respecte comme Windows.
    if (enLectureSeule(chemin))
        return false;
    QSaveFile fichier(reel);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    if (fichier.write(contenu) != contenu.size()) {
        fichier.cancelWriting();
        return false;
    }
    // The target is replaced only here; an earlier return leaves it untouched.
    return fichier.commit();
}

QString nomTemporaire()
{
    // Zero padding keeps sixteen hexadecimal digits, as the cleanup expects: 255 gives
    // ".ondrel-00000000000000ff.tmp".
    return QStringLiteral(".ondrel-%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

void effacerTemporaires(const QString& dossier, bool sousDossiers)
{
    static const QRegularExpression temporaire(QStringLiteral("^\\.ondrel-[0-9a-f]{16}\\.tmp$"));
    // The Hidden filter is needed because names starting with a dot are hidden on Unix.
    QDirIterator it(resoudre(dossier), {QStringLiteral(".ondrel-*.tmp")}, QDir::Files | QDir::Hidden | QDir::System,
                    sousDossiers ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        // The wildcard is looser than the real names: ".ondrel-notes.tmp" passes it but is kept by
        // this stricter test.
        if (temporaire.match(it.fileName()).hasMatch())
            QFile::remove(it.filePath());
    }
}

QString depuisPageDeCode(const QByteArray& octets)
{
    return QString::fromStdString(plateforme::versUtf8(std::string_view(octets.constData(), octets.size())));
}

QByteArray versPageDeCode(const QString& texte)
{
    const std::string octets = plateforme::depuisUtf8(texte.toStdString());
    return QByteArray(octets.data(), static_cast<qsizetype>(octets.size()));
}

}  // namespace noyau
