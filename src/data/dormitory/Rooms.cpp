/*
 * Builds the statements that list and find rooms and turns their rows into Room values.
 * Room::read() looks cells up by column name, so list() and withId() can select different columns
 * in different orders. named() joins the parts: it reads the typed text against the building
 * names, narrows list() by the building found and picks the room by number. Single statements
 * answer through the shared DBCtrl::Rs, which must be read before the next one runs.
 */
#include "data/dormitory/Rooms.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/Occupancy.h"
#include "data/store/DBCtrl.h"

#include <QRegularExpression>

namespace Rooms {

namespace {

using DBCtrl::Rs;

// In SQL "= null" is never true, so the rooms of no building need "is null". That form has no
// placeholder, and callers must then bind no building.
QString inBuilding(BuildingId building)
{
    return building ? QStringLiteral("楼栋标识 = ?") : QStringLiteral("楼栋标识 is null");
}

// The values for "房间编号 = ?" followed by inBuilding(), in that order: two for a building, one for
// none.
QList<Value> numberIn(qint16 number, BuildingId building)
{
    QList<Value> params{number};
    if (building)
        params.append(building);
    return params;
}

} // namespace

// For the alias r and the buildings 3, none and 5 this gives "(r.楼栋标识 in (?, ?) or r.楼栋标识 is
// null)" and appends 3 and 5. The values go to the end of params, so call it where its
// placeholders fall in the statement. An empty list would leave "()", which is no condition;
// list() and floors() test for that first.
QString inBuildings(const QString &room, const QList<BuildingId> &buildings, QList<Value> *params)
{
    QStringList ids;
    bool ofNone = false;
    for (const BuildingId building : buildings) {
        if (building) {
            ids.append(QStringLiteral("?"));
            params->append(building);
        } else {
            ofNone = true;
        }
    }
    QStringList either;
    if (!ids.isEmpty())
        either.append(
            QStringLiteral("%1.楼栋标识 in (%2)").arg(room, ids.join(QStringLiteral(", "))));
    if (ofNone)
        either.append(QStringLiteral("%1.楼栋标识 is null").arg(room));
    return QLatin1Char('(') + either.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString Room::name() const
{
    return roomName(buildingName, number);
}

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
    room.building = BuildingId(cellOf(rows, row, buildingIdColumn).toInt());
    room.buildingName = cellOf(rows, row, buildingColumn).toString();
    // A null floor stays none instead of turning into floor 0.
    const Value floor = cellOf(rows, row, floorColumn);
    if (!floor.isNull())
        room.floor = qint16(floor.toInt());
    room.occupants = cellOf(rows, row, occupantsColumn).toInt();
    room.free = cellOf(rows, row, freeColumn).toInt();
    return room;
}

// Each condition is added to the text together with its value, because placeholders are matched to
// params by order alone. A new condition has to keep to that.
Fallible<Rows<Room>> list(const Filter &filter)
{
    const QString occupants = Occupancy::countIn(QStringLiteral("r"));
    QString sql =
        QStringLiteral("select r.房间编号, t.类型名称, r.可否入住, r.使用性别, t.限住人数, "
                       "r.房间标识, r.房间类型, b.楼栋名称 as 楼栋, r.楼层, r.楼栋标识");
    // The count is an SQL expression put in twice: a room for 4 with 3 occupants shows 3 and 4 - 3
    // = 1 free bed.
    if (filter.counted)
        sql += QStringLiteral(", %1 as 已住人数, t.限住人数 - %1 as 空床位").arg(occupants);
    // The inner join drops rooms whose type is missing; the left join keeps them with null type
    // columns. "where 1 = 1" lets each later condition begin with "and", whichever comes first.
    sql +=
        QStringLiteral(" from 房间信息 r %1 join 房间类型 t on t.类型编号 = r.房间类型 left join "
                       "楼栋 b on b.楼栋标识 = r.楼栋标识 where 1 = 1")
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
        // Strictly greater, so at least one bed is free: 4 beds with 4 occupants is left out. So
        // is a room whose type is missing, as a comparison with its null capacity is not true.
        sql += QStringLiteral(" and r.可否入住 = true and r.使用性别 = ? and t.限住人数 > ") +
               occupants;
        params.append(filter.suitableFor);
    }
    if (!filter.buildings.isEmpty())
        sql +=
            QStringLiteral(" and ") + inBuildings(QStringLiteral("r"), filter.buildings, &params);
    // Tests whether a floor was given, not its value, so floor 0 can be asked for.
    if (filter.floor) {
        sql += QStringLiteral(" and r.楼层 = ?");
        params.append(*filter.floor);
    }
    // As the index of building and number keeps them: a server keeps its rows in no order.
    if (!DBCtrl::ExecuteSQL(sql + QStringLiteral(" order by r.楼栋标识 nulls first, r.房间编号"),
                            params))
        return DBCtrl::failure();
    return Rows<Room>(Rs);
}

// The left joins still find a room whose type or building row is missing. No row is a success
// without a room, unlike a failed query.
Fallible<std::optional<Room>> withId(RoomId room)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select r.房间编号, r.房间类型, r.可否入住, r.使用性别, r.房间标识, "
                "t.类型名称, t.限住人数, b.楼栋名称 as 楼栋, r.楼层, r.楼栋标识 from "
                "房间信息 r left join 房间类型 t on t.类型编号 = r.房间类型 left join 楼栋 "
                "b on b.楼栋标识 = r.楼栋标识 where r.房间标识 = ?"),
            {room}))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return std::optional<Room>();
    return std::optional(Room::read(Rs, 0));
}

