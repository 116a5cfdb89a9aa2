// Lancement par le shell : fichiers de l'application (scripts, documents), programmes et adresses,
// et consoles des serveurs lancés par le tableau de bord.
#pragma once

#include <QString>

#include <cstdint>

namespace noyau {

enum class ResultatLancement { Lance, Introuvable, Refuse };

// Fenêtre du programme lancé.
enum class Affichage { Cache, Normal, Minimise, Defaut };

// Lance un fichier désigné par un chemin joint à la manière de Windows, résolu ici.
// `consoleServeur` : la console du script est retenue, pour être retrouvée et fermée plus tard.
// `processus` reçoit le processus lancé quand il est connu (0 sinon).
ResultatLancement lancerFichier(const QString& chemin, Affichage affichage = Affichage::Defaut, bool consoleServeur = false,
                                std::int64_t* processus = nullptr);

// Ouvre une adresse, ou lance un programme que le système cherche lui-même, avec ses paramètres.
ResultatLancement ouvrir(const QString& cible, const QString& parametres = QString());

// Ouvre une adresse dans le navigateur par défaut. Si rien ne peut l'ouvrir (refus du shell, ou
// ouvreur du bureau qui échoue dans la seconde), une boîte donne l'adresse à ouvrir soi-même.
// Vrai si l'adresse a été confiée à un navigateur.
bool ouvrirDansLeNavigateur(const QString& adresse);

// Vrai si une console serveur retenue est encore ouverte.
bool consoleServeurOuverte();

// Ferme une console serveur retenue encore ouverte ; vrai si une a été trouvée.
bool fermerConsoleServeur();

}  // namespace noyau
