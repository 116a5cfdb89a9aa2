// Journal d'une installation de mises à jour : les étapes faites, notées sur disque,
// pour qu'une installation arrêtée en route (plantage, coupure, clé retirée) reprenne où elle en était.
#pragma once

#include "noyau/installation/RapportInstallation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace noyau {

// Le fichier « installation.journal » du dossier de téléchargement, en UTF-8 : une ligne par
// enregistrement, chacune un tableau JSON compact terminé par LF.
//   ["listes","<empreinte>"]         en tête : SHA-256 (hexadécimal) du contenu des listes
//   ["etape","D3",["ligne",...]]     opération n° 3 de la liste des dossiers faite, avec ses lignes
//                                    du compte rendu ; « F2 » : entrée n° 2 de la liste des fichiers
//   ["valide"]                       tout ce qui précède est sur le disque (étapes et ce qu'elles ont écrit)
//   ["echec"]                        l'installation s'est arrêtée sur un échec qu'elle a rapporté
//   ["version"]                      la version installée est enregistrée : reste le ménage
// Une étape est écrite dès qu'elle est faite, sans vider le volume : il ne l'est qu'à une
// validation, et « valide », « echec » et « version » ne sont écrites qu'après. Les validations ne
// dépendent pas du nombre d'entrées : avant et après chaque opération sur les dossiers, après le
// remplacement du programme en cours, une fois toutes les copies faites (avant la version). Une
// étape notée après la dernière de ces trois peut ne pas être sur le disque après une coupure, ni ce
// qu'elle a copié : elle est refaite (copie ou extraction, qui se refont telles quelles), et le
// fichier téléchargé qu'elle installe n'est effacé qu'une fois validée.
// Ce que laisse un arrêt, et ce qu'en fait le démarrage suivant :
//   - pendant les copies : étapes notées non validées, fichiers téléchargés tous là ; tout ce qui
//     suit la dernière validation est refait depuis eux ;
//   - pendant le vidage du volume, avant la ligne « valide » : de même, tout est refait ;
//   - la ligne « valide » écrite, fichiers téléchargés pas encore tous effacés : les étapes sont
//     faites, la reprise efface ce qui reste de leurs fichiers et enregistre la version ;
//   - « version » écrite : reste le ménage des listes.
// L'empreinte lie le journal à ces listes-là : un journal d'une autre mise à jour est écarté, et
// les mêmes listes reprises retrouvent leurs étapes. Une dernière ligne coupée par un arrêt pendant
// son écriture est ignorée (l'étape n'est pas comptée comme faite).
class JournalInstallation {
public:
    enum class Etat {
        AFaire,      // à faire normalement
        Faite,       // déjà faite : sautée, ses lignes redonnées au compte rendu
        AReprendre,  // celle qui tournait à l'arrêt, ou notée mais pas validée : à refaire en tenant
                     // pour fait ce qui l'est déjà
    };

    // Lit le journal du dossier de téléchargement `dossier` (chemin complet terminé par un séparateur).
    explicit JournalInstallation(const QString& dossier);

    static bool present(const QString& dossier);

    // Début d'une installation des listes `listes` du dossier : reprend le journal s'il est celui de
    // ces listes, sinon en commence un neuf. Lève Erreur si le journal ne peut être écrit.
    void commencer(const QStringList& listes);

    // État d'une étape ; appelé pour chaque étape, dans l'ordre de l'installation.
    Etat etat(const QString& etape);
    // Redonne au compte rendu les lignes d'une étape faite.
    void redonner(const QString& etape, RapportInstallation& rapport) const;

    // Note une étape réussie : une ligne ajoutée au journal, vidée sur le disque à la validation
    // suivante. `aEffacer` (facultatif) : le fichier téléchargé qu'elle a installé, effacé une fois
    // validée. Lève Erreur si l'écriture échoue.
    void noterEtape(const QString& etape, const QStringList& lignes, const QString& aEffacer = QString());
    // Vide sur le disque tout ce qui a été écrit jusqu'ici, puis note la validation : avant et
    // après une opération sur les dossiers, après le remplacement du programme en cours, avant
    // l'enregistrement de la version. Rien s'il n'y a pas d'étape en attente. Lève Erreur.
    void valider();
    // La fin sur un échec, ou la version enregistrée : validées d'abord, puis écrites sur le disque
    // avant le retour. Lèvent Erreur si l'écriture échoue.
    void noterEchec();
    void noterVersion();

    bool versionEnregistree() const { return m_versionEnregistree; }

    // L'installation est finie : le journal disparaît.
    void supprimer();

private:
    void lire();
    void ajouterDurablement(const QByteArray& ligne);
    [[noreturn]] void echecDEcriture() const;

    const QString m_dossier;
    const QString m_chemin;
    QString m_empreinte;
    QList<QByteArray> m_lignesValides;  // celles du fichier jusqu'à la dernière validée
    QHash<QString, QStringList> m_faites;
    QSet<QString> m_nonValidees;        // lues après la dernière ligne validée : à refaire
    // Étapes notées depuis la dernière validation, fichiers à effacer après elle.
    int m_enAttente = 0;
    QStringList m_aEffacer;
    // Étape après laquelle vient celle qui tournait à l'arrêt (vide : la première) ; aucune après un échec.
    std::optional<QString> m_apres;
    bool m_reprendreLaSuivante = false;
    bool m_versionEnregistree = false;
};

}  // namespace noyau
