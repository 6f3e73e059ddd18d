#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/IntakeColumns.h"

// A spreadsheet read for bringing students in: the sheet, its columns and its rows, or what
// keeps it from being used.
namespace Intake {

struct Sheet
{
    Spreadsheet::Book book;
    Mapping mapping;
    QList<RawRow> rows;
    QString problem; // for the user; empty when the rows can be previewed

    bool usable() const { return problem.isEmpty(); }
};

// Reads the file (one of its worksheets) and finds its columns.
Sheet readSheet(const QString &path, int sheet = 0);
// The rows again after the user changed the mapping.
void remap(Sheet *sheet, const Mapping &mapping);

// The most students one batch brings in.
inline constexpr int mostRows = 10000;

} // namespace Intake
