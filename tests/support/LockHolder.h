#pragma once

#include <QProcess>
#include <QString>

// Another program holding a database file: the test binary started again with this flag
// takes an exclusive lock on the file, says "locked" on stdout, and keeps it for a while.
inline constexpr char lockHolderFlag[] = "--hold-lock";

int holdLock(const char *path, int milliseconds);

// Starts the holder and waits until it holds the lock.
bool startLockHolder(QProcess &process, const QString &path, int milliseconds);
