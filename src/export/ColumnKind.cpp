#include "ColumnKind.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

} // namespace

bool ColumnKind::isPlainNumber(const QString &text, int *decimals)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && text.at(i) == QLatin1Char('-'))
        ++i;
    const qsizetype integerStart = i;
    while (i < size && isAsciiDigit(text.at(i)))
        ++i;
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || integerDigits > 15 ||
        (integerDigits > 1 && text.at(integerStart) == QLatin1Char('0')))
        return false;
    int fraction = 0;
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        const qsizetype fractionStart = i;
        while (i < size && isAsciiDigit(text.at(i)))
            ++i;
        fraction = int(i - fractionStart);
        if (fraction == 0 || fraction > 6)
            return false;
    }
    if (i != size)
        return false;
    if (decimals)
        *decimals = fraction;
    return true;
}

double ColumnKind::valueOf(const QString &plainNumber)
{
    // Whole numbers, nearly every cell, without the general conversion: at most 15 digits
    // are exact in a double.
    qint64 whole = 0;
    const bool negative = plainNumber.startsWith(QLatin1Char('-'));
    for (qsizetype i = negative ? 1 : 0; i < plainNumber.size(); ++i) {
        const QChar c = plainNumber.at(i);
        if (!isAsciiDigit(c))
            return plainNumber.toDouble();
        whole = whole * 10 + (c.unicode() - '0');
    }
    return double(negative ? -whole : whole);
}

QList<ColumnKind> ColumnKind::of(const TextTable &table)
{
    QList<ColumnKind> kinds(table.headers.size());
    for (qsizetype c = 0; c < kinds.size(); ++c)
        kinds[c].number = table.isNumberColumn(int(c));
    return kinds;
}
