// Backups of the largest dormitory a file can hold: as 备份数据库 makes it, and as the tool
// makes it against the sqlite3 shell's own .backup; and the deletion of a large room type,
// which backs the file up first, against a bare backup and the same deletes.

#include "BenchDatabase.h"
#include "Floor.h"
#include "data/dormitory/RecordOperations.h"

#include "data/files/Backups.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString workDatabase()
{
    return programDirectory() + QStringLiteral("/db.mdb");
}

// The database checked, copied with the online backup API and synced, moved into place, old
// backups removed by the rule, in the program.
void BM_BackUp32767Students(benchmark::State &state)
{
    useCopyOf(dormitoryWith(32767));
    const QString database = workDatabase();
    QDir(Backups::folderOf(database)).removeRecursively();
    for (auto _ : state) {
        const Fallible<Backups::Made> made = Backups::make(database);
        if (!made)
            state.SkipWithError(made.outcome.text.toUtf8().constData());
    }
    state.counters["MB"] = double(QFileInfo(database).size()) / (1 << 20);
    QDir(Backups::folderOf(database)).removeRecursively();
}
BENCHMARK(BM_BackUp32767Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// `tarnwick-db backup db.mdb` into the backups folder, as a whole process, against
// `sqlite3 db.mdb ".backup FILE"`.
void BM_ToolBackup(benchmark::State &state)
{
    useCopyOf(dormitoryWith(32767));
    const QByteArray database = QFile::encodeName(workDatabase());
    const QByteArray copy = QFile::encodeName(programDirectory() + QStringLiteral("/copy.mdb"));
    QDir(Backups::folderOf(workDatabase())).removeRecursively();
    const QByteArray dotBackup = ".backup " + copy;
    timeAgainstFloor(
        state,
        [&] { return millisecondsOf([&] {
                  runProgram(TARNWICK_DB_TOOL, {"backup", database});
              }); },
        [&] {
            QFile::remove(QFile::decodeName(copy));
            return millisecondsOf([&] {
                runProgram("sqlite3", {database.constData(), dotBackup.constData()});
            });
        },
        3);
    QFile::remove(QFile::decodeName(copy));
    QDir(Backups::folderOf(workDatabase())).removeRecursively();
}
BENCHMARK(BM_ToolBackup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

QString bigType()
{
    static const QString file =
        makeDormitory(QStringLiteral("big-type.mdb"), {2, 1000, 30000, 30000});
    return file;
}

// DelRoomClass of a type with 1,000 rooms and 30,000 students, as the program runs it: the
// backup first, inside the deletion's transaction.
double deleteTypeWithBackup()
{
    useCopyOf(bigType());
    DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型")); // connection open
    const double ms = millisecondsOf([] {
        if (!DBCtrl::DelRoomClass(1)) {
            std::fprintf(stderr, "DelRoomClass failed\n");
            std::exit(1);
        }
    });
    DBCtrl::CloseConn();
    QDir(Backups::folderOf(workDatabase())).removeRecursively();
    return ms;
}

void exec(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
}

// The least the same work can be: in one transaction that holds the write lock, a bare
// online backup into a new file and its fsync, then the same rows deleted and committed.
double bareBackupAndDeletes()
{
    useCopyOf(bigType());
    const QByteArray copy = QFile::encodeName(programDirectory() + QStringLiteral("/copy.mdb"));
    QFile::remove(QFile::decodeName(copy));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(workDatabase()).constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    const double ms = millisecondsOf([&] {
        exec(db, "begin immediate");
        // The copy is read through a connection of its own: the writer's lock keeps others
        // from changing the file meanwhile, and lets readers in.
        sqlite3 *from = nullptr;
        sqlite3_open_v2(QFile::encodeName(workDatabase()).constData(), &from, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3 *to = nullptr;
        sqlite3_open_v2(copy.constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        exec(to, "pragma journal_mode = off; pragma synchronous = off");
        sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
        const int step = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(to);
        if (step != SQLITE_DONE) {
            std::fprintf(stderr, "the backup failed: %s\n", sqlite3_errstr(step));
            std::exit(1);
        }
        sqlite3_backup_finish(backup);
        sqlite3_close_v2(to);
        sqlite3_close_v2(from);
        const int fd = ::open(copy.constData(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
        exec(db, "delete from 学生信息 where 房间编号 in (select 房间编号 from 房间信息 where "
                 "房间类型 = 1)");
        exec(db, "delete from 房间信息 where 房间类型 = 1");
        exec(db, "delete from 房间类型 where 类型编号 = 1");
        exec(db, "commit");
    });
    sqlite3_close_v2(db);
    QFile::remove(QFile::decodeName(copy));
    return ms;
}

void BM_DeleteTypeWithBackup(benchmark::State &state)
{
    timeAgainstFloor(state, deleteTypeWithBackup, bareBackupAndDeletes);
}
BENCHMARK(BM_DeleteTypeWithBackup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
