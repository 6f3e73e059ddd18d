#pragma once

#include "data/engine/Recordset.h"

#include <QComboBox>

// The first entry of the room and type filters: no filter at all.
inline const QString allRoomsEntry = QStringLiteral("所有房间");

// Adds an entry for every row of the snapshot: the text of one column, carrying the number of
// another (a type's name and its id).
inline void addEntries(QComboBox *list, const Recordset &rows, const QString &textColumn,
                       const QString &numberColumn)
{
    const int text = rows.fieldIndex(textColumn);
    const int number = rows.fieldIndex(numberColumn);
    for (int row = 0; row < rows.recordCount(); ++row)
        list->addItem(rows.value(row, text).toString(), int(rows.value(row, number).toInt()));
}
