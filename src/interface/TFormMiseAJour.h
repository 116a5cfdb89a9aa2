// Fenêtre du compte rendu de l'installation des mises à jour : titre, détail et lignes du compte rendu.
#pragma once

#include "noyau/RapportInstallation.h"

#include <QWidget>

namespace Ui {
class TFormMiseAJour;
}

class TFormMiseAJour : public QWidget, public noyau::RapportInstallation {
    Q_OBJECT

public:
    explicit TFormMiseAJour(QWidget* owner);
    ~TFormMiseAJour() override;

    Ui::TFormMiseAJour* ui;

    void afficher() override;
    void masquer() override;
    void repeindre() override;
    void definirTitre(const QString& texte) override;
    QString titre() const override;
    void definirDetail(const QString& texte) override;
    QString detail() const override;
    void ajouterLigne(const QString& ligne) override;
    QStringList lignes() const override;

protected:
    bool event(QEvent* evenement) override;

private:
    // Un changement pas encore dessiné : repeindre() n'a rien à faire si le pompage l'a déjà dessiné.
    void aRepeindre() { m_aRepeindre = true; }
    bool m_aRepeindre = true;
};
