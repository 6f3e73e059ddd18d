#include "data/store/DBCtrl.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/accounts/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/Stays.h"
#include "data/engine/ConnectionString.h"
#include "data/engine/Engine.h"
#include "data/engine/ServerAdvice.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/Connection.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <memory>
#include <utility>

namespace DBCtrl {

Recordset Rs;

namespace {

std::unique_ptr<Connection> Conn;
int transactionDepth = 0;

NoticeHandler &noticeHandler()
{
    static NoticeHandler handler;
    return handler;
}

void notify(Notice notice, const QString &text, const EngineError &error)
{
    if (noticeHandler())
        noticeHandler()(notice, text, error.message());
}

Connection &conn()
{
    if (!Conn)
        Conn = std::make_unique<Connection>();
    return *Conn;
}

QString n(qint16 number)
{
    return QString::number(number);
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// How often a transaction that lost a race with another desk is run again before the loss
// is told like any failure; each time after a short, random pause, so that desks racing for
// the same rows fall out of step.
constexpr int attempts = 10;
// Set while a transaction runs that may still be run again.
bool mayRunAgain = false;
// Set when a statement of it lost such a race.
bool lostRace = false;

bool backupsBeforeDeleting = true;
// Set once the transaction under way has its backup: a cascade inside another needs none.
bool backedUp = false;

// Who is told of changes, what the transaction under way has changed, and what is held.
struct Subscriber
{
    int id;
    ChangeHandler handler;
};
QList<Subscriber> subscribers;
int lastSubscriber = 0;
Change uncommitted;
int holdDepth = 0;
Change held;

void merge(Change *into, const Change &change)
{
    // One edited student is kept; a change of several leaves the choice to the window. What
    // comes with the students' change (their stays) keeps it.
    if (change.tables & Table::Students)
        into->edited = into->tables & Table::Students ? std::optional<qint16>() : change.edited;
    into->tables |= change.tables;
}

void tell(const Change &change, int except = 0)
{
    if (!change.tables)
        return;
    if (holdDepth > 0) {
        merge(&held, change);
        return;
    }
    // A handler may close its window, which unsubscribes it: walk a copy.
    const QList<Subscriber> now = subscribers;
    for (const Subscriber &subscriber : now) {
        if (subscriber.id != except && subscriber.handler)
            subscriber.handler(change);
    }
}

// Why the last OpenConn failed, for the connection notice.
EngineError openFailure;
// The last statement's failure, for the record operations' results.
EngineError statementFailure;

bool ensureOpen()
{
    if (conn().state() == Connection::Open || OpenConn())
        return true;
    statementFailure = openFailure;
    notify(Notice::ConnectFailed,
           connectFailedTextFor(programDatabase(Separator::WhenMissing), openFailure), openFailure);
    return false;
}

void rollback()
{
    if (Conn && Conn->state() == Connection::Open && !Conn->inAutocommit()) {
        Conn->execute(QStringLiteral("rollback"));
        Conn->clearError();
    }
}

// A transaction that deletes students, kept apart from other desks as the stays need it.
bool inOneDeletion(const std::function<bool()> &steps)
{
    return inOneTransaction(steps, Stays::deleting);
}

// Rows that deleting the rooms of a type takes, the rooms and their students, each counted
// up to two: all a cascade needs to know is whether it deletes more than one row.
QString roomsOfTypeRows(qint16 typeId)
{
    return QStringLiteral("(select count(*) from (select 1 from 房间信息 where 房间类型=%1 limit "
                          "2) r) + (select count(*) from (select 1 from 学生信息 where 房间编号 in "
                          "(select 房间编号 from 房间信息 where 房间类型=%1) limit 2) s)")
        .arg(typeId);
}

// What a server logs of the connection's transactions names whoever works now: said once, and
// again when another logs in.
bool namedWhoWorks()
{
    if (Conn->named() == Session::user())
        return true;
    EngineError failure;
    if (!AuditLog::nameWhoWorks(*Conn->engine(), &failure)) {
        statementFailure = failure;
        notify(Notice::StatementFailed, statementFailedText, failure);
        return false;
    }
    if (Conn->inAutocommit())
        Conn->setNamed(Session::user());
    return true;
}

} // namespace

bool inOneTransaction(const std::function<bool()> &steps, Engine::Isolation isolation)
{
    if (transactionDepth > 0)
        return steps();
    for (int attempt = 1;; ++attempt) {
        if (!ensureOpen() || !namedWhoWorks() || !ExecuteSQL(Conn->engine()->beginWrite(isolation)))
            return false;
        ++transactionDepth;
        backedUp = false;
        mayRunAgain = attempt < attempts;
        lostRace = false;
        uncommitted = Change();
        const bool ok = steps() && ExecuteSQL(QStringLiteral("commit"));
        --transactionDepth;
        mayRunAgain = false;
        const Change done = std::exchange(uncommitted, Change());
        if (ok) {
            tell(done);
            return true;
        }
        rollback();
        if (!lostRace)
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(2u, 10u * unsigned(attempt)));
    }
}

// Made inside the transaction, which already holds the write lock, so that nothing can change
// between the backup and the deletion. It reads through a connection of its own.
bool backedUpBefore(const QString &countRows)
{
    Engine *engine = Conn->engine();
    if (!backupsBeforeDeleting || backedUp || !engine ||
        engine->dialect() != Engine::Dialect::Sqlite)
        return true;
    // Counted past ExecuteSQL, which would replace Rs.
    Recordset count;
    if (engine->execute(countRows, {}, &count, nullptr) && count.field(0).toInt() <= 1)
        return true;
    const QString database = ConnectionString::dataSource(Conn->connectionString());
    const Backups::Result made = Backups::make(database, Backups::Check::AsOpened);
    if (!made.ok()) {
        notify(Notice::BackupFailed, backupFailedText(Backups::folderOf(database)),
               EngineError(1, made.error));
        return false;
    }
    backedUp = true;
    return true;
}

const EngineError &lastError()
{
    return statementFailure;
}

int subscribe(ChangeHandler handler)
{
    subscribers.append({++lastSubscriber, std::move(handler)});
    return lastSubscriber;
}

void unsubscribe(int id)
{
    subscribers.removeIf([id](const Subscriber &s) { return s.id == id; });
}

void noteChange(const Change &change)
{
    if (transactionDepth > 0)
        merge(&uncommitted, change);
    else
        tell(change);
}

HeldChanges::HeldChanges()
{
    ++holdDepth;
}

HeldChanges::~HeldChanges()
{
    release();
}

void HeldChanges::release(int except)
{
    if (std::exchange(m_released, true))
        return;
    if (--holdDepth == 0)
        tell(std::exchange(held, Change()), except);
}

QString backupFailedText(const QString &folder)
{
    return QStringLiteral("备份数据库失败,没有删除任何信息!\r\n请检查备份文件夹[%1]是否可以写入、"
                          "磁盘空间是否足够。")
        .arg(folder);
}

void setBackupsBeforeDeleting(bool on)
{
    backupsBeforeDeleting = on;
}

QString connectFailedTextFor(const QString &location, const EngineError &error)
{
    if (error.kind == EngineError::Kind::Version)
        return error.description;
    if (!DatabaseLocation::isServer(location))
        return connectFailedText;
    const QString text =
        QStringLiteral("连接数据库失败,请检查数据库服务器[%1]是否在运行、数据库是否存在!")
            .arg(DatabaseLocation::displayed(location));
    // What to do about what libpq said, in the box itself; libpq's words behind its details.
    const QString advice = ServerAdvice::forConnection(error.description);
    return advice.isEmpty() ? text : text + QStringLiteral("\r\n") + advice;
}

NoticeHandler setNoticeHandler(NoticeHandler handler)
{
    NoticeHandler previous = std::move(noticeHandler());
    noticeHandler() = std::move(handler);
    return previous;
}

Engine *engine()
{
    return Conn ? Conn->engine() : nullptr;
}

bool OpenConn()
{
    Connection &c = conn();
    c.setConnectionString(ConnectionString::forLocation(programDatabase(Separator::WhenMissing)));
    c.setConnectionTimeout(5);
    if (c.open() && c.state() == Connection::Open)
        return true;
    openFailure = c.lastError();
    c.clearError();
    return false;
}

bool ExecuteSQL(const QString &sql, const QList<Value> &params)
{
    if (!ensureOpen())
        return false;
    const bool isQuery = QStringView(sql).left(6) == QLatin1String("select");
    Recordset result;
    if (!Conn->execute(sql, params, isQuery ? &result : nullptr)) {
        const EngineError error = Conn->lastError();
        Conn->clearError();
        statementFailure = error;
        if (mayRunAgain &&
            (error.kind == EngineError::Kind::Retry || error.kind == EngineError::Kind::Conflict)) {
            lostRace = true;
            return false;
        }
        // The server went away: the next statement connects afresh.
        if (error.kind == EngineError::Kind::ConnectionLost)
            Conn->close();
        notify(Notice::StatementFailed, statementFailedText, error);
        return false;
    }
    if (isQuery)
        Rs = std::move(result);
    return true;
}

void CloseConn()
{
    if (Conn && Conn->state() == Connection::Open)
        Conn->close();
    if (Rs.state() == Recordset::Open)
        Rs.close();
    Conn.reset();
    Rs = Recordset();
}

namespace {

using Kind = Result::Kind;

// A transaction's steps that may refuse: refused says why they stopped before any failure.
Result outcome(bool ok, Kind refused)
{
    if (ok)
        return {};
    if (refused != Kind::Done)
        return {refused, EngineError()};
    return {Kind::Failed, statementFailure};
}

Result outcome(bool ok)
{
    return outcome(ok, Kind::Done);
}

// A statement's success, noted as a change of the tables.
bool changed(bool ok, Tables tables, std::optional<qint16> edited = std::nullopt)
{
    if (ok)
        noteChange({tables, edited});
    return ok;
}

// Whether the row the change would refer to is still there, asked inside the transaction:
// another program on the same file may have deleted it a moment ago. False when it is gone
// (refused then says so) or the question failed.
bool stillThere(const QString &table, const QString &column, qint16 number, Kind *refused)
{
    if (!ExecuteSQL(QStringLiteral("select %1 from %2 where %1=%3").arg(column, table, n(number))))
        return false;
    if (Rs.recordCount() == 0)
        *refused = Kind::Gone;
    return Rs.recordCount() != 0;
}

bool roomStillThere(qint16 roomNo, Kind *refused)
{
    return stillThere(QStringLiteral("房间信息"), QStringLiteral("房间编号"), roomNo, refused);
}

bool typeStillThere(qint16 typeId, Kind *refused)
{
    return stillThere(QStringLiteral("房间类型"), QStringLiteral("类型编号"), typeId, refused);
}

} // namespace

Result refused(const QString &why)
{
    notify(Notice::Refused, why, EngineError());
    return {Kind::Refused, EngineError()};
}

Result AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo,
                  qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate)
{
    // The checks and the insert in one transaction: another desk cannot take the number, nor
    // delete the room, between them.
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction([&] {
        refused = Kind::Done;
        if (!ExecuteSQL(QStringLiteral("select * from 学生信息 where 学号=") + n(StuNo)))
            return false;
        if (Rs.recordCount() != 0) {
            refused = Kind::Taken;
            return false;
        }
        if (!roomStillThere(RoomNo, &refused))
            return false;

        QString columns = QStringLiteral("学号, 姓名, 性别, 房间编号, 年龄");
        QString values =
            n(StuNo) + QStringLiteral(", ?, ?, ") + n(RoomNo) + QStringLiteral(", ") + n(Age);
        QList<Value> params{StuName, Sex};
        if (!isBlank(Phone)) {
            columns += QStringLiteral(", 电话");
            values += QStringLiteral(", ?");
            params.append(Phone);
        }
        if (!isBlank(StuClass)) {
            columns += QStringLiteral(", 班级");
            values += QStringLiteral(", ?");
            params.append(StuClass);
        }
        columns += QStringLiteral(", 日期");
        values += QStringLiteral(", ?");
        params.append(InDate);
        return changed(
                   ExecuteSQL(
                       QStringLiteral("insert into 学生信息 (%1) values (%2)").arg(columns, values),
                       params),
                   Table::Students) &&
               Stays::movedIn(StuNo, InDate) && AuditLog::added(AuditLog::Record::Student, StuNo);
    });
    return outcome(ok, refused);
}

