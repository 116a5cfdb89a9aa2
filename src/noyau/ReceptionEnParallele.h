// Octets reçus, écrits dans le fichier et ajoutés à l'empreinte par un second fil : la réception
// continue pendant le calcul de l'empreinte et l'écriture.
#pragma once

#include "plateforme/Plateforme.h"

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace noyau {

class Empreinte;

class ReceptionEnParallele {
public:
    // Le fichier et l'empreinte ne doivent plus servir qu'à travers cet objet jusqu'à finir().
    ReceptionEnParallele(plateforme::FichierSequentiel& fichier, Empreinte& empreinte);
    ~ReceptionEnParallele();
    ReceptionEnParallele(const ReceptionEnParallele&) = delete;
    ReceptionEnParallele& operator=(const ReceptionEnParallele&) = delete;

    // Faux si une écriture a déjà échoué (l'erreur est celle du fichier).
    bool ajouter(const char* octets, qint64 taille);
    // Écrit ce qui reste et arrête le fil ; faux si une écriture a échoué.
    bool finir();

private:
    void envoyer();
    void traiter();

    plateforme::FichierSequentiel& m_fichier;
    Empreinte& m_empreinte;
    std::vector<char> m_courant;  // tampon en cours de remplissage

    std::mutex m_verrou;
    std::condition_variable m_signal;
    std::vector<std::vector<char>> m_libres;
    std::deque<std::vector<char>> m_pleins;
    bool m_fin = false;
    bool m_echec = false;
    std::thread m_fil;
};

}  // namespace noyau
