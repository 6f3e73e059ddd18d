/*
 * Turns the registers' stored values into shown text, builds the conditions their queries share,
 * and checks what a new entry refers to. Moments are kept as UTC text and days as ISO text, so SQL
 * and the sorting here can compare them as plain strings. The condition builders return SQL that
 * starts with " and " and append its values to params, so the caller must join the pieces in the
 * order they were built. The checks at the end return either the value found or an Outcome with
 * the user's text.
 */
#include "data/dormitory/Registers.h"

#include "data/base/Clock.h"
#include "data/base/Money.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/StayHistory.h"
#include "data/store/DBCtrl.h"

#include <algorithm>
#include <vector>

namespace Registers {

namespace {

using DBCtrl::Rs;

// The desk's midnight at the start of a day, as a moment is stored.
QString startOf(const QDate &day)
{
    // Local midnight becomes UTC text: on a desk at UTC+8, 2024-03-01 gives 2024-02-29T16:00:00Z.
    return storedTime(QDateTime(day, QTime(0, 0)));
}

} // namespace

// The fixed width and the single zone make text order the same as time order, which momentIn and
// latestFirst rely on. Milliseconds are dropped.
QString storedTime(const QDateTime &moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime timeOf(const Value &stored)
{
    if (stored.isNull())
        return QDateTime();
    // The Z at the end makes Qt read the text as UTC; without the conversion to local time below,
    // the desk would show UTC hours.
    const QDateTime when = QDateTime::fromString(stored.toString(), Qt::ISODate);
    return when.isValid() ? when.toLocalTime() : QDateTime();
}

QString timeText(const Value &stored)
{
    // Text that does not parse is shown as stored rather than hidden; null comes out empty.
    const QDateTime when = timeOf(stored);
    if (!when.isValid())
        return stored.toString();
    return when.toString(QStringLiteral("yyyy/M/d HH:mm"));
}

QString dateText(const Value &stored)
{
    const QDate day = QDate::fromString(stored.toString(), Qt::ISODate);
    return day.isValid() ? day.toString(QStringLiteral("yyyy/M/d")) : stored.toString();
}

Period monthOf(const QDate &day)
{
    // Going through the next month's first day gives the right length: for February 2024, 1 March
    // less one day is 29 February.
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

bool readPeriod(const QString &from, const QString &to, Period *period, QString *message)
{
    return StayHistory::readPeriod(from, to, &period->from, &period->to, message);
}

// Limits a column of moments to the period's local days. An invalid bound leaves that side open,
// and with both invalid the result is empty and params is untouched.
QString momentIn(const QString &column, const Period &period, QList<Value> *params)
{
    QString sql;
    if (period.from.isValid()) {
        sql += QStringLiteral(" and %1 >= ?").arg(column);
        params->append(startOf(period.from));
    }
    if (period.to.isValid()) {
        sql += QStringLiteral(" and %1 < ?").arg(column);
        // The end is the start of the following day, excluded, so a period to 31 March still takes
        // in an entry at 23:59:59 that day.
        params->append(startOf(period.to.addDays(1)));
    }
    return sql;
}

// The column holds days without a time, so the last day is compared directly and included, with no
// conversion to UTC.
QString dayIn(const QString &column, const Period &period, QList<Value> *params)
{
    QString sql;
    if (period.from.isValid()) {
        sql += QStringLiteral(" and %1 >= ?").arg(column);
        params->append(period.from.toString(Qt::ISODate));
    }
    if (period.to.isValid()) {
        sql += QStringLiteral(" and %1 <= ?").arg(column);
        params->append(period.to.toString(Qt::ISODate));
    }
    return sql;
}

// An expression for the select list or a condition; room is the alias of the table holding the
// room, and a room without a building gives null.
QString buildingOf(const QString &room)
{
    return QStringLiteral("(select b.楼栋名称 from 楼栋 b where b.楼栋标识 = %1.楼栋标识)")
        .arg(room);
}

// A left join, so rooms without a building stay in the result with null in bd's columns.
QString joinBuilding(const QString &room)
{
    return QStringLiteral(" left join 楼栋 bd on bd.楼栋标识 = %1.楼栋标识").arg(room);
}

// Asked for building A and 未分楼栋, this gives " and (name is null or name in (?))" with A in params.
// The room's value is appended last, matching its place in the SQL.
QString inPlace(const QString &buildingName, const QString &roomColumn,
                const QStringList &buildings, RoomId roomAsked, QList<Value> *params)
{
    QString sql;
    if (!buildings.isEmpty()) {
        // 未分楼栋 asks for the rooms of none, as the lists show them.
        QStringList either, named;
        for (const QString &building : buildings) {
            // Null never matches an "in" list, so rooms without a building need a test of their
            // own and take no parameter.
            if (building == noBuildingText) {
                either.append(QStringLiteral("%1 is null").arg(buildingName));
                continue;
            }
            named.append(QStringLiteral("?"));
            params->append(building);
        }
        // Skipped when only 未分楼栋 was asked for, which would otherwise leave an empty "in ()".
        if (!named.isEmpty())
            either.append(
                QStringLiteral("%1 in (%2)").arg(buildingName, named.join(QStringLiteral(", "))));
        sql += QStringLiteral(" and (%1)").arg(either.join(QStringLiteral(" or ")));
    }
    if (roomAsked) {
        sql += QStringLiteral(" and %1 = ?").arg(roomColumn);
        params->append(roomAsked);
    }
    return sql;
}

Fallible<Recordset> read(const Query &query)
{
    // A recordset of its own, so the rows returned do not depend on the shared Rs that the checks
    // below use.
    Recordset rows;
    if (!DBCtrl::select(query.sql, query.params, &rows))
        return DBCtrl::failure();
    return rows;
}

QStringList buildingsOf(const QString &building)
{
    return building.isEmpty() ? QStringList() : QStringList{building};
}

QString buildingText(const Value &stored)
{
    return stored.isNull() ? QStringLiteral("未分楼栋") : stored.toString();
}

QString text(const Column &column, const Value &value)
{
    switch (column.shown) {
    case Column::Shown::Time:
        return timeText(value);
    case Column::Shown::Date:
        return dateText(value);
    case Column::Shown::Money:
        // Amounts are stored as whole fen; a missing one stays blank instead of reading as zero.
        return value.isNull() ? QString() : Money::fen(value.toInt()).shown();
    case Column::Shown::Building:
        return buildingText(value);
    case Column::Shown::AsStored:
        break;
    }
    return value.toString();
}

QString plainText(const Column &column, const Value &value)
{
    // Only money is converted here; times, days and buildings keep their stored text, unlike in
    // text().
    if (column.shown == Column::Shown::Money && !value.isNull())
        return Money::fen(value.toInt()).plain();
    return value.toString();
}

QList<Column> shownColumns(const QList<Column> &columns, const Recordset &rows)
{
    QList<Column> shown;
    for (const Column &column : columns) {
        // A building column stays only if some row has a building; otherwise it would repeat 未分楼栋
        // on every line.
        if (column.shown != Column::Shown::Building ||
            rows.anyValueIn(rows.fieldIndex(column.field)))
            shown.append(column);
    }
    return shown;
}

Recordset latestFirst(const Recordset &rows, const QString &timeField)
{
    const int time = rows.fieldIndex(timeField);
    // Rows already in descending order, equal times included, are returned without sorting.
    if (rows.textsNeverRise(time))
        return rows;
    std::vector<int> order(size_t(rows.recordCount()));
    for (int row = 0; row < rows.recordCount(); ++row)
        order[size_t(row)] = row;
    // Sorts row numbers, not rows. Swapping a and b in the comparison puts the latest first, and
    // the stable sort keeps rows with equal times in their incoming order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return rows.textBytes(b, time) < rows.textBytes(a, time);
    });
    return rows.reordered(order);
}

std::optional<qint16> optionalNumber(const Value &value)
{
    return value.isNull() ? std::nullopt : std::optional(qint16(value.toInt()));
}

QStringList rowTexts(const QList<Column> &columns, const Recordset &rows, int row)
{
    QStringList texts;
    texts.reserve(columns.size());
    for (const Column &column : columns)
        texts.append(text(column, cellOf(rows, row, column.field)));
    return texts;
}

// Headers, number flags and cells all follow the order of columns, so the same list must be used
// for all three.
TextTable table(const QList<Column> &columns, const Recordset &rows)
{
    TextTable table;
    for (const Column &column : columns) {
        table.headers.append(column.header);
        table.numberColumns.append(column.number);
    }
    table.rows.reserve(rows.recordCount());
    for (int row = 0; row < rows.recordCount(); ++row)
        table.rows.append(rowTexts(columns, rows, row));
    return table;
}

// Looks the student up among those living here and copies the fields out of the shared Rs, which a
// later statement may refill.
Fallible<Living> livingStudent(qint16 number)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select s.姓名, s.房间标识, s.房间编号 from 学生信息 s "
                                           "where s.学号 = ?"),
                            {number}))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return Outcome::of(
            Outcome::Kind::Gone,
            QStringLiteral("学号为[%1]的学生不在住(已迁出或没有入住),不能登记!").arg(number));
    // The student is found but has no room key, so there is no room to enter anything against.
    if (Rs.field(1).isNull())
        return Outcome::of(Outcome::Kind::Gone,
                           QStringLiteral("学号为[%1]的学生的房间不存在,不能登记!").arg(number));
    return Living{number, Rs.field(0).toString(), RoomId(Rs.field(1).toInt()),
                  qint16(Rs.field(2).toInt())};
}

// Gives the room's number for its key, so one query both proves the room exists and fetches what
// the caller can show.
Fallible<qint16> roomStillThere(RoomId room)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间标识 = ?"),
                            {room}))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return Outcome::of(Outcome::Kind::Gone, QStringLiteral("房间已不存在,不能登记!"));
    return qint16(Rs.field(0).toInt());
}

Fallible<QDateTime> pastMoment(const QDateTime &given, const QString &field)
{
    // Taken once, so the default, the limit and the time named in the message all agree.
    const QDateTime now = Clock::now();
    if (!given.isValid())
        return now;
    // Desks' clocks differ by a little, and a time is typed to the minute.
    if (given > now.addSecs(5 * 60))
        return Outcome::of(Outcome::Kind::Invalid,
                           QStringLiteral("%1不能晚于现在(%2)!")
                               .arg(field, now.toString(QStringLiteral("yyyy/M/d HH:mm"))));
    // Returned as given, so it may lie up to five minutes ahead: at 14:00:00, 14:05 is accepted
    // and 14:06 refused.
    return given;
}

} // namespace Registers