Result AddStudents(const QList<NewStudent> &students)
{
    constexpr qsizetype perStatement = 500;
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction([&] {
        refused = Kind::Done;
        QSet<qint16> rooms;
        for (const NewStudent &s : students)
            rooms.insert(s.RoomNo);
        QStringList roomList;
        for (const qint16 room : std::as_const(rooms))
            roomList.append(n(room));
        if (!roomList.isEmpty()) {
            if (!ExecuteSQL(QStringLiteral("select count(*) from 房间信息 where 房间编号 in (%1)")
                                .arg(roomList.join(QLatin1Char(',')))))
                return false;
            if (Rs.field(0).toInt() != rooms.size()) {
                refused = Kind::Gone;
                return false;
            }
        }
        for (qsizetype from = 0; from < students.size(); from += perStatement) {
            const QList<NewStudent> part = students.mid(from, perStatement);
            QStringList numbers, rows;
            QList<Value> params;
            for (const NewStudent &s : part) {
                numbers.append(n(s.StuNo));
                rows.append(QStringLiteral("(%1, ?, ?, %2, %3, ?, ?, ?)")
                                .arg(n(s.StuNo), n(s.RoomNo), n(s.Age)));
                params << s.StuName << s.Sex << (isBlank(s.Phone) ? Value() : Value(s.Phone))
                       << (isBlank(s.StuClass) ? Value() : Value(s.StuClass)) << s.InDate;
            }
            const QString inNumbers = numbers.join(QLatin1Char(','));
            if (!ExecuteSQL(QStringLiteral("select count(*) from 学生信息 where 学号 in (%1)")
                                .arg(inNumbers)))
                return false;
            if (Rs.field(0).toInt() != 0) {
                refused = Kind::Taken;
                return false;
            }
            if (!changed(ExecuteSQL(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, "
                                                   "房间编号, 年龄, 电话, 班级, 日期) values ") +
                                        rows.join(QStringLiteral(", ")),
                                    params),
                         Table::Students))
                return false;
            // Each day's move-ins open their stays together.
            QMap<QString, QStringList> byDay;
            for (const NewStudent &s : part)
                byDay[s.InDate].append(n(s.StuNo));
            for (auto day = byDay.cbegin(); day != byDay.cend(); ++day) {
                if (!Stays::movedIn(day.value().join(QLatin1Char(',')), day.key()))
                    return false;
            }
            if (!AuditLog::added(AuditLog::Record::Student, inNumbers))
                return false;
        }
        return true;
    });
    return outcome(ok, refused);
}

