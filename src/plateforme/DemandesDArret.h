// Demandes d'arrêt venues du système : SIGINT, SIGTERM et SIGHUP sous POSIX ; sous Windows, les
// événements de la console (Ctrl+C, fermeture, fin de session, arrêt) et les messages de fin de
// session. Le gestionnaire ne fait que le noter (un octet dans un tube, un événement) : la boucle des
// messages du programme le voit et lance les étapes de fermeture.
#pragma once

#include <cstdint>

namespace plateforme {

// Installe les gestionnaires (une fois) ; rend ce que la boucle des messages surveille : le côté
// lecture du tube sous POSIX, le HANDLE de l'événement sous Windows ; -1 en cas d'échec.
std::intptr_t installerDemandesDArret();

// Vide ce qu'ont noté les gestionnaires (à l'appel de la boucle des messages).
void lireDemandesDArret();

// Les étapes de fermeture sont finies : sous Windows, le gestionnaire de la console, qui retient le
// système (au plus quelques secondes), rend la main. Sans effet ailleurs.
void fermetureFinie();

// Vrai si le message natif (MSG* sous Windows) annonce la fin de la session ; toujours faux ailleurs.
bool estFinDeSession(const void* message);

}  // namespace plateforme
