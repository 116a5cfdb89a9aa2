// Réactivité du tableau de bord pendant la vérification des mises à jour au démarrage, contre deux
// serveurs qui acceptent la connexion et ne répondent jamais (portail captif, mandataire mort) :
// un fil à part poste une entrée toutes les 20 ms à la fenêtre ; on note le plus long délai avant
// qu'elle la traite. Deux manières côte à côte : la vérification en arrière-plan du programme, et la
// même vérification faite sur le fil de l'interface, qui ne reçoit ses messages qu'aux rappels de
// progression (la manière d'avant, sans sa fenêtre d'attente). Puis le temps de « Quitter » pendant
// la vérification : fermeture de la fenêtre, et fin du fil de la vérification.
// Usage : bench_reactivite_verification [tours] [--court]   (--court : bornes de 2 s et 5 s)
#include "interface/MajOnLine.h"
#include "interface/TForm_Menu.h"
#include "noyau/commun/Services.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/maj/VerificationAuDemarrage.h"
#include "noyau/maj/VerificationEnArrierePlan.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Entrée postée par le fil sonde, avec l'instant de son envoi.
class Entree : public QEvent {
public:
    explicit Entree(qint64 envoi) : QEvent(QEvent::User), envoi(envoi) {}
    const qint64 envoi;
};

// Reçoit les entrées sur le fil de l'interface et garde le plus long délai de traitement.
class Recepteur : public QObject {
public:
    explicit Recepteur(const QElapsedTimer& horloge) : m_horloge(horloge) {}
    bool event(QEvent* evenement) override
    {
        if (evenement->type() != QEvent::User)
            return QObject::event(evenement);
        pire = std::max(pire, m_horloge.elapsed() - static_cast<Entree*>(evenement)->envoi);
        ++recues;
        return true;
    }
    qint64 pire = 0;
    int recues = 0;

private:
    const QElapsedTimer& m_horloge;
};

