// The round trips each record operation takes on a server, counted by the engine: each is as
// long as the network makes it, whatever the server does in it. Counted at an operation's
// third run, once its statements are prepared.

#include "BenchDatabase.h"

#include "data/base/Session.h"
#include "data/dormitory/RecordOperations.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>

#include <QList>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using namespace DBCtrl;

// The engine's count runs on from one operation to the next, so a reading means something only as
// a difference: the benchmark takes one before an operation and one after. Without an engine it
// yields 0 rather than dereferencing null.
qint64 exchanges()
{
    Engine *engine = DBCtrl::engine();
    return engine ? engine->exchanges() : 0;
}

// The identities of the rooms that the query over r lists, in its order.
QList<RoomId> rooms(const QString &order)
{
    QList<RoomId> ids;
    if (!ExecuteSQL(QStringLiteral("select r.房间标识 from 房间信息 r order by ") + order))
        return ids;
    // The identities are copied out at once, because Rs is shared and the next ExecuteSQL puts
    // another result in it.
    for (int row = 0; row < Rs.recordCount(); ++row)
        ids.append(RoomId(Rs.value(row, 0).toInt()));
    return ids;
}

void BM_ServerRoundTripsOfEachRecordOperation(benchmark::State &state)
{
    // Asking for the address also starts the server on first use, so this comes before any
    // dormitory is built.
    if (benchServer().isEmpty())
        return state.SkipWithError("no server");
    static const QString dormitory =
        makeDormitory(QStringLiteral("round-trips.mdb"), {2, 20, 60, 30, true, 0, 1, 0, 0, true});
    // The connection is closed before the location changes, so that the statements below run on
    // the copied schema and not on the database used before.
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(
        copyOntoServer(QStringLiteral("bench_round_trips"), dormitory));
    // An administrator's desk, whose rights are read from the database inside each operation
    // as after a login; connected, and who works named, as after the first change of a session.
    ExecuteSQL(QStringLiteral("insert into 用户角色 (用户名, 角色) values (?, '管理员')"),
               {Session::user()});
    Session::setRoleKeptByDatabase(true);
    if (!AddRoomClass(QStringLiteral("预备"), 4))
        return state.SkipWithError("no change could be made");
    // Sorted once, before any operation, and not again as rooms fill. The operations take fixed
    // places in it: 0 to 2 for move-ins, 3 to 5 for changes of room, 6 to 8 for batches, 10 to 12
    // for room edits, and the last three, the fullest, for deletion.
    const QList<RoomId> emptiest =
        rooms(QStringLiteral("(select count(*) from 学生信息 s where s.房间标识 = r.房间标识), "
                             "r.房间编号"));
    const QString sex = [&] {
        ExecuteSQL(QStringLiteral("select 使用性别 from 房间信息 where 房间标识 = ?"),
                   {emptiest.first()});
        return Rs.field(0).toString();
    }();
    // The three move-ins take 1000 to 1002, which the next four entries address again as 1000 +
    // run; the batches then take 1003 to 1302. An entry calling newNumber ahead of move_in would
    // shift these numbers and break the others.
    int next = 1000;
    const auto newNumber = [&] { return qint16(next++); };
    // The order of the entries matters: each student is moved in, edited, moved, swapped and moved
    // out by successive entries.
    const struct
    {
        const char *name;
        std::function<Outcome(int run)> operation;
    } operations[] = {
        {"move_in",
         [&](int run) {
             return AddStuInfo(newNumber(), QStringLiteral("新生"), sex, emptiest.at(run), 19, {},
                               QStringLiteral("一班"), QStringLiteral("2026/9/1"));
         }},
        {"edit",
         [&](int run) {
             // Names the room the student already has, so this counts an edit without a move.
             return EditStuInfo(qint16(1000 + run), QStringLiteral("新生"), sex, emptiest.at(run),
                                20, QStringLiteral("139"), QStringLiteral("二班"));
         }},
        {"change_of_room",
         [&](int run) {
             // Student 1001, for example, goes from place 1 of the list to place 4.
             return EditStuInfo(qint16(1000 + run), QStringLiteral("新生"), sex,
                                emptiest.at(run + 3), 20, QStringLiteral("139"),
                                QStringLiteral("二班"));
         }},
        {"swap", [&](int run) { return SwapStuInfo(qint16(1000 + run), qint16(1 + run)); }},
        {"move_out", [&](int run) { return DelStuInfo(qint16(1000 + run)); }},
        {"batch_of_100",
         [&](int run) {
             // Building the list needs no exchange with the server, so only AddStudents adds to
             // the count.
             QList<NewStudent> batch;
             for (int i = 0; i < 100; ++i)
                 batch.append({newNumber(),
                               QStringLiteral("新生"),
                               sex,
                               emptiest.at(6 + run),
                               19,
                               {},
                               QStringLiteral("一班"),
                               QStringLiteral("2026/9/1")});
             return AddStudents(batch, MoveInRules::Consent::AppliedToTheWhole);
         }},
        {"room_added",
         [&](int run) { return AddRoomInfo(qint16(5000 + run), 1, QStringLiteral("男"), true); }},
        {"room_edited",
         [&](int run) {
             return EditRoomInfo(emptiest.at(run + 10), 1, QStringLiteral("男"), run % 2 == 0);
         }},
        {"room_deleted",
         [&](int run) { return DelRoomInfo(emptiest.at(emptiest.size() - 1 - run)); }},
        {"type_added",
         [&](int run) { return AddRoomClass(QStringLiteral("加设类型%1").arg(run), 4); }},
        {"type_edited",
         [&](int run) {
             // Types 4 to 6 must exist by now; type_deleted then removes the same three.
             return EditRoomClass(qint16(4 + run), QStringLiteral("新类型%1").arg(run), 5);
         }},
        {"type_deleted", [&](int run) { return DelRoomClass(qint16(4 + run)); }},
    };
    for (auto _ : state) {
        for (const auto &op : operations) {
            qint64 last = 0;
            for (int run = 0; run < 3; ++run) {
                const qint64 before = exchanges();
                // Later entries rely on the earlier ones having worked, so one refusal ends the
                // whole benchmark.
                if (const Outcome done = op.operation(run); !done) {
                    std::fprintf(stderr, "%s: %s\n", op.name, qPrintable(done.text));
                    return state.SkipWithError("an operation was refused");
                }
                // Overwritten by each run, so the third run's figure is the one left.
                last = exchanges() - before;
            }
            state.counters[op.name] = double(last);
        }
    }
    // The session flag and the location outlast this function, so both are put back for benchmarks
    // that follow in the same process.
    Session::setRoleKeptByDatabase(false);
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
}
// One iteration only: a second would number its move-ins from 1303, while edit would still look
// for students 1000 to 1002, already moved out.
BENCHMARK(BM_ServerRoundTripsOfEachRecordOperation)->Iterations(1);

} // namespace
