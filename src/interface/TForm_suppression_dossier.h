// Fenêtre d'attente montrée pendant la suppression d'un dossier de l'application.
#pragma once

#include "noyau/installation/AttenteSuppression.h"

#include <QWidget>

namespace Ui {
class TForm_suppression_dossier;
}

class TForm_suppression_dossier : public QWidget, public noyau::AttenteSuppression {
    Q_OBJECT

public:
    explicit TForm_suppression_dossier(QWidget* owner);
    ~TForm_suppression_dossier() override;

    void montrer(const QString& element) override;
    void masquer() override;

private:
    Ui::TForm_suppression_dossier* ui;
};
