// Liste de l'historique des téléchargements vue par la liste de la fenêtre d'historique.
#pragma once

#include "noyau/HistoriqueTelechargements.h"

#include <QAbstractTableModel>

class ModeleHistorique : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ModeleHistorique(QObject* parent = nullptr);

    const noyau::HistoriqueTelechargements& historique() const { return m_historique; }

    // Chaque changement passe par ici pour que la liste affichée suive.
    void ajouterEnTete(const noyau::HistoriqueTelechargements::Ligne& ligne);
    void vider();
    bool LoadListviewStrings(const QString& chemin);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    noyau::HistoriqueTelechargements m_historique;
};
