// Programme enfant du test des demandes d'arrêt : il lance un script serveur par le vrai shell
// (console retenue), dit « pret », puis, à la demande d'arrêt du système, fait les étapes de
// fermeture de la séquence, comme la fenêtre du tableau de bord, et se termine.
#include "noyau/commun/ArretDuSysteme.h"
#include "noyau/commun/Services.h"
#include "noyau/lancement/InterlocuteurLancement.h"
#include "noyau/lancement/Lancement.h"
#include "noyau/lancement/SequenceDeLancement.h"
#include "noyau/reglages/Reglages.h"

#include "plateforme/Plateforme.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

class InterlocuteurMuet : public noyau::InterlocuteurLancement {
public:
    void legende(const QString&) override {}
    QString legendeActuelle() const override { return {}; }
    bool confirmer(const QString&) override { return true; }
    void avertir(noyau::TypeBoite, const QString& texte) override { std::fprintf(stderr, "%s\n", qPrintable(texte)); }
    void lancerApplication() override {}
    void sequenceTerminee() override {}
};

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString dossier = QCoreApplication::arguments().value(1);
    noyau::definirDossierApplication(dossier);
    const std::unique_ptr<plateforme::Shell> shell = plateforme::creerShellSysteme((dossier + QStringLiteral("consoles.etat")).toStdString());
    plateforme::installerShell(shell.get());

    noyau::Reglages reglages;
    reglages.FermerAutoFenetreServeurWeb = true;
    reglages.EffacementSessionsAuDemarrageApache = true;
    reglages.SessionDossier = QStringLiteral("sessions");
    InterlocuteurMuet interlocuteur;
    noyau::SequenceDeLancement sequence(reglages, interlocuteur);
    noyau::ArretDuSysteme arret;
    QObject::connect(&arret, &noyau::ArretDuSysteme::arretDemande, &sequence,
                     [&sequence] { sequence.Fermer([] { QCoreApplication::quit(); }); });

    QTextStream sortie(stdout);
    // Une console retenue par un tableau de bord tué avant nous est retrouvée.
    sortie << "retrouvee " << (noyau::consoleServeurOuverte() ? 1 : 0) << '\n';
    std::int64_t processus = 0;
    noyau::lancerFichier(dossier + QStringLiteral("serveur.bat"), noyau::Affichage::Cache, true, &processus);
    sortie << "processus " << processus << "\npret" << Qt::endl;
    const int code = QCoreApplication::exec();
    plateforme::installerShell(nullptr);
    return code;
}
