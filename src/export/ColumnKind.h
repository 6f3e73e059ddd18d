#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a column of an exported table holds, decided from its cells: a column whose every
// non-empty cell is a plain number is a number column, any other a text column. Headers
// play no part, so that whatever a list shows comes out the same way.
struct ColumnKind
{
    bool number = false;
    int decimals = 0; // the most digits after the point in any cell of a number column

    // Plain numbers only: an optional minus, digits without a leading zero (at most 15, what a
    // spreadsheet keeps exactly), and optionally a point with up to 6 digits. "007", "1e5",
    // "+1", " 1" and "1." are texts.
    static bool isPlainNumber(const QString &text, int *decimals = nullptr);
    static QList<ColumnKind> of(const QList<QStringList> &rows, int columns);
};
