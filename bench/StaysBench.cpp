// The stays on a long history: 200,000 stays of a dormitory of 1,000 rooms (4,000 students
// living, 196,000 stays ended over twenty-five years, some 5,000 at a time): filtering them by
// room and by a time, and the window of stays filled with them, beside the student list
// refilled with as many rows.

#include "BenchDatabase.h"
#include "Floor.h"

#include "common/Forms.h"
#include "common/ReportView.h"
#include "data/dormitory/StayHistory.h"
#include "data/dormitory/Students.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmStays.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

QString history()
{
    static const QString path =
        makeDormitory(QStringLiteral("stays-200000.mdb"), {10, 100, 4000, 400, true, 196000});
    return path;
}

// As many students as the student list can hold, each with the stay they live in.
QString students65536()
{
    static const QString path =
        makeDormitory(QStringLiteral("students-65536.mdb"), {10, 100, 65536, 6000, true});
    return path;
}

// The query the window runs for a filter, its rows read into the shared result set.
void filterStays(benchmark::State &state, const StayHistory::Filter &filter)
{
    useCopyOf(history());
    DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 住宿记录")); // connected
    QString message;
    for (auto _ : state) {
        if (!StayHistory::find(
                filter,
                [](const StayHistory::Query &query) {
                    return DBCtrl::ExecuteSQL(query.sql, query.params) ? &DBCtrl::Rs : nullptr;
                },
                &message))
            state.SkipWithError("query failed");
    }
    state.counters["rows"] = DBCtrl::Rs.recordCount();
    DBCtrl::CloseConn();
}

void BM_FilterStaysByRoom(benchmark::State &state)
{
    StayHistory::Filter filter;
    filter.roomNo = 1301;
    filterStays(state, filter);
}
BENCHMARK(BM_FilterStaysByRoom)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Who lived there at some time in a month: near the start of the history, in its middle
// (where either end is furthest), and of last year.
void BM_FilterStaysByMonth(benchmark::State &state)
{
    StayHistory::Filter filter;
    filter.from = QDate(int(state.range(0)), int(state.range(1)), 1);
    filter.to = filter.from.addMonths(1).addDays(-1);
    filterStays(state, filter);
}
BENCHMARK(BM_FilterStaysByMonth)
    ->ArgNames({"year", "month"})
    ->Args({2003, 3})
    ->Args({2013, 3})
    ->Args({2024, 11})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_FilterStaysByRoomAndTerm(benchmark::State &state)
{
    StayHistory::Filter filter;
    filter.roomNo = 1301;
    filter.from = QDate(2013, 9, 1);
    filter.to = QDate(2014, 1, 31);
    filterStays(state, filter);
}
BENCHMARK(BM_FilterStaysByRoomAndTerm)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The window of stays showing one room's, then every stay: the milliseconds from the click on
// 全部记录 to the list painted.
double fillStayWindow(FrmStays *window, int rows)
{
    window->TxtRoomNo->setText(QStringLiteral("1001"));
    window->BtnQuery->click();
    QCoreApplication::processEvents();
    const double ms = millisecondsOf([window] {
        window->BtnAll->click();
        QCoreApplication::processEvents();
    });
    if (window->LstStays->model()->rowCount() != rows) {
        std::fprintf(stderr, "not every stay listed\n");
        std::exit(1);
    }
    return ms;
}

void BM_FillStayWindowWith200000(benchmark::State &state)
{
    useCopyOf(history());
    FrmStays *window = Forms::show<FrmStays>();
    QCoreApplication::processEvents();
    for (auto _ : state)
        state.SetIterationTime(fillStayWindow(window, 200000) / 1000.0);
    Forms::destroyAll();
}
BENCHMARK(BM_FillStayWindowWith200000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The window of stays filled with the 65,536 stays of as many students, against the student
// list refilled with them, in one run: each stay row shows more columns than a student's.
void BM_FillStayWindowAgainstStudentList(benchmark::State &state)
{
    useCopyOf(students65536());
    FrmMain *students = showStudentList();
    FrmStays *stays = Forms::show<FrmStays>();
    QCoreApplication::processEvents();
    timeAgainstFloor(
        state, [stays] { return fillStayWindow(stays, 65536); },
        [students] { return refillTheStudentList(students, 65536); });
    // Each list's snapshot alone: SQLite stepping its rows and the cells held, twelve columns
    // and more against seven.
    QString message;
    state.counters["stays_snapshot_ms"] =
        snapshotMilliseconds([&message] { auto rows = StayHistory::find({}, &message); });
    state.counters["students_snapshot_ms"] =
        snapshotMilliseconds([] { auto rows = Students::living(); });
    Forms::destroyAll();
}
BENCHMARK(BM_FillStayWindowAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
