// Banc d'essai : N petits fichiers d'une liste de mise à jour, téléchargés par la mise à jour en ligne
// (recherche puis téléchargement des entrées choisies) et par « curl -K » qui demande les mêmes
// adresses sur une seule connexion. Serveur : bench_serveur_fichiers (HTTP/1.1, connexions gardées).
// Usage : bench_petits_fichiers [tours] [N,N...]
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/maj/MiseAJourEnLigne.h"
#include "noyau/maj/VerificationSignature.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Boîtes du téléchargement : toujours « Oui » ou « OK », sans fenêtre.
class DialoguesMuets : public noyau::Dialogues {
public:
    noyau::Reponse message(noyau::TypeBoite, noyau::Boutons boutons, const QString&) override
    {
        return boutons == noyau::Boutons::OuiNon ? noyau::Reponse::Oui : noyau::Reponse::Ok;
    }
    QString choisirFichierAOuvrir(const noyau::DemandeFichier&) override { return QString(); }
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier&) override { return QString(); }
};

double chargeMachine()
{
    double charge = 0;
    // -1 stands for a load the system could not give.
    return getloadavg(&charge, 1) == 1 ? charge : -1;
}

double picMemoireMo()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Kilobytes on Linux, brought to megabytes. The peak covers the whole life of the process, so
    // the figure printed for a later round or a longer list also contains what came before.
    return usage.ru_maxrss / 1024.0;
}

void ecrire(const QString& chemin, const QByteArray& octets)
{
    QFile fichier(chemin);
    // A short write is treated like a failed open: a truncated list or file would make the
    // measurement meaningless.
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(octets) != octets.size())
        throw std::runtime_error("écriture impossible : " + chemin.toStdString());
}

// Pads to five digits, so 7 gives "f00007.maj" and 9999 gives "f09999.maj". List, files and curl
// configuration all use this function and so agree on the names.
QString nomFichier(int i) { return QStringLiteral("f%1.maj").arg(i, 5, 10, QLatin1Char('0')); }

// Publication de N fichiers de 6 octets, le marqueur compris (la taille moyenne d'une publication réelle de 10 000 entrées) :
// URLMAJ.INI, description, listes, fichiers, et la configuration de curl qui demande les mêmes fichiers.
void publier(const QString& serveur, const QString& adresse, int n, const QString& configCurl, const QString& recus)
{
    QDir().mkpath(serveur + "/maj");
    QDir().mkpath(serveur + "/fichiers");
    // The address includes the port, which is why the server must already be running when the
    // files are published. The search starts from /maj and this link sends it on to /fichiers.
    ecrire(serveur + "/maj/URLMAJ.INI", "[SERVEUR]\r\nLien=" + adresse.toUtf8() + "/fichiers\r\n");
    ecrire(serveur + "/fichiers/ondrel.ini", "[LOGICIEL]\r\nNom=LOGICIEL.INI\r\n[FICHIERS]\r\nNom=FICHIERS.INI\r\n");
    ecrire(serveur + "/fichiers/LOGICIEL.INI", "[LOGICIEL]\r\n");
    QByteArray liste = "[AFaire.maj]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=1\r\nobligatoire=1\r\n";
    ecrire(serveur + "/fichiers/AFaire.maj", "m");
    QByteArray config;
    // Le marqueur compte parmi les N : la lecture de la liste admet 10 000 sections.
    for (int i = 1; i < n; ++i) {
        // 100000 + i keeps six digits for the sizes used here, so all these files weigh 6 bytes
        // yet differ in content: file 1 holds "100001", file 999 holds "100999".
        const QByteArray contenu = QByteArray::number(100000 + i);
        ecrire(serveur + "/fichiers/" + nomFichier(i), contenu);
        // Size and digest come from the very bytes just written, so the list describes the
        // published file exactly. Changing the content above needs no other edit.
        liste += "[" + nomFichier(i).toUtf8() + "]\r\nDestination=htdocs\r\nVersion=2.29\r\nTaille=" +
                 QByteArray::number(contenu.size()) + "\r\nobligatoire=1\r\nSha256=" +
                 QCryptographicHash::hash(contenu, QCryptographicHash::Sha256).toHex() + "\r\n";
        // Each url line is followed by its own output line, since curl pairs them in order. The
        // paths are absolute, so curl's working folder does not matter.
        config += "url = \"" + adresse.toUtf8() + "/fichiers/" + nomFichier(i).toUtf8() + "\"\noutput = \"" + recus.toUtf8() + "/" +
                  nomFichier(i).toUtf8() + "\"\n";
    }
    ecrire(serveur + "/fichiers/FICHIERS.INI", liste);
    ecrire(configCurl, config);
}

int demarrerServeur(QProcess& serveur, const QString& dossier)
{
    serveur.setProcessChannelMode(QProcess::MergedChannels);
    serveur.start(QStringLiteral(ONDREL_SERVEUR_BANC), {dossier});
    QByteArray sortie;
    const QRegularExpression motif("port (\\d+)");
    // The output is accumulated because the port line may arrive in pieces. The loop gives up, and
    // 0 is returned, after 10 seconds of silence or when the server exits.
    while (serveur.waitForReadyRead(10000)) {
        sortie += serveur.readAll();
        const auto trouve = motif.match(QString::fromUtf8(sortie));
        if (trouve.hasMatch())
            return trouve.captured(1).toInt();
    }
    return 0;
}

