#include "XlsxWriter.h"

#include "ColumnKind.h"
#include "ReplacingFile.h"
#include "TextWidth.h"
#include "Utf8.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <array>
#include <cctype>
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

// How many characters Excel counts: those of the UTF-8 text, whatever their size.
qsizetype characters(QByteArrayView utf8)
{
    qsizetype count = 0;
    for (const char c : utf8)
        count += (uchar(c) & 0xC0) != 0x80;
    return count;
}

QString numberFormat(int decimals)
{
    return QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

// The fraction a percentage written with its decimals stands for, as near as a double gets:
// its digits over a power of ten, which is divided exactly rounded (89.6 / 100 would not be).
double percentValue(QByteArrayView plainNumber, int decimals)
{
    QByteArray digits = plainNumber.toByteArray();
    digits.replace('.', QByteArray());
    double scale = 100;
    for (int d = 0; d < decimals; ++d)
        scale *= 10;
    return double(digits.toLongLong()) / scale;
}

// A date as the lists show it (2026/9/1) or as ISO (2026-09-01); null for any other text. Read
// by hand: an export has a date or two in every row.
QDate dateOf(QByteArrayView utf8)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    char separator = 0;
    for (const char c : utf8) {
        if (c >= '0' && c <= '9') {
            parts[part] = parts[part] * 10 + (c - '0');
            if (++digits[part] > 4)
                return QDate();
        } else if ((c == '/' || c == '-') && part < 2 && (!separator || c == separator)) {
            separator = c;
            ++part;
        } else {
            return QDate();
        }
    }
    const bool iso = separator == '-';
    if (part != 2 || digits[0] != 4 || digits[1] == 0 || digits[2] == 0 ||
        (iso && (digits[1] != 2 || digits[2] != 2)) || digits[1] > 2 || digits[2] > 2)
        return QDate();
    const QDate date(parts[0], parts[1], parts[2]);
    // The range a spreadsheet's dates take.
    return date.isValid() && date.year() >= 1900 ? date : QDate();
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

void XlsxWriter::escapeText(QByteArray *utf8)
{
    // Most texts hold neither an underscore nor NUL: they are kept as they are, uncopied.
    if (!utf8->contains('_') && !utf8->contains('\0'))
        return;
    QByteArray out;
    out.reserve(utf8->size() + 16);
    const qsizetype size = utf8->size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = utf8->at(i);
        // "_x" + four hex digits + "_" is read as an escape: keep such a text as written.
        if (c == '_' && i + 6 < size && utf8->at(i + 1) == 'x' && utf8->at(i + 6) == '_') {
            bool hex = true;
            for (qsizetype k = i + 2; k < i + 6; ++k)
                hex = hex && std::isxdigit(uchar(utf8->at(k)));
            if (hex) {
                out += "_x005F_";
                continue;
            }
        }
        // NUL would end libxlsxwriter's text.
        if (c == '\0')
            out += "_x0000_";
        else
            out += c;
    }
    *utf8 = out;
}

