#include "data/files/Backups.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/engine/Recordset.h"
#include "data/engine/SqliteEngine.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/store/Connection.h"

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
    const QString stamp = QDateTime::currentDateTime().toString(stampFormat);
    QStringList names;
    for (int number = 1; number <= sameSecond; ++number)
        names.append(folder + QLatin1Char('/') + naming.name(stamp, number));
    return names;
}

// The folder, made if need be (for its owner only); false, with error, when it cannot be.
bool ensureFolder(const QString &folder, QString *error)
{
    QString why;
    if (makeFolder(folder, &why))
        return true;
    *error = QFileInfo(folder).exists()
                 ? QStringLiteral("%1 不是文件夹,无法在其中保存备份。").arg(folder)
                 : QStringLiteral("无法建立备份文件夹 %1。(%2)").arg(folder, why);
    return false;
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
            source->setLockTimeout(Connection::lockTimeoutSeconds);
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
    const QList<bool> keep = retained(made, QDateTime::currentDateTime());
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (!keep.at(i))
            QFile::remove(all.at(i).path);
    }
}

// A backup of an open source into the folder, under the first free name of this moment.
Result backUp(const QString &database, SqliteEngine &source, const QString &folder)
{
    Result result;
    if (!ensureFolder(folder, &result.error))
        return result;
    result.staleRemoved = removeStaleTemporariesIn(folder, Naming(database).pattern());
    // A backup may be read by whoever may read its database.
    result.path = copyDatabaseFile(source, namesFor(database, folder), &result.error,
                                   permissionsOf(database));
    return result;
}

// The file a path names, through any symbolic links.
QString followingLinks(const QString &path)
{
    QString at = path;
    for (int hops = 0; hops < 40 && QFileInfo(at).isSymLink(); ++hops)
        at = QFileInfo(at).symLinkTarget();
    return at;
}

