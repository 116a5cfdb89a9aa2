// Version temporaire du logiciel laissée sur la clé (dossier DOSSIER/SUPPRIMER et lanceur
// FICHIER/SUPPRIMER à la racine du lecteur du programme) : supprimée au démarrage, après que
// la fenêtre a prévenu l'utilisateur.
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace noyau {

struct Reglages;

class VersionTemporaire {
public:
    // Rien quand CHECK/SUPPRIMERDOSSIER ne le demande pas, quand le programme tourne depuis le
    // lecteur du système, quand un des deux noms n'est pas un simple nom non vide (la clé entière,
    // ou ailleurs, serait visée) ou quand le dossier n'existe pas.
    static std::optional<VersionTemporaire> detectee(const Reglages& reglages);

    // Texte de la boîte qui prévient, avant la suppression.
    static QString avis();

    // Supprime le lanceur puis le dossier ; SUPPRIMERDOSSIER passe à 0 (faite) ou reste à 1 (à
    // réessayer au prochain lancement). Rend le texte de la boîte qui dit comment elle a fini.
    QString supprimer(Reglages& reglages) const;

private:
    VersionTemporaire(QString dossier, QString lanceur) : m_dossier(std::move(dossier)), m_lanceur(std::move(lanceur)) {}

    QString m_dossier;
    QString m_lanceur;
};

}  // namespace noyau
