#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A table as a report shows it: column headers, then rows of cells as text.
struct TextTable
{
    QStringList headers;
    QList<QStringList> rows;
    bool endsWithTotal = false; // the last row sums up the others
    // The columns that hold numbers, by what the data is (a count, a 16-bit number of the
    // database); every other column holds texts, however numeric its cells look (a phone).
    QList<bool> numberColumns;

    bool isNumberColumn(int column) const { return numberColumns.value(column, false); }
};
