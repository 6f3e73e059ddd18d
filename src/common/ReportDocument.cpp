#include "ReportDocument.h"

#include "MessageBox.h"
#include "ReportsModule.h"
#include "SaveFileDialog.h"
#include "data/base/LongTexts.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

namespace {

// Latin letters and digits in DejaVu Sans, Chinese in Droid Sans Fallback, so that the page
// shows one Chinese face; Noto Sans CJK only for a character neither has. Droid rather than
// Noto for the Chinese: Qt's PDF writer names each glyph by the lowest code point that shows
// it, and Noto CJK shows 入 and the Kangxi radical ⼊ with one glyph, so text copied or
// searched in a PDF set in Noto would come out as radicals.
const QStringList bodyFamilies = {QStringLiteral("DejaVu Sans"),
                                  QStringLiteral("Droid Sans Fallback"),
                                  QStringLiteral("Noto Sans CJK SC")};

// The height of a line of the faces above at a size, in pixels of a 96 dpi screen (the layout's
// unit): the tallest of them, so that every line of a table is as high, its baseline at the
// same place whatever faces its text takes.
qreal lineHeightOf(double points)
{
    qreal tallest = 0;
    for (const QString &family : bodyFamilies) {
        QFont face(family);
        face.setPixelSize(100);
        tallest = qMax(tallest, QFontMetricsF(face).height() / 100);
    }
    return tallest * points * 96 / 72;
}

// The families are tried in order, the second for characters the first lacks.
QFont pointFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies(bodyFamilies);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

ReportDocument::ReportDocument(const QString &title, const QDateTime &when,
                               const QString &whenLabel)
    : m_title(title), m_when(when), m_whenLabel(whenLabel)
{
}

void ReportDocument::addHeading(const QString &text)
{
    // A part is filled by position: kind, text, table, picture. The members its kind does not use
    // stay empty.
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

QFont ReportDocument::bodyFont(double points, bool bold)
{
    return pointFont(points, bold);
}

QString ReportDocument::dateText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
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
    cursor.insertText(m_whenLabel + QLatin1Char(':') + dateText(m_when), plain);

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
            QTextCharFormat bold = plain;
            bold.setFontWeight(QFont::Bold);
            // Lines of one height, whose baseline Qt puts at four fifths of it: a cell of
            // Chinese only and one of digits, set in faces of other heights, share a baseline.
            const qreal line = lineHeightOf(9.5);
            auto put = [&](int row, int column, const QString &text, bool strong) {
                QTextCursor at = grid->cellAt(row, column).firstCursorPosition();
                QTextBlockFormat align;
                align.setAlignment(table.isNumberColumn(column) ? Qt::AlignRight : Qt::AlignLeft);
                align.setLineHeight(line, QTextBlockFormat::FixedHeight);
                at.setBlockFormat(align);
                at.insertText(LongTexts::forList(text), strong ? bold : plain);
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

// Printing needs Qt Print Support, which the reports module brings: these hand the document
// over to it, loading it on first use.
void ReportDocument::setUpPrinter(QPrinter *printer, QPageLayout::Orientation orientation)
{
    // When the module is not available the printer keeps its settings.
    if (const ReportsModule::Table *reports = ReportsModule::table())
        reports->setUpPrinter(printer, orientation);
}

bool ReportDocument::print(QPrinter *printer) const
{
    const ReportsModule::Table *reports = ReportsModule::table();
    // False covers both a module that could not be had and a print that did not succeed.
    return reports && reports->printReport(*this, printer);
}

Outcome ReportDocument::writePdf(const QString &path) const
{
    const ReportsModule::Table *reports = ReportsModule::table();
    if (!reports)
        return Outcome::failed(QStringLiteral("无法保存为 PDF: 打印功能不可用。"));
    return reports->writeReportPdf(*this, path);
}

void ReportDocument::preview(QWidget *parent) const
{
    if (const ReportsModule::Table *reports = ReportsModule::table())
        reports->previewReport(*this, parent, m_title);
}

void ReportDocument::printAsked(QWidget *parent) const
{
    if (const ReportsModule::Table *reports = ReportsModule::table())
        reports->printReportAsked(*this, parent);
}

void ReportDocument::saveAsPdfAsked(QWidget *parent) const
{
    const QString path =
        SaveFileDialog::ask(parent, QStringLiteral("保存为PDF"), m_title,
                            {{QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf")}});
    if (path.isEmpty())
        return;
    if (const Outcome written = writePdf(path); !written)
        msgBox(written.text);
}