Result EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo,
                   qint16 Age, const QString &Phone, const QString &StuClass)
{
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction([&] {
        refused = Kind::Done;
        if (!roomStillThere(RoomNo, &refused))
            return false;
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Student, StuNo, &edit))
            return false;
        QString assignments = QStringLiteral("姓名=?, 性别=?, 房间编号=") + n(RoomNo) +
                              QStringLiteral(", 年龄=") + n(Age);
        QList<Value> params{StuName, Sex};
        // A blank phone or class keeps what is stored.
        if (!isBlank(Phone)) {
            assignments += QStringLiteral(", 电话=?");
            params.append(Phone);
        }
        if (!isBlank(StuClass)) {
            assignments += QStringLiteral(", 班级=?");
            params.append(StuClass);
        }
        return changed(ExecuteSQL(QStringLiteral("update 学生信息 set ") + assignments +
                                      QStringLiteral(" where 学号=") + n(StuNo),
                                  params),
                       Table::Students, StuNo) &&
               Stays::edited(StuNo) && AuditLog::afterEdit(edit);
    });
    return outcome(ok, refused);
}

Result DelStuInfo(qint16 KeyNo, bool ByStuNo)
{
    const QString column = ByStuNo ? QStringLiteral("学号") : QStringLiteral("房间编号");
    return outcome(inOneDeletion([&] {
        return Stays::leaving(KeyNo, ByStuNo) &&
               AuditLog::deleting(AuditLog::Record::Student, column, KeyNo) &&
               RegistrarNumbers::forget(KeyNo, ByStuNo) &&
               changed(
                   ExecuteSQL(
                       QStringLiteral("delete from 学生信息 where %1=%2").arg(column, n(KeyNo))),
                   Table::Students);
    }));
}