Fallible<RoomId> numbered(qint16 number, BuildingId building)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select 房间标识 from 房间信息 where 房间编号 = ? and ") +
                inBuilding(building),
            numberIn(number, building)))
        return DBCtrl::failure();
    return Rs.recordCount() == 0 ? RoomId() : RoomId(Rs.field(0).toInt());
}

// A failed query comes back with its own outcome; a text that names no single room comes back as
// Invalid with a message for the user.
Fallible<Room> named(const QString &typed)
{
    const Fallible<QList<Buildings::Building>> buildings = Buildings::list();
    if (!buildings)
        return buildings.outcome;
    QStringList names;
    for (const Buildings::Building &building : *buildings)
        names.append(building.name);
    const std::optional<TypedRoom> read = readRoomName(typed, names);
    const auto invalid = [](const QString &text) {
        return Outcome::of(Outcome::Kind::Invalid, text);
    };
    if (!read) {
        // A number past the 16 bits of a room's number is told as such.
        static const QRegularExpression number(QStringLiteral("(-?\\d+)\\s*[室号房]?$"));
        // The pattern is tied to the end of the text only, so "3号楼 99999" reports 99999.
        const QRegularExpressionMatch m = number.match(typed.trimmed());
        if (m.hasMatch())
            return invalid(
                QStringLiteral("房间编号[%1]不在 -32768 到 32767 之间!").arg(m.captured(1)));
        return invalid(QStringLiteral("[%1]不是房间,应写成房间编号或“楼栋 房间编号”(例如“3号楼 "
                                      "512”)!")
                           .arg(typed.trimmed()));
    }
    // Without a building in the typed text the filter stays empty and the rooms of every building
    // are searched.
    Filter filter;
    if (!read->building.isEmpty()) {
        const auto building =
            std::find_if(buildings->cbegin(), buildings->cend(),
                         [&](const Buildings::Building &b) { return b.name == read->building; });
        if (building == buildings->cend())
            return invalid(QStringLiteral("没有楼栋[%1]!").arg(read->building));
        filter.buildings = {building->id};
    }
    const Fallible<Rows<Room>> rooms = list(filter);
    if (!rooms)
        return rooms.outcome;
    // Keeps the order of list(), where rooms of no building come first. The test of found.first()
    // below depends on it.
    QList<Room> found;
    for (int row = 0; row < rooms->size(); ++row) {
        const Room room = rooms->at(row);
        if (room.number == read->number)
            found.append(room);
    }
    const QString shown = roomName(read->building, read->number);
    if (found.isEmpty())
        return invalid(QStringLiteral("房间[%1]不存在!").arg(shown));
    // A bare number is first the room of no building that has it.
    if (found.size() > 1 && !found.first().building)
        return found.first();
    // Here every match lies in a building. For 512 in both 3号楼 and 5号楼 the message names the two
    // rooms and offers the first as the way to write it.
    if (found.size() > 1) {
        QStringList which;
        for (const Room &room : std::as_const(found))
            which.append(room.name());
        return invalid(QStringLiteral("有 %1 个房间的编号是 %2(%3),请写明楼栋,例如“%4”!")
                           .arg(found.size())
                           .arg(read->number)
                           .arg(which.join(QStringLiteral("、")), which.first()));
    }
    return found.first();
}

// With 512 as the highest number it offers 513, with no room at all 100.
Fallible<std::optional<qint16>> proposedNumber(BuildingId building)
{
    QList<Value> params;
    if (building)
        params.append(building);
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where ") +
                                inBuilding(building) +
                                QStringLiteral(" order by 房间编号 desc limit 1"),
                            params))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return std::optional<qint16>(100);
    const qint64 highest = Rs.field(0).toInt();
    if (highest < 32767)
        return std::optional(qint16(highest + 1));
    // Highest plus one would not fit: the lowest free number from 100 up, if any.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间编号 >= 100 "
                                           "and ") +
                                inBuilding(building) + QStringLiteral(" order by 房间编号"),
                            params))
        return DBCtrl::failure();
    // The numbers come in ascending order from 100, so the walk ends at the first gap: 100, 101,
    // 103 gives 102. With no gap the candidate reaches 32768, which the wider type can hold, and
    // the answer is none.
    qint64 candidate = 100;
    for (Rs.moveFirst(); !Rs.isEof() && Rs.field(0).toInt() == candidate; Rs.moveNext())
        ++candidate;
    return candidate <= 32767 ? std::optional(qint16(candidate)) : std::nullopt;
}

// Rooms without a floor add nothing to the list. The condition is built ahead of the statement
// because that call also fills params.
Fallible<QList<qint16>> floors(const QList<BuildingId> &buildings)
{
    QList<Value> params;
    const QString where =
        buildings.isEmpty()
            ? QString()
            : QStringLiteral(" and ") + inBuildings(QStringLiteral("r"), buildings, &params);
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select distinct r.楼层 from 房间信息 r where r.楼层 is "
                                           "not null") +
                                where + QStringLiteral(" order by r.楼层"),
                            params))
        return DBCtrl::failure();
    QList<qint16> found;
    for (int row = 0; row < Rs.recordCount(); ++row)
        found.append(qint16(Rs.value(row, 0).toInt()));
    return found;
}

} // namespace Rooms
