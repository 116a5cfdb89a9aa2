// Écritures et suppressions d'une mise à jour : un lien symbolique ou une jonction ne doit pas les
// mener hors du dossier de l'application.
#pragma once

#include <QHash>
#include <QString>

namespace noyau {

// Vrai si `chemin`, liens symboliques et jonctions de sa partie existante suivis, reste dans
// `dossier` (lui aussi suivi) ou est ce dossier. Chemins joints à la manière de Windows. Faux si
// l'un des deux ne peut être suivi (lien qui ne mène nulle part).
bool resteDansLeDossierReel(const QString& dossier, const QString& chemin);

// La même chose pour le dossier qui contient `chemin` : l'élément lui-même peut être un lien,
// qu'une suppression ou un remplacement ôte sans suivre.
bool parentDansLeDossierReel(const QString& dossier, const QString& chemin);

// Les mêmes contrôles, mémorisés par dossier, pendant une opération qui ne crée aucun lien (copies,
// extractions qui refusent les entrées de lien) : des milliers de fichiers d'un même dossier ne font
// suivre ses liens qu'une fois.
class DossiersReels {
public:
    explicit DossiersReels(QString dossier) : m_dossier(std::move(dossier)) {}
    bool contient(const QString& chemin);
    bool contientLeParentDe(const QString& chemin);

private:
    QString m_dossier;
    QHash<QString, bool> m_connus;
};

// Raison du refus, pour une entrée de liste dont la cible est `chemin`.
QString refusParUnLien(const QString& chemin);

}  // namespace noyau
