/*
 * Stands in for the dialogs, the clock and the shell, so that tests run without windows, real
 * waiting or launched programs. Each double installs itself on construction and installs a null
 * pointer on destruction, so two of the same kind must not overlap. Calls are recorded in public
 * lists, and answers come from what the test prepared beforehand. Time is a counter moved by
 * sleeps and by the advance functions, and the shell stamps its calls with it.
 */
#include "Doublures.h"

#include "noyau/maj/TelechargementHttp.h"
#include "noyau/maj/VerificationSignature.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

DialoguesScriptes::DialoguesScriptes() { noyau::installerDialogues(this); }

DialoguesScriptes::~DialoguesScriptes() { noyau::installerDialogues(nullptr); }

noyau::Reponse DialoguesScriptes::message(noyau::TypeBoite type, noyau::Boutons boutons, const QString& texte)
{
    const Boite boite{type, boutons, texte};
    // The box is recorded before the action runs, so the action can find it in the list. The
    // action can also queue the answer, since the queue is read afterwards.
    boites.append(boite);
    if (m_action)
        m_action(boite);
    // A queued answer goes before the implicit OK, so an OK box also uses up an answer when one is
    // waiting.
    if (!m_reponses.isEmpty())
        return m_reponses.dequeue();
    if (boutons == noyau::Boutons::Ok && m_okImplicite)
        return noyau::Reponse::Ok;
    // qFail records the failure but does not leave this function, so an answer must still be
    // returned.
    QTest::qFail(qPrintable(QStringLiteral("Boîte inattendue : ") + texte), __FILE__, __LINE__);
    return noyau::Reponse::Non;
}

QString DialoguesScriptes::fichierSuivant(bool enregistrement, const noyau::DemandeFichier& demande)
{
    dialogues.append({enregistrement, demande});
    // An empty path in the queue means the user cancelled; an empty queue means the dialog was not
    // expected and fails the test.
    if (m_fichiers.isEmpty()) {
        QTest::qFail("Dialogue de fichier inattendu", __FILE__, __LINE__);
        return {};
    }
    return m_fichiers.dequeue();
}

QString DialoguesScriptes::choisirFichierAOuvrir(const noyau::DemandeFichier& demande)
{
    return fichierSuivant(false, demande);
}

QString DialoguesScriptes::choisirFichierAEnregistrer(const noyau::DemandeFichier& demande)
{
    return fichierSuivant(true, demande);
}

QStringList DialoguesScriptes::textes() const
{
    QStringList liste;
    for (const Boite& b : boites)
        liste << b.texte;
    return liste;
}

HorlogeVirtuelle::HorlogeVirtuelle() { noyau::installerHorloge(this); }

HorlogeVirtuelle::~HorlogeVirtuelle() { noyau::installerHorloge(nullptr); }

// Sleeping does not start the timers it passes. One due at 100 after a sleep of 500 starts at the
// next advance, with the time still at 500.
void HorlogeVirtuelle::dormir(int millisecondes)
{
    attentes.append(millisecondes);
    m_temps += millisecondes;
}

void HorlogeVirtuelle::pomper()
{
    ++pompages;
    // Events are handled before the test's hook, which therefore sees the interface up to date.
    QCoreApplication::processEvents();
    if (aChaquePompage)
        aChaquePompage();
}

quint64 HorlogeVirtuelle::apres(int millisecondes, QObject* contexte, std::function<void()> fonction)
{
    minuteries.append(millisecondes);
    // A negative delay counts as zero for the due time, though the list above keeps it as
    // requested. Numbers begin at 1, so 0 never designates a timer.
    m_minuteries.append({m_temps + qMax(0, millisecondes), ++m_dernier, contexte, std::move(fonction)});
    return m_dernier;
}

void HorlogeVirtuelle::annuler(quint64 numero)
{
    m_minuteries.removeIf([numero](const Minuterie& minuterie) { return minuterie.numero == numero; });
}

