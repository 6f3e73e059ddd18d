/*
 * Makes, copies and checks databases so that a file gets its final name only once it is complete.
 * A new file is written under a temporary name beside its target, then linked into place, which
 * refuses a name in use, or renamed over the file it replaces. Meanwhile its name stands in
 * pending, from which a signal handler can remove it. The name copyBeside returns belongs to its
 * caller, who must end with moveIntoPlace or discardTemporary, as these free the slot. A server
 * database has no temporary: it is filled in one transaction instead.
 */
#include "data/files/DatabaseFile.h"

#include "data/base/PathCheck.h"
#include "data/engine/Recordset.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/DirectorySync.h"
#include "data/files/OpenDatabase.h"
#include "data/files/TemporaryFiles.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"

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
        // The type C and C++ let a signal handler read while the interrupted code may be writing
        // it.
        volatile sig_atomic_t active = 0;
    };
    std::array<Slot, 2> held;
};
Pending pending;

// The slot that now holds the file, or -1 when none is free.
int remember(const QByteArray &file)
{
    const QByteArray journal = file + "-journal";
    // The journal's name is the longer one, so if it fits with its closing zero, both do: 4095
    // bytes at most. A longer path gets no slot; the file is still made, but the signal handler
    // does not know of it.
    if (size_t(journal.size()) >= Pending::size)
        return -1;
    for (int i = 0; i < int(pending.held.size()); ++i) {
        Pending::Slot &slot = pending.held[size_t(i)];
        if (slot.active)
            continue;
        // The one byte more is the closing zero, which unlink() needs to find the end of the name.
        std::memcpy(slot.file.data(), file.constData(), size_t(file.size()) + 1);
        std::memcpy(slot.journal.data(), journal.constData(), size_t(journal.size()) + 1);
        // Set after both names are copied: a handler that comes in between finds the slot inactive
        // and skips it.
        slot.active = 1;
        return i;
    }
    return -1;
}

// Takes the -1 of remember() as well, so callers pass on what they got without a test. Frees the
// slot only; the file is the caller's to remove or keep.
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
    // Neither begins nor commits: both callers do that around it. A false return leaves the
    // half-made tables to them; the server path rolls back, the file path deletes the file.
    for (const QString &sql : Schema::createStatements(db.dialect(), fillVersion)) {
        if (!db.execute(sql, {}, nullptr, failure))
            return false;
    }
    if (!fill(db, failure))
        return false;
    // What a fill of today's tables wrote of a room by its number only refers to its room; an
    // older fill gets the same from its upgrade.
    if (fillVersion >= Schema::roomIdentityVersion && !Schema::linkRoomsByNumber(db, failure))
        return false;
    // These run only once the rows are in, so the fill works on tables without what they add.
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
           ServerCode::install(db, Schema::newestVersion(), failure);
}

// Whether a server database holds none of our tables, on an open connection.
Outcome noTablesOfOurs(Engine &db, const QString &location)
{
    EngineError failure;
    const QStringList taken = tablesOfOurs(db, &failure);
    // Tested before the list, because tablesOfOurs() returns an empty list on failure too: a
    // catalog that could not be read would otherwise pass as a free database.
    if (failure)
        return Outcome::failedBecause(
            QStringLiteral("无法读取数据库 %1: %2")
                .arg(DatabaseLocation::displayed(location), failure.message()),
            QString());
    if (!taken.isEmpty())
        return Outcome::of(
            Outcome::Kind::Taken,
            QStringLiteral("数据库 %1 中已有 Tarnwick 的表(%2),不会覆盖。")
                .arg(DatabaseLocation::displayed(location), taken.join(QStringLiteral(", "))));
    return Outcome::done();
}

Outcome notConnected(const QString &location, const EngineError &failure)
{
    return Outcome::failed(QStringLiteral("无法连接数据库 %1: %2")
                               .arg(DatabaseLocation::displayed(location), failure.message()));
}

Outcome createOnServer(const QString &location, const Fill &fill, int fillVersion)
{
    EngineError failure;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &failure);
    if (!db)
        return notConnected(location, failure);
    if (const Outcome free = noTablesOfOurs(*db, location); !free)
        return free;
    // The chain stops at the first failure, so the commit is reached only when every table is made
    // and filled.
    const bool ok = db->execute(QStringLiteral("begin"), {}, nullptr, &failure) &&
                    makeTables(*db, fill, fillVersion, &failure) &&
                    db->execute(QStringLiteral("commit"), {}, nullptr, &failure);
    if (ok)
        return Outcome::done();
    // The failure may have been the begin itself, with nothing to roll back. The rollback gets no
    // error to fill in, so failure still holds the first cause.
    if (db->inTransaction())
        db->execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
    return Outcome::failed(QStringLiteral("无法写入数据库 %1: %2")
                               .arg(DatabaseLocation::displayed(location),
                                    failure ? failure.message() : QStringLiteral("写入失败")));
}

} // namespace

