#include "FiltreFinDeSession.h"

#include "TForm_Menu.h"

#include "noyau/commun/ArretDuSysteme.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// Windows laisse environ 5 s au programme qui répond à la fin de la session.
constexpr int AttenteMaxMs = 4500;

}  // namespace

FiltreFinDeSession::FiltreFinDeSession(TForm_Menu& fenetre) : m_fenetre(fenetre) {}

bool FiltreFinDeSession::nativeEventFilter(const QByteArray&, void* message, qintptr* resultat)
{
    if (!noyau::ArretDuSysteme::estFinDeSession(message))
        return false;
    m_fenetre.close();
    // La fenêtre continue de répondre : la boucle des messages mène les étapes (pause de 3 s comprise).
    const QDeadlineTimer borne(AttenteMaxMs);
    while (!m_fenetre.FermetureFaite() && !borne.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    if (resultat)
        *resultat = 1;  // la session peut finir
    return true;
}
