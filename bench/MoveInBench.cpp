// A move-in with its stay and its entry in the log of changes, against the least the same
// writes can be: on a file, a bare insert of the same three rows (the student, the stay, the
// entry) in one durable transaction; on a server, one round trip doing the same inserts, the
// server's own triggers included, as the program's move-in makes the server run them.

#include "BenchDatabase.h"
#include "Floor.h"

#include "data/base/Session.h"
#include "data/dormitory/RecordOperations.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

constexpr int moveInsPerRound = 200;
constexpr int serverMoveInsPerRound = 100;

// The students moved in: number no into the room of identity 1 + no % 1000, as the other
// move-in benchmarks do.
struct NewStudent
{
    qint16 number;
    RoomId room;
};
NewStudent student(int i)
{
    const qint16 no = qint16(i);
    return {no, RoomId(1 + no % 1000)};
}
const QString name = QStringLiteral("学生");
const QString sex = QStringLiteral("男");
const qint16 age = 19;
const QString phone = QStringLiteral("13800000000");
const QString className = QStringLiteral("计算机1班");
const QString inDate = QStringLiteral("2026/12/22");
const QString stayStart = QStringLiteral("2026-12-22");

QString roomsOnly()
{
    static const QString path = makeDormitory(QStringLiteral("rooms-only.mdb"), {10, 100, 0, 0});
    return path;
}

void fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail);
    std::exit(1);
}

// What the floor is given, as the program is given a room's identity: each room's number and
// its type's name, read before it is timed.
struct Room
{
    qint16 number;
    QByteArray typeName;
};
std::map<qint64, Room> roomsOf(Engine &db)
{
    Recordset rows;
    EngineError error;
    if (!db.execute(QStringLiteral("select r.房间标识, r.房间编号, t.类型名称 from 房间信息 r join "
                                   "房间类型 t on t.类型编号 = r.房间类型"),
                    {}, &rows, &error))
        fail("the rooms", qPrintable(error.message()));
    std::map<qint64, Room> rooms;
    for (int row = 0; row < rows.recordCount(); ++row)
        rooms[rows.value(row, 0).toInt()] = {qint16(rows.value(row, 1).toInt()),
                                             rows.value(row, 2).toString().toUtf8()};
    return rooms;
}

// The entry's text of a student as added, as the log of changes says it.
QByteArray addedText(const Room &room)
{
    return QStringLiteral(
               "姓名: %1; 性别: %2; 房间: %3; 年龄: %4; 班级: %5; 电话: %6; 入住时间: %7")
        .arg(name, sex, QString::number(room.number), QString::number(age), className, phone,
             inDate)
        .toUtf8();
}

// What the move-ins wrote, without the times and numbers that the database gives: the
// students, their stays and their entries, for seeing that the floor wrote the same.
QStringList rowsWritten(Engine &db)
{
    QStringList written;
    for (const QString &query :
         {QStringLiteral("select * from 学生信息 order by 学号"),
          QStringLiteral(
              "select 学号, 姓名, 性别, 班级, 电话, 房间编号, 房间标识, 类型名称, 入住日期, "
              "迁出日期, 结束方式, 入住登记人, 迁出登记人, 学籍号, 楼栋名称, 床位 from 住宿记录 "
              "order by 学号"),
          QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值, 数据库角色, 房间标识 from "
                         "操作记录 order by cast(记录 as integer)")}) {
        Recordset rows;
        EngineError error;
        if (!db.execute(query, {}, &rows, &error))
            fail("reading what was written", qPrintable(error.message()));
        for (int row = 0; row < rows.recordCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < rows.fieldCount(); ++column)
                cells.append(rows.value(row, column).isNull() ? QStringLiteral("<null>")
                                                              : rows.value(row, column).toString());
            written.append(cells.join(QLatin1Char('|')));
        }
    }
    return written;
}

// The program's move-ins, each its own durable transaction, on the database the data store
// now points at; returns their milliseconds.
double programMoveIns(int count)
{
    DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 房间类型")); // connection open
    return millisecondsOf([count] {
        for (int i = 1; i <= count; ++i) {
            const NewStudent s = student(i);
            if (!DBCtrl::AddStuInfo(s.number, name, sex, s.room, age, phone, className, inDate))
                fail("AddStuInfo", "refused");
        }
    });
}

// On a file.

sqlite3_stmt *prepared(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        fail(sql, sqlite3_errmsg(db));
    return stmt;
}

