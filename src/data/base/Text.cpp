#include "data/base/Text.h"

#include "data/base/Clock.h"

#include <QRegularExpression>
#include <QStringList>

#include <QLocale>

#include <algorithm>
#include <optional>

QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            return false;
    }
    return true;
}

void useChineseRegionalSettings()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China));
}

namespace {

// A date format of numbers alone (the regional settings' short one is "yyyy/M/d"): each
// field with its width, and the text between fields.
struct NumericDateFormat
{
    struct Part
    {
        char field = 0; // 'y', 'M', 'd', or 0 for text
        int width = 0;
        QString text;
    };
    QList<Part> parts;
};

// Nothing where the format has any other field, quotes, or the locale digits of its own:
// those go through QLocale.
std::optional<NumericDateFormat> numericDateFormat(const QLocale &locale)
{
    if (locale.zeroDigit() != QLatin1String("0"))
        return std::nullopt;
    // A date's text is then at most twice the format's length.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.size() > 32)
        return std::nullopt;
    NumericDateFormat numeric;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d')) {
            qsizetype end = i;
            while (end < format.size() && format.at(end) == c)
                ++end;
            const int width = int(end - i);
            if (c == QLatin1Char('y') ? width != 4 : width > 2)
                return std::nullopt;
            numeric.parts.append({char(c.unicode()), width, QString()});
            i = end;
        } else if (c.isLetter() || c == QLatin1Char('\'')) {
            return std::nullopt;
        } else {
            if (numeric.parts.isEmpty() || numeric.parts.last().field != 0)
                numeric.parts.append(NumericDateFormat::Part());
            numeric.parts.last().text.append(c);
            ++i;
        }
    }
    return numeric;
}

} // namespace

QString shortDateText(const QDate &date)
{
    // A list shows thousands of dates: where the format is numbers alone they are written
    // here, the same text as QLocale's at a small part of its cost.
    const QLocale locale;
    thread_local std::optional<QLocale> known;
    thread_local std::optional<NumericDateFormat> numeric;
    if (!known || *known != locale) {
        known = locale;
        numeric = numericDateFormat(locale);
    }
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!numeric || !date.isValid() || year < 1000 || year > 9999)
        return locale.toString(date, QLocale::ShortFormat);
    QChar text[64];
    qsizetype size = 0;
    for (const NumericDateFormat::Part &part : std::as_const(numeric->parts)) {
        if (part.field == 0) {
            for (const QChar c : part.text)
                text[size++] = c;
            continue;
        }
        const int number = part.field == 'y' ? year : part.field == 'M' ? month : day;
        char digits[4];
        int count = 0;
        for (int rest = number; rest > 0 || count == 0; rest /= 10)
            digits[count++] = char('0' + rest % 10);
        if (part.width == 2 && count == 1)
            digits[count++] = '0';
        while (count > 0)
            text[size++] = QLatin1Char(digits[--count]);
    }
    return QString(text, size);
}

QString textWithLeadingMarks(const char *utf8, qsizetype size)
{
    // QString::fromUtf8 skips a byte-order mark at the start; put each one back.
    static constexpr char bom[] = "\xEF\xBB\xBF";
    qsizetype marks = 0;
    while (size - 3 * marks >= 3 && std::equal(bom, bom + 3, utf8 + 3 * marks))
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(utf8, size);
    return QString(marks, QChar(0xFEFF)) + QString::fromUtf8(utf8 + 3 * marks, size - 3 * marks);
}

namespace {

int monthOf(const QString &name)
{
    static const QStringList months = {
        QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"), QStringLiteral("apr"),
        QStringLiteral("may"), QStringLiteral("jun"), QStringLiteral("jul"), QStringLiteral("aug"),
        QStringLiteral("sep"), QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const QString lower = name.toLower();
    for (int m = 0; m < 12; ++m) {
        // The abbreviation, or the whole name ("sept" too).
        if (lower.size() >= 3 &&
            (lower == months.at(m) || (lower.startsWith(months.at(m)) && lower.size() > 3)))
            return m + 1;
    }
    return 0;
}

// A year written with two digits, as an English short date writes it: this century, never
// a year still to come.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() == 4)
        return year;
    const int century = 2000 + year;
    return century <= Clock::today().year() ? century : 0;
}

} // namespace

QDate readDate(const QString &text)
{
    const QString t = text.trimmed();
    // 2026/12/22, 2019-3-5, 2026.12.22, 2026年12月22日, with a time of day after it or not.
    static const QRegularExpression yearFirst(QStringLiteral(
        "^(\\d{4})\\s*([-/.]|年)\\s*(\\d{1,2})\\s*([-/.]|月)\\s*(\\d{1,2})(\\s*日|(?=$|[\\sT]))"));
    // 22.12.2026, 22-12-26, 12/22/26, 22/12/2026
    static const QRegularExpression yearLast(
        QStringLiteral("^(\\d{1,2})\\s*([-/.])\\s*(\\d{1,2})\\s*\\2\\s*(\\d{4}|\\d{2})(?=$|\\s)"));
    // 30 Aug 2023, 30 August 2023, Aug 30, 2023
    static const QRegularExpression dayName(
        QStringLiteral("^(\\d{1,2})\\.?\\s+([A-Za-z]{3,})\\.?,?\\s+(\\d{4})(?=$|\\s)"));
    static const QRegularExpression nameDay(
        QStringLiteral("^([A-Za-z]{3,})\\.?\\s+(\\d{1,2}),?\\s+(\\d{4})(?=$|\\s)"));

    QRegularExpressionMatch m = yearFirst.match(t);
    if (m.hasMatch()) {
        const QString first = m.captured(2), second = m.captured(4);
        const bool chinese = first == QStringLiteral("年") && second == QStringLiteral("月");
        if (!chinese && first != second)
            return QDate();
        if (chinese != !m.captured(6).trimmed().isEmpty())
            return QDate(); // 日 closes the Chinese form only
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(5).toInt());
    }
    m = yearLast.match(t);
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
        const int year = fullYear(m.captured(4));
        if (year == 0)
            return QDate();
        // Dots and dashes come after the day; a slash may follow a month (the American form)
        // or a day, and only a number above 12, or two equal numbers, tell which.
        if (m.captured(2) != QStringLiteral("/") || a > 12 || a == b)
            return QDate(year, b, a);
        if (b > 12)
            return QDate(year, a, b);
        return QDate();
    }
    m = dayName.match(t);
    if (m.hasMatch() && monthOf(m.captured(2)) > 0)
        return QDate(m.captured(3).toInt(), monthOf(m.captured(2)), m.captured(1).toInt());
    m = nameDay.match(t);
    if (m.hasMatch() && monthOf(m.captured(1)) > 0)
        return QDate(m.captured(3).toInt(), monthOf(m.captured(1)), m.captured(2).toInt());
    return QDate();
}

QString isoDateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString phoneText(const QString &typed)
{
    QString text = typed;
    for (QChar &c : text) {
        // The full-width forms of ASCII's printable characters, in their order.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFF01 + 0x21));
    }
    return text;
}
