#include "data/dormitory/RecordOperations.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/RoomNames.h"
#include "data/base/Text.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/Occupancy.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/StudentNotes.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace DBCtrl {

namespace {

using Kind = Outcome::Kind;

// A transaction that deletes students, kept apart from other desks as the stays need it.
Outcome inOneDeletion(const std::function<Outcome()> &steps)
{
    return inOneTransaction(steps, Stays::deleting);
}

// Rows that deleting the rooms of a type takes, the rooms and their students, each counted
// up to two: all a cascade needs to know is whether it deletes more than one row.
// The type's id is bound twice.
const QString roomsOfTypeRows =
    QStringLiteral("(select count(*) from (select 1 from 房间信息 where 房间类型=? limit 2) r) + "
                   "(select count(*) from (select 1 from 学生信息 where 房间标识 in (select "
                   "房间标识 from 房间信息 where 房间类型=?) limit 2) s)");

// A statement's success, noted as a change of the tables.
bool changed(bool ok, Tables tables, std::optional<qint16> edited = std::nullopt)
{
    if (ok)
        noteChange({tables, edited});
    return ok;
}

// The bed given as a bound value: Null while beds are not given.
Value bedValue(const Beds::Given &given)
{
    return given.bed ? Value(*given.bed) : Value();
}

// The number of the room a row would refer to, asked inside the transaction: another program
// on the same file may have deleted it a moment ago. Gone when it is not there.
Fallible<qint16> roomNumber(RoomId room)
{
    if (!ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间标识=?"), {room}))
        return failure();
    if (Rs.recordCount() == 0)
        return Outcome::of(Kind::Gone);
    return qint16(Rs.field(0).toInt());
}

Outcome typeStillThere(qint16 typeId)
{
    if (!ExecuteSQL(QStringLiteral("select 类型编号 from 房间类型 where 类型编号=?"), {typeId}))
        return failure();
    return Rs.recordCount() == 0 ? Outcome::of(Kind::Gone) : Outcome::done();
}

Value floorValue(const std::optional<qint16> &floor)
{
    return floor ? Value(*floor) : Value();
}

QString sexOfBuilding(const QString &sex)
{
    return sex + QStringLiteral("生楼");
}

// Whether the building (none: 未分楼栋, which takes any) is there and takes rooms used for the
// sexes: Gone, or Refused saying which.
Outcome buildingTakes(BuildingId building, const QStringList &sexes)
{
    if (!building)
        return Outcome::done();
    const Fallible<std::optional<Buildings::Building>> found = Buildings::withId(building);
    if (!found)
        return found.outcome;
    if (!*found)
        return Outcome::of(Kind::Gone);
    const Buildings::Building &b = **found;
    for (const QString &sex : sexes) {
        if (!b.sex.isEmpty() && sex != b.sex)
            return Outcome::of(Kind::Refused, QStringLiteral("楼栋[%1]是%2,不能有供%3生使用的房间!")
                                                  .arg(b.name, sexOfBuilding(b.sex), sex));
    }
    return Outcome::done();
}

// Whether the room's students' beds fit a room of the type: a type that takes fewer than the
// room does now is refused while a bed past its capacity is taken.
Outcome bedsFitType(RoomId room, const QString &roomName, qint16 capacityNow, qint16 typeId)
{
    if (!ExecuteSQL(QStringLiteral("select 限住人数 from 房间类型 where 类型编号=?"), {typeId}))
        return failure();
    const qint64 capacity = Rs.recordCount() > 0 ? Rs.field(0).toInt() : 0;
    if (capacity >= capacityNow)
        return Outcome::done();
    const Fallible<qint16> highest = Beds::highestTaken(room);
    if (!highest)
        return highest.outcome;
    if (*highest <= capacity)
        return Outcome::done();
    return Outcome::of(Kind::Refused,
                       QStringLiteral("房间[%1]有学生住在%2,不能改为限住 %3 人的房间类型!请先给"
                                      "这个学生调换床位。")
                           .arg(roomName, Beds::bedText(*highest))
                           .arg(capacity));
}

} // namespace

namespace {

// A text as stored: none when blank.
Value unlessBlank(const QString &text)
{
    return isBlank(text) ? Value() : Value(text);
}

const QString addStudentSql =
    QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 床位, 年龄, 电话, "
                   "班级, 日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// On a server, a move-in that the room takes without a word (open, for the student's sex, not
// full, or one the office's rule lets the student into; the bed chosen free or a bed free) in one
// round trip: the room held, then the checks, the student's row in the lowest free bed and the
// stay in one statement, whose triggers write the entry and keep the office's rule and the
// rights as for every insert, begin and commit around them. False when
// it did not move the student in, nothing changed: the whole way then says why (the number
// taken, the room gone or full, the bed taken, the office's rule).
bool movedInAtOnce(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                   qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate,
                   MoveInRules::Consent consent, std::optional<qint16> Bed)
{
    if (!Beds::given() || !Stays::keeping())
        return false;
    static const QString insert =
        QStringLiteral(
            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 床位, 年龄, 电话, 班级, "
            "日期) select cast(? as smallint), cast(? as text), cast(? as text), r.房间编号, "
            "r.房间标识, b.床位, cast(? as smallint), cast(? as text), cast(? as text), cast(? as "
            "text) from 房间信息 r join 房间类型 t on t.类型编号 = r.房间类型 cross join lateral "
            "(select min(n) as 床位 from generate_series(1, t.限住人数) n where (cast(? as "
            "integer) is null or n = cast(? as integer)) and not exists (select 1 from 学生信息 o "
            "where o.房间标识 = r.房间标识 and o.床位 = n)) b where r.房间标识 = ? and b.床位 is "
            "not null and not exists (select 1 from 学生信息 x where x.学号 = ?) and ((r.可否入住 "
            "and r.使用性别 = ? and %1 < t.限住人数) or cast(? as boolean) or coalesce((select "
            "值 from 办公室设置 where 设置项 = ?), '') not in (?, ?)) returning *")
            .arg(Occupancy::countIn(QStringLiteral("r")));
    // Where the room would not take the student without a word, the office's rule may take
    // the student all the same (as MoveInRules::apply): the rules that do, as stored.
    using MoveInRules::Consent, MoveInRules::Rule, MoveInRules::storedText;
    const bool whole = consent == Consent::AppliedToTheWhole;
    const QString refuse = storedText(Rule::Refuse);
    const QString ask = consent == Consent::Given ? refuse : storedText(Rule::Ask);
    static const QString sql = Stays::movedInWith(insert);
    const Value bed = Bed ? Value(*Bed) : Value();
    Recordset added;
    // The room held first, as every move-in holds it, the checks then reading what another
    // desk moving into it meanwhile wrote.
    return DBCtrl::inOneExchange(
               {Occupancy::holdingRooms({Room}),
                {sql, QList<Value>{StuNo, StuName, Sex, Age, unlessBlank(phoneText(Phone)),
                                   unlessBlank(StuClass), InDate, bed, bed, Room, StuNo, Sex, whole,
                                   MoveInRules::settingKey, ask, refuse} +
                          Stays::movedInValues(InDate)}},
               Engine::Isolation::Constraints,
               {Tables(Table::Students) | Table::Stays, std::nullopt}, &added) &&
           added.recordCount() == 1;
}

} // namespace

Outcome AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                   qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate,
                   MoveInRules::Consent consent, std::optional<qint16> Bed,
                   const std::optional<QString> &notes)
{
    // Notes to keep go the whole way, with the student's row.
    if ((!notes || notes->trimmed().isEmpty()) &&
        movedInAtOnce(StuNo, StuName, Sex, Room, Age, Phone, StuClass, InDate, consent, Bed))
        return Outcome::done();
    // The checks and the insert in one transaction: another desk cannot take the number, nor
    // delete the room, between them.
    return inOneTransaction([&] {
        if (!ExecuteSQL(QStringLiteral("select 1 from 学生信息 where 学号=?"), {StuNo}))
            return failure();
        if (Rs.recordCount() != 0)
            return Outcome::of(Kind::Taken);
        // The room's number and the bed, or why there is none.
        const Fallible<QList<Beds::Given>> given = Beds::give({{Room, Bed, std::nullopt}});
        if (!given)
            return given.outcome;
        if (const Outcome rule = MoveInRules::apply({{Room, Sex, std::nullopt}}, consent); !rule)
            return rule;
        return outcomeOf(
            changed(ExecuteSQL(addStudentSql,
                               {StuNo, StuName, Sex, given->first().roomNo, Room,
                                bedValue(given->first()), Age, unlessBlank(phoneText(Phone)),
                                unlessBlank(StuClass), InDate}),
                    Table::Students) &&
            Stays::movedIn(StuNo, InDate) && AuditLog::added(AuditLog::Record::Student, StuNo) &&
            (!notes || StudentNotes::keep(StuNo, notes->trimmed())));
    });
}

