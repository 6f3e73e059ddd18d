// The entry of the module tarnwick-reports: the occupancy report window with its printing,
// the door cards, and the lists' spreadsheet exports.

#include "FrmOccupancy.h"
#include "common/DoorCardPages.h"
#include "common/ListExport.h"
#include "common/ReportDocumentPrinting.h"
#include "common/ReportsModule.h"

namespace {

void showOccupancy()
{
    Forms::show<FrmOccupancy>();
}

const ReportsModule::Table table = {{TARNWICK_VERSION},         &showOccupancy,
                                    &ListExport::exportList,    &ReportPages::setUpPrinter,
                                    &ReportPages::print,        &ReportPages::writePdf,
                                    &ReportPages::preview,      &ReportPages::printAsked,
                                    &ReportPages::printCards,   &DoorCardPages::writePdf,
                                    &ReportPages::previewCards, &ReportPages::printCardsAsked};

} // namespace

extern "C" Q_DECL_EXPORT const Modules::Header *tarnwickModule()
{
    return &table.header;
}
