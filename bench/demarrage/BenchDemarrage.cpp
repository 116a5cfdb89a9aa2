// Démarrage d'un processus jusqu'à sa première fenêtre affichée (plate-forme offscreen) :
// le tableau de bord face à une fenêtre Qt nue de même taille, et à la même avec une étiquette.
// Usage : bench_demarrage [répétitions]   (chaque mesure tourne dans des processus fils)
#include "interface/Accessibilite.h"
#include "interface/Polices.h"
#include "interface/TForm_Menu.h"
#include "interface/TraductionQt.h"
#include "noyau/Profil.h"
#include "noyau/Services.h"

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

// Un processus fils : une fenêtre, puis fin dès qu'elle est affichée et ses étapes faites.
int fils(int argc, char* argv[], Fenetre genre, const QString& dossier)
{
    QApplication application(argc, argv);
    if (genre != Fenetre::Tableau) {
        QWidget fenetre;
        fenetre.setWindowFlag(Qt::FramelessWindowHint);
        fenetre.resize(645, 283);
        // Une seule étiquette : le coût de la première police, que toute fenêtre avec du texte paie.
        if (genre == Fenetre::AvecTexte)
            (new QLabel(QStringLiteral("Démarrer"), &fenetre))->move(10, 10);
        fenetre.show();
        QTimer::singleShot(0, &application, [] { std::_Exit(0); });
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
    TForm_Menu fenetre;
    fenetre.show();
    // Les étapes du premier affichage sont mises en file à l'affichage : on finit juste après elles,
    // sans les étapes de fermeture (qui attendent la fermeture des consoles).
    QTimer::singleShot(0, &application, [&] { QTimer::singleShot(0, &application, [] { std::_Exit(0); }); });
    return QApplication::exec();
}

double mediane(std::vector<double> durees)
{
    std::sort(durees.begin(), durees.end());
    return durees[durees.size() / 2];
}

double dureeMs(const QString& programme, const QStringList& arguments)
{
    QElapsedTimer chrono;
    chrono.start();
    QProcess::execute(programme, arguments);
    return chrono.nsecsElapsed() / 1e6;
}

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
    std::vector<double> nues, textes, tableaux;
    for (int i = 0; i < repetitions; ++i) {
        nues.push_back(dureeMs(moi, {QStringLiteral("--nue"), dossier.path()}));
        textes.push_back(dureeMs(moi, {QStringLiteral("--texte"), dossier.path()}));
        tableaux.push_back(dureeMs(moi, {QStringLiteral("--tableau"), dossier.path()}));
    }
    const double nue = mediane(nues);
    const double texte = mediane(textes);
    const double tableau = mediane(tableaux);
    std::printf("fenêtre Qt nue               : %8.1f ms (médiane de %d démarrages)\n", nue, repetitions);
    std::printf("fenêtre Qt avec une étiquette : %8.1f ms\n", texte);
    std::printf("tableau de bord              : %8.1f ms\n", tableau);
    std::printf("rapport à la fenêtre nue      : %8.2f\n", tableau / nue);
    std::printf("rapport à la fenêtre avec texte : %6.2f\n", tableau / texte);
    return 0;
}
