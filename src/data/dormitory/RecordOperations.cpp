#include "data/dormitory/RecordOperations.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Text.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/StudentNotes.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace DBCtrl {

namespace {

using Kind = Outcome::Kind;

QString n(qint16 number)
{
    return QString::number(number);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A transaction that deletes students, kept apart from other desks as the stays need it.
Outcome inOneDeletion(const std::function<Outcome()> &steps)
{
    return inOneTransaction(steps, Stays::deleting);
}

// Rows that deleting the rooms of a type takes, the rooms and their students, each counted
// up to two: all a cascade needs to know is whether it deletes more than one row.
QString roomsOfTypeRows(qint16 typeId)
{
    return QStringLiteral("(select count(*) from (select 1 from 房间信息 where 房间类型=%1 limit "
                          "2) r) + (select count(*) from (select 1 from 学生信息 where 房间标识 in "
                          "(select 房间标识 from 房间信息 where 房间类型=%1) limit 2) s)")
        .arg(typeId);
}

// A statement's success, noted as a change of the tables.
bool changed(bool ok, Tables tables, std::optional<qint16> edited = std::nullopt)
{
    if (ok)
        noteChange({tables, edited});
    return ok;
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
    if (!ExecuteSQL(QStringLiteral("select 类型编号 from 房间类型 where 类型编号=") + n(typeId)))
        return failure();
    return Rs.recordCount() == 0 ? Outcome::of(Kind::Gone) : Outcome::done();
}

} // namespace

Outcome AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                   qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate,
                   MoveInRules::Consent consent, const std::optional<QString> &notes)
{
    // The checks and the insert in one transaction: another desk cannot take the number, nor
    // delete the room, between them.
    return inOneTransaction([&] {
        if (!ExecuteSQL(QStringLiteral("select * from 学生信息 where 学号=") + n(StuNo)))
            return failure();
        if (Rs.recordCount() != 0)
            return Outcome::of(Kind::Taken);
        const Fallible<qint16> roomNo = roomNumber(Room);
        if (!roomNo)
            return roomNo.outcome;
        if (const Outcome rule = MoveInRules::apply({{Room, Sex, std::nullopt}}, consent); !rule)
            return rule;

        QString columns = QStringLiteral("学号, 姓名, 性别, 房间编号, 房间标识, 年龄");
        QString values =
            n(StuNo) + QStringLiteral(", ?, ?, ") + n(*roomNo) + QStringLiteral(", ?, ") + n(Age);
        QList<Value> params{StuName, Sex, Room};
        if (!isBlank(Phone)) {
            columns += QStringLiteral(", 电话");
            values += QStringLiteral(", ?");
            params.append(phoneText(Phone));
        }
        if (!isBlank(StuClass)) {
            columns += QStringLiteral(", 班级");
            values += QStringLiteral(", ?");
            params.append(StuClass);
        }
        columns += QStringLiteral(", 日期");
        values += QStringLiteral(", ?");
        params.append(InDate);
        return outcomeOf(
            changed(
                ExecuteSQL(
                    QStringLiteral("insert into 学生信息 (%1) values (%2)").arg(columns, values),
                    params),
                Table::Students) &&
            Stays::movedIn(StuNo, InDate) && AuditLog::added(AuditLog::Record::Student, StuNo) &&
            (!notes || StudentNotes::keep(StuNo, notes->trimmed())));
    });
}

