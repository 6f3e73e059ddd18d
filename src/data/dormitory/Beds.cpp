/*
 * Shows which beds of a room are taken and works out bed numbers for students moving in. The
 * reading side (of, ofRooms, freeFor) loads rooms and occupants separately and joins them in
 * bedsOf. give holds the rooms first, reads their taken beds into a working copy and assigns from
 * that, storing nothing in the database itself. A process-wide switch, set through setGiven,
 * decides whether give hands out numbers at all.
 */
#include "data/dormitory/Beds.h"

#include "data/dormitory/Occupancy.h"

#include "data/base/RoomNames.h"
#include "data/store/DBCtrl.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace Beds {

namespace {

using DBCtrl::Rs;

// While this is off, give still looks the rooms up and returns their numbers and names, but with
// no bed.
bool giving = true;

// Who lives in the rooms the condition on s picks (all rooms when empty), by room, each room's
// by bed (those without one last, by 学号).
Fallible<QHash<RoomId, QList<QPair<std::optional<qint16>, Occupant>>>>
occupantsOf(const QString &condition, const QList<Value> &params)
{
    // The condition is appended to a where clause that is already open, so it has to start with "
    // and ". The case expression puts students without a bed last on every engine, since engines
    // differ in where they sort Null.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select s.房间标识, s.床位, s.学号, s.姓名, s.性别, s.班级, (select "
                           "g.学籍号 from 学生学籍号 g where g.学号 = s.学号) from 学生信息 s "
                           "where s.房间标识 is not null") +
                condition +
                QStringLiteral(" order by s.房间标识, case when s.床位 is null then 1 else 0 end, "
                               "s.床位, s.学号"),
            params))
        return DBCtrl::failure();
    // The hash loses the order of the rooms, but each room's list keeps the order of the query.
    QHash<RoomId, QList<QPair<std::optional<qint16>, Occupant>>> byRoom;
    for (int r = 0; r < Rs.recordCount(); ++r) {
        const Value bed = Rs.value(r, 1);
        byRoom[RoomId(Rs.value(r, 0).toInt())].append(
            {bed.isNull() ? std::nullopt : std::optional(qint16(bed.toInt())),
             Occupant{qint16(Rs.value(r, 2).toInt()), Rs.value(r, 3).toString(),
                      Rs.value(r, 4).toString(), Rs.value(r, 5).toString(),
                      Rs.value(r, 6).toString()}});
    }
    return byRoom;
}

// Lists beds 1 to the capacity, free or taken, then the taken ones outside that range. With a
// capacity of 4 and beds 2 and 6 taken, it gives 1 to 4 with an occupant in 2, then 6 marked as
// past the capacity.
RoomBeds bedsOf(const Rooms::Room &room, const QList<QPair<std::optional<qint16>, Occupant>> &in)
{
    RoomBeds beds{room, {}};
    QMap<qint16, Occupant> taken;
    for (const auto &[bed, occupant] : in) {
        if (bed)
            taken.insert(*bed, occupant);
        else
            beds.withoutBed.append(occupant);
    }
    // Counted in int, because a qint16 counter could not step past 32767 to end the loop.
    for (int n = 1; n <= room.capacity; ++n) {
        const qint16 number = qint16(n);
        beds.beds.append(
            {number, taken.contains(number) ? std::optional(taken.value(number)) : std::nullopt,
             false});
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        if (it.key() > room.capacity || it.key() < 1)
            beds.beds.append({it.key(), it.value(), true});
    }
    return beds;
}

// Who holds a bed in give's working copy; the name is there for the message that refuses the bed
// to someone else.
struct Taken
{
    qint16 student;
    QString name;
};

// One room as give sees it: filled from the database once, then changed with each bed given, so
// that later requests in the same call see the earlier ones.
struct RoomState
{
    qint16 number = 0;
    QString name;
    qint64 capacity = 0;
    QMap<qint16, Taken> taken;
};

} // namespace

QList<qint16> RoomBeds::free() const
{
    QList<qint16> numbers;
    for (const Bed &bed : beds) {
        if (!bed.occupant && !bed.pastCapacity)
            numbers.append(bed.number);
    }
    return numbers;
}

QString bedText(qint16 bed)
{
    return QStringLiteral("%1号床").arg(bed);
}

// A failed query comes back as its outcome, a room that does not exist as a success holding
// nothing. Callers have to test both.
Fallible<std::optional<RoomBeds>> of(RoomId room)
{
    const Fallible<std::optional<Rooms::Room>> found = Rooms::withId(room);
    if (!found)
        return found.outcome;
    if (!*found)
        return std::optional<RoomBeds>();
    const auto occupants = occupantsOf(QStringLiteral(" and s.房间标识 = ?"), {room});
    if (!occupants)
        return occupants.outcome;
    return std::optional(bedsOf(**found, occupants->value(room)));
}

