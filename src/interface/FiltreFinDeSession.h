// Fin de la session Windows (déconnexion, arrêt) : les étapes de fermeture du tableau de bord sont
// menées jusqu'au bout avant de rendre la main au système, qui terminerait sinon le programme.
#pragma once

#include <QAbstractNativeEventFilter>

class TForm_Menu;

// Les fenêtres n'incluent pas plateforme/ : la question passe par noyau::ArretDuSysteme.
class FiltreFinDeSession : public QAbstractNativeEventFilter {
public:
    explicit FiltreFinDeSession(TForm_Menu& fenetre);
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* resultat) override;

private:
    TForm_Menu& m_fenetre;
};
