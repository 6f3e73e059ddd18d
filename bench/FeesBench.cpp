// The fees on a dormitory of 30,000 students, each in a stay since September 2025: a term's
// charges previewed and made, on a file and on a server; the student list read with each
// student's balance beside it read without; the data of 欠费名单 (all 30,000 owe) beside the
// student list's read.

#include "BenchDatabase.h"
#include "FeesDatabase.h"
#include "Floor.h"

#include "common/Forms.h"
#include "data/base/Session.h"
#include "data/dormitory/FeeStore.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/Students.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

// Builds the test databases in stages, then times the fee work on them. uncharged() makes a
// dormitory with a term and prices, and charged() starts from a copy of that and adds charges and
// payments. Each stage is built on first use and kept as a file of its own for the rest of the
// process. The benchmarks run on copies of these files, so what one run writes does not reach the
// next. Charging is timed by chargeTheTerm(), the lists by readAll().
constexpr int students = 30000;
const QString termName = QStringLiteral("2025-2026学年第一学期");

// Ends the whole process rather than skipping one benchmark, since a time taken after a failed
// step would mean nothing.
void must(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fees benchmark: %s failed\n", what);
        std::exit(1);
    }
}

void asAdministrator()
{
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
}

// Two things are checked: that the lookup itself succeeded, then that it found a term of that
// name.
qint64 termId()
{
    const Fallible<std::optional<Fees::Term>> term = Fees::termNamed(termName);
    must(term && *term, "the term");
    return (*term)->id;
}

// The dormitory with its term and every type's fee: ready to be charged.
QString uncharged()
{
    // The static's initialiser runs once, on the first call; later calls only return the path.
    static const QString path = [] {
        DormitoryShape shape;
        shape.students = students;
        const QString made = makeDormitory(QStringLiteral("fees-%1.mdb").arg(students), shape);
        useCopyOf(made);
        asAdministrator();
        const Fallible<qint64> term =
            Fees::addTerm(termName, QDate(2025, 9, 1), QDate(2026, 1, 15));
        must(bool(term), "adding the term");
        // Prices rise with the type, in fen: type 1 costs 80000 + 10000 = 90000 (900 yuan), type
        // 10 costs 180000.
        for (qint16 type = 1; type <= 10; ++type)
            must(bool(Fees::setPrice(type, *term, Money::fen(80000 + type * 10000))), "a price");
        // Closed before the copy, so that the file is not copied while this connection has it
        // open.
        DBCtrl::CloseConn();
        const QString ready = made + QStringLiteral(".term");
        // QFile::copy does not overwrite, so a file left by an earlier run would make it fail.
        QFile::remove(ready);
        must(QFile::copy(programDirectory() + QStringLiteral("/db.mdb"), ready), "the copy");
        return ready;
    }();
    return path;
}

// The same charged, and a third of the students having paid part: everybody owes.
QString charged()
{
    static const QString path = [] {
        // uncharged() is evaluated first; if it still has to build its file, it uses the working
        // database, which is then replaced by the copy.
        useCopyOf(uncharged());
        asAdministrator();
        const Fallible<Fees::ChargePlan> plan = Fees::planCharges(termId());
        must(plan && Fees::chargeTerm(*plan), "charging");
        // The payments and the accounts brought up to date with them belong to one transaction.
        must(bool(DBCtrl::inOneTransaction([] {
                 // Each payment is 50000 fen, below the lowest price of 90000. row_number() gives
                 // the receipts distinct numbers from 1 up.
                 if (!DBCtrl::ExecuteSQL(QStringLiteral(
                         "insert into 住宿费收支 (类别, 住宿编号, 学号, 姓名, 金额, 日期, 方式, "
                         "收据号, 登记人, 登记时间) select '缴费', 住宿编号, 学号, 姓名, 50000, "
                         "'2025-09-10', '现金', row_number() over (order by 住宿编号), 'admin', "
                         "'2025-09-10T08:00:00Z' from 住宿费账户 where 学号 % 3 = 0")) ||
                     !DBCtrl::ExecuteSQL(QStringLiteral("select 住宿编号 from 住宿费账户")))
                     return DBCtrl::failure();
                 // The ids are taken out of the shared Rs before refreshAccounts is called, so the
                 // list no longer depends on that result.
                 QList<qint64> all;
                 for (int row = 0; row < DBCtrl::Rs.recordCount(); ++row)
                     all.append(DBCtrl::Rs.value(row, 0).toInt());
                 return FeeStore::refreshAccounts(all);
             })),
             "the payments");
        DBCtrl::CloseConn();
        const QString ready = uncharged() + QStringLiteral(".charged");
        QFile::remove(ready);
        must(QFile::copy(programDirectory() + QStringLiteral("/db.mdb"), ready), "the copy");
        return ready;
    }();
    return path;
}

