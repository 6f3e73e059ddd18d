#include "ColumnKind.h"

bool ColumnKind::isPlainNumber(const QString &text, int *decimals)
{
    qsizetype i = 0;
    const qsizetype size = text.size();
    if (i < size && text.at(i) == QLatin1Char('-'))
        ++i;
    const qsizetype integerStart = i;
    while (i < size && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
        ++i;
    const qsizetype integerDigits = i - integerStart;
    if (integerDigits == 0 || integerDigits > 15 ||
        (integerDigits > 1 && text.at(integerStart) == QLatin1Char('0')))
        return false;
    int fraction = 0;
    if (i < size && text.at(i) == QLatin1Char('.')) {
        ++i;
        const qsizetype fractionStart = i;
        while (i < size && text.at(i).isDigit() && text.at(i).unicode() < 0x80)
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

QList<ColumnKind> ColumnKind::of(const QList<QStringList> &rows, int columns)
{
    QList<ColumnKind> kinds(columns);
    QList<bool> seen(columns, false);
    QList<bool> text(columns, false);
    for (const QStringList &row : rows) {
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QString &cell = row.at(c);
            if (text.at(c) || cell.isEmpty())
                continue;
            int decimals = 0;
            if (!isPlainNumber(cell, &decimals)) {
                text[c] = true;
                continue;
            }
            seen[c] = true;
            kinds[c].decimals = qMax(kinds.at(c).decimals, decimals);
        }
    }
    for (int c = 0; c < columns; ++c) {
        kinds[c].number = seen.at(c) && !text.at(c);
        if (!kinds.at(c).number)
            kinds[c].decimals = 0;
    }
    return kinds;
}
