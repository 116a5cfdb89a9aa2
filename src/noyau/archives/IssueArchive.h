// Ce que l'utilisateur apprend d'une sauvegarde, d'une restauration, ou d'une restauration
// interrompue reprise au démarrage : le type et le texte français de la boîte que la fenêtre montre.
#pragma once

#include "noyau/commun/Services.h"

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

// Ce qu'il faut dire d'une commande d'archive : rien, ou une boîte de ce type avec ce texte (la
// fenêtre la montre).
struct AnnonceArchive {
    bool aDire = false;
    TypeBoite type = TypeBoite::Information;
    QString texte;
};

AnnonceArchive annonceSauvegarde(const IssueArchive& issue);
AnnonceArchive annonceRestauration(const IssueArchive& issue);
// Une fois l'issue dite, le journal d'une restauration terminée dans le dossier de données (chemin
// complet) disparaît ; jusque-là, il la fait dire au démarrage suivant.
void oublierRestauration(const QString& dossierDonnees);

// Termine ou annule une restauration que l'arrêt du programme a laissée en route dans le dossier de
// données (chemin complet) ; ce qu'il faut dire à l'utilisateur de laquelle des deux.
AnnonceArchive reprendreRestauration(const QString& dossierDonnees);

}  // namespace noyau
