#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/schema/Schema.h"

#include <QString>
#include <QStringList>

#include <functional>

class Engine;
class SqliteEngine;

// Whether a new database may be made at a location: Taken for a file that is there already,
// or a server database that holds tables of ours.
Outcome freeTarget(const QString &location);

// SQLite's check of a file, page by page: done when the file is sound, Invalid saying what is
// wrong ("文件已损坏: ...") when it is not, Failed when the check could not run.
Outcome checkPages(Engine &db);

// Makes a new database of ours at a location: the tables, then whatever fill writes, in one
// transaction. fill writes the tables of fillVersion (an import, the four of the first
// version); the database is then upgraded to the newest version in the same transaction, so
// that every database made is of the newest version. A file is written under a temporary name
// beside the target and moved into place only when complete; an existing file is never
// replaced, nor a server database that holds our tables.
using Fill = std::function<bool(Engine &, EngineError *)>;
Outcome createDatabase(const QString &location, const Fill &fill,
                       int fillVersion = Schema::newestVersion());
// The same, filled by running the statements in order.
Outcome createDatabase(const QString &location, const QStringList &statements);

// Copies a whole database of ours, row for row and exactly, into a new database at another
// location, in one transaction; a source of an older version is upgraded in the copy, never
// itself. The value: how many of each of the source's tables came over, in schema order.
Fallible<QList<int>> copyDatabase(const QString &from, const QString &to);

// Who may read the files the program makes: their owner only, for they hold students' phone
// numbers and password hashes (a backup takes its database's instead).
inline constexpr unsigned ownerOnly = 0600;
// A file's permission bits, or `otherwise` when it cannot be read.
unsigned permissionsOf(const QString &path, unsigned otherwise = ownerOnly);
// Makes a folder and those above it that are missing, each new one for its owner only
// (0700).
Outcome makeFolder(const QString &path);

// A consistent copy of a database file (SQLite's online backup, while others may use it),
// written under a temporary name beside the first of the names and linked into place under
// the first of them that is free: a copy cut short never looks complete, and nothing is
// replaced. The value: the name taken.
Fallible<QString> copyDatabaseFile(SqliteEngine &source, const QStringList &names,
                                   unsigned permissions = ownerOnly);
// The same for a file's bytes as they are, for a file that is no database that SQLite reads;
// the copy keeps the file's permissions.
Fallible<QString> copyFileBytes(const QString &from, const QStringList &names);
// The copy under a temporary name beside target only, for a caller that checks it before it
// moves it into place (moveIntoPlace) or drops it (discardTemporary). A failure's text is the
// engine's reason, and its error the engine's error itself.
Fallible<QString> copyBeside(SqliteEngine &source, const QString &target,
                             unsigned permissions = ownerOnly);
// Puts such a temporary file in place of target in one step (rename), replacing what is
// there; on failure the temporary file is removed.
Outcome moveIntoPlace(const QString &temporary, const QString &target);
void discardTemporary(const QString &temporary);

// The temporary files that making a database beside target left behind, when the process
// that made them no longer runs (it was killed): removed, and their names returned.
QStringList removeStaleTemporaries(const QString &target);
// The same in a directory, for every target whose file name matches the pattern.
QStringList removeStaleTemporariesIn(const QString &directory, const QString &targetPattern);

// Removes every temporary file a database being made has now. Safe in a signal handler.
void removeTemporariesNow();
