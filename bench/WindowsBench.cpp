// The windows' speed on large dormitories: refilling the student list, deleting a big room
// type through the room manager, listing many rooms, sorting and finding in the student list.

#include "BenchDatabase.h"
#include "FeesDatabase.h"
#include "Floor.h"

#include "common/FindDialog.h"
#include "common/MessageBox.h"
#include "common/ReportView.h"
#include "data/base/Session.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/Students.h"
#include "data/files/Backups.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmInspections.h"
#include "forms/FrmLateReturns.h"
#include "forms/FrmLog.h"
#include "forms/FrmMain.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmOwing.h"
#include "forms/FrmRepairs.h"
#include "forms/FrmRoom.h"
#include "forms/FrmVisits.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

// The user picks an entry, then the window paints.
void choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
    QCoreApplication::processEvents();
}

// Refilling the list with all 32,767 students, from the click on "所有房间" to the list
// painted, against the data store's read of the same rows alone (every field of every row):
// the list makes texts only for the rows on screen.
void BM_RefillStudentList(benchmark::State &state)
{
    useCopyOf(dormitoryWith(32767));
    FrmMain *window = showStudentList();
    timeAgainstFloor(
        state, [window] { return refillTheStudentList(window, 32767); },
        [] { return readEveryStudent(); }, 2);
    // What of the refill is the snapshot of every student alone (SQLite stepping the rows and
    // the cells held), against which the list's own work and its painting are the rest.
    state.counters["snapshot_ms"] = snapshotMilliseconds([] { auto rows = Students::living(); });
    // Still usable with all of them in: scroll to the end.
    window->LstStuInfo->scrollToBottom();
    state.counters["rows"] = window->LstStuInfo->model()->rowCount();
    Forms::destroyAll();
}
// The same refill where every room is in one of 4 buildings and every student in a bed, so
// that the list joins each room's building and shows both columns; against the same read.
void BM_RefillStudentListInBuildings(benchmark::State &state)
{
    static const QString file = [] {
        DormitoryShape shape;
        shape.buildings = 4;
        shape.beds = true;
        return makeDormitory(QStringLiteral("students-32767-in-4.mdb"), shape);
    }();
    useCopyOf(file);
    FrmMain *window = showStudentList();
    if (window->LstStuInfo->isColumnHidden(9) || window->LstStuInfo->isColumnHidden(10)) {
        std::fprintf(stderr, "no building or bed shown\n");
        std::exit(1);
    }
    timeAgainstFloor(
        state, [window] { return refillTheStudentList(window, 32767); },
        [] { return readEveryStudent(); }, 2);
    state.counters["snapshot_ms"] = snapshotMilliseconds([] { auto rows = Students::living(); });
    Forms::destroyAll();
}
BENCHMARK(BM_RefillStudentListInBuildings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// 欠费名单 of 30,000 students who all owe, from the click on "所有班级" to the list painted,
// beside the student list refilled with the same students (its balances shown), in turns.
void BM_OwingWindowAgainstStudentList(benchmark::State &state)
{
    useCopyOf(chargedFeesDormitory());
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
    FrmMain *students = showStudentList();
    const int all = students->LstStuInfo->model()->rowCount();
    FrmOwing *owing = Forms::show<FrmOwing>();
    QCoreApplication::processEvents();
    if (owing->LstOwing->model()->rowCount() != all || owing->CbxClass->count() < 2) {
        std::fprintf(stderr, "not everybody owes\n");
        std::exit(1);
    }
    timeAgainstFloor(
        state,
        [owing, all] {
            choose(owing->CbxClass, 1); // one class first, so that every refill has work to do
            const double ms = millisecondsOf([&] { choose(owing->CbxClass, 0); });
            if (owing->LstOwing->model()->rowCount() != all)
                std::exit(1);
            return ms;
        },
        [students, all] { return refillTheStudentList(students, all); }, 2);
    Forms::destroyAll();
}
BENCHMARK(BM_OwingWindowAgainstStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_RefillStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The log window filled with every entry beside the student list refilled with as many
// students as 16-bit numbers allow (-32768 to 32767), in turn in each iteration, so that both
// see the same machine: each from the click to the list painted, after a list of a few rows
// (one room, one student's entries). The time reported is the log's; the counters give the
// student list's and the ratio, row for row (the median of the iterations').
void fillLogBesideStudentList(benchmark::State &state)
{
    const int entries = int(state.range(0));
    DormitoryShape shape;
    shape.students = 65536;
    shape.firstStudentNo = -32768;
    shape.logEntries = entries;
    const QString file = makeDormitory(QStringLiteral("log-%1.mdb").arg(entries), shape);
    useCopyOf(file);
    FrmMain *students = Forms::show<FrmMain>();
    FrmLog *log = Forms::show<FrmLog>();
    QCoreApplication::processEvents();
    const auto clickQuery = [log] {
        QTest::mouseClick(log->BtnQuery, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    double studentSeconds = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        choose(students->CbxList, 1);
        QElapsedTimer timer;
        timer.start();
        choose(students->CbxList, 0); // 所有房间
        const double student = timer.nsecsElapsed() / 1e9;
        log->TxtRecordKey->setText(QStringLiteral("7"));
        clickQuery();
        log->TxtRecordKey->clear();
        timer.start();
        clickQuery();
        const double filled = timer.nsecsElapsed() / 1e9;
        state.SetIterationTime(filled);
        studentSeconds += student;
        ratios.push_back((filled / entries) / (student / 65536));
        if (students->LstStuInfo->model()->rowCount() != 65536 ||
            log->LstLog->model()->rowCount() != entries)
            state.SkipWithError("not every row listed");
    }
    state.counters["student_list_ms"] =
        benchmark::Counter(studentSeconds * 1000, benchmark::Counter::kAvgIterations);
    // The median of the iterations' ratios: a burst of other work on the machine in one
    // iteration does not decide it.
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_per_row"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    Forms::destroyAll();
}
BENCHMARK(fillLogBesideStudentList)
    ->Name("BM_FillLogBesideStudentList")
    ->ArgName("entries")
    ->Arg(65536)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One type with 1,000 rooms and 30,000 students, deleted through the window's confirmation,
// then the filter and the list refreshed; the stays of the 30,000 students closed. The deletion
// first backs the file up, as the program always does; without the backup, to see what it
// costs; and without history (no stays kept, none to close), as before there were stays.
void deleteLargeRoomType(benchmark::State &state, bool backup, bool history = true)
{
    static const QString withStays =
        makeDormitory(QStringLiteral("big-type.mdb"), {2, 1000, 30000, 30000});
    static const QString withoutStays =
        makeDormitory(QStringLiteral("big-type-no-history.mdb"), {2, 1000, 30000, 30000, false});
    const QString &file = history ? withStays : withoutStays;
    DBCtrl::setBackupsBeforeDeleting(backup);
    Stays::setKept(history);
    for (auto _ : state) {
        state.PauseTiming();
        useCopyOf(file);
        FrmRoom *window = Forms::show<FrmRoom>();
        choose(window->CbxRoomClass, 1);
        const qsizetype backups =
            Backups::list(programDirectory() + QStringLiteral("/db.mdb")).size();
        state.ResumeTiming();
        QTest::mouseClick(window->BtnClassDel, Qt::LeftButton); // the box answers OK
        QCoreApplication::processEvents();
        state.PauseTiming();
        if (window->LstRoom->model()->rowCount() != 1000 || window->CbxRoomClass->count() != 2)
            state.SkipWithError("the type was not deleted");
        const qsizetype after =
            Backups::list(programDirectory() + QStringLiteral("/db.mdb")).size();
        if (backup && after <= backups && after < 20)
            state.SkipWithError("no backup was made");
        if (history &&
            DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 住宿记录 where "
                                              "结束方式 = '删除类型'")) &&
            DBCtrl::Rs.field(0).toInt() != 30000)
            state.SkipWithError("the stays were not closed");
        state.ResumeTiming();
    }
    Forms::destroyAll();
    DBCtrl::setBackupsBeforeDeleting(true);
    Stays::setKept(true);
}

void BM_DeleteLargeRoomTypeInRoomManager(benchmark::State &state)
{
    deleteLargeRoomType(state, true);
}
BENCHMARK(BM_DeleteLargeRoomTypeInRoomManager)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_DeleteLargeRoomTypeInRoomManagerWithoutBackup(benchmark::State &state)
{
    deleteLargeRoomType(state, false);
}
BENCHMARK(BM_DeleteLargeRoomTypeInRoomManagerWithoutBackup)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_DeleteLargeRoomTypeInRoomManagerWithoutHistory(benchmark::State &state)
{
    deleteLargeRoomType(state, true, false);
}
BENCHMARK(BM_DeleteLargeRoomTypeInRoomManagerWithoutHistory)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The room manager filled with all of 20,000 rooms (20 types, 32,767 students in their beds)
// in 40 buildings of 500 rooms on 10 floors, from the click on "所有房间" to the list painted
// with the selected room's beds, beside the same window filled with as many rooms in no
// building (its building and floor columns hidden, as an office without buildings sees it);
// each on its own copy, after a first fill.
double roomManagerFill(const QString &file)
{
    useCopyOf(file);
    FrmRoom *window = Forms::show<FrmRoom>();
    QCoreApplication::processEvents();
    choose(window->CbxRoomClass, 1);
    choose(window->CbxRoomClass, 0); // read once: its statement prepared, its pages read
    choose(window->CbxRoomClass, 1);
    const double ms = millisecondsOf([window] { choose(window->CbxRoomClass, 0); });
    if (window->LstRoom->model()->rowCount() != 20000)
        std::exit(1);
    Forms::destroyAll();
    return ms;
}

void BM_RoomManagerFillOf20000RoomsIn40Buildings(benchmark::State &state)
{
    static const auto made = [](int buildings) {
        DormitoryShape shape{20, 1000, 32767, 3000, false};
        shape.buildings = buildings;
        shape.beds = buildings > 0;
        return makeDormitory(QStringLiteral("room-manager-20000-in-%1.mdb").arg(buildings), shape);
    };
    static const QString inBuildings = made(40), inNone = made(0);
    timeAgainstFloor(
        state, [] { return roomManagerFill(inBuildings); }, [] { return roomManagerFill(inNone); },
        3);
}
BENCHMARK(BM_RoomManagerFillOf20000RoomsIn40Buildings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_ListAllOf20000Rooms(benchmark::State &state)
{
    static const QString file = makeDormitory(QStringLiteral("rooms-20000.mdb"), {20, 1000, 0, 0});
    useCopyOf(file);
    FrmRoom *window = Forms::show<FrmRoom>();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        choose(window->CbxRoomClass, 1);
        state.ResumeTiming();
        choose(window->CbxRoomClass, 0); // 所有房间
        if (window->LstRoom->model()->rowCount() != 20000)
            state.SkipWithError("not every room listed");
    }
    Forms::destroyAll();
}
BENCHMARK(BM_ListAllOf20000Rooms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A name of four million characters, written into the file by another program: the student
// list still comes up at once (a cell shows only the start of such a text), beside the same
// list without it.
void BM_OpenStudentListWithAHugeName(benchmark::State &state)
{
    static const QString plain = dormitoryWith(1000);
    static const QString huge = [] {
        useCopyOf(plain);
        DBCtrl::ExecuteSQL(QStringLiteral("update 学生信息 set 姓名 = printf('%.*c', 4000000, "
                                          "'长') where 学号 = 2"));
        DBCtrl::CloseConn();
        const QString copy = QFileInfo(plain).absolutePath() + QStringLiteral("/huge-name.mdb");
        QFile::remove(copy);
        QFile::copy(programDatabase(Separator::WhenMissing), copy);
        return copy;
    }();
    const auto openOn = [](const QString &database) {
        return [database] {
            useCopyOf(database);
            const double ms = millisecondsOf([] {
                FrmMain *window = showStudentList();
                window->LstStuInfo->viewport()->repaint();
            });
            Forms::destroyAll();
            DBCtrl::CloseConn();
            return ms;
        };
    };
    timeAgainstFloor(state, openOn(huge), openOn(plain));
}
BENCHMARK(BM_OpenStudentListWithAHugeName)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5);

// The student list with all 32,767 students, shown and painted.
FrmMain *allStudents()
{
    useCopyOf(dormitoryWith(32767));
    return showStudentList();
}

// One step of the find dialog (F3): from the match found, around the end of the list and back
// to it, the longest way a step can take. The first search after a refill, which also reads
// the searched columns, is measured by itself.
void BM_FindNextIn32767Students(benchmark::State &state)
{
    FrmMain *window = allStudents();
    const bool afterRefill = state.range(0) == 1;
    FindDialog *find = window->findDialog();
    find->textBox()->setText(QStringLiteral("学生32767")); // the last one only
    int found = 0;
    const MsgBoxHandler previous =
        setMsgBoxHandler([](const MsgRequest &) { return MsgAnswer::Ok; });
    for (auto _ : state) {
        if (afterRefill) {
            state.PauseTiming();
            choose(window->CbxList, 1);
            choose(window->CbxList, 0);
            state.ResumeTiming();
        }
        find->findNext();
        found += window->LstStuInfo->selectedRow() == 32766;
        QCoreApplication::processEvents(); // the list scrolls and paints
    }
    setMsgBoxHandler(previous);
    if (found != state.iterations())
        state.SkipWithError("the student was not found");
    Forms::destroyAll();
}
BENCHMARK(BM_FindNextIn32767Students)
    ->ArgName("afterRefill")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A click on the 姓名 header of the list of all students: sorted by the Chinese collation,
// painted. Then the refill of all students while that sort holds.
void BM_SortStudentListByName(benchmark::State &state)
{
    FrmMain *window = allStudents();
    QHeaderView *header = window->LstStuInfo->header();
    for (auto _ : state) {
        header->setSortIndicator(1, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        state.PauseTiming();
        header->setSortIndicator(-1, Qt::AscendingOrder);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    Forms::destroyAll();
}
BENCHMARK(BM_SortStudentListByName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_RefillStudentListSortedByName(benchmark::State &state)
{
    FrmMain *window = allStudents();
    window->LstStuInfo->header()->setSortIndicator(1, Qt::AscendingOrder);
    for (auto _ : state) {
        state.PauseTiming();
        choose(window->CbxList, 1);
        state.ResumeTiming();
        choose(window->CbxList, 0);
        if (window->LstStuInfo->rows()->text(0, 1) != QStringLiteral("学生1"))
            state.SkipWithError("not sorted by name");
    }
    Forms::destroyAll();
}
BENCHMARK(BM_RefillStudentListSortedByName)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

namespace {

// A register's window refilled with every entry of a year (from the click on 全部记录 after a
// list of one room's, to the list painted), beside the student list refilled with all 32,767
// students of the same database, in turn in each round: the floor is the student list's time
// for as many rows as the register lists.
template <class Window> void registerWindowBesideStudentList(benchmark::State &state, int entries)
{
    useCopyOf(yearOfRegisters());
    constexpr int students = 32767;
    FrmMain *list = showStudentList();
    Window *window = Forms::show<Window>();
    QCoreApplication::processEvents();
    timeAgainstFloor(
        state,
        [window, entries] {
            window->TxtRoomNo->setText(QStringLiteral("1007"));
            window->BtnQuery->click();
            QCoreApplication::processEvents();
            // The click, as the student list's choice, then the window paints.
            const double ms = millisecondsOf([window] {
                window->BtnAll->click();
                QCoreApplication::processEvents();
            });
            if (window->LstEntries->model()->rowCount() != entries) {
                std::fprintf(stderr, "not every entry listed: %d\n",
                             window->LstEntries->model()->rowCount());
                std::exit(1);
            }
            return ms;
        },
        [list, entries] { return refillTheStudentList(list, students) * entries / students; });
    state.counters["rows"] = entries;
    Forms::destroyAll();
}

void BM_RepairWindowBesideStudentList(benchmark::State &state)
{
    registerWindowBesideStudentList<FrmRepairs>(state, 20000);
}
BENCHMARK(BM_RepairWindowBesideStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_InspectionWindowBesideStudentList(benchmark::State &state)
{
    registerWindowBesideStudentList<FrmInspections>(state, 100000);
}
BENCHMARK(BM_InspectionWindowBesideStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_VisitWindowBesideStudentList(benchmark::State &state)
{
    registerWindowBesideStudentList<FrmVisits>(state, 100000);
}
BENCHMARK(BM_VisitWindowBesideStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

void BM_LateReturnWindowBesideStudentList(benchmark::State &state)
{
    registerWindowBesideStudentList<FrmLateReturns>(state, 10000);
}
BENCHMARK(BM_LateReturnWindowBesideStudentList)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The report's 月报 page of a month in the middle of the year, from the click on 统计 to the
// page painted.
void BM_MonthReportPage(benchmark::State &state)
{
    useCopyOf(yearOfRegisters());
    FrmOccupancy *report = Forms::show<FrmOccupancy>();
    report->DtpMonth->setDate(QDate(2026, 3, 1));
    report->TabPages->setCurrentIndex(1);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QTest::mouseClick(report->BtnMonth, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    state.counters["repair_rows"] = report->MonthLists[0]->model()->rowCount();
    Forms::destroyAll();
}
BENCHMARK(BM_MonthReportPage)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
