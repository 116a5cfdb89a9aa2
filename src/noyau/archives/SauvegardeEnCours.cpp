#include "noyau/archives/SauvegardeEnCours.h"

#include "noyau/archives/ZipFile.h"
#include "noyau/commun/Services.h"

#include <QFile>

namespace noyau {

namespace {

QString note() { return dossierApplication() + QStringLiteral("sauvegarde.en-cours"); }

}  // namespace

SauvegardeEnCours::SauvegardeEnCours(const QString& archive)
{
    // Sans note (dossier de l'application en lecture seule), la sauvegarde se fait quand même : seul
    // le ménage après un arrêt brutal manquera.
    QFile fichier(note());
    if (fichier.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fichier.write(archive.toUtf8());
}

SauvegardeEnCours::~SauvegardeEnCours() { QFile::remove(note()); }

void SauvegardeEnCours::effacerTemporairesLaisses()
{
    QFile fichier(note());
    if (!fichier.open(QIODevice::ReadOnly))
        return;
    const QString archive = QString::fromUtf8(fichier.readAll());
    fichier.close();
    if (!archive.isEmpty())
        TZipFile::EffacerTemporaires(archive);
    QFile::remove(note());
}

}  // namespace noyau
