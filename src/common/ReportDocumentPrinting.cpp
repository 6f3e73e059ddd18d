// Printing a report: what needs Qt Print Support, in the reports module.

#include "ReportDocumentPrinting.h"

#include "DoorCardPages.h"
#include "MessageBox.h"
#include "PdfFile.h"
#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ReportPages {

// Replaces the printer's whole layout at once, paper size, orientation and margins together, so a
// caller that wants other paper has to set it afterwards.
void setUpPrinter(QPrinter *printer, QPageLayout::Orientation orientation)
{
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    printer->setCreator(QStringLiteral("Tarnwick"));
}

namespace {

// The report's own paper: A4 but for what sets another (a receipt on A5).
void setUpFor(QPrinter *printer, const ReportDocument &report)
{
    setUpPrinter(printer, report.orientation());
    if (report.pageSize() != QPageSize::A4)
        printer->setPageSize(QPageSize(report.pageSize()));
}

// A picture that would run over the end of a page starts the next one, with its heading.
void keepPicturesWhole(QTextDocument *document)
{
    // The document's page size has to be set before this runs: both the page height and the block
    // positions used below depend on it.
    const qreal page = document->pageSize().height();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        bool picture = false;
        // A picture sits in its block as a fragment with an image format, so one such fragment is
        // enough to mark the block.
        for (auto it = block.begin(); !it.atEnd() && !picture; ++it)
            picture = it.fragment().charFormat().isImageFormat();
        if (!picture)
            continue;
        const QRectF place = layout->blockBoundingRect(block);
        // Dividing by the page height gives the page an edge falls on. With pages 1000 high, a
        // block from 900 to 1200 gives 0 and 1 and is moved; one from 600 to 1000 gives 0 and 0,
        // because the 1 taken off keeps a block that just fills its page from counting as
        // crossing.
        if (int(place.top() / page) == int((place.bottom() - 1) / page))
            continue;
        // The break goes on the block before the picture, so that both move together. A picture in
        // the very first block has none before it and takes the break itself.
        QTextBlock start = block.previous().isValid() ? block.previous() : block;
        QTextCursor cursor(start);
        QTextBlockFormat format = start.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // The new format changes the layout at once, so the blocks further down are measured where
        // this break has pushed them. That is why the loop runs from the top.
        cursor.setBlockFormat(format);
    }
}

} // namespace

// A PDF that the print dialog sends to a file holds students' names and phones: made for its
// owner's eyes only, as every file the program writes, before a byte is in it.
void ownersOnly(const QPrinter &printer)
{
    // Output that goes to a real printer, or has no file name, leaves no file to prepare.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    const QByteArray path = QFile::encodeName(printer.outputFileName());
    // The mode given to open counts only for a file it creates; the fchmod narrows one that was
    // already there. Without O_TRUNC an existing file keeps its content here, and O_NOFOLLOW makes
    // the open fail when the name is a symbolic link.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        ::close(fd);
    }
}

// Expects a printer whose page is already set up. The report is laid out as one tall document, and
// each sheet shows a slice of it, one body height long, between head and foot.
bool print(const ReportDocument &report, QPrinter *printer)
{
    // The PDF's title and the printer's job name say what it holds.
    printer->setDocName(report.title());
    // Has to come before painter.begin, which opens the output.
    ownersOnly(*printer);
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal dpi = printer->resolution();
    // In printer pixels: at 1200 dpi the band is 420, of which head and foot use 294 (0.7) and the
    // remaining 126 keep them apart from the body.
    const qreal band = dpi * 0.35; // head and foot, about 9 mm each

    QTextDocument document;
    // Set before the text is built, so that fonts are measured at the printer's resolution and not
    // the screen's.
    document.documentLayout()->setPaintDevice(printer);
    const QRectF body(0, band, area.width(), area.height() - 2 * band);
    // The layout measures pictures in pixels of a 96 dpi screen.
    report.build(&document, body.width() * 96.0 / printer->logicalDpiX());
    // The page height is what divides the text into pages. The picture breaks need that division,
    // and may add pages, so the count is taken last.
    document.setPageSize(body.size());
    keepPicturesWhole(&document);
    const int pages = document.pageCount();

    const QFont small = QFont(ReportDocument::bodyFont(8), printer);
    for (int page = 0; page < pages; ++page) {
        // painter.begin has already opened the first page; a newPage there would leave a blank
        // sheet.
        if (page > 0)
            printer->newPage();
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QRectF head(0, 0, area.width(), band * 0.7);
        painter.drawText(head, Qt::AlignLeft | Qt::AlignTop, report.title());
        painter.drawText(head, Qt::AlignRight | Qt::AlignTop,
                         ReportDocument::dateText(report.when()));
        painter.drawLine(QPointF(0, band * 0.7), QPointF(area.width(), band * 0.7));
        const QRectF foot(0, area.height() - band * 0.7, area.width(), band * 0.7);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第 %1 页,共 %2 页").arg(page + 1).arg(pages));

        painter.save();
        // Brings this page's slice up under the head. With a body height of 9000 and a band of
        // 420, the second page (page 1) is moved by 420 - 9000, so the document's 9000 lands at
        // 420.
        painter.translate(0, body.top() - page * body.height());
        const QRectF shown(0, page * body.height(), body.width(), body.height());
        // Keeps lines of the neighbouring pages out of the head and foot; the same rectangle in
        // the context lets the layout pass over blocks outside it.
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        // Otherwise the text would take the application's palette, which may be light on dark.
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

Outcome writePdf(const ReportDocument &report, const QString &path)
{
    return writePdfFile(path, [&](const QString &temporary) {
        QPrinter printer(QPrinter::HighResolution);
        setUpFor(&printer, report);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temporary);
        return print(report, &printer);
    });
}

void preview(const ReportDocument &report, QWidget *parent, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpFor(&printer, report);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + title);
    // The dialog asks for the pages again whenever its settings change, and each time the report
    // is laid out anew for the printer as it then is. Capturing by reference holds because exec
    // returns only once the dialog is closed.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter *target) { print(report, target); });
    dialog.exec();
}

void printAsked(const ReportDocument &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpFor(&printer, report);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    // The dialog puts the user's choices into this same printer object, so print works with them.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!print(report, &printer))
        msgBox(QStringLiteral("无法打印,请检查打印机。"));
}

bool printCards(const QList<DoorCards::Card> &cards, QPrinter *printer)
{
    printer->setDocName(QStringLiteral("门牌"));
    printer->setCreator(QStringLiteral("Tarnwick"));
    ownersOnly(*printer);
    // Both callers below set the pages up before their dialog opens; doing it again here puts the
    // cards' set-up after any change the dialog made.
    DoorCardPages::setUpPages(printer);
    return DoorCardPages::paint(cards, printer);
}

void previewCards(const QList<DoorCards::Card> &cards, QWidget *parent, const QString &title)
{
    QPrinter printer(QPrinter::HighResolution);
    DoorCardPages::setUpPages(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&cards](QPrinter *target) { printCards(cards, target); });
    dialog.exec();
}

void printCardsAsked(const QList<DoorCards::Card> &cards, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    DoorCardPages::setUpPages(&printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!printCards(cards, &printer))
        msgBox(QStringLiteral("无法打印,请检查打印机。"));
}

} // namespace ReportPages
