// Banc d'essai de l'installation d'une mise à jour : une archive zip de 10 000 fichiers et N
// fichiers seuls (200 puis 2 000 par défaut), installés par InstallerFichiers (fenêtre du compte
// rendu réelle, extraction tout ou rien de l'installation, journal de reprise) et, sur le même contenu, par « unzip -q -o »
// puis un « cp » des N fichiers ; puis par les mêmes outils rendus durables comme l'installation :
// « unzip -o », « cp », « sync », « rm » des fichiers téléchargés, « sync ». Le coût par fichier
// seul doit rester le même quand N grandit. Les attentes fixes de l'installation (10 ms par entrée,
// 2 s à la fin) sont comptées, pas dormies. Les vidages du volume (syncfs) et des fichiers (fsync)
// de l'installation sont comptés.
// Usage : bench_installation [dossier de travail] [nombre de passes] [N,N...] ; un premier argument
// numérique est le nombre de passes (dossier temporaire du système).
#include "interface/TFormMiseAJour.h"
#include "noyau/archives/UnzipFile.h"
#include "noyau/installation/ArchiveMiseAJour.h"
#include "noyau/installation/InstallationMiseAJour.h"
#include "noyau/installation/InstallerFichiers.h"
#include "noyau/commun/Services.h"
#include "noyau/maj/VerificationSignature.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

// Vidages comptés : ceux de ce programme passent par ici avant la bibliothèque C.
namespace {
// Atomic because a flush may be requested from any thread. They are never reset: the count for one
// installation is the difference between two readings.
std::atomic<int> vidagesVolume{0}, vidagesFichier{0};

template <typename F>
F suivante(const char* nom)
{
    // RTLD_NEXT looks for the symbol after this program in the search order, which gives the C
    // library's function. Calling it by name would come back to the replacement below and recurse
    // without end.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, nom));
}
}  // namespace

// C linkage gives the replacement the very name that callers look up. The address of the real
// function is searched for once, at the first call, then kept in the static variable.
extern "C" int syncfs(int d)
{
    static const auto vraie = suivante<int (*)(int)>("syncfs");
    ++vidagesVolume;
    return vraie(d);
}

// Same mechanism as syncfs, with a separate counter, because flushing one file and flushing the
// whole volume have very different costs. The result of the real call is returned unchanged.
extern "C" int fsync(int d)
{
    static const auto vraie = suivante<int (*)(int)>("fsync");
    ++vidagesFichier;
    return vraie(d);
}

extern "C" int fdatasync(int d)
{
    static const auto vraie = suivante<int (*)(int)>("fdatasync");
    // Counted together with fsync: the report gives a single number for flushes of individual
    // files.
    ++vidagesFichier;
    return vraie(d);
}

namespace {

constexpr int FichiersArchive = 10000;

// Horloge qui compte les attentes sans dormir et mesure le temps passé à pomper l'interface.
class HorlogeComptee : public noyau::Horloge {
public:
    // Adds up the requested time and returns at once: ten waits of 10 ms add 100 to attentes and
    // delay nothing. The total is printed separately from the measured times.
    void dormir(int millisecondes) override { attentes += millisecondes; }
    // Unlike the waits, the events really are processed, so the window's repainting has its true
    // cost. The time is accumulated so that it can be attributed to the window or to the
    // extraction.
    void pomper() override
    {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        pompage += t.nsecsElapsed();
        ++pompages;
    }
    qint64 attentes = 0;
    qint64 pompage = 0;  // ns
    int pompages = 0;
};

class DialoguesMuets : public noyau::Dialogues {
public:
    noyau::Reponse message(noyau::TypeBoite, noyau::Boutons, const QString& texte) override
    {
        // The text goes to the error output so that a box opened during a measurement leaves a
        // trace without stopping the run.
        std::fprintf(stderr, "boîte : %s\n", qPrintable(texte));
        return noyau::Reponse::Ok;
    }
    QString choisirFichierAOuvrir(const noyau::DemandeFichier&) override { return {}; }
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier&) override { return {}; }
};

// Fenêtre du compte rendu dont on mesure chaque mise à jour.
class RapportMesure : public noyau::RapportInstallation {
public:
    // Keeps a reference, so the window must outlive this object. The caller declares the window
    // first, which makes it the last of the two to be destroyed.
    explicit RapportMesure(TFormMiseAJour& fenetre) : m_fenetre(fenetre) {}
    void afficher() override { mesurer([&] { m_fenetre.afficher(); }); }
    void masquer() override { mesurer([&] { m_fenetre.masquer(); }); }
    void repeindre() override { mesurer([&] { m_fenetre.repeindre(); }); }
    void definirTitre(const QString& t) override { mesurer([&] { m_fenetre.definirTitre(t); }); }
    // The read accessors and signalerErreur go straight to the window and are not timed; duree
    // covers the calls that go through mesurer.
    QString titre() const override { return m_fenetre.titre(); }
    void definirDetail(const QString& t) override { mesurer([&] { m_fenetre.definirDetail(t); }); }
    QString detail() const override { return m_fenetre.detail(); }
    void ajouterLigne(const QString& l) override { mesurer([&] { m_fenetre.ajouterLigne(l); }); }
    void signalerErreur(const QString& t) override { m_fenetre.signalerErreur(t); }
    QStringList lignes() const override { return m_fenetre.lignes(); }
    // Sum over the life of the object. There is no reset, as a new object is created for each
    // pass.
    qint64 duree = 0;  // ns

private:
    template <typename F>
    void mesurer(F f)
    {
        QElapsedTimer t;
        t.start();
        f();
        duree += t.nsecsElapsed();
    }
    TFormMiseAJour& m_fenetre;
};

// Texte pseudo-aléatoire fait de mots : se compresse comme des pages ordinaires.
QByteArray texte(unsigned& etat, int taille)
{
    static const char* const mots[] = {"<?php", "echo", "$valeur", "function", "return", "patient", "dossier", "if", "else",
                                       "array(", ");", "{", "}", "\n", "mesure", "2024", "include", "'htdocs'", "=>", "null"};
    QByteArray resultat;
    // The loop can overshoot by at most one word and its space, 8 + 1 characters for the longest
    // words, so 16 spare bytes avoid any reallocation.
    resultat.reserve(taille + 16);
    while (resultat.size() < taille) {
        // Linear congruential generator. It relies on unsigned arithmetic wrapping around at 32
        // bits, which the language defines; a signed type would not allow it.
        etat = etat * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat quickly in this kind of generator. The
        // rest picks one of the 20 words: a shifted value of 45 gives 45 % 20 = 5, that is
        // "patient".
        resultat += mots[(etat >> 8) % (sizeof(mots) / sizeof(*mots))];
        resultat += ' ';
    }
    // Cuts back to the exact size requested, even in the middle of a word.
    resultat.resize(taille);
    return resultat;
}

void ecrire(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    // A missing or truncated input would falsify all that follows, so qFatal ends the process at
    // once.
    if (!f.open(QIODevice::WriteOnly) || f.write(octets) != octets.size())
        qFatal("écriture impossible : %s", qPrintable(chemin));
}

