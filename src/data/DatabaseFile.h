#pragma once

#include "EngineError.h"

#include <QString>
#include <QStringList>

#include <functional>

class Engine;

// What is wrong with a path that should name a database file: that nothing is there, or that
// it is a directory, a FIFO, a socket or a device. Empty for a regular file.
QString fileProblem(const QString &path);

// Makes a new database of ours: the tables, then whatever fill writes, in one transaction.
// The file is written under a temporary name beside the target and moved into place only
// when complete; an existing file is never replaced.
using Fill = std::function<bool(Engine &, EngineError *)>;
bool createDatabase(const QString &path, const Fill &fill, QString *error);
// The same, filled by running the statements in order.
bool createDatabase(const QString &path, const QStringList &statements, QString *error);

// The temporary files that making a database beside target left behind, when the process
// that made them no longer runs (it was killed): removed, and their names returned.
QStringList removeStaleTemporaries(const QString &target);

// Removes every temporary file a database being made has now. Safe in a signal handler.
void removeTemporariesNow();
