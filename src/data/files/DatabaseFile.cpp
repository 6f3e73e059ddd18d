#include "data/files/DatabaseFile.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Recordset.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/DirectorySync.h"
#include "data/files/PathCheck.h"
#include "data/files/TemporaryFiles.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files being made, for a signal handler to remove: fixed buffers, as nothing may be
// allocated there. Two at once: a restore holds its checked copy while it keeps a backup of
// the database it replaces.
struct Pending
{
    static constexpr size_t size = 4096;
    struct Slot
    {
        std::array<char, size> file{};
        std::array<char, size> journal{};
        volatile sig_atomic_t active = 0;
    };
    std::array<Slot, 2> held;
};
Pending pending;

// The slot that now holds the file, or -1 when none is free.
int remember(const QByteArray &file)
{
    const QByteArray journal = file + "-journal";
    if (size_t(journal.size()) >= Pending::size)
        return -1;
    for (int i = 0; i < int(pending.held.size()); ++i) {
        Pending::Slot &slot = pending.held[size_t(i)];
        if (slot.active)
            continue;
        std::memcpy(slot.file.data(), file.constData(), size_t(file.size()) + 1);
        std::memcpy(slot.journal.data(), journal.constData(), size_t(journal.size()) + 1);
        slot.active = 1;
        return i;
    }
    return -1;
}

void forget(int slot)
{
    if (slot >= 0)
        pending.held[size_t(slot)].active = 0;
}

// ".NAME.PID.RANDOM.tmp": the process that made it is in its name.
QString temporaryName(const QFileInfo &target)
{
    return TemporaryFiles::nameBeside(target);
}

} // namespace

QString fileProblem(const QString &path)
{
    // A name read from bytes that are no UTF-8, or too long for the system: said as such,
    // not as the system's "File name too long" or a file that is missing.
    const QString unusable = pathProblem(path);
    if (!unusable.isEmpty())
        return unusable;
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QStringLiteral("找不到文件 %1。").arg(path);
        return QStringLiteral("无法读取 %1: %2")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (S_ISREG(info.st_mode))
        return QString();
    QString what = QStringLiteral("一个特殊文件");
    if (S_ISDIR(info.st_mode))
        what = QStringLiteral("一个目录");
    else if (S_ISFIFO(info.st_mode))
        what = QStringLiteral("一个命名管道 (FIFO)");
    else if (S_ISSOCK(info.st_mode))
        what = QStringLiteral("一个套接字");
    else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        what = QStringLiteral("一个设备文件");
    return QStringLiteral("%1 是%2,不是数据库文件。").arg(path, what);
}

namespace {

// Our tables that a server database holds already.
QStringList tablesOfOurs(Engine &db, EngineError *error)
{
    QStringList found;
    Catalog catalog;
    if (!db.readCatalog(&catalog, error))
        return found;
    for (const Catalog::Table &table : std::as_const(catalog.tables)) {
        if (Schema::table(table.name))
            found.append(table.name);
    }
    return found;
}

// The tables of a version, filled, then upgraded to the newest: one path for every database
// made, whatever it is filled with.
bool makeTables(Engine &db, const Fill &fill, int fillVersion, EngineError *failure)
{
    for (const QString &sql : Schema::createStatements(db.dialect(), fillVersion)) {
        if (!db.execute(sql, {}, nullptr, failure))
            return false;
    }
    if (!fill(db, failure))
        return false;
    for (const QString &sql : Schema::referenceStatements(db.dialect(), fillVersion) +
                                  Schema::numberingStatements(db.dialect(), fillVersion)) {
        if (!db.execute(sql, {}, nullptr, failure))
            return false;
    }
    if (!Schema::upgradeSteps(db, fillVersion, Schema::newestVersion(), failure))
        return false;
    // Filled at the newest version, a server gets its own code now that the rows are in;
    // an upgrade from an older one has installed it on the way.
    return db.dialect() != Engine::Dialect::Postgres || fillVersion < Schema::serverRightsVersion ||
           ServerCode::install(db, failure);
}

bool createOnServer(const QString &location, const Fill &fill, int fillVersion, QString *error)
{
    EngineError failure;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &failure);
    if (!db) {
        *error = QStringLiteral("无法连接数据库 %1: %2")
                     .arg(DatabaseLocation::displayed(location), failure.message());
        return false;
    }
    const QStringList taken = tablesOfOurs(*db, &failure);
    if (failure || !taken.isEmpty()) {
        *error = failure ? QStringLiteral("无法读取数据库 %1: %2")
                               .arg(DatabaseLocation::displayed(location), failure.message())
                         : QStringLiteral("数据库 %1 中已有 Tarnwick 的表(%2),不会覆盖。")
                               .arg(DatabaseLocation::displayed(location),
                                    taken.join(QStringLiteral(", ")));
        return false;
    }
    const bool ok = db->execute(QStringLiteral("begin"), {}, nullptr, &failure) &&
                    makeTables(*db, fill, fillVersion, &failure) &&
                    db->execute(QStringLiteral("commit"), {}, nullptr, &failure);
    if (!ok) {
        if (db->inTransaction())
            db->execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
        *error = QStringLiteral("无法写入数据库 %1: %2")
                     .arg(DatabaseLocation::displayed(location),
                          failure ? failure.message() : QStringLiteral("写入失败"));
    }
    return ok;
}

} // namespace

