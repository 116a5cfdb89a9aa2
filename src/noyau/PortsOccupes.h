// Ports des serveurs déjà pris sur 127.0.0.1 : l'occupant est nommé à l'utilisateur avant un
// lancement ou un changement de port, qui choisit de poursuivre ou non.
#pragma once

#include <QList>
#include <QString>

namespace noyau {

struct PortServeur {
    QString serveur;  // « serveur Web », « serveur d'impression »
    QString port;     // texte du réglage ; un texte qui n'est pas un port est ignoré
};

enum class ActionSurLesPorts { Lancement, ChangementDePort };

// Question posée pour un port pris, ou texte vide si le port est libre (ou n'en est pas un).
QString questionPortOccupe(const PortServeur& port, ActionSurLesPorts action);

// Pour chaque port pris, une boîte de confirmation Oui/Non ; faux dès qu'une réponse est Non.
bool confirmerPortsLibres(const QList<PortServeur>& ports, ActionSurLesPorts action);

}  // namespace noyau