Outcome AddStudents(const QList<NewStudent> &students, MoveInRules::Consent consent)
{
    constexpr qsizetype perStatement = 500;
    return inOneTransaction([&] {
        // Each room's number, from its identity.
        QSet<qint64> rooms;
        for (const NewStudent &s : students)
            rooms.insert(s.Room.value());
        QHash<qint64, qint16> numbers;
        if (!rooms.isEmpty()) {
            QStringList roomList;
            for (const qint64 room : std::as_const(rooms))
                roomList.append(QString::number(room));
            if (!ExecuteSQL(
                    QStringLiteral("select 房间标识, 房间编号 from 房间信息 where 房间标识 in "
                                   "(%1)")
                        .arg(roomList.join(QLatin1Char(',')))))
                return failure();
            for (int r = 0; r < Rs.recordCount(); ++r)
                numbers.insert(Rs.value(r, 0).toInt(), qint16(Rs.value(r, 1).toInt()));
            if (numbers.size() != rooms.size())
                return Outcome::of(Kind::Gone);
        }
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
            QStringList studentNumbers, rows;
            QList<Value> params;
            for (const NewStudent &s : part) {
                studentNumbers.append(n(s.StuNo));
                rows.append(QStringLiteral("(%1, ?, ?, %2, %3, %4, ?, ?, ?)")
                                .arg(n(s.StuNo), n(numbers.value(s.Room.value())),
                                     QString::number(s.Room.value()), n(s.Age)));
                params << s.StuName << s.Sex
                       << (isBlank(s.Phone) ? Value() : Value(phoneText(s.Phone)))
                       << (isBlank(s.StuClass) ? Value() : Value(s.StuClass)) << s.InDate;
            }
            const QString inNumbers = studentNumbers.join(QLatin1Char(','));
            if (!ExecuteSQL(QStringLiteral("select count(*) from 学生信息 where 学号 in (%1)")
                                .arg(inNumbers)))
                return failure();
            if (Rs.field(0).toInt() != 0)
                return Outcome::of(Kind::Taken);
            if (!changed(ExecuteSQL(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, "
                                                   "房间编号, 房间标识, 年龄, 电话, 班级, 日期) "
                                                   "values ") +
                                        rows.join(QStringLiteral(", ")),
                                    params),
                         Table::Students))
                return failure();
            // Each day's move-ins open their stays together.
            QMap<QString, QStringList> byDay;
            for (const NewStudent &s : part)
                byDay[s.InDate].append(n(s.StuNo));
            for (auto day = byDay.cbegin(); day != byDay.cend(); ++day) {
                if (!Stays::movedIn(day.value().join(QLatin1Char(',')), day.key()))
                    return failure();
            }
            if (!AuditLog::added(AuditLog::Record::Student, inNumbers))
                return failure();
        }
        return Outcome::done();
    });
}

Outcome EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                    qint16 Age, const QString &Phone, const QString &StuClass,
                    MoveInRules::Consent consent, const std::optional<QString> &notes)
{
    return inOneTransaction([&] {
        const Fallible<qint16> roomNo = roomNumber(Room);
        if (!roomNo)
            return roomNo.outcome;
        // The office's rule, against the student's room and sex as stored now.
        if (!ExecuteSQL(QStringLiteral("select 房间标识, 性别 from 学生信息 where 学号=") +
                        n(StuNo)))
            return failure();
        if (Rs.recordCount() > 0) {
            MoveInRules::Target target{Room, Sex, StuNo};
            if (RoomId(Rs.field(0).toInt()) == Room)
                target.counted = Rs.field(1).toString() == Sex
                                     ? MoveInRules::Issues()
                                     : MoveInRules::Issues(MoveInRules::Issue::OtherSex);
            if (const Outcome rule = MoveInRules::apply({target}, consent); !rule)
                return rule;
        }
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Student, StuNo, &edit))
            return failure();
        QString assignments = QStringLiteral("姓名=?, 性别=?, 房间编号=") + n(*roomNo) +
                              QStringLiteral(", 房间标识=?, 年龄=") + n(Age);
        QList<Value> params{StuName, Sex, Room};
        // A blank phone or class keeps what is stored.
        if (!isBlank(Phone)) {
            assignments += QStringLiteral(", 电话=?");
            params.append(phoneText(Phone));
        }
        if (!isBlank(StuClass)) {
            assignments += QStringLiteral(", 班级=?");
            params.append(StuClass);
        }
        return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 学生信息 set ") + assignments +
                                                QStringLiteral(" where 学号=") + n(StuNo),
                                            params),
                                 Table::Students, StuNo) &&
                         Stays::edited(StuNo) && AuditLog::afterEdit(edit) &&
                         (!notes || StudentNotes::keep(StuNo, notes->trimmed())));
    });
}

