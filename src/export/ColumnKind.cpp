/*
 * Decides which cell texts may be exported as numbers, and turns those into doubles. One template
 * for each task serves both UTF-16 and UTF-8 text. The check comes first: valueOf does no
 * validation of its own and expects a text that isPlainNumber accepted.
 */
#include "ColumnKind.h"

namespace {

template <typename Unit> bool isAsciiDigit(Unit c)
{
    return c >= Unit('0') && c <= Unit('9');
}

template <typename Unit> bool plainNumber(const Unit *text, qsizetype size, int *decimals)
{
    qsizetype i = 0;
    if (i < size && text[i] == Unit('-'))
        ++i;
    const qsizetype integerStart = i;
    while (i < size && isAsciiDigit(text[i]))
        ++i;
    const qsizetype integerDigits = i - integerStart;
    // A lone 0 passes, as in "0.5", while "007" is refused. The minus is not counted among the
    // digits.
    if (integerDigits == 0 || integerDigits > 15 ||
        (integerDigits > 1 && text[integerStart] == Unit('0')))
        return false;
    int fraction = 0;
    if (i < size && text[i] == Unit('.')) {
        ++i;
        const qsizetype fractionStart = i;
        while (i < size && isAsciiDigit(text[i]))
            ++i;
        fraction = int(i - fractionStart);
        if (fraction == 0 || fraction > 6)
            return false;
    }
    // Anything left over refuses the text: for "1e5" the scan stops at the e, with i at 1 and size
    // 3.
    if (i != size)
        return false;
    // Set only on success, so a refused text leaves the caller's value alone.
    if (decimals)
        *decimals = fraction;
    return true;
}

// Whole numbers, nearly every cell, without the general conversion: at most 15 digits are
// exact in a double. Anything else is left to `general`.
template <typename Unit, typename General>
double plainValue(const Unit *text, qsizetype size, General general)
{
    // "-120" goes through 1, 12 and 120 and is negated at the end; "12.50" stops at the point and
    // goes to general instead. With at most 15 digits, whole cannot overflow.
    qint64 whole = 0;
    const bool negative = size > 0 && text[0] == Unit('-');
    for (qsizetype i = negative ? 1 : 0; i < size; ++i) {
        if (!isAsciiDigit(text[i]))
            return general();
        whole = whole * 10 + (text[i] - Unit('0'));
    }
    return double(negative ? -whole : whole);
}

} // namespace

bool ColumnKind::isPlainNumber(QStringView text, int *decimals)
{
    return plainNumber(text.utf16(), text.size(), decimals);
}

bool ColumnKind::isPlainNumber(QByteArrayView utf8, int *decimals)
{
    return plainNumber(utf8.data(), utf8.size(), decimals);
}

double ColumnKind::valueOf(QStringView plainNumber)
{
    return plainValue(plainNumber.utf16(), plainNumber.size(),
                      [&] { return plainNumber.toDouble(); });
}

double ColumnKind::valueOf(QByteArrayView plainNumber)
{
    return plainValue(plainNumber.data(), plainNumber.size(),
                      [&] { return plainNumber.toByteArray().toDouble(); });
}

QList<ColumnKind> ColumnKind::of(const TextTable &table)
{
    QList<ColumnKind> kinds(table.headers.size());
    for (qsizetype c = 0; c < kinds.size(); ++c)
        kinds[c].number = table.isNumberColumn(int(c));
    return kinds;
}