Outcome checkPages(Engine &db)
{
    Recordset rows;
    EngineError error;
    if (!db.execute(QStringLiteral("pragma integrity_check"), {}, &rows, &error))
        return Outcome::failed(error.message(), error);
    // SQLite answers with the single row "ok" for a sound file and with a row for each problem
    // otherwise. Comparing with exactly that one-item list also rejects an empty answer.
    const QStringList findings = rows.columnTexts(rows.fieldNames().value(0));
    if (findings != QStringList{QStringLiteral("ok")})
        return Outcome::of(Outcome::Kind::Invalid,
                           QStringLiteral("文件已损坏: ") + findings.join(QStringLiteral("; ")));
    return Outcome::done();
}

Outcome freeTarget(const QString &location)
{
    if (!DatabaseLocation::isServer(location)) {
        const QFileInfo target(location);
        // exists() follows a symbolic link and says no when its target is gone, so the link is
        // asked for separately: its name is taken all the same. The answer holds for this moment
        // only; for a file, the link() in createDatabase decides.
        return target.exists() || target.isSymLink()
                   ? Outcome::of(Outcome::Kind::Taken,
                                 QStringLiteral("文件已存在,不会覆盖: %1").arg(location))
                   : Outcome::done();
    }
    EngineError failure;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &failure);
    if (!db)
        return notConnected(location, failure);
    return noTablesOfOurs(*db, location);
}

Outcome createDatabase(const QString &path, const Fill &fill, int fillVersion)
{
    if (DatabaseLocation::isServer(path))
        return createOnServer(path, fill, fillVersion);
    // Spares filling a whole database for a name that is already taken.
    if (const Outcome free = freeTarget(path); !free)
        return free;
    const QFileInfo target(path);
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
            // From here on failure alone says how it went: emptied on success, and given a text
            // when a fill returned false without naming a cause.
            if (ok)
                failure.clear();
            else if (!failure)
                failure = EngineError(1, QStringLiteral("写入失败"));
        }
    }
    // The block above has let go of the engine before its files are removed or linked.
    QFile::remove(temporary + QStringLiteral("-journal"));

    if (failure) {
        QFile::remove(temporary);
        forget(slot);
        return Outcome::failed(
            QStringLiteral("无法写入数据库 %1: %2").arg(path, failure.message()));
    }
    // link() refuses to replace a file that appeared meanwhile, unlike rename().
    if (::link(temporaryName.constData(), QFile::encodeName(path).constData()) != 0) {
        // Kept at once, since removing the temporary file may change errno.
        const int code = errno;
        QFile::remove(temporary);
        forget(slot);
        return code == EEXIST
                   ? Outcome::of(Outcome::Kind::Taken,
                                 QStringLiteral("文件已存在,不会覆盖: %1").arg(path))
                   : Outcome::failed(QStringLiteral("无法建立文件 %1: %2")
                                         .arg(path, QString::fromLocal8Bit(std::strerror(code))));
    }
    // The file has two names now; removing the temporary one leaves it under its own. The slot is
    // freed afterwards, so a signal in between still finds the name, and unlinking one already
    // gone does nothing.
    QFile::remove(temporary);
    forget(slot);
    syncDirectory(target.absolutePath());
    return Outcome::done();
}

Outcome createDatabase(const QString &path, const QStringList &statements)
{
    // The statements run as the fill, inside the transaction that makes the tables: if one fails,
    // no database is left. Capturing by reference is enough, as the fill is called before
    // createDatabase returns.
    return createDatabase(path, [&](Engine &db, EngineError *e) {
        for (const QString &sql : statements) {
            if (!db.execute(sql, {}, nullptr, e))
                return false;
        }
        return true;
    });
}