Outcome AddStudents(const QList<NewStudent> &students, MoveInRules::Consent consent)
{
    constexpr qsizetype perStatement = 500;
    return inOneTransaction([&] {
        // Each room's number, and each student's bed, those before in the batch counted.
        QList<Beds::Wanted> wanted;
        for (const NewStudent &s : students)
            wanted.append({s.Room, s.Bed, std::nullopt});
        const Fallible<QList<Beds::Given>> given = Beds::give(wanted);
        if (!given)
            return given.outcome;
        // Each under the office's rule, those of the batch before it in its room counted.
        QList<MoveInRules::Target> targets;
        QHash<qint64, int> before;
        for (const NewStudent &s : students)
            targets.append(
                {s.Room, s.Sex, std::nullopt, MoveInRules::allIssues, before[s.Room.value()]++});
        if (const Outcome rule = MoveInRules::apply(targets, consent); !rule)
            return rule;
        for (qsizetype from = 0; from < students.size(); from += perStatement) {
            const QList<NewStudent> part = students.mid(from, perStatement);
            QList<Value> numbers, params;
            for (qsizetype i = 0; i < part.size(); ++i) {
                const NewStudent &s = part.at(i);
                const Beds::Given &place = given->at(from + i);
                numbers.append(s.StuNo);
                params << s.StuNo << s.StuName << s.Sex << place.roomNo << s.Room << bedValue(place)
                       << s.Age << unlessBlank(phoneText(s.Phone)) << unlessBlank(s.StuClass)
                       << s.InDate;
            }
            if (!ExecuteSQL(QStringLiteral("select count(*) from 学生信息 where 学号 in (%1)")
                                .arg(placesFor(numbers.size())),
                            numbers))
                return failure();
            if (Rs.field(0).toInt() != 0)
                return Outcome::of(Kind::Taken);
            // Every full part the same text, prepared once.
            if (!changed(
                    ExecuteSQL(
                        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, "
                                       "房间编号, 房间标识, 床位, 年龄, 电话, 班级, "
                                       "日期) values ") +
                            QStringLiteral("(%1)").arg(placesFor(10)) +
                            QStringLiteral(", (%1)").arg(placesFor(10)).repeated(part.size() - 1),
                        params),
                    Table::Students))
                return failure();
            // Each day's move-ins open their stays together.
            QMap<QString, QList<Value>> byDay;
            for (const NewStudent &s : part)
                byDay[s.InDate].append(s.StuNo);
            for (auto day = byDay.cbegin(); day != byDay.cend(); ++day) {
                if (!Stays::movedIn(day.value(), day.key()))
                    return failure();
            }
            if (!AuditLog::added(AuditLog::Record::Student, numbers))
                return failure();
        }
        return Outcome::done();
    });
}

