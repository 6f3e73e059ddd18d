// The entry of the module tarnwick-sheets: the .xlsx and .xls readers and the template
// writer, built with libzip and libfreexl.

#include "SheetReaders.h"
#include "SheetsModule.h"

namespace {

const SheetsModule::Table table = {{TARNWICK_VERSION},
                                   &Spreadsheet::detail::readXlsx,
                                   &Spreadsheet::detail::readXls,
                                   &Spreadsheet::detail::writeTemplateXlsx};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
