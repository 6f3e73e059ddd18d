// The data store's speed on generated dormitories of up to 32,767 students in 1,000 rooms of
// 10 types: reading every student against the sqlite3 C API itself, opening a database with
// its whole check, deleting a type with its rooms and students, adding students.

#include "BenchDatabase.h"
#include "Floor.h"
#include "data/dormitory/RecordOperations.h"

#include "common/MessageBox.h"
#include "data/accounts/AuditLog.h"
#include "data/dormitory/Beds.h"
#include "data/dormitory/Stays.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>

namespace {

// The same rows read straight from the sqlite3 C API, each text cell made a QString.
double readDirectly(sqlite3 *db)
{
    qint64 checksum = 0;
    const double ms = millisecondsOf([&] {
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
    });
    benchmark::DoNotOptimize(checksum);
    return ms;
}

// Every field of every student through ExecuteSQL and Rs, against the direct read of the
// same file.
void BM_ReadEveryField(benchmark::State &state)
{
    const int students = int(state.range(0));
    useCopyOf(dormitoryWith(students));
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(programDirectory() + QStringLiteral("/db.mdb")).constData(),
                    &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    timeAgainstFloor(
        state, [] { return readEveryStudent(); }, [db] { return readDirectly(db); },
        qMax(1, 32767 * 2 / students));
    sqlite3_close_v2(db);
    state.counters["rows"] = DBCtrl::Rs.recordCount();
}
BENCHMARK(BM_ReadEveryField)
    ->DORMITORY_SIZES->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// Opening the connection, which makes sure the file is one of ours: its tables and checks,
// no trigger or view, and every stored value of its column's kind.
void BM_OpenDatabase(benchmark::State &state)
{
    useCopyOf(dormitoryWith(int(state.range(0))));
    for (auto _ : state) {
        DBCtrl::CloseConn();
        if (!DBCtrl::OpenConn())
            state.SkipWithError("cannot open");
    }
    DBCtrl::CloseConn();
}
BENCHMARK(BM_OpenDatabase)
    ->DORMITORY_SIZES->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

QString templatePath()
{
    return dormitoryWith(32767);
}

QString roomsOnlyPath()
{
    static const QString path = makeDormitory(QStringLiteral("rooms-only.mdb"), {10, 100, 0, 0});
    return path;
}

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

// Students 1 up moved in, each in its own transaction, one room after the other.
void moveIn(benchmark::State &state, qint16 students)
{
    for (qint16 no = 1; no <= students; ++no) {
        if (!DBCtrl::AddStuInfo(no, QStringLiteral("学生"), QStringLiteral("男"),
                                RoomId(1 + no % 1000), 19, QStringLiteral("13800000000"),
                                QStringLiteral("计算机1班"), QStringLiteral("2026/12/22")))
            state.SkipWithError("AddStuInfo failed");
    }
}

// Each move-in opens the student's stay; without it, as before there were stays.
void addStudents(benchmark::State &state, bool stays)
{
    Stays::setKept(stays);
    for (auto _ : state) {
        state.PauseTiming();
        useCopyOf(roomsOnlyPath());
        DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型"));
        state.ResumeTiming();
        moveIn(state, 1000);
    }
    Stays::setKept(true);
}

void BM_AddStuInfo1000(benchmark::State &state)
{
    addStudents(state, true);
}
BENCHMARK(BM_AddStuInfo1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

void BM_AddStuInfo1000WithoutStays(benchmark::State &state)
{
    addStudents(state, false);
}
BENCHMARK(BM_AddStuInfo1000WithoutStays)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7);

// 200 move-ins with something they write and without it (set(false)), in turns on fresh
// copies of the file, so that the disk's moods (other programs writing) fall on both alike:
// the iteration's time is that of the move-ins with it; the counters give those without and
// the ratio of the two.
void moveInsBesideOnesWithout(benchmark::State &state, const std::function<void(bool)> &set)
{
    double with = 0, without = 0;
    int round = 0;
    for (auto _ : state) {
        double took[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const bool on = (turn + round) % 2 == 0;
            useCopyOf(roomsOnlyPath());
            DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型"));
            set(on);
            QElapsedTimer timer;
            timer.start();
            moveIn(state, 200);
            took[on ? 0 : 1] = double(timer.nsecsElapsed()) / 1e6;
        }
        ++round;
        with += took[0];
        without += took[1];
        state.SetIterationTime(took[0] / 1000.0);
    }
    set(true);
    state.counters["floor_ms"] = without / round;
    state.counters["ratio"] = with / without;
}

// Each given the lowest free bed of the room, beside move-ins that give none, as before rooms
// had beds.
void BM_MoveInWithBedBesideOneWithout(benchmark::State &state)
{
    moveInsBesideOnesWithout(state, [](bool on) { Beds::setGiven(on); });
}
BENCHMARK(BM_MoveInWithBedBesideOneWithout)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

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
