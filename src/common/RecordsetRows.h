#pragma once

#include "data/base/TextTable.h"
#include "data/engine/Recordset.h"

#include <QString>

// Rows made in a window for a list over a RecordsetModel (a register, a table of a report).
inline void addText(RecordsetBuilder &rows, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    rows.addText(utf8.constData(), utf8.size());
}

// A table's rows under its headers: its number columns as numbers (empty cells Null), so that
// the list sorts them as numbers; the other cells as texts.
inline Recordset recordsetOf(const TextTable &table)
{
    RecordsetBuilder rows(table.headers);
    for (const QStringList &row : table.rows) {
        for (int c = 0; c < table.headers.size(); ++c) {
            const QString cell = row.value(c);
            bool number = false;
            const qint64 value = table.isNumberColumn(c) ? cell.toLongLong(&number) : 0;
            if (number)
                rows.addInteger(value);
            else if (table.isNumberColumn(c) && cell.isEmpty())
                rows.addNull();
            else
                addText(rows, cell);
        }
        rows.endRow();
    }
    return rows.finish();
}
