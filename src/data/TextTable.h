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
};
