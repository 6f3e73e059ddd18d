#pragma once

#include "Spreadsheet.h"
#include "TemplateWriter.h"

#include <QByteArray>

// The readers of each format and what they tell the user, for Spreadsheet::read.
namespace Spreadsheet::detail {

// In the module tarnwick-sheets (they need libzip and libfreexl): the program calls them
// through SheetsModule, never directly.
void readXlsx(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
              Book *book);
void readXls(const QString &path, const QByteArray &bytes, int sheet, const Limits &limits,
             Book *book);
bool writeTemplateXlsx(const QString &path, const QString &sheetName,
                       const QList<TemplateColumn> &columns, QString *error);

void readCsv(const QString &path, const QByteArray &bytes, const Limits &limits, Book *book);

QString notASpreadsheet(const QString &path);
QString damaged(const QString &path, const QString &reason);
QString encrypted(const QString &path);
QString tooLarge(const QString &path, qint64 bytes);

// Adds a row of cells to the table unless all of them are empty; false once the table holds
// as many rows as the limits allow (the row is then left out and the table marked).
bool addRow(SheetTable *table, int number, QList<SheetCell> cells, const Limits &limits,
            bool hidden = false);

} // namespace Spreadsheet::detail
