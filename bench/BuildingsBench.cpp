// The read behind the room manager on a large dormitory: every room of a known type, as the
// window lists them.

#include "BenchDatabase.h"
#include "Floor.h"

#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

// 20,000 rooms of 20 types, with 32,767 students living in them.
QString twentyThousandRooms()
{
    static const QString file =
        makeDormitory(QStringLiteral("rooms-20000-students.mdb"), {20, 1000, 32767, 3000, false});
    return file;
}

double readRooms()
{
    return millisecondsOf([] {
        Rooms::Filter filter;
        filter.ofKnownTypes = true;
        const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
        if (!rooms || rooms->size() != 20000) {
            std::fprintf(stderr, "not every room read\n");
            std::exit(1);
        }
        benchmark::DoNotOptimize(rooms->snapshot().recordCount());
    });
}

void BM_RoomManagerReadOf20000Rooms(benchmark::State &state)
{
    useCopyOf(twentyThousandRooms());
    DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型"));
    for (auto _ : state)
        state.SetIterationTime(readRooms() / 1000);
}
BENCHMARK(BM_RoomManagerReadOf20000Rooms)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
