#include "data/store/DBCtrl.h"

#include "data/base/Session.h"
#include "data/engine/ConnectionString.h"
#include "data/engine/Engine.h"
#include "data/engine/ServerAdvice.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/schema/LogEntries.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"

#include <QCoreApplication>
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
// A server's transaction sends its changes with what comes next (a query, the commit) in one
// round trip, begin included: a change's success is known only then, and the transaction is
// told of a failure at that statement, before anything is committed. A file runs each at once.
QList<Engine::Queued> waiting;

bool holdsChanges()
{
    return Conn && Conn->engine() && Conn->engine()->dialect() == Engine::Dialect::Postgres;
}

// A change that can wait for the next statement: one that returns no rows to a query.
bool canWait(const QString &sql)
{
    for (const QLatin1String word :
         {QLatin1String("insert "), QLatin1String("update "), QLatin1String("delete ")}) {
        if (QStringView(sql).startsWith(word))
            return true;
    }
    return false;
}

// Counts the transactions begun, so that what is written in one can tell it from the next.
quint64 transactionsBegun = 0;

NoticeHandler &noticeHandler()
{
    static NoticeHandler handler;
    return handler;
}

void notify(const Outcome &outcome)
{
    if (noticeHandler())
        noticeHandler()(outcome);
}

Connection &conn()
{
    if (!Conn) {
        Conn = std::make_unique<Connection>();
        // The connection is kept for the windows that come and go, and let go when the
        // program ends (before the engines' modules are unloaded).
        static const bool closedAtTheEnd = [] {
            if (QCoreApplication *app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { CloseConn(); });
            return true;
        }();
        (void)closedAtTheEnd;
    }
    return *Conn;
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
QString lastBackup;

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

void tellChange(const Change &change, int except = 0)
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
// The last statement's failure, told, for the outcome of the work it belonged to.
Outcome lastFailure;

bool ensureOpen()
{
    if (conn().state() == Connection::Open || OpenConn())
        return true;
    lastFailure = tell(Outcome::failed(
        connectFailedTextFor(programDatabase(Separator::WhenMissing), openFailure), openFailure));
    return false;
}

void rollback()
{
    // What was never sent never took effect; a begin among it never began.
    waiting.clear();
    if (Conn && Conn->state() == Connection::Open && !Conn->inAutocommit()) {
        Conn->execute(QStringLiteral("rollback"));
        Conn->clearError();
    }
}

// What a server logs of the connection's transactions names whoever works now: said once, and
// again when another logs in.
bool namedWhoWorks()
{
    if (Conn->named() == Session::user())
        return true;
    EngineError error;
    if (!ServerCode::nameWhoWorks(*Conn->engine(), &error)) {
        lastFailure = tell(Outcome::failed(
            statementFailedTextFor(programDatabase(Separator::WhenMissing), error), error));
        return false;
    }
    if (Conn->inAutocommit())
        Conn->setNamed(Session::user());
    return true;
}

// The entries a server writes of the students a move moves say so: told at the start of its
// transaction.
void nameTheMove()
{
    if (!holdsChanges() ||
        (AuditLog::currentMove() == AuditLog::Move::None && !AuditLog::currentUndo()))
        return;
    // After the begin that waits, and with it: sent with the transaction's first statement,
    // not in a round trip of their own; their rows are not read.
    if (const std::optional<AuditLog::UndoUnderWay> undo = AuditLog::currentUndo())
        waiting.append({QStringLiteral("select set_config('tarnwick.undoes', ?, true), "
                                       "set_config('tarnwick.undo_word', ?, true)"),
                        {QString::number(undo->entry), undo->word}});
    waiting.append({QStringLiteral("select set_config('tarnwick.move', ?, true)"),
                    {AuditLog::moveText(AuditLog::currentMove())}});
}

} // namespace

