#pragma once

#include "EngineError.h"

#include <QString>
#include <QStringList>

#include <functional>

class Engine;

// What is wrong with a path that should name a database file: that nothing is there, or that
// it is a directory, a FIFO, a socket or a device. Empty for a regular file.
QString fileProblem(const QString &path);

// What stands in the way of making a new database at a location: a file that is there
// already, or a server database that holds tables of ours. Empty when nothing does.
QString targetProblem(const QString &location);

// Makes a new database of ours at a location: the tables, then whatever fill writes, in one
// transaction. A file is written under a temporary name beside the target and moved into
// place only when complete; an existing file is never replaced, nor a server database that
// holds our tables.
using Fill = std::function<bool(Engine &, EngineError *)>;
bool createDatabase(const QString &location, const Fill &fill, QString *error);
// The same, filled by running the statements in order.
bool createDatabase(const QString &location, const QStringList &statements, QString *error);

// Copies a whole database of ours, row for row and exactly, into a new database at another
// location, in one transaction. rows: how many of each table came over, in schema order.
bool copyDatabase(const QString &from, const QString &to, QList<int> *rows, QString *error);

// The temporary files that making a database beside target left behind, when the process
// that made them no longer runs (it was killed): removed, and their names returned.
QStringList removeStaleTemporaries(const QString &target);

// Removes every temporary file a database being made has now. Safe in a signal handler.
void removeTemporariesNow();
