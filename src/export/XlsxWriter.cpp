#include "XlsxWriter.h"

#include "ColumnKind.h"
#include "ReplacingFile.h"
#include "TextWidth.h"
#include "Utf8.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr int progressStep = 512;
constexpr double narrowest = 6;
constexpr double widest = 60;
constexpr int mostDecimals = 6;

// A workbook given up before it is closed is only freed: nothing of it is written.
struct WorkbookFree
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

// libxlsxwriter tells of a failure to write the file on standard error, in English, with the
// system's reason: that goes into a temporary file instead, for the program to say why in
// its own words.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = m_file ? ::dup(STDERR_FILENO) : -1;
        if (m_saved >= 0)
            ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        restore();
        if (m_file)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    QString finish()
    {
        restore();
        QByteArray text;
        if (m_file) {
            std::rewind(m_file);
            char buffer[512];
            size_t read;
            while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0 && text.size() < 8192)
                text.append(buffer, qsizetype(read));
            std::fclose(m_file);
            m_file = nullptr;
        }
        return QString::fromLocal8Bit(text);
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    std::FILE *m_file = nullptr;
    int m_saved = -1;
};

// The system error that libxlsxwriter printed ("System error = No space left on device"),
// told as the program tells it; empty when it named none.
QString systemReason(const QString &printed)
{
    static const QRegularExpression said(QStringLiteral("System error = ([^\\n]*)"));
    const QRegularExpressionMatch match = said.match(printed);
    if (!match.hasMatch())
        return QString();
    const QString text = match.captured(1).trimmed();
    for (int code = 1; code < 200; ++code) {
        if (QString::fromLocal8Bit(std::strerror(code)) == text)
            return fileErrorText(code);
    }
    return text;
}

// errno: the system's error as the library left it, for when nothing could be captured (on a
// full disk the capture itself may fail).
QString failure(lxw_error error, const QString &printed, int errorNumber = 0)
{
    QString system = systemReason(printed);
    if (system.isEmpty() && errorNumber != 0)
        system = fileErrorText(errorNumber);
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法使用临时文件夹") +
               (system.isEmpty() ? QString() : QStringLiteral("(%1)").arg(system));
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
        return system.isEmpty() ? QStringLiteral("写入文件时出错") : system;
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
        return QStringLiteral("文件太大,Excel 工作簿放不下");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("有的文字超过了 Excel 单元格最多 %1 个字符的限制")
            .arg(XlsxWriter::longestCell);
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("行数或列数超过了 Excel 工作表的限制");
    default:
        return QStringLiteral("无法写入 Excel 工作簿(libxlsxwriter 错误 %1)").arg(int(error));
    }
}

// How many characters Excel counts: a character outside the basic plane is one, not two.
qsizetype characters(const QString &text)
{
    qsizetype count = text.size();
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            --count;
    }
    return count;
}

QString numberFormat(int decimals)
{
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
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
    // Most texts hold neither an underscore nor NUL: they are kept as they are, uncopied.
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c != QLatin1Char('_') && c.unicode() != 0;
    if (plain)
        return text;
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

ExportOutcome XlsxWriter::write(const QString &path, const QString &sheet, const TextTable &table,
                                const ExportProgress &progress, QString *reason)
{
    const QList<QStringList> &rows = table.rows;
    const int columns = int(table.headers.size());
    // A text too long for a cell is told before anything is written, naming where it is.
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (int c = 0; c < columns && c < row.size(); ++c) {
            if (row.at(c).size() <= longestCell)
                continue;
            const qsizetype count = characters(row.at(c));
            if (count <= longestCell)
                continue;
            *reason = QStringLiteral("第 %1 行“%2”一栏的文字有 %3 个字符,超过了 Excel 单元格最多"
                                     " %4 个字符的限制(可以导出为 .csv 文件)")
                          .arg(r + 1)
                          .arg(table.headers.at(c))
                          .arg(count)
                          .arg(longestCell);
            return ExportOutcome::Failed;
        }
    }

    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(file.constData(), &options));
    if (!workbook) {
        *reason = QStringLiteral("内存不足");
        return ExportOutcome::Failed;
    }
    lxw_worksheet *worksheet =
        workbook_add_worksheet(workbook.get(), sheetName(sheet).toUtf8().constData());
    if (!worksheet)
        worksheet = workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    // Whole numbers in the general format, which shows them as they are; a number with
    // decimals with as many as it has, each such format made once.
    std::array<lxw_format *, mostDecimals + 1> decimalFormats{};
    auto formatFor = [&](int decimals) -> lxw_format * {
        if (decimals <= 0)
            return nullptr;
        lxw_format *&format = decimalFormats[size_t(qMin(decimals, mostDecimals))];
        if (!format) {
            format = workbook_add_format(workbook.get());
            format_set_num_format(format, numberFormat(decimals).toLatin1().constData());
        }
        return format;
    };
    const QList<ColumnKind> kinds = ColumnKind::of(table);

    // Packing the workbook at the end takes about one and a half times as long as writing its
    // cells, and tells nothing while it runs: it counts as that many rows more.
    const int total = int(rows.size()) + int(rows.size()) * 3 / 2;
    QList<int> widths(columns, 0);
    QByteArray utf8;
    auto text = [&utf8](const QString &cell) {
        utf8.clear();
        appendUtf8(&utf8, escapedText(cell));
        return utf8.constData();
    };
    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < columns && !error; ++c) {
        error = worksheet_write_string(worksheet, 0, lxw_col_t(c), text(table.headers.at(c)), bold);
        widths[c] = displayWidth(table.headers.at(c)) + 1; // bold is wider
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
            // No text is wider than two columns a character.
            if (2 * cell.size() > widths.at(c))
                widths[c] = qMax(widths.at(c), displayWidth(cell));
            int decimals = 0;
            if (kinds.at(c).number && ColumnKind::isPlainNumber(cell, &decimals))
                error = worksheet_write_number(worksheet, at, lxw_col_t(c),
                                               ColumnKind::valueOf(cell), formatFor(decimals));
            else
                error = worksheet_write_string(worksheet, at, lxw_col_t(c), text(cell), nullptr);
        }
    }
    if (error) {
        *reason = failure(error, QString());
        return ExportOutcome::Failed;
    }
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                             qBound(narrowest, widths.at(c) + 2.0, widest), nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    if (progress && !progress(int(rows.size()), total))
        return ExportOutcome::Cancelled;
    StderrCapture printed;
    errno = 0;
    error = workbook_close(workbook.release());
    const int errorNumber = errno;
    const QString said = printed.finish();
    if (progress)
        progress(total, total);
    if (error) {
        *reason = failure(error, said, errorNumber);
        return ExportOutcome::Failed;
    }
    return ExportOutcome::Written;
}