namespace {

// An edit of a student, as EditStuInfo is asked for one; a swap's part takes over the other's
// bed as it is (past the capacity too), its row logged as it was before the swap began.
struct StudentEdit
{
    qint16 StuNo;
    QString StuName, Sex;
    RoomId Room;
    qint16 Age;
    QString Phone, StuClass;
    MoveInRules::Consent consent;
    std::optional<qint16> Bed;
    bool takingOver = false;
    const AuditLog::Edit *logged = nullptr;
};

Outcome editStudent(const StudentEdit &e)
{
    // The student's room, sex and bed as stored now: the row held, so that another desk moving
    // the student meanwhile waits for this edit.
    if (!ExecuteSQL(QStringLiteral("select 房间标识, 性别, 床位 from 学生信息 where 学号=?") +
                        rowHold(),
                    {e.StuNo}))
        return failure();
    const bool here = Rs.recordCount() > 0;
    const bool sameRoom = here && RoomId(Rs.field(0).toInt()) == e.Room;
    const QString sexNow = here ? Rs.field(1).toString() : QString();
    const Value bedNow = here ? Rs.field(2) : Value();
    // Staying in the room without another bed asked for keeps the bed, or none, as a row
    // another program wrote may have.
    Beds::Wanted wanted{e.Room, e.Bed, e.StuNo};
    if (sameRoom && !bedNow.isNull() && (!e.Bed || *e.Bed == qint16(bedNow.toInt())))
        wanted.kept = qint16(bedNow.toInt());
    if (e.takingOver && e.Bed)
        wanted.kept = e.Bed;
    const bool bedless = sameRoom && bedNow.isNull() && !e.Bed;
    const Fallible<QList<Beds::Given>> given = Beds::give({wanted});
    if (!given)
        return given.outcome;
    const qint16 roomNo = given->first().roomNo;
    // The office's rule, against the student's room and sex as stored now.
    if (here) {
        MoveInRules::Target target{e.Room, e.Sex, e.StuNo};
        if (sameRoom)
            target.counted = sexNow == e.Sex ? MoveInRules::Issues()
                                             : MoveInRules::Issues(MoveInRules::Issue::OtherSex);
        if (const Outcome rule = MoveInRules::apply({target}, e.consent); !rule)
            return rule;
    }
    AuditLog::Edit edit;
    if (e.logged)
        edit = *e.logged;
    else if (!AuditLog::beforeEdit(AuditLog::Record::Student, e.StuNo, &edit))
        return failure();
    QString assignments = QStringLiteral("姓名=?, 性别=?, 房间编号=?, 房间标识=?, 年龄=?");
    QList<Value> params{e.StuName, e.Sex, roomNo, e.Room, e.Age};
    if (Beds::given() && !bedless) {
        assignments += QStringLiteral(", 床位=?");
        params.append(bedValue(given->first()));
    }
    // A blank phone or class keeps what is stored.
    if (!isBlank(e.Phone)) {
        assignments += QStringLiteral(", 电话=?");
        params.append(phoneText(e.Phone));
    }
    if (!isBlank(e.StuClass)) {
        assignments += QStringLiteral(", 班级=?");
        params.append(e.StuClass);
    }
    return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 学生信息 set ") + assignments +
                                            QStringLiteral(" where 学号=?"),
                                        params << e.StuNo),
                             Table::Students, e.StuNo) &&
                     Stays::edited(e.StuNo) && AuditLog::afterEdit(edit));
}

} // namespace

