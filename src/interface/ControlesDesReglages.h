// Les cases et les zones d'édition du panneau des options qui montrent un réglage de config.ini :
// la fenêtre y affiche les Reglages et les y relit avant de s'en servir ou de les enregistrer.
#pragma once

class QWidget;

namespace noyau {
struct Reglages;
}

namespace interface {

// Montre les réglages dans les contrôles de `fenetre`, sans déclencher leurs gestionnaires.
void montrerReglages(QWidget& fenetre, const noyau::Reglages& reglages);

// Relit dans `reglages` ce que montrent les contrôles de `fenetre`.
void lireReglages(const QWidget& fenetre, noyau::Reglages& reglages);

}  // namespace interface
