#include "CsvFormat.h"

#include "FormulaGuard.h"
#include "Utf8.h"

namespace CsvFormat {

namespace {

void appendField(QByteArray *out, const QString &text)
{
    const qsizetype start = out->size();
    appendUtf8(out, text);
    bool quote = false;
    for (qsizetype i = start; i < out->size() && !quote; ++i) {
        const char c = out->at(i);
        quote = c == '"' || c == ',' || c == '\r' || c == '\n';
    }
    if (!quote)
        return;
    const QByteArray field = out->mid(start);
    out->truncate(start);
    out->append('"');
    for (const char c : field) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

} // namespace

void appendLine(QByteArray *out, const QStringList &cells, const QList<ColumnKind> &kinds,
                Guard guard)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out->append(',');
        const QString &cell = cells.at(c);
        const bool asIs =
            guard == Guard::None ||
            (c < kinds.size() && kinds.at(c).number && ColumnKind::isPlainNumber(cell)) ||
            !startsLikeFormula(cell);
        appendField(out, asIs ? cell : guardedForCsv(cell));
    }
    out->append("\r\n");
}

void appendHeader(QByteArray *out, const QStringList &headers, Guard guard)
{
    appendLine(out, headers, {}, guard);
}

QByteArray table(const TextTable &table, Guard guard)
{
    QByteArray out;
    appendHeader(&out, table.headers, guard);
    const QList<ColumnKind> kinds = ColumnKind::of(table);
    for (const QStringList &row : table.rows)
        appendLine(&out, row, kinds, guard);
    return out;
}

} // namespace CsvFormat
