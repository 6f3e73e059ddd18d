/*
 * Builds CSV bytes at the end of a buffer the caller owns. appendHeader and appendRow place the
 * commas and line ends and pass each cell through appendField, which alone decides on quotes and
 * the apostrophe. table() runs them over a whole table; a caller that streams can use the same
 * pieces and empty the buffer between rows.
 */
#include "CsvFormat.h"

#include "ColumnKind.h"
#include "Utf8.h"
#include "data/base/FormulaGuard.h"

#include <algorithm>

namespace CsvFormat {

void appendField(QByteArray *out, QByteArrayView text, bool numberColumn, Guard guard)
{
    const bool quote = std::any_of(text.begin(), text.end(), [](char c) {
        return c == '"' || c == ',' || c == '\r' || c == '\n';
    });
    // Under Guard::Formulas, "-5" stays bare in a number column but gets the apostrophe in a text
    // column.
    const bool guarded = guard == Guard::Formulas && needsFormulaGuard(text) &&
                         !(numberColumn && ColumnKind::isPlainNumber(text));
    if (quote)
        out->append('"');
    // The apostrophe goes inside the opening quote, so it is the cell's first character once a
    // reader strips the quotes: =A,"B" becomes "'=A,""B""".
    if (guarded)
        out->append('\'');
    if (!quote) {
        appendBytes(out, text);
        return;
    }
    for (const char c : text) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

void appendHeader(QByteArray *out, const QStringList &headers, Guard guard)
{
    QByteArray cell;
    for (qsizetype c = 0; c < headers.size(); ++c) {
        if (c > 0)
            out->append(',');
        cell.truncate(0);
        appendUtf8(&cell, headers.at(c));
        appendField(out, cell, false, guard);
    }
    out->append("\r\n");
}

void appendRow(QByteArray *out, const ExportRows &rows, QByteArray *cell, Guard guard)
{
    for (int c = 0; c < rows.columnCount(); ++c) {
        if (c > 0)
            out->append(',');
        rows.cell(c, cell);
        appendField(out, *cell, rows.isNumberColumn(c), guard);
    }
    out->append("\r\n");
}

QByteArray table(const TextTable &table, Guard guard)
{
    QByteArray out;
    appendHeader(&out, table.headers, guard);
    TextTableRows rows(table);
    QByteArray cell;
    while (rows.next())
        appendRow(&out, rows, &cell, guard);
    return out;
}

} // namespace CsvFormat
