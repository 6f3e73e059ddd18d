#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/engine/Recordset.h"
#include "data/engine/Value.h"
#include "data/schema/LogEntries.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Cursor;
class Engine;
class Recordset;

// The log of every change to students, rooms, room types, users, the office's settings and the
// building's registers: who (the session's account), when (UTC, ISO 8601), which record, what
// it was and what it became, written in the transaction of the change itself. Passwords and
// their hashes never go into it, nor a visitor's whole document number (only as lists show it).
namespace AuditLog {

// Inside a record operation's transaction, through the data store; each row an entry of its
// own, named by its key (a room: as the user reads it, "3号楼 512"; a building: by its name), a
// room's entry with the room's identity. The rows whose column holds the value, logged as
// deleted: before they go.
bool deleting(Record record, const QString &column, const Value &value);
// The students of every room of a type, logged as deleted: before they go with the rooms.
bool deletingStudentsOfType(qint16 typeId);
// The row with the key (a student's number, a room's identity, a type's id), logged as added:
// after the insert. The same for the rows whose column holds the value.
bool added(Record record, const Value &key);
bool added(Record record, const QString &column, const Value &value);
// The rows with these keys, each logged as added.
bool added(Record record, const QList<Value> &keys);
// The rows the condition picks (with its values bound), each logged as added: a batch.
bool addedWhere(Record record, const QString &condition, const QList<Value> &bound);
// An edit of the row with the key: the row as it is before the update, then, after it, logged
// with the fields that changed, what each was and what it became; an edit that changed nothing
// is not logged. Both read the row, which replaces Rs like the operation's own checks.
struct Edit
{
    Record record;
    Value key;
    std::optional<QStringList> before; // its key, then its fields; none: no such row
};
bool beforeEdit(Record record, const Value &key, Edit *edit);
bool afterEdit(const Edit &edit);

// One entry written on an engine, inside the caller's transaction: the accounts' changes and
// a restore. Empty texts are stored as Null.
struct Entry
{
    QString operation;
    Record record;
    QString key;
    QString before;
    QString after;
};
bool write(Engine &db, const Entry &entry, EngineError *error);
// An account's login, wrong password or lock (the entry's key the name typed, which is also
// who it names as the user), where the program checked the password: on a file, or through a
// server's tables' owner; a server that checks the password itself writes its own.
bool writeLogin(Engine &db, const Entry &entry, EngineError *error);
// The same through the data store, inside its transaction.
bool write(const Entry &entry);

// Which entries to list: every one matching all that is set. Dates are the desk's calendar
// days, both included.
struct Filter
{
    QString user;
    QDate from, to;
    std::optional<Record> record;
    QString key;
};
// The entries, newest first (in the order the database wrote them), with the columns 时间, 用户,
// 操作, 对象, 记录, 原值, 新值 and the entry's own 编号 (for undoing it), through the data store;
// refused (with its notice) for an account that may not read it.
Fallible<Recordset> list(const Filter &filter);
// The same on an engine, for the tool.
bool list(Engine &db, const Filter &filter, Recordset *rows, EngineError *error);
// The same entries read one at a time, for a listing of any length; null, with the error,
// when the query cannot run.
std::unique_ptr<Cursor> listing(Engine &db, const Filter &filter, EngineError *error);
// The names that have entries, in order, for choosing one.
Fallible<QStringList> users();

// Whether record operations write their entries (on unless turned off); the benchmarks weigh
// what an entry costs a move-in. A server writes its own, whatever this says.
void setWriting(bool on);

// "角色: 管理员", as an account's entries say its role.
QString roleText(const QString &stored);

// Whether the database writes the log itself (a server): the program then writes no entry
// (the server's log names whoever works by ServerCode::nameWhoChanges).
bool keptByDatabase(const Engine &db);

// A stored time as the desk shows it: its own time of day, in the Chinese short form
// (2026/12/22 17:30:15). Text that is no such time is shown as it is.
QString timeText(const Value &stored);
// Now, as an entry stores it.
QString now();

} // namespace AuditLog
