// Fenêtre de mise à jour (« Mise à jour... ») : recherche, liste et téléchargement des mises à jour.
#pragma once

#include "noyau/Services.h"

#include <QDialog>

namespace Ui {
class TForm_Download;
}

class TMajOnLine;

class TForm_Download : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Download(TMajOnLine* majOnLine);
    ~TForm_Download() override;

    Ui::TForm_Download* ui;
    TMajOnLine* MajOnLine;
    // Réglages du dialogue d'enregistrement d'une installation complète.
    noyau::DemandeFichier BoiteSauver;

    void FormShow();
    void ChangerFondComposants();
    void Button_RechercheMiseAJourClick();
    void Button_TelechargerMiseAJourClick();
    void RpnButton_AfficherLogClick();
    void ListView_FichiersAChargerClick();
    void Button_FermerClick();

protected:
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
};
