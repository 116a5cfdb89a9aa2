#include "plateforme/DemandesDArret.h"

#include <windows.h>

namespace plateforme {

namespace {

HANDLE demande = nullptr;
HANDLE finie = nullptr;
// Le système laisse environ 5 s au gestionnaire d'une fermeture de console ou de session.
constexpr DWORD AttenteMaxMs = 4500;

BOOL WINAPI noterEvenementConsole(DWORD evenement)
{
    switch (evenement) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        SetEvent(demande);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Au retour, le système termine le programme : on attend la fin des étapes de fermeture.
        SetEvent(demande);
        WaitForSingleObject(finie, AttenteMaxMs);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

std::intptr_t installerDemandesDArret()
{
    if (demande)
        return reinterpret_cast<std::intptr_t>(demande);
    demande = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    finie = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!demande || !finie || !SetConsoleCtrlHandler(noterEvenementConsole, TRUE))
        return -1;
    return reinterpret_cast<std::intptr_t>(demande);
}

void lireDemandesDArret() {}

void fermetureFinie()
{
    if (finie)
        SetEvent(finie);
}

bool estFinDeSession(const void* message)
{
    const MSG* msg = static_cast<const MSG*>(message);
    return msg && (msg->message == WM_QUERYENDSESSION || (msg->message == WM_ENDSESSION && msg->wParam));
}

}  // namespace plateforme
