#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/IntakeColumns.h"

// A spreadsheet read for bringing students in: the sheet, its columns and its rows, or what
// keeps it from being used.
namespace Intake {

// Where the user chooses what the sheet lacks, said after the problem: the window names its
// controls, the tool its options.
struct Choosing
{
    QString columns = QStringLiteral("请在\"各列对应\"中选择。");
    QString sheet = QStringLiteral("请在\"工作表\"中选择。");
};

struct Sheet
{
    Spreadsheet::Book book;
    Mapping found;   // as the headers name the columns
    Mapping mapping; // as used: what was found, with the choices the office remembered
    QList<RawRow> rows;
    QString problem; // for the user; empty when the rows can be previewed
    Choosing choosing;

    bool usable() const { return problem.isEmpty(); }
};

// Reads the file (one of its worksheets) and finds its columns; the columns the office chose
// before for a sheet with the same headers are taken again (through the data store, when it
// is connected).
Sheet readSheet(const QString &path, int sheet = 0, const Choosing &choosing = Choosing());
// The rows again after the user changed the mapping.
void remap(Sheet *sheet, const Mapping &mapping);

// Keeps the mapping the user chose for the next sheet with the same headers; quietly nothing
// when it cannot be kept (a database of an older version, a server that does not let this
// account), as it is only a help.
void rememberMapping(const Sheet &sheet);

// The most students one batch brings in.
inline constexpr int mostRows = 10000;

} // namespace Intake
