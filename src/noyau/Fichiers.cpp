/*
 * File helpers that carry Qt strings to the platform layer as UTF-8 and bring its answers back.
 * The existence and read-only tests share one attribute query, and the atomic write relies on both
 * path resolution and the read-only test.
 */
#include "Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QSaveFile>

namespace noyau {

QString resoudre(const QString& chemin)
{
    const std::filesystem::path reel = plateforme::resoudre(chemin.toStdString());
    return QString::fromStdString(reel.string());
}

bool fichierExiste(const QString& chemin)
{
    const std::uint32_t a = plateforme::attributs(chemin.toStdString());
    // The invalid value is ruled out first, because its bits cannot be read as flags.
    return a != plateforme::AttributsInvalides && !(a & plateforme::AttributDossier);
}

bool dossierExiste(const QString& chemin)
{
    const std::uint32_t a = plateforme::attributs(chemin.toStdString());
    return a != plateforme::AttributsInvalides && (a & plateforme::AttributDossier);
}

bool enLectureSeule(const QString& chemin)
{
    const std::uint32_t attributs = plateforme::attributs(chemin.toStdString());
    // A missing path is not read-only, so a new file can still be created.
    return attributs != plateforme::AttributsInvalides && (attributs & plateforme::AttributLectureSeule);
}

bool ecrireAtomique(const QString& chemin, const QByteArray& contenu)
{
    const QString reel = resoudre(chemin);
    // Le renommage passerait outre la lecture seule : on la respecte comme Windows.
    if (enLectureSeule(chemin))
        return false;
    // QSaveFile writes to a temporary file, and the old content stays in place until commit()
    // succeeds.
    QSaveFile fichier(reel);
    if (!fichier.open(QIODevice::WriteOnly))
        return false;
    if (fichier.write(contenu) != contenu.size()) {
        fichier.cancelWriting();
        return false;
    }
    return fichier.commit();
}

QString depuisPageDeCode(const QByteArray& octets)
{
    // The size is passed explicitly, so a zero byte does not cut the text short.
    return QString::fromStdString(plateforme::versUtf8(std::string_view(octets.constData(), octets.size())));
}

QByteArray versPageDeCode(const QString& texte)
{
    const std::string octets = plateforme::depuisUtf8(texte.toStdString());
    return QByteArray(octets.data(), static_cast<qsizetype>(octets.size()));
}

}  // namespace noyau