bool checkPages(Engine &db, QString *damage, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("pragma integrity_check"), {}, &rows, error))
        return false;
    const QStringList findings = rows.columnTexts(rows.fieldNames().value(0));
    damage->clear();
    if (findings != QStringList{QStringLiteral("ok")})
        *damage = QStringLiteral("文件已损坏: ") + findings.join(QStringLiteral("; "));
    return true;
}

QString targetProblem(const QString &location)
{
    if (!DatabaseLocation::isServer(location)) {
        const QFileInfo target(location);
        return target.exists() || target.isSymLink()
                   ? QStringLiteral("文件已存在,不会覆盖: %1").arg(location)
                   : QString();
    }
    EngineError failure;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &failure);
    if (!db)
        return QStringLiteral("无法连接数据库 %1: %2")
            .arg(DatabaseLocation::displayed(location), failure.message());
    const QStringList taken = tablesOfOurs(*db, &failure);
    if (failure)
        return QStringLiteral("无法读取数据库 %1: %2")
            .arg(DatabaseLocation::displayed(location), failure.message());
    return taken.isEmpty()
               ? QString()
               : QStringLiteral("数据库 %1 中已有 Tarnwick 的表(%2),不会覆盖。")
                     .arg(DatabaseLocation::displayed(location), taken.join(QStringLiteral(", ")));
}

bool createDatabase(const QString &path, const Fill &fill, QString *error, int fillVersion)
{
    if (DatabaseLocation::isServer(path))
        return createOnServer(path, fill, fillVersion, error);
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        *error = QStringLiteral("文件已存在,不会覆盖: %1").arg(path);
        return false;
    }
    const QString temporary = temporaryName(target);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const int slot = remember(temporaryName);

    EngineError failure;
    {
        std::shared_ptr<SqliteEngine> db =
            SqliteEngine::open(temporary, SqliteEngine::Mode::Create, &failure);
        if (db) {
            const bool ok = db->execute(QStringLiteral("begin"), {}, nullptr, &failure) &&
                            makeTables(*db, fill, fillVersion, &failure) &&
                            db->execute(QStringLiteral("commit"), {}, nullptr, &failure);
            if (ok)
                failure.clear();
            else if (!failure)
                failure = EngineError(1, QStringLiteral("写入失败"));
        }
    }
    QFile::remove(temporary + QStringLiteral("-journal"));

    if (failure) {
        QFile::remove(temporary);
        forget(slot);
        *error = QStringLiteral("无法写入数据库 %1: %2").arg(path, failure.message());
        return false;
    }
    // link() refuses to replace a file that appeared meanwhile, unlike rename().
    if (::link(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        const int code = errno;
        QFile::remove(temporary);
        forget(slot);
        *error = code == EEXIST ? QStringLiteral("文件已存在,不会覆盖: %1").arg(path)
                                : QStringLiteral("无法建立文件 %1: %2")
                                      .arg(path, QString::fromLocal8Bit(std::strerror(code)));
        return false;
    }
    QFile::remove(temporary);
    forget(slot);
    syncDirectory(target.absolutePath());
    return true;
}

