// Aides des tests d'installation des mises à jour : dossier d'application temporaire dans une
// racine de lecteur surveillée, arbres décrits par des listes, lignes des comptes rendus.
#pragma once

#include <vector>

#include <QFile>

#include "Doublures.h"
#include "noyau/installation/AttenteSuppression.h"
#include "noyau/installation/RapportInstallation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// Texte INI écrit avec des « | » pour les fins de ligne CR LF.
QByteArray ini(const QString& texte);

// Arbre décrit par une liste : « a/ » dossier, « a » fichier (contenu : son nom), « a=texte »
// fichier de contenu donné, « !a » ou « !a/ » en lecture seule (posé après la création de tout).
void creerArbre(const QString& base, const QStringList& elements);

// Tous les éléments sous `base`, dossiers terminés par « / », avec le contenu des fichiers.
QStringList instantane(const QString& base);

// Lignes d'un compte rendu enregistré : chacune terminée par CR LF, la dernière comprise.
QStringList lignesDuFichier(const QString& chemin);

// Expression rationnelle d'une heure écrite dans un compte rendu.
extern const QString MotifHeure;

// Compare des lignes à un modèle où « %A » est le dossier de l'application et « %H » une heure.
void comparerLignes(const QStringList& obtenues, const QStringList& modele, const QString& A);

// Les textes avec « %A » remplacé par le dossier de l'application.
QStringList avecA(QStringList textes, const QString& A);

// Lignes des comptes rendus et textes des boîtes de l'installation.
inline const QString Demarrage = QStringLiteral("-> Démarrage de l'installation des mises à jour.");
inline const QString FinDossiers = QStringLiteral("-> Fin du traitement sur les dossiers et les suppressions de fichiers.");
inline const QString EnregistrementDossiers =
    QStringLiteral("-> Enregistrement du fichier \"dossiers.log\" contenant le compte rendu sur le traitement des dossiers.");
inline const QString DemarrageCopie = QStringLiteral("-> Démarrage de la procédure de copie des mises à jour.");
inline const QString Effacement = QStringLiteral("-> Effacement des fichiers de configuration des mises à jour.");
inline const QString FinInstallation = QStringLiteral("-> Fin du traitement des mises à jour");
inline const QString EnregistrementInstallation =
    QStringLiteral("-> Enregistrement du fichier \"installation.log\" contenant le compte rendu de l'installation.");
inline const QString Tirets(82, u'-');
inline const QString InstallationDetectee = QStringLiteral(
    "L'installation de mises à jour supplémentaires a été détectée. Ces fichiers vont maintenant être installés.");

inline const QString EchecDossiers = QStringLiteral(
    "Une erreur est survenue lors de la tentative de modification de dossiers/suppression de fichiers. La mise à jour a échouée!");
inline const QString EchecFichiers =
    QStringLiteral("Une erreur est survenue lors de la tentative de modification de fichiers. La mise à jour a échouée!");

QString echecCopie(const QString& nom);

// Extraction réelle, celle de l'installation (tout ou rien).
bool extraireReellement(const QString& archive, const QString& destination, QString& raison);

// Les lignes d'une décompression, heure comprise (%H).
QStringList lignesDecompression(bool reussie);

// Compte rendu et attente qui notent ce que les routines leur demandent, sans fenêtre.
class RapportFactice : public noyau::RapportInstallation {
public:
    void afficher() override;
    void masquer() override;
    void repeindre() override;
    void definirTitre(const QString& texte) override;
    QString titre() const override;
    void definirDetail(const QString& texte) override;
    QString detail() const override;
    void ajouterLigne(const QString& ligne) override;
    // Montré par le service de dialogues des tests, qui note les boîtes.
    void signalerErreur(const QString& texte) override;
    QStringList lignes() const override;

    bool visible = false;
    int affichages = 0;
    int repeints = 0;
    QStringList lignesRepeintes;  // dernière ligne à chaque repeint
    QStringList repeintes;        // compte rendu au dernier repeint

private:
    QString m_titre = QStringLiteral("Mise à jour");
    QString m_detail = QStringLiteral("Mise à jour...");
    QStringList m_lignes{QString()};
};

class AttenteFactice : public noyau::AttenteSuppression {
public:
    void montrer(const QString& element) override;
    void masquer() override;

    QStringList montres;
    bool visible = false;
};

// Base des tests d'installation : une racine de lecteur temporaire avec le dossier de l'application
// « app/ » (et son « Download/ ») et, à côté, des éléments que rien ne doit toucher ; doublures des
// services refaites pour chaque fonction de test.
class EnvironnementInstallation {
protected:
    void preparerInstallation();  // dans init()
    void libererInstallation();   // dans cleanup() : vérifie d'abord que rien hors de l'application n'a bougé

    QString racine() const { return m_racine->path() + u'/'; }
    QString A() const;
    QString telechargement() const { return A() + QStringLiteral("Download/"); }

    // Hors du dossier de l'application : ce que les entrées refusées visent.
    QStringList exterieur() const;

    // Fichier qui ne peut être supprimé (attribut immuable du système de fichiers).
    void rendreImmuable(const QString& chemin);

    // Archive zip de cet arbre, faite par zip dans le dossier de téléchargement.
    QString creerZip(const QString& nom, const QStringList& contenu);

    std::unique_ptr<QTemporaryDir> m_racine;
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;

private:
    QStringList m_immuables;
    std::vector<std::unique_ptr<QFile>> m_ouverts;  // fichiers tenus ouverts (Windows)
    QStringList m_exterieur;  // ce qui est hors du dossier de l'application, au départ
};
