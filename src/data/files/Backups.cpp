#include "data/files/Backups.h"

#include "data/base/Clock.h"
#include "data/base/PathCheck.h"
#include "data/engine/Recordset.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/OpenDatabase.h"
#include "data/schema/SchemaUpgrade.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace Backups {

namespace {

constexpr int newestKept = 20;
constexpr int daysKept = 30;
// Backups made within one second get a number after the time.
constexpr int sameSecond = 99;

const QString stampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

struct Naming
{
    QString base, suffix;

    explicit Naming(const QString &database)
    {
        const QFileInfo file(database);
        base = file.completeBaseName();
        suffix = file.suffix().isEmpty() ? QStringLiteral("mdb") : file.suffix();
    }
    QString name(const QString &stamp, int number) const
    {
        return QStringLiteral("%1-%2.%3")
            .arg(base, number > 1 ? stamp + QStringLiteral("-%1").arg(number) : stamp, suffix);
    }
    // Captures the moment and the number.
    QString pattern() const
    {
        return QStringLiteral("%1-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?\\.%2")
            .arg(QRegularExpression::escape(base), QRegularExpression::escape(suffix));
    }
};

// The names a backup made now may take, the plain one first.
QStringList namesFor(const QString &database, const QString &folder)
{
    const Naming naming(database);
    const QString stamp = Clock::now().toString(stampFormat);
    QStringList names;
    for (int number = 1; number <= sameSecond; ++number)
        names.append(folder + QLatin1Char('/') + naming.name(stamp, number));
    return names;
}

// The folder, made if need be (for its owner only).
Outcome ensureFolder(const QString &folder)
{
    const Outcome made = makeFolder(folder);
    if (made)
        return made;
    return Outcome::failed(
        QFileInfo(folder).exists()
            ? QStringLiteral("%1 不是文件夹,无法在其中保存备份。").arg(folder)
            : QStringLiteral("无法建立备份文件夹 %1。(%2)").arg(folder, made.text));
}

std::shared_ptr<SqliteEngine> openSource(const QString &database, Check check, QString *error)
{
    EngineError failure;
    std::shared_ptr<SqliteEngine> source;
    if (check == Check::Validate) {
        source = std::dynamic_pointer_cast<SqliteEngine>(openDatabase(database, &failure));
    } else {
        source = SqliteEngine::open(database, SqliteEngine::Mode::ReadWrite, &failure);
        if (source)
            source->setLockTimeout(Engine::lockTimeoutSeconds);
    }
    if (!source)
        *error = QStringLiteral("无法读取数据库 %1: %2").arg(database, failure.message());
    return source;
}

void prune(const QString &database)
{
    const QList<Backup> all = list(database);
    QList<QDateTime> made;
    for (const Backup &backup : all)
        made.append(backup.made);
    const QList<bool> keep = retained(made, Clock::now());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!keep.at(i))
            QFile::remove(all.at(i).path);
    }
}

// A backup of an open source into the folder, under the first free name of this moment.
Fallible<Made> backUp(const QString &database, SqliteEngine &source, const QString &folder)
{
    if (const Outcome ready = ensureFolder(folder); !ready)
        return ready;
    Made made;
    made.staleRemoved = removeStaleTemporariesIn(folder, Naming(database).pattern());
    // A backup may be read by whoever may read its database.
    const Fallible<QString> copied =
        copyDatabaseFile(source, namesFor(database, folder), permissionsOf(database));
    made.path = *copied;
    return {copied.outcome, made};
}

// The file a path names, through any symbolic links.
QString followingLinks(const QString &path)
{
    QString at = path;
    for (int hops = 0; hops < 40 && QFileInfo(at).isSymLink(); ++hops)
        at = QFileInfo(at).symLinkTarget();
    return at;
}

} // namespace

QString folderOf(const QString &database)
{
    return QFileInfo(database).absolutePath() + QStringLiteral("/backups");
}

QList<Backup> list(const QString &database)
{
    const Naming naming(database);
    const QRegularExpression pattern(QStringLiteral("^%1$").arg(naming.pattern()));
    struct Found
    {
        Backup backup;
        int number;
    };
    QList<Found> found;
    const QDir folder(folderOf(database));
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (!match.hasMatch())
            continue;
        const QDateTime made = QDateTime::fromString(match.captured(1), stampFormat);
        if (!made.isValid())
            continue;
        const int number = match.captured(2).isEmpty() ? 1 : match.captured(2).toInt();
        found.append({{folder.filePath(name), made}, number});
    }
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.backup.made != b.backup.made ? a.backup.made > b.backup.made : a.number > b.number;
    });
    QList<Backup> backups;
    for (const Found &f : std::as_const(found))
        backups.append(f.backup);
    return backups;
}

