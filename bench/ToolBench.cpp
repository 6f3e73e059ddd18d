// The tool's long outputs and its intake, whole processes against their floors, each pair in
// the same run, alternating round by round, medians of 9 rounds:
//   the stays' export of 100,000 stays to .csv against `sqlite3 -csv` of the same columns,
//   and to .xlsx against libxlsxwriter in its constant-memory mode (stays_xlsx_floor), with
//   the exports' peak memory at 25,000 and at 100,000 stays;
//   `history --room` and `history --from --to` of a month against `sqlite3 -column` of the
//   same rows and columns;
//   `intake` of a 3,000-row .xlsx against reading the same cells with expat and inserting the
//   same rows in one transaction (intake_floor).

#include "BenchDatabase.h"
#include "Floor.h"

#include "data/base/Text.h"
#include "data/dormitory/StayHistory.h"
#include "export/TableExport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

// POSIX leaves it to the program to declare this; runProcess copies it into the environment of
// each child.
extern char **environ;

namespace {

// An odd count, so a single round stands in the middle of the sorted times. Ours goes first in
// rounds 0, 2, 4, 6 and 8, the floor in the other four.
constexpr int rounds = 9;

QString dataDirectory()
{
    // Beside the benchmark's own executable, whatever the working directory. mkpath also succeeds
    // when the directory is there already, so callers can write into it at once.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    return dir;
}

// The tool of this build, or another build's named by TARNWICK_BENCH_TOOL (to measure a change
// against what was before it, in the same run of the floors).
QString tool()
{
    // A variable that is unset and one set to nothing both read as empty, and both choose this
    // build's tool.
    const QString other = qEnvironmentVariable("TARNWICK_BENCH_TOOL");
    return other.isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/../tarnwick-db")
               : other;
}

// 4,000 students living in 1,000 rooms and the stays before them: 100,000 and 25,000 stays.
QString stays(int count)
{
    // One slot for 100,000 and one for whatever else is asked, so a third size would need a slot
    // of its own: it would get the path of the smaller database already made.
    static QString hundred, quarter;
    QString &path = count == 100000 ? hundred : quarter;
    // Made at the first call and kept for the process. The last number is the stays already ended:
    // 100,000 less the 4,000 still living there gives 96,000.
    if (path.isEmpty())
        path = makeDormitory(QStringLiteral("tool-stays-%1.mdb").arg(count),
                             {10, 100, 4000, 400, true, count - 4000});
    return path;
}

// What one finished process cost.
struct Run
{
    // Wall time from just before the spawn to just after the wait, so starting the process is part
    // of it.
    double ms = 0;
    // Stays 0 when no peak could be read.
    double rssMb = 0;
};

// Runs a program to its end, its output to a file (or /dev/null): the elapsed time and its
// peak memory, as the preloaded peak_memory tells it.
Run runProcess(const QString &program, const QStringList &arguments,
               const QString &output = QStringLiteral("/dev/null"))
{
    // These strings own the bytes argv points into. All of them are added before the first pointer
    // is taken, because a growing vector moves its strings and would leave earlier pointers
    // dangling.
    std::vector<std::string> texts{program.toStdString()};
    for (const QString &a : arguments)
        texts.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &t : texts)
        argv.push_back(t.data());
    // posix_spawn is given no count; the null pointer ends the list, here and in env.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const QByteArray out = QFile::encodeName(output);
    // Opened in the child as its standard output, truncated so that no tail of a longer earlier
    // output remains. Standard error is left alone, so a failing program's message still shows.
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const QString peakFile = dataDirectory() + QStringLiteral("/peak.txt");
    // Otherwise a run that writes no peak would be credited with that of the process before it.
    QFile::remove(peakFile);
    std::vector<std::string> environment{"LD_PRELOAD=" PEAK_MEMORY_LIBRARY,
                                         "TARNWICK_PEAK_FILE=" + peakFile.toStdString()};
    std::vector<char *> env;
    // An inherited LD_PRELOAD is left out, so that the one added below is the only one; 11 is the
    // length of the name with its equals sign.
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0)
            env.push_back(*e);
    }
    for (std::string &e : environment)
        env.push_back(e.data());
    env.push_back(nullptr);
    timespec start{}, end{};
    // Read only after the arguments and environment are built, and from a clock that does not jump
    // when the system time is set.
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so callers give the program's full path. It returns an
    // error number, 0 for success.
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&files);
    int status = 0;
    rusage usage{};
    // The wait is tried only after a successful spawn. A failure ends the whole benchmark, since
    // the time of a run that did not do its work must not enter a median.
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (%d)\n", argv[0], WEXITSTATUS(status));
        std::exit(1);
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    QFile peak(peakFile);
    // The file holds kilobytes: a text of 51200 becomes 50 MB. A missing or unreadable number
    // counts as 0.
    const double kb = peak.open(QIODevice::ReadOnly) ? peak.readAll().trimmed().toDouble() : 0;
    // The nanosecond part may be negative and still comes out right: from 10.9 s to 12.1 s is 2000
    // - 800 = 1200 ms.
    return {double(end.tv_sec - start.tv_sec) * 1e3 + double(end.tv_nsec - start.tv_nsec) / 1e6,
            kb / 1024};
}

