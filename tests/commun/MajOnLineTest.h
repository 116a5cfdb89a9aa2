// Base des tests du composant de mise à jour (TMajOnLine) et de ses fenêtres : dossier de
// l'application temporaire, doublures des services, vrai serveur HTTP sur 127.0.0.1 qui publie
// la description et les listes. Lie interface : réservée aux tests de fenêtres.
#pragma once

#include "Doublures.h"
#include "ServeurHttpTest.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QTreeWidget;
class TForm_Download;
class TForm_Log;
class TMajOnLine;

// Agit dans une fenêtre modale dès qu'elle s'affiche, puis la ferme si l'action ne l'a pas fait.
void pendantLAffichage(QWidget* fenetre, std::function<void()> action = {});

// Une section de FICHIERS.INI.
QByteArray section(const QByteArray& nom, const QList<QPair<QByteArray, QByteArray>>& cles);

// Entrée ordinaire, obligatoire, vers htdocs.
QByteArray entree(const QByteArray& nom, int taille, const QByteArray& plus = QByteArray());

inline const QByteArray DescriptionStandard =
    "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n[DOSSIERS]\r\nNom=DOSSIERS.INI\r\n";

// Statuts de l'historique et messages que plusieurs tests attendent.
inline const QString Ok = QStringLiteral("Téléchargement = Ok");
inline const QString Erreur = QStringLiteral("Téléchargement = Erreur");
inline const QString MessageTermine = QStringLiteral(
    "La procédure de recherche de mise à jour pour votre logiciel est terminée. Aucune mise à jour n'est disponible...    ");
inline const QString MessageInjoignable =
    QStringLiteral("Impossible de contacter le serveur de mise à jour. Vérifier votre connexion Internet.");
inline const QString MessagePatience = QStringLiteral(
    "En fonction de votre connexion internet, l'affichage de la progression peut se figer quelques secondes! Veuillez patienter "
    "jusqu'à l'affichage du message de fin de téléchargement.");
inline const QString MessageFin = QStringLiteral(
    "Le téléchargement est terminé. Le logiciel va se fermer automatiquement. Réexécuter le afin d'appliquer les mises à jour...");

// Dossier de l'application « app/ » dans un dossier temporaire (ce qui est à côté ne doit pas
// bouger), doublures des services et serveur refaits pour chaque fonction de test ; le composant
// et ses fenêtres sont construits au premier usage.
class EnvironnementMajOnLine {
protected:
    void preparerMajOnLine();  // dans init()
    void libererMajOnLine();   // dans cleanup()

    // Dossier de l'application, terminé par « / ».
    QString A() const;
    QString telechargements() const { return A() + QStringLiteral("Download/"); }
    // Adresse de URLMAJ.INI et adresse des fichiers qu'il désigne.
    QString base() const { return m_serveur->adresse(QStringLiteral("/maj")); }
    QString lien() const { return m_serveur->adresse(QStringLiteral("/fichiers")); }

    // URLMAJ.INI, la description, le fichier du logiciel, les dossiers et cette liste des fichiers.
    void publier(const QByteArray& liste, const QByteArray& description = DescriptionStandard);

    // Le composant, réglé pour le serveur de test, et son propriétaire.
    TMajOnLine* composant();
    // Détruit le composant (et enregistre l'historique si la fenêtre a été ouverte).
    void detruireComposant();

    TForm_Download* download();
    TForm_Log* log();
    QTreeWidget* liste();
    QPushButton* bouton(const char* nom);
    QString texte(const char* nom);
    const QList<QStringList>& historique();

    // Lignes de la liste : « texte|version|taille|status|coché ».
    QStringList lignesListe();
    // Entrées du composant, « * » pour les cochées.
    QStringList nomsDesEntrees();

    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<HorlogeVirtuelle> m_horloge;
    std::unique_ptr<DialoguesScriptes> m_dialogues;
    std::unique_ptr<ShellFactice> m_shell;
    std::unique_ptr<ServeurHttpTest> m_serveur;
    std::unique_ptr<QWidget> m_proprietaire;
    TMajOnLine* m_maj = nullptr;  // possédé par m_proprietaire
};