QList<bool> retained(const QList<QDateTime> &made, const QDateTime &now)
{
    QList<bool> keep(made.size(), false);
    QList<qsizetype> order(made.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return made.at(a) > made.at(b); });
    for (qsizetype i = 0; i < order.size() && i < newestKept; ++i)
        keep[order.at(i)] = true;
    // Walking from the oldest, the first backup met of each recent day is that day's.
    const QDate firstDay = now.date().addDays(-(daysKept - 1));
    QDate lastDay;
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        const QDate day = made.at(*it).date();
        if (day < firstDay || day > now.date() || day == lastDay)
            continue;
        keep[*it] = true;
        lastDay = day;
    }
    return keep;
}

Fallible<Made> make(const QString &database, Check check)
{
    if (DatabaseLocation::isServer(database))
        return Outcome::failed(serverAdvice(database));
    QString error;
    std::shared_ptr<SqliteEngine> source = openSource(database, check, &error);
    if (!source)
        return Outcome::failed(error);
    const Fallible<Made> made = backUp(database, *source, folderOf(database));
    source.reset();
    if (made)
        prune(database);
    return made;
}

Fallible<QString> beforeUpgrade(const QString &database)
{
    const Fallible<Made> made = make(database, Check::AsOpened);
    return {made.outcome, made->path};
}

Fallible<Made> makeInto(const QString &database, const QString &folder)
{
    if (DatabaseLocation::isServer(database))
        return Outcome::failed(serverAdvice(database));
    QString error;
    std::shared_ptr<SqliteEngine> source = openSource(database, Check::Validate, &error);
    if (!source)
        return Outcome::failed(error);
    return backUp(database, *source, folder);
}

Fallible<Made> makeDaily(const QString &database)
{
    if (DatabaseLocation::isServer(database))
        return Made();
    const QDate today = Clock::today();
    for (const Backup &backup : list(database)) {
        if (backup.made.date() == today)
            return Made();
    }
    return make(database);
}

