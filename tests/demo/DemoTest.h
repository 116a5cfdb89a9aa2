// Aides des tests de bout en bout sur la démonstration : le vrai shell sous un relais qui note le
// navigateur, un port libre, une requête HTTP sur la boucle locale.
#pragma once

#include "plateforme/Plateforme.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <filesystem>
#include <memory>

// Les scripts passent par le vrai shell ; l'adresse du navigateur est seulement notée.
class ShellRelais : public plateforme::Shell {
public:
    explicit ShellRelais(const std::filesystem::path& etat);
    ~ShellRelais() override;

    std::intptr_t executer(const std::string& fichier, const std::string& parametres, plateforme::ModeAffichage mode,
                           std::int64_t* processus) override;
    plateforme::FinProcessus finProcessus(std::int64_t processus) override;
    void retenirConsoleServeur(std::int64_t processus) override;
    bool consoleServeurOuverte() override;
    bool fermerConsoleServeur() override;
    std::optional<plateforme::OccupantPort> occupantPort(std::uint16_t port) override;

    QStringList adresses;
    // Consoles (groupes de processus, processus sous Windows) retenues par le tableau de bord.
    QList<std::int64_t> groupes;

private:
    std::unique_ptr<plateforme::Shell> m_systeme;
};

quint16 portLibre();

// Réponse HTTP complète d'une requête GET, vide si personne ne répond.
QByteArray obtenir(quint16 port, const QByteArray& chemin = "/");
