/*
 * Vets an update archive, tests it and unpacks it. The vetting, refusArchiveDeMiseAJour, reads
 * entry names and declared sizes without decompressing anything and returns a refusal text, or an
 * empty string. The test and the extraction both run the same zip engine through regler, differing
 * by one option, and turn its error code into a sentence with raisonDeLEchec. Extraction does not
 * call the vetting itself, so a caller that wants the name, link and size rules applied must call
 * it first.
 */
#include "noyau/installation/ArchiveMiseAJour.h"

#include "noyau/archives/RestaurationEnBloc.h"
#include "noyau/archives/UnzipFile.h"
#include "noyau/fichiers/CheminDansDossier.h"
#include "noyau/fichiers/CheminUtf8.h"
#include "noyau/fichiers/DossierReel.h"
#include "noyau/fichiers/Fichiers.h"
#include "noyau/fichiers/NomDeFichierSimple.h"
#include "noyau/fichiers/Profil.h"
#include "plateforme/Plateforme.h"

#include <QRegularExpression>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace noyau {

namespace {

// Raison pour laquelle le nom d'une entrée serait écrit ailleurs ou autrement sous Windows, ou vide.
QString refusNomEntree(const QString& nom)
{
    // Windows takes either slash as a separator, so "a/b\c" is judged as the three names a, b and
    // c.
    static const QRegularExpression separateurs(QStringLiteral("[\\\\/]"));
    for (const QString& composante : nom.split(separateurs, Qt::SkipEmptyParts)) {
        // Dot components are not file names; whether they climb out of the folder depends on the
        // whole path, which is judged after the loop.
        if (composante == QLatin1String(".") || composante == QLatin1String(".."))
            continue;
        const QString refus = refusComposanteWindows(composante);
        if (!refus.isEmpty())
            return refus;
    }
    // The split drops empty parts, so a leading separator went unseen in the loop and has to be
    // tested on the full name.
    if (nom.startsWith(u'/') || nom.startsWith(u'\\') || !resteDansLeDossier(nom, true))
        return QStringLiteral("chemin qui sort du dossier de destination");
    return QString();
}

// Ce qu'un échec du moteur zip dit de l'archive ou de sa mise en place.
QString raisonDeLEchec(const TUnzipFile& unzip)
{
    const QString enCause = texteCourt(unzip.FichierEnCause);
    switch (unzip.ErrorCode) {
    case TDynaZip::EntreeRefusee:
        return unzip.Raison;
    case TDynaZip::ArchiveIllisible:
        return QStringLiteral("l'archive est illisible (absente, tronquée ou qui n'est pas une archive zip)");
    case TDynaZip::DonneesCorrompues:
        return QStringLiteral("l'entrée \"%1\" de l'archive est abîmée (contrôle CRC ou données compressées invalides)").arg(enCause);
    case TDynaZip::LectureImpossible:
        return QStringLiteral("l'entrée \"%1\" de l'archive n'a pas pu être lue").arg(enCause);
    case TDynaZip::ArchiveDangereuse:
        return QStringLiteral("les données de l'entrée \"%1\" chevauchent celles d'une autre ou sortent de l'archive").arg(enCause);
    case TDynaZip::DisquePlein:
    case TDynaZip::EspaceInsuffisant:
        return QStringLiteral("disque plein");
    case TDynaZip::RemplacementImpossible:
        return QStringLiteral("le fichier \"%1\" n'a pas pu être remplacé, il est peut-être ouvert dans un autre programme").arg(enCause);
    case TDynaZip::RestaurationInachevee:
        return QStringLiteral("la mise en place n'a pu être ni finie ni défaite (fichier \"%1\"), elle sera reprise au prochain "
                              "démarrage").arg(enCause);
    default:
        return QStringLiteral("le fichier \"%1\" n'a pas pu être écrit").arg(enCause);
    }
}

// Moteur réglé pour une archive de mise à jour : tout, sous-dossiers compris, fichiers remplacés.
void regler(TUnzipFile& unzip, const QString& archive, const QString& destination, TUnzipFile::TUnzipOptions options)
{
    unzip.lpszZipFile.SetText(archive);
    unzip.lpszDestination.SetText(destination);
    unzip.lpszFileSpec.SetText(QStringLiteral("*.*"));
    // The options are assigned whole, not added to earlier ones: the mode passed in is the sole
    // difference between a test run and a real extraction.
    unzip.Options = TUnzipFile::OverWriteFlag | TUnzipFile::RecurseFlag | options;
}

}  // namespace

QString archiveAbimee(const QString& archive, const QString& destination)
{
    TUnzipFile unzip;
    regler(unzip, archive, destination, TUnzipFile::ControleSeulFlag);
    return unzip.Execute(TUnzipFile::Extraire) ? QString() : raisonDeLEchec(unzip);
}

