// The data store on a PostgreSQL server: reading every student, against bare libpq; the
// student list refilled; four desks moving students in at once. The server is one of the
// run's own, started by the tests' script and stopped at the end.

#include "BenchDatabase.h"
#include "Floor.h"

#include "../tests/support/Desk.h"
#include "common/Forms.h"
#include "data/engine/Engine.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmMain.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

// The process id keeps simultaneous runs apart, yet gives start and stop the same directory within
// one run.
QString serverDirectory()
{
    return QStringLiteral("/tmp/tarnwick-bench-server-%1").arg(QCoreApplication::applicationPid());
}

// Blocks for at most two minutes and reports no result; server() judges a start by whether the
// conninfo file can be opened. A script still running after that is killed when the QProcess is
// destroyed.
void script(const QString &command)
{
    QProcess run;
    // Figures of a server that waits for its disk, as an office's does.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TARNWICK_TEST_SERVER_FSYNC"), QStringLiteral("on"));
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral("bash"),
              {QStringLiteral(TEST_SERVER_SCRIPT), command, serverDirectory()});
    run.waitForFinished(120000);
}

// The server's connection string; empty, having said why, when none can run here.
QString server()
{
    // Runs once per process, and a failure is remembered too: the empty string stays, so later
    // benchmarks skip without trying to start a server again.
    static const QString location = [] {
        script(QStringLiteral("start"));
        QFile conninfo(serverDirectory() + QStringLiteral("/conninfo"));
        if (!conninfo.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "no PostgreSQL server for the benchmarks\n");
            return QString();
        }
        // Registered only after a successful start, so the server lasts until the process exits
        // normally.
        std::atexit([] { script(QStringLiteral("stop")); });
        return QString::fromUtf8(conninfo.readAll()).trimmed();
    }();
    return location;
}

// A schema of its own on the server, holding a copy of the dormitory.
QString onServer(const QString &schema, const QString &dormitory)
{
    // The search path travels in the connection string, so each connection opened with it finds
    // the tables without naming the schema. For bench_desks the text added is " options='-c
    // search_path=bench_desks'".
    const QString location = server() + QStringLiteral(" options='-c search_path=%1'").arg(schema);
    EngineError error;
    std::shared_ptr<Engine> db = DatabaseLocation::open(server(), &error);
    Fallible<QList<int>> copied;
    // Each step runs only if the one before succeeded. Dropping first makes the call repeatable:
    // an existing schema of that name is lost with all it holds, and the copy goes into an empty
    // one.
    if (!db ||
        !db->execute(QStringLiteral("drop schema if exists %1 cascade").arg(schema), {}, nullptr,
                     &error) ||
        !db->execute(QStringLiteral("create schema ") + schema, {}, nullptr, &error) ||
        !(copied = copyDatabase(dormitory, location))) {
        std::fprintf(stderr, "cannot copy %s onto the server: %s%s\n", qPrintable(dormitory),
                     qPrintable(error.message()), qPrintable(copied.outcome.text));
        // std::exit still runs the exit handler that stops the server.
        std::exit(1);
    }
    return location;
}

// A schema of the server holding the dormitory of that many students.
QString studentsOnServer(int count)
{
    static std::map<int, QString> copied;
    // A reference into the map, so the assignment below fills the cache. Without a server the
    // entry stays empty, which callers take as the sign to skip.
    QString &location = copied[count];
    if (location.isEmpty() && !server().isEmpty())
        location = onServer(QStringLiteral("bench_students_%1").arg(count), dormitoryWith(count));
    return location;
}

// Windows go first, then the connection they may be reading through, and only then does the
// location change. An empty location ends the use of the server.
void useServer(const QString &location)
{
    Forms::destroyAll();
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(location);
}

// The same rows through libpq itself, text results, each text cell made a QString.
double readWithLibpq(PGconn *connection)
{
    qint64 checksum = 0;
    // The timed part covers the query, the transfer, the conversion to QString and the freeing of
    // the result.
    const double ms = millisecondsOf([&] {
        PGresult *result = PQexec(connection, "select * from 学生信息");
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // libpq returns an empty string for a null, so without this test nulls would be
                // converted like text.
                if (PQgetisnull(result, r, c))
                    continue;
                const QString text =
                    QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c));
                checksum += text.size();
            }
        }
        PQclear(result);
    });
    // Keeps the compiler from dropping the conversions, whose results are otherwise unused.
    benchmark::DoNotOptimize(checksum);
    return ms;
}