Outcome EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                    qint16 Age, const QString &Phone, const QString &StuClass,
                    MoveInRules::Consent consent, std::optional<qint16> Bed,
                    const std::optional<QString> &notes)
{
    return inOneTransaction([&] {
        const Outcome edited =
            editStudent({StuNo, StuName, Sex, Room, Age, Phone, StuClass, consent, Bed});
        if (!edited || !notes)
            return edited;
        return outcomeOf(StudentNotes::keep(StuNo, notes->trimmed()));
    });
}

Outcome SwapStuInfo(qint16 One, qint16 Other, MoveInRules::Consent consent, MoveInRules::Move move)
{
    return inOneTransaction([&] {
        struct Row
        {
            qint16 number;
            QString name, sex, phone, className;
            qint16 age = 0;
            RoomId room;
            std::optional<qint16> bed;
            AuditLog::Edit logged;
        };
        Row rows[2];
        // Both rows in one read, held in the order of their numbers, so that two desks swapping
        // the same two students never wait for each other.
        if (!ExecuteSQL(QStringLiteral("select 学号, 姓名, 性别, 年龄, 电话, 班级, 房间标识, 床位 "
                                       "from 学生信息 where 学号 in (?, ?) order by 学号") +
                            rowHold(),
                        {One, Other}))
            return failure();
        const Recordset found = Rs;
        for (int i = 0; i < 2; ++i) {
            const qint16 number = i == 0 ? One : Other;
            int r = 0;
            while (r < found.recordCount() && found.value(r, 0).toInt() != number)
                ++r;
            if (r == found.recordCount())
                return Outcome::of(Kind::Gone);
            const Value bed = found.value(r, 7);
            rows[i] = {number,
                       found.value(r, 1).toString(),
                       found.value(r, 2).toString(),
                       found.value(r, 4).toString(),
                       found.value(r, 5).toString(),
                       qint16(found.value(r, 3).toInt()),
                       RoomId(found.value(r, 6).toInt()),
                       bed.isNull() ? std::nullopt : std::optional(qint16(bed.toInt())),
                       {}};
            if (!AuditLog::beforeEdit(AuditLog::Record::Student, number, &rows[i].logged))
                return failure();
        }
        const Row &first = rows[0], &second = rows[1];
        // A swap leaves every room as full as it was: only the rooms' sex and state count.
        const MoveInRules::Issues counted =
            MoveInRules::Issues(MoveInRules::Issue::Closed) | MoveInRules::Issue::OtherSex;
        if (const Outcome rule = MoveInRules::apply(
                {{second.room, first.sex, One, counted}, {first.room, second.sex, Other, counted}},
                consent, move);
            !rule)
            return rule;
        // Each into the other's bed: on a file the first leaves its bed for a moment, so that
        // the second can take it (the file holds a bed to one student at every step; the log
        // the program writes sees each move whole); a server holds it at commit.
        Engine *engine = DBCtrl::engine();
        if (first.bed && engine && engine->dialect() == Engine::Dialect::Sqlite &&
            !ExecuteSQL(QStringLiteral("update 学生信息 set 床位 = null where 学号=?"), {One}))
            return failure();
        for (const auto &[row, into] : {std::pair{&second, &first}, std::pair{&first, &second}}) {
            // A blank phone or class keeps what is stored, which is what it is.
            if (const Outcome moved =
                    editStudent({row->number, row->name, row->sex, into->room, row->age, row->phone,
                                 row->className, MoveInRules::Consent::AppliedToTheWhole, into->bed,
                                 into->bed.has_value(), &row->logged});
                !moved)
                return moved;
        }
        return Outcome::done();
    });
}

