#include "XlsxWriter.h"

#include "TextWidth.h"

#include <QFile>

#include <xlsxwriter.h>

#include <memory>

namespace {

constexpr int progressStep = 512;
constexpr double narrowest = 6;
constexpr double widest = 60;

// A workbook given up before it is closed is only freed: nothing of it is written.
struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

QString numberFormat(int decimals)
{
    return decimals == 0 ? QStringLiteral("0")
                         : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

QString failure(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

QString XlsxWriter::sheetName(const QString &wanted)
{
    QString name;
    for (const QChar c : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            name += QLatin1Char('_');
        else
            name += c;
    }
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name = name.left(31);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString XlsxWriter::escapedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // "_x" + four hex digits + "_" is read as an escape: keep such a text as written.
        if (c == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
            text.at(i + 6) == QLatin1Char('_')) {
            bool hex = true;
            for (qsizetype k = i + 2; k < i + 6; ++k)
                hex = hex && QStringLiteral("0123456789abcdefABCDEF").contains(text.at(k));
            if (hex) {
                out += QStringLiteral("_x005F_");
                continue;
            }
        }
        // libxlsxwriter escapes the other control characters itself; NUL would end its text.
        if (c.unicode() == 0)
            out += QStringLiteral("_x0000_");
        else
            out += c;
    }
    return out;
}

ExportOutcome XlsxWriter::write(const QString &path, const QString &sheet,
                                const QStringList &headers, const QList<QStringList> &rows,
                                const QList<ColumnKind> &kinds, const ExportProgress &progress,
                                QString *reason)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(file.constData(), &options));
    if (!workbook) {
        *reason = QStringLiteral("无法建立工作簿");
        return ExportOutcome::Failed;
    }
    lxw_worksheet *worksheet =
        workbook_add_worksheet(workbook.get(), sheetName(sheet).toUtf8().constData());
    if (!worksheet)
        worksheet = workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    QList<lxw_format *> formats;
    for (const ColumnKind &kind : kinds) {
        lxw_format *format = nullptr;
        if (kind.number) {
            format = workbook_add_format(workbook.get());
            format_set_num_format(format, numberFormat(kind.decimals).toLatin1().constData());
        }
        formats.append(format);
    }

    // Packing the workbook at the end takes about one and a half times as long as writing its
    // cells, and tells nothing while it runs: it counts as that many rows more.
    const int total = int(rows.size()) + int(rows.size()) * 3 / 2;
    const int columns = int(headers.size());
    QList<int> widths(columns, 0);
    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < columns && !error; ++c) {
        error = worksheet_write_string(worksheet, 0, lxw_col_t(c),
                                       escapedText(headers.at(c)).toUtf8().constData(), bold);
        widths[c] = displayWidth(headers.at(c)) + 1; // bold is wider
    }
    for (int r = 0; r < rows.size() && !error; ++r) {
        if (progress && r % progressStep == 0 && !progress(r, total))
            return ExportOutcome::Cancelled;
        const QStringList &row = rows.at(r);
        const lxw_row_t at = lxw_row_t(r + 1);
        for (int c = 0; c < columns && c < row.size() && !error; ++c) {
            const QString &cell = row.at(c);
            if (cell.isEmpty())
                continue;
            widths[c] = qMax(widths.at(c), displayWidth(cell));
            if (c < kinds.size() && kinds.at(c).number)
                error = worksheet_write_number(worksheet, at, lxw_col_t(c), cell.toDouble(),
                                               formats.at(c));
            else
                error = worksheet_write_string(worksheet, at, lxw_col_t(c),
                                               escapedText(cell).toUtf8().constData(), nullptr);
        }
    }
    if (error) {
        *reason = failure(error);
        return ExportOutcome::Failed;
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                             qBound(narrowest, widths.at(c) + 2.0, widest), nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    if (progress && !progress(int(rows.size()), total))
        return ExportOutcome::Cancelled;
    error = workbook_close(workbook.release());
    if (progress)
        progress(total, total);
    if (error) {
        *reason = failure(error);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}
