// Banc d'essai : 500 Mo servis en local, téléchargés par TelechargementHttp (avec et sans Sha256)
// et par « curl -s -o ».
#include "noyau/maj/Empreinte.h"
#include "noyau/maj/TelechargementHttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <stdexcept>

namespace {

// The 64-bit type matters for the exact size tests below: TailleMo * Mo is 500 * 1,048,576 =
// 524,288,000 bytes, compared with the size of the received file and with the progress count.
constexpr qint64 Mo = 1024 * 1024;
constexpr int TailleMo = 500;
constexpr int Tours = 3;

// Charge moyenne de la machine sur une minute : les autres travaux faussent la comparaison.
double chargeMachine()
{
    double charge = 0;
    // getloadavg returns how many averages it could supply. One is requested, so any other result
    // means the load is unknown and -1 is printed in its place.
    return getloadavg(&charge, 1) == 1 ? charge : -1;
}

long picMemoireKo()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not go down when memory
    // is freed. The cost of the downloads therefore has to be read as a difference between two
    // calls.
    return usage.ru_maxrss;
}

// Serveur HTTP dans un processus séparé ; rend son port, 0 en cas d'échec.
int demarrerServeur(QProcess& serveur, const QString& dossier)
{
    // Both outputs are merged so that the port is found whichever one the server announces it on.
    serveur.setProcessChannelMode(QProcess::MergedChannels);
    // "-u" stops Python from buffering its output, otherwise the port line could stay in the
    // pipe's buffer. Port 0 lets the system pick a free one, hence the need to read it back.
    serveur.start("python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", "--directory", dossier, "0"});
    QByteArray sortie;
    const QRegularExpression motif("port (\\d+)");
    // Ends without a port when nothing arrives for 10 seconds or when the process stops, for
    // example because python3 is not installed.
    while (serveur.waitForReadyRead(10000)) {
        // A line can arrive in several pieces, so the pattern is tried on everything received so
        // far and not on the last piece alone.
        sortie += serveur.readAll();
        const auto trouve = motif.match(QString::fromUtf8(sortie));
        if (trouve.hasMatch())
            return trouve.captured(1).toInt();
    }
    return 0;
}

// `synchroniser` : suivi d'un fsync du fichier reçu, comme le fait le renommage sûr du noyau.
double telechargerAvecCurl(const QString& adresse, const QString& cible, bool synchroniser)
{
    QElapsedTimer chrono;
    chrono.start();
    QProcess curl;
    curl.start("curl", {"-s", "-o", cible, adresse});
    // Without "-f", curl also exits with 0 after saving an HTTP error page. The size test is what
    // rejects such a page or a shortened file.
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0 || QFileInfo(cible).size() != TailleMo * Mo) {
        throw std::runtime_error("curl a échoué");
    }
    // With a file name, sync flushes that file alone. It runs before the clock is read, so its
    // cost and that of starting its process are part of the result.
    if (synchroniser && QProcess::execute("sync", {cible}) != 0) {
        throw std::runtime_error("sync a échoué");
    }
    const double secondes = chrono.nsecsElapsed() / 1e9;
    // Removed after the clock is read, so that the deletion is not measured and the next download
    // starts without a target file.
    QFile::remove(cible);
    return secondes;
}

struct MesureNoyau {
    double transfert = 0;  // dernier octet reçu
    double total = 0;      // fichier vérifié, synchronisé et renommé
    int appels = 0;        // appels de progression
};

MesureNoyau telechargerAvecNoyau(const QString& adresse, const QString& cible, const QString& empreinte)
{
    MesureNoyau mesure;
    QElapsedTimer chrono;
    chrono.start();
    noyau::TelechargementHttp telechargement;
    // Comme le futur gestionnaire de progression : quatre pompages par appel.
    const bool ok = telechargement.telecharger(adresse, cible, QString::number(TailleMo * Mo), empreinte,
                                               [&](qint64 recus, qint64) {
                                                   ++mesure.appels;
                                                   // Keeps the time of the first call that reports the
                                                   // full size. Later calls with the same count leave
                                                   // it alone because it is no longer 0.
                                                   if (recus == TailleMo * Mo && mesure.transfert == 0)
                                                       mesure.transfert = chrono.nsecsElapsed() / 1e9;
                                                   for (int i = 0; i < 4; ++i)
                                                       QCoreApplication::processEvents();
                                               });
    if (!ok)
        throw std::runtime_error("échec : " + telechargement.raison().toStdString());
    // Read after telecharger has returned, so the gap between transfert and total is the work done
    // once the last byte has been received.
    mesure.total = chrono.nsecsElapsed() / 1e9;
    QFile::remove(cible);
    return mesure;
}

