/*
 * Warns the user about server ports that are already taken. questionPortOccupe() turns a port
 * setting into a question, or into empty text when there is nothing to ask, and
 * confirmerPortsLibres() shows these questions one at a time until a refusal.
 */
#include "PortsOccupes.h"

#include "Services.h"

#include "plateforme/Plateforme.h"

namespace noyau {

QString questionPortOccupe(const PortServeur& port, ActionSurLesPorts action)
{
    bool nombre = false;
    const uint numero = port.port.trimmed().toUInt(&nombre);
    // The range is checked before the cast to 16 bits, which would turn 70000 into 4464. Text such
    // as "abc" fails the conversion, while " 80 " is accepted after trimming.
    if (!nombre || numero == 0 || numero > 65535)
        return {};
    const std::optional<plateforme::OccupantPort> occupant = plateforme::shell().occupantPort(static_cast<std::uint16_t>(numero));
    if (!occupant)
        return {};

    const QString suite = action == ActionSurLesPorts::Lancement ? QStringLiteral(" Voulez-vous lancer les serveurs malgré tout ?")
                                                                 : QStringLiteral(" Voulez-vous changer le port malgré tout ?");
    const QString texteNumero = QString::number(numero);
    // A server console is named by the server itself, without a program or process number.
    if (occupant->consoleServeur)
        return QStringLiteral("Le %1 est déjà en cours d'exécution : il écoute sur le port %2.").arg(port.serveur, texteNumero) + suite;

    QString par;
    const QString programme = QString::fromStdString(occupant->programme);
    // From most to least precise: program name with process number, process number alone, then
    // neither.
    if (!programme.isEmpty())
        // Espaces insécables dans les guillemets : le nom ne se sépare pas de ses guillemets.
        par = QStringLiteral("le programme «\u00A0%1\u00A0» (processus %2)").arg(programme).arg(occupant->processus);
    else if (occupant->processus > 0)
        par = QStringLiteral("un programme inconnu (processus %1)").arg(occupant->processus);
    else
        par = QStringLiteral("un processus inconnu");
    const QString debut = action == ActionSurLesPorts::Lancement ? QStringLiteral("Le port %1 du %2")
                                                                 : QStringLiteral("Le port %1 choisi pour le %2");
    // Both values are replaced in a single arg() call, so a "%1" inside the server name would stay
    // as it is.
    return debut.arg(texteNumero, port.serveur) + QStringLiteral(" est déjà utilisé par ") + par + QLatin1Char('.') + suite;
}

bool confirmerPortsLibres(const QList<PortServeur>& ports, ActionSurLesPorts action)
{
    for (const PortServeur& port : ports) {
        const QString question = questionPortOccupe(port, action);
        // Any answer other than Oui stops here, and the remaining ports are not examined.
        if (!question.isEmpty() && dialogues().message(TypeBoite::Confirmation, Boutons::OuiNon, question) != Reponse::Oui)
            return false;
    }
    // Also reached with an empty list or when no port is taken, without showing a box.
    return true;
}

}  // namespace noyau
