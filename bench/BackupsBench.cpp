// A backup of the largest dormitory a file can hold, as 备份数据库 and tarnwick-db backup make
// it: the database checked, copied with SQLite's online backup, moved into place, old backups
// removed by the rule.

#include "BenchDatabase.h"

#include "data/Backups.h"
#include "data/DBCtrl.h"
#include "data/ProgramDirectory.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>

namespace {

void BM_BackUp32767Students(benchmark::State &state)
{
    static const QString file = makeDormitory(QStringLiteral("list-32767.mdb"), {});
    useCopyOf(file);
    const QString database = programDirectory() + QStringLiteral("/db.mdb");
    QDir(Backups::folderOf(database)).removeRecursively();
    for (auto _ : state) {
        const Backups::Result made = Backups::make(database);
        if (!made.ok())
            state.SkipWithError(made.error.toUtf8().constData());
    }
    state.counters["MB"] = double(QFileInfo(database).size()) / (1 << 20);
    QDir(Backups::folderOf(database)).removeRecursively();
}
BENCHMARK(BM_BackUp32767Students)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
