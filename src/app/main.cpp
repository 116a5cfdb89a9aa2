// Point d'entrée : titre de l'application, fenêtre du tableau de bord, boucle des messages ; les
// demandes d'arrêt du système (signaux, console, fin de session) ferment la fenêtre comme « Quitter ».
#include "interface/Accessibilite.h"
#include "interface/DialoguesQt.h"
#include "interface/FiltreFinDeSession.h"
#include "interface/Polices.h"
#include "interface/TraductionQt.h"
#include "interface/TForm_Menu.h"

#include "noyau/commun/ArretDuSysteme.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TABLEAU DE BORD de l'application Ondrel"));
    QApplication::setApplicationDisplayName(QApplication::applicationName());
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    interface::installerPoliceDuProgramme();
    interface::installerAccessibilite();
    interface::installerTraductionQt();

    interface::DialoguesQt dialogues;
    noyau::installerDialogues(&dialogues);

    int code = 0;
    {
        // La fenêtre est détruite avant le service de dialogues : la sauvegarde de
        // l'historique à sa destruction peut encore signaler un échec.
        TForm_Menu Form_Menu;
        // Centrée à l'écran au premier affichage.
        if (const QScreen* ecran = QApplication::primaryScreen())
            Form_Menu.move(ecran->availableGeometry().center() - Form_Menu.rect().center());
        Form_Menu.show();
        noyau::ArretDuSysteme arret;
        QObject::connect(&arret, &noyau::ArretDuSysteme::arretDemande, &Form_Menu, &QWidget::close);
        FiltreFinDeSession finDeSession(Form_Menu);
        application.installNativeEventFilter(&finDeSession);
        code = QApplication::exec();
        application.removeNativeEventFilter(&finDeSession);
    }
    noyau::ArretDuSysteme::fermetureFinie();
    noyau::installerDialogues(nullptr);
    return code;
}
