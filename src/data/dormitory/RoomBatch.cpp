/*
 * Turns typed ranges into candidate rooms, checks each one against the stored rooms, types and
 * buildings, and inserts them together in one transaction. Both overloads of preview() hand their
 * rooms to planOf(), which writes nothing and only notes problems. addPlanned() runs that preview
 * again inside the transaction, so the check that decides is made on the state being written to.
 * Query answers arrive in the shared DBCtrl::Rs, so each is copied into a set or hash before the
 * next statement runs.
 */
#include "data/dormitory/RoomBatch.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/RecordOperations.h"
#include "data/store/DBCtrl.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <limits>

namespace RoomBatch {

namespace {
using DBCtrl::Rs;
} // namespace

// The first part that fails refuses the whole text. "101 - 130, 205" is first joined to "101-130,
// 205", as the split at spaces would otherwise tear the range apart, and gives {101, 130} and
// {205, 205}.
Fallible<QList<Range>> readRanges(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,,、;;\\s]+"));
    static const QRegularExpression range(QStringLiteral("^(\\d+)(?:\\s*[-~~—–]\\s*(\\d+))?$"));
    QList<Range> ranges;
    // A dash with spaces around it belongs to its range.
    QString joined = text.trimmed();
    joined.replace(QRegularExpression(QStringLiteral("\\s*([-~~—–])\\s*")), QStringLiteral("\\1"));
    for (const QString &part : joined.split(separators, Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = range.match(part);
        if (!match.hasMatch())
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("[%1]不是房间编号的范围(例如 101-130)").arg(part));
        // toOk starts true because a single number has no second capture to read; its end is then
        // its start.
        bool fromOk = false, toOk = true;
        const qint64 from = match.captured(1).toLongLong(&fromOk);
        const qint64 to = match.captured(2).isEmpty() ? from : match.captured(2).toLongLong(&toOk);
        // Read as 64 bits and held to int, so the casts below lose nothing. The narrower limit of
        // a room's number is left to problemOf(): 40000 passes here and is reported as a problem
        // of that room.
        const qint64 most = std::numeric_limits<int>::max();
        if (!fromOk || !toOk || from > most || to > most)
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("[%1]中的房间编号太大").arg(part));
        if (from > to)
            return Outcome::of(Outcome::Kind::Refused,
                               QStringLiteral("范围[%1]的起始编号大于结束编号").arg(part));
        ranges.append({int(from), int(to)});
    }
    // Reached by a text that is empty or holds separators only, since empty parts are skipped.
    if (ranges.isEmpty())
        return Outcome::of(Outcome::Kind::Refused, QStringLiteral("请输入房间编号的范围(例如 "
                                                                  "101-130, 201-230)"));
    return ranges;
}

// Stops once the list holds mostRooms + 1 rooms: one too many is enough for planOf() to see the
// excess. Ranges that overlap give the same number twice, which planOf() reports.
QList<Room> roomsOf(const Request &request)
{
    QList<Room> rooms;
    for (const Range &r : request.ranges) {
        for (int number = r.from; number <= r.to && rooms.size() <= mostRooms; ++number)
            rooms.append(
                {number, request.type, request.sex, request.open, QString(), 0, request.building});
    }
    return rooms;
}

namespace {

bool isSex(const QString &sex)
{
    return sex == QStringLiteral("男") || sex == QStringLiteral("女");
}

// A room's number within its building (0 for none).
using Place = QPair<qint64, int>;
Place placeOf(const Room &room)
{
    return {room.building.value(), room.number};
}

// The buildings there are: each one's name and sex (empty when it takes either).
struct BuildingState
{
    QString name, sex;
};

// Gives the first problem found, or an empty text. The 16-bit range comes first because
// addPlanned() later narrows the number to qint16.
QString problemOf(const Room &room, const QSet<int> &types, const QSet<Place> &taken,
                  const QSet<Place> &seen, const QHash<qint64, BuildingState> &buildings)
{
    if (room.number < std::numeric_limits<qint16>::min() ||
        room.number > std::numeric_limits<qint16>::max())
        return QStringLiteral("房间编号必须是-32768到32767之间的整数");
    if (taken.contains(placeOf(room)))
        return QStringLiteral("房间编号已存在");
    if (seen.contains(placeOf(room)))
        return QStringLiteral("房间编号重复");
    if (!types.contains(room.type))
        return QStringLiteral("没有这种房间类型");
    if (!isSex(room.sex))
        return QStringLiteral("使用性别必须是男或女");
    if (room.building) {
        if (!buildings.contains(room.building.value()))
            return QStringLiteral("楼栋已不存在");
        const BuildingState &b = buildings.value(room.building.value());
        // A building without a sex of its own takes rooms of either; a room of no building skips
        // both building checks.
        if (!b.sex.isEmpty() && b.sex != room.sex)
            return QStringLiteral("楼栋[%1]是%2生楼,不能有供%3生使用的房间")
                .arg(b.name, b.sex, room.sex);
    }
    return QString();
}

// The rooms' problems as the rooms, types and buildings stand now.
Fallible<Plan> planOf(const QList<Room> &rooms)
{
    Plan plan;
    // A problem of the request as a whole ends the plan before any query, with no entries.
    if (rooms.isEmpty()) {
        plan.requestProblem = QStringLiteral("没有要添加的房间");
        return plan;
    }
    if (rooms.size() > mostRooms) {
        plan.requestProblem = QStringLiteral("一次最多添加 %1 个房间").arg(mostRooms);
        return plan;
    }
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 类型编号 from 房间类型")))
        return DBCtrl::failure();
    QSet<int> types;
    for (int r = 0; r < Rs.recordCount(); ++r)
        types.insert(int(Rs.value(r, 0).toInt()));
    // A room of no building is read as 0, the value placeOf() gives such a room, so the two
    // compare equal.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select coalesce(楼栋标识, 0), 房间编号 from 房间信息")))
        return DBCtrl::failure();
    QSet<Place> taken;
    for (int r = 0; r < Rs.recordCount(); ++r)
        taken.insert({Rs.value(r, 0).toInt(), int(Rs.value(r, 1).toInt())});
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 楼栋标识, 楼栋名称, coalesce(楼栋性别, '') "
                                           "from 楼栋")))
        return DBCtrl::failure();
    QHash<qint64, BuildingState> buildings;
    for (int r = 0; r < Rs.recordCount(); ++r)
        buildings.insert(Rs.value(r, 0).toInt(),
                         {Rs.value(r, 1).toString(), Rs.value(r, 2).toString()});
    QSet<Place> seen;
    for (const Room &room : rooms) {
        // What reading the sheet found wrong stands before the checks made here.
        Entry entry{room.number, room.problem, room};
        if (entry.problem.isEmpty())
            entry.problem = problemOf(room, types, taken, seen, buildings);
        // Noted even for a room with a problem, and only after its own check. Of two rows for 101
        // in one building, the first can pass and the second is reported as repeated.
        seen.insert(placeOf(room));
        if (!entry.problem.isEmpty())
            ++plan.problems;
        plan.rooms.append(entry);
    }
    return plan;
}

} // namespace

