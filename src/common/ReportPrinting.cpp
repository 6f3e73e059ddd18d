/*
 * Carries out a window's preview, print and PDF commands for reports and door cards. The caller
 * passes a function, not a finished printout, and it is called only once the module is loaded or a
 * file is chosen, so a cancelled command costs no reading. Previews, printing and the door cards'
 * PDF go through the table of the reports module, while a report writes its own PDF.
 */
#include "ReportPrinting.h"

#include "MessageBox.h"
#include "ReportDocument.h"
#include "ReportsModule.h"
#include "SaveFileDialog.h"

namespace ReportPrinting {

// The dialogs need Qt Print Support, which the reports module brings.
void preview(QWidget *parent, const QString &title, const Printout &printout)
{
    // A null table needs no message here: table() has already shown one.
    if (const ReportsModule::Table *reports = ReportsModule::table())
        reports->previewReport(printout(), parent, title);
}

void print(QWidget *parent, const Printout &printout)
{
    if (const ReportsModule::Table *reports = ReportsModule::table())
        reports->printReportAsked(printout(), parent);
}

void saveAsPdf(QWidget *parent, const QString &title, const Printout &printout)
{
    const QString path =
        SaveFileDialog::ask(parent, QStringLiteral("保存为PDF"), title,
                            {{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")}});
    // An empty path means that no file was chosen, so the printout is never made.
    if (path.isEmpty())
        return;
    if (const Outcome written = printout().writePdf(path); !written)
        msgBox(written.text);
}

// A failed read has been told by the data store.
void previewCards(QWidget *parent, const QString &title, const Cards &cards)
{
    if (const ReportsModule::Table *reports = ReportsModule::table()) {
        if (const Fallible<QList<DoorCards::Card>> read = cards())
            reports->previewDoorCards(*read, parent, title);
    }
}

void printCards(QWidget *parent, const Cards &cards)
{
    if (const ReportsModule::Table *reports = ReportsModule::table()) {
        if (const Fallible<QList<DoorCards::Card>> read = cards())
            reports->printDoorCardsAsked(*read, parent);
    }
}

void saveCardsAsPdf(QWidget *parent, const QString &title, const Cards &cards)
{
    // Loaded before the file dialog, so the user isn't asked for a name when nothing could be
    // written.
    const ReportsModule::Table *reports = ReportsModule::table();
    if (!reports)
        return;
    const QString path =
        SaveFileDialog::ask(parent, QStringLiteral("保存为PDF"), title,
                            {{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")}});
    if (path.isEmpty())
        return;
    // Read after the dialog, so the PDF holds the cards as they are once the file is chosen.
    const Fallible<QList<DoorCards::Card>> read = cards();
    if (!read)
        return;
    if (const Outcome written = reports->writeDoorCardsPdf(*read, path, title); !written)
        msgBox(written.text);
}

} // namespace ReportPrinting
