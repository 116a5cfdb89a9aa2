// Fenêtre du compte rendu de l'installation vue du noyau : ligne de titre, ligne de détail, lignes
// du compte rendu, échecs à montrer ; la fenêtre la réalise, les tests la simulent.
#pragma once

#include <QString>
#include <QStringList>

namespace noyau {

class RapportInstallation {
public:
    virtual ~RapportInstallation() = default;

    virtual void afficher() = 0;
    virtual void masquer() = 0;
    // Redessine la fenêtre tout de suite, sans traiter les autres messages. Sans cet appel, la
    // fenêtre peut espacer les dessins que les changements demandent (le pompage les fait).
    virtual void repeindre() = 0;

    virtual void definirTitre(const QString& texte) = 0;
    virtual QString titre() const = 0;
    virtual void definirDetail(const QString& texte) = 0;
    virtual QString detail() const = 0;

    virtual void ajouterLigne(const QString& ligne) = 0;
    // Un échec en cours de route : la fenêtre le montre dans une boîte d'erreur (bouton OK) avant
    // que l'étape continue.
    virtual void signalerErreur(const QString& texte) = 0;
    // Le compte rendu entier, qui commence par une ligne vide.
    virtual QStringList lignes() const = 0;
};

}  // namespace noyau
