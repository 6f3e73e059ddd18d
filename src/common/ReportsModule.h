#pragma once

#include "data/base/Modules.h"
#include "data/base/Outcome.h"

#include <QList>
#include <QPageLayout>
#include <QString>

class QAbstractItemView;
class QPrinter;
class QWidget;
class ReportDocument;
namespace DoorCards {
struct Card;
}

// The occupancy report, its printing and the spreadsheet exports are the module
// tarnwick-reports (with Qt Charts, Qt Print Support and libxlsxwriter), loaded the first
// time one of them is used.
namespace ReportsModule {

struct Table
{
    Modules::Header header;
    // Shows the occupancy report window.
    void (*showOccupancy)();
    // Asks for a file and saves the list to it (ListExport::exportList).
    void (*exportList)(QAbstractItemView *view, const QString &fileStem);
    // A report on paper (ReportPrinting).
    void (*setUpPrinter)(QPrinter *printer, QPageLayout::Orientation orientation);
    bool (*printReport)(const ReportDocument &report, QPrinter *printer);
    Outcome (*writeReportPdf)(const ReportDocument &report, const QString &path);
    void (*previewReport)(const ReportDocument &report, QWidget *parent, const QString &title);
    void (*printReportAsked)(const ReportDocument &report, QWidget *parent);
    // Door cards on paper (DoorCardPages): on a printer, as a PDF, in the preview, through
    // the print dialog.
    bool (*printDoorCards)(const QList<DoorCards::Card> &cards, QPrinter *printer);
    Outcome (*writeDoorCardsPdf)(const QList<DoorCards::Card> &cards, const QString &path,
                                 const QString &title);
    void (*previewDoorCards)(const QList<DoorCards::Card> &cards, QWidget *parent,
                             const QString &title);
    void (*printDoorCardsAsked)(const QList<DoorCards::Card> &cards, QWidget *parent);
};

// The module's functions; null when it cannot be loaded, after a box that says why.
const Table *table();
// Tests name a module that is not there; an empty name restores the real one.
void setModuleName(const QString &name);

} // namespace ReportsModule
