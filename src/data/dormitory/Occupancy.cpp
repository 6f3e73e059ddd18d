/*
 * Counts students by the room identity on their rows, and holds rooms so that a count stays true
 * until the transaction ends. The holding functions share one statement, whose fixed order keeps
 * two desks from taking the same rooms in opposite orders and blocking each other. Most counts
 * query the data store and read its shared result at once; occupantsOf instead sums rows its
 * caller fetched with everyStudentSql, relying on the position of the three columns.
 */
#include "data/dormitory/Occupancy.h"

#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

namespace Occupancy {

namespace {
const QString men = QStringLiteral("男");
const QString women = QStringLiteral("女");
// Held by a query that reads nothing but the rooms' identities; nothing to hold where the
// transaction holds the whole database.
QString holding(const QString &where)
{
    return QStringLiteral("select 房间标识 from 房间信息 %1 order by 房间标识").arg(where) +
           DBCtrl::rowHold();
}

bool hold(const QString &where, const QList<Value> &params = {})
{
    return DBCtrl::rowHold().isEmpty() || DBCtrl::holdRows(holding(where), params);
}

QString inRooms(qsizetype count)
{
    return QStringLiteral("where 房间标识 in (%1)").arg(DBCtrl::placesFor(count));
}

QList<Value> identities(const QList<RoomId> &rooms)
{
    QList<Value> values;
    for (const RoomId room : rooms)
        values.append(room);
    return values;
}

} // namespace

bool holdRooms(const QList<RoomId> &rooms)
{
    // No rooms means nothing to hold, and no statement with an empty list is built.
    return rooms.isEmpty() || hold(inRooms(rooms.size()), identities(rooms));
}

Engine::Queued holdingRooms(const QList<RoomId> &rooms)
{
    return {holding(inRooms(rooms.size())), identities(rooms)};
}

bool holdEveryRoom()
{
    // Without a where clause the statement covers every row of the table.
    return hold(QString());
}

Fallible<qint64> of(RoomId room)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 学生信息 where 房间标识 = ?"),
                            {room}))
        return DBCtrl::failure();
    // A count without grouping gives one row even for an empty room, so the field is read without
    // asking for the number of rows.
    return DBCtrl::Rs.field(0).toInt();
}

Fallible<QHash<RoomId, qint64>> ofEveryRoom()
{
    // A room without students has no entry, so a lookup must take a missing one as 0.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间标识, count(*) from 学生信息 where 房间标识 "
                                           "is not null group by 房间标识")))
        return DBCtrl::failure();
    QHash<RoomId, qint64> counts;
    for (int row = 0; row < DBCtrl::Rs.recordCount(); ++row)
        counts.insert(RoomId(DBCtrl::Rs.value(row, 0).toInt()), DBCtrl::Rs.value(row, 1).toInt());
    return counts;
}

Fallible<OfType> ofType(qint16 typeId)
{
    // The sum over no rooms is null; coalesce makes it 0 for a type without rooms.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*), coalesce(sum(%1), 0) from 房间信息 r "
                                           "where r.房间类型 = ?")
                                .arg(countIn(QStringLiteral("r"))),
                            {typeId}))
        return DBCtrl::failure();
    return OfType{DBCtrl::Rs.field(0).toInt(), DBCtrl::Rs.field(1).toInt()};
}

void Occupants::add(const QString &sex)
{
    ++all;
    // A linear search, as a room has few different values; they stay in the order first met.
    for (auto &entry : bySex) {
        if (entry.first == sex) {
            ++entry.second;
            return;
        }
    }
    bySex.append({sex, 1});
}

// A null sex matches neither branch and so gets 2, like any other value.
const QString everyStudentSql = QStringLiteral(
    "select 房间标识, case 性别 when '男' then 0 when '女' then 1 else 2 end, case when 性别 in "
    "('男', '女') then null else 性别 end from 学生信息");

QHash<qint64, Occupants> occupantsOf(const Recordset &rows)
{
    QHash<qint64, Occupants> occupants;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const Value room = rows.value(row, 0);
        if (room.isNull())
            continue; // in no room the program knows
        // Rows of one room with the numbers 0, 0 and 1 give all = 3, with 男 2 and 女 1.
        const qint64 sex = rows.value(row, 1).toInt();
        occupants[room.toInt()].add(sex == 0   ? men
                                    : sex == 1 ? women
                                               : rows.value(row, 2).toString());
    }
    return occupants;
}

} // namespace Occupancy
