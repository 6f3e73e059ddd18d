// Buildings, floors and beds on a large dormitory: the read behind the room manager, the
// door cards and a move-in with its bed, each beside what it is held to.

#include "BenchDatabase.h"
#include "Floor.h"

#include "common/DoorCardPages.h"
#include "data/dormitory/DoorCards.h"
#include "data/dormitory/Rooms.h"
#include "data/store/DBCtrl.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// 20,000 rooms of 20 types with 32,767 students: in no building, or in 40 buildings of 500
// rooms on 10 floors, each student in a bed.
QString rooms20000(int buildings)
{
    static QString made[2];
    QString &file = made[buildings > 0 ? 1 : 0];
    if (file.isEmpty()) {
        DormitoryShape shape{20, 1000, 32767, 3000, false};
        shape.buildings = buildings;
        shape.beds = buildings > 0;
        file =
            makeDormitory(QStringLiteral("rooms-20000-in-%1-buildings.mdb").arg(buildings), shape);
    }
    return file;
}

// The read's time on the file, once the program has read it before (its statement prepared,
// its pages read), as the window refills its list.
double warmRead(const QString &file, const std::function<void()> &read)
{
    useCopyOf(file);
    read();
    return millisecondsOf(read);
}

void expectAll(int rooms)
{
    if (rooms != 20000) {
        std::fprintf(stderr, "not every room read\n");
        std::exit(1);
    }
}

// The room manager's read of every room of a known type, with their buildings and floors, on
// 20,000 rooms in 40 buildings, beside the read it made before rooms had buildings (the same
// statement as then) on as many rooms in none.
void BM_RoomManagerReadOf20000RoomsIn40Buildings(benchmark::State &state)
{
    const QString before = rooms20000(0), now = rooms20000(40);
    timeAgainstFloor(
        state,
        [now] {
            return warmRead(now, [] {
                Rooms::Filter filter;
                filter.ofKnownTypes = true;
                const Fallible<Rows<Rooms::Room>> rooms = Rooms::list(filter);
                expectAll(rooms ? rooms->size() : 0);
            });
        },
        [before] {
            return warmRead(before, [] {
                if (!DBCtrl::ExecuteSQL(QStringLiteral(
                        "select r.房间编号, t.类型名称, r.可否入住, r.使用性别, t.限住人数, "
                        "r.房间标识, r.房间类型 from 房间信息 r inner join 房间类型 t on "
                        "t.类型编号 = r.房间类型 where 1 = 1 order by r.房间编号")))
                    std::exit(1);
                expectAll(DBCtrl::Rs.recordCount());
            });
        },
        5);
}
BENCHMARK(BM_RoomManagerReadOf20000RoomsIn40Buildings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The door cards of 2,000 rooms (4 buildings of 500, 6,000 students in their beds) read and
// written to a PDF of 334 A4 pages.
void BM_DoorCardsOf2000RoomsToPdf(benchmark::State &state)
{
    static QString file;
    if (file.isEmpty()) {
        DormitoryShape shape{4, 500, 6000, 1500, false};
        shape.buildings = 4;
        shape.beds = true;
        file = makeDormitory(QStringLiteral("rooms-2000-in-4-buildings.mdb"), shape);
    }
    useCopyOf(file);
    const QTemporaryDir out;
    int run = 0;
    for (auto _ : state) {
        const QString path = out.filePath(QStringLiteral("门牌-%1.pdf").arg(++run));
        const double ms = millisecondsOf([&] {
            const Fallible<QList<DoorCards::Card>> cards = DoorCards::cards({});
            if (!cards || cards->size() != 2000 ||
                !DoorCardPages::writePdf(*cards, path, QStringLiteral("门牌")))
                std::exit(1);
        });
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BM_DoorCardsOf2000RoomsToPdf)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
