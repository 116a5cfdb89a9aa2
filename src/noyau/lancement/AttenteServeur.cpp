/*
 * Probes a server's port on timers, first until it answers or the time runs out, then to notice
 * that it has stopped. commencer() makes the first probe at once; after that, each step either
 * plans the next one or ends the cycle, so at most one timer is pending. m_etat tells the two
 * phases apart, and the texts for a silent or stopped server are put together only when a phase
 * ends badly. The callbacks given to commencer() are kept for the later steps.
 */
#include "noyau/lancement/AttenteServeur.h"

#include "noyau/fichiers/Fichiers.h"
#include "noyau/lancement/Lancement.h"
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

// Etranger needs proof: the occupant is known, is not a server console and is the very process
// that held the port before the launch. With occupantAvant 1234, occupant 1234 gives Etranger but
// 5678 gives Serveur; an occupant that can't be identified also counts as Serveur.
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
    if (!fichier.exists())
        return QStringLiteral("Le journal d'erreurs « %1 » n'existe pas.").arg(journal);
    if (!fichier.open(QIODevice::ReadOnly))
        return QStringLiteral("Le journal d'erreurs « %1 » ne peut être lu.").arg(journal);
    // A journal of 102400 bytes is read from 36864 (102400 - 65536); a smaller one is read from 0
    // and keeps its first line.
    const qint64 debut = qMax<qint64>(0, fichier.size() - FinDuJournal);
    fichier.seek(debut);
    QStringList lignes = depuisPageDeCode(fichier.readAll()).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (debut > 0 && !lignes.isEmpty())
        lignes.removeFirst();  // ligne coupée par le début de la lecture
    // Blank lines go before the count, so that the last ten lines kept all carry text.
    lignes.removeIf([](const QString& ligne) { return ligne.trimmed().isEmpty(); });
    if (lignes.isEmpty())
        return QStringLiteral("Le journal d'erreurs « %1 » est vide.").arg(journal);
    QStringList dernieres = lignes.mid(qMax<qsizetype>(0, lignes.size() - LignesDuJournal));
    for (QString& ligne : dernieres)
        if (ligne.size() > LongueurLigne)
            ligne = ligne.left(LongueurLigne) + QStringLiteral("…");
    return QStringLiteral("Dernières lignes du journal « %1 » :\n").arg(journal) + dernieres.join(QLatin1Char('\n'));
}

// Paragraphs come in a fixed order: first sentence, port occupant, script, journal. A part with
// nothing to say returns an empty text and is left out, which avoids gaps between paragraphs.
QString avis(const ServeurAttendu& serveur, const QString& premiere)
{
    QStringList parties{premiere};
    const QString occupant = occupationPort({serveur.serveur, serveur.port}, ActionSurLesPorts::Lancement);
    if (!occupant.isEmpty())
        parties << occupant;
    for (const QString& partie : {finDuScript(serveur), finDuJournal(serveur.journal)})
        if (!partie.isEmpty())
            parties << partie;
    return parties.join(QStringLiteral("\n\n"));
}

QString avisServeurMuet(const ServeurAttendu& serveur, std::uint16_t port, Sondage derniere)
{
    const QString numero = QString::number(port);
    const QString premiere =
        derniere == Sondage::Etranger
            ? QStringLiteral("Le %1 ne peut pas répondre sur le port %2 : un autre programme le tient.").arg(serveur.serveur, numero)
            : QStringLiteral("Le %1 ne répond pas sur le port %2, %3 secondes après son lancement.")
                  .arg(serveur.serveur, numero)
                  .arg(AttenteServeurMs / 1000);
    QString texte = avis(serveur, premiere);
    if (!serveur.suite.isEmpty())
        texte += QStringLiteral("\n\n") + serveur.suite;
    return texte;
}

}  // namespace

AttenteServeur::AttenteServeur(QObject* contexte) : m_contexte(contexte) {}

AttenteServeur::~AttenteServeur() { arreter(); }