bool ExtraireArchiveDeMiseAJour(const QString& archive, const QString& destination, QString& raison,
                                const std::function<void(int)>& avancer)
{
    TUnzipFile unzip;
    regler(unzip, archive, destination, TUnzipFile::ToutOuRienFlag);
    // No percentage equals -1, so a first report of 0 gets through; reports of 0, 0, 1, 1 then
    // call avancer twice, with 0 and 1.
    int dernier = -1;
    if (avancer)
        unzip.OnMajorCallback = [&](const QString&, int pourcentage, bool&) {
            // Le texte change à chaque fichier, le pourcentage au plus cent fois.
            if (pourcentage != dernier)
                avancer(dernier = pourcentage);
        };
    if (!unzip.Execute(TUnzipFile::Extraire)) {
        // Written on failure only; after a success the caller's text keeps whatever it held.
        raison = raisonDeLEchec(unzip);
        return false;
    }
    // Mise en place finie : le journal du dossier d'attente n'a plus rien à reprendre.
    RestaurationEnBloc(plateforme::resoudre(destination.toStdString())).oublier();
    return true;
}

QString refusArchiveDeMiseAJour(const QString& archive, const QString& dossierApplication, const QString& destination,
                                const QString& limite)
{
    // A blank limit keeps this default.
    qint64 maximum = TailleDecompresseeParDefaut;
    if (!limite.trimmed().isEmpty()) {
        bool ok = false;
        maximum = limite.trimmed().toLongLong(&ok);
        // The conversion also fails on a number too large for 64 bits. Zero is accepted, and then
        // the first entry declaring any content is refused.
        if (!ok || maximum < 0)
            return QStringLiteral("la valeur \"%1\" de %2 n'est pas un nombre d'octets").arg(texteCourt(limite), CleTailleDecompresseeMax);
    }
    int erreur = 0;
    // zip_discard closes the archive without writing to it, on every return path; unique_ptr does
    // not call it when the opening failed.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> za(
        zip_open(plateforme::cheminBibliotheque(cheminUtf8(resoudre(archive).toStdString())).c_str(), ZIP_RDONLY, &erreur), &zip_discard);
    // Illisible : l'extraction échouera et le dira, l'archive restant pour un nouvel essai.
    if (!za)
        return QString();
    // Chaque dossier des entrées n'est suivi qu'une fois.
    DossiersReels dossiers(dossierApplication);
    // Tested before any entry, since every entry folder below is built under the destination.
    if (!dossiers.contient(destination))
        return refusParUnLien(destination);

    const auto refus = [](const QString& nom, const QString& regle) {
        return QStringLiteral("l'entrée \"%1\" de l'archive est refusée : %2").arg(texteCourt(nom), regle);
    };
    qint64 total = 0;
    const zip_int64_t nombre = zip_get_num_entries(za.get(), 0);
    for (zip_uint64_t index = 0; index < zip_uint64_t(nombre); ++index) {
        zip_stat_t etat;
        if (zip_stat_index(za.get(), index, 0, &etat) < 0 || !(etat.valid & ZIP_STAT_NAME))
            return QString();
        const QString nom = QString::fromUtf8(etat.name);
        const QString regle = refusNomEntree(nom);
        if (!regle.isEmpty())
            return refus(nom, regle);
        QString relatif = nom;
        relatif.replace(u'/', u'\\');
        // Finds the parent folder. For "a\b\c.txt" the last separator is at 3, giving "a\b". A
        // folder entry such as "a\b\" ends with one, so the search starts at size - 2 and gives
        // "a"; otherwise the folder would be taken as its own parent.
        const qsizetype barre = relatif.lastIndexOf(u'\\', relatif.endsWith(u'\\') ? relatif.size() - 2 : -1);
        const QString dossier = destination + QLatin1Char('\\') + (barre < 0 ? QString() : relatif.left(barre));
        if (!dossiers.contient(dossier))
            return refus(nom, QStringLiteral("son dossier passe par un lien symbolique ou une jonction qui mène hors du "
                                             "dossier de l'application"));
        // The size is whatever the archive declares, up to 64 unsigned bits. Capped at 2^50 before
        // the conversion, a huge value cannot turn negative and lower the total.
        if (etat.valid & ZIP_STAT_SIZE)
            total += qint64(std::min<zip_uint64_t>(etat.size, zip_uint64_t(1) << 50));
        // Checked after each addition, so the message names the entry that crosses the limit. With
        // a limit of 1000, entries of 600 and 400 pass and a further one of 1 is refused.
        if (total > maximum)
            return refus(nom, QStringLiteral("l'archive décompressée dépasserait %1 octets (%2 de la liste, %3 par défaut)")
                                  .arg(maximum)
                                  .arg(QLatin1String(CleTailleDecompresseeMax))
                                  .arg(TailleDecompresseeParDefaut));
    }
    return QString();
}

}  // namespace noyau
