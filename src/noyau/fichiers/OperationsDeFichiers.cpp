#include "noyau/fichiers/OperationsDeFichiers.h"

#include "noyau/fichiers/Fichiers.h"

#include "plateforme/Plateforme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace noyau {

namespace {

constexpr qint64 TailleBloc = 1024 * 1024;

qsizetype dernierSeparateur(const QString& chemin)
{
    return qMax(chemin.lastIndexOf(u'\\'), chemin.lastIndexOf(u'/'));
}

// Vrai si réussie ; un fichier encore tenu par un autre programme est nommé dans `raison`.
bool reussie(plateforme::Issue issue, const QString& chemin, QString* raison)
{
    if (issue == plateforme::Issue::TenuAilleurs && raison)
        *raison = texteFichierTenu(chemin);
    return issue == plateforme::Issue::Reussie;
}

}  // namespace

QString texteFichierTenu(const QString& chemin)
{
    // Chemin lisible : « C:\ondrel\\lanceur.pdf » (destination vide) devient « C:\ondrel\lanceur.pdf » ;
    // le début d'un chemin réseau (« \\serveur ») reste.
    static const QRegularExpression separateurs(QStringLiteral("(?<=[^\\\\/])([\\\\/])[\\\\/]+"));
    QString lisible = chemin;
    lisible.replace(separateurs, QStringLiteral("\\1"));
    return QStringLiteral("Le fichier \"") + lisible + QStringLiteral("\" est utilisé par un autre programme : fermez-le puis réessayez.");
}

bool supprimerFichier(const QString& chemin, QString* raison)
{
    return !enLectureSeule(chemin) && reussie(plateforme::supprimer(plateforme::resoudre(chemin.toStdString())), chemin, raison);
}

bool creerDossier(const QString& chemin) { return QDir().mkdir(resoudre(chemin)); }

bool renommerDossier(const QString& ancien, const QString& nouveau, QString* raison)
{
    QString cible = nouveau;
    while (cible.size() > 1 && (cible.endsWith(u'\\') || cible.endsWith(u'/')))
        cible.chop(1);
    const QString reelAncien = resoudre(ancien);
    // La résolution trouve aussi un nom pris sans tenir compte de la casse, comme Windows.
    const QFileInfo prise(resoudre(cible));
    if ((prise.exists() || prise.isSymLink()) && !(prise == QFileInfo(reelAncien)))
        return false;
    // Le nouveau nom est gardé tel qu'il est écrit, dans le dossier parent réel.
    const qsizetype coupure = dernierSeparateur(cible);
    const QString reelNouveau =
        coupure < 0 ? cible : resoudre(cible.left(coupure)) + QDir::separator() + cible.mid(coupure + 1);
    return reussie(plateforme::renommer(QFileInfo(reelAncien).filesystemAbsoluteFilePath(),
                                        QFileInfo(reelNouveau).filesystemAbsoluteFilePath(), false),
                   ancien, raison);
}

bool copierFichier(const QString& source, const QString& cible, SuiteCopie* suite, const std::filesystem::path* reel)
{
    QString* raison = suite ? &suite->raison : nullptr;
    // Une seule recherche de la cible : encore absente, elle fait lire tout son dossier.
    const std::filesystem::path cheminReel = reel ? *reel : plateforme::resoudre(cible.toStdString());
    const std::uint32_t a = plateforme::attributsReels(cheminReel);
    if (a != plateforme::AttributsInvalides && (a & (plateforme::AttributLectureSeule | plateforme::AttributDossier)))
        return false;
    QFile entree(resoudre(source));
    if (!entree.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo reelle(cheminReel);
    // Copie écrite à côté, sans forcer l'écriture sur disque à chaque fichier (comme l'extraction).
    QFile temporaire(reelle.absolutePath() + QLatin1Char('/') + nomTemporaire());
    if (!temporaire.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const auto abandonner = [&] {
        temporaire.remove();
        return false;
    };
    while (!entree.atEnd()) {
        const QByteArray bloc = entree.read(TailleBloc);
        if (bloc.isEmpty() || temporaire.write(bloc) != bloc.size())
            return abandonner();
    }
    // Un script remplacé reste exécutable : la cible garde ses permissions, une nouvelle prend celles de la source.
    temporaire.setPermissions(reelle.exists() ? reelle.permissions() : entree.permissions());
    temporaire.close();
    if (temporaire.error() != QFileDevice::NoError)
        return abandonner();
    const std::filesystem::path copie = temporaire.filesystemFileName();
    const std::filesystem::path reelleCible = reelle.filesystemAbsoluteFilePath();
    if (!plateforme::estImageEnCours(reelleCible))
        return reussie(plateforme::renommer(copie, reelleCible, true), cible, raison) || abandonner();
    // Le module en cours est renommé (Windows le permet), puis la copie prend son nom aussitôt,
    // écrite d'avance : entre les deux renommages, rien d'autre.
    std::filesystem::path ancien = reelleCible;
    ancien += SuffixeAncien;
    if (!reussie(plateforme::renommer(reelleCible, ancien, true), cible, raison))
        return abandonner();
    if (!reussie(plateforme::renommer(copie, reelleCible, false), cible, raison)) {
        plateforme::renommer(ancien, reelleCible, false);
        return abandonner();
    }
    if (suite)
        suite->programmeEnCours = true;
    return true;
}

bool effacerDossier(const QString& chemin) { return plateforme::effacerDossier(chemin.toStdString()); }

}  // namespace noyau