// Counts by the ends of the ranges, before any room is built, so the message can give the true
// total where roomsOf() would have stopped short. 101-130 counts 130 - 101 + 1 = 30; 64 bits keep
// the sum of wide ranges from overflowing.
Fallible<Plan> preview(const Request &request)
{
    qint64 count = 0;
    for (const Range &r : request.ranges)
        count += qint64(r.to) - r.from + 1;
    Plan plan;
    if (count > mostRooms)
        plan.requestProblem =
            QStringLiteral("一次最多添加 %1 个房间(这些范围有 %2 个)").arg(mostRooms).arg(count);
    else if (!isSex(request.sex))
        plan.requestProblem = QStringLiteral("使用性别必须是男或女");
    if (!plan.requestProblem.isEmpty())
        return plan;
    // Asked once for the request, so a missing type gives one message instead of the same problem
    // on every room.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型 where 类型编号=?"),
                            {request.type}))
        return DBCtrl::failure();
    if (Rs.field(0).toInt() == 0) {
        plan.requestProblem = QStringLiteral("没有这种房间类型");
        return plan;
    }
    return planOf(roomsOf(request));
}

Fallible<Plan> preview(const QList<Room> &rooms)
{
    return planOf(rooms);
}

namespace {

// Takes the preview as a function, not as a finished plan, so that it runs within the transaction.
// Whatever stops the work is returned from the body at once, and the value is then 0.
Fallible<int> addPlanned(const std::function<Fallible<Plan>()> &planned)
{
    int added = 0;
    Outcome outcome = DBCtrl::inOneTransaction([&] {
        // Set again at the start of the body, so the count belongs to this run of it alone.
        added = 0;
        const Fallible<Plan> plan = planned();
        if (!plan)
            return plan.outcome;
        if (!plan->requestProblem.isEmpty())
            return Outcome::of(Outcome::Kind::Refused, plan->requestProblem);
        // Every entry is looked at before the first insert; the message names the first room with
        // a problem.
        for (const Entry &entry : plan->rooms) {
            if (!entry.problem.isEmpty())
                return Outcome::of(
                    Outcome::Kind::Refused,
                    QStringLiteral("房间[%1]:%2").arg(entry.number).arg(entry.problem));
        }
        for (const Entry &entry : plan->rooms) {
            const Room &room = entry.room;
            const qint16 number = qint16(room.number);
            const Outcome one = DBCtrl::AddRoomInfo(number, room.type, room.sex, room.open,
                                                    {room.building, floorOfNumber(number)});
            // AddRoomInfo can still turn down a room that the plan passed. The outcomes that
            // concern one room become Refused with its number in front, so the user learns which
            // of many rooms stopped the request.
            if (one.is(Outcome::Kind::Taken))
                return Outcome::of(Outcome::Kind::Refused,
                                   QStringLiteral("房间[%1]:房间编号已存在").arg(entry.number));
            if (one.is(Outcome::Kind::Refused)) {
                // The closing exclamation mark goes, as the other room problems are worded without
                // one.
                QString why = one.text;
                if (why.endsWith(u'!'))
                    why.chop(1);
                return Outcome::of(Outcome::Kind::Refused,
                                   QStringLiteral("房间[%1]:%2").arg(entry.number).arg(why));
            }
            if (one.is(Outcome::Kind::Gone))
                return Outcome::of(
                    Outcome::Kind::Refused,
                    QStringLiteral("房间[%1]:房间类型或楼栋已不存在").arg(entry.number));
            // Any other failure is not about this room and is passed on as it is.
            if (!one)
                return one;
            ++added;
        }
        return Outcome::done();
    });
    return {std::move(outcome), outcome ? added : 0};
}

} // namespace

Fallible<int> add(const Request &request)
{
    return addPlanned([&] { return preview(request); });
}

Fallible<int> add(const QList<Room> &rooms)
{
    return addPlanned([&] { return preview(rooms); });
}

} // namespace RoomBatch