// Les échecs lèvent une exception : le dossier temporaire (1 Go) est effacé quand même.
int mesurer()
{
    QTemporaryDir dossier;
    if (!dossier.isValid() || !QDir().mkpath(dossier.filePath("serveur")))
        return 1;

    // Fichier source : un bloc aléatoire de 1 Mo répété ; son empreinte sert à la variante vérifiée.
    QByteArray bloc(Mo, Qt::Uninitialized);
    // The generator fills 32-bit words: 1,048,576 / 4 = 262,144 of them, with no bytes left over
    // since the block size is a multiple of 4.
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bloc.data()), bloc.size() / 4);
    QFile source(dossier.filePath("serveur/gros.bin"));
    if (!source.open(QIODevice::WriteOnly))
        return 1;
    // The digest is fed the same blocks as the file, in the same order, so it matches the whole
    // file without reading the 500 MB back.
    noyau::Empreinte empreinte = noyau::Empreinte::sha256();
    for (int i = 0; i < TailleMo; ++i) {
        source.write(bloc);
        empreinte.ajouter(bloc.constData(), bloc.size());
    }
    source.close();
    bloc.clear();
    bloc.squeeze();

    QProcess serveur;
    const int port = demarrerServeur(serveur, dossier.filePath("serveur"));
    if (port == 0) {
        std::fprintf(stderr, "serveur local introuvable (python3 -m http.server)\n");
        return 1;
    }
    const QString adresse = QStringLiteral("http://127.0.0.1:%1/gros.bin").arg(port);
    const QString cible = dossier.filePath("recu.bin");

    const QString sha256 = QString::fromLatin1(empreinte.resultat().toHex());
    // Taken after the source file is built and before the first download: it is the baseline
    // printed beside the final peak.
    const long picAvant = picMemoireKo();
    // 1e9 seconds is larger than any real duration here, so the first round replaces it through
    // std::min.
    double curlSeul = 1e9;
    double curlSync = 1e9;
    MesureNoyau sans{1e9, 1e9, 0};
    MesureNoyau avec{1e9, 1e9, 0};
    const double chargeAvant = chargeMachine();
    std::printf("%d Mo depuis %s\n", TailleMo, qPrintable(adresse));
    // The four variants run one after the other within a round, so a slow change in machine load
    // affects them all. The best of the three rounds is kept.
    for (int tour = 1; tour <= Tours; ++tour) {
        const double c = telechargerAvecCurl(adresse, cible, false);
        const double cs = telechargerAvecCurl(adresse, cible, true);
        const MesureNoyau n = telechargerAvecNoyau(adresse, cible, QString());
        const MesureNoyau h = telechargerAvecNoyau(adresse, cible, sha256);
        std::printf("tour %d : curl -s -o %.3f s, curl -s -o + sync %.3f s, TelechargementHttp %.3f s "
                    "(dernier octet à %.3f s, %d appels de progression), avec Sha256 %.3f s\n",
                    tour, c, cs, n.total, n.transfert, n.appels, h.total);
        curlSeul = std::min(curlSeul, c);
        curlSync = std::min(curlSync, cs);
        sans.total = std::min(sans.total, n.total);
        sans.transfert = std::min(sans.transfert, n.transfert);
        avec.total = std::min(avec.total, h.total);
    }
    const long picNoyau = picMemoireKo();

    std::printf("meilleurs temps : curl %.3f s, curl + sync %.3f s, TelechargementHttp %.3f s (dernier octet %.3f s), "
                "avec Sha256 %.3f s\n",
                curlSeul, curlSync, sans.total, sans.transfert, avec.total);
    // The reference for the full download is curl followed by sync, because total includes the
    // flush to disk. With 2.0 s for curl + sync and 2.2 s here, the ratio is 1.10, within the 1.15
    // target.
    std::printf("rapports /curl + sync (objectif <= 1,15) : sans Sha256 %.3f, avec Sha256 %.3f ; "
                "transfert seul /curl %.3f\n",
                sans.total / curlSync, avec.total / curlSync, sans.transfert / curlSeul);
    std::printf("pic mémoire du processus : %.1f Mo (avant téléchargement %.1f Mo, objectif < 64 Mo)\n",
                picNoyau / 1024.0, picAvant / 1024.0);
    std::printf("charge de la machine sur 1 min : %.2f au début, %.2f à la fin (%d cœurs)\n", chargeAvant,
                chargeMachine(), QThread::idealThreadCount());

    // The server is stopped and waited for before the temporary folder it serves is deleted at the
    // end of the function.
    serveur.terminate();
    serveur.waitForFinished();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // QProcess and the processEvents calls of the progress handler need an application object, so
    // it is created before any measurement.
    QCoreApplication application(argc, argv);
    try {
        return mesurer();
    } catch (const std::exception& erreur) {
        std::fprintf(stderr, "%s\n", erreur.what());
        return 1;
    }
}
