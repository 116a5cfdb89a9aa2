// Fichier de profil (INI) lu et écrit avec les règles des fonctions de profil de Windows.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace noyau {

struct EcritureProfil {
    QString section;
    QString cle;
    QString valeur;
};

class Profil {
public:
    // `chemin` : chemin joint à la manière de Windows, résolu par la plateforme.
    explicit Profil(const QString& chemin);

    // Valeur d'une clé ; `defaut` (sans ses blancs finaux) si la clé, la section ou le fichier manque.
    // Le texte n'est pas coupé : à l'appelant de le couper à 255 caractères s'il le garde court.
    QString lire(const QString& section, const QString& cle, const QString& defaut) const;

    // Écrit une clé (remplacement en place, ajout en fin de section ou de fichier).
    // Écriture atomique ; faux si le fichier ne peut être écrit (il reste alors intact).
    bool ecrire(const QString& section, const QString& cle, const QString& valeur);
    // Plusieurs clés, appliquées dans l'ordre, en une seule réécriture du fichier : toutes ou
    // aucune (une écriture impossible ou refusée laisse le fichier tel qu'il était).
    bool ecrire(const QList<EcritureProfil>& ecritures);

    // Noms des sections dans l'ordre du fichier, doublons compris.
    QStringList sections() const;

    // Noms des clés d'une section, dans l'ordre du fichier.
    QStringList cles(const QString& section) const;

    const QString& chemin() const { return m_chemin; }

private:
    QString m_chemin;
};

// Fichier de profil lu une seule fois : mêmes réponses que `Profil` sur le contenu du moment de
// la lecture, mais chaque lecture ensuite se fait sans relire ni reparcourir le fichier. Pour les
// listes lues clé par clé, dont le coût croissait sinon avec le carré du nombre d'entrées.
class ProfilLu {
public:
    // Fichier absent ou illisible : aucune section, chaque lecture rend le défaut.
    explicit ProfilLu(const QString& chemin);

    QString lire(const QString& section, const QString& cle, const QString& defaut) const;
    const QStringList& sections() const { return m_sections; }
    QStringList cles(const QString& section) const;

private:
    struct Section {
        QStringList cles;                 // toutes les clés, dans l'ordre du fichier
        QHash<QString, QString> valeurs;  // nom replié → valeur de la première clé de ce nom
    };
    QStringList m_sections;
    QList<Section> m_premieres;          // première section de chaque nom
    QHash<QString, qsizetype> m_parNom;  // nom replié → rang dans m_premieres
};

// Coupe un texte court à 255 caractères.
QString texteCourt(const QString& texte);

}  // namespace noyau