Outcome DelStuInfo(qint16 StuNo)
{
    return inOneDeletion([&] {
        return outcomeOf(
            Stays::leaving(StuNo) &&
            AuditLog::deleting(AuditLog::Record::Student, QStringLiteral("学号"), StuNo) &&
            RegistrarNumbers::forget(StuNo) && StudentNotes::forget(StuNo) &&
            changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 学号=?"), {StuNo}),
                    Table::Students));
    });
}

Outcome DelStuInfo(RoomId Room)
{
    return inOneDeletion([&] {
        return outcomeOf(
            Stays::leavingRoom(Room) &&
            AuditLog::deleting(AuditLog::Record::Student, QStringLiteral("房间标识"), Room) &&
            RegistrarNumbers::forgetRoom(Room) && StudentNotes::forgetRoom(Room) &&
            changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 房间标识=?"), {Room}),
                    Table::Students));
    });
}

Outcome AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse)
{
    return AddRoomInfo(RoomNo, TypeId, Sex, CanUse, {BuildingId(), floorOfNumber(RoomNo)});
}

Outcome AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse,
                    const RoomPlace &Place)
{
    return inOneTransaction([&] {
        // The number once in its building.
        QList<Value> inBuilding;
        if (Place.building)
            inBuilding.append(Place.building);
        const QString ofBuilding = Place.building ? QStringLiteral(" and 楼栋标识=?")
                                                  : QStringLiteral(" and 楼栋标识 is null");
        if (!ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间编号=?") +
                            ofBuilding,
                        QList<Value>{RoomNo} + inBuilding))
            return failure();
        if (Rs.recordCount() != 0)
            return Outcome::of(Kind::Taken);
        if (const Outcome type = typeStillThere(TypeId); !type)
            return type;
        if (const Outcome building = buildingTakes(Place.building, {Sex}); !building)
            return building;
        if (!changed(
                ExecuteSQL(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                          "使用性别, 楼栋标识, 楼层) values (?, ?, ?, ?, ?, ?)"),
                           {RoomNo, TypeId, CanUse, Sex, Place.building, floorValue(Place.floor)}),
                Table::Rooms) ||
            !ExecuteSQL(QStringLiteral("select 房间标识 from 房间信息 where 房间编号=?") +
                            ofBuilding,
                        QList<Value>{RoomNo} + inBuilding))
            return failure();
        return outcomeOf(AuditLog::added(AuditLog::Record::Room, QStringLiteral("房间标识"),
                                         RoomId(Rs.field(0).toInt())));
    });
}

namespace {

Outcome editRoom(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse,
                 const std::optional<RoomPlace> &Place)
{
    return inOneTransaction([&] {
        if (const Outcome type = typeStillThere(TypeId); !type)
            return type;
        const Fallible<std::optional<Rooms::Room>> room = Rooms::withId(Room);
        if (!room)
            return room.outcome;
        // A room gone meanwhile: the update changes nothing, as it did.
        if (*room) {
            const Rooms::Room &now = **room;
            const BuildingId building = Place ? Place->building : now.building;
            if (Place && building != now.building) {
                QList<Value> params{now.number};
                if (building)
                    params.append(building);
                if (!ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间编号=?") +
                                    (building ? QStringLiteral(" and 楼栋标识=?")
                                              : QStringLiteral(" and 楼栋标识 is null")),
                                params))
                    return failure();
                if (Rs.recordCount() != 0)
                    return Outcome::of(Kind::Taken);
            }
            if (const Outcome fits = buildingTakes(building, {Sex}); !fits)
                return fits;
            if (TypeId != now.type) {
                if (const Outcome beds = bedsFitType(Room, now.name(), now.capacity, TypeId); !beds)
                    return beds;
            }
        }
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Room, Room, &edit))
            return failure();
        QString assignments = QStringLiteral("房间类型=?, 使用性别=?, 可否入住=?");
        QList<Value> params{TypeId, Sex, CanUse};
        if (Place) {
            assignments += QStringLiteral(", 楼栋标识=?, 楼层=?");
            params << Place->building << floorValue(Place->floor);
        }
        return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 房间信息 set ") + assignments +
                                                QStringLiteral(" where 房间标识=?"),
                                            params << Room),
                                 Table::Rooms) &&
                         (!Place || Stays::roomsRenamed(QStringLiteral("= ?"), {Room})) &&
                         AuditLog::afterEdit(edit));
    });
}

} // namespace

Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse)
{
    return editRoom(Room, TypeId, Sex, CanUse, std::nullopt);
}

Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse,
                     const RoomPlace &Place)
{
    return editRoom(Room, TypeId, Sex, CanUse, Place);
}