// Ours and the floor alternately, each first in every other round, `prepare` (untimed) before
// each; the benchmark's time is ours.
void sideBySide(benchmark::State &state, const std::function<void()> &prepare,
                const std::function<Run()> &ours, const std::function<Run()> &floor,
                const char *what)
{
    std::vector<double> ourMs, floorMs, ourRss, floorRss;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            Run o, f;
            for (int turn = 0; turn < 2; ++turn) {
                prepare();
                // The parity of round plus turn gives each side exactly one turn a round, so both
                // o and f are filled: round 0 runs ours then the floor, round 1 the floor then
                // ours. Neither side always profits from files the other has just brought into the
                // cache.
                if ((round + turn) % 2 == 0)
                    o = ours();
                else
                    f = floor();
            }
            ourMs.push_back(o.ms);
            floorMs.push_back(f.ms);
            ourRss.push_back(o.rssMb);
            floorRss.push_back(f.rssMb);
        }
        // The library takes seconds, the rounds are in milliseconds. The value counts only for
        // benchmarks registered with UseManualTime.
        state.SetIterationTime(median(ourMs) / 1000);
    }
    const double a = median(ourMs), b = median(floorMs);
    state.counters["floor_ms"] = b;
    // Below 1 ours is the faster; 0 stands for a floor that took no measurable time.
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["rss_mb"] = median(ourRss);
    state.counters["floor_rss_mb"] = median(floorRss);
    std::printf("%s: ours %.1f ms, floor %.1f ms, ratio %.2f; peak memory ours %.1f MB, floor "
                "%.1f MB (medians of %d rounds)\n",
                what, a, b, b > 0 ? a / b : 0, median(ourRss), median(floorRss), rounds);
}

// The 13 columns of the export, without 记录编号, by which the CSV floor only sorts.
const QString staysSelect = QStringLiteral(
    "select 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, 迁出日期, 结束方式, "
    "入住登记人, 迁出登记人, 学籍号 from 住宿记录");

void exportStays(benchmark::State &state, const QString &suffix,
                 const std::function<Run(const QString &db, const QString &out)> &floor,
                 const char *what)
{
    // The command line names no format, so the suffix of the output file is all that tells the
    // tool which one to write.
    const QString out = dataDirectory() + QStringLiteral("/stays-ours.") + suffix;
    const QString floorOut = dataDirectory() + QStringLiteral("/stays-floor.") + suffix;
    // Runs before every process, so each one creates its file anew and none has an old file to
    // replace.
    const auto prepare = [&] {
        QFile::remove(out);
        QFile::remove(floorOut);
    };
    const auto ours = [&](const QString &db) {
        return runProcess(tool(), {QStringLiteral("export"), db, QStringLiteral("stays"), out});
    };
    // Memory that does not grow with the rows: the peak at a quarter of them.
    prepare();
    // A single run outside the rounds, read for its memory alone; its time is dropped.
    const double quarterRss = ours(stays(25000)).rssMb;
    // The large database is made when stays is first called, but as an argument, before runProcess
    // starts its clock, so making it is not timed.
    sideBySide(
        state, prepare, [&] { return ours(stays(100000)); },
        [&] { return floor(stays(100000), floorOut); }, what);
    state.counters["rss_mb_25000"] = quarterRss;
    std::printf("%s: peak memory of ours at 25,000 stays %.1f MB\n", what, quarterRss);
}