Fallible<QList<RoomBeds>> ofRooms(const Rooms::Filter &filter)
{
    Rooms::Filter listed = filter;
    listed.counted = false;
    const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(listed);
    if (!rooms)
        return rooms.outcome;
    const QList<Rooms::Room> all = rooms->toList();
    QString condition;
    QList<Value> params;
    // Only the filter's buildings narrow this query. Occupants of rooms that the rest of the
    // filter left out may be read too, but they are never looked up below.
    if (!filter.buildings.isEmpty())
        condition = QStringLiteral(" and exists (select 1 from 房间信息 r where r.房间标识 = "
                                   "s.房间标识 and %1)")
                        .arg(Rooms::inBuildings(QStringLiteral("r"), filter.buildings, &params));
    const auto occupants = occupantsOf(condition, params);
    if (!occupants)
        return occupants.outcome;
    QList<RoomBeds> beds;
    beds.reserve(all.size());
    // value() gives an empty list for a room nobody lives in, so such a room is still listed, with
    // its beds free.
    for (const Rooms::Room &room : all)
        beds.append(bedsOf(room, occupants->value(room.id)));
    return beds;
}

// The student's own bed counts as free. With a capacity of 4 and beds 1 and 2 taken, the student
// in bed 2 gets 2, 3 and 4, and anyone else 3 and 4. A room that does not exist gives an empty
// list, not a failure.
Fallible<QList<qint16>> freeFor(RoomId room, std::optional<qint16> student)
{
    const Fallible<std::optional<RoomBeds>> beds = of(room);
    if (!beds)
        return beds.outcome;
    QList<qint16> free;
    if (!*beds)
        return free;
    for (const Bed &bed : (*beds)->beds) {
        if (!bed.pastCapacity && (!bed.occupant || (student && bed.occupant->number == *student)))
            free.append(bed.number);
    }
    return free;
}