Outcome PutRoomsInBuilding(const QList<RoomId> &Rooms, BuildingId Building)
{
    return inOneTransaction([&] {
        if (Rooms.isEmpty())
            return Outcome::done();
        QList<Value> ids;
        for (const RoomId room : Rooms)
            ids.append(room);
        const QString in = QStringLiteral("(%1)").arg(placesFor(ids.size()));
        if (!ExecuteSQL(QStringLiteral("select 房间标识, 房间编号, 使用性别, %1 from 房间信息 r "
                                       "where 房间标识 in %2 order by 房间编号")
                            .arg(roomNameSql(QStringLiteral("r")), in),
                        ids))
            return failure();
        const Recordset moving = Rs;
        QStringList sexes;
        QList<Value> numbers;
        QHash<qint64, QString> byNumber;
        QStringList twice;
        for (int r = 0; r < moving.recordCount(); ++r) {
            sexes.append(moving.value(r, 2).toString());
            numbers.append(qint16(moving.value(r, 1).toInt()));
            const QString name = moving.value(r, 3).toString();
            const auto seen = byNumber.constFind(moving.value(r, 1).toInt());
            if (seen != byNumber.cend())
                twice.append(QStringLiteral("%1 与 %2").arg(*seen, name));
            byNumber.insert(moving.value(r, 1).toInt(), name);
        }
        if (moving.recordCount() != QSet<RoomId>(Rooms.cbegin(), Rooms.cend()).size())
            return Outcome::of(Kind::Gone);
        if (const Outcome fits = buildingTakes(Building, sexes); !fits)
            return fits;
        const QString where =
            Building ? QStringLiteral("楼栋标识=?") : QStringLiteral("楼栋标识 is null");
        QList<Value> inBuilding;
        if (Building)
            inBuilding.append(Building);
        // The numbers another room of the building has, or two of these rooms.
        if (!ExecuteSQL(
                QStringLiteral("select %1 from 房间信息 r where %2 and 房间标识 not in %3 "
                               "and 房间编号 in (%4) order by 房间编号")
                    .arg(roomNameSql(QStringLiteral("r")), where, in, placesFor(numbers.size())),
                inBuilding + ids + numbers))
            return failure();
        QStringList taken = Rs.columnTexts(Rs.fieldNames().value(0));
        if (!twice.isEmpty() || !taken.isEmpty())
            return Outcome::of(
                Kind::Taken, twice.isEmpty()
                                 ? QStringLiteral("这个楼栋已有编号相同的房间:%1,没有移动任何房间!")
                                       .arg(taken.join(QStringLiteral("、")))
                                 : QStringLiteral("要移动的房间中有编号相同的:%1,没有移动任何房间!")
                                       .arg(twice.join(QStringLiteral("、"))));
        QList<AuditLog::Edit> edits;
        for (const RoomId room : Rooms) {
            AuditLog::Edit edit;
            if (!AuditLog::beforeEdit(AuditLog::Record::Room, room, &edit))
                return failure();
            edits.append(edit);
        }
        if (!changed(
                ExecuteSQL(QStringLiteral("update 房间信息 set 楼栋标识=? where 房间标识 in ") + in,
                           QList<Value>{Building} + ids),
                Tables(Table::Rooms) | Table::Buildings) ||
            !Stays::roomsRenamed(QStringLiteral("in ") + in, ids))
            return failure();
        for (const AuditLog::Edit &edit : std::as_const(edits)) {
            if (!AuditLog::afterEdit(edit))
                return failure();
        }
        return Outcome::done();
    });
}

Outcome DelRoomInfo(RoomId Room)
{
    const Stays::Ending ending(Stays::End::RoomDeleted);
    return inOneDeletion([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteRooms); !allowed)
            return allowed;
        if (const Outcome backedUp = backedUpBefore(
                QStringLiteral("select 1 + count(*) from 学生信息 where 房间标识=?"), {Room});
            !backedUp)
            return backedUp;
        if (const Outcome students = DelStuInfo(Room); !students)
            return students;
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Room, QStringLiteral("房间标识"), Room) &&
            changed(ExecuteSQL(QStringLiteral("delete from 房间信息 where 房间标识=?"), {Room}),
                    Table::Rooms));
    });
}

