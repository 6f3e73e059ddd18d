#pragma once

#include "data/engine/Engine.h"
#include "data/engine/EngineError.h"
#include "data/engine/Recordset.h"
#include "data/engine/Value.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The data store: one connection and one shared result set for the whole program. Every
// query replaces Rs; other statements leave it alone. ExecuteSQL tells of its two failures
// through the notice handler, which the window layer installs to show them as boxes; the
// record operations only return false.
namespace DBCtrl {

extern Recordset Rs;

inline const QString connectFailedText =
    QStringLiteral("连接数据库失败,请检查当前目录中数据库文件db.mdb是否存在!");
inline const QString statementFailedText = QStringLiteral("查询数据库失败,请检查SQL语句是否正确!");
// The connection box for the database at a location: the text above for a file, and for a
// server, one that names it; for a database of a version this program cannot work with, why.
QString connectFailedTextFor(const QString &location, const EngineError &error = EngineError());

// The cascades back a database file up before they delete more than one row; a backup
// that cannot be made stops the deletion with this notice, naming the backup folder.
QString backupFailedText(const QString &folder);

enum class Notice { ConnectFailed, StatementFailed, BackupFailed, Refused };
// text: what the user is told (one of the texts above); details: the reason behind it.
using NoticeHandler =
    std::function<void(Notice notice, const QString &text, const QString &details)>;
// Replaces the handler; returns the one that was in place. Without one, notices are dropped.
NoticeHandler setNoticeHandler(NoticeHandler handler);

bool OpenConn();
// The data store's open engine; null while the connection is closed.
Engine *engine();
// Runs one statement with its text values bound in order. A statement is a query when its
// first six characters are exactly "select".
bool ExecuteSQL(const QString &sql, const QList<Value> &params = {});
void CloseConn();

// What a record operation did. It converts to true only when it did what was asked.
struct Result
{
    enum class Kind {
        Done,
        Taken,   // the number or name is another row's
        Gone,    // what the row would refer to is no longer there: a student's room, a room's type
        Failed,  // a statement failed; the notice handler has told it, with the engine's reason
        Refused, // the logged-in account may not do it; the notice handler has told why
    };
    Kind kind = Kind::Done;
    EngineError error; // for Failed

    explicit operator bool() const { return kind == Kind::Done; }
};

// Refuses what the logged-in account may not do: tells why through the notice handler.
Result refused(const QString &why);

Result AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo,
                  qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate);
// A batch of new students, as AddStuInfo would add each (the same checks, rows, stays and log
// entries) but a few hundred to a statement: a term's intake on a server waits for dozens of
// round trips, not for thousands. Taken when any number is, Gone when any room is.
struct NewStudent
{
    qint16 StuNo = 0;
    QString StuName, Sex;
    qint16 RoomNo = 0;
    qint16 Age = 0;
    QString Phone, StuClass, InDate;
};
Result AddStudents(const QList<NewStudent> &students);
Result EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, qint16 RoomNo,
                   qint16 Age, const QString &Phone, const QString &StuClass);
Result DelStuInfo(qint16 KeyNo, bool ByStuNo);
Result AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
Result EditRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
Result DelRoomInfo(qint16 KeyNo, bool ByRoomNo);
Result AddRoomClass(const QString &TypeName, qint16 FullValue);
Result EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue);
Result DelRoomClass(qint16 TypeId);

// What a change written through the data store touched, so that every window showing it can
// refresh: the tables, and the student whose row an edit rewrote (to keep it selected).
enum class Table : quint8 {
    Students = 0x1,
    Rooms = 0x2,
    Types = 0x4,
    Users = 0x8,
    Settings = 0x10,
    Stays = 0x20,
};
Q_DECLARE_FLAGS(Tables, Table)

struct Change
{
    Tables tables;
    std::optional<qint16> edited;
};
using ChangeHandler = std::function<void(const Change &change)>;
// Tells the handler of every change once it is committed, until unsubscribe is given the id.
int subscribe(ChangeHandler handler);
void unsubscribe(int id);
// A subscription for as long as the object lives, for a window that shows the tables.
class Subscription
{
public:
    explicit Subscription(ChangeHandler handler) : m_id(subscribe(std::move(handler))) {}
    ~Subscription() { unsubscribe(m_id); }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    int id() const { return m_id; }

private:
    int m_id;
};
// For work written with ExecuteSQL in place of the record operations: what it changed, told
// when its transaction commits (at once outside one), dropped when it rolls back.
void noteChange(const Change &change);

// While one lives, changes are gathered instead of told; release() (or the end of its life)
// tells them, in one change, to every handler but the one given. A window that tells the user
// of its change first (its success box) holds them until then; a window that refreshes itself
// leaves itself out.
class HeldChanges
{
public:
    HeldChanges();
    ~HeldChanges();
    HeldChanges(const HeldChanges &) = delete;
    HeldChanges &operator=(const HeldChanges &) = delete;
    void release(int except = 0);

private:
    bool m_released = false;
};

// Runs steps as one transaction: all their statements take effect, or, as soon as one fails
// (it has told its notice), none do. Nested calls join the outer transaction. The write lock
// is taken up front, so a database held by another program makes the steps wait or fail
// before anything is changed. When another desk's work got in the way (a serialization
// failure, a key it took, a reference it broke), the steps run again from the start, their
// checks then seeing what the other desk did; steps must therefore start from what they read.
bool inOneTransaction(const std::function<bool()> &steps,
                      Engine::Isolation isolation = Engine::Isolation::Constraints);
// Inside a transaction, before a change that deletes or replaces more than one row (counted
// by the query): a backup of the database file as it is now, made once a transaction. False,
// with its notice, when it cannot be made; a server keeps its own backups.
bool backedUpBefore(const QString &countRows);
// The error of the last statement that failed.
const EngineError &lastError();

// Whether the cascades make their backup (on unless turned off); the benchmarks weigh it.
void setBackupsBeforeDeleting(bool on);

// The lowest number from `from` up that no row of the table has in the column, found
// through ExecuteSQL; 32768 when every one up to 32767 is taken. False when the query failed.
bool LowestFreeNumber(const QString &table, const QString &column, qint16 from, qint64 *number);

} // namespace DBCtrl

Q_DECLARE_OPERATORS_FOR_FLAGS(DBCtrl::Tables)
