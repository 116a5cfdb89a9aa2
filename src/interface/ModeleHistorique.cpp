/*
 * Presents the download history to a Qt view as a read-only table under eight fixed headings. The
 * model keeps a reference to the history and copies no rows, so that object must outlive it.
 * Whoever changes the history has to call actualiser() afterwards, or attached views go on using
 * the row count and cells they already asked for.
 */
#include "ModeleHistorique.h"

#include <QStringList>

namespace {

constexpr int ColonneStatus = 5;
const QStringList Titres{QStringLiteral("Fichier"),      QStringLiteral("Version"), QStringLiteral("Taille (octets)"),
                         QStringLiteral("Téléchargé le"), QStringLiteral("Heure"),   QStringLiteral("Status"),
                         QStringLiteral("Localisation"),  QStringLiteral("Resultat")};

}  // namespace

ModeleHistorique::ModeleHistorique(const noyau::HistoriqueTelechargements& historique, QObject* parent)
    : QAbstractTableModel(parent), m_historique(historique)
{
}

void ModeleHistorique::actualiser()
{
    // The reset encloses no change because the rows live outside the model. It makes views query
    // everything again, at the cost of their selection and persistent indexes.
    beginResetModel();
    endResetModel();
}

int ModeleHistorique::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_historique.nombre());
}

int ModeleHistorique::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(Titres.size()); }

QVariant ModeleHistorique::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Colonne « Status » : la raison d'un échec de cette exécution au survol.
    if (role == Qt::ToolTipRole && index.column() == ColonneStatus)
        return m_historique.raison(index.row());
    if (role != Qt::DisplayRole)
        return {};
    // Une ligne lue d'un fichier peut avoir moins de huit champs.
    const noyau::HistoriqueTelechargements::Ligne& ligne = m_historique.lignes().at(index.row());
    return index.column() < ligne.size() ? ligne.at(index.column()) : QString();
}

QVariant ModeleHistorique::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Titres.size())
        return Titres.at(section);
    return {};
}
