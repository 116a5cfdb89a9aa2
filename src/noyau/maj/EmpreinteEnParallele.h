// Empreinte calculée par un second fil pendant que l'appelant reçoit et écrit : sur deux cœurs,
// le calcul ne retient plus la réception.
#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace noyau {

class Empreinte;

class EmpreinteEnParallele {
public:
    // `empreinte` ne doit plus servir qu'à travers cet objet jusqu'à finir().
    explicit EmpreinteEnParallele(Empreinte& empreinte);
    ~EmpreinteEnParallele();
    EmpreinteEnParallele(const EmpreinteEnParallele&) = delete;
    EmpreinteEnParallele& operator=(const EmpreinteEnParallele&) = delete;

    // Les octets sont recopiés : l'appelant peut réutiliser son tampon au retour.
    void ajouter(const char* octets, qint64 taille);
    // Ajoute ce qui reste et arrête le fil : l'empreinte est alors complète.
    void finir();

private:
    void envoyer();
    void calculer();

    Empreinte& m_empreinte;
    std::vector<char> m_courant;  // tampon en cours de remplissage

    std::mutex m_verrou;
    std::condition_variable m_signal;
    std::vector<std::vector<char>> m_libres;
    std::deque<std::vector<char>> m_pleins;
    bool m_fin = false;
    std::thread m_fil;
};

}  // namespace noyau
