// Les cases et les zones d'édition du panneau des options qui montrent un réglage de config.ini :
// la fenêtre y affiche les Reglages et les y relit avant de s'en servir ou de les enregistrer.
#pragma once

namespace Ui {
class TForm_Menu;
}

namespace noyau {
struct Reglages;
}

namespace interface {

// Montre les réglages dans les contrôles de la fenêtre, sans déclencher leurs gestionnaires ;
// un port qui n'en est pas un laisse sa zone vide.
void montrerReglages(const Ui::TForm_Menu& ui, const noyau::Reglages& reglages);

// Relit dans `reglages` ce que montrent les contrôles ; un texte de port qui n'est pas un port
// laisse le port tel qu'il était.
void lireReglages(const Ui::TForm_Menu& ui, noyau::Reglages& reglages);

}  // namespace interface
