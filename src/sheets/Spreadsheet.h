#pragma once

#include "data/base/Outcome.h"
#include "data/base/SheetTable.h"

#include <QString>
#include <QStringList>

// Reading the spreadsheets an office receives (what Excel and WPS save): .xlsx, .xls and .csv,
// told apart by their content, not by their names. Nothing is ever evaluated: a formula's
// stored value is read, macros and links are ignored. Whatever the file holds, reading ends
// with the rows or with a message for the user, within the limits below.
namespace Spreadsheet {

enum class Format { Xlsx, Xls, Csv };

struct Limits
{
    qint64 fileBytes = 64 * 1024 * 1024;
    // What the parts of an .xlsx read may unpack to, together: a list of students is a few
    // megabytes, a zip that claims more is refused before anything is unpacked, and what is
    // unpacked is counted as it is read.
    qint64 unpackedBytes = 64 * 1024 * 1024;
    int rows = 10100;  // rows that hold anything; reading stops after them
    int columns = 256; // cells further right are left out
    // Cells, rows and merged ranges a sheet may hold, empty ones too, and the texts of an
    // .xlsx's table of shared strings: reading stops with a message at either, so that a
    // small file of millions of tiny or empty cells takes neither the memory nor the time.
    int cells = 1000000;
    int strings = 1000000;
};

// A file read: Spreadsheet::read says whether it could be, and what the user is told when not,
// naming the file.
struct Book
{
    Format format = Format::Csv;
    QStringList sheetNames; // every worksheet, in the workbook's order (one for .csv)
    int sheet = 0;          // the one read
    SheetTable table;
};

// Reads one worksheet of the file: the first unless another is chosen.
Fallible<Book> read(const QString &path, int sheet = 0, const Limits &limits = Limits());

// A number as a cell shows it when it has no format: integers in full, never as 1.23E+11.
QString numberText(double number);
// A serial date of Excel's 1900 (or 1904) system, as yyyy-MM-dd; empty for a number that is
// no day from 1900 (or 1904) to 9999.
QString serialDateText(double serial, bool from1904 = false);

} // namespace Spreadsheet
