/*
 * Decodes the stored bytes of single Access values into text, numbers and dates, and names column
 * types for messages. The functions share no state, and the decoders return nothing for input they
 * cannot represent, so a caller can report the value instead of importing a wrong one. A date
 * takes two steps: real() turns the eight bytes into a double, and moment() turns that into date
 * and time.
 */
#include "JetValue.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Jet {

QString typeName(int type)
{
    switch (type) {
    case Boolean:
        return QStringLiteral("是/否");
    case Byte:
        return QStringLiteral("字节");
    case Integer:
        return QStringLiteral("整型");
    case LongInteger:
        return QStringLiteral("长整型");
    case Money:
        return QStringLiteral("货币");
    case Float:
        return QStringLiteral("单精度型");
    case Double:
        return QStringLiteral("双精度型");
    case DateTime:
        return QStringLiteral("日期/时间");
    case Binary:
        return QStringLiteral("二进制");
    case Text:
        return QStringLiteral("文本");
    case Ole:
        return QStringLiteral("OLE 对象");
    case Memo:
        return QStringLiteral("备注");
    case Guid:
        return QStringLiteral("同步复制 ID");
    case Numeric:
        return QStringLiteral("小数");
    }
    return QStringLiteral("类型 %1").arg(type);
}

std::optional<QString> text(const QByteArray &stored)
{
    const auto *bytes = reinterpret_cast<const uchar *>(stored.constData());
    const qsizetype size = stored.size();
    QString result;
    result.reserve(size);
    // For example, FF FE 41 00 2D 4E 00 42 gives "A中B": 41 is one character, 00 switches to pairs,
    // 2D 4E is U+4E2D, and 00 switches back for 42.
    if (size >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) {
        bool compressed = true;
        for (qsizetype i = 2; i < size;) {
            if (bytes[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                result.append(QChar(bytes[i]));
                ++i;
            } else if (i + 1 < size) {
                result.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
                i += 2;
            } else {
                return std::nullopt;
            }
        }
    } else {
        if (size % 2 != 0)
            return std::nullopt;
        for (qsizetype i = 0; i < size; i += 2)
            result.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
    }
    // Checks the result of both branches: a high surrogate is accepted only together with the low
    // one after it, and both are then skipped.
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result.at(i);
        if (c.isHighSurrogate() && i + 1 < result.size() && result.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return std::nullopt;
    }
    return result;
}

std::optional<Moment> moment(double stored)
{
    // 0001-01-01 .. 9999-12-31 23:59:59 would be representable, but Access keeps 100 .. 9999.
    constexpr double first = -657434.0;
    constexpr double last = 2958466.0;
    // The lower bound is a day further out because the fraction runs forward: -657434.5 is noon on
    // the first permitted day, not the day before it.
    if (!std::isfinite(stored) || stored <= first - 1.0 || stored >= last)
        return std::nullopt;
    const double days = std::trunc(stored);
    // For -1.25 the whole part gives 1899-12-29 and the fraction 0.25 gives 21600 seconds, so
    // 06:00 on that day.
    qint64 seconds = std::llround(std::fabs(stored - days) * 86400.0);
    // The time of day always runs forward from the date, also for a negative value.
    QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    // Rounding can reach a full day: 0.999999 gives 86400 seconds, which becomes midnight of the
    // next day. In the last half second of 9999 that leads to the year 10000, which the test below
    // turns away.
    if (seconds >= 86400) {
        date = date.addDays(1);
        seconds -= 86400;
    }
    if (date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return Moment{date, QTime(0, 0).addSecs(int(seconds))};
}

// The size decides the sign: the single byte FF is 255, while FF FF is -1. Any other size,
// including empty, gives nothing.
std::optional<qint64> integer(const QByteArray &stored)
{
    const auto *bytes = reinterpret_cast<const uchar *>(stored.constData());
    switch (stored.size()) {
    case 1:
        return bytes[0];
    case 2:
        return qFromLittleEndian<qint16>(bytes);
    case 4:
        return qFromLittleEndian<qint32>(bytes);
    }
    return std::nullopt;
}

// Infinities and NaN pass through here; moment() rejects them.
std::optional<double> real(const QByteArray &stored)
{
    if (stored.size() != 8)
        return std::nullopt;
    const quint64 bits = qFromLittleEndian<quint64>(stored.constData());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace Jet
