/*
 * Splits amounts of money, writes them out in three forms and reads typed ones. The writers work
 * on the magnitude in fen and put the sign in front themselves; inCapitals builds its yuan through
 * wholeYuan, which uses fourDigits for each group of four digits. parse first brings the text to
 * plain half-width characters and then checks and adds it up in one pass, without floating point.
 */
#include "data/base/Money.h"

#include <QLocale>

Money Money::share(qint64 parts, qint64 whole) const
{
    if (whole <= 0)
        return Money();
    // In 128 bits: a share of a sum (what a term's payments cover of its charges) may be
    // taken in parts as large as the whole.
    const __int128 product = __int128(m_fen) * parts;
    const __int128 quotient = product / whole;
    // Division truncates toward zero and the remainder has the product's sign, so rounding
    // compares magnitudes and then steps away from zero. Half of -5 fen: quotient -2, remainder
    // -1, and 2 * 1 >= 2 gives -3.
    const __int128 remainder = product % whole;
    __int128 rounded = quotient;
    if (2 * (remainder < 0 ? -remainder : remainder) >= whole)
        rounded += product < 0 ? -1 : 1;
    return Money(qint64(rounded));
}

QString Money::plain() const
{
    // The sign is taken apart first because -5 / 100 is 0 and would lose it; -5 fen comes out as
    // "-0.05", with the fen padded to two digits.
    const qint64 magnitude = m_fen < 0 ? -m_fen : m_fen;
    return QStringLiteral("%1%2.%3")
        .arg(m_fen < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString Money::shown() const
{
    const qint64 magnitude = m_fen < 0 ? -m_fen : m_fen;
    QString yuan = QString::number(magnitude / 100);
    // Goes from the right, so an inserted comma does not shift the places still to come: 1234567
    // is cut at 4, then at 1. Stopping at 0 keeps "123" without a leading comma.
    for (qsizetype at = yuan.size() - 3; at > 0; at -= 3)
        yuan.insert(at, QLatin1Char(','));
    return QStringLiteral("%1¥%2.%3")
        .arg(m_fen < 0 ? QStringLiteral("-") : QString(), yuan)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

namespace {

const QChar capitalDigits[] = {u'零', u'壹', u'贰', u'叁', u'肆',
                               u'伍', u'陆', u'柒', u'捌', u'玖'};

// Up to 9,999 in capitals: each digit with its place (拾, 佰, 仟), one 零 for the zeros between
// two digits, none at the end.
QString fourDigits(int n)
{
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                                     QStringLiteral("仟")};
    QString text;
    bool zero = false;
    for (int place = 3; place >= 0; --place) {
        int unit = 1;
        for (int i = 0; i < place; ++i)
            unit *= 10;
        const int digit = n / unit % 10;
        if (digit == 0) {
            // Zeros before the first digit are not noted, since wholeYuan decides about a 零 in
            // front of a group. 1005 gives 壹仟零伍, and 50 gives 伍拾.
            zero = !text.isEmpty();
            continue;
        }
        if (zero)
            text += capitalDigits[0];
        zero = false;
        text += capitalDigits[digit] + places[place];
    }
    return text;
}

// Whole yuan in capitals, by groups of four digits (万, 亿).
QString wholeYuan(qint64 n)
{
    if (n == 0)
        return QString(capitalDigits[0]);
    // Indexed by a group's distance from the last one; four names cover numbers below 10^16.
    static const QString groups[] = {QString(), QStringLiteral("万"), QStringLiteral("亿"),
                                     QStringLiteral("万亿")};
    QList<int> parts;
    for (qint64 rest = n; rest > 0; rest /= 10000)
        parts.prepend(int(rest % 10000));
    QString text;
    bool zero = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int part = parts.at(i);
        const qsizetype group = parts.size() - 1 - i;
        if (part == 0) {
            // An empty group writes neither digits nor its name, only leaves a mark for the next
            // one: 100000005 splits into 1, 0, 5 and gives 壹亿零伍. Empty groups at the end leave
            // nothing.
            zero = true;
            continue;
        }
        // A group after another whose thousands are zero, or after whole zero groups, begins
        // with one 零.
        if (!text.isEmpty() && (zero || part < 1000))
            text += capitalDigits[0];
        zero = false;
        text += fourDigits(part) + groups[group];
    }
    return text;
}

} // namespace

QString Money::inCapitals() const
{
    const qint64 magnitude = m_fen < 0 ? -m_fen : m_fen;
    const qint64 yuan = magnitude / 100;
    const int jiao = int(magnitude / 10 % 10);
    const int fen = int(magnitude % 10);
    QString text = m_fen < 0 ? QStringLiteral("负") : QString();
    // Below one yuan the yuan are left out, so 0.50 is 伍角整; only an amount of zero still writes
    // 零元.
    if (yuan > 0 || (jiao == 0 && fen == 0))
        text += wholeYuan(yuan) + QStringLiteral("元");
    // Missing jiao between yuan and fen are written as 零: 10.05 gives 壹拾元零伍分, but 0.05 only 伍分.
    if (jiao > 0)
        text += capitalDigits[jiao] + QStringLiteral("角");
    else if (fen > 0 && yuan > 0)
        text += capitalDigits[0];
    if (fen > 0)
        text += capitalDigits[fen] + QStringLiteral("分");
    else
        text += QStringLiteral("整");
    return text;
}

std::optional<Money> Money::parse(const QString &typed, QString *why)
{
    const auto refuse = [why](const QString &text) -> std::optional<Money> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    QString text;
    text.reserve(typed.size());
    for (QChar c : typed.trimmed()) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19) // full-width digits
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c == QChar(0xFF0E)) // full-width full stop
            c = QLatin1Char('.');
        else if (c == QChar(0xFF0C)) // full-width comma
            c = QLatin1Char(',');
        text.append(c);
    }
    // Trimmed again after each sign, so "¥ 12 元" is accepted; a lone "¥" or "元" ends up empty and
    // is refused below as no amount.
    if (text.startsWith(QChar(u'¥')) || text.startsWith(QChar(u'￥')))
        text = text.mid(1).trimmed();
    if (text.endsWith(QChar(u'元')))
        text = text.chopped(1).trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("没有填写金额。"));
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')))
        return refuse(QStringLiteral("金额不能带正负号。"));

    qint64 yuan = 0;
    qint64 fen = 0;
    int decimals = -1; // none seen yet
    int digits = 0;
    // Digits since the last comma, -1 before the first. It must be 3 at the next comma, at the
    // point and at the end: "1,234" passes, "12,34" does not. The number of digits before the
    // first comma is not checked.
    int sinceSeparator = -1;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            if (decimals >= 0 || digits == 0 || (sinceSeparator >= 0 && sinceSeparator != 3))
                return refuse(QStringLiteral("[%1]不是有效的金额。").arg(typed));
            sinceSeparator = 0;
            continue;
        }
        if (c == QLatin1Char('.')) {
            if (decimals >= 0 || digits == 0 || (sinceSeparator >= 0 && sinceSeparator != 3))
                return refuse(QStringLiteral("[%1]不是有效的金额。").arg(typed));
            decimals = 0;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return refuse(QStringLiteral("[%1]不是有效的金额。").arg(typed));
        const int d = c.unicode() - u'0';
        if (decimals >= 0) {
            if (++decimals > 2)
                return refuse(QStringLiteral("金额最多只能有两位小数(到分)。"));
            fen = fen * 10 + d;
        } else {
            ++digits;
            if (sinceSeparator >= 0)
                ++sinceSeparator;
            yuan = yuan * 10 + d;
            // Checked after each digit, so yuan is at most 10,000,000 before the next
            // multiplication and cannot overflow, however long the text is.
            if (yuan > largestFen / 100)
                return refuse(QStringLiteral("金额不能超过 %1。").arg(Money(largestFen).shown()));
        }
    }
    if (sinceSeparator >= 0 && sinceSeparator != 3)
        return refuse(QStringLiteral("[%1]不是有效的金额。").arg(typed));
    // A point needs a digit after it, as it needs one before it: "5." is refused here, ".5" in the
    // loop.
    if (decimals == 0)
        return refuse(QStringLiteral("[%1]不是有效的金额。").arg(typed));
    // A single decimal counts tens of fen: "12.5" leaves fen at 5, which becomes 50, for a total
    // of 1250.
    if (decimals == 1)
        fen *= 10;
    const qint64 total = yuan * 100 + fen;
    // The check in the loop sees whole yuan only; 10000000.01 passes it and is caught here.
    if (total > largestFen)
        return refuse(QStringLiteral("金额不能超过 %1。").arg(Money(largestFen).shown()));
    return Money(total);
}
