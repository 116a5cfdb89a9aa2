#include "TTimer.h"

TTimer::TTimer(int intervalle, QObject* parent) : QObject(parent), m_intervalle(intervalle)
{
    connect(&m_minuterie, &QTimer::timeout, this, &TTimer::OnTimer);
}

void TTimer::setEnabled(bool active)
{
    m_active = active;
    mettreAJour();
}

void TTimer::setInterval(int millisecondes)
{
    m_intervalle = millisecondes;
    mettreAJour();
}

void TTimer::mettreAJour()
{
    // Un intervalle nul ou négatif arme une minuterie qui ne se déclenche jamais.
    if (m_active && m_intervalle > 0)
        m_minuterie.start(m_intervalle);
    else
        m_minuterie.stop();
}
