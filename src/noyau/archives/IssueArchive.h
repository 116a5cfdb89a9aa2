// Ce que l'utilisateur apprend d'une sauvegarde, d'une restauration, ou d'une restauration
// interrompue reprise au démarrage : une boîte du service de dialogues, en français.
#pragma once

#include <QString>
#include <QtGlobal>

namespace noyau {

// Issue d'une commande d'archive, remplie par CompresserDossier et DecompresserArchive.
struct IssueArchive {
    bool annulee = true;  // dialogue de fichier annulé (ou commande non lancée) : rien à dire
    int code = 0;         // TDynaZip::Resultat
    QString archive;      // archive choisie
    QString fichier;      // fichier ou entrée en cause d'un échec
    int fichiers = 0;     // fichiers archivés ou restaurés
    qint64 octets = 0;    // taille de l'archive écrite ; place demandée par une restauration
    bool archiveExistait = false;  // sauvegarde : une archive de ce nom était déjà là
    QString raison;       // archive refusée : l'entrée et la règle qu'elle enfreint, ou pourquoi
    int datesNonPosees = 0;  // restauration réussie : dates de dossiers qui n'ont pu être posées
};

void annoncerSauvegarde(const IssueArchive& issue);
// Une fois l'issue dite, le journal d'une restauration terminée dans le dossier de données (chemin
// complet) disparaît ; jusque-là, il la fait dire au démarrage suivant.
void annoncerRestauration(const IssueArchive& issue, const QString& dossierDonnees);

// Termine ou annule une restauration que l'arrêt du programme a laissée en route dans le dossier de
// données (chemin complet), et dit à l'utilisateur laquelle des deux.
void reprendreRestauration(const QString& dossierDonnees);

}  // namespace noyau