// Poste une entrée toutes les 20 ms tant qu'elle existe.
class Sonde {
public:
    Sonde(Recepteur& recepteur, const QElapsedTimer& horloge)
        : m_fil([this, &recepteur, &horloge] {
              while (!m_fin) {
                  QCoreApplication::postEvent(&recepteur, new Entree(horloge.elapsed()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          })
    {
    }
    ~Sonde()
    {
        m_fin = true;
        m_fil.join();
    }

private:
    std::atomic<bool> m_fin = false;
    std::thread m_fil;
};

// Serveur qui accepte la connexion (le système la complète) et ne lit ni ne répond jamais.
QString serveurMuet(QTcpServer& serveur)
{
    serveur.listen(QHostAddress::LocalHost, 0);
    serveur.pauseAccepting();
    return QStringLiteral("http://127.0.0.1:%1/maj").arg(serveur.serverPort());
}

// Avec le dossier des sessions, que la fermeture purge : aucune boîte ne doit bloquer la mesure.
void ecrireConfiguration(const QString& dossier, const QString& url1, const QString& url2)
{
    QDir().mkpath(dossier + QStringLiteral("sessions"));
    QFile fichier(dossier + QStringLiteral("config.ini"));
    fichier.open(QIODevice::WriteOnly);
    fichier.write(QStringLiteral("[CHECK]\r\nRechercheMAJAuto_2=1\r\n[MAJ]\r\nURLDeTelechargement1=%1\r\nURLDeTelechargement2=%2\r\n"
                                 "FichierEnLigne=ondrel.ini\r\nCheminLocal=Download\r\nNomDuFichierLog=historique.log\r\n"
                                 "MiseAjourURL=1\r\n[VERSION]\r\nVersion=2.28\r\nVersionInstallee=2.28\r\n"
                                 "[SESSION]\r\nEffacementSessionsAuDemarrageApache=0\r\n")
                      .arg(url1, url2)
                      .toUtf8());
}

struct Mesure {
    qint64 pire = 0;     // ms
    qint64 duree = 0;    // ms, vérification entière
    int entrees = 0;
};

Mesure enArrierePlan(const noyau::MiseAJourEnLigne::LimitesDemarrage& limites)
{
    QElapsedTimer horloge;
    horloge.start();
    Recepteur recepteur(horloge);
    TForm_Menu fenetre;
    fenetre.MajOnLine->Service().definirLimitesDemarrage(limites);
    {
        const Sonde sonde(recepteur, horloge);
        fenetre.show();
        // Les étapes du premier affichage sont en file : la vérification part avec elles.
        while (horloge.elapsed() < 200 || fenetre.VerificationEnCours())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
    return {recepteur.pire, horloge.elapsed(), recepteur.recues};
}

Mesure surLeFilDeLInterface(const noyau::MiseAJourEnLigne::LimitesDemarrage& limites)
{
    QElapsedTimer horloge;
    horloge.start();
    Recepteur recepteur(horloge);
    noyau::MiseAJourEnLigne service;
    service.definirLimitesDemarrage(limites);
    noyau::Reglages reglages;
    reglages.charger();
    {
        const Sonde sonde(recepteur, horloge);
        noyau::VerifierMAJAuDemarrage(service, reglages, QDateTime::currentDateTimeUtc());
    }
    QCoreApplication::processEvents();
    return {recepteur.pire, horloge.elapsed(), recepteur.recues};
}

// « Quitter » une seconde après l'affichage : durée des étapes de fermeture ; puis, à part, le temps
// que met le fil de la vérification à finir après son annulation (la destruction l'attend).
void quitter(const noyau::MiseAJourEnLigne::LimitesDemarrage& limites)
{
    const auto uneSeconde = [] {
        QElapsedTimer attente;
        attente.start();
        while (attente.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    auto fenetre = std::make_unique<TForm_Menu>();
    fenetre->MajOnLine->Service().definirLimitesDemarrage(limites);
    fenetre->show();
    uneSeconde();
    QElapsedTimer chrono;
    chrono.start();
    fenetre->close();
    const qint64 fermeture = chrono.elapsed();
    fenetre.reset();
    std::printf("  « Quitter » pendant la vérification : étapes de fermeture faites et fenêtre fermée en %lld ms\n", qlonglong(fermeture));

    noyau::MiseAJourEnLigne service;
    service.definirLimitesDemarrage(limites);
    noyau::Reglages reglages;
    reglages.charger();
    auto verification = std::make_unique<noyau::VerificationEnArrierePlan>([](const noyau::AnnonceMiseAJour&, std::exception_ptr) {});
    verification->lancer(service, reglages, nullptr);
    uneSeconde();
    chrono.restart();
    verification.reset();
    std::printf("  annulation de la vérification : son fil fini %lld ms après\n", qlonglong(chrono.elapsed()));
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int tours = arguments.size() > 1 && arguments[1].toInt() > 0 ? arguments[1].toInt() : 2;
    noyau::MiseAJourEnLigne::LimitesDemarrage limites;
    if (arguments.contains(QStringLiteral("--court")))
        limites = {2000, 5000};
    QTemporaryDir dossier;
    noyau::definirDossierApplication(dossier.path() + QLatin1Char('/'));
    QTcpServer muet1;
    QTcpServer muet2;
    ecrireConfiguration(dossier.path() + QLatin1Char('/'), serveurMuet(muet1), serveurMuet(muet2));
    std::printf("Deux serveurs muets, bornes de %d ms par fichier et %d ms en tout ; entrée postée toutes les 20 ms.\n",
                limites.parFichierMs, limites.totalMs);
    for (int tour = 1; tour <= tours; ++tour) {
        const Mesure fond = enArrierePlan(limites);
        const Mesure fil = surLeFilDeLInterface(limites);
        std::printf("tour %d : plus long délai de réponse à une entrée, vérification en arrière-plan : %lld ms (%d entrées, "
                    "vérification de %lld ms) ; sur le fil de l'interface : %lld ms (%d entrées, vérification de %lld ms)\n",
                    tour, qlonglong(fond.pire), fond.entrees, qlonglong(fond.duree), qlonglong(fil.pire), fil.entrees,
                    qlonglong(fil.duree));
        std::fflush(stdout);
    }
    quitter(limites);
    return 0;
}