Result AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse)
{
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction([&] {
        refused = Kind::Done;
        if (!ExecuteSQL(QStringLiteral("select 房间编号 from 房间信息 where 房间编号=") +
                        n(RoomNo)))
            return false;
        if (Rs.recordCount() != 0) {
            refused = Kind::Taken;
            return false;
        }
        if (!typeStillThere(TypeId, &refused))
            return false;
        return changed(ExecuteSQL(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                                 "可否入住, 使用性别) values (%1, %2, %3, ?)")
                                      .arg(n(RoomNo), n(TypeId), flag(CanUse)),
                                  {Sex}),
                       Table::Rooms) &&
               AuditLog::added(AuditLog::Record::Room, RoomNo);
    });
    return outcome(ok, refused);
}

Result EditRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse)
{
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction([&] {
        refused = Kind::Done;
        if (!typeStillThere(TypeId, &refused))
            return false;
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Room, RoomNo, &edit))
            return false;
        return changed(ExecuteSQL(QStringLiteral("update 房间信息 set 房间类型=%1, 使用性别=?, "
                                                 "可否入住=%2 where 房间编号=%3")
                                      .arg(n(TypeId), flag(CanUse), n(RoomNo)),
                                  {Sex}),
                       Table::Rooms) &&
               AuditLog::afterEdit(edit);
    });
    return outcome(ok, refused);
}