bool createDatabase(const QString &path, const QStringList &statements, QString *error)
{
    return createDatabase(
        path,
        [&](Engine &db, EngineError *e) {
            for (const QString &sql : statements) {
                if (!db.execute(sql, {}, nullptr, e))
                    return false;
            }
            return true;
        },
        error);
}

bool addFirstUser(Engine &db, const QString &name, const QString &password, EngineError *error)
{
    return UserAccounts::add(db, name, password, error);
}

bool copyDatabase(const QString &from, const QString &to, QList<int> *rows, QString *error)
{
    EngineError failure;
    std::shared_ptr<Engine> source = openDatabase(from, &failure);
    if (!source) {
        *error = QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                     .arg(DatabaseLocation::displayed(from), failure.message());
        return false;
    }
    int version = 0;
    if (!Schema::storedVersion(*source, &version, &failure)) {
        *error = QStringLiteral("无法读取 %1: %2")
                     .arg(DatabaseLocation::displayed(from), failure.message());
        return false;
    }
    const QList<Schema::Table> &described = Schema::tablesAt(version);
    // Every row as the source keeps it, in the order it keeps them: the first user of a name
    // stays the first, whom the login finds.
    QList<Recordset> tables;
    for (const Schema::Table &table : described) {
        QStringList columns;
        for (const QString &column : table.columnNames())
            columns.append(quoteIdentifier(column));
        Recordset all;
        if (!source->execute(QStringLiteral("select %1 from %2 order by %3")
                                 .arg(columns.join(QStringLiteral(", ")),
                                      quoteIdentifier(table.name), source->rowLocator()),
                             {}, &all, &failure)) {
            *error = QStringLiteral("无法读取 %1: %2")
                         .arg(DatabaseLocation::displayed(from), failure.message());
            return false;
        }
        tables.append(std::move(all));
    }
    source.reset();
    const bool copied = createDatabase(
        to,
        [&](Engine &db, EngineError *e) {
            for (qsizetype t = 0; t < tables.size(); ++t) {
                const Schema::Table &table = described.at(t);
                QStringList columns, marks;
                for (const QString &column : table.columnNames()) {
                    columns.append(quoteIdentifier(column));
                    marks.append(QStringLiteral("?"));
                }
                const QString insert =
                    QStringLiteral("insert into %1 (%2) values (%3)")
                        .arg(quoteIdentifier(table.name), columns.join(QStringLiteral(", ")),
                             marks.join(QStringLiteral(", ")));
                Recordset &all = tables[t];
                for (all.moveFirst(); !all.isEof(); all.moveNext()) {
                    QList<Value> values;
                    for (int c = 0; c < all.fieldCount(); ++c)
                        values.append(all.field(c));
                    if (!db.execute(insert, values, nullptr, e))
                        return false;
                }
            }
            return true;
        },
        error, version);
    if (copied && rows) {
        rows->clear();
        for (const Recordset &all : std::as_const(tables))
            rows->append(all.recordCount());
    }
    return copied;
}

QStringList removeStaleTemporariesIn(const QString &directory, const QString &targetPattern)
{
    return TemporaryFiles::removeStaleIn(directory, targetPattern);
}

QStringList removeStaleTemporaries(const QString &target)
{
    if (DatabaseLocation::isServer(target))
        return {};
    const QFileInfo info(target);
    return removeStaleTemporariesIn(info.absolutePath(),
                                    QRegularExpression::escape(info.fileName()));
}

