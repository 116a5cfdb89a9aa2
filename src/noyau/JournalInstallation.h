// Journal d'une installation de mises à jour : les étapes faites, notées sur disque une à une,
// pour qu'une installation arrêtée en route (plantage, coupure, clé retirée) reprenne où elle en était.
#pragma once

#include "RapportInstallation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace noyau {

// Le fichier « installation.journal » du dossier de téléchargement, en UTF-8 : une ligne par
// enregistrement, chacune un tableau JSON compact terminé par LF.
//   ["listes","<empreinte>"]         en tête : SHA-256 (hexadécimal) du contenu des listes
//   ["etape","D3",["ligne",...]]     opération n° 3 de la liste des dossiers faite, avec ses lignes
//                                    du compte rendu ; « F2 » : entrée n° 2 de la liste des fichiers
//   ["echec"]                        l'installation s'est arrêtée sur un échec qu'elle a rapporté
//   ["version"]                      la version installée est enregistrée : reste le ménage
// L'empreinte lie le journal à ces listes-là : un journal d'une autre mise à jour est écarté, et
// les mêmes listes reprises retrouvent leurs étapes. Une dernière ligne coupée par un arrêt pendant
// son écriture est ignorée (l'étape n'est pas comptée comme faite).
class JournalInstallation {
public:
    enum class Etat {
        AFaire,      // à faire normalement
        Faite,       // déjà faite : sautée, ses lignes redonnées au compte rendu
        AReprendre,  // celle qui tournait à l'arrêt : à refaire en tenant pour fait ce qui l'est déjà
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

    // Note une étape réussie, ou la fin sur un échec, ou la version enregistrée : une ligne ajoutée
    // et écrite sur le disque avant le retour. Lève Erreur si l'écriture échoue.
    void noterEtape(const QString& etape, const QStringList& lignes);
    void noterEchec();
    void noterVersion();

    bool versionEnregistree() const { return m_versionEnregistree; }

    // L'installation est finie : le journal disparaît.
    void supprimer();

private:
    void lire();
    void ajouter(const QByteArray& ligne);

    const QString m_dossier;
    const QString m_chemin;
    QString m_empreinte;
    QList<QByteArray> m_lignesValides;  // celles du fichier, ligne coupée exclue
    QHash<QString, QStringList> m_faites;
    // Étape après laquelle vient celle qui tournait à l'arrêt (vide : la première) ; aucune après un échec.
    std::optional<QString> m_apres;
    bool m_reprendreLaSuivante = false;
    bool m_versionEnregistree = false;
};

}  // namespace noyau