bool HorlogeVirtuelle::partirAvant(qint64 limite)
{
    // A timer whose context object has been destroyed, or was null from the start, is dropped
    // without being run.
    m_minuteries.removeIf([](const Minuterie& minuterie) { return minuterie.contexte.isNull(); });
    qsizetype premiere = -1;
    // The strict comparison leaves timers with the same due time in the order they were requested.
    for (qsizetype i = 0; i < m_minuteries.size(); ++i)
        if (m_minuteries[i].echeance <= limite && (premiere < 0 || m_minuteries[i].echeance < m_minuteries[premiere].echeance))
            premiere = i;
    if (premiere < 0)
        return false;
    // Taken out of the list before it runs, because its function may add or cancel timers.
    const Minuterie minuterie = m_minuteries.takeAt(premiere);
    m_temps = qMax(m_temps, minuterie.echeance);
    minuterie.fonction();
    pomper();
    return true;
}

void HorlogeVirtuelle::avancer(qint64 millisecondes)
{
    const qint64 limite = m_temps + millisecondes;
    // A timer that requests itself again is followed up to the limit: every 100 ms, an advance of
    // 250 from 0 runs it at 100 and 200 and leaves the one due at 300.
    while (partirAvant(limite)) {
    }
    m_temps = limite;
}

void HorlogeVirtuelle::avancerTantQue(const std::function<bool()>& continuer)
{
    const qint64 borne = m_temps + 10 * 60 * 1000;
    while (continuer() && partirAvant(borne)) {
    }
}

ShellFactice::ShellFactice(const HorlogeVirtuelle* horloge) : m_horloge(horloge) { plateforme::installerShell(this); }

ShellFactice::~ShellFactice() { plateforme::installerShell(nullptr); }

std::intptr_t ShellFactice::executer(const std::string& fichier, const std::string& parametres,
                                     plateforme::ModeAffichage mode, std::int64_t* processus)
{
    appels.append({fichier, parametres, mode, m_horloge ? m_horloge->maintenant() : 0});
    // The call has just been added, so the first process is 1001; finProcessus subtracts 1001 to
    // find its position in the list.
    if (processus)
        *processus = 1000 + appels.size();
    // The first ending registered that matches wins, and it is tried before the check for a file
    // on disk.
    for (const auto& [fin, resultat] : m_resultats)
        if (fichier.size() >= fin.size() && fichier.compare(fichier.size() - fin.size(), fin.size(), fin) == 0)
            return resultat;
    if (m_echecSiAbsent && fichier.find("://") == std::string::npos && !std::filesystem::exists(plateforme::resoudre(fichier)))
        return 2;
    return 42;
}

void ShellFactice::retenirConsoleServeur(std::int64_t processus)
{
    consolesRetenues.append(processus);
    ++consolesOuvertes;
}

bool ShellFactice::consoleServeurOuverte() { return consolesOuvertes > 0; }

bool ShellFactice::fermerConsoleServeur()
{
    if (consolesOuvertes == 0)
        return false;
    --consolesOuvertes;
    ++fermetures;
    return true;
}

plateforme::FinProcessus ShellFactice::finProcessus(std::int64_t processus)
{
    const qsizetype rang = processus - 1001;
    // A number this shell never gave out yields a default end state.
    if (rang < 0 || rang >= appels.size())
        return {};
    const std::string& fichier = appels[rang].fichier;
    for (const auto& [fin, etat] : m_fins)
        if (fichier.size() >= fin.size() && fichier.compare(fichier.size() - fin.size(), fin.size(), fin) == 0)
            return etat;
    return {};
}

std::optional<plateforme::OccupantPort> ShellFactice::occupantPort(std::uint16_t port)
{
    portsVerifies.append(port);
    if (const auto occupant = m_occupants.constFind(port); occupant != m_occupants.cend())
        return *occupant;
    return std::nullopt;
}

void ShellFactice::resultatPour(const std::string& fin, std::intptr_t resultat) { m_resultats.append({fin, resultat}); }

void reglerTestsDeMiseAJour()
{
    // Only QLocale objects created afterwards take this default, so it has to run before any text
    // is formatted.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    noyau::TelechargementHttp::definirDelaisParDefaut({2000, 1});
    noyau::definirClesDeConfiance(QStringList());
}