void BM_ToolStaysCsvAgainstSqlite3(benchmark::State &state)
{
    exportStays(
        state, QStringLiteral("csv"),
        [](const QString &db, const QString &out) {
            // sqlite3 prints its rows, so the output path goes to runProcess as the redirection
            // and writing the file is part of the time, as it is for the tool.
            return runProcess(QStringLiteral("/usr/bin/sqlite3"),
                              {QStringLiteral("-csv"), QStringLiteral("-header"), db,
                               staysSelect + QStringLiteral(" order by 记录编号")},
                              out);
        },
        "tarnwick-db export DB stays OUT.csv, 100,000 stays");
}
BENCHMARK(BM_ToolStaysCsvAgainstSqlite3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ToolStaysXlsxAgainstLibxlsxwriter(benchmark::State &state)
{
    exportStays(
        state, QStringLiteral("xlsx"),
        [](const QString &db, const QString &out) {
            // This floor writes the workbook itself: the path is an argument, and its standard
            // output goes to /dev/null.
            return runProcess(QStringLiteral(STAYS_XLSX_FLOOR), {db, out});
        },
        "tarnwick-db export DB stays OUT.xlsx, 100,000 stays");
}
BENCHMARK(BM_ToolStaysXlsxAgainstLibxlsxwriter)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The statement as sqlite3 takes it, its values written in.
QString withValues(StayHistory::Query query)
{
    // Each value replaces the leftmost mark still there, so the values must be in the order of the
    // marks and as many as they are. No value may hold a question mark or a quote; the room
    // numbers and dates used here hold neither.
    QString sql = query.sql;
    for (const Value &value : query.params) {
        const qsizetype at = sql.indexOf(QLatin1Char('?'));
        sql.replace(at, 1, QLatin1Char('\'') + value.toString() + QLatin1Char('\''));
    }
    return sql;
}

// The rows of the history, the columns it prints (学籍号 only where a stay has one: none here).
QString historySql(const StayHistory::Filter &filter, const QString &db)
{
    QDate earliest;
    // The earliest date is looked up only if the filter has a statement for it; otherwise select
    // gets a null date.
    if (!StayHistory::earliestQuery(filter).sql.isEmpty()) {
        sqlite3 *handle = nullptr;
        sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(handle, "select min(入住日期) from 住宿记录", -1, &stmt, nullptr);
        // min() gives one row even for an empty table, its value then null, which leaves the date
        // invalid.
        if (sqlite3_step(stmt) == SQLITE_ROW)
            earliest = QDate::fromString(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                Qt::ISODate);
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
    }
    QString sql = withValues(StayHistory::select(filter, earliest));
    // Takes 记录编号 and 学籍号 out, leaving 12 columns of 14. The text must match StayHistory's column
    // list exactly: if that list changes, nothing is replaced and the floor prints columns the
    // tool does not.
    sql.replace(QStringLiteral("select 记录编号, 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, "
                               "入住日期, 迁出日期, 结束方式, 入住登记人, 迁出登记人, 学籍号 from "
                               "住宿记录"),
                QStringLiteral("select 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, "
                               "迁出日期, 结束方式, 入住登记人, 迁出登记人 from 住宿记录"));
    return sql;
}

void history(benchmark::State &state, const StayHistory::Filter &filter, const QStringList &options,
             const char *what)
{
    const QString db = stays(100000);
    // Built once, before any round, so the lookup of the earliest date is not charged to the
    // floor.
    const QString sql = historySql(filter, db);
    sideBySide(
        state, [] {},
        [&] {
            return runProcess(tool(), QStringList{QStringLiteral("history"), db} + options);
        },
        [&] {
            return runProcess(QStringLiteral("/usr/bin/sqlite3"),
                              {QStringLiteral("-column"), QStringLiteral("-header"), db, sql});
        },
        what);
}

void BM_ToolHistoryByRoomAgainstSqlite3(benchmark::State &state)
{
    StayHistory::Filter filter;
    filter.roomNo = 1301;
    // The filter shapes the floor's statement and the options drive the tool, so both must name
    // the same room, or the two would list different rows.
    history(state, filter, {QStringLiteral("--room"), QStringLiteral("1301")},
            "tarnwick-db history DB --room 1301");
}
BENCHMARK(BM_ToolHistoryByRoomAgainstSqlite3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ToolHistoryByMonthAgainstSqlite3(benchmark::State &state)
{
    StayHistory::Filter filter;
    filter.from = QDate(2013, 3, 1);
    filter.to = QDate(2013, 3, 31);
    history(state, filter,
            {QStringLiteral("--from"), QStringLiteral("2013-03-01"), QStringLiteral("--to"),
             QStringLiteral("2013-03-31")},
            "tarnwick-db history DB --from 2013-03-01 --to 2013-03-31");
}
BENCHMARK(BM_ToolHistoryByMonthAgainstSqlite3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 1,000 rooms without students, and the registrar's list of 3,000 with a room for each, in
// the order the rooms' sexes and beds take them.
QString intakeRooms()
{
    // Serves as a master: the sheet is made from it read-only, and the intakes run on copies, so
    // it stays without students.
    static const QString path =
        makeDormitory(QStringLiteral("tool-intake-rooms.mdb"), {10, 100, 0, 0, true});
    return path;
}

QString intakeSheet()
{
    // Runs once in a process, at the first call, so the sheet is written before any round is
    // timed.
    static const QString path = [] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(intakeRooms()).constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(
            db,
            "select r.房间编号, r.使用性别, t.限住人数 from 房间信息 r join 房间类型 "
            "t on t.类型编号 = r.房间类型 where r.可否入住 order by r.房间编号",
            -1, &stmt, nullptr);
        QList<QPair<int, QString>> beds;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // One entry for each bed: a room with 限住人数 4 adds its number and sex four times.
            for (int b = 0; b < sqlite3_column_int(stmt, 2); ++b)
                beds.append({sqlite3_column_int(stmt, 0),
                             QString::fromUtf8(
                                 reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))});
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        TextTable table;
        table.headers = {QStringLiteral("学籍号"), QStringLiteral("姓名"),
                         QStringLiteral("性别"),   QStringLiteral("班级"),
                         QStringLiteral("手机"),   QStringLiteral("房间号")};
        // One flag for each header, in the same order: only 学籍号 and 房间号 are numbers.
        table.numberColumns = {true, false, false, false, false, true};
        // Stops at 3,000 students or when the beds run out, whichever comes first. Row 31 gets
        // 202601000031, class 1 + 30 / 30 = 2, and a phone ending in 31 padded with zeros to eight
        // digits. Student numbers this long need the 64-bit literal.
        for (int i = 1, bed = 0; i <= 3000 && bed < beds.size(); ++bed) {
            table.rows.append({QString::number(202601000000LL + i), QStringLiteral("新生%1").arg(i),
                               beds[bed].second, QStringLiteral("2026级%1班").arg(1 + (i - 1) / 30),
                               QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                               QString::number(beds[bed].first)});
            ++i;
        }
        // A shorter sheet would still run, but under a name that promises 3,000 rows.
        if (table.rows.size() != 3000) {
            std::fprintf(stderr, "not beds enough for the sheet\n");
            std::exit(1);
        }
        const QString file = dataDirectory() + QStringLiteral("/tool-新生3000.xlsx");
        QFile::remove(file);
        if (TableExport::write(file, table, QStringLiteral("新生")).kind != Outcome::Kind::Done) {
            std::fprintf(stderr, "cannot write the sheet\n");
            std::exit(1);
        }
        return file;
    }();
    return path;
}

void BM_ToolIntake3000AgainstExpat(benchmark::State &state)
{
    const QString sheet = intakeSheet();
    const QString ours = dataDirectory() + QStringLiteral("/intake-ours.mdb");
    const QString floor = dataDirectory() + QStringLiteral("/intake-floor.mdb");
    // Each on a fresh copy of the rooms, its backups of earlier rounds gone.
    const auto prepare = [&] {
        for (const QString &path : {ours, floor}) {
            // QFile::copy does not overwrite, so without the removal the second round would run on
            // a database already filled.
            QFile::remove(path);
            QFile::copy(intakeRooms(), path);
        }
        QDir backups(dataDirectory());
        // The pattern also matches the fresh copy itself, which is therefore spared.
        for (const QString &name : backups.entryList({QStringLiteral("intake-ours*")}, QDir::Files))
            if (backups.filePath(name) != ours)
                QFile::remove(backups.filePath(name));
    };
    // Made into text once, so every run of the floor gets the same date.
    const QString today = shortDateText(QDate::currentDate());
    sideBySide(
        state, prepare,
        [&] {
            return runProcess(tool(), {QStringLiteral("intake"), ours, sheet});
        },
        [&] {
            return runProcess(QStringLiteral(INTAKE_FLOOR), {floor, sheet, today});
        },
        "tarnwick-db intake DB 3,000 rows");
}
// One iteration is enough, as sideBySide does its nine rounds within it and reports their median
// as the manual time.
BENCHMARK(BM_ToolIntake3000AgainstExpat)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
