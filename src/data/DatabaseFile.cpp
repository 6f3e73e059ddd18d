/*
 * Creates a database file so that its final name appears only when the contents are complete. The
 * schema and the caller's fill run in one transaction on a temporary file in the same directory;
 * the closed file is then hard-linked to the target name and the temporary name removed. The
 * overload that takes statements passes a fill that runs them in order.
 */
#include "DatabaseFile.h"

#include "Schema.h"
#include "SqliteHandle.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool exec(sqlite3 *db, const char *sql, EngineError *error)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    *error = sqlite::lastError(db);
    return false;
}

// Flushes the directory entry, so that the new name survives a power loss; a failure is ignored.
void syncDirectory(const QString &directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool createDatabase(const QString &path, const std::function<bool(sqlite3 *, EngineError *)> &fill,
                    QString *error)
{
    const QFileInfo target(path);
    // exists() follows links, so a dangling link needs the second test.
    if (target.exists() || target.isSymLink()) {
        *error = QStringLiteral("文件已存在,不会覆盖: %1").arg(path);
        return false;
    }
    const QString temporary =
        target.absolutePath() +
        QStringLiteral("/.%1.%2.tmp")
            .arg(target.fileName())
            .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    const QByteArray temporaryName = QFile::encodeName(temporary);

    sqlite3 *db = nullptr;
    EngineError failure;
    if (sqlite3_open_v2(temporaryName.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        failure = sqlite::lastError(db);
    } else if (exec(db, "BEGIN", &failure) && Schema::create(db, &failure) && fill(db, &failure) &&
               exec(db, "COMMIT", &failure)) {
        failure.clear();
    } else if (!failure) {
        // fill may return false without setting an error. Taking one here, which is never 0, keeps
        // the incomplete file from being linked into place.
        failure = sqlite::lastError(db);
    }
    // Closing rolls back a transaction that a failure left open, and must come before link().
    sqlite3_close_v2(db);
    QFile::remove(temporary + QStringLiteral("-journal"));

    if (failure) {
        QFile::remove(temporary);
        *error = QStringLiteral("无法写入数据库 %1: %2").arg(path, failure.description);
        return false;
    }
    // link() refuses to replace a file that appeared meanwhile, unlike rename().
    if (::link(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        // errno is saved before QFile::remove() can change it.
        const int code = errno;
        QFile::remove(temporary);
        *error = code == EEXIST ? QStringLiteral("文件已存在,不会覆盖: %1").arg(path)
                                : QStringLiteral("无法建立文件 %1: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    QFile::remove(temporary);
    syncDirectory(target.absolutePath());
    return true;
}

bool createDatabase(const QString &path, const QStringList &statements, QString *error)
{
    return createDatabase(
        path,
        [&](sqlite3 *db, EngineError *e) {
            for (const QString &sql : statements) {
                if (!sqlite::run(db, sql, {}, e))
                    return false;
            }
            return true;
        },
        error);
}