Outcome inOneTransaction(const std::function<Outcome()> &steps, Engine::Isolation isolation)
{
    if (transactionDepth > 0)
        return steps();
    for (int attempt = 1;; ++attempt) {
        if (!ensureOpen() || !namedWhoWorks())
            return failure();
        if (holdsChanges())
            waiting.append({Conn->engine()->beginWrite(isolation), {}});
        else if (!ExecuteSQL(Conn->engine()->beginWrite(isolation)))
            return failure();
        nameTheMove();
        ++transactionDepth;
        ++transactionsBegun;
        backedUp = false;
        lastBackup.clear();
        mayRunAgain = attempt < attempts;
        lostRace = false;
        uncommitted = Change();
        Outcome outcome = steps();
        if (outcome && !ExecuteSQL(QStringLiteral("commit")))
            outcome = failure();
        --transactionDepth;
        mayRunAgain = false;
        const Change done = std::exchange(uncommitted, Change());
        if (outcome) {
            tellChange(done);
            return outcome;
        }
        rollback();
        if (!lostRace)
            return outcome;
        QThread::msleep(QRandomGenerator::global()->bounded(2u, 10u * unsigned(attempt)));
    }
}

bool inOneExchange(const QList<Engine::Queued> &statements, Engine::Isolation isolation,
                   const Change &changes, Recordset *rows)
{
    if (transactionDepth > 0 || !Conn || Conn->state() != Connection::Open ||
        Conn->engine()->dialect() != Engine::Dialect::Postgres || !Conn->inAutocommit() ||
        Conn->named() != Session::user())
        return false;
    const QList<Engine::Queued> all =
        QList<Engine::Queued>{{Conn->engine()->beginWrite(isolation), {}}} + statements +
        QList<Engine::Queued>{{QStringLiteral("commit"), {}}};
    if (!Conn->executeAll(all, rows)) {
        const EngineError error = Conn->lastError();
        Conn->clearError();
        // The ordinary way connects afresh to a server that went away, and tells why.
        if (error.kind == EngineError::Kind::ConnectionLost) {
            Conn->close();
            return false;
        }
        if (!Conn->inAutocommit()) {
            Conn->execute(QStringLiteral("rollback"));
            Conn->clearError();
        }
        return false;
    }
    tellChange(changes);
    return true;
}

bool holdRows(const QString &sql, const QList<Value> &params)
{
    if (transactionDepth > 0 && holdsChanges() && ensureOpen()) {
        waiting.append({sql, params});
        return true;
    }
    return ExecuteSQL(sql, params);
}

bool inTransaction()
{
    return transactionDepth > 0;
}

quint64 transactionNumber()
{
    return transactionsBegun;
}

// Made inside the transaction, which already holds the write lock, so that nothing can change
// between the backup and the deletion. It reads through a connection of its own.
Outcome backedUpBefore(const QString &countRows, const QList<Value> &params)
{
    Engine *engine = Conn->engine();
    if (!backupsBeforeDeleting || backedUp || !engine ||
        engine->dialect() != Engine::Dialect::Sqlite)
        return Outcome::done();
    // Counted past ExecuteSQL, which would replace Rs.
    Recordset count;
    if (engine->execute(countRows, params, &count, nullptr) && count.field(0).toInt() <= 1)
        return Outcome::done();
    const QString database = ConnectionString::dataSource(Conn->connectionString());
    const Fallible<Backups::Made> made = Backups::make(database, Backups::Check::AsOpened);
    if (!made)
        return lastFailure = tell(Outcome::failedBecause(
                   backupFailedText(Backups::folderOf(database)), made.outcome.text));
    backedUp = true;
    lastBackup = made->path;
    return Outcome::done();
}

Outcome failure()
{
    return lastFailure;
}