// Reads every table into memory, then makes the target at the source's version, and makeTables
// brings it to the newest from there. The value holds the number of rows of each table, in the
// order of Schema::tablesAt for the source's version.
Fallible<QList<int>> copyDatabase(const QString &from, const QString &to)
{
    EngineError failure;
    std::shared_ptr<Engine> source = openDatabase(from, &failure);
    if (!source)
        return Outcome::failed(QStringLiteral("%1 不是可用的 Tarnwick 数据库: %2")
                                   .arg(DatabaseLocation::displayed(from), failure.message()));
    // Holds failure by reference, so it reports whatever the latest call left there.
    const auto unreadable = [&] {
        return Outcome::failed(QStringLiteral("无法读取 %1: %2")
                                   .arg(DatabaseLocation::displayed(from), failure.message()));
    };
    int version = 0;
    if (!Schema::storedVersion(*source, &version, &failure))
        return unreadable();
    // The tables as the source's version has them: the newest description could name columns an
    // older source lacks.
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
                             {}, &all, &failure))
            return unreadable();
        tables.append(std::move(all));
    }
    // All rows are in memory, so the source need not stay open while the target is written.
    source.reset();
    const Outcome copied = createDatabase(
        to,
        [&](Engine &db, EngineError *e) {
            // tables and described run in step: one recordset was appended for each described
            // table, so index t means the same table in both.
            for (qsizetype t = 0; t < tables.size(); ++t) {
                const Schema::Table &table = described.at(t);
                QStringList columns, marks;
                // The same column order as in the select above, so field c of a row is bound to
                // the mark of its own column.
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
        version);
    if (!copied)
        return copied;
    // Counts what was read, which is also what was written: a single failed insert would have
    // ended the copy before this.
    QList<int> rows;
    for (const Recordset &all : std::as_const(tables))
        rows.append(all.recordCount());
    return rows;
}

QStringList removeStaleTemporariesIn(const QString &directory, const QString &targetPattern)
{
    return TemporaryFiles::removeStaleIn(directory, targetPattern);
}

QStringList removeStaleTemporaries(const QString &target)
{
    // A server location names no folder to look in.
    if (DatabaseLocation::isServer(target))
        return {};
    const QFileInfo info(target);
    // The second argument is a regular expression, so a plain file name is escaped: "db.mdb"
    // becomes "db\.mdb", whose dot no longer matches any character.
    return removeStaleTemporariesIn(info.absolutePath(),
                                    QRegularExpression::escape(info.fileName()));
}

namespace {

// The signal handler's slot of each temporary file made here that its caller still holds.
QHash<QString, int> &slotOf()
{
    // Used by ordinary code only. The signal handler reads the fixed buffers in pending and never
    // this map, which allocates.
    static QHash<QString, int> known;
    return known;
}

int takeSlot(const QString &temporary)
{
    // An unknown name gives -1, which forget() ignores, so dropping the same file twice does no
    // harm.
    const int slot = slotOf().value(temporary, -1);
    slotOf().remove(temporary);
    return slot;
}

void dropTemporary(const QString &temporary)
{
    // Files first, slot last: a signal in between still finds the names to remove.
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
Fallible<QString> linkUnderFreeName(const QString &temporary, const QStringList &names)
{
    const QByteArray from = QFile::encodeName(temporary);
    for (const QString &name : names) {
        // link() tests the name and takes it in one step, so two programs making a backup in the
        // same second cannot get the same one: the second meets EEXIST and goes on to the name
        // ending in "-2".
        if (::link(from.constData(), QFile::encodeName(name).constData()) == 0) {
            dropTemporary(temporary);
            syncDirectory(QFileInfo(name).absolutePath());
            return name;
        }
        // Only a taken name is a reason to try the next; another error, such as a folder that may
        // not be written, ends the search. The text is made before dropTemporary(), whose calls
        // may change errno.
        if (errno != EEXIST) {
            const QString why = QStringLiteral("无法建立文件 %1: %2").arg(name, systemError(errno));
            dropTemporary(temporary);
            return Outcome::failed(why);
        }
    }
    // Every name was taken. The message names the first, the plain one.
    dropTemporary(temporary);
    return Outcome::of(Outcome::Kind::Taken,
                       QStringLiteral("文件已存在,不会覆盖: %1").arg(names.value(0)));
}

} // namespace

unsigned permissionsOf(const QString &path, unsigned otherwise)
{
    struct stat info = {};
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky:
    // 0100644 becomes 0644. stat() follows a symbolic link, so the bits are those of the file it
    // points to.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 07777)
                                                                   : otherwise;
}

Outcome makeFolder(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    // Climbs to the nearest ancestor that exists, noting the missing ones outermost first: with
    // only /a there, /a/b/c gives /a/b, then /a/b/c, the order mkdir needs. A dangling symbolic
    // link also ends the climb, as its name is in use.
    for (QFileInfo at(absolute); !at.exists() && !at.isSymLink();
         at = QFileInfo(at.absolutePath())) {
        missing.prepend(at.absoluteFilePath());
        // The root is its own parent; without this the climb would not end there.
        if (at.absoluteFilePath() == at.absolutePath())
            break;
    }
    for (const QString &folder : std::as_const(missing)) {
        // EEXIST is no failure here: another program may have made the folder since the climb.
        // Whether it really is a folder is asked below.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return Outcome::failed(
                QStringLiteral("无法建立文件夹 %1: %2").arg(folder, systemError(errno)));
    }
    // Also catches a path that names a file or a dangling link: nothing was missing then, and the
    // loop above made nothing.
    if (!QFileInfo(absolute).isDir())
        return Outcome::of(Outcome::Kind::Invalid, QStringLiteral("%1 不是文件夹。").arg(absolute));
    return Outcome::done();
}

Fallible<QString> copyBeside(SqliteEngine &source, const QString &target, unsigned permissions)
{
    // Beside the target, because link() and rename() work only within one file system.
    const QString temporary = temporaryName(QFileInfo(target));
    const int slot = remember(QFile::encodeName(temporary));
    // Success leaves the entry in place: the file stays known to the signal handler until the
    // caller moves or discards it.
    slotOf().insert(temporary, slot);
    EngineError failure;
    bool ok = source.backupTo(temporary, &failure);
    QFile::remove(temporary + QStringLiteral("-journal"));
    // Comes after the backup, so that permissions without write access, such as 0444, do not stand
    // in the way of filling the file.
    if (ok && ::chmod(QFile::encodeName(temporary).constData(), permissions) != 0) {
        failure = EngineError(14, systemError(errno), EngineError::Kind::CantOpen); // CANTOPEN
        ok = false;
    }
    if (!ok) {
        dropTemporary(temporary);
        // The error goes along with the text: a restore asks SqliteEngine::isWriteFailure() of it
        // to tell a folder that takes no file from a backup that cannot be read.
        return Outcome::failed(failure.message(), failure);
    }
    return temporary;
}

Fallible<QString> copyDatabaseFile(SqliteEngine &source, const QStringList &names,
                                   unsigned permissions)
{
    if (names.isEmpty())
        return QString();
    // The first name stands for the folder of them all, so the names have to lie in one file
    // system, as those of one backup folder do.
    const Fallible<QString> temporary = copyBeside(source, names.first(), permissions);
    if (!temporary)
        return Outcome::failed(
            QStringLiteral("无法把数据库复制到 %1: %2")
                .arg(QFileInfo(names.first()).absolutePath(), temporary.outcome.text),
            temporary.outcome.error);
    // Removes the temporary file whether it finds a name or not, so nothing is left to clean up
    // here.
    return linkUnderFreeName(*temporary, names);
}

Fallible<QString> copyFileBytes(const QString &from, const QStringList &names)
{
    // With no name to take nothing is copied and the path comes back empty, which a restore tests
    // for besides the outcome.
    if (names.isEmpty())
        return QString();
    const QString temporary = temporaryName(QFileInfo(names.first()));
    slotOf().insert(temporary, remember(QFile::encodeName(temporary)));
    QFile source(from);
    // Copies bytes without SQLite, so it also works for a damaged file that no engine can open.
    if (!source.copy(temporary)) {
        const QString why = QStringLiteral("无法复制 %1: %2").arg(from, source.errorString());
        dropTemporary(temporary);
        return Outcome::failed(why);
    }
    ::chmod(QFile::encodeName(temporary).constData(), permissionsOf(from));
    // Opened again only for a descriptor to give fsync(), which asks for the bytes to reach the
    // disk before the file gets its final name.
    QFile copy(temporary);
    if (copy.open(QIODevice::ReadWrite)) {
        ::fsync(copy.handle());
        copy.close();
    }
    return linkUnderFreeName(temporary, names);
}

Outcome moveIntoPlace(const QString &temporary, const QString &target)
{
    // rename() replaces the target in one step: other programs find the old file or the new one
    // under the name, never a part. It replaces a symbolic link itself, not the file behind it, so
    // a restore follows links before it calls this. On failure the target stays as it was.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) !=
        0) {
        const QString why =
            QStringLiteral("无法把 %1 换成新的文件: %2").arg(target, systemError(errno));
        dropTemporary(temporary);
        return Outcome::failed(why);
    }
    // The temporary name went with the rename, so only its slot is left to free.
    forget(takeSlot(temporary));
    syncDirectory(QFileInfo(target).absolutePath());
    return Outcome::done();
}

void discardTemporary(const QString &temporary)
{
    // For a caller that holds a copy from copyBeside() and decides against it; the name is no
    // longer valid afterwards.
    dropTemporary(temporary);
}

void removeTemporariesNow()
{
    // Keeps to fixed buffers and unlink(), which POSIX allows in a signal handler; Qt calls or
    // allocation here could deadlock on a lock the interrupted code holds. The results are
    // ignored, as there is often no journal to remove.
    for (Pending::Slot &slot : pending.held) {
        if (!slot.active)
            continue;
        ::unlink(slot.journal.data());
        ::unlink(slot.file.data());
    }
}
