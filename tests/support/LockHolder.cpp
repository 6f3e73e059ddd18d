/*
 * Keeps an SQLite file exclusively locked from a second process for a set time. The child prints
 * "locked" only after its transaction has begun, and startLockHolder() waits for that line, so the
 * lock is held when it returns true.
 */
#include "LockHolder.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <sqlite3.h>

int holdLock(const char *path, int milliseconds)
{
    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error, not a new database.
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::msleep(milliseconds);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

bool startLockHolder(QProcess &process, const QString &path, int milliseconds)
{
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(lockHolderFlag), path, QString::number(milliseconds)});
    return process.waitForStarted() && process.waitForReadyRead(5000) &&
           process.readLine().trimmed() == "locked";
}
