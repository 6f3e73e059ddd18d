#include "ReportDocument.h"

#include "MessageBox.h"
#include "SaveFileDialog.h"
#include "export/ColumnKind.h"
#include "export/ReplacingFile.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

// Droid Sans Fallback first: Qt's PDF writer names each glyph by the lowest code point that
// shows it, and Noto CJK shows 入 and the Kangxi radical ⼊ with one glyph, so text copied
// or searched in a PDF set in Noto would come out as radicals.
const QStringList bodyFamilies = {QStringLiteral("Droid Sans Fallback"),
                                  QStringLiteral("Noto Sans CJK SC")};

QFont pointFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies(bodyFamilies);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

ReportDocument::ReportDocument(const QString &title, const QDateTime &when)
    : m_title(title), m_when(when)
{
}

void ReportDocument::addHeading(const QString &text)
{
    m_parts.append({Part::Heading, text, {}, {}});
}

void ReportDocument::addTable(const TextTable &table)
{
    m_parts.append({Part::Table, {}, table, {}});
}

void ReportDocument::addText(const QString &text)
{
    m_parts.append({Part::Text, text, {}, {}});
}

void ReportDocument::addPicture(const QImage &picture)
{
    m_parts.append({Part::Picture, {}, {}, picture});
}

QString ReportDocument::dateText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void ReportDocument::setUpPrinter(QPrinter *printer)
{
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
    printer->setDocName(QStringLiteral("Tarnwick"));
    printer->setCreator(QStringLiteral("Tarnwick"));
}

void ReportDocument::build(QTextDocument *document, qreal width) const
{
    document->setDefaultFont(pointFont(9.5));
    document->setDocumentMargin(0);
    QTextCursor cursor(document);
    // One edit: the layout runs once, not after every cell.
    cursor.beginEditBlock();

    QTextBlockFormat titleBlock;
    titleBlock.setBottomMargin(4);
    QTextCharFormat titleChars;
    titleChars.setFont(pointFont(16, true));
    cursor.setBlockFormat(titleBlock);
    cursor.insertText(m_title, titleChars);
    QTextCharFormat plain;
    plain.setFont(pointFont(9.5));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("统计时间:") + dateText(m_when), plain);

    QTextBlockFormat headingBlock;
    headingBlock.setTopMargin(14);
    headingBlock.setBottomMargin(4);
    QTextCharFormat headingChars;
    headingChars.setFont(pointFont(11.5, true));
    int pictures = 0;
    for (const Part &part : m_parts) {
        switch (part.kind) {
        case Part::Heading:
            cursor.insertBlock(headingBlock);
            cursor.insertText(part.text, headingChars);
            break;
        case Part::Text:
            cursor.insertBlock(QTextBlockFormat());
            cursor.insertText(part.text, plain);
            break;
        case Part::Picture: {
            const QString name = QStringLiteral("picture%1").arg(++pictures);
            document->addResource(QTextDocument::ImageResource, QUrl(name), part.picture);
            QTextImageFormat image;
            image.setName(name);
            image.setWidth(width);
            image.setHeight(width * part.picture.height() / qMax(1, part.picture.width()));
            cursor.insertBlock(QTextBlockFormat());
            cursor.insertImage(image);
            break;
        }
        case Part::Table: {
            const TextTable &table = part.table;
            const int columns = int(table.headers.size());
            if (columns == 0)
                break;
            QTextTableFormat format;
            format.setHeaderRowCount(1); // repeated on every page the table runs over
            format.setCellPadding(3);
            format.setCellSpacing(0);
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderCollapse(true);
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            cursor.insertBlock(QTextBlockFormat());
            QTextTable *grid = cursor.insertTable(int(table.rows.size()) + 1, columns, format);
            const QList<ColumnKind> kinds = ColumnKind::of(table.rows, columns);
            QTextCharFormat bold = plain;
            bold.setFontWeight(QFont::Bold);
            auto put = [&](int row, int column, const QString &text, bool strong) {
                QTextCursor at = grid->cellAt(row, column).firstCursorPosition();
                QTextBlockFormat align;
                align.setAlignment(kinds.value(column).number ? Qt::AlignRight : Qt::AlignLeft);
                at.setBlockFormat(align);
                at.insertText(text, strong ? bold : plain);
            };
            for (int c = 0; c < columns; ++c)
                put(0, c, table.headers.at(c), true);
            for (int r = 0; r < table.rows.size(); ++r) {
                const bool total = table.endsWithTotal && r == table.rows.size() - 1;
                for (int c = 0; c < columns; ++c)
                    put(r + 1, c, table.rows.at(r).value(c), total);
            }
            cursor.movePosition(QTextCursor::End);
            break;
        }
        }
    }
    cursor.endEditBlock();
}

bool ReportDocument::print(QPrinter *printer) const
{
    QPainter painter;
    if (!painter.begin(printer))
        return false;
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const qreal dpi = printer->resolution();
    const qreal band = dpi * 0.35; // head and foot, about 9 mm each

    QTextDocument document;
    document.documentLayout()->setPaintDevice(printer);
    const QRectF body(0, band, area.width(), area.height() - 2 * band);
    // The layout measures pictures in pixels of a 96 dpi screen.
    build(&document, body.width() * 96.0 / printer->logicalDpiX());
    document.setPageSize(body.size());
    const int pages = document.pageCount();

    const QFont small = QFont(pointFont(8), printer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        painter.setFont(small);
        painter.setPen(Qt::black);
        const QRectF head(0, 0, area.width(), band * 0.7);
        painter.drawText(head, Qt::AlignLeft | Qt::AlignTop, m_title);
        painter.drawText(head, Qt::AlignRight | Qt::AlignTop, dateText(m_when));
        painter.drawLine(QPointF(0, band * 0.7), QPointF(area.width(), band * 0.7));
        const QRectF foot(0, area.height() - band * 0.7, area.width(), band * 0.7);
        painter.drawText(foot, Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("第 %1 页,共 %2 页").arg(page + 1).arg(pages));

        painter.save();
        painter.translate(0, body.top() - page * body.height());
        const QRectF shown(0, page * body.height(), body.width(), body.height());
        painter.setClipRect(shown);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, Qt::black);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString &path, QString *message) const
{
    ReplacingFile file(path);
    QString reason;
    const bool earlier = QFileInfo::exists(path);
    bool ok = file.create(&reason);
    if (ok) {
        file.releaseHandle();
        QPrinter printer(QPrinter::HighResolution);
        setUpPrinter(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file.temporaryPath());
        ok = print(&printer);
        if (!ok)
            reason = QStringLiteral("无法写入 PDF");
    }
    ok = ok && file.commit(&reason);
    if (!ok)
        *message = saveFailedText(path, reason, earlier);
    return ok;
}

void ReportDocument::preview(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("previewDialog"));
    dialog.setWindowTitle(QStringLiteral("打印预览 - ") + m_title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [this](QPrinter *target) { print(target); });
    dialog.exec();
}

void ReportDocument::printAsked(QWidget *parent) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!print(&printer))
        msgBox(QStringLiteral("无法打印,请检查打印机。"));
}

void ReportDocument::saveAsPdfAsked(QWidget *parent) const
{
    const QString path =
        SaveFileDialog::ask(parent, QStringLiteral("保存为PDF"), m_title,
                            {{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")}});
    if (path.isEmpty())
        return;
    QString message;
    if (!writePdf(path, &message))
        msgBox(message);
}
