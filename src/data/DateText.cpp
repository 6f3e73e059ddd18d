/*
 * Turns a written date into a QDate by trying anchored patterns in turn, and gives nothing when no
 * pattern fits or the result is not a real date. The text is first normalized, so that full-width
 * digits and signs match the ASCII patterns; the year, month and day found then go through
 * valid().
 */
#include "DateText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// The first three letters decide, so Sept and September both give 9. An unknown name gives -1 + 1
// = 0, a month that valid() refuses.
int monthOfName(const QString &name)
{
    static const QStringList months = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(months.indexOf(name.left(3).toLower())) + 1;
}

std::optional<QDate> valid(int year, int month, int day)
{
    const QDate date(year, month, day);
    // A four-digit year such as 0026 passes the patterns and is refused here.
    if (!date.isValid() || year < 1000)
        return std::nullopt;
    return date;
}

} // namespace

std::optional<QDate> dateFromText(const QString &written)
{
    const QString text = written.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                       "(?:[ T]\\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression dayMonthName(
        QStringLiteral("^(\\d{1,2})[ -]([A-Za-z]{3,9})\\.?[ -,]*(\\d{4})$"));
    static const QRegularExpression monthNameDay(
        QStringLiteral("^([A-Za-z]{3,9})\\.? (\\d{1,2}),? (\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    QRegularExpressionMatch m;
    // Both patterns capture year, month and day in the same order; a time after the date is
    // matched but dropped.
    if ((m = yearFirst.match(text)).hasMatch() || (m = compact.match(text)).hasMatch())
        return valid(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if ((m = dayMonthName.match(text)).hasMatch())
        return valid(m.captured(3).toInt(), monthOfName(m.captured(2)), m.captured(1).toInt());
    if ((m = monthNameDay.match(text)).hasMatch())
        return valid(m.captured(3).toInt(), monthOfName(m.captured(1)), m.captured(2).toInt());
    if ((m = slashed.match(text)).hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // 22/12/2026 can only be day first and 12/22/2026 only month first; 5/5/2026 reads the
        // same either way. 3/4/2026 falls through to no date.
        if (first > 12 && second <= 12)
            return valid(year, second, first);
        if (second > 12 && first <= 12)
            return valid(year, first, second);
        if (first == second)
            return valid(year, first, second);
    }
    return std::nullopt;
}