bool integritySound(Engine &db, QString *why)
{
    EngineError error;
    if (!checkPages(db, why, &error)) {
        *why = error.message();
        return false;
    }
    return why->isEmpty();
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

Result make(const QString &database, Check check)
{
    Result result;
    if (DatabaseLocation::isServer(database)) {
        result.error = serverAdvice(database);
        return result;
    }
    std::shared_ptr<SqliteEngine> source = openSource(database, check, &result.error);
    if (!source)
        return result;
    result = backUp(database, *source, folderOf(database));
    source.reset();
    if (result.ok())
        prune(database);
    return result;
}

Result makeInto(const QString &database, const QString &folder)
{
    Result result;
    if (DatabaseLocation::isServer(database)) {
        result.error = serverAdvice(database);
        return result;
    }
    std::shared_ptr<SqliteEngine> source = openSource(database, Check::Validate, &result.error);
    if (!source)
        return result;
    return backUp(database, *source, folder);
}

Result makeDaily(const QString &database)
{
    if (DatabaseLocation::isServer(database))
        return {};
    const QDate today = QDate::currentDate();
    for (const Backup &backup : list(database)) {
        if (backup.made.date() == today)
            return {};
    }
    return make(database);
}

Restored restore(const QString &backup, const QString &given)
{
    Restored restored;
    if (!Rights::allows(Rights::Right::Restore)) {
        restored.error = Rights::whyNot(Rights::Right::Restore);
        return restored;
    }
    if (DatabaseLocation::isServer(backup) || DatabaseLocation::isServer(given)) {
        restored.error = serverAdvice(DatabaseLocation::isServer(given) ? given : backup);
        return restored;
    }
    const QString problem = fileProblem(backup);
    if (!problem.isEmpty()) {
        restored.error = problem;
        return restored;
    }
    // A database reached through a symbolic link is restored into the file the link points
    // to, the link staying as it is; its backups are where the program keeps them.
    const QString database = followingLinks(given);
    // What a restore that was killed left beside the database.
    restored.staleRemoved = removeStaleTemporaries(database);
    const bool replacing = QFileInfo::exists(database) || QFileInfo(database).isSymLink();
    struct stat replaced = {};
    if (replacing) {
        const QString target = fileProblem(database);
        if (!target.isEmpty()) {
            restored.error = target;
            return restored;
        }
        ::stat(QFile::encodeName(database).constData(), &replaced);
    }
    // The copy goes beside the database, so the folder must take a new file.
    const QString folder = QFileInfo(database).absolutePath();
    if (::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) !=
        0) {
        restored.error = QStringLiteral("无法在数据库所在的文件夹 %1 中写入(%2),没有恢复。")
                             .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return restored;
    }

    // The backup as it will be put in place: copied beside the database, and that copy
    // checked, so that what is checked is exactly what replaces the database. It gets the
    // replaced file's permissions and, where the system lets us, its owner.
    QString temporary;
    {
        EngineError failure;
        std::shared_ptr<SqliteEngine> source =
            SqliteEngine::open(backup, SqliteEngine::Mode::ReadOnly, &failure);
        if (!source) {
            restored.error = QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                                 .arg(backup, failure.message());
            return restored;
        }
        QString error;
        temporary =
            copyBeside(*source, database, &error,
                       replacing ? unsigned(replaced.st_mode & 07777) : ownerOnly, &failure);
        if (temporary.isEmpty()) {
            restored.error = SqliteEngine::isWriteFailure(failure)
                                 ? QStringLiteral("无法在文件夹 %1 中建立恢复用的副本,没有恢复: %2")
                                       .arg(folder, error)
                                 : QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                                       .arg(backup, error);
            return restored;
        }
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
        if (copy)
            sound = integritySound(*copy, &why);
        else
            why = failure.message();
        // A backup of an older version comes back upgraded; the backup itself stays as it is.
        SchemaUpgrade::Result upgrade;
        if (sound && !SchemaUpgrade::toNewest(*copy, temporary, &upgrade, &failure,
                                              SchemaUpgrade::Backup::None)) {
            sound = false;
            why = failure.message();
        }
        // The restored database says who put it back, and from which backup.
        if (sound && !AuditLog::write(*copy,
                                      {AuditLog::restoredText,
                                       AuditLog::Record::Database,
                                       QFileInfo(backup).fileName(),
                                       {},
                                       {}},
                                      &failure)) {
            sound = false;
            why = failure.message();
        }
        copy.reset();
        if (!sound) {
            discardTemporary(temporary);
            restored.error = failure.kind == EngineError::Kind::Version
                                 ? QStringLiteral("备份 %1 没有恢复: %2").arg(backup, why)
                                 : QStringLiteral("备份 %1 不是完好的 Tarnwick 数据库,没有恢复: %2")
                                       .arg(backup, why);
            return restored;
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
            current->setLockTimeout(Connection::lockTimeoutSeconds);
            if (!current->execute(QStringLiteral("begin immediate"), {}, nullptr, &failure)) {
                current.reset();
                if (failure.kind == EngineError::Kind::Busy) {
                    discardTemporary(temporary);
                    restored.error = QStringLiteral("数据库 %1 正被其他程序修改,没有恢复: %2")
                                         .arg(database, failure.message());
                    return restored;
                }
            }
        }
        // A log of changes beside it belongs to the file it replaces: another program has it
        // open in write-ahead mode.
        if (QFileInfo::exists(database + QStringLiteral("-wal"))) {
            discardTemporary(temporary);
            restored.error = QStringLiteral("数据库 %1 正被其他程序使用(有 %1-wal),没有恢复。"
                                            "请先关闭使用它的程序。")
                                 .arg(database);
            return restored;
        }
        Result kept;
        if (current) {
            std::shared_ptr<SqliteEngine> reader =
                SqliteEngine::open(database, SqliteEngine::Mode::ReadWrite, &failure);
            if (reader) {
                reader->setLockTimeout(Connection::lockTimeoutSeconds);
                kept = backUp(given, *reader, folderOf(given));
            } else {
                kept.error = failure.message();
            }
        } else {
            // No database SQLite can read (a damaged file): its bytes are kept as they are.
            const QString backups = folderOf(given);
            if (ensureFolder(backups, &kept.error))
                kept.path = copyFileBytes(database, namesFor(given, backups), &kept.error);
        }
        restored.staleRemoved += kept.staleRemoved;
        if (!kept.ok() || kept.path.isEmpty()) {
            discardTemporary(temporary);
            restored.error =
                QStringLiteral("无法保留现在的数据库 %1,没有恢复: %2").arg(database, kept.error);
            return restored;
        }
        restored.kept = kept.path;
    }
    QString error;
    const bool moved = moveIntoPlace(temporary, database, &error);
    if (current)
        current->execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
    current.reset();
    if (!moved) {
        restored.error = error;
        return restored;
    }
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
