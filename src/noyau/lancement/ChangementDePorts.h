// Changement des ports des serveurs dans leurs fichiers : modèle de configuration du serveur
// web, fichier de port du serveur d'impression pour l'application, configuration du serveur
// d'impression, et adresse de l'application.
#pragma once

#include "noyau/lancement/PortsOccupes.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace noyau {

struct ChangementDePorts {
    QString cheminModele;                // modèle de configuration du serveur web
    QString cheminFichierPort;           // fichier de port du serveur d'impression
    QString cheminConfigurationTomcat;   // configuration du serveur d'impression
    // 0 : l'ancien port enregistré n'en était pas un ; il ne se trouve alors nulle part.
    quint16 ancienPortWeb = 0;
    quint16 nouveauPortWeb = 0;
    quint16 ancienPortTomcat = 0;
    quint16 nouveauPortTomcat = 0;
};

// Remplace la première occurrence de `motif` suivi du nombre entier `ancien` (aucun chiffre
// juste après) par `motif` suivi de `nouveau` ; `sansCasse` : le motif est cherché sans tenir
// compte de la casse. Un nombre vide ne se trouve jamais.
QByteArray remplacerPremier(const QByteArray& texte, const QByteArray& motif, const QByteArray& ancien, const QByteArray& nouveau,
                            bool sansCasse);

// Remplace chaque occurrence du nombre entier `ancien` (pas de chiffre juste avant ni juste après).
QByteArray remplacerChaqueNombre(const QByteArray& texte, const QByteArray& ancien, const QByteArray& nouveau);

// Texte d'un fichier vu comme une liste de lignes : découpé en CR LF, CR ou LF, chaque ligne
// suivie de CR LF.
QByteArray enLignesCrLf(const QByteArray& contenu);

// Applique le changement : lit les deux fichiers à modifier et calcule tout d'abord ; un fichier
// illisible ou une cible impossible à écrire arrête tout avant la moindre écriture (Erreur).
// Écrit ensuite chaque fichier d'un seul coup. Rend l'adresse de l'application avec le nouveau port.
QString changerPorts(const ChangementDePorts& changement, const QString& adresse);

struct Reglages;

// Refus des textes saisis pour les ports, avant toute écriture : le texte à montrer, vide quand
// les deux sont des ports (1 à 65535, chiffres seuls).
QString refusDesPortsSaisis(const QString& portWeb, const QString& portImpression);

// Les ports des réglages (PortServeurApache, PortServeurTomcat) écrits dans les fichiers des
// serveurs, les anciens étant ceux du dernier enregistrement ; un nouveau port déjà pris est nommé
// avant tout changement et l'utilisateur choisit de poursuivre. Rend la nouvelle adresse de
// l'application, rien s'il renonce.
std::optional<QString> changerPortsDesServeurs(const Reglages& reglages, const Confirmer& confirmer);

}  // namespace noyau
