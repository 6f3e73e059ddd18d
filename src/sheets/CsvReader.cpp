// .csv: what Excel, WPS and the registrar's systems save as text. UTF-8 (with or without a
// byte-order mark) or UTF-16 with one; else GB18030, which Excel writes on a Chinese system.

#include "SheetReaders.h"

#include "data/base/FormulaGuard.h"

#include <QStringDecoder>

namespace Spreadsheet::detail {

namespace {

// Text that no spreadsheet program writes: NUL bytes, and control characters besides tab,
// line ends and form feed.
bool looksBinary(QStringView text)
{
    qsizetype control = 0;
    for (const QChar c : text.left(65536)) {
        if (c.unicode() == 0)
            return true;
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r') && c != QLatin1Char('\f'))
            ++control;
    }
    return control > 0;
}

bool decode(const QByteArray &bytes, const char *encoding, QString *text)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    *text = decoder.decode(bytes);
    // Some decoders put in a replacement character where others report the error.
    return !decoder.hasError() && !text->contains(QChar::ReplacementCharacter);
}

bool decodeText(const QByteArray &bytes, QString *text)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decode(bytes.mid(3), "UTF-8", text);
    if (bytes.startsWith("\xFF\xFE"))
        return decode(bytes.mid(2), "UTF-16LE", text);
    if (bytes.startsWith("\xFE\xFF"))
        return decode(bytes.mid(2), "UTF-16BE", text);
    return decode(bytes, "UTF-8", text) || decode(bytes, "GB18030", text);
}

// The separator of the first line: the one of comma, tab and semicolon seen most often
// outside quotes.
QChar separatorOf(QStringView text)
{
    int counts[3] = {0, 0, 0};
    const QChar candidates[3] = {QLatin1Char(','), QLatin1Char('\t'), QLatin1Char(';')};
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        for (int i = 0; i < 3; ++i)
            counts[i] += !quoted && c == candidates[i];
    }
    int best = 0;
    for (int i = 1; i < 3; ++i) {
        if (counts[i] > counts[best])
            best = i;
    }
    return candidates[best];
}

// A field as it was written before the apostrophe our exports put before a text that would
// run as a formula.
SheetCell textCell(QString &&text)
{
    if (text.isEmpty())
        return {};
    return {SheetCell::Kind::Text, withoutFormulaGuard(text)};
}

} // namespace

Outcome readCsv(const QString &path, const QByteArray &bytes, const Limits &limits, Book *book)
{
    QString text;
    if (!decodeText(bytes, &text) || looksBinary(text))
        return unreadable(notASpreadsheet(path));
    book->sheetNames = {QStringLiteral("CSV")};
    book->table.name = book->sheetNames.first();
    const QChar separator = separatorOf(text);

    // RFC 4180: fields in quotes may hold separators, quotes (doubled) and line ends.
    QList<SheetCell> row;
    QString field;
    bool quoted = false;
    bool wasQuoted = false;
    int line = 1;
    int rowLine = 1;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i <= size; ++i) {
        const QChar c = i < size ? text.at(i) : QChar(QLatin1Char('\n'));
        if (quoted && i == size)
            quoted = false; // a quote never closed ends with the file
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                if (i < size)
                    field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            row.append(textCell(std::move(field)));
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            row.append(textCell(std::move(field)));
            field.clear();
            wasQuoted = false;
            if (row.size() > limits.columns)
                row.resize(limits.columns);
            if (!addRow(&book->table, rowLine, std::move(row), limits))
                break;
            row.clear();
            rowLine = ++line;
        } else {
            field += c;
        }
    }
    return Outcome::done();
}

} // namespace Spreadsheet::detail
