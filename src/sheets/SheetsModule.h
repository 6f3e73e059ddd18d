#pragma once

#include "Spreadsheet.h"
#include "TemplateWriter.h"
#include "data/base/Modules.h"

// The readers of .xlsx and .xls files and the template writer (libzip, libfreexl and the
// libraries they bring) are the module tarnwick-sheets, loaded when a sheet is first read or
// written: the program starts without them.
namespace SheetsModule {

struct Table
{
    Modules::Header header;
    Outcome (*readXlsx)(const QString &path, const QByteArray &bytes, int sheet,
                        const Spreadsheet::Limits &limits, Spreadsheet::Book *book);
    Outcome (*readXls)(const QString &path, const QByteArray &bytes, int sheet,
                       const Spreadsheet::Limits &limits, Spreadsheet::Book *book);
    Outcome (*writeTemplate)(const QString &path, const QString &sheetName,
                             const QList<Spreadsheet::TemplateColumn> &columns);
};

// The module's functions; a failure saying why for the user when it cannot be loaded.
Fallible<const Table *> table();

} // namespace SheetsModule
