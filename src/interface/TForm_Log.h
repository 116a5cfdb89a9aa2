// Fenêtre d'historique des téléchargements (« Informations supplémentaires ») du composant de mise à jour.
#pragma once

#include <QDialog>

namespace Ui {
class TForm_Log;
}

namespace noyau {
class HistoriqueTelechargements;
}

class ModeleHistorique;

// Montre l'historique que lui confie son propriétaire ; la demande d'effacement lui revient par un signal.
class TForm_Log : public QDialog {
    Q_OBJECT

public:
    explicit TForm_Log(const noyau::HistoriqueTelechargements& historique);
    ~TForm_Log() override;

    void FormCreate();
    void FormShow();
    void ChangerFondComposants();
    void Rpn_EffacerClick();
    void ListView_LogDblClick();
    void Memo_contenu_des_fichiers_lusDblClick();
    void Rpn_FermerDetailClick();

    // Case « Ne pas tenir compte des téléchargements déjà effectués ».
    bool IgnorerTelechargementsDejaEffectues() const;
    // L'historique du composant a changé.
    void HistoriqueModifie();

signals:
    // L'utilisateur a confirmé l'effacement de l'historique.
    void effacementDemande();

protected:
    void showEvent(QShowEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    Ui::TForm_Log* ui;
    // L'historique du composant, affiché par ListView_Log.
    ModeleHistorique* Historique;
};
