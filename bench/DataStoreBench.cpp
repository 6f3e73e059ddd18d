// The data store's speed on a generated dormitory of 32,767 students in 1,000 rooms of 10
// types: reading every student, deleting a type with its rooms and students, adding students.

#include "BenchDatabase.h"

#include "common/MessageBox.h"
#include "data/AuditLog.h"
#include "data/DBCtrl.h"
#include "data/ProgramDirectory.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>

namespace {

QString templatePath()
{
    static const QString path = makeDormitory(QStringLiteral("students-32767.mdb"), {});
    return path;
}

QString roomsOnlyPath()
{
    static const QString path = makeDormitory(QStringLiteral("rooms-only.mdb"), {10, 100, 0, 0});
    return path;
}

void BM_ExecuteSQLAndWalkRs(benchmark::State &state)
{
    useCopyOf(templatePath());
    // Opening is measured on its own, below.
    timeReadingEveryStudent(state);
}
BENCHMARK(BM_ExecuteSQLAndWalkRs)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Opening the connection, which makes sure the file is one of ours: its tables and checks,
// no trigger or view, and every stored value of its column's kind.
void BM_OpenConnOn32767Students(benchmark::State &state)
{
    useCopyOf(templatePath());
    for (auto _ : state) {
        DBCtrl::CloseConn();
        if (!DBCtrl::OpenConn())
            state.SkipWithError("cannot open");
    }
    DBCtrl::CloseConn();
}
BENCHMARK(BM_OpenConnOn32767Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same rows read straight from the sqlite3 C API, each text cell made a QString.
void BM_DirectSqliteRead(benchmark::State &state)
{
    useCopyOf(templatePath());
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(programDirectory() + QStringLiteral("/db.mdb")).constData(),
                    &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    qint64 checksum = 0;
    for (auto _ : state) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "select * from 学生信息", -1, &stmt, nullptr);
        const int columns = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) {
                    const QString text = QString::fromUtf8(
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                        sqlite3_column_bytes(stmt, c));
                    checksum += text.size();
                } else {
                    checksum += sqlite3_column_int64(stmt, c);
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(BM_DirectSqliteRead)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// Type 1 has 100 rooms and 3,000 students. The cascade backs the file up first, as the
// program always does; without the backup, the cascade alone.
void delRoomClass(benchmark::State &state, bool backup)
{
    DBCtrl::setBackupsBeforeDeleting(backup);
    for (auto _ : state) {
        state.PauseTiming();
        useCopyOf(templatePath());
        DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型")); // connection open
        state.ResumeTiming();
        if (!DBCtrl::DelRoomClass(1))
            state.SkipWithError("DelRoomClass failed");
    }
    DBCtrl::setBackupsBeforeDeleting(true);
}

void BM_DelRoomClass(benchmark::State &state)
{
    delRoomClass(state, true);
}
BENCHMARK(BM_DelRoomClass)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DelRoomClassWithoutBackup(benchmark::State &state)
{
    delRoomClass(state, false);
}
BENCHMARK(BM_DelRoomClassWithoutBackup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_AddStuInfo1000(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        useCopyOf(roomsOnlyPath());
        DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型"));
        state.ResumeTiming();
        for (qint16 no = 1; no <= 1000; ++no) {
            if (!DBCtrl::AddStuInfo(no, QStringLiteral("学生"), QStringLiteral("男"),
                                    1000 + no % 1000, 19, QStringLiteral("13800000000"),
                                    QStringLiteral("计算机1班"), QStringLiteral("2026/12/22")))
                state.SkipWithError("AddStuInfo failed");
        }
    }
}
BENCHMARK(BM_AddStuInfo1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_MoveInWithAndWithoutItsLogEntry(benchmark::State &state)
{
    timeMoveInsBesideTheirLogEntries(state, [] { useCopyOf(roomsOnlyPath()); });
}
BENCHMARK(BM_MoveInWithAndWithoutItsLogEntry)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
