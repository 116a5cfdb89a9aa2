// Démarrage d'un processus jusqu'à sa première fenêtre affichée (plate-forme offscreen) :
// le tableau de bord face à une fenêtre Qt nue de même taille, et à la même avec une étiquette.
// Chaque fils donne aussi le temps passé dans main() par étape : le reste (chargement des
// bibliothèques, création et fin du processus) est le même pour les trois fenêtres.
// Usage : bench_demarrage [répétitions]   (chaque mesure tourne dans des processus fils)
#include "interface/Accessibilite.h"
#include "interface/Polices.h"
#include "interface/TForm_Menu.h"
#include "interface/TraductionQt.h"
#include "noyau/fichiers/Profil.h"
#include "noyau/commun/Services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace {

// Aucune boîte ne doit bloquer la mesure.
class DialoguesMuets : public noyau::Dialogues {
public:
    noyau::Reponse message(noyau::TypeBoite, noyau::Boutons boutons, const QString&) override
    {
        return boutons == noyau::Boutons::OuiNon ? noyau::Reponse::Non : noyau::Reponse::Ok;
    }
    QString choisirFichierAOuvrir(const noyau::DemandeFichier&) override { return {}; }
    QString choisirFichierAEnregistrer(const noyau::DemandeFichier&) override { return {}; }
};

bool copier(const QString& source, const QString& cible)
{
    QDir().mkpath(cible);
    for (const QFileInfo& info : QDir(source).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString destination = cible + QLatin1Char('/') + info.fileName();
        if (info.isDir() ? !copier(info.filePath(), destination) : !QFile::copy(info.filePath(), destination))
            return false;
    }
    return true;
}

enum class Fenetre { Nue, AvecTexte, Tableau };

// Étapes d'un fils, en ms depuis l'entrée dans main(), écrites sur sa sortie à la fin.
constexpr int NombreEtapes = 4;
const char* const NomsEtapes[NombreEtapes] = {"QApplication et préparatifs", "construction", "show()",
                                              "premières étapes et premier dessin"};
QElapsedTimer g_depuisMain;
double g_etapes[NombreEtapes] = {};

void noter(int etape) { g_etapes[etape] = g_depuisMain.nsecsElapsed() / 1e6; }

[[noreturn]] void finir()
{
    noter(NombreEtapes - 1);
    for (double etape : g_etapes)
        std::printf("%.3f ", etape);
    std::fflush(stdout);  // _Exit ne vide pas les tampons
    std::_Exit(0);
}

// Un processus fils : une fenêtre, puis fin dès qu'elle est affichée et ses étapes faites.
int fils(int argc, char* argv[], Fenetre genre, const QString& dossier)
{
    g_depuisMain.start();
    QApplication application(argc, argv);
    if (genre != Fenetre::Tableau) {
        noter(0);
        QWidget fenetre;
        fenetre.setWindowFlag(Qt::FramelessWindowHint);
        fenetre.resize(645, 283);
        // Une seule étiquette : le coût de la première police, que toute fenêtre avec du texte paie.
        if (genre == Fenetre::AvecTexte)
            (new QLabel(QStringLiteral("Démarrer"), &fenetre))->move(10, 10);
        noter(1);
        fenetre.show();
        noter(2);
        QTimer::singleShot(0, &application, [] { finir(); });
        return QApplication::exec();
    }
    // Les mêmes préparatifs que main() : police du programme, accessibilité, traduction de Qt.
    QApplication::setApplicationName(QStringLiteral("TABLEAU DE BORD de l'application Ondrel"));
    interface::installerPoliceDuProgramme();
    interface::installerAccessibilite();
    interface::installerTraductionQt();
    noyau::definirDossierApplication(dossier);
    DialoguesMuets dialogues;
    noyau::installerDialogues(&dialogues);
    noter(0);
    TForm_Menu fenetre;
    noter(1);
    fenetre.show();
    noter(2);
    // Les étapes du premier affichage sont mises en file à l'affichage : on finit juste après elles,
    // sans les étapes de fermeture (qui attendent la fermeture des consoles).
    QTimer::singleShot(0, &application, [&] { QTimer::singleShot(0, &application, [] { finir(); }); });
    return QApplication::exec();
}