// What a user waits for at 生成本学期费用…: the preview, then the charges made.
double chargeTheTerm()
{
    // Set on each call, because the stage builders set it only in the run that creates their file.
    asAdministrator();
    const qint64 term = termId();
    int lines = 0;
    const double ms = millisecondsOf([&] {
        const Fallible<Fees::ChargePlan> plan = Fees::planCharges(term);
        must(bool(plan), "the preview");
        const Fallible<Fees::ChargePlan> made = Fees::chargeTerm(*plan);
        must(bool(made), "charging");
        // Only the count leaves the timed part; it is checked after the clock has stopped.
        lines = int(made->lines.size());
    });
    must(lines == students, "a charge for every student");
    return ms;
}

void BM_ChargeTermOf30000Students(benchmark::State &state)
{
    for (auto _ : state) {
        // A new copy each time, as the previous iteration has already charged the term in its own.
        // The copying stays outside the reported time.
        useCopyOf(uncharged());
        state.SetIterationTime(chargeTheTerm() / 1000);
    }
    DBCtrl::CloseConn();
}
BENCHMARK(BM_ChargeTermOf30000Students)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ServerChargeTermOf30000Students(benchmark::State &state)
{
    if (benchServer().isEmpty())
        return state.SkipWithError("no server");
    for (auto _ : state) {
        // On the first call uncharged() may build its file here, while the location is not yet the
        // server.
        const QString location = copyOntoServer(QStringLiteral("bench_fees"), uncharged());
        Forms::destroyAll();
        // The old connection is closed before the location changes, so that the charging opens one
        // to the server.
        DBCtrl::CloseConn();
        DatabaseLocation::setFromCommandLine(location);
        state.SetIterationTime(chargeTheTerm() / 1000);
    }
    DBCtrl::CloseConn();
    // Cleared again, or later benchmarks would still be pointed at the server.
    DatabaseLocation::setFromCommandLine(QString());
}
BENCHMARK(BM_ServerChargeTermOf30000Students)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Every row of a list read as its window reads it, every field of each.
template <class Row, class Read> double readAll(const Read &read)
{
    // The sum depends on the rows read and is handed to DoNotOptimize, so the compiler cannot drop
    // the reads.
    qint64 checksum = 0;
    const double ms = millisecondsOf([&] {
        const Fallible<Rows<Row>> rows = read();
        must(bool(rows), "a list");
        for (int row = 0; row < rows->size(); ++row) {
            const Row r = rows->at(row);
            // Row needs these three members; both lists are summed over the same ones, so their
            // loops compare like with like.
            checksum += r.name.size() + r.className.size() + r.roomNo;
        }
    });
    benchmark::DoNotOptimize(checksum);
    return ms;
}

double studentList()
{
    return readAll<Students::Student>([] { return Students::living(); });
}

void BM_StudentListWithBalancesAgainstWithout(benchmark::State &state)
{
    useCopyOf(charged());
    Students::Filter withBalances;
    withBalances.withBalances = true;
    timeAgainstFloor(
        state,
        [&] { return readAll<Students::Student>([&] { return Students::living(withBalances); }); },
        [] { return studentList(); }, 4);
    DBCtrl::CloseConn();
}
BENCHMARK(BM_StudentListWithBalancesAgainstWithout)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_OwingListAgainstStudentList(benchmark::State &state)
{
    useCopyOf(charged());
    // Checked before timing: with fewer rows than the student list, the ratio would compare
    // unequal work.
    must(Fees::owing()->size() == students, "everybody owes");
    timeAgainstFloor(
        state, [] { return readAll<Fees::Owing>([] { return Fees::owing(); }); },
        [] { return studentList(); }, 4);
    DBCtrl::CloseConn();
}
BENCHMARK(BM_OwingListAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

// Outside the unnamed namespace, so other benchmark sources can link to it. The path is that of
// the shared file, so callers should work on a copy.
QString chargedFeesDormitory()
{
    return charged();
}
