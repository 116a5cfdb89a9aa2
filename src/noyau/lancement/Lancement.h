// Lancement par le shell : fichiers de l'application (scripts, documents), programmes et adresses,
// et consoles des serveurs lancés par le tableau de bord.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QObject;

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

// Texte qui donne l'adresse à ouvrir soi-même quand aucun navigateur n'a pu l'ouvrir.
QString avisSansNavigateur(const QString& adresse);

// Ouvre une adresse dans le navigateur par défaut, sans attendre : `issue` reçoit, dans la seconde,
// faux si rien n'a pu l'ouvrir (refus du shell, ou ouvreur du bureau qui échoue), vrai sinon.
void ouvrirDansLeNavigateur(const QString& adresse, QObject* contexte, std::function<void(bool)> issue);

// Vrai si une console serveur retenue est encore ouverte.
bool consoleServeurOuverte();

// Ferme une console serveur retenue encore ouverte ; vrai si une a été trouvée.
bool fermerConsoleServeur();

// Nombre de consoles que le tableau de bord a fermées depuis son démarrage (un serveur arrêté
// ainsi n'est pas signalé par la surveillance).
int consolesFermeesParLeTableauDeBord();

}  // namespace noyau
