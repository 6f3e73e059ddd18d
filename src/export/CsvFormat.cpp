#include "CsvFormat.h"

#include "FormulaGuard.h"

namespace CsvFormat {

namespace {

void appendField(QByteArray *out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    bool quote = false;
    for (const char c : utf8) {
        if (c == '"' || c == ',' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out->append(utf8);
        return;
    }
    out->append('"');
    for (const char c : utf8) {
        if (c == '"')
            out->append('"');
        out->append(c);
    }
    out->append('"');
}

} // namespace

void appendLine(QByteArray *out, const QStringList &cells, const QList<ColumnKind> &kinds)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            out->append(',');
        const bool number = c < kinds.size() && kinds.at(c).number;
        appendField(out, number ? cells.at(c) : guardedForCsv(cells.at(c)));
    }
    out->append("\r\n");
}

void appendHeader(QByteArray *out, const QStringList &headers)
{
    appendLine(out, headers, {});
}

QByteArray table(const QStringList &headers, const QList<QStringList> &rows)
{
    QByteArray out;
    appendHeader(&out, headers);
    const QList<ColumnKind> kinds = ColumnKind::of(rows, int(headers.size()));
    for (const QStringList &row : rows)
        appendLine(&out, row, kinds);
    return out;
}

} // namespace CsvFormat