double mediane(std::vector<double> durees)
{
    std::sort(durees.begin(), durees.end());
    return durees[durees.size() / 2];
}

// Durées d'une fenêtre : le processus entier, et la part de chaque étape dans main().
struct Mesures {
    std::vector<double> total;
    std::vector<double> etapes[NombreEtapes];

    void ajouter(const QString& programme, const QStringList& arguments)
    {
        QElapsedTimer chrono;
        chrono.start();
        QProcess fils;
        fils.start(programme, arguments);
        fils.waitForFinished(-1);
        total.push_back(chrono.nsecsElapsed() / 1e6);
        const QList<QByteArray> champs = fils.readAllStandardOutput().simplified().split(' ');
        double avant = 0;
        for (int i = 0; i < NombreEtapes; ++i) {
            const double fin = i < champs.size() ? champs[i].toDouble() : avant;
            etapes[i].push_back(fin - avant);
            avant = fin;
        }
    }

    double dansMain() const
    {
        double somme = 0;
        for (const auto& etape : etapes)
            somme += mediane(etape);
        return somme;
    }

    void afficher(const char* nom, int repetitions) const
    {
        std::printf("%s : %.1f ms (médiane de %d démarrages), dont %.1f ms dans main() :", nom, mediane(total),
                    repetitions, dansMain());
        for (int i = 0; i < NombreEtapes; ++i)
            std::printf("%s %s %.1f", i == 0 ? "" : ",", NomsEtapes[i], mediane(etapes[i]));
        std::printf("\n");
    }
};

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 2 && qstrcmp(argv[1], "--nue") == 0)
        return fils(argc, argv, Fenetre::Nue, QString());
    if (argc > 2 && qstrcmp(argv[1], "--texte") == 0)
        return fils(argc, argv, Fenetre::AvecTexte, QString());
    if (argc > 2 && qstrcmp(argv[1], "--tableau") == 0)
        return fils(argc, argv, Fenetre::Tableau, QString::fromLocal8Bit(argv[2]));

    QCoreApplication application(argc, argv);
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dossier;
    if (!copier(QStringLiteral(ONDREL_EXEMPLES), dossier.path()))
        return 1;
    // Pas de recherche de mise à jour au démarrage : on mesure la fenêtre, pas le réseau.
    noyau::Profil(dossier.path() + QStringLiteral("/config.ini"))
        .ecrire(QStringLiteral("CHECK"), QStringLiteral("RechercheMAJAuto_2"), QStringLiteral("0"));

    // Les trois fenêtres à tour de rôle : une charge de la machine qui varie pèse sur chacune.
    const QString moi = QCoreApplication::applicationFilePath();
    Mesures nues, textes, tableaux;
    for (int i = 0; i < repetitions; ++i) {
        nues.ajouter(moi, {QStringLiteral("--nue"), dossier.path()});
        textes.ajouter(moi, {QStringLiteral("--texte"), dossier.path()});
        tableaux.ajouter(moi, {QStringLiteral("--tableau"), dossier.path()});
    }
    nues.afficher("fenêtre Qt nue", repetitions);
    textes.afficher("fenêtre Qt avec une étiquette", repetitions);
    tableaux.afficher("tableau de bord", repetitions);
    const double nue = mediane(nues.total);
    const double tableau = mediane(tableaux.total);
    std::printf("rapport à la fenêtre nue        : %6.2f\n", tableau / nue);
    std::printf("rapport à la fenêtre avec texte : %6.2f\n", tableau / mediane(textes.total));
    // Hors de main(), le coût est commun aux trois : ce qu'il laisse au tableau de bord pour 1,5 fois.
    const double horsDeMain = nue - nues.dansMain();
    std::printf("hors de main(), commun aux trois : %.1f ms ; pour 1,5 fois la fenêtre nue, le tableau de bord "
                "aurait %.1f ms dans main()\n",
                horsDeMain, 1.5 * nue - horsDeMain);
    return 0;
}
