/*
 * Serves a TextTable to Qt's views as a read-only flat model. setTable() stores a copy, and the
 * other methods answer from it by role. Headers also carry the column kinds, so code that holds
 * only a model can ask for them.
 */
#include "TextTableModel.h"

#include "ColumnRoles.h"
#include "data/base/LongTexts.h"

#include <QFont>

TextTableModel::TextTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void TextTableModel::setTable(const TextTable &table)
{
    // The reset pair must enclose the assignment: views drop their indexes and selection and read
    // the counts again.
    beginResetModel();
    m_table = table;
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.headers.size());
}

Qt::Alignment TextTableModel::alignment(int column) const
{
    // Used for cells and headers alike, which keeps a title lined up with its column.
    return (m_table.isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    // Only the row is checked; value() below gives an empty default where a row has fewer cells
    // than there are headers.
    if (!index.isValid() || index.row() >= m_table.rows.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return LongTexts::forList(m_table.rows.at(index.row()).value(index.column()));
    case Qt::ToolTipRole:
        return LongTexts::forTooltip(m_table.rows.at(index.row()).value(index.column()));
    case Qt::EditRole: // all of it, for an export
        return m_table.rows.at(index.row()).value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignment(index.column()));
    case Qt::FontRole:
        // With five rows and a total, row 4 is bold.
        if (m_table.endsWithTotal && index.row() == m_table.rows.size() - 1) {
            // Only the weight is set, so the view's font still supplies family and size.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers get no data from here.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_table.headers.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_table.headers.at(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignment(section));
    if (role == ColumnRoles::Number)
        return m_table.isNumberColumn(section);
    if (role == ColumnRoles::Percent)
        return m_table.isPercentColumn(section);
    if (role == ColumnRoles::Date)
        return m_table.isDateColumn(section);
    return QVariant();
}
