#pragma once

#include <QList>
#include <QString>

// One worksheet as a spreadsheet file holds it, read for bringing students in: the rows that
// hold anything, each cell with what kind of value it stored.
struct SheetCell
{
    enum class Kind : quint8 {
        Empty,
        Text,    // as stored
        Number,  // in its shortest exact decimal form: "13812345678", "3.5"
        Date,    // a date (a number formatted as one, or stored as one): "2008-05-03"
        Boolean, // "TRUE" or "FALSE"
        Error,   // what the spreadsheet program showed: "#N/A"
    };
    Kind kind = Kind::Empty;
    QString text;

    bool isEmpty() const { return kind == Kind::Empty; }
};

struct SheetRow
{
    int number = 0;         // as the spreadsheet program shows it, from 1
    QList<SheetCell> cells; // from column A; a short row has no cells past its last value
    bool hidden = false;    // the spreadsheet program does not show it
};

struct SheetTable
{
    QString name;
    QList<SheetRow> rows;     // only rows that hold anything, in order
    int columns = 0;          // of the widest row
    bool tooManyRows = false; // reading stopped at the row limit
};