bool lancer(const QString& programme, const QStringList& arguments, const QString& dossier)
{
    QProcess p;
    p.setWorkingDirectory(dossier);
    p.start(programme, arguments);
    // A program that cannot be started, one that crashes and one that returns a non-zero code all
    // give false. There is no time limit, as the archives may take long on a slow disk.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Temps de processeur (utilisateur + système) de ce processus ou de ses fils terminés : moins
// sensible que le temps réel à la charge d'une machine partagée.
double tempsProcesseur(int qui)
{
    rusage usage{};
    getrusage(qui, &usage);
    // Joins the two parts of the time: 2 s and 500,000 µs give 2.5.
    const auto secondes = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return secondes(usage.ru_utime) + secondes(usage.ru_stime);
}

// Sorts its own copy, so the caller's vector keeps the order of the passes and back() still means
// the latest one. It needs at least one value; with an even count it takes the upper middle one,
// so {1, 2, 3, 4} gives 3.
double mediane(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Extraction de l'archive seule, dans un dossier vide puis sur ses fichiers déjà là : en place (le
// moteur sans dossier d'attente), tout ou rien (l'installation) et « unzip -q -o ».
void mesurerExtractions(const QString& travail, int passes)
{
    const QString archive = travail + QStringLiteral("lib.zip");
    // The first turn extracts into an empty folder, the second onto files already present, where
    // replacing them may cost more than creating them.
    for (const bool existants : {false, true}) {
        std::vector<double> enPlace, toutOuRien, unzip;
        for (int passe = 0; passe < passes; ++passe) {
            const QString X = travail + QStringLiteral("extraction%1/").arg(passe);
            // Puts the folder back in the same state before each of the three methods, otherwise
            // the second would find the files left by the first. It is called outside the timed
            // sections.
            const auto preparer = [&] {
                QDir(X).removeRecursively();
                QDir().mkpath(X);
                if (existants && !lancer(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), X}, X))
                    qFatal("unzip a échoué");
                // Flushes the writes made by the preparation, so that the disk is not still busy
                // with them during the measurement that follows.
                lancer(QStringLiteral("sync"), {}, X);
            };
            QElapsedTimer t;
            preparer();
            // Started after the preparation and before the engine is created, so setting up the
            // engine is part of its time.
            t.start();
            noyau::TUnzipFile moteur;
            moteur.lpszZipFile.SetText(archive);
            moteur.lpszDestination.SetText(X);
            moteur.lpszFileSpec.SetText(QStringLiteral("*.*"));
            moteur.Options = noyau::TUnzipFile::OverWriteFlag | noyau::TUnzipFile::RecurseFlag;
            if (!moteur.Execute(noyau::TUnzipFile::Extraire))
                qFatal("extraction en place en échec");
            enPlace.push_back(t.nsecsElapsed() / 1e9);
            preparer();
            // Same rule as above: the folder is prepared again first, then the clock restarts.
            t.restart();
            QString raison;
            if (!noyau::ExtraireArchiveDeMiseAJour(archive, X, raison))
                qFatal("extraction tout ou rien en échec : %s", qPrintable(raison));
            toutOuRien.push_back(t.nsecsElapsed() / 1e9);
            preparer();
            t.restart();
            // This time includes starting the unzip process, a cost that the two in-process
            // methods do not have.
            if (!lancer(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), X}, X))
                qFatal("unzip a échoué");
            unzip.push_back(t.nsecsElapsed() / 1e9);
            QDir(X).removeRecursively();
            std::printf("passe %d, extraction de %d fichiers %s : en place %.3f s, tout ou rien %.3f s, unzip -o %.3f s\n",
                        passe + 1, FichiersArchive, existants ? "sur les fichiers existants" : "dans un dossier vide",
                        enPlace.back(), toutOuRien.back(), unzip.back());
        }
        // Medians limit the weight of a single disturbed pass. With 1.2 s for the all-or-nothing
        // extraction and 1.0 s in place, the line shows 1.20×.
        std::printf("extraction de %d fichiers %s, médianes : tout ou rien %.3f s, %.2f× l'extraction en place (%.3f s), "
                    "%.2f× unzip -o (%.3f s)\n",
                    FichiersArchive, existants ? "sur les fichiers existants" : "dans un dossier vide", mediane(toutOuRien),
                    mediane(toutOuRien) / mediane(enPlace), mediane(enPlace), mediane(toutOuRien) / mediane(unzip), mediane(unzip));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which reads the variable when it is built. A platform already
    // chosen, or an available display, is left as it is, so the real window can also be measured.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Listes non signées : le coût mesuré est celui des copies, des extractions et des listes.
    noyau::definirClesDeConfiance(QStringList());
    QStringList arguments = application.arguments();
    bool numerique = false;
    // The comma operator runs the conversion for its effect on numerique, then tests that flag.
    // When the first argument is a number, the temporary folder is inserted before it: "3 200" is
    // then read as folder, 3 passes, 200 files.
    if (arguments.size() > 1 && (arguments.at(1).toInt(&numerique), numerique))
        arguments.insert(1, QDir::tempPath());
    // The X's are replaced by random characters, so two runs in the same folder do not collide.
    // The folder and its contents are deleted when the object is destroyed at the end of main.
    QTemporaryDir temporaire(arguments.size() > 1 ? arguments.at(1) + QStringLiteral("/bench-installation-XXXXXX")
                                                  : QDir::tempPath() + QStringLiteral("/bench-installation-XXXXXX"));
    const int passes = arguments.size() > 2 ? arguments.at(2).toInt() : 5;
    std::vector<int> tailles;
    for (const QString& n : (arguments.size() > 3 ? arguments.at(3) : QStringLiteral("200,2000")).split(u','))
        tailles.push_back(n.toInt());
    // The list has at least one element, since split returns one even when there is no comma, so
    // dereferencing the result is valid.
    const int plusGrande = *std::max_element(tailles.begin(), tailles.end());
    const QString travail = temporaire.path() + u'/';

    // Contenu : l'archive (100 dossiers de 100 fichiers de 200 à 8 000 octets) et les fichiers seuls.
    unsigned etat = 12345;
    const QString source = travail + QStringLiteral("source/");
    for (int i = 0; i < FichiersArchive; ++i) {
        // The integer division groups the files by hundreds: file 1234 goes to "lib/d012/". The
        // folder is created at the first file of each hundred, before anything is written to it.
        const QString dossier = source + QStringLiteral("lib/d%1/").arg(i / 100, 3, 10, QLatin1Char('0'));
        if (i % 100 == 0)
            QDir().mkpath(dossier);
        // The size is drawn from the current state, from 200 to 7,999 bytes, before texte moves
        // that state forward.
        ecrire(dossier + QStringLiteral("f%1.php").arg(i), texte(etat, 200 + int(etat % 7800)));
    }
    // Run from the source folder with a relative name, so that the paths stored in the archive
    // begin with "lib/" and not with the path of the work folder.
    if (!lancer(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), travail + QStringLiteral("lib.zip"), QStringLiteral("lib")},
                source))
        qFatal("zip a échoué");
    const QString seuls = travail + QStringLiteral("seuls/");
    QDir().mkpath(seuls);
    QStringList tousLesSeuls;
    // Files are created for the largest size alone. Smaller sizes take the first names of this
    // list, so each is a subset of the larger ones and their contents are comparable.
    for (int i = 0; i < plusGrande; ++i) {
        const QString nom = QStringLiteral("page%1.php").arg(i);
        tousLesSeuls << nom;
        ecrire(seuls + nom, texte(etat, 1000 + int(etat % 50000)));
    }

    HorlogeComptee horloge;
    // The clock and the dialogs are local objects known to the program through pointers. They stay
    // installed until the end of main, the separate extraction measurements included.
    noyau::installerHorloge(&horloge);
    const noyau::Extracteur extraire = noyau::InstallationMiseAJour::extraireToutOuRien();
    DialoguesMuets dialogues;
    noyau::installerDialogues(&dialogues);

    // Medians kept for one list size, used at the end to compare the sizes with each other.
    struct Resultat {
        int seuls;
        double nous, processeur, reste, durable;
    };
    std::vector<Resultat> resultats;
    for (const int fichiersSeuls : tailles) {
        const QStringList nomsSeuls = tousLesSeuls.first(fichiersSeuls);
        // The list has the marker section, the archive, then one section per single file. Each
        // file keeps its own name, given again in nouveaunom, and goes to the same destination.
        QByteArray liste = "[AFaire.maj]\r\nVersion=9.99\r\n[lib.zip]\r\nDestination=htdocs\r\nnouveaunom=lib.zip\r\n";
        for (const QString& nom : nomsSeuls)
            liste += QStringLiteral("[%1]\r\nDestination=htdocs\r\nnouveaunom=%1\r\n").arg(nom).toLatin1();
        std::printf("archive : %d fichiers, %lld octets ; %d fichiers seuls\n", FichiersArchive,
                    QFileInfo(travail + QStringLiteral("lib.zip")).size(), fichiersSeuls);

        std::vector<double> nous, reference, durable, fenetre, extraction, reste, processeurNous, processeurReference;
        qint64 attentes = 0;
        int volume = 0, fichiers = 0;
        for (int passe = 0; passe < passes; ++passe) {
            // Installation : dossier de téléchargement préparé hors mesure.
            const QString A = travail + QStringLiteral("app%1/").arg(passe);
            QDir().mkpath(A + QStringLiteral("htdocs"));
            QDir().mkpath(A + QStringLiteral("DOWNLOAD"));
            QFile::copy(travail + QStringLiteral("lib.zip"), A + QStringLiteral("DOWNLOAD/lib.zip"));
            for (const QString& nom : std::as_const(nomsSeuls))
                QFile::copy(seuls + nom, A + QStringLiteral("DOWNLOAD/") + nom);
            // The list names what has just been copied beside it, so that the installation finds
            // each entry in the download folder.
            ecrire(A + QStringLiteral("DOWNLOAD/FICHIERS.INI"), liste);
            // Every pass uses a folder of its own, so the application folder has to be redefined
            // before each installation.
            noyau::definirDossierApplication(A);
            // Reset at each pass, otherwise the pumping time of earlier passes would be charged to
            // this one.
            horloge.attentes = 0;
            horloge.pompage = 0;
            horloge.pompages = 0;

            const double processeurAvant = tempsProcesseur(RUSAGE_SELF);
            // Starting values of the flush counters. If they read 30 before and 37 after, the
            // installation made 7 flushes.
            const int volumeAvant = vidagesVolume, fichiersAvant = vidagesFichier;
            QElapsedTimer t;
            t.start();
            qint64 dureeExtraction = 0;
            qint64 pompageExtraction = 0;
            bool reussie = false;
            // Declared outside the block because the report object that holds the value disappears
            // at its closing brace.
            qint64 dureeFenetre = 0;
            {
                // The block makes the creation and the destruction of the window and the journal
                // part of the measured time, since the clock is read after the closing brace.
                TFormMiseAJour vue(nullptr);
                RapportMesure rapport(vue);
                // Journal tenu comme au démarrage : c'est lui qui rend les étapes durables.
                noyau::JournalInstallation journal(A + QStringLiteral("DOWNLOAD/"));
                // The journal is opened before the first file is touched and validated once the
                // installation has returned. Both steps are inside the measured time.
                journal.commencer({QStringLiteral("FICHIERS.INI")});
                reussie = noyau::InstallerFichiers(QStringLiteral("FICHIERS.INI"), QStringLiteral("DOWNLOAD"), rapport,
                                                   [&](const QString& archive, const QString& destination, QString& raison) {
                                                       QElapsedTimer e;
                                                       e.start();
                                                       // Events pumped during the extraction are already in
                                                       // its duration. They are recorded so that they can
                                                       // be taken out of the window's share and not counted
                                                       // twice.
                                                       const qint64 pompageAvant = horloge.pompage;
                                                       const bool ok = extraire(archive, destination, raison);
                                                       dureeExtraction += e.nsecsElapsed();
                                                       pompageExtraction += horloge.pompage - pompageAvant;
                                                       return ok;
                                                   },
                                                   &journal);
                // Called whatever the result; a failed installation stops the program a few lines
                // later, once the counters have been read.
                journal.valider();
                dureeFenetre = rapport.duree;
            }
            nous.push_back(t.nsecsElapsed() / 1e9);
            processeurNous.push_back(tempsProcesseur(RUSAGE_SELF) - processeurAvant);
            // Overwritten at each pass, like attentes: the values printed after the loop are those
            // of the last pass, not medians.
            volume = vidagesVolume - volumeAvant;
            fichiers = vidagesFichier - fichiersAvant;
            if (!reussie)
                qFatal("installation en échec");
            // Fenêtre du compte rendu : ses mises à jour et les pompages hors de l'extraction.
            fenetre.push_back((dureeFenetre + horloge.pompage - pompageExtraction) / 1e9);
            extraction.push_back(dureeExtraction / 1e9);
            // What remains once the window and the extraction are removed: with 3.0 s in all, 0.4
            // s for the window and 2.1 s for the extraction, 0.5 s go to copies and lists. It uses
            // the values just added, so it must come after them.
            reste.push_back(nous.back() - fenetre.back() - extraction.back());
            attentes = horloge.attentes;

            // Référence : unzip puis cp des mêmes fichiers, processus compris.
            const QString B = travail + QStringLiteral("ref%1/").arg(passe);
            QDir().mkpath(B + QStringLiteral("htdocs"));
            QStringList copie;
            for (const QString& nom : std::as_const(nomsSeuls))
                copie << seuls + nom;
            // With several sources, cp expects the destination folder as its last argument.
            copie << B + QStringLiteral("htdocs/");
            // The counter already holds the children of the earlier passes, and the difference
            // keeps the unzip and cp of this one.
            const double processeurFilsAvant = tempsProcesseur(RUSAGE_CHILDREN);
            t.restart();
            // The operator || stops at the first failure, so cp starts after a successful unzip
            // and the two never overlap.
            if (!lancer(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), travail + QStringLiteral("lib.zip"),
                                                  QStringLiteral("-d"), B + QStringLiteral("htdocs")},
                        B) ||
                !lancer(QStringLiteral("cp"), copie, B))
                qFatal("unzip ou cp a échoué");
            reference.push_back(t.nsecsElapsed() / 1e9);
            processeurReference.push_back(tempsProcesseur(RUSAGE_CHILDREN) - processeurFilsAvant);

            // Référence durable : le même travail que l'installation, fichiers téléchargés compris.
            const QString C = travail + QStringLiteral("durable%1/").arg(passe);
            QDir().mkpath(C + QStringLiteral("htdocs"));
            QDir().mkpath(C + QStringLiteral("DOWNLOAD"));
            QFile::copy(travail + QStringLiteral("lib.zip"), C + QStringLiteral("DOWNLOAD/lib.zip"));
            // The archive and the single files are both deleted at the end, but the copy list
            // holds the single files alone, since the archive is extracted and not copied.
            QStringList copieDurable, effacement{C + QStringLiteral("DOWNLOAD/lib.zip")};
            for (const QString& nom : std::as_const(nomsSeuls)) {
                QFile::copy(seuls + nom, C + QStringLiteral("DOWNLOAD/") + nom);
                copieDurable << C + QStringLiteral("DOWNLOAD/") + nom;
                effacement << C + QStringLiteral("DOWNLOAD/") + nom;
            }
            copieDurable << C + QStringLiteral("htdocs/");
            // Without this flush, the first sync inside the measurement would also have to write
            // the files that have just been prepared.
            lancer(QStringLiteral("sync"), {}, C);
            t.restart();
            // The order matters: the first sync makes the installed files durable before rm
            // deletes the downloads, and the second makes that deletion durable. A crash in
            // between therefore leaves at least one complete copy.
            if (!lancer(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), C + QStringLiteral("DOWNLOAD/lib.zip"),
                                                  QStringLiteral("-d"), C + QStringLiteral("htdocs")},
                        C) ||
                !lancer(QStringLiteral("cp"), copieDurable, C) || !lancer(QStringLiteral("sync"), {}, C) ||
                !lancer(QStringLiteral("rm"), effacement, C) || !lancer(QStringLiteral("sync"), {}, C))
                qFatal("la référence durable a échoué");
            durable.push_back(t.nsecsElapsed() / 1e9);
            QDir(C).removeRecursively();

            std::printf("passe %d : installation %.3f s (extraction %.3f s, compte rendu %.3f s, copies et listes %.3f s), "
                        "unzip + cp %.3f s, durable %.3f s ; processeur %.3f s contre %.3f s\n",
                        passe + 1, nous.back(), extraction.back(), fenetre.back(), reste.back(), reference.back(),
                        durable.back(), processeurNous.back(), processeurReference.back());
            // Removed at the end of the pass, outside the timed sections, so that disk use does
            // not grow with the number of passes.
            QDir(A).removeRecursively();
            QDir(B).removeRecursively();
        }
        // The cost per file divides the copies-and-lists share by the number of single files, in
        // milliseconds: 0.5 s for 200 files gives 2.5 ms.
        std::printf("%d fichiers seuls, médianes : installation %.3f s, unzip + cp %.3f s, rapport %.2f ; extraction %.3f s, "
                    "compte rendu %.3f s, copies et listes %.3f s (%.3f ms par fichier seul)\n",
                    fichiersSeuls, mediane(nous), mediane(reference), mediane(nous) / mediane(reference), mediane(extraction),
                    mediane(fenetre), mediane(reste), 1000 * mediane(reste) / fichiersSeuls);
        std::printf("%d fichiers seuls, temps de processeur : installation %.3f s, unzip + cp %.3f s, rapport %.2f\n",
                    fichiersSeuls, mediane(processeurNous), mediane(processeurReference),
                    mediane(processeurNous) / mediane(processeurReference));
        // This ratio compares equivalent work, as both sides flush to disk and delete the
        // downloads, whereas plain unzip + cp does neither.
        std::printf("référence durable : %d fichiers seuls, rapport %.2f (installation %.3f s, unzip -o + cp + sync + rm + sync "
                    "%.3f s)\n",
                    fichiersSeuls, mediane(nous) / mediane(durable), mediane(nous), mediane(durable));
        std::printf("attentes fixes comptées, non dormies : %lld ms par installation (hors des temps ci-dessus)\n",
                    static_cast<long long>(attentes));
        std::printf("vidages par installation : %d du volume (syncfs), %d de fichiers (fsync)\n", volume, fichiers);
        rusage pic{};
        // Peak since the start of the process, so the value shown for a size includes the sizes
        // measured before it.
        getrusage(RUSAGE_SELF, &pic);
        std::printf("mémoire maximale jusqu'ici : %ld Ko\n", pic.ru_maxrss);
        resultats.push_back({fichiersSeuls, mediane(nous), mediane(processeurNous), mediane(reste), mediane(durable)});
    }

    // Croissance : ce que coûte la plus grande liste rapporté à la plus petite.
    const Resultat& petite = resultats.front();
    // The base is the first size given, so the ratios show growth when sizes are listed in
    // ascending order. If the copies take 0.5 s for 200 files and 5.0 s for 2,000, the line shows
    // 10.00× for 10.0× the files and a cost per file of 1.00×.
    for (const Resultat& r : resultats)
        std::printf("%d fichiers seuls : installation %.2f× (processeur %.2f×), copies et listes %.2f× celles de %d "
                    "(fichiers seuls %.1f×) ; coût par fichier seul %.2f× celui de %d ; référence durable %.2f×\n",
                    r.seuls, r.nous / petite.nous, r.processeur / petite.processeur, r.reste / petite.reste, petite.seuls,
                    double(r.seuls) / petite.seuls, (r.reste / r.seuls) / (petite.reste / petite.seuls), petite.seuls,
                    r.nous / r.durable);
    // Reuses the archive built at the start, which is still in the work folder. It comes last so
    // that its own memory use does not affect the peaks printed for each list size.
    mesurerExtractions(travail, passes);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("mémoire maximale : %ld Ko\n", usage.ru_maxrss);
    // The pointers are withdrawn before the local clock and dialogs are destroyed on return, so
    // that nothing running during shutdown can reach dead objects.
    noyau::installerHorloge(nullptr);
    noyau::installerDialogues(nullptr);
    return 0;
}
