#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/IntakeColumns.h"

// A spreadsheet read for bringing students in: the sheet (or why it could not be read), its
// columns and its rows; beside it, what keeps the rows from being previewed, for the user.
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
    Fallible<Spreadsheet::Book> book;
    Mapping found;   // as the headers name the columns
    Mapping mapping; // as used: what was found, with the choices the office remembered
    QList<RawRow> rows;
    Choosing choosing;
};

// Reads the file (one of its worksheets) and finds its columns; done when the rows can be
// previewed. The columns the office chose before for a sheet with the same headers are taken
// again (through the data store, when it is connected).
Fallible<Sheet> readSheet(const QString &path, int sheet = 0,
                          const Choosing &choosing = Choosing());
// The rows again after the user changed the mapping.
void remap(Fallible<Sheet> *sheet, const Mapping &mapping);

// Keeps the mapping the user chose for the next sheet with the same headers; quietly nothing
// when it cannot be kept (a database of an older version, a server that does not let this
// account), as it is only a help.
void rememberMapping(const Sheet &sheet);

// The most students one batch brings in.
inline constexpr int mostRows = 10000;

} // namespace Intake
