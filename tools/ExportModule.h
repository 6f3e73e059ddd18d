#pragma once

#include "data/base/Modules.h"
#include "export/TableExport.h"

// The tool's spreadsheet writer (TableExport, with libxlsxwriter) is the module
// tarnwick-export, loaded by the export command: every other command starts without
// libxlsxwriter and the libraries it brings.
namespace ExportModule {

struct Table
{
    Modules::Header header;
    std::optional<TableExport::Format> (*formatOf)(const QString &path);
    Outcome (*write)(const QString &path, ExportRows &rows, const QString &sheet,
                     const ExportProgress &progress, TableExport::Existing existing);
};

// The module's functions; a failure saying why when it cannot be loaded.
Fallible<const Table *> table();

} // namespace ExportModule