Fallible<Restored> restore(const QString &backup, const QString &given, const Stamp &stamp)
{
    Restored restored;
    // Why nothing was restored, with what was done meanwhile.
    const auto refused = [&restored](const QString &why) {
        return Fallible<Restored>(Outcome::failed(why), restored);
    };
    if (DatabaseLocation::isServer(backup) || DatabaseLocation::isServer(given))
        return refused(serverAdvice(DatabaseLocation::isServer(given) ? given : backup));
    const Outcome source = usableFile(backup);
    if (!source)
        return refused(source.text);
    // A database reached through a symbolic link is restored into the file the link points
    // to, the link staying as it is; its backups are where the program keeps them.
    const QString database = followingLinks(given);
    // What a restore that was killed left beside the database.
    restored.staleRemoved = removeStaleTemporaries(database);
    const bool replacing = QFileInfo::exists(database) || QFileInfo(database).isSymLink();
    struct stat replaced = {};
    if (replacing) {
        if (const Outcome target = usableFile(database); !target)
            return refused(target.text);
        ::stat(QFile::encodeName(database).constData(), &replaced);
    }
    // The copy goes beside the database, so the folder must take a new file.
    const QString folder = QFileInfo(database).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return refused(QStringLiteral("无法在数据库所在的文件夹 %1 中写入(%2),没有恢复。")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));

    // The backup as it will be put in place: copied beside the database, and that copy
    // checked, so that what is checked is exactly what replaces the database. It gets the
    // replaced file's permissions and, where the system lets us, its owner.
    QString temporary;
    {
        EngineError failure;
        std::shared_ptr<SqliteEngine> source =
            SqliteEngine::open(backup, SqliteEngine::Mode::ReadOnly, &failure);
        if (!source)
            return refused(QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                               .arg(backup, failure.message()));
        const Fallible<QString> copied = copyBeside(
            *source, database, replacing ? unsigned(replaced.st_mode & 07777) : ownerOnly);
        if (!copied)
            return refused(SqliteEngine::isWriteFailure(copied.outcome.error)
                               ? QStringLiteral("无法在文件夹 %1 中建立恢复用的副本,没有恢复: %2")
                                     .arg(folder, copied.outcome.text)
                               : QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                                     .arg(backup, copied.outcome.text));
        temporary = *copied;
        if (replacing && (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid())) {
            // Only root may give a file to another user: otherwise it stays ours, with the
            // replaced file's permissions.
            const int owned =
                ::chown(QFile::encodeName(temporary).constData(), replaced.st_uid, replaced.st_gid);
            Q_UNUSED(owned);
        }
    }
    {
        EngineError failure;
        QString why;
        std::shared_ptr<Engine> copy = openDatabase(temporary, &failure);
        bool sound = false;
        if (copy) {
            const Outcome pages = checkPages(*copy);
            sound = bool(pages);
            why = pages.text;
        } else {
            why = failure.message();
        }
        // A backup of an older version comes back upgraded; the backup itself stays as it is.
        if (sound) {
            const Fallible<SchemaUpgrade::Upgrade> upgrade = SchemaUpgrade::toNewest(*copy);
            if (!upgrade) {
                sound = false;
                why = upgrade.outcome.text;
                failure.kind = EngineError::Kind::Version;
            }
        }
        // The restored database says who put it back, and from which backup.
        if (sound && stamp && !stamp(*copy, &failure)) {
            sound = false;
            why = failure.message();
        }
        copy.reset();
        if (!sound) {
            discardTemporary(temporary);
            return refused(failure.kind == EngineError::Kind::Version
                               ? QStringLiteral("备份 %1 没有恢复: %2").arg(backup, why)
                               : QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                                     .arg(backup, why));
        }
    }

    // The database it replaces, kept as a backup first. Its write lock, held until the
    // replacement is in place, keeps any other program from changing it in between (and
    // rolls back a change that was interrupted, whose journal must not outlive the file).
    std::shared_ptr<SqliteEngine> current;
    if (replacing) {
        EngineError failure;
        current = SqliteEngine::open(database, SqliteEngine::Mode::ReadWrite, &failure);
        if (current) {
            current->setLockTimeout(Engine::lockTimeoutSeconds);
            if (!current->execute(QStringLiteral("begin immediate"), {}, nullptr, &failure)) {
                current.reset();
                if (failure.kind == EngineError::Kind::Busy) {
                    discardTemporary(temporary);
                    return refused(QStringLiteral("数据库 %1 正被其他程序修改,没有恢复: %2")
                                       .arg(database, failure.message()));
                }
            }
        }
        // A log of changes beside it belongs to the file it replaces: another program has it
        // open in write-ahead mode.
        if (QFileInfo::exists(database + QStringLiteral("-wal"))) {
            discardTemporary(temporary);
            return refused(QStringLiteral("数据库 %1 正被其他程序使用(有 %1-wal),没有恢复。"
                                          "请先关闭使用它的程序。")
                               .arg(database));
        }
        Fallible<Made> kept;
        if (current) {
            std::shared_ptr<SqliteEngine> reader =
                SqliteEngine::open(database, SqliteEngine::Mode::ReadWrite, &failure);
            if (reader) {
                reader->setLockTimeout(Engine::lockTimeoutSeconds);
                kept = backUp(given, *reader, folderOf(given));
            } else {
                kept = Outcome::failed(failure.message());
            }
        } else {
            // No database SQLite can read (a damaged file): its bytes are kept as they are.
            const QString backups = folderOf(given);
            kept.outcome = ensureFolder(backups);
            if (kept) {
                const Fallible<QString> copied = copyFileBytes(database, namesFor(given, backups));
                kept.outcome = copied.outcome;
                kept->path = *copied;
            }
        }
        restored.staleRemoved += kept->staleRemoved;
        if (!kept || kept->path.isEmpty()) {
            discardTemporary(temporary);
            return refused(QStringLiteral("无法保留现在的数据库 %1,没有恢复: %2")
                               .arg(database, kept.outcome.text));
        }
        restored.kept = kept->path;
    }
    const Outcome moved = moveIntoPlace(temporary, database);
    if (current)
        current->execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
    current.reset();
    if (!moved)
        return refused(moved.text);
    prune(given);
    return restored;
}

int studentsIn(const QString &backup)
{
    EngineError failure;
    std::shared_ptr<SqliteEngine> db =
        SqliteEngine::open(backup, SqliteEngine::Mode::ReadOnly, &failure);
    Recordset rows;
    if (!db || !db->execute(QStringLiteral("select count(*) from 学生信息"), {}, &rows, &failure))
        return -1;
    return int(rows.field(0).toInt());
}

QString serverAdvice(const QString &location)
{
    const QString shown = DatabaseLocation::displayed(location);
    return QStringLiteral("%1 是 PostgreSQL 服务器上的数据库:Tarnwick 只备份数据库文件,服务器上的"
                          "数据库请用 PostgreSQL 自己的工具备份和恢复:\n"
                          "  备份 / back up:  pg_dump --format=custom --file=tarnwick.dump '%1'\n"
                          "  恢复 / restore:  pg_restore --clean --if-exists --dbname='%1' "
                          "tarnwick.dump")
        .arg(shown);
}

} // namespace Backups
