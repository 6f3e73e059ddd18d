#pragma once

#include "ColumnKind.h"
#include "ExportProgress.h"

#include <QList>
#include <QString>
#include <QStringList>

// One worksheet through libxlsxwriter: a bold, frozen header row, numbers of number columns as
// numbers, every other cell as a string cell (so that no text is ever taken for a formula),
// column widths that fit the contents.
class XlsxWriter
{
public:
    // The name Excel allows for a sheet: at most 31 characters, none of []:*?/\ .
    static QString sheetName(const QString &wanted);
    // Text as the file keeps it: control characters and texts that look like the format's
    // own escapes (_x0041_) are escaped, so that every reader gets the text back as it was.
    static QString escapedText(const QString &text);

    static ExportOutcome write(const QString &path, const QString &sheet,
                               const QStringList &headers, const QList<QStringList> &rows,
                               const QList<ColumnKind> &kinds, const ExportProgress &progress,
                               QString *reason);
};
