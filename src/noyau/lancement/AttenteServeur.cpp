#include "noyau/lancement/AttenteServeur.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/lancement/PortsOccupes.h"
#include "noyau/commun/Services.h"

#include "plateforme/Plateforme.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace noyau {

namespace {

constexpr int PasMs = 500;
constexpr int LignesDuJournal = 10;
constexpr qint64 FinDuJournal = 64 * 1024;  // seule la fin d'un gros journal est lue
constexpr qsizetype LongueurLigne = 300;

enum class Sondage { Personne, Serveur, Etranger };

Sondage sonder(std::uint16_t port, std::int64_t occupantAvant)
{
    if (!plateforme::portRepond(port))
        return Sondage::Personne;
    const std::optional<plateforme::OccupantPort> occupant = plateforme::shell().occupantPort(port);
    if (occupant && !occupant->consoleServeur && occupantAvant > 0 && occupant->processus == occupantAvant)
        return Sondage::Etranger;
    return Sondage::Serveur;
}

QString finDuScript(const ServeurAttendu& serveur)
{
    if (serveur.processus <= 0)
        return {};
    const plateforme::FinProcessus fin = plateforme::shell().finProcessus(serveur.processus);
    switch (fin.etat) {
    case plateforme::EtatProcessus::EnCours:
        return QStringLiteral("Son script « %1 » tourne toujours.").arg(serveur.script);
    case plateforme::EtatProcessus::Termine:
        return QStringLiteral("Son script « %1 » s'est arrêté avec le code %2.").arg(serveur.script).arg(fin.code);
    case plateforme::EtatProcessus::Inconnu: break;
    }
    return {};
}

QString finDuJournal(const QString& journal)
{
    if (journal.isEmpty())
        return {};
    QFile fichier(resoudre(dossierApplication() + journal));
    if (!fichier.open(QIODevice::ReadOnly))
        return QStringLiteral("Le journal d'erreurs « %1 » ne peut être lu.").arg(journal);
    const qint64 debut = qMax<qint64>(0, fichier.size() - FinDuJournal);
    fichier.seek(debut);
    QStringList lignes = depuisPageDeCode(fichier.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (debut > 0 && !lignes.isEmpty())
        lignes.removeFirst();  // ligne coupée par le début de la lecture
    lignes.removeIf([](const QString& ligne) { return ligne.trimmed().isEmpty(); });
    if (lignes.isEmpty())
        return QStringLiteral("Le journal d'erreurs « %1 » est vide.").arg(journal);
    QStringList dernieres = lignes.mid(qMax<qsizetype>(0, lignes.size() - LignesDuJournal));
    for (QString& ligne : dernieres)
        if (ligne.size() > LongueurLigne)
            ligne = ligne.left(LongueurLigne) + QStringLiteral("…");
    return QStringLiteral("Dernières lignes du journal « %1 » :\n").arg(journal) + dernieres.join(QLatin1Char('\n'));
}

void avertir(const ServeurAttendu& serveur, std::uint16_t port, Sondage derniere)
{
    QStringList parties;
    const QString numero = QString::number(port);
    parties << (derniere == Sondage::Etranger
                    ? QStringLiteral("Le %1 ne peut pas répondre sur le port %2 : un autre programme le tient.").arg(serveur.serveur, numero)
                    : QStringLiteral("Le %1 ne répond pas sur le port %2, %3 secondes après son lancement.")
                          .arg(serveur.serveur, numero)
                          .arg(AttenteServeurMs / 1000));
    const QString occupant = occupationPort({serveur.serveur, serveur.port}, ActionSurLesPorts::Lancement);
    if (!occupant.isEmpty())
        parties << occupant;
    for (const QString& partie : {finDuScript(serveur), finDuJournal(serveur.journal), serveur.suite})
        if (!partie.isEmpty())
            parties << partie;
    dialogues().message(TypeBoite::Avertissement, Boutons::Ok, parties.join(QStringLiteral("\n\n")));
}

}  // namespace

bool attendreServeur(const ServeurAttendu& serveur, const std::function<void(const QString&)>& patienter)
{
    const std::optional<std::uint16_t> numero = numeroDePort(serveur.port);
    if (!numero)
        return true;
    const std::uint16_t port = *numero;

    Sondage reponse = sonder(port, serveur.occupantAvant);
    if (reponse == Sondage::Serveur)
        return true;
    if (reponse == Sondage::Personne) {
        if (patienter)
            patienter(QStringLiteral("Démarrage du %1…").arg(serveur.serveur));
        for (int attendu = 0; attendu < AttenteServeurMs && reponse == Sondage::Personne; attendu += PasMs) {
            horloge().dormir(PasMs);
            horloge().pomper();
            reponse = sonder(port, serveur.occupantAvant);
        }
        if (reponse == Sondage::Serveur)
            return true;
    }
    avertir(serveur, port, reponse);
    return false;
}

}  // namespace noyau
