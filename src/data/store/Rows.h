#pragma once

#include "data/engine/Recordset.h"

#include <QList>
#include <QString>

// The value of a row's column, named, in a snapshot: how a Row reads its fields.
inline Value cellOf(const Recordset &rows, int row, const QString &column)
{
    return rows.value(row, rows.fieldIndex(column));
}

// Rows read through the data store, each typed as Row reads it (Row::read(snapshot, row)),
// and the snapshot itself for a list that shows them all: a list of tens of thousands of rows
// holds the snapshot, not a value of every row.
template <class Row> class Rows
{
public:
    Rows() = default;
    explicit Rows(Recordset rows) : m_rows(std::move(rows)) {}

    int size() const { return m_rows.recordCount(); }
    bool isEmpty() const { return size() == 0; }
    Row at(int row) const { return Row::read(m_rows, row); }
    QList<Row> toList() const
    {
        QList<Row> all;
        all.reserve(size());
        for (int row = 0; row < size(); ++row)
            all.append(at(row));
        return all;
    }
    // Every row as it came, its columns named as Row names its fields.
    const Recordset &snapshot() const { return m_rows; }

private:
    Recordset m_rows;
};
