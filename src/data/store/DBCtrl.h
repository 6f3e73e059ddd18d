#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/engine/Value.h"

#include <QFlags>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The data store: one connection and one shared result set for the whole program. Every
// query replaces Rs; other statements leave it alone. ExecuteSQL tells of its two failures
// through the notice handler, which the window layer installs to show them as boxes. The
// record operations that work through it are in dormitory/RecordOperations.h. The store opens
// its connection with the first statement and keeps it until the program ends or a restore
// replaces the file.
namespace DBCtrl {

extern Recordset Rs;

inline const QString connectFailedText =
    QStringLiteral("连接数据库失败,请检查当前目录中数据库文件db.mdb是否存在!");
inline const QString statementFailedText = QStringLiteral("查询数据库失败,请检查SQL语句是否正确!");
// The connection box for the database at a location: the text above for a file, and for a
// server, one that names it; for a database of a version this program cannot work with, why.
QString connectFailedTextFor(const QString &location, const EngineError &error = EngineError());
// The statement box for a failure at a location: the text above when the engine refused the
// statement itself; what happened in the program's words when it was not the statement's
// fault: the disk full, the database held by another program, another desk's change first, a
// database that may only be read, the server gone or the file replaced.
QString statementFailedTextFor(const QString &location, const EngineError &error);

// The cascades back a database file up before they delete more than one row; a backup
// that cannot be made stops the deletion with this notice, naming the backup folder.
QString backupFailedText(const QString &folder);

// The handler shows the outcome of a failed statement, of a database that cannot be opened and
// of a refusal as a box: its text, with the engine's error behind the details button.
using NoticeHandler = std::function<void(const Outcome &outcome)>;
// Replaces the handler; returns the one that was in place. Without one, notices are dropped.
NoticeHandler setNoticeHandler(NoticeHandler handler);
// Tells the outcome through the notice handler; it comes back marked as told.
Outcome tell(Outcome outcome);

bool OpenConn();
// The data store's open engine; null while the connection is closed.
Engine *engine();
// What ends a query so that the rows it reads are held for the rest of the transaction
// (Engine::rowHold): empty on a file, whose write transaction holds it all.
QString rowHold();
// A query that only holds rows (its text ends in rowHold()), its rows unread: on a server it
// goes with the next exchange, before what comes after it in the transaction.
bool holdRows(const QString &sql, const QList<Value> &params = {});
// Runs one statement with its text values bound in order. A statement is a query when its
// first six characters are exactly "select".
bool ExecuteSQL(const QString &sql, const QList<Value> &params = {});
// "?, ?, ?": the places of that many bound values, for a list that a statement binds (a list of
// each length keeps one text, prepared once).
inline QString placesFor(qsizetype count)
{
    return count <= 0 ? QString() : QStringLiteral("?") + QStringLiteral(", ?").repeated(count - 1);
}
// Lets go of the database; the next statement connects afresh. The program's end does it too.
void CloseConn();

// A query run through ExecuteSQL with its rows handed over (Rs holds them too): for what reads
// alike through an engine and through the data store. False when it failed (told).
bool select(const QString &sql, const QList<Value> &params, Recordset *rows);

// The outcome of the statement that failed last (told already by its notice), for work that
// runs its statements through ExecuteSQL and found one failing.
Outcome failure();
// Done when ok, else that failure.
Outcome outcomeOf(bool ok);

// What a change written through the data store touched, so that every window showing it can
// refresh: the tables, and the student whose row an edit rewrote (to keep it selected).
enum class Table : quint16 {
    Students = 0x1,
    Rooms = 0x2,
    Types = 0x4,
    Users = 0x8,
    Settings = 0x10,
    Stays = 0x20,
    Buildings = 0x40,
    Fees = 0x80, // terms, prices, charges, payments
    // The building's registers.
    Repairs = 0x100,
    Inspections = 0x200,
    Visits = 0x400,
    LateReturns = 0x800,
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

// Runs steps as one transaction: all their statements take effect, or, as soon as the steps
// come to anything but done (a failed statement has told its notice), none do, and that
// outcome is returned. Nested calls join the outer transaction. The write lock is taken up
// front, so a database held by another program makes the steps wait or fail before anything is
// changed. When another desk's work got in the way (a serialization failure, a key it took, a
// reference it broke), the steps run again from the start, their checks then seeing what the
// other desk did; steps must therefore start from what they read.
Outcome inOneTransaction(const std::function<Outcome()> &steps,
                         Engine::Isolation isolation = Engine::Isolation::Constraints);
// On a server, where every statement is a round trip: work done by a few statements whose
// results decide nothing until they are all done, sent as one transaction with its begin and
// commit in one exchange, outside any other; the rows of the last that yields any in *rows,
// and what it changed told once it is committed. False where it cannot be (a file, a
// transaction under way) or when it failed: nothing is changed then and nothing told, and the
// caller does the work the ordinary way, which says what stands in its way.
bool inOneExchange(const QList<Engine::Queued> &statements, Engine::Isolation isolation,
                   const Change &changes, Recordset *rows);
// How many transactions inOneTransaction has begun (each attempt one): what is written in one
// transaction is told from the next by it.
quint64 transactionNumber();
// Whether inOneTransaction's steps are running.
bool inTransaction();
// Inside a transaction, before a change that deletes or replaces more than one row (counted
// by the query): a backup of the database file as it is now, made once a transaction. A
// failure, told, when it cannot be made; a server keeps its own backups.
Outcome backedUpBefore(const QString &countRows, const QList<Value> &params = {});

// Whether the data store's database is on a server (connected first; false when it cannot be).
bool onServer();

// An insert of one row that ends with "returning" its key (both engines take it): the key it
// gave the new row. Rs stays as it was, as after any statement that is no query.
Fallible<qint64> insertReturningKey(const QString &sql, const QList<Value> &params);

// Whether the cascades make their backup (on unless turned off); the benchmarks weigh it.
void setBackupsBeforeDeleting(bool on);
// Where a deletion of more than one row backs the database up first: the database file's
// backups folder; empty where none is made (a server keeps its own backups).
QString backupFolderBeforeDeleting();
// The backup the last transaction made before it deleted; empty when it made none.
QString lastBackupBeforeDeleting();

// The lowest number from `from` up that no row of the table has in the column, found
// through ExecuteSQL; 32768 when every one up to 32767 is taken.
Fallible<qint64> LowestFreeNumber(const QString &table, const QString &column, qint16 from);

} // namespace DBCtrl

Q_DECLARE_OPERATORS_FOR_FLAGS(DBCtrl::Tables)
