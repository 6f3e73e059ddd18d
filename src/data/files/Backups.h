#pragma once

#include "data/base/Outcome.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Engine;

// Backups of a database file: consistent copies made with SQLite's online backup into the
// folder "backups" beside it, each named by the moment it was made ("db-2026-12-22-093015.mdb"
// for db.mdb), so that the names sort by date and time. Each is written under a temporary
// name and moved into place when complete. A database on a server is backed up with the
// server's own tools (serverAdvice).
namespace Backups {

struct Backup
{
    QString path;
    QDateTime made; // local time, from the name
};

QString folderOf(const QString &database);
// The database's backups in its folder, newest first.
QList<Backup> list(const QString &database);

// The rule of what is kept, for backups made at the given moments: the newest 20, and the
// first of each of the last 30 days (today and the 29 days before it); the rest goes. The
// result says for each moment, in the order given, whether its backup stays.
QList<bool> retained(const QList<QDateTime> &made, const QDateTime &now);

// A backup made, or tried: a failure's text says why, in words for the user.
struct Made
{
    QString path;             // the backup made; empty when none was
    QStringList staleRemoved; // temporary files of an interrupted backup, removed now
};

// Whether a database is checked before it is backed up. The program's open already checked
// the database it works on; the tool checks what it is given.
enum class Check { Validate, AsOpened };

// Backs the database file up into its folder now, then removes what the rule no longer keeps.
Fallible<Made> make(const QString &database, Check check = Check::Validate);
// The backup an upgrade makes first (SchemaUpgrade::BackUp), inside its transaction, of the
// database as it was opened; the value: the backup's path.
Fallible<QString> beforeUpgrade(const QString &database);
// The same into another folder, where nothing is removed.
Fallible<Made> makeInto(const QString &database, const QString &folder);
// The backup of the day, when the folder holds none made today; else nothing (no path).
Fallible<Made> makeDaily(const QString &database);

// A restore done, or tried: a failure's text says why nothing was restored.
struct Restored
{
    QString kept; // the backup of the database that was replaced; empty when there was none
    QStringList staleRemoved;
};

// Puts a backup in place of the database: the backup is copied beside the database and that
// copy checked as the program's open and check do (our tables, no foreign code, every page
// sound); the database it replaces is kept as a backup itself; then the copy takes its place
// in one step (rename). Programs that have the database open must be closed first: one that
// keeps its connection would go on with the replaced file. The stamp, given the checked copy
// before it takes the place, writes what the restored database is to say of it (the log's
// entry); who may restore is the caller's to check (Restore::fromBackup).
using Stamp = std::function<bool(Engine &copy, EngineError *error)>;
Fallible<Restored> restore(const QString &backup, const QString &database, const Stamp &stamp = {});

// How many students a backup holds; -1 when it cannot be read.
int studentsIn(const QString &backup);

// What to do instead for a database on a server: pg_dump and pg_restore, with the location.
QString serverAdvice(const QString &location);

} // namespace Backups
