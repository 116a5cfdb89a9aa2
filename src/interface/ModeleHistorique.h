// Historique des téléchargements de la mise à jour en ligne, vu par la liste de la fenêtre d'historique.
#pragma once

#include "noyau/maj/HistoriqueTelechargements.h"

#include <QAbstractTableModel>

class ModeleHistorique : public QAbstractTableModel {
    Q_OBJECT

public:
    ModeleHistorique(const noyau::HistoriqueTelechargements& historique, QObject* parent);

    // L'historique a changé : la liste affichée le relit.
    void actualiser();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const noyau::HistoriqueTelechargements& m_historique;
};
