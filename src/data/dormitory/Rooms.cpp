#include "data/dormitory/Rooms.h"

#include "data/dormitory/Occupancy.h"
#include "data/store/DBCtrl.h"

namespace Rooms {

namespace {

using DBCtrl::Rs;

} // namespace

Room Room::read(const Recordset &rows, int row)
{
    Room room;
    room.id = RoomId(cellOf(rows, row, idColumn).toInt());
    room.number = qint16(cellOf(rows, row, numberColumn).toInt());
    room.type = qint16(cellOf(rows, row, QStringLiteral("房间类型")).toInt());
    room.typeName = cellOf(rows, row, typeNameColumn).toString();
    room.capacity = qint16(cellOf(rows, row, capacityColumn).toInt());
    room.canUse = cellOf(rows, row, canUseColumn).toBool();
    room.sex = cellOf(rows, row, sexColumn).toString();
    room.occupants = cellOf(rows, row, occupantsColumn).toInt();
    room.free = cellOf(rows, row, freeColumn).toInt();
    return room;
}

Fallible<Rows<Room>> list(const Filter &filter)
{
    // Listed by room number, as a file keeps them: a server keeps its rows in no order.
    const QString occupants = Occupancy::countIn(QStringLiteral("r"));
    QString sql =
        QStringLiteral("select r.房间编号, t.类型名称, r.可否入住, r.使用性别, t.限住人数, "
                       "r.房间标识, r.房间类型");
    if (filter.counted)
        sql += QStringLiteral(", %1 as 已住人数, t.限住人数 - %1 as 空床位").arg(occupants);
    sql +=
        QStringLiteral(" from 房间信息 r %1 join 房间类型 t on t.类型编号 = r.房间类型 where 1 = 1")
            .arg(filter.ofKnownTypes || !filter.typeName.isEmpty() ? QStringLiteral("inner")
                                                                   : QStringLiteral("left"));
    QList<Value> params;
    if (!filter.typeName.isEmpty()) {
        sql += QStringLiteral(" and t.类型名称 = ?");
        params.append(filter.typeName);
    }
    if (filter.except) {
        sql += QStringLiteral(" and r.房间标识 <> ?");
        params.append(filter.except);
    }
    if (!filter.suitableFor.isEmpty()) {
        sql += QStringLiteral(" and r.可否入住 = true and r.使用性别 = ? and t.限住人数 > ") +
               occupants;
        params.append(filter.suitableFor);
    }
    if (!DBCtrl::ExecuteSQL(sql + QStringLiteral(" order by r.房间编号"), params))
        return DBCtrl::failure();
    return Rows<Room>(Rs);
}

Fallible<std::optional<Room>> withId(RoomId room)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select r.房间编号, r.房间类型, r.可否入住, r.使用性别, "
                           "r.房间标识, t.类型名称, t.限住人数 from 房间信息 r left "
                           "join 房间类型 t on t.类型编号 = r.房间类型 where "
                           "r.房间标识 = ?"),
            {room}))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return std::optional<Room>();
    return std::optional(Room::read(Rs, 0));
}

Fallible<RoomId> numbered(qint16 number)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间标识 from 房间信息 where 房间编号=?"),
                            {number}))
        return DBCtrl::failure();
    return Rs.recordCount() == 0 ? RoomId() : RoomId(Rs.field(0).toInt());
}

Fallible<std::optional<qint16>> proposedNumber()
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select 房间编号 from 房间信息 order by 房间编号 desc limit 1")))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return std::optional<qint16>(100);
    const qint64 highest = Rs.field(0).toInt();
    if (highest < 32767)
        return std::optional(qint16(highest + 1));
    // Highest plus one would not fit: the lowest free number from 100 up, if any.
    const Fallible<qint64> lowest =
        DBCtrl::LowestFreeNumber(QStringLiteral("房间信息"), QStringLiteral("房间编号"), 100);
    if (!lowest)
        return lowest.outcome;
    return *lowest <= 32767 ? std::optional(qint16(*lowest)) : std::nullopt;
}

} // namespace Rooms
