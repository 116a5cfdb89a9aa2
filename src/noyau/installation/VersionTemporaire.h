// Version temporaire du logiciel laissée sur la clé (dossier DOSSIER/SUPPRIMER et lanceur
// FICHIER/SUPPRIMER à la racine du lecteur du programme) : supprimée au démarrage.
#pragma once

namespace noyau {

struct Reglages;

// Rien quand CHECK/SUPPRIMERDOSSIER ne le demande pas, quand le programme tourne depuis le lecteur
// du système, ou quand un des deux noms n'est pas un simple nom non vide (la clé entière, ou
// ailleurs, serait visée). Sinon l'utilisateur est prévenu, la version supprimée, et
// SUPPRIMERDOSSIER passe à 0 (faite) ou reste à 1 (à réessayer au prochain lancement).
void SupprimerVersionTemporaire(Reglages& reglages);

}  // namespace noyau
