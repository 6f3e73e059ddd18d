#include "../tests/support/Desk.h"
#include "common/ApplicationSetup.h"
#include "common/Forms.h"
#include "common/MessageBox.h"
#include "data/DBCtrl.h"
#include "data/Session.h"
#include "data/Text.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Prints as usual and keeps each benchmark's median, so that the run ends with the ratios
// the targets are stated in.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

const struct
{
    const char *measured;
    const char *baseline;
} ratios[] = {
    {"BM_ExecuteSQLAndWalkRs", "BM_DirectSqliteRead"},
    {"BM_RefillStudentListWithAllStudents", "BM_ExecuteSQLAndWalkRs"},
    {"BM_OccupancyReport", "BM_CountStudents"},
    {"BM_OccupancyReport", "BM_ExecuteSQLAndWalkRs"},
    {"BM_ServerExecuteSQLAndWalkRs", "BM_ServerDirectLibpqRead"},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 2 && qstrcmp(argv[1], deskFlag) == 0) {
        QCoreApplication desk(argc, argv);
        useChineseRegionalSettings();
        return runDesk(desk.arguments().mid(2));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A sort the user chose must not change what is measured, nor a run the user's settings.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    QApplication app(argc, argv);
    setupApplication(app);
    // A failing statement must not wait for a click.
    setMsgBoxHandler([](const MsgRequest &box) {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        return MsgAnswer::Ok;
    });
    // Windows closed by a benchmark do not end the run.
    setProgramEndHandler([](ProgramEnd) {});
    // The benchmarks work as an administrator: the deletions they weigh are an
    // administrator's.
    Session::setUser(QStringLiteral("bench"));
    Session::setRole(Session::Role::Administrator);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &ratio : ratios) {
        const auto measured = reporter.medians.find(ratio.measured);
        const auto baseline = reporter.medians.find(ratio.baseline);
        if (measured != reporter.medians.end() && baseline != reporter.medians.end())
            std::printf("median %s / %s = %.2f\n", ratio.measured, ratio.baseline,
                        measured->second / baseline->second);
    }
    benchmark::Shutdown();
    DBCtrl::CloseConn();
    return 0;
}