namespace {

// The signal handler's slot of each temporary file made here that its caller still holds.
QHash<QString, int> &slotOf()
{
    static QHash<QString, int> known;
    return known;
}

int takeSlot(const QString &temporary)
{
    const int slot = slotOf().value(temporary, -1);
    slotOf().remove(temporary);
    return slot;
}

void dropTemporary(const QString &temporary)
{
    QFile::remove(temporary + QStringLiteral("-journal"));
    QFile::remove(temporary);
    forget(takeSlot(temporary));
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Links a finished temporary file into place under the first of the names that is free,
// then removes the temporary name. Returns the name taken.
QString linkUnderFreeName(const QString &temporary, const QStringList &names, QString *error)
{
    const QByteArray from = QFile::encodeName(temporary);
    for (const QString &name : names) {
        if (::link(from.constData(), QFile::encodeName(name).constData()) == 0) {
            dropTemporary(temporary);
            syncDirectory(QFileInfo(name).absolutePath());
            return name;
        }
        if (errno != EEXIST) {
            *error = QStringLiteral("无法建立文件 %1: %2").arg(name, systemError(errno));
            dropTemporary(temporary);
            return QString();
        }
    }
    *error = QStringLiteral("文件已存在,不会覆盖: %1").arg(names.value(0));
    dropTemporary(temporary);
    return QString();
}

} // namespace

unsigned permissionsOf(const QString &path, unsigned otherwise)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777)
                                                                   : otherwise;
}

bool makeFolder(const QString &path, QString *error)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    for (QFileInfo at(absolute); !at.exists() && !at.isSymLink();
         at = QFileInfo(at.absolutePath())) {
        missing.prepend(at.absoluteFilePath());
        if (at.absoluteFilePath() == at.absolutePath())
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            *error = QStringLiteral("无法建立文件夹 %1: %2").arg(folder, systemError(errno));
            return false;
        }
    }
    if (!QFileInfo(absolute).isDir()) {
        *error = QStringLiteral("%1 不是文件夹。").arg(absolute);
        return false;
    }
    return true;
}

QString copyBeside(SqliteEngine &source, const QString &target, QString *error,
                   unsigned permissions, EngineError *engineError)
{
    const QString temporary = temporaryName(QFileInfo(target));
    const int slot = remember(QFile::encodeName(temporary));
    slotOf().insert(temporary, slot);
    EngineError failure;
    bool ok = source.backupTo(temporary, &failure);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (ok && ::chmod(QFile::encodeName(temporary).constData(), permissions) != 0) {
        failure = EngineError(14, systemError(errno), EngineError::Kind::CantOpen); // CANTOPEN
        ok = false;
    }
    if (engineError)
        *engineError = ok ? EngineError() : failure;
    if (!ok) {
        dropTemporary(temporary);
        *error = failure.message();
        return QString();
    }
    return temporary;
}

QString copyDatabaseFile(SqliteEngine &source, const QStringList &names, QString *error,
                         unsigned permissions)
{
    if (names.isEmpty())
        return QString();
    const QString temporary = copyBeside(source, names.first(), error, permissions);
    if (temporary.isEmpty()) {
        *error = QStringLiteral("无法把数据库复制到 %1: %2")
                     .arg(QFileInfo(names.first()).absolutePath(), *error);
        return QString();
    }
    return linkUnderFreeName(temporary, names, error);
}

QString copyFileBytes(const QString &from, const QStringList &names, QString *error)
{
    if (names.isEmpty())
        return QString();
    const QString temporary = temporaryName(QFileInfo(names.first()));
    slotOf().insert(temporary, remember(QFile::encodeName(temporary)));
    QFile source(from);
    if (!source.copy(temporary)) {
        *error = QStringLiteral("无法复制 %1: %2").arg(from, source.errorString());
        dropTemporary(temporary);
        return QString();
    }
    ::chmod(QFile::encodeName(temporary).constData(), permissionsOf(from));
    QFile copy(temporary);
    if (copy.open(QIODevice::ReadWrite)) {
        ::fsync(copy.handle());
        copy.close();
    }
    return linkUnderFreeName(temporary, names, error);
}

bool moveIntoPlace(const QString &temporary, const QString &target, QString *error)
{
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) !=
        0) {
        *error = QStringLiteral("无法把 %1 换成新的文件: %2").arg(target, systemError(errno));
        dropTemporary(temporary);
        return false;
    }
    forget(takeSlot(temporary));
    syncDirectory(QFileInfo(target).absolutePath());
    return true;
}

void discardTemporary(const QString &temporary)
{
    dropTemporary(temporary);
}

void removeTemporariesNow()
{
    for (Pending::Slot &slot : pending.held) {
        if (!slot.active)
            continue;
        ::unlink(slot.journal.data());
        ::unlink(slot.file.data());
    }
}
