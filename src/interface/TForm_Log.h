// Fenêtre d'historique des téléchargements (« Informations supplémentaires ») du composant de mise à jour.
#pragma once

#include <QDialog>

namespace Ui {
class TForm_Log;
}

class ModeleHistorique;
class TMajOnLine;

class TForm_Log : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Log(TMajOnLine* majOnLine);
    ~TForm_Log() override;

    Ui::TForm_Log* ui;
    TMajOnLine* MajOnLine;
    // La liste de l'historique, affichée par ListView_Log.
    ModeleHistorique* Historique;

    void FormCreate();
    void FormShow();
    void ChangerFondComposants();
    void Rpn_EffacerClick();
    void ListView_LogDblClick();
    void Memo_contenu_des_fichiers_lusDblClick();
    void Rpn_FermerDetailClick();

protected:
    void showEvent(QShowEvent* evenement) override;
    void paintEvent(QPaintEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
};
