// The entry of the module tarnwick-export: the tool's spreadsheet writer, built with
// libxlsxwriter.

#include "ExportModule.h"

namespace {

using Write = Outcome (*)(const QString &, ExportRows &, const QString &, const ExportProgress &,
                          TableExport::Existing);

const ExportModule::Table table = {
    {TARNWICK_VERSION}, &TableExport::formatOf, static_cast<Write>(&TableExport::write)};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
