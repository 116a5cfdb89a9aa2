/*
 * Turns the platform's stop requests into the arretDemande signal by watching the handle or
 * descriptor it returns through a Qt notifier; with -1, no notifier is created and the signal is
 * never emitted.
 */
#include "noyau/commun/ArretDuSysteme.h"

#include "plateforme/DemandesDArret.h"

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

namespace noyau {

ArretDuSysteme::ArretDuSysteme(QObject* parent) : QObject(parent)
{
    const std::intptr_t surveille = plateforme::installerDemandesDArret();
    if (surveille == -1)
        return;
    const auto noter = [this] {
        // Read before emitting: QSocketNotifier keeps firing as long as its descriptor has unread
        // data.
        plateforme::lireDemandesDArret();
        emit arretDemande();
    };
#ifdef Q_OS_WIN
    auto* veille = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(surveille), this);
    connect(veille, &QWinEventNotifier::activated, this, noter);
#else
    auto* veille = new QSocketNotifier(static_cast<qintptr>(surveille), QSocketNotifier::Read, this);
    connect(veille, &QSocketNotifier::activated, this, noter);
#endif
}

void ArretDuSysteme::fermetureFinie() { plateforme::fermetureFinie(); }

bool ArretDuSysteme::estFinDeSession(const void* message) { return plateforme::estFinDeSession(message); }

}  // namespace noyau
