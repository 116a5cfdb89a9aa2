/*
 * Builds a repeating timer from single shots of horloge(), keeping the number of the pending one
 * so that any change can cancel it.
 */
#include "noyau/commun/Minuterie.h"

#include "noyau/commun/Services.h"

namespace noyau {

Minuterie::Minuterie(int intervalle, QObject* parent) : QObject(parent), m_intervalle(intervalle) {}

Minuterie::~Minuterie() { horloge().annuler(m_numero); }

void Minuterie::setEnabled(bool active)
{
    m_active = active;
    armer();
}

void Minuterie::setInterval(int millisecondes)
{
    m_intervalle = millisecondes;
    armer();
}

// Chaque changement repart de zéro, comme une minuterie des fenêtres d'origine.
void Minuterie::armer()
{
    horloge().annuler(m_numero);
    m_numero = 0;
    if (!m_active || m_intervalle <= 0)
        return;
    m_numero = horloge().apres(m_intervalle, this, [this] {
        // Rearmed before the signal, so a slot calling setEnabled(false) cancels the shot just
        // scheduled.
        armer();
        emit OnTimer();
    });
}

}  // namespace noyau
