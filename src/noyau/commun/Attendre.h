// Attente de (2n + 1) × 500 ms sans bloquer : la suite part d'une minuterie de l'horloge des services.
#pragma once

#include <QtGlobal>

#include <functional>

class QObject;

namespace noyau {

// `puis` part au bout de l'attente (aussitôt si 2 × n, sur 32 bits signés, est négatif), tant que
// `contexte` vit ; le numéro rendu l'annule (horloge().annuler).
quint64 Attendre(int n, QObject* contexte, std::function<void()> puis);

}  // namespace noyau
