// Fenêtre du compte rendu de l'installation des mises à jour : titre, détail et lignes du compte rendu.
#pragma once

#include "noyau/installation/RapportInstallation.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace Ui {
class TFormMiseAJour;
}

class TFormMiseAJour : public QWidget, public noyau::RapportInstallation {
    Q_OBJECT

public:
    explicit TFormMiseAJour(QWidget* owner);
    ~TFormMiseAJour() override;

    void afficher() override;
    void masquer() override;
    void repeindre() override;
    void definirTitre(const QString& texte) override;
    QString titre() const override;
    void definirDetail(const QString& texte) override;
    QString detail() const override;
    void ajouterLigne(const QString& ligne) override;
    QStringList lignes() const override;
    void signalerErreur(const QString& texte) override;

    // Intervalle le plus court entre deux dessins déclenchés par des changements.
    static constexpr int IntervalleDessin = 40;  // ms

protected:
    bool event(QEvent* evenement) override;

private:
    Ui::TFormMiseAJour* ui;
    // Un changement pas encore dessiné : repeindre() n'a rien à faire si le pompage l'a déjà dessiné.
    void aRepeindre() { m_aRepeindre = true; }
    // Dessine la demande de dessin retenue parce qu'elle venait moins de IntervalleDessin après le dernier.
    void dessinerRetenu();

    bool m_aRepeindre = true;
    QElapsedTimer m_depuisDessin;
    QTimer m_relache;
    // Les lignes telles que le texte du compte rendu les rend, tenues à jour ligne par ligne.
    QStringList m_lignes{QString()};
};
