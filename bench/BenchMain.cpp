/*
 * Runs the registered benchmarks inside a fully set up, normally invisible instance of the
 * program, then prints their medians beside floors and goals. MedianReporter stores the results
 * under benchmark names while the library prints them, and printSummary looks up the names listed
 * in the two tables, leaving out those that did not run. The environment must be set before the
 * application object exists, and the handlers and the user before the first benchmark. Started
 * with the desk flag, the same binary does none of this and acts as a desk instead.
 */
#include "../tests/support/Desk.h"
#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "common/MessageBox.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Prints as usual and keeps each benchmark's medians (its time and its counters), so that the
// run ends with the figures against their floors and goals.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // What the summary needs of one benchmark. The time is in the unit the benchmark was
    // registered with, so those in the tables below must use milliseconds.
    struct Medians
    {
        double ms = 0;
        // Read with at(), which throws for a missing name, so a benchmark has to set each counter
        // the summary asks of it.
        std::map<std::string, double> counters;
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // A benchmark of one repetition (which takes its own medians of rounds inside)
            // has no aggregate: its one run is its figure.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            // With 9 repetitions the single runs, the mean and the deviations are passed over and
            // only the median is kept.
            if (!single && (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median"))
                continue;
            // Built from the function name and arguments alone, without the suffixes the library
            // adds for iterations, repetitions or manual time, so that names like
            // BM_ReadEveryField/32767 match the tables.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            Medians &m = medians[name];
            m.ms = run.GetAdjustedRealTime();
            for (const auto &counter : run.counters)
                m.counters[counter.first] = counter.second.value;
        }
        // Gets every run, also those skipped above, as the base class does the printing.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, Medians> medians;
};

// The figures and what each must meet: a ratio to the floor timed beside it in the same
// benchmark (counter "ratio", or "rss_ratio" for memory), or an absolute time in milliseconds.
const struct
{
    // The label, padded to 66 characters; a longer one is not cut but pushes its row to the right.
    const char *figure;
    // Must equal the name ReportRuns builds, arguments included. A misspelt name raises no error:
    // its row is just missing from the summary.
    const char *benchmark;
    const char *counter; // empty: the benchmark's own time
    // The highest value that still counts as met: 1.3 allows a ratio of exactly 1.3, and with an
    // empty counter the number is milliseconds.
    double goal;
} goals[] = {
    {"start to the login window mapped / minimal Qt program", "BM_StartToLoginWindow", "ratio",
     1.2},
    {"peak RSS at the login window / minimal Qt program", "BM_StartToLoginWindow", "rss_ratio",
     1.25},
    {"read of every field, 1,000 students / sqlite3 loop", "BM_ReadEveryField/1000", "ratio", 1.1},
    {"read of every field, 8,000 students / sqlite3 loop", "BM_ReadEveryField/8000", "ratio", 1.1},
    {"read of every field, 32,767 students / sqlite3 loop", "BM_ReadEveryField/32767", "ratio",
     1.1},
    {"student list refill / the read alone", "BM_RefillStudentList", "ratio", 0.6},
    // What the window test of such a name held it to; its floor is the same list without it.
    {"student list with a name of 4,000,000 characters (ms)", "BM_OpenStudentListWithAHugeName", "",
     3000},
    {"server read, 1,000 students / libpq", "BM_ServerReadEveryField/1000", "ratio", 1.3},
    {"server read, 8,000 students / libpq", "BM_ServerReadEveryField/8000", "ratio", 1.3},
    {"server read, 32,767 students / libpq", "BM_ServerReadEveryField/32767", "ratio", 1.3},
    {"tarnwick-db backup / sqlite3 .backup", "BM_ToolBackup", "ratio", 1.3},
    {"type deletion with its backup / the same writes in plain SQL", "BM_DeleteTypeWithBackup",
     "ratio", 1.2},
    {"tarnwick-db report, whole process (ms)", "BM_ToolReport", "", 25},
    {"opening a database, 1,000 students (ms)", "BM_OpenDatabase/1000", "", 2},
    {"opening a database, 8,000 students (ms)", "BM_OpenDatabase/8000", "", 2},
    {"opening a database, 32,767 students (ms)", "BM_OpenDatabase/32767", "", 2},
    {"a move-in with its stay and entry / the three rows bare, file", "BM_MoveInAgainstBareInserts",
     "ratio", 1.1},
    {"a move-in with its stay and entry / one round trip, server",
     "BM_ServerMoveInAgainstOneRoundTrip", "ratio", 1.3},
    {"a move-in with its stay / one without", "BM_MoveInWithStayBesideOneWithout", "ratio", 1.15},
    {"a move-in with its bed / one without", "BM_MoveInWithBedBesideOneWithout", "ratio", 1.1},
    {"the stays window filled with 65,536 / the student list refilled with as many",
     "BM_FillStayWindowAgainstStudentList", "ratio", 1.2},
    {"200,000 stays filtered by room (ms)", "BM_FilterStaysByRoom", "", 20},
    {"200,000 stays filtered by a month (ms)", "BM_FilterStaysByMonth", "", 20},
    {"preview of a 3,000-row sheet (ms)", "BM_PreviewOf3000RowSheet", "", 300},
    {"allocation of 3,000 students to 1,000 rooms (ms)", "BM_Allocate3000StudentsTo1000Rooms", "",
     100},
    {"writing 3,000 students with their stays, file (ms)", "BM_Write3000StudentsToAFile", "", 1000},
    {"writing 3,000 students with their stays, server (ms)", "BM_ServerWrite3000Students", "",
     3000},
    {"tarnwick-db export stays .csv, 100,000 / sqlite3 -csv", "BM_ToolStaysCsvAgainstSqlite3",
     "ratio", 1.5},
    {"tarnwick-db export stays .xlsx, 100,000 / libxlsxwriter constant_memory",
     "BM_ToolStaysXlsxAgainstLibxlsxwriter", "ratio", 1.2},
    {"tarnwick-db history --room / sqlite3 -column", "BM_ToolHistoryByRoomAgainstSqlite3", "ratio",
     1.2},
    {"tarnwick-db history --from --to, a month / sqlite3 -column",
     "BM_ToolHistoryByMonthAgainstSqlite3", "ratio", 1.2},
    {"tarnwick-db intake, 3,000 rows / expat + the same inserts", "BM_ToolIntake3000AgainstExpat",
     "ratio", 1.5},
    // A year of the registers, each list against the student list's read, row for row.
    {"repairs list, 20,000 / the student list's read, row for row",
     "BM_RepairListAgainstStudentList", "ratio", 1.2},
    {"inspection results, 100,000 / the student list's read, row for row",
     "BM_InspectionResultsAgainstStudentList", "ratio", 1.2},
    {"visitors' book, 100,000 / the student list's read, row for row",
     "BM_VisitListAgainstStudentList", "ratio", 1.2},
    {"late returns, 10,000 / the student list's read, row for row",
     "BM_LateReturnListAgainstStudentList", "ratio", 1.2},
    {"the month report of a year of registers (ms)", "BM_MonthReport", "", 100},
    // Their windows refilled with every entry, beside the student list refilled, row for row.
    {"repairs window, 20,000 / the student list refilled, row for row",
     "BM_RepairWindowBesideStudentList", "ratio", 1.2},
    {"inspections window, 100,000 / the student list refilled, row for row",
     "BM_InspectionWindowBesideStudentList", "ratio", 1.2},
    {"visitors window, 100,000 / the student list refilled, row for row",
     "BM_VisitWindowBesideStudentList", "ratio", 1.2},
    {"late returns window, 10,000 / the student list refilled, row for row",
     "BM_LateReturnWindowBesideStudentList", "ratio", 1.2},
    {"the report's 月报 page of a year of registers (ms)", "BM_MonthReportPage", "", 100},
    {"room manager read, 20,000 rooms in 40 buildings / in none",
     "BM_RoomManagerReadOf20000RoomsIn40Buildings", "ratio", 1.2},
    {"door cards of 2,000 rooms read and written to PDF (ms)", "BM_DoorCardsOf2000RoomsToPdf", "",
     5000},
    {"room manager filled, 20,000 rooms in 40 buildings / in none",
     "BM_RoomManagerFillOf20000RoomsIn40Buildings", "ratio", 1.2},
    {"a term's charges for 30,000 students, preview and made, file (ms)",
     "BM_ChargeTermOf30000Students", "", 2000},
    {"a term's charges for 30,000 students, preview and made, server (ms)",
     "BM_ServerChargeTermOf30000Students", "", 5000},
    {"30,000 students with their balances / without", "BM_StudentListWithBalancesAgainstWithout",
     "ratio", 1.2},
    {"the owing list of 30,000 students / the student list's read",
     "BM_OwingListAgainstStudentList", "ratio", 1.2},
};

// Ratios between two benchmarks of their own.
const struct
{
    // The median time of this one is divided by that of the baseline. Both need the same time
    // unit; the result is printed without a goal.
    const char *measured;
    const char *baseline;
} ratios[] = {
    {"BM_OccupancyReport", "BM_CountStudents"},
    {"BM_OccupancyReport", "BM_ReadEveryField/32767"},
    {"BM_AddStuInfo1000", "BM_AddStuInfo1000WithoutStays"},
    {"BM_DeleteLargeRoomTypeInRoomManager", "BM_DeleteLargeRoomTypeInRoomManagerWithoutHistory"},
    {"BM_FillStayWindowWith200000", "BM_FillStayWindowAgainstStudentList"},
    {"BM_PreviewOf3000RowSheet", "BM_Read3000RowSheet"},
    {"BM_Write3000StudentsToAFile", "BM_Insert3000StudentsToAFile"},
    {"BM_ServerWrite3000Students", "BM_ServerInsert3000Students"},
};

// Reads the medians only after all benchmarks have finished, since a ratio may join two that ran
// far apart.
void printSummary(const MedianReporter &reporter)
{
    std::printf("\n%-66s %10s %10s %7s %7s\n", "figure (medians)", "figure", "floor", "ratio",
                "goal");
    for (const auto &goal : goals) {
        const auto found = reporter.medians.find(goal.benchmark);
        // Not run, for instance because a filter on the command line left it out.
        if (found == reporter.medians.end())
            continue;
        const MedianReporter::Medians &m = found->second;
        const bool absolute = *goal.counter == 0;
        const bool memory = std::string(goal.counter) == "rss_ratio";
        // The figure is what is shown, the value below is what is held against the goal. For
        // memory the figure comes from a counter, as the benchmark's own time says nothing about
        // it.
        const double figure = memory ? m.counters.at("rss_mb") : m.ms;
        // The ratio is the median of a counter, not the printed figure divided by the printed
        // floor, so the three numbers in a row need not agree exactly. A ratio of 1.25 against a
        // goal of 1.2 prints MISSED.
        const double value = absolute ? m.ms : m.counters.at(goal.counter);
        const char *unit = memory ? "MB" : "ms";
        if (absolute)
            std::printf("%-66s %7.2f %s %10s %7s %7.2f %s\n", goal.figure, figure, unit, "", "",
                        goal.goal, value <= goal.goal ? "met" : "MISSED");
        else
            std::printf("%-66s %7.2f %s %7.2f %s %7.2f %7.2f %s\n", goal.figure, figure, unit,
                        m.counters.at(memory ? "floor_rss_mb" : "floor_ms"), unit, value, goal.goal,
                        value <= goal.goal ? "met" : "MISSED");
    }
    const auto start = reporter.medians.find("BM_StartToLoginWindow");
    if (start != reporter.medians.end()) {
        // Both extra figures are divided by the same floors as the two goals of this benchmark, so
        // their ratios can be compared directly with those above.
        const auto &counters = start->second.counters;
        std::printf("the minimal program showing the login window's Chinese text in its face, at "
                    "its size: %.2f ms (%.2f of the minimal program), %.2f MB (%.2f)\n",
                    counters.at("chinese_ms"), counters.at("chinese_ms") / counters.at("floor_ms"),
                    counters.at("chinese_rss_mb"),
                    counters.at("chinese_rss_mb") / counters.at("floor_rss_mb"));
    }
    // The exports' memory, which must not grow with the rows.
    for (const char *name :
         {"BM_ToolStaysCsvAgainstSqlite3", "BM_ToolStaysXlsxAgainstLibxlsxwriter"}) {
        // The rows grow fourfold between the two sizes, so memory that depends on them would show
        // as a clear gap. The numbers are only printed; nothing here judges them.
        const auto found = reporter.medians.find(name);
        if (found != reporter.medians.end())
            std::printf(
                "%s: peak memory %.1f MB at 25,000 stays, %.1f MB at 100,000 (floor %.1f MB)\n",
                name, found->second.counters.at("rss_mb_25000"),
                found->second.counters.at("rss_mb"), found->second.counters.at("floor_rss_mb"));
    }
    // A pair is printed only when both its benchmarks ran, so a filtered run shows fewer lines.
    for (const auto &ratio : ratios) {
        const auto measured = reporter.medians.find(ratio.measured);
        const auto baseline = reporter.medians.find(ratio.baseline);
        if (measured != reporter.medians.end() && baseline != reporter.medians.end())
            std::printf("median %s / %s = %.2f\n", ratio.measured, ratio.baseline,
                        measured->second.ms / baseline->second.ms);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before the rest because this role needs neither windows nor benchmarks, and the
    // process may have only one application object. The flag has to be the first argument; mid(2)
    // drops it and the program's name, and the desk's result becomes the exit status.
    if (argc >= 2 && qstrcmp(argv[1], deskFlag) == 0) {
        QCoreApplication desk(argc, argv);
        useChineseRegionalSettings();
        return runDesk(desk.arguments().mid(2));
    }
    // Only a default: a platform already set in the environment is kept, so the windows can be
    // watched on a real screen. QApplication reads the variable in its constructor, so this must
    // come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A sort the user chose must not change what is measured, nor a run the user's settings.
    QTemporaryDir settingsHome;
    // QSettings looks here for the user's files on Unix. The directory is declared before the
    // application, so it is removed after the application is gone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    QApplication app(argc, argv);
    setupApplication(app);
    // A failing statement must not wait for a click.
    setMsgBoxHandler([](const MsgRequest &box) {
        // Goes to stderr, apart from the results on stdout. Every box gets the answer Ok,
        // questions included, so a benchmark cannot take the path of a refusal through a box.
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return MsgAnswer::Ok;
    });
    // Windows closed by a benchmark do not end the run.
    setProgramEndHandler([](ProgramEnd) {});
    // The benchmarks work as an administrator: the deletions they weigh are an
    // administrator's.
    Session::setUser(QStringLiteral("bench"));
    Session::setRole(Session::Role::Administrator);
    // Takes the library's own options out of the arguments; QApplication has already taken out
    // Qt's.
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    // The reporter given here replaces the library's default one for the console.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    // Closed while the application object still exists, since it is destroyed only when main
    // returns.
    DBCtrl::CloseConn();
    // The status does not depend on the goals: a missed one shows only in the summary, so a script
    // has to read the output.
    return 0;
}
