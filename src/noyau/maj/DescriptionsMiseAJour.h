// Lecture des fichiers publiés par les serveurs de mise à jour : URLMAJ.INI, fichier de
// description et liste des fichiers FICHIERS.INI, avec leurs valeurs par défaut.
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace noyau {

// [SERVEUR] Lien de URLMAJ.INI : adresse de base du serveur de fichiers (vide par défaut).
QString lireLienServeur(const QString& cheminUrlMaj);

// Une liste telle que l'enregistrement de publication la décrit : Taille et Sha256 à côté de Nom.
struct ListePubliee {
    QString taille;  // vide par défaut
    QString sha256;  // vide par défaut
};

// Noms des trois fichiers que désigne le fichier de description (vides par défaut), et
// l'enregistrement de publication signé avec lui : [PUBLICATION] Version et Expire, Taille et
// Sha256 des deux listes.
struct DescriptionMaj {
    QString logiciel;  // [LOGICIEL] Nom
    QString fichiers;  // [FICHIERS] Nom
    QString dossiers;  // [DOSSIERS] Nom
    bool publication = false;  // la section [PUBLICATION] existe
    QString version;           // [PUBLICATION] Version
    QString expire;            // [PUBLICATION] Expire : date et heure ISO 8601 en UTC
    ListePubliee listeFichiers;
    ListePubliee listeDossiers;
};
DescriptionMaj lireDescriptionMaj(const QString& chemin);

// Une section de la liste des fichiers, valeurs coupées à 255 caractères sauf le nom,
// gardé entier pour qu'un nom trop long soit refusé plutôt que changé.
struct SectionFichiers {
    QString nom;
    bool offerte = false;  // VersionMini (vide par défaut) ne dépasse pas la clé de version
    // Lues seulement pour une section offerte.
    QString denomination;  // vide par défaut
    QString destination;   // vide par défaut
    QString version;       // vide par défaut
    QString taille;        // vide par défaut : aucune taille
    QString obligatoire;   // « 1 » par défaut
    QString sha256;        // vide par défaut : pas d'empreinte à vérifier
};

// Au-delà, la liste est refusée entière. La liste est lue une fois (coût proportionnel à sa
// taille) ; ces bornes, larges pour 10 000 entrées avec empreinte, gardent la mémoire et la
// fenêtre de téléchargement raisonnables devant une liste démesurée.
inline constexpr qint64 TailleMaxListeFichiers = 3 * 1024 * 1024;
inline constexpr int SectionsMaxListeFichiers = 10000;

struct ListeFichiers {
    QList<SectionFichiers> sections;  // dans l'ordre du fichier, doublons compris
    QString refus;                    // raison du refus de la liste entière ; vide si elle est lue
};
// Sections de la liste (une section en double se lit comme la première de son nom) ; une liste
// absente n'a pas de section.
ListeFichiers lireListeFichiers(const QString& chemin, const QString& cleDeVersion);

// Version qu'apporte la liste des fichiers : [AFaire.maj] Version, coupée à 255 caractères ;
// `defaut` si la clé manque.
QString versionDeLaListe(const QString& cheminFichiers, const QString& defaut = QString());

// Taille annoncée d'un fichier, en octets : entier décimal sans signe de 18 chiffres au plus,
// blancs autour admis ; rien sinon. La seule règle de lecture d'une taille.
std::optional<qint64> lireTaille(const QString& texte);

}  // namespace noyau
