#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/IntakeColumns.h"

// A spreadsheet read for bringing students in: the sheet (or why it could not be read), its
// columns and its rows; beside it, what keeps the rows from being previewed, for the user.
namespace Intake {

struct Sheet
{
    Fallible<Spreadsheet::Book> book;
    Mapping mapping;
    QList<RawRow> rows;
};

// Reads the file (one of its worksheets) and finds its columns; done when the rows can be
// previewed.
Fallible<Sheet> readSheet(const QString &path, int sheet = 0);
// The rows again after the user changed the mapping.
void remap(Fallible<Sheet> *sheet, const Mapping &mapping);

// The most students one batch brings in.
inline constexpr int mostRows = 10000;

} // namespace Intake
