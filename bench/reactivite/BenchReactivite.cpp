// Réactivité de la fenêtre pendant « Démarrer » et « Quitter » sur les scripts de la démonstration
// (vrai Apache, vraie horloge) : une minuterie sonde de 10 ms note son plus long retard, c'est-à-dire
// le plus long temps pendant lequel la fenêtre n'aurait pas répondu à un clic. Mesuré de « Démarrer »
// jusqu'à la légende « Démarrer » revenue, puis, les deux serveurs lancés, de « Quitter » jusqu'à la
// fenêtre fermée.
// Usage : bench_reactivite_lancement [tours]   (dans un espace réseau à part : unshare -n)
#include "interface/TForm_Menu.h"
#include "noyau/commun/Services.h"
#include "noyau/fichiers/Profil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Aucune boîte ne doit bloquer la mesure ; chacune est montrée dans la sortie.
class DialoguesMuets : public noyau::Dialogues {
public:
    noyau::Reponse message(noyau::TypeBoite, noyau::Boutons boutons, const QString& texte) override
    {
        std::printf("  boîte : %s\n", qPrintable(texte));
        return boutons == noyau::Boutons::OuiNon ? noyau::Reponse::Oui : noyau::Reponse::Ok;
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
        QFile::setPermissions(destination, info.permissions());
    }
    return true;
}

// Fait tourner la boucle jusqu'à `fini` ; rend le plus long retard de la sonde, en millisecondes.
qint64 plusLongRetard(const std::function<void()>& action, const std::function<bool()>& fini, qint64* duree)
{
    QElapsedTimer horloge;
    horloge.start();
    qint64 precedent = 0;
    qint64 pire = 0;
    QEventLoop boucle;
    QTimer sonde;
    sonde.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sonde, &QTimer::timeout, [&] {
        const qint64 maintenant = horloge.elapsed();
        pire = std::max(pire, maintenant - precedent - 10);
        precedent = maintenant;
        if (fini())
            boucle.quit();
    });
    sonde.start(10);
    QTimer::singleShot(0, action);
    boucle.exec();
    *duree = horloge.elapsed();
    return pire;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const int tours = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    DialoguesMuets dialogues;
    noyau::installerDialogues(&dialogues);
    for (int tour = 1; tour <= tours; ++tour) {
        QTemporaryDir temporaire;
        // Apache sert les pages sous l'identité de nobody : le dossier doit lui être lisible.
        QFile::setPermissions(temporaire.path(), QFileDevice::Permissions(0x7755));
        const QString A = temporaire.path() + QStringLiteral("/application/");
        if (!copier(QStringLiteral(ONDREL_EXEMPLES), A))
            return 1;
        noyau::definirDossierApplication(A);
        noyau::Profil ini(A + QStringLiteral("config.ini"));
        // Ni recherche de mise à jour, ni navigateur : Internet Explorer, absent, ne s'ouvre pas.
        ini.ecrire(QStringLiteral("CHECK"), QStringLiteral("RechercheMAJAuto_2"), QStringLiteral("0"));
        ini.ecrire(QStringLiteral("CHECK"), QStringLiteral("ExecuterIECommeNavigateur"), QStringLiteral("1"));
        auto* fenetre = new TForm_Menu;
        fenetre->show();
        // Le premier affichage (habillage, ménage du démarrage) est fait avant la mesure.
        QEventLoop premierAffichage;
        QTimer::singleShot(1000, &premierAffichage, &QEventLoop::quit);
        premierAffichage.exec();
        auto* demarrer = fenetre->findChild<QPushButton*>(QStringLiteral("Button_Automatique"));
        bool autreLegende = false;
        qint64 dureeSequence = 0;
        const qint64 sequence = plusLongRetard([demarrer] { demarrer->click(); },
                                               [&] {
                                                   autreLegende = autreLegende || demarrer->text() != QStringLiteral("Démarrer");
                                                   return autreLegende && demarrer->text() == QStringLiteral("Démarrer");
                                               },
                                               &dureeSequence);
        // Le serveur d'impression retardé part 10 s après le navigateur : la fermeture a alors deux
        // consoles à fermer, à 3 s d'écart.
        QEventLoop retard;
        QTimer::singleShot(12000, &retard, &QEventLoop::quit);
        retard.exec();
        qint64 dureeFermeture = 0;
        const qint64 fermeture = plusLongRetard([fenetre] { fenetre->close(); }, [fenetre] { return !fenetre->isVisible(); }, &dureeFermeture);
        std::printf("tour %d : séquence %lld ms, plus long retard %lld ms ; fermeture %lld ms, plus long retard %lld ms\n", tour,
                    static_cast<long long>(dureeSequence), static_cast<long long>(sequence), static_cast<long long>(dureeFermeture),
                    static_cast<long long>(fermeture));
        std::fflush(stdout);
        delete fenetre;
        noyau::definirDossierApplication(QString());
    }
    noyau::installerDialogues(nullptr);
    return 0;
}