Result DelRoomInfo(qint16 KeyNo, bool ByRoomNo)
{
    if (!Rights::allows(Rights::Right::DeleteRooms))
        return refused(Rights::whyNot(Rights::Right::DeleteRooms));
    const Stays::Ending ending(Stays::End::RoomDeleted);
    if (ByRoomNo) {
        return outcome(inOneDeletion([&] {
            return backedUpBefore(QStringLiteral("select 1 + count(*) from 学生信息 where "
                                                 "房间编号=") +
                                  n(KeyNo)) &&
                   DelStuInfo(KeyNo, false) &&
                   AuditLog::deleting(AuditLog::Record::Room, QStringLiteral("房间编号"), KeyNo) &&
                   changed(ExecuteSQL(QStringLiteral("delete from 房间信息 where 房间编号=") +
                                      n(KeyNo)),
                           Table::Rooms);
        }));
    }
    return outcome(inOneDeletion([&] {
        if (!backedUpBefore(QStringLiteral("select ") + roomsOfTypeRows(KeyNo)))
            return false;
        const Stays::LeavingType leaving(KeyNo);
        if (!leaving.ok() ||
            !ExecuteSQL(QStringLiteral("select * from 房间信息 where 房间类型=") + n(KeyNo)))
            return false;
        // The students of the rooms listed in Rs, in one statement: inside the transaction it
        // deletes what a deletion room by room would, and a type of a thousand rooms takes
        // one statement instead of a thousand.
        if (Rs.recordCount() > 0 &&
            !(AuditLog::deletingStudentsOfType(KeyNo) && RegistrarNumbers::forgetType(KeyNo) &&
              changed(ExecuteSQL(QStringLiteral("delete from 学生信息 where 房间编号 in (select "
                                                "房间编号 from 房间信息 where 房间类型=") +
                                 n(KeyNo) + QLatin1Char(')')),
                      Table::Students)))
            return false;
        return AuditLog::deleting(AuditLog::Record::Room, QStringLiteral("房间类型"), KeyNo) &&
               changed(
                   ExecuteSQL(QStringLiteral("delete from 房间信息 where 房间类型=") + n(KeyNo)),
                   Table::Rooms);
    }));
}

