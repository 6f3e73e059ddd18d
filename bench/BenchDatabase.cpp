/*
 * Generates dormitory databases with SQL, gives the program a working copy of one, and times the
 * program's own operations on that copy. A generated file stays in the bench-data directory and
 * serves as a template; useCopyOf puts a copy of it at work/db.mdb and points the program there,
 * so what a benchmark writes does not reach the template. The timing functions go through DBCtrl's
 * one connection and its shared recordset, so the program must have been pointed at a database
 * before they run. When a file cannot be made, copied or read as expected, the process prints a
 * message or just exits, rather than report a time for less work.
 */
#include "BenchDatabase.h"

#include "Floor.h"
#include "data/dormitory/RecordOperations.h"

#include "common/Forms.h"
#include "common/ReportView.h"
#include "data/accounts/AuditLog.h"
#include "data/files/DatabaseFile.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"
#include "forms/FrmMain.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// applicationDirPath needs the application object, so this must not run during static
// initialisation. Making the path again when it exists does no harm.
QString benchDirectory()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/bench-data");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// Collects the SQL in a list whose order matters: stays are read from students and rooms already
// inserted, identities are derived from the first room numbers, and only then may buildings
// renumber the rooms. The default shape gives 10 * 100 = 1000 rooms, numbered 1000 to 1999, with
// identities 1 to 1000.
QString makeDormitory(const QString &name, const DormitoryShape &shape)
{
    const QString path = benchDirectory() + QLatin1Char('/') + name;
    QFile::remove(path);
    const int rooms = shape.types * shape.roomsPerType;
    // Student numbers fit 16 bits: counting from 1, the 32,767th student is 32767, the next 0,
    // then -1 and down. With the default shape student 101 is back in room 1000, and student 3001
    // is the first in room 1100. The recursion yields its first row even for a count of 0, so the
    // students and the log entries are filtered by the count once more. arg() fills the
    // lowest-numbered marker left, so each chain must pass as many values as it has markers; one
    // more could land in the %08d of a printf.
    QStringList fill = {
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                       "%1) insert into 房间类型 select i, '类型' || i, 1 + i % 8 from n")
            .arg(shape.types),
        // Rooms 1000.. in blocks of roomsPerType per type, room 1000 + i of identity i + 1.
        QStringLiteral(
            "with recursive n(i) as (select 0 union all select i + 1 from n where i < "
            "%1) insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别, 房间标识) "
            "select 1000 + i, 1 + i / %2, i % 5 <> 4, case when i % 2 = 0 then '男' "
            "else '女' end, i + 1 from n")
            .arg(rooms - 1)
            .arg(shape.roomsPerType),
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) "
            "select case when i + %5 - 1 <= 32767 then i + %5 - 1 else 32768 - i end, "
            "'学生' || i, case when i % 2 = 0 then '男' else '女' end, "
            "case when i <= %2 then 1000 + (i - 1) % %3 else 1000 + %3 + (i - %2 - 1) % %4 end, "
            "18 + i % 6, case when i % 7 = 0 then null else '138' || printf('%08d', i) end, "
            "case when i % 11 = 0 then null else '计算机' || (i % 40) || '班' end, "
            "'2024/9/' || (1 + i % 28) from n where i <= %1")
            .arg(shape.students)
            .arg(shape.studentsOfFirstType)
            .arg(shape.roomsPerType)
            .arg(rooms - shape.roomsPerType)
            .arg(shape.firstStudentNo),
        QStringLiteral("insert into Users values ('admin', 'admin')"),
        // What the log holds after a term of work: move-ins with the student as added,
        // room changes with the field that changed, move-outs with the student as deleted.
        QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1), "
            "e(i, student) as (select i, '姓名: 学生' || i || '; 性别: 男; 房间: ' || (1000 + i % "
            "900) || '; 年龄: 19; 班级: 计算机' || (i % 40) || '班; 电话: 138' || printf('%08d', "
            "i) || '; 入住时间: 2024/9/1' from n where %1 > 0) "
            "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值, 新值) select "
            "strftime('%Y-%m-%dT%H:%M:%SZ', 1700000000 + i * 60, 'unixepoch'), '值班员' || (i % "
            "5), case i % 3 when 0 then '添加' when 1 then '修改' else '删除' end, '学生', i % "
            "30000, case i % 3 when 0 then null when 1 then '房间: ' || (1000 + i % 900) else "
            "student end, case i % 3 when 0 then student when 1 then '房间: ' || (1001 + i % 900) "
            "else null end from e")
            .arg(shape.logEntries),
    };
    // The join goes by room number, which is unique only until buildings are assigned, so this has
    // to precede the renumbering. The day comes from the student number: student 30 gives 1 + 30 %
    // 28 = 3, so 2025-09-03.
    if (shape.stays)
        fill.append(QStringLiteral(
            "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, "
            "入住登记人) select s.学号, s.姓名, s.性别, s.班级, s.电话, s.房间编号, t.类型名称, "
            "'2025-09-' || printf('%02d', 1 + abs(s.学号) % 28), 'admin' from 学生信息 s join "
            "房间信息 "
            "r on r.房间编号 = s.房间编号 join 房间类型 t on t.类型编号 = r.房间类型 order by "
            "s.学号"));
    // Put in front of the list, so the ended stays are inserted before the open ones. They depend
    // on no other table, because the type is computed from the room: with 100 rooms a type, entry
    // 250 is in room 1250 and gets 1 + 250 / 100 = 类型3, the type that room really has. Start dates
    // spread evenly over 9131 days, and i * 7 % 361 adds 0 to 360 days to the shortest length of
    // 60.
    if (shape.pastStays > 0)
        fill.prepend(
            QStringLiteral(
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1), "
                "s(i, start) as (select i, date('2000-09-01', '+' || (i * 9131 / %1) || ' days') "
                "from n) insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, "
                "入住日期, 迁出日期, 结束方式, 入住登记人, 迁出登记人) select i % 60000 - 30000, "
                "'往届' || i, case when i % 2 = 0 then '男' else '女' end, '班级' || (i % 90), "
                "null, 1000 + i % %2, '类型' || (1 + (i % %2) / %3), start, date(start, '+' || "
                "(60 + i * 7 % 361) || ' days'), case when i % 5 = 0 then '调换房间' else '迁出' "
                "end, 'admin', 'admin' from s")
                .arg(shape.pastStays)
                .arg(rooms)
                .arg(shape.roomsPerType));
    // The students and their stays in the rooms of their numbers.
    fill.append(QStringLiteral("update 学生信息 set 房间标识 = 房间编号 - 999 where 房间编号 "
                               "between 1000 and %1")
                    .arg(999 + rooms));
    // Holds for ended and open stays alike, and only while rooms have their first numbers: room
    // 1250 is identity 251.
    fill.append(QStringLiteral("update 住宿记录 set 房间标识 = 房间编号 - 999 where 房间编号 "
                               "between 1000 and %1")
                    .arg(999 + rooms));
    if (shape.buildings > 0) {
        // The division drops any remainder, so the buildings must divide the rooms evenly: 1000
        // rooms in 3 buildings would put the last room in a fourth, which has no row. With 10
        // buildings of 100 rooms, identity 151 goes to building 2, floor 2, as room 201 - wait.
        const int perBuilding = rooms / shape.buildings;
        fill.append(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                   "where i < %1) insert into 楼栋 (楼栋标识, 楼栋名称) select i, "
                                   "i || '号楼' from n")
                        .arg(shape.buildings));
        // Room i + 1 of the numbering above: building i / perBuilding, floor and place in it.
        fill.append(
            QStringLiteral("update 房间信息 set 楼栋标识 = 1 + (房间标识 - 1) / %1, 楼层 = 1 + "
                           "((房间标识 - 1) % %1) / 50, 房间编号 = 100 * (1 + ((房间标识 - "
                           "1) % %1) / 50) + 1 + (房间标识 - 1) % 50")
                .arg(perBuilding));
        // Students carry the room's number beside its identity, so the new number is copied to
        // them, found through the identity, which the renumbering leaves alone.
        fill.append(
            QStringLiteral("update 学生信息 set 房间编号 = (select r.房间编号 from 房间信息 r "
                           "where r.房间标识 = 学生信息.房间标识)"));
    }
    // Partitioned by identity and not by number, since two buildings can both have a room 101. In
    // the default shape room 1000 holds students 1, 101, 201 up to 2901, who get beds 1 to 30.
    if (shape.beds)
        fill.append(QStringLiteral("update 学生信息 set 床位 = b.n from (select 学号 as k, "
                                   "row_number() over (partition by 房间标识 order by 学号) as n "
                                   "from 学生信息) b where b.k = 学生信息.学号"));
    // Exiting on failure lets callers use the returned path unchecked.
    const Outcome made = createDatabase(path, fill);
    if (!made) {
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(path), qPrintable(made.text));
        std::exit(1);
    }
    return path;
}

