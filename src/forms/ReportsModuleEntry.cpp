// The entry of the module tarnwick-reports: the occupancy report window with its printing,
// and the lists' spreadsheet exports.

#include "FrmOccupancy.h"
#include "common/ListExport.h"
#include "common/ReportDocumentPrinting.h"
#include "common/ReportsModule.h"

namespace {

void showOccupancy()
{
    Forms::show<FrmOccupancy>();
}

const ReportsModule::Table table = {{TARNWICK_VERSION},      &showOccupancy,
                                    &ListExport::exportList, &ReportPages::setUpPrinter,
                                    &ReportPages::print,     &ReportPages::writePdf,
                                    &ReportPages::preview,   &ReportPages::printAsked};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