// The result has one entry for each request, in the same order. The first request that cannot be
// met ends the call, and nothing is returned for those before it.
Fallible<QList<Given>> give(const QList<Wanted> &wanted)
{
    QList<RoomId> ids;
    QSet<RoomId> seen;
    for (const Wanted &w : wanted) {
        if (!seen.contains(w.room)) {
            seen.insert(w.room);
            ids.append(w.room);
        }
    }
    // The rooms held first: another desk giving a bed in them meanwhile waits, then reads the
    // beds this one gave.
    if (!Occupancy::holdRooms(ids))
        return DBCtrl::failure();
    QHash<RoomId, RoomState> rooms;
    // The rooms with their beds taken, read a part at a time with their identities bound: a
    // part of each size keeps one text, prepared once.
    constexpr qsizetype perRead = 500;
    // 1200 rooms are read as 500, 500 and 200.
    for (qsizetype from = 0; from < ids.size(); from += perRead) {
        const qsizetype count = qMin(perRead, ids.size() - from);
        QList<Value> params;
        for (qsizetype i = 0; i < count; ++i)
            params.append(ids.at(from + i));
        const QString in = DBCtrl::placesFor(count);
        // The left joins keep a room whose type is missing or where no bed is taken, so a room
        // absent from the result does not exist. The test for a bed belongs in the join: in the
        // where clause it would drop the empty rooms.
        if (!DBCtrl::ExecuteSQL(
                giving
                    ? QStringLiteral("select r.房间标识, r.房间编号, %1, t.限住人数, s.床位, "
                                     "s.学号, s.姓名 from 房间信息 r left join 房间类型 t on "
                                     "t.类型编号 = r.房间类型 left join 学生信息 s on s.房间标识 "
                                     "= r.房间标识 and s.床位 is not null where r.房间标识 in "
                                     "(%2)")
                          .arg(roomNameSql(QStringLiteral("r")), in)
                    : QStringLiteral("select r.房间标识, r.房间编号, %1 from 房间信息 r where "
                                     "r.房间标识 in (%2)")
                          .arg(roomNameSql(QStringLiteral("r")), in),
                params))
            return DBCtrl::failure();
        for (int r = 0; r < Rs.recordCount(); ++r) {
            // A room comes back once for each taken bed; operator[] gathers those rows into one
            // state.
            RoomState &room = rooms[RoomId(Rs.value(r, 0).toInt())];
            room.number = qint16(Rs.value(r, 1).toInt());
            room.name = Rs.value(r, 2).toString();
            // The shorter query has no columns after the name, so nothing more may be read from
            // its rows.
            if (!giving)
                continue;
            room.capacity = Rs.value(r, 3).toInt();
            if (!Rs.value(r, 4).isNull())
                room.taken.insert(qint16(Rs.value(r, 4).toInt()),
                                  {qint16(Rs.value(r, 5).toInt()), Rs.value(r, 6).toString()});
        }
    }
    QList<Given> given;
    given.reserve(wanted.size());
    for (const Wanted &w : wanted) {
        const auto found = rooms.find(w.room);
        if (found == rooms.end())
            return Outcome::of(Outcome::Kind::Gone);
        RoomState &room = *found;
        if (!giving) {
            given.append({std::nullopt, room.number, room.name});
            continue;
        }
        // The student's present bed in this room is released first, so that choosing it again is
        // not refused and the search for the lowest free bed can return it.
        if (w.student) {
            for (auto it = room.taken.begin(); it != room.taken.end();) {
                if (it->student == *w.student)
                    it = room.taken.erase(it);
                else
                    ++it;
            }
        }
        qint16 bed = 0;
        // A kept bed skips the checks made on a chosen one, so a student may stay in a bed past
        // the capacity.
        if (w.kept) {
            bed = *w.kept;
        } else if (w.chosen) {
            bed = *w.chosen;
            if (bed < 1 || bed > room.capacity)
                return Outcome::of(
                    Outcome::Kind::Invalid,
                    room.capacity < 1
                        ? QStringLiteral("房间[%1]没有床位(它的房间类型不存在)!").arg(room.name)
                        : QStringLiteral("床位[%1]不在房间[%2]的 1 到 %3 号床之间!")
                              .arg(bed)
                              .arg(room.name)
                              .arg(room.capacity));
            if (room.taken.contains(bed))
                return Outcome::of(Outcome::Kind::Refused,
                                   QStringLiteral("房间[%1]的%2已有学生(%3),请选择别的床位!")
                                       .arg(room.name, bedText(bed), room.taken.value(bed).name));
        } else {
            // With a capacity of 4 and beds 1, 2 and 4 taken this finds 3. With 1 to 4 and 6 taken
            // the loop stops at 5, and the step below moves on to 7.
            int lowest = 1;
            while (lowest <= room.capacity && room.taken.contains(qint16(lowest)))
                ++lowest;
            // None free within the capacity: the one after the highest taken.
            if (lowest > room.capacity && !room.taken.isEmpty())
                lowest = qMax(lowest, room.taken.lastKey() + 1);
            // The search runs in int so that 32768 can be reached and refused here, before the
            // cast would turn it negative.
            if (lowest > 32767)
                return Outcome::of(Outcome::Kind::Refused,
                                   QStringLiteral("房间[%1]没有可用的床位号了!").arg(room.name));
            bed = qint16(lowest);
        }
        // Marking the bed at once keeps the next request from getting it too: two new students in
        // an empty room of four get beds 1 and 2.
        room.taken.insert(bed, {w.student.value_or(0), QString()});
        given.append({bed, room.number, room.name});
    }
    return given;
}

// Each room appears once with its highest bed: for a capacity of 4 with beds 5 and 6 taken, the
// entry ends in (6号床). Students without a bed do not count, as Null is not greater than any
// number.
Fallible<QStringList> roomsWithBedsPast(qint16 typeId, qint16 capacity)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select %1, max(s.床位) from 房间信息 r join 学生信息 s on s.房间标识 = "
                           "r.房间标识 where r.房间类型 = ? and s.床位 > ? group by r.房间标识 "
                           "order by r.楼栋标识 nulls first, r.房间编号")
                .arg(roomNameSql(QStringLiteral("r"))),
            {typeId, capacity}))
        return DBCtrl::failure();
    QStringList rooms;
    for (int r = 0; r < Rs.recordCount(); ++r)
        rooms.append(QStringLiteral("%1(%2)").arg(Rs.value(r, 0).toString(),
                                                  bedText(qint16(Rs.value(r, 1).toInt()))));
    return rooms;
}

Fallible<qint16> highestTaken(RoomId room)
{
    // max without a group gives one row even when nobody has a bed in the room, so there is a
    // field to read.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select max(床位) from 学生信息 where 房间标识 = ?"),
                            {room}))
        return DBCtrl::failure();
    return qint16(Rs.field(0).toInt());
}

void setGiven(bool on)
{
    giving = on;
}

bool given()
{
    return giving;
}

} // namespace Beds
