// Point d'entrée : titre de l'application, fenêtre du tableau de bord, boucle des messages.
#include "interface/DialoguesQt.h"
#include "interface/TForm_Menu.h"

#include <QApplication>
#include <QFont>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("TABLEAU DE BORD de l'application Ondrel"));
    QApplication::setApplicationDisplayName(QApplication::applicationName());
    QApplication::setApplicationVersion(QStringLiteral(ONDREL_VERSION));
    QFont police(QStringLiteral("Arial"));
    police.setPixelSize(13);
    QApplication::setFont(police);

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
        code = QApplication::exec();
    }
    noyau::installerDialogues(nullptr);
    return code;
}