Outcome outcomeOf(bool ok)
{
    return ok ? Outcome::done() : failure();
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
        tellChange(change);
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
        tellChange(std::exchange(held, Change()), except);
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

QString backupFolderBeforeDeleting()
{
    if (!backupsBeforeDeleting || !ensureOpen() || !Conn->engine() ||
        Conn->engine()->dialect() != Engine::Dialect::Sqlite)
        return QString();
    return Backups::folderOf(ConnectionString::dataSource(Conn->connectionString()));
}

QString lastBackupBeforeDeleting()
{
    return lastBackup;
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

QString statementFailedTextFor(const QString &location, const EngineError &error)
{
    const bool server = DatabaseLocation::isServer(location);
    switch (error.kind) {
    case EngineError::Kind::DiskFull:
        return server ? QStringLiteral("数据库服务器的磁盘已满,没有保存这次的修改!\r\n请告诉"
                                       "服务器的管理员腾出磁盘空间。")
                      : QStringLiteral("磁盘已满,没有保存这次的修改!\r\n请腾出数据库文件所在"
                                       "磁盘的空间后再试。");
    case EngineError::Kind::Busy:
        return server ? QStringLiteral("数据库正被另一个办公桌或程序占用,请稍后再试!")
                      : QStringLiteral("数据库文件正被另一个程序使用,请稍后再试!");
    case EngineError::Kind::Retry:
        return QStringLiteral("另一个办公桌刚刚修改了同样的信息,这次的修改没有保存,请重试!");
    case EngineError::Kind::ReadOnly:
        return server ? QStringLiteral("数据库服务器现在只允许读取,不能保存修改!")
                      : QStringLiteral("数据库文件是只读的,不能保存修改!\r\n请检查数据库文件和"
                                       "它所在的文件夹是否可以写入。");
    case EngineError::Kind::ConnectionLost:
        return server ? QStringLiteral("与数据库服务器[%1]的连接断开了,请重试!")
                            .arg(DatabaseLocation::displayed(location))
                      : QStringLiteral("数据库文件刚被换成了另一个(比如恢复了备份),请重试!");
    default:
        return statementFailedText;
    }
}

NoticeHandler setNoticeHandler(NoticeHandler handler)
{
    NoticeHandler previous = std::move(noticeHandler());
    noticeHandler() = std::move(handler);
    return previous;
}

Outcome tell(Outcome outcome)
{
    notify(outcome);
    outcome.told = true;
    return outcome;
}

Engine *engine()
{
    return Conn ? Conn->engine() : nullptr;
}

QString rowHold()
{
    const Engine *db = engine();
    return db ? db->rowHold() : QString();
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

namespace {

// One statement, its rows (when asked for) into rows; a failure told, or marked for running the
// transaction again.
bool run(const QString &sql, const QList<Value> &params, Recordset *rows)
{
    if (!ensureOpen())
        return false;
    // A change that returns no rows waits for the next statement (its rows asked for, it goes
    // now, with what waits before it).
    if (!rows && transactionDepth > 0 && holdsChanges() && canWait(sql)) {
        waiting.append({sql, params});
        return true;
    }
    bool ran = true;
    if (waiting.isEmpty()) {
        ran = Conn->execute(sql, params, rows);
    } else {
        waiting.append({sql, params});
        ran = Conn->executeAll(std::exchange(waiting, {}), rows);
    }
    if (!ran) {
        const EngineError error = Conn->lastError();
        Conn->clearError();
        const QString text = statementFailedTextFor(programDatabase(Separator::WhenMissing), error);
        if (mayRunAgain &&
            (error.kind == EngineError::Kind::Retry || error.kind == EngineError::Kind::Conflict)) {
            lostRace = true;
            lastFailure = Outcome::failed(text, error);
            return false;
        }
        // The server went away: the next statement connects afresh.
        if (error.kind == EngineError::Kind::ConnectionLost)
            Conn->close();
        lastFailure = tell(Outcome::failed(text, error));
        return false;
    }
    return true;
}

} // namespace

bool ExecuteSQL(const QString &sql, const QList<Value> &params)
{
    const bool isQuery = QStringView(sql).left(6) == QLatin1String("select");
    Recordset result;
    if (!run(sql, params, isQuery ? &result : nullptr))
        return false;
    if (isQuery)
        Rs = std::move(result);
    return true;
}

bool onServer()
{
    return ensureOpen() && Conn->engine() && Conn->engine()->dialect() == Engine::Dialect::Postgres;
}

Fallible<qint64> insertReturningKey(const QString &sql, const QList<Value> &params)
{
    Recordset key;
    if (!run(sql, params, &key))
        return failure();
    return key.field(0).toInt();
}

bool select(const QString &sql, const QList<Value> &params, Recordset *rows)
{
    if (!ExecuteSQL(sql, params))
        return false;
    *rows = Rs;
    return true;
}

void CloseConn()
{
    waiting.clear();
    if (Conn && Conn->state() == Connection::Open)
        Conn->close();
    if (Rs.state() == Recordset::Open)
        Rs.close();
    Conn.reset();
    Rs = Recordset();
}

Fallible<qint64> LowestFreeNumber(const QString &table, const QString &column, qint16 from)
{
    if (!ExecuteSQL(QStringLiteral("select %1 from %2 where %1 >= %3 order by %1")
                        .arg(column, table, QString::number(from))))
        return failure();
    qint64 candidate = from;
    for (Rs.moveFirst(); !Rs.isEof() && Rs.field(column).toInt() == candidate; Rs.moveNext())
        ++candidate;
    return candidate;
}

} // namespace DBCtrl
