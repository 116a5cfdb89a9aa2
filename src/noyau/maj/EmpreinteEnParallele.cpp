#include "noyau/maj/EmpreinteEnParallele.h"

#include "noyau/maj/Empreinte.h"

#include <algorithm>

namespace noyau {

namespace {
// libcurl rend les octets par 16 Ko : on les regroupe pour passer la main au fil en moins de fois.
// Trois tampons : un qui se remplit, un au calcul, un d'avance.
constexpr std::size_t TailleTampon = 256 * 1024;
constexpr int NombreTampons = 3;
}  // namespace

EmpreinteEnParallele::EmpreinteEnParallele(Empreinte& empreinte) : m_empreinte(empreinte), m_libres(NombreTampons - 1)
{
    m_courant.reserve(TailleTampon);
    for (std::vector<char>& tampon : m_libres)
        tampon.reserve(TailleTampon);
    m_fil = std::thread([this] { calculer(); });
}

EmpreinteEnParallele::~EmpreinteEnParallele() { finir(); }

void EmpreinteEnParallele::ajouter(const char* octets, qint64 taille)
{
    auto reste = std::size_t(taille);
    while (reste > 0) {
        const std::size_t n = std::min(reste, TailleTampon - m_courant.size());
        m_courant.insert(m_courant.end(), octets, octets + n);
        octets += n;
        reste -= n;
        if (m_courant.size() == TailleTampon)
            envoyer();
    }
}

// Passe le tampon plein au fil et en prend un libre, en attendant s'il le faut.
void EmpreinteEnParallele::envoyer()
{
    std::unique_lock verrou(m_verrou);
    m_pleins.push_back(std::move(m_courant));
    m_signal.notify_all();
    m_signal.wait(verrou, [this] { return !m_libres.empty(); });
    m_courant = std::move(m_libres.back());
    m_libres.pop_back();
    m_courant.clear();
}

void EmpreinteEnParallele::calculer()
{
    std::unique_lock verrou(m_verrou);
    for (;;) {
        m_signal.wait(verrou, [this] { return m_fin || !m_pleins.empty(); });
        if (m_pleins.empty())
            return;
        std::vector<char> tampon = std::move(m_pleins.front());
        m_pleins.pop_front();
        verrou.unlock();
        m_empreinte.ajouter(tampon.data(), qint64(tampon.size()));
        verrou.lock();
        m_libres.push_back(std::move(tampon));
        m_signal.notify_all();
    }
}

void EmpreinteEnParallele::finir()
{
    if (!m_fil.joinable())
        return;
    {
        const std::lock_guard verrou(m_verrou);
        if (!m_courant.empty())
            m_pleins.push_back(std::move(m_courant));
        m_fin = true;
    }
    m_signal.notify_all();
    m_fil.join();
}

}  // namespace noyau