Outcome DelStuInfo(qint16 StuNo)
{
    return inOneDeletion([&] {
        return outcomeOf(
            Stays::leaving(StuNo) &&
            AuditLog::deleting(AuditLog::Record::Student, QStringLiteral("学号"), StuNo) &&
            RegistrarNumbers::forget(StuNo) && StudentNotes::forget(StuNo) &&
            changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 学号=") + n(StuNo)),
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
    return inOneTransaction([&] {
        if (!ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间编号=") +
                        n(RoomNo)))
            return failure();
        if (Rs.recordCount() != 0)
            return Outcome::of(Kind::Taken);
        if (const Outcome type = typeStillThere(TypeId); !type)
            return type;
        return outcomeOf(
            changed(ExecuteSQL(QStringLiteral("insert into 房间信息 (房间编号, "
                                              "房间类型, 可否入住, 使用性别) values "
                                              "(%1, %2, %3, ?)")
                                   .arg(n(RoomNo), n(TypeId), flag(CanUse)),
                               {Sex}),
                    Table::Rooms) &&
            AuditLog::added(AuditLog::Record::Room, QStringLiteral("房间编号"), RoomNo));
    });
}

Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse)
{
    return inOneTransaction([&] {
        if (const Outcome type = typeStillThere(TypeId); !type)
            return type;
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Room, Room, &edit))
            return failure();
        return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 房间信息 set 房间类型=%1, "
                                                           "使用性别=?, 可否入住=%2 where "
                                                           "房间标识=?")
                                                .arg(n(TypeId), flag(CanUse)),
                                            {Sex, Room}),
                                 Table::Rooms) &&
                         AuditLog::afterEdit(edit));
    });
}

Outcome DelRoomInfo(RoomId Room)
{
    const Stays::Ending ending(Stays::End::RoomDeleted);
    return inOneDeletion([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteRooms); !allowed)
            return allowed;
        if (const Outcome backedUp =
                backedUpBefore(QStringLiteral("select 1 + count(*) from 学生信息 where 房间标识=") +
                               QString::number(Room.value()));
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
                backedUpBefore(QStringLiteral("select ") + roomsOfTypeRows(TypeId));
            !backedUp)
            return backedUp;
        const Stays::LeavingType leaving(TypeId);
        if (!leaving.ok() ||
            !ExecuteSQL(QStringLiteral("select * from 房间信息 where 房间类型=") + n(TypeId)))
            return failure();
        // The students of the rooms listed in Rs, in one statement: inside the transaction it
        // deletes what a deletion room by room would, and a type of a thousand rooms takes
        // one statement instead of a thousand.
        if (Rs.recordCount() > 0 &&
            !(AuditLog::deletingStudentsOfType(TypeId) && RegistrarNumbers::forgetType(TypeId) &&
              StudentNotes::forgetType(TypeId) &&
              changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 房间标识 in (select "
                                                "房间标识 from 房间信息 where 房间类型=") +
                                 n(TypeId) + QLatin1Char(')')),
                      Table::Students)))
            return failure();
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Room, QStringLiteral("房间类型"), TypeId) &&
            changed(ExecuteSQL(QStringLiteral("delete from 房间信息 where 房间类型=") + n(TypeId)),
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
                                                               "类型名称, 限住人数) values (%1, ?, "
                                                               "%2)")
                                                    .arg(QString::number(id), n(FullValue)),
                                                {TypeName}),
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
                    QStringLiteral("select * from 房间类型 where 类型名称=? and 类型编号<>") +
                        n(TypeId),
                    {TypeName}))
                return failure();
            if (Rs.recordCount() > 0)
                return Outcome::of(Kind::Taken);
            AuditLog::Edit edit;
            if (!AuditLog::beforeEdit(AuditLog::Record::Type, TypeId, &edit))
                return failure();
            return outcomeOf(changed(ExecuteSQL(QStringLiteral("update 房间类型 set 类型名称=?, "
                                                               "限住人数=%1 where 类型编号=%2")
                                                    .arg(n(FullValue), n(TypeId)),
                                                {TypeName}),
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
                backedUpBefore(QStringLiteral("select 1 + ") + roomsOfTypeRows(TypeId));
            !backedUp)
            return backedUp;
        if (const Outcome rooms = DelRoomsOfType(TypeId); !rooms)
            return rooms;
        return outcomeOf(
            AuditLog::deleting(AuditLog::Record::Type, QStringLiteral("类型编号"), TypeId) &&
            changed(ExecuteSQL(QStringLiteral("delete from 房间类型 where 类型编号=") + n(TypeId)),
                    Table::Types));
    });
}

} // namespace DBCtrl
