// Bringing 3,000 new students in from a spreadsheet: the preview of the sheet (read, columns
// found, every row judged against the database, rooms found), the allocation of 3,000
// students to 1,000 rooms on its own, and the writing of all of them, with their registrar
// numbers, in one transaction on a file and on the server. Each beside its floor: reading the
// sheet alone, and 3,000 bare inserts in one transaction.

#include "BenchDatabase.h"

#include "common/Forms.h"
#include "data/dormitory/IntakePlan.h"
#include "data/dormitory/RoomAllocation.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"
#include "export/TableExport.h"
#include "sheets/IntakeSheet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int students = 3000;

// 1,000 rooms of 10 types, none lived in yet: beds enough for the sheet's men and women.
QString rooms()
{
    static const QString path = makeDormitory(QStringLiteral("intake-rooms.mdb"), {10, 100, 0, 0});
    return path;
}

// The registrar's list: 3,000 students of 100 classes, with registrar numbers and phones,
// without rooms, as an .xlsx that Excel would read.
QString sheet()
{
    static const QString path = [] {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
        QDir().mkpath(dir);
        const QString file = dir + QStringLiteral("/新生3000.xlsx");
        QFile::remove(file);
        TextTable table;
        table.headers = {QStringLiteral("学籍号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                         QStringLiteral("班级"), QStringLiteral("手机")};
        // The registrar's numbers as the numbers a spreadsheet program keeps them as.
        table.numberColumns = {true};
        for (int i = 1; i <= students; ++i)
            table.rows.append({QString::number(202601000000LL + i), QStringLiteral("新生%1").arg(i),
                               i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                               QStringLiteral("2026级%1班").arg(1 + (i - 1) / 30),
                               QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
        const Outcome written = TableExport::write(file, table, QStringLiteral("新生"));
        if (!written) {
            std::fprintf(stderr, "cannot write the sheet: %s\n", qPrintable(written.text));
            std::exit(1);
        }
        return file;
    }();
    return path;
}

Intake::Options allocating()
{
    Intake::Options options;
    options.allocate = true;
    return options;
}

// The plan of the whole sheet against the database the program is pointed at.
Intake::Plan planOfSheet(const Intake::Sheet &read)
{
    return Intake::makePlan(read.rows, *Intake::readDormitory(), allocating());
}

void BM_Read3000RowSheet(benchmark::State &state)
{
    for (auto _ : state) {
        const Fallible<Spreadsheet::Book> book = Spreadsheet::read(sheet());
        if (book->table.rows.size() != students + 1)
            return state.SkipWithError("the sheet did not read whole");
    }
}
BENCHMARK(BM_Read3000RowSheet)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PreviewOf3000RowSheet(benchmark::State &state)
{
    useCopyOf(rooms());
    int ready = 0;
    for (auto _ : state) {
        const Fallible<Intake::Sheet> read = Intake::readSheet(sheet());
        ready = planOfSheet(*read).ready();
    }
    if (ready != students)
        state.SkipWithError("not every row ready");
    state.counters["ready"] = ready;
}
BENCHMARK(BM_PreviewOf3000RowSheet)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Allocate3000StudentsTo1000Rooms(benchmark::State &state)
{
    QList<RoomAllocation::Room> rooms;
    for (int i = 0; i < 1000; ++i)
        rooms.append({qint16(1000 + i), qint16(1 + i / 100),
                      i % 2 ? QStringLiteral("女") : QStringLiteral("男"), i % 5 != 4, 2 + i % 7});
    QList<RoomAllocation::Student> wanting;
    for (int i = 0; i < students; ++i)
        wanting.append({i % 2 ? QStringLiteral("女") : QStringLiteral("男"),
                        QStringLiteral("班%1").arg(i % 100)});
    qsizetype placed = 0;
    for (auto _ : state) {
        const auto found = RoomAllocation::allocate(rooms, wanting);
        placed = std::count_if(found.cbegin(), found.cend(), [](auto r) { return r.has_value(); });
    }
    state.counters["placed"] = double(placed);
}
BENCHMARK(BM_Allocate3000StudentsTo1000Rooms)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Each run on a fresh copy of the rooms (pointed at by point), the plan made beforehand.
void timeWriting(benchmark::State &state, const std::function<void()> &point)
{
    const Fallible<Intake::Sheet> read = Intake::readSheet(sheet());
    for (auto _ : state) {
        state.PauseTiming();
        point();
        const Intake::Plan plan = planOfSheet(*read);
        state.ResumeTiming();
        const Fallible<Intake::Plan> written = Intake::write(read->rows, allocating(), plan);
        if (!written) {
            std::fprintf(stderr, "written: %d, ready %d of %d\n", int(written.outcome.kind),
                         written->ready(), plan.ready());
            state.SkipWithError("the batch was not written");
            break;
        }
        state.PauseTiming();
        DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 学生信息"));
        if (DBCtrl::Rs.field(0).toInt() != students)
            state.SkipWithError("not every student written");
        state.ResumeTiming();
    }
}

// The floor: the same number of rows inserted bare, in one transaction.
void timeBareInserts(benchmark::State &state, const std::function<void()> &point)
{
    for (auto _ : state) {
        state.PauseTiming();
        point();
        state.ResumeTiming();
        DBCtrl::inOneTransaction([] {
            for (int i = 1; i <= students; ++i) {
                if (!DBCtrl::ExecuteSQL(
                        QStringLiteral(
                            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) "
                            "values (%1, ?, '男', %2, 0, '2026/9/1')")
                            .arg(i)
                            .arg(1000 + i % 1000),
                        {QStringLiteral("新生%1").arg(i)}))
                    return DBCtrl::failure();
            }
            return Outcome::done();
        });
    }
}

void BM_Write3000StudentsToAFile(benchmark::State &state)
{
    timeWriting(state, [] { useCopyOf(rooms()); });
}
BENCHMARK(BM_Write3000StudentsToAFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_Insert3000StudentsToAFile(benchmark::State &state)
{
    timeBareInserts(state, [] { useCopyOf(rooms()); });
}
BENCHMARK(BM_Insert3000StudentsToAFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void useServerCopy()
{
    static const QString file = rooms();
    const QString location = copyOntoServer(QStringLiteral("bench_intake"), file);
    Forms::destroyAll();
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(location);
}

// On a fresh copy of the rooms on the server each time; back to files afterwards.
void onServer(benchmark::State &state,
              void (*time)(benchmark::State &, const std::function<void()> &))
{
    if (benchServer().isEmpty())
        return state.SkipWithError("no server");
    time(state, useServerCopy);
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
}

void BM_ServerWrite3000Students(benchmark::State &state)
{
    onServer(state, timeWriting);
}
BENCHMARK(BM_ServerWrite3000Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ServerInsert3000Students(benchmark::State &state)
{
    onServer(state, timeBareInserts);
}
BENCHMARK(BM_ServerInsert3000Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
