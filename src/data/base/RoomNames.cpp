/*
 * Writes a room's name from its building and number, in C++ and as SQL fragments, and reads a
 * typed name back into the two. The C++ and SQL forms of a rule have to change together, or lists
 * and messages would name the same room differently.
 */
#include "data/base/RoomNames.h"

#include <QRegularExpression>

QString roomName(const QString &building, qint16 number)
{
    return building.isEmpty() ? QString::number(number)
                              : building + QLatin1Char(' ') + QString::number(number);
}

QString roomNameSql(const QString &room)
{
    // Joining Null with || gives Null, so coalesce covers only the building's part and a room
    // without one still shows its number. The argument goes into the SQL as it is: pass an alias
    // or table name, never typed text.
    return QStringLiteral("coalesce((select b.楼栋名称 || ' ' from 楼栋 b where b.楼栋标识 = "
                          "%1.楼栋标识), '') || cast(%1.房间编号 as text)")
        .arg(room);
}

QString stayRoomNameSql(const QString &stay)
{
    return QStringLiteral("coalesce(%1.楼栋名称 || ' ', '') || cast(%1.房间编号 as text)")
        .arg(stay);
}

std::optional<TypedRoom> readRoomName(const QString &typed, const QStringList &buildings)
{
    const QString text = typed.trimmed();
    static const QRegularExpression numbered(QStringLiteral("^(-?\\d+)\\s*[室号房]?$"));
    const auto number = [](const QString &rest) -> std::optional<qint16> {
        const QRegularExpressionMatch m = numbered.match(rest.trimmed());
        if (!m.hasMatch())
            return std::nullopt;
        bool ok = false;
        const int value = m.captured(1).toInt(&ok);
        // Without the range check the cast would wrap, turning 40000 into -25536.
        if (!ok || value < -32768 || value > 32767)
            return std::nullopt;
        return qint16(value);
    };
    // The longest known name the text starts with, followed by a number.
    QString known;
    for (const QString &building : buildings) {
        // With A1 and A12 known, "A12305" reads as A12 and 305, not as A1 and 2305.
        if (building.size() > known.size() && text.startsWith(building) &&
            number(text.mid(building.size())))
            known = building;
    }
    // The number can be dereferenced because the loop kept only names whose rest reads as one.
    if (!known.isEmpty())
        return TypedRoom{known, *number(text.mid(known.size()))};
    if (const std::optional<qint16> alone = number(text))
        return TypedRoom{QString(), *alone};
    // Group 1 runs to the last non-digit before the number, so "3号楼512室" gives 3号楼 and 512 even
    // when that building is not known.
    static const QRegularExpression named(QStringLiteral("^(.*\\D)\\s*(-?\\d+)\\s*[室号房]?$"));
    const QRegularExpressionMatch m = named.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<qint16> last = number(m.captured(2));
    if (!last)
        return std::nullopt;
    return TypedRoom{m.captured(1).trimmed(), *last};
}

std::optional<qint16> floorOfNumber(qint16 number)
{
    if (number < 100 || number > 9999)
        return std::nullopt;
    return qint16(number / 100);
}

QString floorOfNumberSql(const QString &number)
{
    return QStringLiteral("case when %1 between 100 and 9999 then %1 / 100 end").arg(number);
}
