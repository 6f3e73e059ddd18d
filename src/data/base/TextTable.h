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
    // Of those, columns of percentages (89.6 for 89.6 %), and columns of dates in the form the
    // lists show them (2026/9/1): a spreadsheet gets them as such.
    QList<bool> percentColumns;
    QList<bool> dateColumns;

    bool isNumberColumn(int column) const { return numberColumns.value(column, false); }
    bool isPercentColumn(int column) const { return percentColumns.value(column, false); }
    bool isDateColumn(int column) const { return dateColumns.value(column, false); }
};