Result AddRoomClass(const QString &TypeName, qint16 FullValue)
{
    // One transaction: two desks adding types never take one id or one name twice.
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction(
        [&] {
            refused = Kind::Done;
            if (!ExecuteSQL(QStringLiteral("select * from 房间类型 where 类型名称=?"), {TypeName}))
                return false;
            if (Rs.recordCount() > 0) {
                refused = Kind::Taken;
                return false;
            }
            if (!ExecuteSQL(
                    QStringLiteral("select 类型编号 from 房间类型 order by 类型编号 desc limit 1")))
                return false;

            qint64 id = 1;
            if (Rs.recordCount() != 0)
                id = Rs.field(QStringLiteral("类型编号")).toInt() + 1;
            // The highest id is taken: the lowest free positive id keeps ids unique and 16-bit.
            if (id > 32767) {
                if (!LowestFreeNumber(QStringLiteral("房间类型"), QStringLiteral("类型编号"), 1,
                                      &id))
                    return false;
                if (id > 32767) {
                    refused = Kind::Taken;
                    return false;
                }
            }
            return changed(ExecuteSQL(QStringLiteral("insert into 房间类型 (类型编号, 类型名称, "
                                                     "限住人数) values (%1, ?, %2)")
                                          .arg(QString::number(id), n(FullValue)),
                                      {TypeName}),
                           Table::Types) &&
                   AuditLog::added(AuditLog::Record::Type, qint16(id));
        },
        Engine::Isolation::Serializable);
    return outcome(ok, refused);
}

Result EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue)
{
    if (!Rights::allows(Rights::Right::EditTypes))
        return refused(Rights::whyNot(Rights::Right::EditTypes));
    Kind refused = Kind::Done;
    const bool ok = inOneTransaction(
        [&] {
            refused = Kind::Done;
            // The type's own name is no clash: only another type's name is refused.
            if (!ExecuteSQL(
                    QStringLiteral("select * from 房间类型 where 类型名称=? and 类型编号<>") +
                        n(TypeId),
                    {TypeName}))
                return false;
            if (Rs.recordCount() > 0) {
                refused = Kind::Taken;
                return false;
            }
            AuditLog::Edit edit;
            if (!AuditLog::beforeEdit(AuditLog::Record::Type, TypeId, &edit))
                return false;
            return changed(ExecuteSQL(QStringLiteral("update 房间类型 set 类型名称=?, 限住人数=%1 "
                                                     "where 类型编号=%2")
                                          .arg(n(FullValue), n(TypeId)),
                                      {TypeName}),
                           Table::Types) &&
                   AuditLog::afterEdit(edit);
        },
        Engine::Isolation::Serializable);
    return outcome(ok, refused);
}

Result DelRoomClass(qint16 TypeId)
{
    if (!Rights::allows(Rights::Right::DeleteTypes))
        return refused(Rights::whyNot(Rights::Right::DeleteTypes));
    const Stays::Ending ending(Stays::End::TypeDeleted);
    return outcome(inOneDeletion([&] {
        return backedUpBefore(QStringLiteral("select 1 + ") + roomsOfTypeRows(TypeId)) &&
               DelRoomInfo(TypeId, false) &&
               AuditLog::deleting(AuditLog::Record::Type, QStringLiteral("类型编号"), TypeId) &&
               changed(
                   ExecuteSQL(QStringLiteral("delete from 房间类型 where 类型编号=") + n(TypeId)),
                   Table::Types);
    }));
}

bool LowestFreeNumber(const QString &table, const QString &column, qint16 from, qint64 *number)
{
    if (!ExecuteSQL(QStringLiteral("select %1 from %2 where %1 >= %3 order by %1")
                        .arg(column, table, n(from))))
        return false;
    qint64 candidate = from;
    for (Rs.moveFirst(); !Rs.isEof() && Rs.field(column).toInt() == candidate; Rs.moveNext())
        ++candidate;
    *number = candidate;
    return true;
}

} // namespace DBCtrl
