// Historique des téléchargements : lignes de champs (la plus récente en tête) et leur fichier texte
// à champs séparés par des tabulations.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace noyau {

class HistoriqueTelechargements {
public:
    // Champs d'une ligne : Fichier, Version, Taille, date, heure, Status, Localisation, Resultat.
    using Ligne = QStringList;

    const QList<Ligne>& lignes() const { return m_lignes; }
    qsizetype nombre() const { return m_lignes.size(); }

    // `raison` : pourquoi le téléchargement a échoué, montrée au survol et jamais écrite dans le fichier.
    void ajouterEnTete(const Ligne& ligne, const QString& raison = QString());
    void vider();
    // Raison notée pour la ligne `position` de cette exécution ; vide sinon.
    QString raison(qsizetype position) const;

    // Ajoute les lignes du fichier après celles déjà là : chaque ligne est coupée à chaque
    // tabulation ; une ligne vide ne donne rien. Faux si le fichier ne peut être lu (liste inchangée).
    bool LoadListviewStrings(const QString& chemin);
    // Remplace le fichier d'un seul coup : une ligne par ligne de la liste, champs séparés par une
    // tabulation, CR LF après chaque ligne. Faux si l'écriture a échoué (fichier inchangé).
    bool SaveListviewStrings(const QString& chemin) const;

    // Vrai quand une ligne note un téléchargement réussi de ce fichier dans cette version
    // (comparaisons exactes, casse comprise).
    bool DejaTelecharge(const QString& nomDuFichier, const QString& version) const;

    // Champs d'une ligne du fichier ; une tabulation finale ne donne pas de champ vide.
    static Ligne decouper(QStringView ligne);

private:
    QList<Ligne> m_lignes;
    QStringList m_raisons;  // des lignes de tête ajoutées pendant l'exécution, la plus récente en tête
};

}  // namespace noyau
