#pragma once

#include "ExportProgress.h"
#include "ExportRows.h"
#include "data/base/Outcome.h"

#include <QByteArray>
#include <QString>

// One worksheet through libxlsxwriter: a bold, frozen header row, the plain numbers of number
// columns as numbers, every other cell as a string cell (so that no text is ever taken for a
// formula), column widths that fit the contents.
class XlsxWriter
{
public:
    // The most characters a cell of Excel holds.
    static constexpr qsizetype longestCell = 32767;

    // The name Excel allows for a sheet: at most 31 characters, none of []:*?/\ .
    static QString sheetName(const QString &wanted);
    // Text as the file keeps it, in UTF-8, escaped in place: texts that look like the format's
    // own escapes (_x0041_) and NUL, so that every reader gets the text back as it was (the
    // other control characters libxlsxwriter escapes itself).
    static void escapeText(QByteArray *utf8);

    // A failure's text: why it failed, in the program's words.
    static Outcome write(const QString &path, const QString &sheet, ExportRows &rows,
                         const ExportProgress &progress);
};