// Every field of every student through ExecuteSQL and Rs on the server, against libpq.
void BM_ServerReadEveryField(benchmark::State &state)
{
    const int count = int(state.range(0));
    if (studentsOnServer(count).isEmpty())
        return state.SkipWithError("no server");
    useServer(studentsOnServer(count));
    // The same connection string as the data store's, so the unqualified table name leads both
    // readers to the same rows.
    PGconn *connection = PQconnectdb(studentsOnServer(count).toUtf8().constData());
    // The last argument grows as the dormitory shrinks: 32,767 students give 2, 1,000 would give
    // 65, and qMax keeps it from falling below 1.
    timeAgainstFloor(
        state, [] { return readEveryStudent(); },
        [connection] { return readWithLibpq(connection); }, qMax(1, 32767 * 2 / count));
    PQfinish(connection);
    useServer(QString());
}
BENCHMARK(BM_ServerReadEveryField)
    ->DORMITORY_SIZES->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_ServerRefillStudentListWithAllStudents(benchmark::State &state)
{
    if (studentsOnServer(32767).isEmpty())
        return state.SkipWithError("no server");
    useServer(studentsOnServer(32767));
    FrmMain *window = showStudentList();
    // SetIterationTime takes seconds, hence the division.
    for (auto _ : state)
        state.SetIterationTime(refillTheStudentList(window, 32767) / 1000);
    useServer(QString());
}
BENCHMARK(BM_ServerRefillStudentListWithAllStudents)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Four desks, four connections, each moving 1,000 students in at the same moment.
void BM_FourDesksMoveIn1000StudentsEach(benchmark::State &state)
{
    if (server().isEmpty())
        return state.SkipWithError("no server");
    static const QString rooms = makeDormitory(QStringLiteral("server-rooms.mdb"), {10, 100, 0, 0});
    for (auto _ : state) {
        state.PauseTiming();
        // Copied anew in each iteration, since the check below expects exactly the 4,000 students
        // of this round.
        const QString location = onServer(QStringLiteral("bench_desks"), rooms);
        QTemporaryDir dir;
        const QString go = dir.filePath(QStringLiteral("go"));
        std::vector<std::unique_ptr<QProcess>> desks;
        // The student numbers do not overlap: desk 0 adds 1 to 1000, desk 3 adds 3001 to 4000. The
        // second number depends on i alone, so all four desks go through the same targets in the
        // same order. Desk 2 at i = 5 gets add-student:2005:1005.
        for (int desk = 0; desk < 4; ++desk) {
            QStringList operations;
            for (int i = 1; i <= 1000; ++i)
                operations.append(QStringLiteral("add-student:%1:%2")
                                      .arg(desk * 1000 + i)
                                      .arg(1000 + (desk * 1000 + i) % 1000));
            // A QProcess can be neither copied nor moved, so the vector holds pointers.
            desks.push_back(std::make_unique<QProcess>());
            if (!startDesk(*desks.back(), location, go, operations)) {
                std::fprintf(stderr, "%s\n", desks.back()->readAllStandardError().constData());
                return state.SkipWithError("a desk did not start");
            }
        }
        // Copying the schema and starting the desks stay out of the time.
        state.ResumeTiming();
        // The file's appearance is the signal to begin; nothing is written to it.
        QFile(go).open(QIODevice::WriteOnly);
        bool allAdded = true;
        for (auto &desk : desks) {
            desk->waitForFinished(600000);
            const QStringList results = QString::fromUtf8(desk->readAllStandardOutput())
                                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Exactly 1,000 lines of "true" are required, so a desk that stopped early fails as
            // well as one that was refused. A failure is only noted here, so that the remaining
            // desks are still waited for.
            if (results != QStringList(1000, QStringLiteral("true"))) {
                allAdded = false;
                std::fprintf(stderr, "a desk: %lld results, first refusal: %s\n",
                             qint64(results.size()),
                             qPrintable(results.filter(QStringLiteral("false")).value(0)));
            }
        }
        state.PauseTiming();
        EngineError error;
        // A separate connection sees only what the desks have committed.
        std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
        Recordset counts;
        db->execute(QStringLiteral("select count(*), count(distinct 学号), count(姓名), "
                                   "count(日期), min(学号), max(学号) from 学生信息"),
                    {}, &counts, &error);
        // count(column) leaves out nulls, so a row lacking its name or date shows as a smaller
        // count. With 4,000 distinct numbers between 1 and 4000, each number is there exactly
        // once.
        const bool whole = counts.field(0).toInt() == 4000 && counts.field(1).toInt() == 4000 &&
                           counts.field(2).toInt() == 4000 && counts.field(3).toInt() == 4000 &&
                           counts.field(4).toInt() == 1 && counts.field(5).toInt() == 4000;
        if (!allAdded || !whole)
            return state.SkipWithError("a student was lost, doubled or half written");
        // The timer must be running again when the loop comes round, because the next iteration
        // starts by pausing it.
        state.ResumeTiming();
    }
}
void BM_ServerMoveInWithAndWithoutItsLogEntry(benchmark::State &state)
{
    if (server().isEmpty())
        return state.SkipWithError("no server");
    static const QString rooms = makeDormitory(QStringLiteral("server-rooms.mdb"), {10, 100, 0, 0});
    // Each call of the callback rebuilds the schema and points the data store at it, so move-ins
    // after it start from the same dormitory.
    timeMoveInsBesideTheirLogEntries(
        state, [] { useServer(onServer(QStringLiteral("bench_log"), rooms)); });
    useServer(QString());
}
BENCHMARK(BM_ServerMoveInWithAndWithoutItsLogEntry)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_FourDesksMoveIn1000StudentsEach)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

// Outside the unnamed namespace, so that other benchmarks can share this one server; the first
// call starts it.
QString benchServer()
{
    return server();
}

// Replaces any schema of that name, and ends the process if the copy fails.
QString copyOntoServer(const QString &schema, const QString &dormitory)
{
    return onServer(schema, dormitory);
}