Outcome DelRoomsOfType(qint16 TypeId)
{
    const Stays::Ending ending(Stays::End::RoomDeleted);
    return inOneDeletion([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteRooms); !allowed)
            return allowed;
        if (const Outcome backedUp =
                backedUpBefore(QStringLiteral("select ") + roomsOfTypeRows, {TypeId, TypeId});
            !backedUp)
            return backedUp;
        const Stays::LeavingType leaving(TypeId);
        if (!leaving.ok() ||
            !ExecuteSQL(QStringLiteral("select * from 房间信息 where 房间类型=?"), {TypeId}))
            return failure();
        // The students of the rooms listed in Rs, in one statement: inside the transaction it
        // deletes what a deletion room by room would, and a type of a thousand rooms takes
        // one statement instead of a thousand.
        if (Rs.recordCount() > 0 &&
            !(AuditLog::deletingStudentsOfType(TypeId) && RegistrarNumbers::forgetType(TypeId) &&
              StudentNotes::forgetType(TypeId) &&
              changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 房间标识 in (select "
                                                "房间标识 from 房间信息 where 房间类型=?)"),
                                 {TypeId}),
                      Table::Students)))
            return failure();
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Room, QStringLiteral("房间类型"), TypeId) &&
            changed(ExecuteSQL(QStringLiteral("delete from 房间信息 where 房间类型=?"), {TypeId}),
                    Table::Rooms));
    });
}

Outcome AddRoomClass(const QString &TypeName, qint16 FullValue)
{
    // One transaction: two desks adding types never take one id or one name twice.
    return inOneTransaction(
        [&] {
            if (!ExecuteSQL(QStringLiteral("select * from 房间类型 where 类型名称=?"), {TypeName}))
                return failure();
            if (Rs.recordCount() > 0)
                return Outcome::of(Kind::Taken);
            if (!ExecuteSQL(
                    QStringLiteral("select 类型编号 from 房间类型 order by 类型编号 desc limit 1")))
                return failure();

            qint64 id = 1;
            if (Rs.recordCount() != 0)
                id = Rs.field(QStringLiteral("类型编号")).toInt() + 1;
            // The highest id is taken: the lowest free positive id keeps ids unique and 16-bit.
            if (id > 32767) {
                const Fallible<qint64> lowest =
                    LowestFreeNumber(QStringLiteral("房间类型"), QStringLiteral("类型编号"), 1);
                if (!lowest)
                    return lowest.outcome;
                if (*lowest > 32767)
                    return Outcome::of(Kind::Taken);
                id = *lowest;
            }
            return outcomeOf(changed(ExecuteSQL(QStringLiteral("insert into 房间类型 (类型编号, "
                                                               "类型名称, 限住人数) values (?, ?, "
                                                               "?)"),
                                                {qint16(id), TypeName, FullValue}),
                                     Table::Types) &&
                             AuditLog::added(AuditLog::Record::Type, qint16(id)));
        },
        Engine::Isolation::Serializable);
}

Outcome EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue)
{
    return inOneTransaction(
        [&] {
            // The role as the database has it now.
            if (const Outcome allowed = Rights::check(Rights::Right::EditTypes); !allowed)
                return allowed;
            // The type's own name is no clash: only another type's name is refused.
            if (!ExecuteSQL(
                    QStringLiteral("select * from 房间类型 where 类型名称=? and 类型编号<>?"),
                    {TypeName, TypeId}))
                return failure();
            if (Rs.recordCount() > 0)
                return Outcome::of(Kind::Taken);
            // Fewer beds than before: none of them may be taken.
            if (!ExecuteSQL(QStringLiteral("select 限住人数 from 房间类型 where 类型编号=?"),
                            {TypeId}))
                return failure();
            if (Rs.recordCount() > 0 && FullValue < Rs.field(0).toInt()) {
                const Fallible<QStringList> past = Beds::roomsWithBedsPast(TypeId, FullValue);
                if (!past)
                    return past.outcome;
                if (!past->isEmpty())
                    return Outcome::of(
                        Kind::Refused,
                        QStringLiteral("限住人数不能改为 %1:房间 %2 有学生住在 %1 号以后的床位上。"
                                       "请先给这些学生调换床位。")
                            .arg(FullValue)
                            .arg(past->join(QStringLiteral("、"))));
            }
            AuditLog::Edit edit;
            if (!AuditLog::beforeEdit(AuditLog::Record::Type, TypeId, &edit))
                return failure();
            return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 房间类型 set 类型名称=?, "
                                                               "限住人数=? where 类型编号=?"),
                                                {TypeName, FullValue, TypeId}),
                                     Table::Types) &&
                             AuditLog::afterEdit(edit));
        },
        Engine::Isolation::Serializable);
}

Outcome DelRoomClass(qint16 TypeId)
{
    const Stays::Ending ending(Stays::End::TypeDeleted);
    return inOneDeletion([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteTypes); !allowed)
            return allowed;
        if (const Outcome backedUp =
                backedUpBefore(QStringLiteral("select 1 + ") + roomsOfTypeRows, {TypeId, TypeId});
            !backedUp)
            return backedUp;
        if (const Outcome rooms = DelRoomsOfType(TypeId); !rooms)
            return rooms;
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Type, QStringLiteral("类型编号"), TypeId) &&
            changed(ExecuteSQL(QStringLiteral("delete from 房间类型 where 类型编号=?"), {TypeId}),
                    Table::Types));
    });
}

