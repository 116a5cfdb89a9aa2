// Vérification des mises à jour au démarrage du tableau de bord : le premier des deux serveurs qui
// donne URLMAJ.INI, puis le fichier de description et la liste des fichiers, le tout borné dans le
// temps ; une version plus récente que celle installée est annoncée. Signée, la publication doit
// aussi tenir (liste de cette publication, pas expirée, plus récente) : sinon rien n'est annoncé.
#pragma once

#include <QDateTime>
#include <QString>

namespace noyau {

class MiseAJourEnLigne;
struct Reglages;

// Ce que la vérification annonce.
struct AnnonceMiseAJour {
    bool serveurJoint = false;  // un serveur a donné URLMAJ.INI
    bool disponible = false;    // une version plus récente que la version installée est publiée
    QString version;            // AFaire.maj/Version de la liste (« 0 » sans version)
    QString nom;                // AFaireDebut.maj/Denomination (« Aucune  information » sans elle)
    QString versionInstallee;   // VERSION/VersionInstallee relue ; vide si la liste n'a pas été lue
    QString raison;             // pourquoi rien n'a pu être lu (fichier manquant, refusé, trop grand...)
};

// Base d'adresse rendue quand aucun serveur ne donne URLMAJ.INI.
inline const QString PasDeResultat = QStringLiteral("Pas de resultat");

// Le premier des serveurs de mise à jour des réglages qui donne URLMAJ.INI ; « Pas de resultat »
// si aucun ne le donne.
QString TrouverServeurMAJ(MiseAJourEnLigne& service, const Reglages& reglages);

// La vérification entière, bornée par les limites du démarrage du service ; les fichiers reçus sont
// effacés (avec leurs signatures). Relit VERSION/VersionInstallee dans `reglages`. `maintenant` :
// date UTC à laquelle l'expiration d'une publication signée est jugée.
AnnonceMiseAJour VerifierMAJAuDemarrage(MiseAJourEnLigne& service, Reglages& reglages, const QDateTime& maintenant);

// Efface ce que la vérification a pu laisser dans le dossier de l'application (une vérification
// interrompue au milieu d'un fichier).
void EffacerFichiersDeLaVerification();

}  // namespace noyau
