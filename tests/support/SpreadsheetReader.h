#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A spreadsheet file as an independent reader sees it: openpyxl for .xlsx, Python's csv
// module for .csv, both run as Debian's python3 in a process of their own.
struct ReadSheet
{
    bool ok = false;
    QString error;
    QString title;            // the worksheet's name (.xlsx)
    QList<QStringList> cells; // every row; a number written as in the list, an empty cell "",
                              // a date as the lists show dates (2026/9/1)
    QList<QStringList> types; // openpyxl's data type of each cell: "s", "n", "d", or "" when empty
    QList<QStringList> formats; // each cell's number format (.xlsx)
    QList<bool> headerBold;     // per column of the first row
    QString freezePanes;        // "A2" when the first row is frozen
    QList<double> widths;       // per column, as the file sets them
};

ReadSheet readSpreadsheet(const QString &path);

// What openpyxl 3.0 gives for a text of an .xlsx: the file keeps a carriage return as the
// format's escape _x000D_, and a text that looks like such an escape escaped once more
// (_x005F_x0041_); spreadsheet programs turn both back into the text, openpyxl leaves them.
QString asOpenpyxlReadsIt(QString text);

// Texts that must come back from an export exactly as they went in, never run as formulas.
QStringList hostileTexts();
