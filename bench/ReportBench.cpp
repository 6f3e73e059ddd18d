// The occupancy report and the exports on a generated dormitory of 32,767 students in 1,000
// rooms of 10 types: the report's figures against one bare count of the students, opening the
// report window, and saving the whole student list as .csv and .xlsx.

#include "BenchDatabase.h"
#include "Floor.h"

#include "common/ListExport.h"
#include "common/ReportView.h"
#include "data/dormitory/OccupancyReport.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmMain.h"
#include "forms/FrmOccupancy.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

namespace {

QString dormitory()
{
    return dormitoryWith(32767);
}

bool throughDataStore(const QString &sql, Recordset *rows)
{
    if (!DBCtrl::ExecuteSQL(sql))
        return false;
    *rows = DBCtrl::Rs;
    return true;
}

void BM_OccupancyReport(benchmark::State &state)
{
    useCopyOf(dormitory());
    OccupancyReport report;
    for (auto _ : state) {
        if (!report.compute(throughDataStore))
            state.SkipWithError("a query failed");
    }
    state.counters["students"] = double(report.total.students);
    state.counters["issues"] = double(report.issues.size());
}
BENCHMARK(BM_OccupancyReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The baseline: one bare pass over the students, through the same data store.
void BM_CountStudents(benchmark::State &state)
{
    useCopyOf(dormitory());
    qint64 students = 0;
    for (auto _ : state) {
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 学生信息")))
            state.SkipWithError("the count failed");
        students = DBCtrl::Rs.field(0).toInt();
    }
    state.counters["students"] = double(students);
}
BENCHMARK(BM_CountStudents)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// `tarnwick-db report db.mdb` as a whole process: started, the file opened and checked, the
// figures computed and printed.
void BM_ToolReport(benchmark::State &state)
{
    useCopyOf(dormitory());
    const QByteArray database = QFile::encodeName(programDirectory() + QStringLiteral("/db.mdb"));
    for (auto _ : state)
        runProgram(TARNWICK_DB_TOOL, {"report", database.constData()});
}
BENCHMARK(BM_ToolReport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// From the menu's click to the window painted with its tables and chart.
void BM_OpenOccupancyWindow(benchmark::State &state)
{
    useCopyOf(dormitory());
    for (auto _ : state) {
        FrmOccupancy *window = Forms::show<FrmOccupancy>();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window);
        state.PauseTiming();
        Forms::destroyAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOccupancyWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The whole student list as the user saves it: read through the list's model, then written
// under a temporary name and moved into place.
void exportStudentList(benchmark::State &state, const char *suffix)
{
    useCopyOf(dormitory());
    FrmMain *window = Forms::show<FrmMain>();
    QCoreApplication::processEvents();
    const QString path = programDirectory() + QStringLiteral("/学生名单.") + QLatin1String(suffix);
    for (auto _ : state) {
        if (!ListExport::saveList(window->LstStuInfo, path, QStringLiteral("学生名单")))
            state.SkipWithError("the export failed");
    }
    state.counters["rows"] = window->LstStuInfo->model()->rowCount();
    state.counters["bytes"] = double(QFile(path).size());
    Forms::destroyAll();
}

void BM_ExportStudentListCsv(benchmark::State &state)
{
    exportStudentList(state, "csv");
}
BENCHMARK(BM_ExportStudentListCsv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ExportStudentListXlsx(benchmark::State &state)
{
    exportStudentList(state, "xlsx");
}
BENCHMARK(BM_ExportStudentListXlsx)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