double avecCurl(const QString& config, const QString& recus)
{
    // Starts each round from an empty folder, before the clock. The folder has to be recreated
    // because curl is not asked to create the missing ones.
    QDir(recus).removeRecursively();
    QDir().mkpath(recus);
    QElapsedTimer chrono;
    chrono.start();
    QProcess curl;
    // "-f" makes an HTTP error count as a failure instead of saving the error page under the
    // file's name. A single process handles the entire list, so its start-up is paid once.
    curl.start("curl", {"-s", "-f", "-K", config});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        throw std::runtime_error("curl a échoué");
    return chrono.nsecsElapsed() / 1e9;
}

struct Mesure {
    double recherche = 0;
    double telechargement = 0;
};

Mesure avecLaMiseAJour(const QString& application, const QString& adresse)
{
    // The path given by the caller ends with a slash, hence the plain concatenation. Emptying the
    // folder makes the service download everything again at each round.
    QDir(application + "Download").removeRecursively();
    QDir().mkpath(application + "Download");
    noyau::MiseAJourEnLigne service;
    noyau::MiseAJourEnLigne::Parametres& p = service.parametres();
    p.URLDeTelechargement = adresse + "/maj";
    p.FichierEnLigne = QStringLiteral("ondrel.ini");
    p.CheminLocal = QStringLiteral("Download");
    // Lower than the 2.29 written for the entries of the published list, so the installed software
    // appears older than the publication.
    p.VersionLogiciel = QStringLiteral("2.28");
    p.NomDuFichierLog = QStringLiteral("historique.log");
    Mesure mesure;
    QElapsedTimer chrono;
    chrono.start();
    // The search has to come first: it reads the published lists, and the download then works on
    // what it found.
    if (!service.rechercherMisesAJour())
        throw std::runtime_error("recherche échouée");
    mesure.recherche = chrono.nsecsElapsed() / 1e9;
    // Restarted so that the two durations do not overlap; only the second is compared with curl.
    chrono.restart();
    if (!service.telechargerMisesAJour().reussi)
        throw std::runtime_error("téléchargement échoué : " + service.raison().toStdString());
    mesure.telechargement = chrono.nsecsElapsed() / 1e9;
    // Done once both times are stored, so saving the history is in neither of them.
    if (!service.sauverHistorique())
        throw std::runtime_error("historique non enregistré");
    return mesure;
}

int mesurer(int tours, const QList<int>& tailles)
{
    QTemporaryDir dossier;
    if (!dossier.isValid())
        return 1;
    DialoguesMuets dialogues;
    noyau::installerDialogues(&dialogues);
    // Listes non signées : le banc mesure le téléchargement, pas la vérification des signatures.
    noyau::definirClesDeConfiance(QStringList());
    // The trailing slash is needed by avecLaMiseAJour, which appends "Download" directly to this
    // path.
    const QString application = dossier.filePath("app/");
    noyau::definirDossierApplication(application);
    std::printf("charge au début (uptime) : %.2f, %d cœurs\n", chargeMachine(), QThread::idealThreadCount());
    for (const int n : tailles) {
        const QString serveur = dossier.filePath(QStringLiteral("serveur%1").arg(n));
        QProcess processus;
        // The folder must exist before the server starts, since the server refuses a folder it
        // cannot mount. It can be empty: the files are published once the port is known.
        QDir().mkpath(serveur);
        const int port = demarrerServeur(processus, serveur);
        if (port == 0)
            throw std::runtime_error("serveur local introuvable (bench_serveur_fichiers)");
        const QString adresse = QStringLiteral("http://127.0.0.1:%1").arg(port);
        const QString config = dossier.filePath(QStringLiteral("curl%1.conf").arg(n));
        publier(serveur, adresse, n, config, dossier.filePath("recus"));
        // Both clients run within each round, against the same server and the same files, so that
        // they meet similar conditions.
        for (int tour = 1; tour <= tours; ++tour) {
            const double c = avecCurl(config, dossier.filePath("recus"));
            const Mesure m = avecLaMiseAJour(application, adresse);
            std::printf("%d fichiers, tour %d : curl -K %.3f s ; mise à jour : téléchargement %.3f s (rapport %.2f, objectif <= 1,3), "
                        "recherche %.3f s ; pic mémoire %.1f Mo (objectif < 64 Mo) ; charge %.2f\n",
                        n, tour, c, m.telechargement, m.telechargement / c, m.recherche, picMemoireMo(), chargeMachine());
        }
        // Waits for the server to end before the next size starts its own, on another folder and
        // another port.
        processus.terminate();
        processus.waitForFinished();
    }
    // The service keeps a pointer to an object local to this function, so it is withdrawn before
    // that object disappears.
    noyau::installerDialogues(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Line buffering shows each result as soon as it is printed, even when the output goes to a
    // file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int tours = argc > 1 ? std::atoi(argv[1]) : 2;
    QList<int> tailles{1000, 10000};
    if (argc > 2) {
        // The argument replaces the default sizes instead of adding to them: "500,2000" measures
        // 500 files, then 2,000.
        tailles.clear();
        for (const QString& t : QString::fromLocal8Bit(argv[2]).split(u','))
            tailles << t.toInt();
    }
    try {
        return mesurer(tours, tailles);
    } catch (const std::exception& erreur) {
        std::fprintf(stderr, "%s\n", erreur.what());
        return 1;
    }
}
