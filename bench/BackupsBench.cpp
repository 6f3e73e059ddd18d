// Backups of the largest dormitory a file can hold: as 备份数据库 makes it, and as the tool
// makes it against the sqlite3 shell's own .backup; and the deletion of a large room type,
// which backs the file up first, against a bare backup and the same writes in plain SQL.

#include "BenchDatabase.h"
#include "Floor.h"
#include "data/dormitory/RecordOperations.h"

#include "data/base/Session.h"
#include "data/files/Backups.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDateTime>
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

void bind(sqlite3_stmt *stmt, int at, const QByteArray &text)
{
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// One statement with the time and the user bound first, then the date where it takes one.
void run(sqlite3 *db, const char *sql, const QByteArray &first, const QByteArray &second)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    for (int at = 1; at <= sqlite3_bind_parameter_count(stmt); ++at)
        bind(stmt, at, at == 1 ? first : second);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_finalize(stmt);
}

// The least the same work can be: in one transaction that holds the write lock, a bare
// online backup into a new file and its fsync, then, in plain SQL, the students' stays closed,
// an entry in the log of changes for each student, room and the type as the program writes
// them, the registrar's numbers, students, rooms and type deleted, and committed.
double bareBackupAndDeletes()
{
    useCopyOf(bigType());
    const QByteArray copy = QFile::encodeName(programDirectory() + QStringLiteral("/copy.mdb"));
    QFile::remove(QFile::decodeName(copy));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(workDatabase()).constData(), &db, SQLITE_OPEN_READWRITE,
                    nullptr);
    const QByteArray user = Session::user().toUtf8();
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
        const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8();
        const QByteArray today = QDate::currentDate().toString(Qt::ISODate).toUtf8();
        run(db,
            "update 住宿记录 set 迁出日期 = ?1, 结束方式 = '删除类型', 迁出登记人 = ?2 where "
            "迁出日期 is null and 房间标识 in (select 房间标识 from 房间信息 where 房间类型 = 1)",
            today, user);
        run(db,
            "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值) select ?1, ?2, '删除', "
            "'学生', 学号, '姓名: ' || 姓名 || '; 性别: ' || 性别 || '; 房间: ' || 房间编号 || "
            "'; 年龄: ' || 年龄 || '; 班级: ' || coalesce(班级, '') || '; 电话: ' || "
            "coalesce(电话, '') || '; 入住时间: ' || 日期 from 学生信息 where 房间标识 in (select "
            "房间标识 from 房间信息 where 房间类型 = 1) order by 房间编号, 学号",
            now, user);
        exec(db, "delete from 学生学籍号 where 学号 in (select 学号 from 学生信息 where 房间标识 "
                 "in (select 房间标识 from 房间信息 where 房间类型 = 1))");
        exec(db, "delete from 学生信息 where 房间标识 in (select 房间标识 from 房间信息 where "
                 "房间类型 = 1)");
        run(db,
            "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值, 房间标识) select ?1, ?2, "
            "'删除', '房间', 房间编号, '房间类型: ' || coalesce((select 类型名称 from 房间类型 t "
            "where t.类型编号 = 房间信息.房间类型) || '(' || 房间类型 || ')', 房间类型) || '; "
            "使用性别: ' || 使用性别 || '; 可否入住: ' || case when 可否入住 then 'True' else "
            "'False' end, 房间标识 from 房间信息 where 房间类型 = 1 order by 房间编号",
            now, user);
        exec(db, "delete from 房间信息 where 房间类型 = 1");
        run(db,
            "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值) select ?1, ?2, '删除', "
            "'房间类型', 类型编号, '类型名称: ' || 类型名称 || '; 限住人数: ' || 限住人数 from "
            "房间类型 where 类型编号 = 1",
            now, user);
        exec(db, "delete from 房间类型 where 类型编号 = 1");
        exec(db, "commit");
    });
    sqlite3_close_v2(db);
    QFile::remove(QFile::decodeName(copy));
    return ms;
}

// What a deletion left of the stays and the log, without the times the entries were written
// at: for seeing that the floor does the program's work.
QStringList staysAndEntries()
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(workDatabase()).constData(), &db, SQLITE_OPEN_READONLY,
                    nullptr);
    QStringList rows;
    for (const char *query :
         {"select * from 住宿记录 order by 记录编号",
          "select 用户, 操作, 对象, 记录, 原值, 新值, 序号, 数据库角色, 房间标识 from 操作记录 "
          "order by 编号",
          "select count(*) from 学生信息", "select count(*) from 房间信息",
          "select count(*) from 学生学籍号"}) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cells;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                cells.append(sqlite3_column_type(stmt, c) == SQLITE_NULL
                                 ? QStringLiteral("<null>")
                                 : QString::fromUtf8(reinterpret_cast<const char *>(
                                       sqlite3_column_text(stmt, c))));
            rows.append(cells.join(QLatin1Char('|')));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    return rows;
}

void BM_DeleteTypeWithBackup(benchmark::State &state)
{
    // Once first: the floor closes the same stays and writes the same entries.
    deleteTypeWithBackup();
    const QStringList program = staysAndEntries();
    bareBackupAndDeletes();
    if (staysAndEntries() != program) {
        std::fprintf(stderr, "the floor of the type deletion wrote other rows than the program\n");
        std::exit(1);
    }
    timeAgainstFloor(state, deleteTypeWithBackup, bareBackupAndDeletes);
}
BENCHMARK(BM_DeleteTypeWithBackup)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace
