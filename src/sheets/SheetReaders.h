#pragma once

#include "Spreadsheet.h"
#include "TemplateWriter.h"

#include <QByteArray>

// The readers of each format and what they tell the user, for Spreadsheet::read.
namespace Spreadsheet::detail {

// In the module tarnwick-sheets (they need libzip and libfreexl): the program calls them
// through SheetsModule, never directly.
// Each fills the book and says whether the file could be read (Invalid, saying why, when not).
Outcome readXlsx(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                 Book *book);
Outcome readXls(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
                Book *book);
Outcome writeTemplateXlsx(const QString &path, const QString &sheetName,
                          const QList<TemplateColumn> &columns);

Outcome readCsv(const QString &path, const QByteArray &bytes, const Limits &limits, Book *book);

// A file that cannot be read as a list of students, and why.
inline Outcome unreadable(const QString &why)
{
    return Outcome::of(Outcome::Kind::Invalid, why);
}

QString notASpreadsheet(const QString &path);
QString damaged(const QString &path, const QString &reason);
QString encrypted(const QString &path);
QString tooLarge(const QString &path, qint64 bytes);

// Adds a row of cells to the table unless all of them are empty; false once the table holds
// as many rows as the limits allow (the row is then left out and the table marked).
bool addRow(SheetTable *table, int number, QList<SheetCell> cells, const Limits &limits,
            bool hidden = false);

} // namespace Spreadsheet::detail
