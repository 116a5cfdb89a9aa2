/*
 * Turns the text of a port setting into a number, asks the platform shell who holds that port, and
 * words the answer as a statement or as a Yes/No question. Text that is not a port ends in an
 * empty result without a lookup. questionEtOccupant is the shared core: questionPortOccupe keeps
 * only its text, while confirmerPortsLibres also collects the process of the holder for its
 * caller.
 */
#include "noyau/lancement/PortsOccupes.h"

#include "plateforme/Plateforme.h"

namespace noyau {

std::optional<std::uint16_t> numeroDePort(const QString& texte)
{
    bool nombre = false;
    const uint numero = texte.trimmed().toUInt(&nombre);
    // The upper bound comes before the cast, which would otherwise wrap: 65537 would become port
    // 1.
    if (!nombre || numero == 0 || numero > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(numero);
}

namespace {

QString suiteDe(ActionSurLesPorts action)
{
    return action == ActionSurLesPorts::Lancement ? QStringLiteral(" Voulez-vous lancer les serveurs malgré tout ?")
                                                  : QStringLiteral(" Voulez-vous changer le port malgré tout ?");
}

QString phraseOccupant(const PortServeur& port, std::uint16_t numero, const plateforme::OccupantPort& occupant, ActionSurLesPorts action)
{
    QString par;
    const QString programme = QString::fromStdString(occupant.programme);
    // Goes from the most to the least precise: name and process, process alone, then neither.
    if (!programme.isEmpty())
        // Espaces insécables dans les guillemets : le nom ne se sépare pas de ses guillemets.
        par = QStringLiteral("le programme «\u00A0%1\u00A0» (processus %2)").arg(programme).arg(occupant.processus);
    else if (occupant.processus > 0)
        par = QStringLiteral("un programme inconnu (processus %1)").arg(occupant.processus);
    else
        par = QStringLiteral("un processus inconnu");
    const QString debut = action == ActionSurLesPorts::Lancement ? QStringLiteral("Le port %1 du %2")
                                                                 : QStringLiteral("Le port %1 choisi pour le %2");
    return debut.arg(QString::number(numero), port.serveur) + QStringLiteral(" est déjà utilisé par ") + par + QLatin1Char('.');
}

// Question pour un port pris (vide s'il est libre) ; `processus` reçoit son occupant.
QString questionEtOccupant(const PortServeur& port, ActionSurLesPorts action, std::int64_t* processus)
{
    const std::optional<std::uint16_t> numero = numeroDePort(port.port);
    if (!numero)
        return {};
    const std::optional<plateforme::OccupantPort> occupant = plateforme::shell().occupantPort(*numero);
    if (!occupant)
        return {};
    // Filled in before the console case splits off, so a server console is reported too. The early
    // returns leave it untouched, and the caller's 0 then stands for a free port.
    if (processus)
        *processus = occupant->processus;
    if (occupant->consoleServeur)
        return QStringLiteral("Le %1 est déjà en cours d'exécution : il écoute sur le port %2.").arg(port.serveur, QString::number(*numero)) +
               suiteDe(action);
    return phraseOccupant(port, *numero, *occupant, action) + suiteDe(action);
}

}  // namespace

QString occupationPort(const PortServeur& port, ActionSurLesPorts action)
{
    const std::optional<std::uint16_t> numero = numeroDePort(port.port);
    if (!numero)
        return {};
    const std::optional<plateforme::OccupantPort> occupant = plateforme::shell().occupantPort(*numero);
    // A server console gives no sentence here, whereas questionEtOccupant still asks about it.
    if (!occupant || occupant->consoleServeur)
        return {};
    return phraseOccupant(port, *numero, *occupant, action);
}

QString questionPortOccupe(const PortServeur& port, ActionSurLesPorts action)
{
    return questionEtOccupant(port, action, nullptr);
}

bool confirmerPortsLibres(const QList<PortServeur>& ports, ActionSurLesPorts action, const Confirmer& confirmer,
                          QList<std::int64_t>* occupants)
{
    if (occupants)
        occupants->clear();
    for (const PortServeur& port : ports) {
        std::int64_t occupant = 0;
        const QString question = questionEtOccupant(port, action, &occupant);
        // Added before the question is put, so entry i matches port i and the refused port is
        // included. After a No the list stops there and is shorter than `ports`.
        if (occupants)
            occupants->append(occupant);
        if (!question.isEmpty() && !confirmer(question))
            return false;
    }
    return true;
}

}  // namespace noyau
