// Ports des serveurs déjà pris sur 127.0.0.1 : l'occupant est nommé à l'utilisateur avant un
// lancement ou un changement de port, qui choisit de poursuivre ou non.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace noyau {

struct PortServeur {
    QString serveur;  // « serveur Web », « serveur d'impression »
    QString port;     // texte du réglage ; un texte qui n'est pas un port est ignoré
};

enum class ActionSurLesPorts { Lancement, ChangementDePort };

// Numéro d'un texte de port (1 à 65535, blancs autour admis) ; rien sinon.
std::optional<std::uint16_t> numeroDePort(const QString& texte);

// Phrase qui nomme le programme qui tient le port (« Le port 8082 du serveur Web est déjà utilisé
// par … . »), ou texte vide si le port est libre, tenu par une console serveur du tableau de bord,
// ou n'en est pas un.
QString occupationPort(const PortServeur& port, ActionSurLesPorts action);

// Question posée pour un port pris, ou texte vide si le port est libre (ou n'en est pas un).
QString questionPortOccupe(const PortServeur& port, ActionSurLesPorts action);

// Question Oui/Non posée à l'utilisateur par qui appelle (la fenêtre la montre) ; vrai pour Oui.
using Confirmer = std::function<bool(const QString& question)>;

// Pour chaque port pris, une question à `confirmer` ; faux dès qu'une réponse est Non.
// `occupants` reçoit, port par port, le processus qui le tient (0 : libre ou inconnu).
bool confirmerPortsLibres(const QList<PortServeur>& ports, ActionSurLesPorts action, const Confirmer& confirmer,
                          QList<std::int64_t>* occupants = nullptr);

}  // namespace noyau