// Windows go first, then the connection, and only then the file: a connection still open would
// keep working on the removed file instead of the new copy.
void useCopyOf(const QString &source)
{
    Forms::destroyAll();
    DBCtrl::CloseConn();
    const QString dir = benchDirectory() + QStringLiteral("/work");
    QDir().mkpath(dir);
    const QString target = dir + QStringLiteral("/db.mdb");
    // QFile::copy does not overwrite, so an old working copy left in place would make it fail.
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        std::exit(1);
    }
    setProgramDirectory(dir);
}

// Looking up a new size inserts an empty path, which marks a file not made yet in this run. The
// reference stays valid while the file is being made, as map entries do not move.
QString dormitoryWith(int students)
{
    static std::map<int, QString> made;
    QString &path = made[students];
    if (path.isEmpty()) {
        DormitoryShape shape;
        shape.students = students;
        path = makeDormitory(QStringLiteral("students-%1.mdb").arg(students), shape);
    }
    return path;
}

double readEveryStudent()
{
    static const QStringList columns = {QStringLiteral("学号"), QStringLiteral("姓名"),
                                        QStringLiteral("性别"), QStringLiteral("房间编号"),
                                        QStringLiteral("年龄"), QStringLiteral("电话"),
                                        QStringLiteral("班级"), QStringLiteral("日期")};
    // Connects before the clock starts, so that opening the database is not counted as reading.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型"))) {
        std::fprintf(stderr, "cannot connect\n");
        std::exit(1);
    }
    qint64 checksum = 0;
    const double ms = millisecondsOf([&] {
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select * from 学生信息")))
            std::exit(1);
        // The recordset is shared by the whole program; another ExecuteSQL inside this loop would
        // replace the rows being read.
        Recordset &rs = DBCtrl::Rs;
        for (rs.moveFirst(); !rs.isEof(); rs.moveNext()) {
            for (const QString &column : columns) {
                const Value v = rs.field(column);
                checksum += v.type() == Value::Type::Text ? v.toString().size() : v.toInt();
            }
        }
    });
    // Uses the sum, so that the compiler cannot drop the field reads as having no effect.
    benchmark::DoNotOptimize(checksum);
    return ms;
}

