// Fenêtre d'attente montrée pendant la recherche de mises à jour au démarrage.
#pragma once

#include <QWidget>

namespace Ui {
class TForm_RechercheAutomatiqueMAJ;
}

class TForm_RechercheAutomatiqueMAJ : public QWidget {
    Q_OBJECT

public:
    explicit TForm_RechercheAutomatiqueMAJ(QWidget* owner);
    ~TForm_RechercheAutomatiqueMAJ() override;

    void FormCreate();

private:
    Ui::TForm_RechercheAutomatiqueMAJ* ui;
};