Outcome XlsxWriter::write(const QString &path, const QString &sheet, ExportRows &rows,
                          const ExportProgress &progress)
{
    const auto failed = [](const QString &reason) { return Outcome::failed(reason); };
    const int count = rows.rowCount();
    const int columns = rows.columnCount();
    QByteArray text;
    // Row by row, each text written where it stands (an inline string, which every reader
    // takes as the text it is): no table of shared strings to look every text up in and sort,
    // which is most of the work otherwise, and the memory of one row at a time.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(path);
    std::unique_ptr<lxw_workbook, WorkbookFree> workbook(
        workbook_new_opt(file.constData(), &options));
    if (!workbook)
        return failed(QStringLiteral("内存不足"));
    lxw_worksheet *worksheet =
        workbook_add_worksheet(workbook.get(), sheetName(sheet).toUtf8().constData());
    if (!worksheet)
        worksheet = workbook_add_worksheet(workbook.get(), nullptr);
    lxw_format *bold = workbook_add_format(workbook.get());
    format_set_bold(bold);
    // Dates shown as the lists show them; percentages kept as the fractions a spreadsheet
    // keeps them as (0.896, which it stores as it reads, where 89.6 would be stored as
    // 89.59999999999999), shown with as many decimals as the list shows.
    lxw_format *dateFormat = nullptr;
    std::array<lxw_format *, mostDecimals + 1> percentFormats{};
    auto percentFor = [&](int decimals) {
        lxw_format *&format = percentFormats[size_t(qMin(decimals, mostDecimals))];
        if (!format) {
            format = workbook_add_format(workbook.get());
            const QString code = decimals > 0 ? numberFormat(decimals) : QStringLiteral("0");
            format_set_num_format(format, (code + QLatin1Char('%')).toLatin1().constData());
        }
        return format;
    };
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

    // Packing the workbook at the end takes about one and a half times as long as writing its
    // cells, and tells nothing while it runs: it counts as that many rows more.
    const int total = count < 0 ? -1 : count + count * 3 / 2;
    const bool telling = progress && count >= 0;
    QList<int> widths(columns, 0);
    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < columns && !error; ++c) {
        text.truncate(0);
        appendUtf8(&text, rows.headers.at(c));
        escapeText(&text);
        error = worksheet_write_string(worksheet, 0, lxw_col_t(c), text.constData(), bold);
        widths[c] = displayWidth(rows.headers.at(c)) + 1; // bold is wider
    }
    int r = 0;
    for (; !error && rows.next(); ++r) {
        if (telling && r % progressStep == 0 && !progress(r, total))
            return Outcome::of(Outcome::Kind::Cancelled);
        const lxw_row_t at = lxw_row_t(r + 1);
        for (int c = 0; c < columns && !error; ++c) {
            rows.cell(c, &text);
            if (text.isEmpty())
                continue;
            // A text too long for a cell is told, naming where it is; the file is dropped.
            if (text.size() > longestCell && characters(text) > longestCell) {
                return failed(QStringLiteral("第 %1 行“%2”一栏的文字有 %3 个字符,超过了 Excel "
                                             "单元格最多 %4 个字符的限制(可以导出为 .csv 文件)")
                                  .arg(r + 1)
                                  .arg(rows.headers.at(c))
                                  .arg(characters(text))
                                  .arg(longestCell));
            }
            // No text is wider than its bytes.
            if (text.size() > widths.at(c))
                widths[c] = qMax(widths.at(c), displayWidth(text));
            int decimals = 0;
            const QDate date = rows.isDateColumn(c) ? dateOf(text) : QDate();
            if (date.isValid()) {
                if (!dateFormat) {
                    dateFormat = workbook_add_format(workbook.get());
                    format_set_num_format(dateFormat, "yyyy/m/d");
                }
                lxw_datetime day{date.year(), date.month(), date.day(), 0, 0, 0};
                error = worksheet_write_datetime(worksheet, at, lxw_col_t(c), &day, dateFormat);
            } else if (rows.isNumberColumn(c) && ColumnKind::isPlainNumber(text, &decimals)) {
                if (rows.isPercentColumn(c))
                    error =
                        worksheet_write_number(worksheet, at, lxw_col_t(c),
                                               percentValue(text, decimals), percentFor(decimals));
                else
                    error = worksheet_write_number(worksheet, at, lxw_col_t(c),
                                                   ColumnKind::valueOf(text), formatFor(decimals));
            } else {
                escapeText(&text);
                error =
                    worksheet_write_string(worksheet, at, lxw_col_t(c), text.constData(), nullptr);
            }
        }
    }
    if (error)
        return failed(failure(error, QString()));
    if (!rows.failure().isEmpty())
        return failed(rows.failure());
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                             qBound(narrowest, widths.at(c) + 2.0, widest), nullptr);
    worksheet_freeze_panes(worksheet, 1, 0);
    if (telling && !progress(count, total))
        return Outcome::of(Outcome::Kind::Cancelled);
    StderrCapture printed;
    errno = 0;
    error = workbook_close(workbook.release());
    const int errorNumber = errno;
    const QString said = printed.finish();
    if (telling)
        progress(total, total);
    if (error)
        return failed(failure(error, said, errorNumber));
    return Outcome::done();
}