// The callback captures this, so a pending timer must not outlive the object; that is why the
// destructor calls arreter().
void AttenteServeur::planifier(int millisecondes, void (AttenteServeur::*etape)())
{
    m_minuterie = horloge().apres(millisecondes, m_contexte, [this, etape] { (this->*etape)(); });
}

void AttenteServeur::arreter()
{
    // The number may be 0 or that of a timer that has already fired, since the steps don't reset
    // it; annuler() has to accept both.
    horloge().annuler(m_minuterie);
    m_minuterie = 0;
    m_etat = Etat::Repos;
}

// Only patienter may be empty: pret and arrete are called without a test. pret can run before this
// method returns, when the port text is invalid or the first probe settles the matter.
void AttenteServeur::commencer(const ServeurAttendu& serveur, Texte patienter, Texte pret, Texte arrete)
{
    arreter();
    const std::optional<std::uint16_t> numero = numeroDePort(serveur.port);
    if (!numero) {
        pret(QString());
        return;
    }
    m_serveur = serveur;
    m_port = *numero;
    m_pret = std::move(pret);
    m_arrete = std::move(arrete);
    m_attendu = 0;
    m_etat = Etat::Attente;
    const Sondage reponse = sonder(m_port, m_serveur.occupantAvant);
    if (reponse == Sondage::Personne) {
        if (patienter)
            patienter(QStringLiteral("Démarrage du %1…").arg(m_serveur.serveur));
        planifier(PasMs, &AttenteServeur::sonderAttente);
        return;
    }
    m_etat = Etat::Repos;
    if (reponse == Sondage::Etranger) {
        m_pret(avisServeurMuet(m_serveur, m_port, reponse));
        return;
    }
    m_etat = Etat::Surveillance;
    m_manques = 0;
    m_fermeturesAuDebut = consolesFermeesParLeTableauDeBord();
    // The state and the timer are set before m_pret is called, so that the callback sees
    // enAttente() false and an arreter() made from it really cancels the watch.
    planifier(PasSurveillanceMs, &AttenteServeur::sonderSurveillance);
    m_pret(QString());
}

void AttenteServeur::sonderAttente()
{
    m_attendu += PasMs;
    const Sondage reponse = sonder(m_port, m_serveur.occupantAvant);
    // Time is counted in steps, not measured: with 500 ms steps and a limit of 20000, the 40th
    // delayed probe is the last. An Etranger answer ends the wait at once.
    if (reponse == Sondage::Personne && m_attendu < AttenteServeurMs) {
        planifier(PasMs, &AttenteServeur::sonderAttente);
        return;
    }
    if (reponse == Sondage::Serveur) {
        m_etat = Etat::Surveillance;
        m_manques = 0;
        m_fermeturesAuDebut = consolesFermeesParLeTableauDeBord();
        planifier(PasSurveillanceMs, &AttenteServeur::sonderSurveillance);
        m_pret(QString());
        return;
    }
    m_etat = Etat::Repos;
    m_pret(avisServeurMuet(m_serveur, m_port, reponse));
}

void AttenteServeur::sonderSurveillance()
{
    // Une console fermée par le tableau de bord (fermeture, installation) : l'arrêt est voulu.
    if (consolesFermeesParLeTableauDeBord() != m_fermeturesAuDebut) {
        m_etat = Etat::Repos;
        return;
    }
    // Only the answer counts here, not who gives it. Missed, answered, missed gives 1, 0, 1 and
    // the watch goes on; two misses in a row give 2 and end it.
    m_manques = plateforme::portRepond(m_port) ? 0 : m_manques + 1;
    if (m_manques < 2) {
        planifier(PasSurveillanceMs, &AttenteServeur::sonderSurveillance);
        return;
    }
    // No timer is planned on this path, so m_arrete is called once per watch.
    m_etat = Etat::Repos;
    m_arrete(avis(m_serveur, QStringLiteral("Le %1 ne répond plus sur le port %2 : il s'est arrêté.")
                                 .arg(m_serveur.serveur, QString::number(m_port))) +
             QStringLiteral("\n\nCliquez sur « Démarrer » pour le relancer."));
}

}  // namespace noyau
