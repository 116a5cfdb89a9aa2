/*
 * Turns termination signals into bytes in a pipe, so that the message loop handles them outside
 * the signal handler. Installing returns the read end to watch, and lireDemandesDArret empties it.
 */
#include "plateforme/DemandesDArret.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace plateforme {

namespace {

int tube[2] = {-1, -1};

extern "C" void noterSignal(int)
{
    // Seul un appel sûr dans un gestionnaire de signal ; un tube plein a déjà une demande.
    const int erreur = errno;
    const char octet = 1;
    [[maybe_unused]] const ssize_t ecrit = ::write(tube[1], &octet, 1);
    errno = erreur;
}

}  // namespace

std::intptr_t installerDemandesDArret()
{
    if (tube[0] >= 0)
        return tube[0];
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and the draining loop
    // stops once it is empty. The pipe must exist before the handlers that write to it.
    if (::pipe2(tube, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    struct sigaction action {};
    action.sa_handler = noterSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
    return tube[0];
}

void lireDemandesDArret()
{
    char octets[64];
    while (tube[0] >= 0 && ::read(tube[0], octets, sizeof octets) > 0) {
    }
}

void fermetureFinie() {}

bool estFinDeSession(const void*) { return false; }

}  // namespace plateforme