namespace {

// A building's name, sex and note as given, or what is wrong with them.
Outcome checkBuilding(const QString &name, const QString &sex, const QString &note)
{
    for (const QString &problem :
         {Buildings::nameProblem(name), Buildings::sexProblem(sex), Buildings::noteProblem(note)}) {
        if (!problem.isEmpty())
            return Outcome::of(Kind::Invalid, problem);
    }
    return Outcome::done();
}

Outcome nameTaken(const QString &name, BuildingId except)
{
    if (!ExecuteSQL(QStringLiteral("select 楼栋标识 from 楼栋 where 楼栋名称=? and 楼栋标识<>?"),
                    {name, Value::integer(except.value())}))
        return failure();
    if (Rs.recordCount() > 0)
        return Outcome::of(Kind::Taken, QStringLiteral("楼栋[%1]已存在,请换一个名称!").arg(name));
    return Outcome::done();
}

Value textOrNull(const QString &text)
{
    return text.isEmpty() ? Value() : Value(text);
}

} // namespace

Outcome AddBuilding(const QString &Name, const QString &Sex, const QString &Note)
{
    const QString name = trimSpaces(Name);
    if (const Outcome fits = checkBuilding(name, Sex, Note); !fits)
        return fits;
    return inOneTransaction([&] {
        if (const Outcome taken = nameTaken(name, BuildingId()); !taken)
            return taken;
        return outcomeOf(
            changed(ExecuteSQL(QStringLiteral("insert into 楼栋 (楼栋名称, 楼栋性别, 备注) values "
                                              "(?, ?, ?)"),
                               {name, textOrNull(Sex), textOrNull(Note)}),
                    Table::Buildings) &&
            AuditLog::added(AuditLog::Record::Building, QStringLiteral("楼栋名称"), name));
    });
}

Outcome EditBuilding(BuildingId Building, const QString &Name, const QString &Sex,
                     const QString &Note)
{
    const QString name = trimSpaces(Name);
    if (const Outcome fits = checkBuilding(name, Sex, Note); !fits)
        return fits;
    return inOneTransaction([&] {
        const Fallible<std::optional<Buildings::Building>> found = Buildings::withId(Building);
        if (!found)
            return found.outcome;
        if (!*found)
            return Outcome::of(Kind::Gone);
        if (const Outcome taken = nameTaken(name, Building); !taken)
            return taken;
        if (!Sex.isEmpty()) {
            if (!ExecuteSQL(QStringLiteral("select count(*) from 房间信息 where 楼栋标识=? and "
                                           "使用性别<>?"),
                            {Building, Sex}))
                return failure();
            if (const qint64 others = Rs.field(0).toInt(); others > 0)
                return Outcome::of(
                    Kind::Refused,
                    QStringLiteral("楼栋[%1]有 %2 个不是供%3生使用的房间,不能设为%4!")
                        .arg((*found)->name)
                        .arg(others)
                        .arg(Sex, sexOfBuilding(Sex)));
        }
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Building, Building, &edit))
            return failure();
        return outcomeOf(
            changed(
                ExecuteSQL(QStringLiteral("update 楼栋 set 楼栋名称=?, 楼栋性别=?, 备注=? where "
                                          "楼栋标识=?"),
                           {name, textOrNull(Sex), textOrNull(Note), Building}),
                Tables(Table::Buildings) | Table::Rooms) &&
            (name == (*found)->name ||
             Stays::roomsRenamed(
                 QStringLiteral("in (select 房间标识 from 房间信息 where 楼栋标识 = ?)"),
                 {Building})) &&
            AuditLog::afterEdit(edit));
    });
}

Outcome DelBuilding(BuildingId Building)
{
    return inOneTransaction([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteBuildings); !allowed)
            return allowed;
        const Fallible<std::optional<Buildings::Building>> found = Buildings::withId(Building);
        if (!found)
            return found.outcome;
        if (!*found)
            return Outcome::of(Kind::Gone);
        if ((*found)->rooms > 0)
            return Outcome::of(Kind::Refused,
                               QStringLiteral("楼栋[%1]中还有 %2 个房间,不能删除!请先删除这些房间,"
                                              "或把它们移到别的楼栋。")
                                   .arg((*found)->name)
                                   .arg((*found)->rooms));
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Building, QStringLiteral("楼栋标识"), Building) &&
            changed(ExecuteSQL(QStringLiteral("delete from 楼栋 where 楼栋标识=?"), {Building}),
                    Table::Buildings));
    });
}

} // namespace DBCtrl
