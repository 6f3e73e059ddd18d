/*
 * Reads a spreadsheet back with a Python script instead of the program's own code, so that tests
 * can compare what was written with what another reader sees. The script prints one JSON object,
 * which readSpreadsheet turns into a ReadSheet. The two functions at the end supply awkward cell
 * texts and the form in which openpyxl returns them.
 */
#include "SpreadsheetReader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

namespace {

// Debian's interpreter, for which python3-openpyxl is installed (not whatever python3 the
// PATH finds first).
const QString python = QStringLiteral("/usr/bin/python3");

// An .xlsx file gives its first sheet with types, formats and layout; any other file is read as
// CSV and gives cells alone. Formulas are not evaluated, and their type 'f' tells them from text,
// 's', that merely starts with "=". Strict CSV reading makes bad quoting an error, and so a failed
// run.
const char script[] = R"PY(
import csv, json, sys
path = sys.argv[1]
result = {}
if path.lower().endswith('.xlsx'):
    import openpyxl
    from openpyxl.utils import get_column_letter
    ws = openpyxl.load_workbook(path).worksheets[0]
    result['title'] = ws.title
    cells, types, formats = [], [], []
    for row in ws.iter_rows():
        # A date cell as the lists show dates, 2026/9/1.
        cells.append(['%d/%d/%d' % (c.value.year, c.value.month, c.value.day)
                      if c.is_date and c.value is not None else c.value for c in row])
        types.append(['' if c.value is None else c.data_type for c in row])
        formats.append([c.number_format for c in row])
    result['cells'], result['types'], result['formats'] = cells, types, formats
    result['bold'] = [bool(c.font.b) for c in next(ws.iter_rows(min_row=1, max_row=1), [])]
    result['freeze'] = ws.freeze_panes or ''
    result['widths'] = [ws.column_dimensions[get_column_letter(i + 1)].width
                        for i in range(ws.max_column)]
else:
    with open(path, newline='', encoding='utf-8-sig') as f:
        result['cells'] = list(csv.reader(f, strict=True))
print(json.dumps(result))
)PY";

QString cellText(const QJsonValue &value)
{
    if (value.isNull())
        return QString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers go through qint64 because 'g' would write 1e15 with an exponent; 15 digits
        // hide binary rounding, so 0.30000000000000004 becomes "0.3".
        return number == qint64(number) ? QString::number(qint64(number))
                                        : QString::number(number, 'g', 15);
    }
    return value.toString();
}

// A key the script left out gives an empty table, as types and formats do for CSV.
QList<QStringList> table(const QJsonValue &rows)
{
    QList<QStringList> result;
    for (const QJsonValue &row : rows.toArray()) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells.append(cellText(cell));
        result.append(cells);
    }
    return result;
}

} // namespace

ReadSheet readSpreadsheet(const QString &path)
{
    ReadSheet sheet;
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    // False also when Python could not be started or ran over 60 seconds; errorString then tells
    // which, while a Python exception shows up on standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        sheet.error = QString::fromUtf8(process.readAllStandardError()) + process.errorString();
        return sheet;
    }
    const QJsonObject read = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    // Output that isn't a JSON object parses to an empty one and is not ok; an empty CSV file
    // still has its "cells" key and is.
    sheet.ok = !read.isEmpty();
    sheet.title = read.value(QStringLiteral("title")).toString();
    sheet.cells = table(read.value(QStringLiteral("cells")));
    sheet.types = table(read.value(QStringLiteral("types")));
    sheet.formats = table(read.value(QStringLiteral("formats")));
    for (const QJsonValue &bold : read.value(QStringLiteral("bold")).toArray())
        sheet.headerBold.append(bold.toBool());
    sheet.freezePanes = read.value(QStringLiteral("freeze")).toString();
    for (const QJsonValue &width : read.value(QStringLiteral("widths")).toArray())
        sheet.widths.append(width.toDouble());
    return sheet;
}

QStringList hostileTexts()
{
    // Starts that a spreadsheet may take for a formula, characters that CSV must quote, a leading
    // byte order mark, and "_x0041_", which is how xlsx escapes "A"; the last is an ordinary name.
    return {
        QStringLiteral("=cmd|' /C calc'!A0"),
        QStringLiteral("+1"),
        QStringLiteral("-1"),
        QStringLiteral("@SUM(1)"),
        QStringLiteral("\t制表符开头"),
        QStringLiteral("\r回车开头"),
        QStringLiteral("他说\"你好\""),
        QStringLiteral("逗号,在中间"),
        QStringLiteral("第一行\r\n第二行"),
        QString(QChar(0xFEFF)) + QStringLiteral("带字节序标记"),
        QStringLiteral("_x0041_"),
        QStringLiteral("张三"),
    };
}

QString asOpenpyxlReadsIt(QString text)
{
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    // Goes before the carriage returns, whose own "_x000D_" would otherwise be escaped again.
    // "_x0041_" becomes "_x005F_x0041_", and "\r\n" becomes "_x000D_\n".
    text.replace(escapeLike, QStringLiteral("_x005F_\\1"));
    return text.replace(QLatin1Char('\r'), QStringLiteral("_x000D_"));
}
