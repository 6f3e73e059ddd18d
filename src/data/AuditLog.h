#pragma once

#include "EngineError.h"
#include "Value.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class Engine;
class Recordset;

// The log of every change to students, rooms, room types and users: who (the session's
// account), when (UTC, ISO 8601), which record, what it was and what it became, written in the
// transaction of the change itself. Passwords and their hashes never go into it.
namespace AuditLog {

enum class Record { Student, Room, Type, User, Database };
// As the log names it: 学生, 房间, 房间类型, 用户, 数据库 (a restore).
QString recordName(Record record);
std::optional<Record> recordNamed(const QString &name);

inline const QString addedText = QStringLiteral("添加");
inline const QString changedText = QStringLiteral("修改");
inline const QString deletedText = QStringLiteral("删除");
inline const QString passwordText = QStringLiteral("修改口令");
inline const QString restoredText = QStringLiteral("恢复备份");

// Inside a record operation's transaction, through the data store. The condition picks the
// rows of the record's table by numbers only ("学号=5"); each row gets an entry of its own.
// The rows, logged as deleted: before they go.
bool deleting(Record record, const QString &condition);
// The rows, logged as added: after the insert.
bool added(Record record, const QString &condition);
// An edit: the row as it is before the update (read now, which replaces Rs like the
// operation's own checks), then, after the update, logged with what it became unless that
// is what it was.
struct Edit
{
    Record record;
    QString condition;
    std::optional<QString> before; // none: no such row, nothing to log
};
bool beforeEdit(Record record, const QString &condition, Edit *edit);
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

// Which entries to list: every one matching all that is set. Dates are the desk's calendar
// days, both included.
struct Filter
{
    QString user;
    QDate from, to;
    std::optional<Record> record;
    QString key;
};
// The entries, newest first (in the order the database wrote them), with the columns 编号, 时间,
// 用户, 操作, 对象, 记录, 原值, 新值, into Rs through the data store; refused (with its notice) for
// an account that may not read it.
bool list(const Filter &filter);
// The same on an engine, for the tool.
bool list(Engine &db, const Filter &filter, Recordset *rows, EngineError *error);
// The names that have entries, in order, for choosing one.
bool users(QStringList *names);

// A stored time as the desk shows it: its own time of day, in the Chinese short form
// (2026/12/22 17:30:15). Text that is no such time is shown as it is.
QString timeText(const Value &stored);
// Now, as an entry stores it.
QString now();

} // namespace AuditLog
