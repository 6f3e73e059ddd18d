#include "RecordsetModel.h"

RecordsetModel::RecordsetModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RecordsetModel::setRows(const Recordset &rows)
{
    beginResetModel();
    m_rows = rows;
    m_fieldIndex.clear();
    for (const Column &column : std::as_const(m_columns))
        m_fieldIndex.push_back(m_rows.fieldIndex(column.field));
    endResetModel();
}

QString RecordsetModel::text(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_fieldIndex.size())
        return QString();
    return m_rows.value(row, m_fieldIndex[size_t(column)]).toString();
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    return QVariant();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    return QVariant();
}