FrmMain *showStudentList()
{
    // The events are processed here so that the first painting is over before a caller starts
    // timing.
    FrmMain *window = Forms::show<FrmMain>();
    QCoreApplication::processEvents();
    return window;
}

double refillTheStudentList(FrmMain *window, int students)
{
    // The user picks an entry, then the window paints.
    auto choose = [window](int index) {
        // Setting the index from code does not emit activated, which Qt keeps for the user's
        // choice, so the signal is sent by hand.
        window->CbxList->setCurrentIndex(index);
        emit window->CbxList->activated(index);
        QCoreApplication::processEvents();
    };
    choose(1); // one room first, so that every refill has work to do
    const double ms = millisecondsOf([&] { choose(0); }); // 所有房间
    // A list filled only in part would give a flattering time, so the run stops instead.
    if (window->LstStuInfo->model()->rowCount() != students) {
        std::fprintf(stderr, "not every student listed\n");
        std::exit(1);
    }
    return ms;
}

void timeMoveInsBesideTheirLogEntries(benchmark::State &state, const std::function<void()> &fresh)
{
    double with = 0, without = 0;
    for (auto _ : state) {
        // Each iteration adds students 1 to 1000 again, so it needs a database where those numbers
        // are free; providing it is not timed.
        fresh();
        DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型")); // connection open
        double logged = 0;
        for (int block = 0; block < 20; ++block) {
            // Which comes first alternates too: with, without, without, with, ...
            const bool writing = (block % 2 == 0) == (block % 4 < 2);
            AuditLog::setWriting(writing);
            // A server writes its entries itself: without them, its trigger is off.
            if (DBCtrl::engine() && AuditLog::keptByDatabase(*DBCtrl::engine()))
                DBCtrl::ExecuteSQL(
                    QStringLiteral("alter table 学生信息 %1 trigger tarnwick_log_insert")
                        .arg(writing ? QStringLiteral("enable") : QStringLiteral("disable")));
            // Started after the switch of log writing and trigger, so that only the 50 move-ins
            // are measured.
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < 50; ++i) {
                // Block 0 takes numbers 1 to 50 and block 19 takes 951 to 1000. Room identities
                // run from 2 to 1000 and then 1, so no two students of an iteration share a room.
                const qint16 no = qint16(1 + block * 50 + i);
                if (!DBCtrl::AddStuInfo(no, QStringLiteral("学生"), QStringLiteral("男"),
                                        RoomId(1 + no % 1000), 19, QStringLiteral("13800000000"),
                                        QStringLiteral("计算机1班"), QStringLiteral("2026/12/22")))
                    state.SkipWithError("AddStuInfo failed");
            }
            (writing ? logged : without) += timer.nsecsElapsed() / 1e9;
        }
        // Later benchmarks need the log on. Block 19 is one that writes, so a server's trigger is
        // also left enabled; another number of blocks could end with it disabled.
        AuditLog::setWriting(true);
        with += logged;
        // Counts only if the benchmark is registered with UseManualTime.
        state.SetIterationTime(logged);
    }
    // The sum over the iterations, in milliseconds, is divided by their number, which makes it
    // comparable with the reported time.
    state.counters["without_entry_ms"] =
        benchmark::Counter(without * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = with / without;
}
