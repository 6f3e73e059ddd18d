// The entry of the module tarnwick-export: the tool's spreadsheet writer, built with
// libxlsxwriter.

#include "ExportModule.h"

namespace {

const ExportModule::Table table = {{TARNWICK_VERSION}, &TableExport::formatOf, &TableExport::write};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
