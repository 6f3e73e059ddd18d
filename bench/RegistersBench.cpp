// The building's registers on a year of them (20,000 repair requests, 50 rounds of hygiene
// inspections of 2,000 rooms, 100,000 visits, 10,000 late returns) in a dormitory of 2,000
// rooms and 32,767 students: each register's list read as its window reads it, row for row
// against the student list's read of the same database, and the month report.

#include "BenchDatabase.h"
#include "Floor.h"

#include "data/dormitory/Inspections.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/MonthReport.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Students.h"
#include "data/dormitory/Visits.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

constexpr int students = 32767;

// The year from 2025-09-01 (UTC), each register's entries spread evenly over it.
const char *const registers[] = {
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) insert "
    "into 报修 (房间标识, 房间编号, 床号, 报修类别, 报修内容, 报修人, 学号, 报修时间, 状态, "
    "完成人, 完成时间, 费用, 登记人) select 1 + i * 7 % 2000, 1000 + i * 7 % 2000, case when "
    "i % 3 = 0 then 1 + i % 4 end, case i % 5 when 0 then '水电' when 1 then '门窗' when 2 then "
    "'家具' when 3 then '网络' else '其他' end, '报修内容' || i, '学生' || i, null, "
    "strftime('%Y-%m-%dT%H:%M:%SZ', 1756684800 + i * 1576, 'unixepoch'), case i % 20 when 0 "
    "then '待处理' when 1 then '处理中' when 2 then '已取消' else '已完成' end, case when i % 20 "
    ">= 3 then '李师傅' end, case when i % 20 >= 3 then strftime('%Y-%m-%dT%H:%M:%SZ', "
    "1756684800 + i * 1576 + 3600 * (2 + i % 90), 'unixepoch') end, case when i % 20 >= 3 then "
    "i * 37 % 50000 else 0 end, '值班员' from n",
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 49) insert into "
    "卫生检查 (检查编号, 检查日期, 检查人, 评分方式, 登记人) select i + 1, date('2025-09-05', '+' "
    "|| (i * 7) || ' days'), '检查人' || (i % 3), '分数', '值班员' from n",
    "with recursive n(i) as (select 0 union all select i + 1 from n where i < 99999) insert "
    "into 卫生检查结果 (检查编号, 房间标识, 房间编号, 分数, 等级, 备注) select 1 + i / 2000, 1 + "
    "i % 2000, 1000 + i % 2000, 40 + i * 13 % 61, null, case when i % 10 = 0 then '地面有垃圾' "
    "end from n",
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) insert "
    "into 访客登记 (姓名, 证件号码, 显示号码, 电话, 学号, 学生姓名, 房间标识, 房间编号, 来访时间, "
    "离开时间, 登记人, 离开登记人) select '访客' || i, '3301021990' || printf('%08d', i), "
    "'3301**********' || printf('%04d', i % 10000), '137' || printf('%08d', i), s.学号, s.姓名, "
    "s.房间标识, s.房间编号, strftime('%Y-%m-%dT%H:%M:%SZ', 1756684800 + i * 315, 'unixepoch'), "
    "case when i > 99990 then null else strftime('%Y-%m-%dT%H:%M:%SZ', 1756684800 + i * 315 + "
    "1800 * (1 + i % 6), 'unixepoch') end, '值班员', case when i > 99990 then null else '值班员' "
    "end from n join 学生信息 s on s.学号 = 1 + i * 31 % 32767",
    "with recursive n(i) as (select 1 union all select i + 1 from n where i < 10000) insert "
    "into 晚归登记 (学号, 姓名, 房间标识, 房间编号, 返回时间, 原因, 登记人) select s.学号, "
    "s.姓名, s.房间标识, s.房间编号, strftime('%Y-%m-%dT%H:%M:%SZ', 1756684800 + i * 3153, "
    "'unixepoch'), case when i % 3 = 0 then '社团活动' end, '值班员' from n join 学生信息 s on "
    "s.学号 = 1 + i * 17 % 32767",
};

// The milliseconds a read of every row through the data store takes, and its rows.
struct Read
{
    double ms = 0;
    int rows = 0;
};

Read timed(const std::function<int()> &read)
{
    Read done;
    done.ms = millisecondsOf([&] { done.rows = read(); });
    return done;
}

int studentList()
{
    return Students::living()->size();
}

// A register's list, read as its window reads it, against the student list's read of the same
// database, row for row: the floor is the student list's time for as many rows as the register
// has.
void againstStudentList(benchmark::State &state, const std::function<int()> &read, int expected)
{
    useCopyOf(yearOfRegisters());
    // Connected, and each statement prepared once, as in a desk that has shown its lists.
    studentList();
    read();
    int rows = 0;
    timeAgainstFloor(
        state,
        [&] {
            const Read r = timed(read);
            rows = r.rows;
            return r.ms;
        },
        [&] {
            const Read r = timed(studentList);
            return r.rows > 0 ? r.ms * expected / r.rows : 0;
        },
        3);
    state.counters["rows"] = rows;
    if (rows != expected)
        state.SkipWithError("not every row read");
}

void BM_RepairListAgainstStudentList(benchmark::State &state)
{
    againstStudentList(
        state, [] { return Repairs::list()->size(); }, 20000);
}
BENCHMARK(BM_RepairListAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_InspectionResultsAgainstStudentList(benchmark::State &state)
{
    againstStudentList(
        state, [] { return Inspections::results()->size(); }, 100000);
}
BENCHMARK(BM_InspectionResultsAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A round's sheet, every room with its result, as the entry of a round reads it.
void BM_InspectionSheetAgainstStudentList(benchmark::State &state)
{
    againstStudentList(
        state, [] { return Inspections::sheet(25)->size(); }, 2000);
}
BENCHMARK(BM_InspectionSheetAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_VisitListAgainstStudentList(benchmark::State &state)
{
    againstStudentList(
        state, [] { return Visits::list()->size(); }, 100000);
}
BENCHMARK(BM_VisitListAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

void BM_LateReturnListAgainstStudentList(benchmark::State &state)
{
    againstStudentList(
        state, [] { return LateReturns::list()->size(); }, 10000);
}
BENCHMARK(BM_LateReturnListAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The month report of a month in the middle of the year, through the data store.
void BM_MonthReport(benchmark::State &state)
{
    useCopyOf(yearOfRegisters());
    MonthReport report;
    const QDateTime now(QDate(2026, 3, 31), QTime(23, 0));
    for (auto _ : state) {
        if (!report.compute(QDate(2026, 3, 1), now))
            state.SkipWithError("a query failed");
    }
    state.counters["repairs_opened"] = double(report.repairTotal.opened);
    state.counters["results"] = double(report.inspectionTotal.results);
    state.counters["visits"] = double(report.visitTotal.visits);
    state.counters["late_returns"] = double(report.lateTotal.returns);
}
BENCHMARK(BM_MonthReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace

QString yearOfRegisters()
{
    static const QString path = [] {
        const QString file =
            makeDormitory(QStringLiteral("registers-year.mdb"), {10, 200, students, 3000});
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE,
                                  nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const char *sql : registers)
            ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK &&
             sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) {
            std::fprintf(stderr, "cannot fill the registers: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_close_v2(db);
        return file;
    }();
    return path;
}