void bindText(sqlite3_stmt *stmt, int at, const QByteArray &text)
{
    sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void step(sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        fail("a bare insert", sqlite3_errmsg(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
}

// The same three rows for each student, inserted with bound values in one transaction each,
// on a connection of the file's defaults (a rollback journal, synced at each commit).
double bareMoveIns(const QString &path, const std::map<qint64, Room> &rooms, int count)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
        fail("opening the floor's file", sqlite3_errmsg(db));
    const QByteArray user = Session::user().toUtf8();
    const QByteArray nameUtf8 = name.toUtf8(), sexUtf8 = sex.toUtf8(), phoneUtf8 = phone.toUtf8(),
                     classUtf8 = className.toUtf8(), dateUtf8 = inDate.toUtf8(),
                     startUtf8 = stayStart.toUtf8();
    const double ms = millisecondsOf([&] {
        sqlite3_stmt *begin = prepared(db, "begin immediate");
        sqlite3_stmt *commit = prepared(db, "commit");
        sqlite3_stmt *addStudent =
            prepared(db, "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 年龄, 电话, "
                         "班级, 日期, 床位) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt *openStay = prepared(
            db, "insert into 住宿记录 (学号, 姓名, 性别, 班级, 电话, 房间编号, 房间标识, "
                "类型名称, 入住日期, 入住登记人, 床位) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?)");
        sqlite3_stmt *logEntry = prepared(
            db, "insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值, 新值) values (?, "
                "?, '添加', '学生', ?, null, ?)");
        std::map<qint64, int> beds; // each room's beds given, from 1 up as the rooms start empty
        for (int i = 1; i <= count; ++i) {
            const NewStudent s = student(i);
            const Room &room = rooms.at(s.room.value());
            const int bed = ++beds[s.room.value()];
            step(begin);
            sqlite3_bind_int(addStudent, 1, s.number);
            bindText(addStudent, 2, nameUtf8);
            bindText(addStudent, 3, sexUtf8);
            sqlite3_bind_int(addStudent, 4, room.number);
            sqlite3_bind_int64(addStudent, 5, s.room.value());
            sqlite3_bind_int(addStudent, 6, age);
            bindText(addStudent, 7, phoneUtf8);
            bindText(addStudent, 8, classUtf8);
            bindText(addStudent, 9, dateUtf8);
            sqlite3_bind_int(addStudent, 10, bed);
            step(addStudent);
            sqlite3_bind_int(openStay, 1, s.number);
            bindText(openStay, 2, nameUtf8);
            bindText(openStay, 3, sexUtf8);
            bindText(openStay, 4, classUtf8);
            bindText(openStay, 5, phoneUtf8);
            sqlite3_bind_int(openStay, 6, room.number);
            sqlite3_bind_int64(openStay, 7, s.room.value());
            bindText(openStay, 8, room.typeName);
            bindText(openStay, 9, startUtf8);
            bindText(openStay, 10, user);
            sqlite3_bind_int(openStay, 11, bed);
            step(openStay);
            bindText(logEntry, 1, QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toUtf8());
            bindText(logEntry, 2, user);
            bindText(logEntry, 3, QByteArray::number(s.number));
            bindText(logEntry, 4, addedText(room));
            step(logEntry);
            step(commit);
        }
        for (sqlite3_stmt *stmt : {begin, commit, addStudent, openStay, logEntry})
            sqlite3_finalize(stmt);
    });
    sqlite3_close_v2(db);
    return ms;
}

QString workFile()
{
    return programDirectory() + QStringLiteral("/db.mdb");
}

QStringList writtenOnFile()
{
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(workFile(), &error);
    if (!db)
        fail("opening the file", qPrintable(error.message()));
    return rowsWritten(*db);
}

void BM_MoveInAgainstBareInserts(benchmark::State &state)
{
    useCopyOf(roomsOnly());
    const std::map<qint64, Room> rooms = [] {
        EngineError error;
        const std::shared_ptr<Engine> db = DatabaseLocation::open(workFile(), &error);
        return roomsOf(*db);
    }();
    // Once first: the floor writes what the program writes.
    programMoveIns(20);
    DBCtrl::CloseConn();
    const QStringList program = writtenOnFile();
    useCopyOf(roomsOnly());
    bareMoveIns(workFile(), rooms, 20);
    if (const QStringList floor = writtenOnFile(); floor != program) {
        for (qsizetype i = 0; i < qMax(floor.size(), program.size()); ++i) {
            if (floor.value(i) != program.value(i))
                std::fprintf(stderr, "program: %s\nfloor:   %s\n", qPrintable(program.value(i)),
                             qPrintable(floor.value(i)));
        }
        fail("the bare inserts", "wrote other rows than the program's move-ins");
    }
    timeAgainstFloor(
        state,
        [] {
            useCopyOf(roomsOnly());
            return programMoveIns(moveInsPerRound);
        },
        [&rooms] {
            useCopyOf(roomsOnly());
            return bareMoveIns(workFile(), rooms, moveInsPerRound);
        });
    DBCtrl::CloseConn();
    state.counters["move_ins"] = moveInsPerRound;
}
BENCHMARK(BM_MoveInAgainstBareInserts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// On a server.

PGconn *connectTo(const QString &location)
{
    PGconn *connection = PQconnectdb(location.toUtf8().constData());
    if (PQstatus(connection) != CONNECTION_OK)
        fail("connecting to the server", PQerrorMessage(connection));
    return connection;
}

void command(PGconn *connection, const char *sql, int count = 0,
             const char *const *values = nullptr)
{
    PGresult *result = PQexecParams(connection, sql, count, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(sql, PQerrorMessage(connection));
    PQclear(result);
}

// The student and the stay in one statement, which is its own transaction, committed when it
// returns: one round trip. The server's triggers write the entry as they do for the program's
// move-in (on the same account, named to the server as the program names it), check the
// rights and keep the row security.
const char *const serverMoveIn =
    "with s as (insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 年龄, 电话, 班级, "
    "日期, 床位) "
    "values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $13)) insert into 住宿记录 (学号, 姓名, 性别, "
    "班级, 电话, 房间编号, 房间标识, 类型名称, 入住日期, 入住登记人, 床位) values ($1, $2, $3, $8, "
    "$7, $4, $5, $10, $11, $12, $13)";

double oneRoundTripMoveIns(const QString &location, const std::map<qint64, Room> &rooms, int count)
{
    PGconn *connection = connectTo(location);
    // Named once a connection, as the data store names who works on its own.
    const QByteArray user = Session::user().toUtf8();
    const char *named[] = {user.constData()};
    command(connection, "select set_config('tarnwick.user', $1, false)", 1, named);
    const QByteArray nameUtf8 = name.toUtf8(), sexUtf8 = sex.toUtf8(), phoneUtf8 = phone.toUtf8(),
                     classUtf8 = className.toUtf8(), dateUtf8 = inDate.toUtf8(),
                     startUtf8 = stayStart.toUtf8(), ageText = QByteArray::number(age);
    const double ms = millisecondsOf([&] {
        PGresult *prepared = PQprepare(connection, "move_in", serverMoveIn, 13, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            fail("preparing the move-in", PQerrorMessage(connection));
        PQclear(prepared);
        std::map<qint64, int> beds;
        for (int i = 1; i <= count; ++i) {
            const NewStudent s = student(i);
            const Room &room = rooms.at(s.room.value());
            const QByteArray bed = QByteArray::number(++beds[s.room.value()]);
            const QByteArray number = QByteArray::number(s.number),
                             roomNo = QByteArray::number(room.number),
                             roomId = QByteArray::number(s.room.value());
            const char *values[] = {number.constData(),    nameUtf8.constData(),
                                    sexUtf8.constData(),   roomNo.constData(),
                                    roomId.constData(),    ageText.constData(),
                                    phoneUtf8.constData(), classUtf8.constData(),
                                    dateUtf8.constData(),  room.typeName.constData(),
                                    startUtf8.constData(), user.constData(),
                                    bed.constData()};
            PGresult *result =
                PQexecPrepared(connection, "move_in", 13, values, nullptr, nullptr, 0);
            if (PQresultStatus(result) != PGRES_COMMAND_OK)
                fail("a move-in in one round trip", PQerrorMessage(connection));
            PQclear(result);
        }
    });
    PQfinish(connection);
    return ms;
}

void useServer(const QString &location)
{
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(location);
}

QStringList writtenOnServer(const QString &location)
{
    EngineError error;
    const std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    if (!db)
        fail("opening the server", qPrintable(error.message()));
    return rowsWritten(*db);
}

void BM_ServerMoveInAgainstOneRoundTrip(benchmark::State &state)
{
    if (benchServer().isEmpty())
        return state.SkipWithError("no server");
    const auto fresh = [] { return copyOntoServer(QStringLiteral("bench_move_in"), roomsOnly()); };
    const QString location = fresh();
    const std::map<qint64, Room> rooms = [&] {
        EngineError error;
        const std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
        return roomsOf(*db);
    }();
    useServer(location);
    programMoveIns(20);
    DBCtrl::CloseConn();
    const QStringList program = writtenOnServer(location);
    fresh();
    oneRoundTripMoveIns(location, rooms, 20);
    if (writtenOnServer(location) != program)
        fail("the move-ins in one round trip", "wrote other rows than the program's move-ins");
    timeAgainstFloor(
        state,
        [&] {
            fresh();
            useServer(location);
            const double ms = programMoveIns(serverMoveInsPerRound);
            DBCtrl::CloseConn();
            return ms;
        },
        [&] {
            fresh();
            return oneRoundTripMoveIns(location, rooms, serverMoveInsPerRound);
        });
    useServer(QString());
    state.counters["move_ins"] = serverMoveInsPerRound;
}
BENCHMARK(BM_ServerMoveInAgainstOneRoundTrip)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
