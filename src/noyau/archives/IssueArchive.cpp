/*
 * Turns the outcome of a backup or a restore into an announcement: a type of box and a French
 * text. annonceSauvegarde and annonceRestauration choose the sentence from issue.code and complete
 * it with the file, count or size of the issue. reprendreRestauration and oublierRestauration work
 * on the data folder through RestaurationEnBloc, and the first then announces what came of an
 * interrupted restore. The sentences tell users what state their data is in, so a new result code
 * must be placed where the promise made about the files is true for it.
 */
#include "noyau/archives/IssueArchive.h"

#include "noyau/archives/DynaZip.h"
#include "noyau/archives/RestaurationEnBloc.h"
#include "noyau/commun/Services.h"
#include "noyau/commun/UniteDeTaille.h"

#include "plateforme/Plateforme.h"

#include <QDir>

namespace noyau {

namespace {

// Native separators may turn '/' into '\', so the tests for a final slash below are made on the
// raw path and not on this text.
QString guillemets(const QString& texte) { return QStringLiteral("« ") + QDir::toNativeSeparators(texte) + QStringLiteral(" »"); }

// Only 1 is singular; zero gives "0 fichiers".
QString fichiers(int nombre)
{
    return nombre == 1 ? QStringLiteral("1 fichier") : QStringLiteral("%1 fichiers").arg(nombre);
}


}  // namespace

AnnonceArchive annonceSauvegarde(const IssueArchive& issue)
{
    // This flag silences the announcement whatever the code. The code Annulee without the flag
    // still gets its own sentence below.
    if (issue.annulee)
        return {};
    if (issue.code == TDynaZip::Reussie) {
        return {true, TypeBoite::Information, QStringLiteral("Sauvegarde terminée : ") + fichiers(issue.fichiers) +
                                          QStringLiteral(" dans l'archive ") + guillemets(issue.archive) +
                                          QStringLiteral(" (") + texteTaille(static_cast<quint64>(issue.octets)) +
                                          QStringLiteral(").")};
    }
    // Completes most of the failure texts, hence the leading space. What it promises depends on
    // archiveExistait, which must tell whether an archive was there before the backup.
    const QString intacte = issue.archiveExistait ? QStringLiteral(" L'archive précédente est intacte.")
                                                  : QStringLiteral(" Aucune archive n'a été écrite.");
    QString texte;
    switch (issue.code) {
    case TDynaZip::DisquePlein:
        texte = QStringLiteral("Sauvegarde impossible : disque plein.") + intacte;
        break;
    case TDynaZip::AccesRefuse:
        texte = QStringLiteral("Sauvegarde impossible : l'archive ") + guillemets(issue.archive) +
                QStringLiteral(" n'a pas pu être écrite : accès refusé (droits insuffisants ou support protégé en "
                               "écriture).") + intacte;
        break;
    case TDynaZip::LectureImpossible:
        // A final slash marks a folder. The sentence already says that no backup was made, so
        // intacte is not added.
        texte = (issue.fichier.endsWith(QLatin1Char('/')) ? QStringLiteral("Le dossier ") : QStringLiteral("Le fichier ")) +
                guillemets(issue.fichier) + QStringLiteral(" n'a pas pu être lu : la sauvegarde n'a pas été faite.");
        break;
    case TDynaZip::VerificationEchouee:
        texte = QStringLiteral("Sauvegarde impossible : relue après l'écriture, l'archive ne correspond pas aux données "
                               "(support défectueux ?).") + intacte;
        break;
    case TDynaZip::RienAFaire:
        texte = QStringLiteral("Sauvegarde impossible : il n'y a aucun fichier à sauvegarder.") + intacte;
        break;
    case TDynaZip::Annulee:
        texte = QStringLiteral("Sauvegarde interrompue.") + intacte;
        break;
    // Catches EcritureImpossible and the codes without a sentence of their own; the text names
    // only the archive, so it holds whatever the cause.
    default:
        texte = QStringLiteral("Sauvegarde impossible : l'archive ") + guillemets(issue.archive) +
                QStringLiteral(" n'a pas pu être écrite.") + intacte;
        break;
    }
    return {true, TypeBoite::Erreur, texte};
}

namespace {

// Handles success first, then the two codes that can leave old and new files mixed, and last the
// failures that left the data as it was. This order matters, because the common ending says that
// no file was modified.
QString texteRestauration(const IssueArchive& issue)
{
    if (issue.code == TDynaZip::Reussie) {
        // Stays empty when all the folder dates were put back. One folder gives "1 dossier", three
        // give "3 dossiers". The restore still counts as successful.
        const QString dates = issue.datesNonPosees == 0
                                  ? QString()
                                  : QStringLiteral(" La date de %1 dossier%2 n'a pas pu être remise : leur contenu est restauré.")
                                        .arg(issue.datesNonPosees)
                                        .arg(issue.datesNonPosees == 1 ? QString() : QStringLiteral("s"));
        return QStringLiteral("Restauration terminée : ") + fichiers(issue.fichiers) +
               (issue.fichiers == 1 ? QStringLiteral(" restauré") : QStringLiteral(" restaurés")) +
               QStringLiteral(" depuis l'archive ") + guillemets(issue.archive) + QStringLiteral(".") + dates;
    }
    // Returns before the common ending, which would be false here. Unlike RestaurationInachevee,
    // the next start may complete the restore and not only undo it, so the user is asked to leave
    // the files alone.
    if (issue.code == TDynaZip::RestaurationArretee) {
        // Le journal dit encore « tout est extrait » : le démarrage suivant achève, ou défait s'il ne peut.
        return QStringLiteral("Restauration inachevée : le fichier ") + guillemets(issue.fichier) +
               QStringLiteral(" n'a pas pu être remplacé, puis le journal de la restauration n'a pas pu être écrit : rien "
                              "n'a été remis. Vos données mêlent pour l'instant anciens et nouveaux fichiers ; ne les "
                              "modifiez pas. Redémarrez le tableau de bord quand le disque sera de nouveau accessible : il "
                              "achèvera la restauration ou, s'il ne le peut pas, remettra les données d'avant, et vous dira "
                              "ce qu'il a fait.");
    }
    // Covers two situations told apart by issue.fichier: with a file, this restore failed partway;
    // without one, it never began because an earlier restore is still unfinished.
    if (issue.code == TDynaZip::RestaurationInachevee) {
        // Le journal reste : le démarrage suivant reprend le retour en arrière (reprendreRestauration).
        const QString suite = QStringLiteral(
            "Fermez les programmes qui pourraient les utiliser, puis redémarrez le tableau de bord : il remettra les données "
            "d'avant la restauration et vous dira s'il y est parvenu.");
        // Sans fichier en cause : celle-ci n'a pas commencé, une précédente reste inachevée.
        if (issue.fichier.isEmpty())
            return QStringLiteral("Restauration impossible : une restauration précédente est restée inachevée et vos données "
                                  "mêlent encore anciens et nouveaux fichiers. Aucun fichier n'a été modifié. ") +
                   suite;
        // The file named is the one whose replacement failed, not those that could not be put back
        // afterwards.
        return QStringLiteral("Restauration inachevée : le fichier ") + guillemets(issue.fichier) +
               QStringLiteral(" n'a pas pu être remplacé (il est peut-être ouvert dans un autre programme), puis des "
                              "fichiers déjà remplacés n'ont pas pu être remis. Vos données mêlent pour l'instant anciens et "
                              "nouveaux fichiers. ") +
               suite;
    }
    // Added to the text of each code that gets this far. A code that can leave files changed must
    // return above this line.
    const QString rien = QStringLiteral(" Aucun fichier n'a été modifié.");
    // Holds a clause with no capital and no full stop, since it is placed between "Restauration
    // annulée : " and the final point.
    QString raison;
    switch (issue.code) {
    case TDynaZip::DonneesCorrompues:
        raison = QStringLiteral("l'archive est endommagée (fichier ") + guillemets(issue.fichier) + QStringLiteral(")");
        break;
    case TDynaZip::ArchiveIllisible:
        raison = QStringLiteral("l'archive ") + guillemets(issue.archive) +
                 QStringLiteral(" n'est pas une archive zip lisible (absente, tronquée ou endommagée)");
        break;
    // Here issue.fichier is the entry at fault, the one that controlerArchive names when data
    // overlap or leave the archive.
    case TDynaZip::ArchiveDangereuse:
        raison = QStringLiteral("l'archive est endommagée ou malveillante : ses entrées se chevauchent ou sortent de "
                                "l'archive (fichier ") + guillemets(issue.fichier) + QStringLiteral(")");
        break;
    case TDynaZip::EntreeRefusee:
        raison = QStringLiteral("l'archive contient une entrée refusée (") + guillemets(issue.fichier) +
                 QStringLiteral(" : chemin hors du dossier des données, lien, fichier chiffré ou compression inconnue)");
        break;
    // For this code issue.octets is the space needed, whereas after a successful backup it is the
    // size given for the archive.
    case TDynaZip::EspaceInsuffisant:
        raison = QStringLiteral("il n'y a pas assez de place sur le disque (") +
                 texteTaille(static_cast<quint64>(issue.octets)) + QStringLiteral(" nécessaires)");
        break;
    case TDynaZip::DisquePlein:
        raison = QStringLiteral("disque plein");
        break;
    // The final slash again marks a folder, which could not be created; chopped(1) removes the
    // slash, so "images/" is shown as "images".
    case TDynaZip::AccesRefuse:
        raison = (issue.fichier.endsWith(QLatin1Char('/'))
                      ? QStringLiteral("le dossier ") + guillemets(issue.fichier.chopped(1)) +
                            QStringLiteral(" n'a pas pu être créé")
                      : QStringLiteral("le fichier ") + guillemets(issue.fichier) +
                            QStringLiteral(" n'a pas pu être écrit")) +
                 QStringLiteral(" : accès refusé (droits insuffisants ou support protégé en écriture)");
        break;
    case TDynaZip::RemplacementImpossible:
        // Un dossier de l'archive que la mise en place n'a pu créer : nommé sans sa barre finale.
        raison = issue.fichier.endsWith(QLatin1Char('/'))
                     ? QStringLiteral("le dossier ") + guillemets(issue.fichier.chopped(1)) +
                           QStringLiteral(" n'a pas pu être créé")
                     : QStringLiteral("le fichier ") + guillemets(issue.fichier) +
                           QStringLiteral(" n'a pas pu être remplacé (il est peut-être ouvert dans un autre programme)");
        break;
    case TDynaZip::LectureImpossible:
        raison = QStringLiteral("l'archive ") + guillemets(issue.archive) + QStringLiteral(" n'a pas pu être lue");
        break;
    case TDynaZip::Annulee:
        raison = QStringLiteral("interrompue");
        break;
    // Inserted as it stands, so whoever fills issue.raison must supply a clause without a full
    // stop, as ControleArchive does.
    case TDynaZip::ArchiveRefusee:
        raison = issue.raison;
        break;
    // Three cases, in this order: no file known, a folder that could not be created, a file that
    // could not be written. The empty test comes first so that no empty name is quoted.
    default:
        raison = issue.fichier.isEmpty()                 ? QStringLiteral("les fichiers n'ont pas pu être écrits")
                 : issue.fichier.endsWith(QLatin1Char('/')) ? QStringLiteral("le dossier ") +
                                                                guillemets(issue.fichier.chopped(1)) +
                                                                QStringLiteral(" n'a pas pu être créé")
                                                          : QStringLiteral("le fichier ") + guillemets(issue.fichier) +
                                                                QStringLiteral(" n'a pas pu être écrit");
        break;
    }
    // With DisquePlein the result reads "Restauration annulée : disque plein. Aucun fichier n'a
    // été modifié."
    return QStringLiteral("Restauration annulée : ") + raison + QStringLiteral(".") + rien;
}

}  // namespace

// An issue with annulee set gives an empty announcement, as for a backup. Otherwise only Reussie
// is shown as information; the other codes, Annulee included, are shown as errors.
AnnonceArchive annonceRestauration(const IssueArchive& issue)
{
    if (issue.annulee)
        return {};
    return {true, issue.code == TDynaZip::Reussie ? TypeBoite::Information : TypeBoite::Erreur, texteRestauration(issue)};
}

// Resolves the folder in the same way as reprendreRestauration, so that both act on the same
// restore. Nothing is returned, so the caller learns nothing about the outcome.
void oublierRestauration(const QString& dossierDonnees)
{
    RestaurationEnBloc(plateforme::resoudre(dossierDonnees.toStdString())).oublier();
}

// Not a mere query: reprendre() does the work on the data folder, and the switch then only words
// its result. The returned announcement should therefore be shown, as it tells the user what was
// done.
AnnonceArchive reprendreRestauration(const QString& dossierDonnees)
{
    RestaurationEnBloc bloc(plateforme::resoudre(dossierDonnees.toStdString()));
    const RestaurationEnBloc::IssueReprise issue = bloc.reprendre();
    const QString archive = guillemets(issue.archive);
    switch (issue.reprise) {
    // Nothing was pending: the empty announcement is the same as the one for an issue with annulee
    // set.
    case RestaurationEnBloc::Reprise::Aucune:
        return {};
    // The restore was already complete and only its announcement was missing; with Terminee, by
    // contrast, the work has just been finished by this call.
    case RestaurationEnBloc::Reprise::Finie:
        return {true, TypeBoite::Information,
              QStringLiteral("La restauration de l'archive ") + archive +
                  QStringLiteral(" est terminée : les données sont celles de l'archive. Le tableau de bord a été arrêté "
                                 "avant d'avoir pu vous le dire.")};
    case RestaurationEnBloc::Reprise::Terminee:
        return {true, TypeBoite::Information,
              QStringLiteral("Une restauration de l'archive ") + archive +
                  QStringLiteral(" a été interrompue après l'extraction de tous ses fichiers. Elle vient d'être terminée : "
                                 "les données sont maintenant celles de l'archive.")};
    // Information and not an error, because the data is whole again, in its state from before the
    // restore.
    case RestaurationEnBloc::Reprise::Annulee:
        return {true, TypeBoite::Information,
              QStringLiteral("Une restauration de l'archive ") + archive +
                  QStringLiteral(" a été interrompue avant d'être complète. Elle a été annulée : les données sont restées "
                                 "celles d'avant la restauration.")};
    // The only outcome shown as an error. The text gives issue.attente, the folder holding the
    // files that could not be put back, so that folder must still exist when the user reads it.
    case RestaurationEnBloc::Reprise::Impossible:
        return {true, TypeBoite::Erreur,
              QStringLiteral("Une restauration de l'archive ") + archive +
                  QStringLiteral(" a été interrompue et n'a pu être ni terminée ni annulée. Les fichiers qui n'ont pu être "
                                 "remis sont dans le dossier ") +
                  guillemets(issue.attente) + QStringLiteral(". Contactez le support technique du logiciel.")};
    }
    // Reached only for a value that no case handles; such a value is announced like Aucune, with
    // nothing to show.
    return {};
}

}  // namespace noyau
