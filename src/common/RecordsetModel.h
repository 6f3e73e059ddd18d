#pragma once

#include "data/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The rows of a query, shown as a list in report mode: chosen columns of a snapshot, each
// value in its text form (Null as empty). Holding the snapshot itself keeps a refill of tens
// of thousands of rows to one copy; texts are made only for the rows on screen.
class RecordsetModel : public QAbstractTableModel
{
public:
    struct Column
    {
        QString header;
        QString field; // column name in the result
        Qt::Alignment alignment;
    };

    explicit RecordsetModel(QList<Column> columns, QObject *parent = nullptr);

    // Replaces every row with those of the snapshot, in its order.
    void setRows(const Recordset &rows);

    // The text of a cell, as the list shows it.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Column> m_columns;
    Recordset m_rows;
    std::vector<int> m_fieldIndex;
};
