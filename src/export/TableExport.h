#pragma once

#include "ExportProgress.h"
#include "ExportRows.h"
#include "data/base/Outcome.h"

#include <QString>

#include <optional>

// A table in, a spreadsheet file out: .xlsx or .csv by the name's ending. The file is
// written under a temporary name beside the target and moved into place when complete, so a
// failure or a cancel leaves an earlier file of that name as it was.
class TableExport
{
public:
    enum class Format { Csv, Xlsx };

    // The format a file name asks for by its ending, in any letter case.
    static std::optional<Format> formatOf(const QString &path);

    // What becomes of a file that is already there.
    enum class Existing { Replace, Keep };

    // Numbers come only from the table's number columns. sheet: the name of the worksheet of
    // an .xlsx file. Done, Cancelled, or Failed with what the user is told, naming the file.
    static Outcome write(const QString &path, ExportRows &rows, const QString &sheet,
                         const ExportProgress &progress = {},
                         Existing existing = Existing::Replace);
    static Outcome write(const QString &path, const TextTable &table, const QString &sheet,
                         const ExportProgress &progress = {},
                         Existing existing = Existing::Replace);
};
