/*
 * Runs the operations that add, edit and delete students, rooms and room types against a seeded
 * database, mostly on each engine, and checks three things after each: the outcome returned, the
 * rows left in the tables and the notices shown. An outcome converts to true only when the
 * operation was done; otherwise its kind tells a taken key, a missing row and a failure apart. A
 * TestDatabase has to exist before an operation runs, because the operations take no database
 * argument and work through the connection DBCtrl shares. Further tests cover round trips on a
 * server, rollback of cascades and the backup made before larger deletions.
 */
#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Session.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/StudentMoves.h"
#include "data/engine/Engine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace DBCtrl;

namespace {

const QString studentColumns =
    QStringLiteral("select 学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期 from 学生信息");
// Built from studentColumns, which therefore has to stay defined above it: within one source file,
// such constants are initialized in the order they are written.
const QString studentsQuery = studentColumns + QStringLiteral(" order by 学号");
// The expected strings in the tests follow this column order, joined by bars; true and false read
// as 1 and 0 on both engines, as in "101|2|0|女".
const QString roomsQuery =
    QStringLiteral("select 房间编号, 房间类型, 可否入住, 使用性别 from 房间信息 order by 房间编号");
const QString typesQuery = QStringLiteral("select * from 房间类型 order by 类型编号");

// A snapshot of students, rooms and types, taken before and after an operation that must change
// nothing. Stays, balances and the operation log are not part of it, so tests about those query
// them separately.
QStringList everything(const TestDatabase &db)
{
    return db.rows(studentsQuery) + db.rows(roomsQuery) + db.rows(typesQuery);
}

class RecordOperations : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(RecordOperations);

TEST_P(RecordOperations, AddStuInfoStoresBlankPhoneAndClassAsNullAndKeepsOtherSpaces)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Only spaces count as blank: three spaces become NULL, while a tab is stored as it is. Spaces
    // around other text stay, and a name of one space is accepted. The number -32768 is the lowest
    // a qint16 holds.
    const struct
    {
        qint16 no;
        QString name, phone, stuClass, expected;
    } cases[] = {
        {10, QStringLiteral("赵六"), QString(), QString(), "10|赵六|男|102|0|NULL|NULL|2026/12/22"},
        {11, QStringLiteral("钱七"), QStringLiteral("   "), QStringLiteral(" "),
         "11|钱七|男|102|0|NULL|NULL|2026/12/22"},
        {12, QStringLiteral("O'Brien \"Bob\""), QStringLiteral(" 138 0000 "),
         QStringLiteral(" 一班 "), "12|O'Brien \"Bob\"|男|102|0| 138 0000 | 一班 |2026/12/22"},
        {-32768, QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("x"),
         "-32768| |男|102|0|\t|x|2026/12/22"},
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(AddStuInfo(c.no, c.name, QStringLiteral("男"), roomNo(102), 0, c.phone,
                               c.stuClass, QStringLiteral("2026/12/22")));
        // Read back by number, since the cases pile up in one database.
        EXPECT_EQ(
            db.scalar(studentColumns + QStringLiteral(" where 学号 = ") + QString::number(c.no)),
            c.expected);
    }
    EXPECT_TRUE(notices.notices.isEmpty());
}

// A phone typed through a Chinese input method in full width is stored as it is dialled,
// whichever operation stores it.
TEST_P(RecordOperations, APhoneIsStoredWithItsFullWidthDigitsAndSignsInHalfWidth)
{
    TestDatabase db(standardSeed());
    // Each way of storing a phone, with the number of the student whose row is read afterwards.
    // Student 1 comes from the seed; 10 and 11 are made by the operation itself.
    const struct
    {
        const char *label;
        std::function<bool(const QString &)> store;
        qint16 student;
    } operations[] = {
        {"a move-in",
         [](const QString &phone) {
             return bool(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("男"), roomNo(102),
                                    18, phone, QString(), QStringLiteral("2026/9/1")));
         },
         10},
        {"an edit",
         [](const QString &phone) {
             return bool(EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(101),
                                     19, phone, QString()));
         },
         1},
        {"a batch",
         [](const QString &phone) {
             return bool(
                 AddStudents({{11, QStringLiteral("钱七"), QStringLiteral("男"), roomNo(102), 18,
                               phone, QString(), QStringLiteral("2026/9/1")}}));
         },
         11},
    };
    const struct
    {
        QString typed, stored;
    } phones[] = {
        {QStringLiteral("１３８００１３８０００"), QStringLiteral("13800138000")},
        {QStringLiteral("（０１０）６２７５－１２３４"), QStringLiteral("(010)6275-1234")},
        {QStringLiteral("＋８６ １３９　０"),
         QStringLiteral("+86 139　0")}, // the ideographic space kept
        {QStringLiteral("13800138000"), QStringLiteral("13800138000")},
    };
    for (const auto &o : operations) {
        for (const auto &p : phones) {
            // Frees the numbers the move-in and the batch use, or their second phone would be
            // refused as a taken number. Deleting them when they are not there does no harm.
            db.exec(QStringLiteral("delete from 学生信息 where 学号 in (10, 11)"));
            ASSERT_TRUE(o.store(p.typed)) << o.label;
            EXPECT_EQ(
                db.scalar(
                    QStringLiteral("select 电话 from 学生信息 where 学号 = %1").arg(o.student)),
                p.stored)
                << o.label << ": " << p.typed.toStdString();
        }
    }
}

TEST_P(RecordOperations, AddStuInfoRefusesATakenNumberSilently)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Number 1 is in the seed. The new name, sex and room all differ from its row, so an overwrite
    // would show in the comparison.
    const QStringList before = everything(db);
    EXPECT_FALSE(AddStuInfo(1, QStringLiteral("冒名"), QStringLiteral("女"), roomNo(201), 20,
                            QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2026/1/1")));
    EXPECT_EQ(everything(db), before);
    EXPECT_TRUE(notices.notices.isEmpty());
}

// A move-in on its own (on a server, one statement where the room takes the student) comes to
// what the same move-in inside a larger transaction comes to (the whole way, statement by
// statement), under each of the office's rules: the same outcome, rows, beds, stays and entries.
TEST_P(RecordOperations, AMoveInOnItsOwnWritesWhatOneInsideATransactionWrites)
{
    using MoveInRules::Consent, MoveInRules::Rule;
    // The sixteen move-ins run in this order on one database, and later ones depend on earlier
    // ones: number 10 comes back once it is taken, and bed 3 of room 102 is asked for again after
    // 11 got it. A rule stays in force until another is set, so Ask holds from the first move-in
    // of 16 and Refuse from the first of 18 to the end.
    const struct
    {
        std::optional<Rule> rule; // set first
        qint16 no, room;
        QString sex, phone;
        Consent consent;
        std::optional<qint16> bed;
    } moveIns[] = {
        {std::nullopt, 10, 102, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 11, 102, QStringLiteral("男"), QStringLiteral("138"), Consent::NotAsked, 3},
        {std::nullopt, 12, 201, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 13, 301, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        // Full, no bed free: the one after the highest.
        {std::nullopt, 14, 301, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 10, 102, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 15, 102, QStringLiteral("男"), QString(), Consent::NotAsked, 3},
        {std::nullopt, 15, 102, QStringLiteral("男"), QString(), Consent::NotAsked, 9},
        {std::nullopt, 15, 999, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {Rule::Ask, 16, 201, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 16, 201, QStringLiteral("男"), QString(), Consent::Given, std::nullopt},
        {std::nullopt, 17, 102, QStringLiteral("男"), QString(), Consent::NotAsked, std::nullopt},
        {Rule::Refuse, 18, 301, QStringLiteral("男"), QString(), Consent::Given, std::nullopt},
        {std::nullopt, 18, 301, QStringLiteral("男"), QString(), Consent::AppliedToTheWhole, 3},
        {std::nullopt, 19, 101, QStringLiteral("女"), QString(), Consent::NotAsked, std::nullopt},
        {std::nullopt, 20, 102, QStringLiteral("男"), QString(), Consent::Given, std::nullopt},
    };
    // Runs the whole list on a new database and returns all it left behind as one list of strings:
    // the outcomes, the students, stays, log entries and balances, and the notices. Two such lists
    // can then be compared at once.
    const auto written = [&](bool inATransaction) {
        TestDatabase db(standardSeed());
        // A balance an earlier student of a number left, which a move-in of the number ends, and
        // one of a living student, which a refused move-in of that number keeps.
        db.exec(QStringLiteral("insert into 住宿费余额 values (10, 1, 200), (1, 2, 300)"));
        NoticeRecorder notices;
        QStringList seen;
        for (const auto &m : moveIns) {
            if (m.rule)
                EXPECT_TRUE(MoveInRules::setRule(*m.rule));
            const auto moveIn = [&] {
                return AddStuInfo(m.no, QStringLiteral("新生"), m.sex, roomNo(m.room), 19, m.phone,
                                  QStringLiteral("一班"), QStringLiteral("2026/9/1"), m.consent,
                                  m.bed);
            };
            // The same call both times; only the transaction around it differs, and with it the
            // way the operation may take to the server.
            const Outcome outcome =
                inATransaction ? inOneTransaction([&] { return moveIn(); }) : moveIn();
            seen.append(
                QStringLiteral("%1 %2 %3").arg(m.no).arg(int(outcome.kind)).arg(outcome.text));
        }
        return seen + db.rows(QStringLiteral("select * from 学生信息 order by 学号")) +
               db.rows(QStringLiteral("select 学号, 姓名, 性别, 班级, 电话, 房间编号, 房间标识, "
                                      "类型名称, 入住日期, 迁出日期, 入住登记人, 学籍号, 楼栋名称, "
                                      "床位, 住宿编号 from 住宿记录 order by 学号")) +
               db.rows(QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值 from 操作记录 "
                                      "order by 编号")) +
               db.rows(QStringLiteral("select * from 住宿费余额 order by 学号")) + notices.texts();
    };
    const QStringList alone = written(false);
    EXPECT_EQ(alone, written(true));
    // Number 10 moves in first, so the balance left under that number is gone, while the one of
    // student 1 is untouched.
    EXPECT_TRUE(alone.contains(QStringLiteral("1|2|300")));
    EXPECT_FALSE(alone.contains(QStringLiteral("10|1|200")));
    // What the cases are for: some in, the rest refused, warned or told apart.
    EXPECT_TRUE(alone.contains(QStringLiteral("14 %1 ").arg(int(Outcome::Kind::Done))));
    // contains compares whole entries, so this also says that the outcome carried no text after
    // its kind.
    EXPECT_TRUE(alone.contains(QStringLiteral("16 %1 ").arg(int(Outcome::Kind::Done))));
    // Eight of the sixteen were taken. The pattern wants a space after the number, so table rows,
    // which have a bar there, are not counted.
    EXPECT_EQ(
        alone.filter(QRegularExpression(QStringLiteral("^\\d+ %1 ").arg(int(Outcome::Kind::Done))))
            .size(),
        8);
}

// On a server each exchange waits for the network: a move-in the room takes and a move-out are
// one round trip each, and an edit that keeps the room reads the student and the beds before
// its writes go with the commit. Counted at each one's third run, its statements prepared.
TEST_P(RecordOperations, OnAServerAMoveInAndAMoveOutAreOneRoundTripEach)
{
    if (!onServer())
        GTEST_SKIP() << "a file has no round trips";
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Done before anything is counted, so the cost of connecting does not fall on the first
    // measured operation.
    ASSERT_TRUE(AddRoomClass(QStringLiteral("预备"), 2)); // connected, who works named
    const RoomId room = roomNo(102);
    const RoomId other = roomNo(101);
    // The engine's counter only grows, so the cost of one operation is the difference across it.
    // The operation must also succeed, since a refusal could look cheap.
    const auto exchangesOf = [](const std::function<Outcome()> &operation) {
        const qint64 before = DBCtrl::engine()->exchanges();
        EXPECT_TRUE(operation());
        return DBCtrl::engine()->exchanges() - before;
    };
    // The cases depend on their order: students 10 to 12 are moved in by the first, edited and
    // moved by the next two, and removed by the last.
    const struct
    {
        const char *operation;
        std::function<Outcome(qint16 no)> run;
        qint64 roundTrips;
    } cases[] = {
        {"a move-in",
         [&](qint16 no) {
             return AddStuInfo(no, QStringLiteral("新生"), QStringLiteral("男"), room, 19, {},
                               QStringLiteral("一班"), QStringLiteral("2026/9/1"));
         },
         1},
        {"an edit in the room",
         [&](qint16 no) {
             return EditStuInfo(no, QStringLiteral("新生"), QStringLiteral("男"), room, 20,
                                QStringLiteral("139"), QStringLiteral("二班"));
         },
         3},
        // The student and the beds read; the move named with the begin, not in an exchange of
        // its own.
        {"a change of room",
         [&](qint16 no) {
             return StudentMoves::changeRoom(no, other, MoveInRules::Consent::AppliedToTheWhole);
         },
         4},
        {"a move-out", [&](qint16 no) { return DelStuInfo(no); }, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operation);
        qint64 third = 0;
        // Each run overwrites the count, so what remains is that of the third, number 12.
        for (qint16 no = 10; no < 13; ++no)
            third = exchangesOf([&] { return c.run(no); });
        EXPECT_EQ(third, c.roundTrips);
    }
    // Guards the counts above: three students, each with one stay ended by the change of room and
    // one by the move-out, make the 6 ended stays expected below.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 >= 10")), "0");
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 where 学号 >= 10 and "
                                       "迁出日期 is not null")),
              "6"); // each moved out, and each moved once to another room

    EXPECT_TRUE(notices.notices.isEmpty());
}

// Each operation tells a taken key, a row it would refer to that is gone (deleted a moment ago
// by another program on the same file or another desk), and a failure apart; none writes.
TEST_P(RecordOperations, ResultsTellTakenGoneAndFailedApart)
{
    TestDatabase db(standardSeed());
    const QString day = QStringLiteral("2026/1/1");
    // Plain function pointers take only lambdas without captures, so the day is handed in as an
    // argument. Every case is refused, which lets them share one database.
    const struct
    {
        const char *label;
        Outcome (*run)(const QString &day);
        Outcome::Kind kind;
    } cases[] = {
        {"a student number taken",
         [](const QString &d) {
             return AddStuInfo(1, QStringLiteral("冒名"), QStringLiteral("女"), roomNo(201), 20, {},
                               {}, d);
         },
         Outcome::Kind::Taken},
        {"a move-in into a room gone",
         [](const QString &d) {
             return AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(999), 20, {},
                               {}, d);
         },
         Outcome::Kind::Gone},
        {"a move to a room gone",
         [](const QString &) {
             return EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(999), 20,
                                {}, {});
         },
         Outcome::Kind::Gone},
        {"a room number taken",
         [](const QString &) { return AddRoomInfo(101, 1, QStringLiteral("男"), true); },
         Outcome::Kind::Taken},
        {"a room of a type gone",
         [](const QString &) { return AddRoomInfo(401, 99, QStringLiteral("男"), true); },
         Outcome::Kind::Gone},
        {"a room moved to a type gone",
         [](const QString &) { return EditRoomInfo(roomNo(101), 99, QStringLiteral("男"), true); },
         Outcome::Kind::Gone},
        {"a type name taken",
         [](const QString &) { return AddRoomClass(QStringLiteral("四人间"), 4); },
         Outcome::Kind::Taken},
        {"a type renamed to another's name",
         [](const QString &) { return EditRoomClass(1, QStringLiteral("六人间"), 4); },
         Outcome::Kind::Taken},
    };
    const QStringList before = everything(db);
    for (const auto &c : cases) {
        NoticeRecorder notices;
        const Outcome result = c.run(day);
        EXPECT_EQ(result.kind, c.kind) << c.label;
        EXPECT_FALSE(result) << c.label;
        // A refusal shows no box of its own. Only the outcome tells of it, so the caller has to
        // look at the kind and say something.
        EXPECT_TRUE(notices.notices.isEmpty()) << c.label;
        EXPECT_EQ(everything(db), before) << c.label;
    }

    // A statement that fails is a failure, with the engine's reason, and never "taken".
    // (On a server, with what refers to its rows.)
    db.exec(onServer() ? QStringLiteral("drop table 学生信息 cascade")
                       : QStringLiteral("drop table 学生信息"));
    // Unlike a refusal, a failed statement shows its notice itself, exactly one, and gives the
    // engine's reason in the outcome, here naming the dropped table.
    NoticeRecorder notices;
    const Outcome failed =
        AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 20, {}, {}, day);
    EXPECT_EQ(failed.kind, Outcome::Kind::Failed);
    EXPECT_TRUE(failed.error.message().contains(QStringLiteral("学生信息")))
        << failed.error.message().toStdString();
    EXPECT_EQ(notices.texts(), QStringList{statementFailedText});
    CloseConn();
}

// A restore by the tool, or a copy moved into place, while the program has the file open.
TEST(RecordOperationsOnAFile, AFileReplacedUnderTheProgramFailsOnceThenTheNewOneIsUsed)
{
    // For files only, since there is no file to swap on a server.
    TestDatabase db(standardSeed());
    // Opens the program's connection on the old file. Without it the first operation would open
    // the new file and find nothing changed.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("select * from 学生信息")));
    const QString replacement = db.directory() + QStringLiteral("/new.mdb");
    ASSERT_TRUE(createDatabase(replacement, standardSeed()));
    // The replacement lies in the same directory, so rename swaps it in as a single step. The open
    // connection still refers to the old file, which no longer has a name, and a row written there
    // would be lost.
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(),
                       QFile::encodeName(db.path()).constData()),
              0);
    NoticeRecorder notices;
    // Number 9 is free, so the only thing in its way is the replaced file. The failure has its own
    // text, asking the user to try again.
    const Outcome lost = AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101),
                                    18, {}, {}, QStringLiteral("2026/1/1"));
    EXPECT_EQ(lost.kind, Outcome::Kind::Failed) << "never told as a number taken";
    EXPECT_EQ(notices.texts(),
              QStringList{QStringLiteral("数据库文件刚被换成了另一个(比如恢复了备份),请重试!")});
    // The same call again, with nothing reopened by the test: the failed attempt is enough for the
    // next one to reach the new file.
    EXPECT_TRUE(AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 18, {}, {},
                           QStringLiteral("2026/1/1")));
    EXPECT_EQ(db.scalar(QStringLiteral("select 姓名 from 学生信息 where 学号 = 9")),
              QStringLiteral("新生"))
        << "written into the file that is there now";
    CloseConn();
}

TEST_P(RecordOperations, EditStuInfoKeepsTheStoredPhoneAndClassWhenBlank)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Two spaces for the phone and an empty class leave both stored values alone, while name, room
    // and age change. So an edit cannot clear a phone or a class. The move-in date is no argument
    // and stays 2024/9/1.
    EXPECT_TRUE(EditStuInfo(1, QStringLiteral("张三丰"), QStringLiteral("男"), roomNo(102), 21,
                            QStringLiteral("  "), QString()));
    EXPECT_TRUE(EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("男"), roomNo(101), 20,
                            QStringLiteral("139"), QStringLiteral("物理2401班")));
    EXPECT_EQ(db.rows(studentsQuery).mid(0, 2),
              (QStringList{"1|张三丰|男|102|21|13800138000|计算机2301班|2024/9/1",
                           "2|李四|男|101|20|139|物理2401班|2024/9/1"}));

    const QStringList before = everything(db);
    // An edit of a number nobody has succeeds and writes nothing: changing no row is not told as
    // Gone, unlike a room or type that is missing.
    EXPECT_TRUE(EditStuInfo(999, QStringLiteral("无此人"), QStringLiteral("男"), roomNo(101), 1,
                            QString(), QString()));
    EXPECT_EQ(everything(db), before);
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(RecordOperations, DelStuInfoByNumberOrByRoom)
{
    TestDatabase db(standardSeed());
    // The argument's type picks the overload: a plain number is a student, a RoomId stands for
    // everyone living in that room.
    EXPECT_TRUE(DelStuInfo(3));
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), (QStringList{"1", "2"}));
    // Deleting nobody counts as done, so callers need not check first whether a room is empty.
    EXPECT_TRUE(DelStuInfo(roomNo(102))) << "a room without students";
    EXPECT_TRUE(DelStuInfo(roomNo(101)));
    EXPECT_TRUE(db.rows(QStringLiteral("select 学号 from 学生信息")).isEmpty());
    // Moving everyone out leaves the four rooms themselves in place.
    EXPECT_EQ(db.rows(roomsQuery).size(), 4);
}

TEST_P(RecordOperations, AddAndEditRoomInfo)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // The two ends of the 16-bit range are valid room numbers, and -32768 sorts first in the list
    // below.
    EXPECT_TRUE(AddRoomInfo(-32768, 2, QStringLiteral("女"), false));
    EXPECT_TRUE(AddRoomInfo(32767, 5, QStringLiteral("男"), true));
    EXPECT_FALSE(AddRoomInfo(101, 2, QStringLiteral("女"), false)) << "number taken";
    // Students 1 and 2 live in 101, yet its type, sex and open state can all be changed; the edit
    // does not look at who lives there.
    EXPECT_TRUE(EditRoomInfo(roomNo(101), 2, QStringLiteral("女"), false));
    EXPECT_EQ(db.rows(roomsQuery), (QStringList{"-32768|2|0|女", "101|2|0|女", "102|1|1|男",
                                                "201|2|1|女", "301|5|0|男", "32767|5|1|男"}));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(RecordOperations, AddRoomClassAllocatesTheNextIdAndStaysWithin16Bits)
{
    // The new id is the highest plus one, so 1, 2 and 5 give 6 and the gap at 3 stays. Only when
    // the highest is 32767 is the lowest free positive id searched for: with 1, 2 and 4 also taken
    // that is 3. With all 32767 taken the type is refused.
    const struct
    {
        const char *label;
        QStringList seed;
        bool added;
        QString newId;
    } cases[] = {
        {"empty table", {}, true, "1"},
        {"gap kept",
         {QStringLiteral("insert into 房间类型 values (1,'a',1),(2,'b',1),(5,'c',1)")},
         true,
         "6"},
        {"freed highest comes back",
         {QStringLiteral("insert into 房间类型 values (1,'a',1),(2,'b',1),(3,'c',1)"),
          QStringLiteral("delete from 房间类型 where 类型编号 = 3")},
         true,
         "3"},
        {"highest at the limit takes the lowest free",
         {QStringLiteral(
             "insert into 房间类型 values (1,'a',1),(2,'b',1),(4,'c',1),(32767,'d',1)")},
         true,
         "3"},
        {"lowest free may be 1",
         {QStringLiteral("insert into 房间类型 values (2,'b',1),(32767,'d',1)")},
         true,
         "1"},
        {"every positive id taken",
         {QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i "
                         "< 32767) insert into 房间类型 select i, 'T' || i, 1 from n")},
         false,
         QString()},
    };
    for (const auto &c : cases) {
        TestDatabase db(c.seed);
        NoticeRecorder notices;
        // Counted beforehand because the last case fills the table, and a refused type must leave
        // the number of rows as it was.
        const QString before = db.scalar(QStringLiteral("select count(*) from 房间类型"));
        EXPECT_EQ(bool(AddRoomClass(QStringLiteral("新类型"), 8)), c.added) << c.label;
        // In the refused case there is no such row, and the empty result equals the empty newId.
        EXPECT_EQ(
            db.scalar(QStringLiteral("select 类型编号 from 房间类型 where 类型名称 = '新类型'")),
            c.newId)
            << c.label;
        if (c.added) {
            EXPECT_EQ(db.scalar(QStringLiteral(
                          "select 限住人数 from 房间类型 where 类型名称 = '新类型'")),
                      QStringLiteral("8"));
        } else {
            EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间类型")), before);
        }
        EXPECT_TRUE(notices.notices.isEmpty()) << c.label;
    }
}

TEST_P(RecordOperations, AddRoomClassRefusesATakenNameBeforeLookingForAnId)
{
    TestDatabase db(standardSeed());
    EXPECT_FALSE(AddRoomClass(QStringLiteral("六人间"), 6));
    // Rs still holds the name check's row: the id query never ran.
    EXPECT_EQ(Rs.recordCount(), 1);
    // This depends on Rs being shared: whatever statement ran last has left its rows there, so a
    // statement added after the name check would break the test.
    EXPECT_EQ(Rs.field(QStringLiteral("类型名称")).toString(), QStringLiteral("六人间"));
    // Still the three types of the seed.
    EXPECT_EQ(db.rows(typesQuery).size(), 3);
    // Names compare exactly: another letter case or added spaces is a new name.
    EXPECT_TRUE(AddRoomClass(QStringLiteral(" 六人间"), 6));
}

TEST_P(RecordOperations, EditRoomClassKeepsItsOwnNameButNotAnothers)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // The name check has to leave out the type being edited, or changing only the capacity would
    // be refused as a taken name.
    EXPECT_TRUE(EditRoomClass(1, QStringLiteral("四人间"), 6)) << "capacity only";
    EXPECT_FALSE(EditRoomClass(1, QStringLiteral("六人间"), 4)) << "another type's name";
    EXPECT_TRUE(EditRoomClass(2, QStringLiteral("六人间 (新)"), 8));
    // Type 1 keeps the 6 from the first edit; the refused one would have made it 4.
    EXPECT_EQ(db.rows(typesQuery), (QStringList{"1|四人间|6", "2|六人间 (新)|8", "5|单人间|1"}));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(RecordOperations, CascadesDeleteDependantsFirst)
{
    // Each case lists the numbers left in the three tables. Deleting type 1 takes rooms 101 and
    // 102 and students 1 and 2 along, while deleting only its rooms leaves the type. A type
    // without rooms gives a cascade of nothing, which succeeds.
    const struct
    {
        const char *label;
        Outcome (*run)();
        QStringList students, rooms, types;
    } cases[] = {
        {"room 101",
         [] { return DelRoomInfo(roomNo(101)); },
         {"3"},
         {"102", "201", "301"},
         {"1", "2", "5"}},
        {"empty room 102",
         [] { return DelRoomInfo(roomNo(102)); },
         {"1", "2", "3"},
         {"101", "201", "301"},
         {"1", "2", "5"}},
        {"rooms of type 1",
         [] { return DelRoomsOfType(1); },
         {"3"},
         {"201", "301"},
         {"1", "2", "5"}},
        {"rooms of a type without rooms",
         [] { return DelRoomsOfType(9); },
         {"1", "2", "3"},
         {"101", "102", "201", "301"},
         {"1", "2", "5"}},
        {"type 1", [] { return DelRoomClass(1); }, {"3"}, {"201", "301"}, {"2", "5"}},
        {"type 5, one closed room",
         [] { return DelRoomClass(5); },
         {"1", "2", "3"},
         {"101", "102", "201"},
         {"1", "2"}},
    };
    for (const auto &c : cases) {
        // Every case begins with a new seeded database, since the one before has deleted rows.
        TestDatabase db(standardSeed());
        NoticeRecorder notices;
        EXPECT_TRUE(c.run()) << c.label;
        EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息 order by 1")), c.students)
            << c.label;
        EXPECT_EQ(db.rows(QStringLiteral("select 房间编号 from 房间信息 order by 1")), c.rooms)
            << c.label;
        EXPECT_EQ(db.rows(QStringLiteral("select 类型编号 from 房间类型 order by 1")), c.types)
            << c.label;
        EXPECT_TRUE(notices.notices.isEmpty()) << c.label;
    }
}

TEST_P(RecordOperations, ACascadeWhoseLastStatementFailsLeavesEveryRowInPlace)
{
    // A trigger, planted behind the program's back once its connection is open, makes the
    // cascade's last delete fail after all earlier ones have run.
    const struct
    {
        const char *label;
        QString table;
        Outcome (*run)();
    } cases[] = {
        {"room", QStringLiteral("房间信息"), [] { return DelRoomInfo(roomNo(101)); }},
        {"rooms of a type", QStringLiteral("房间信息"), [] { return DelRoomsOfType(1); }},
        {"type", QStringLiteral("房间类型"), [] { return DelRoomClass(1); }},
    };
    for (const auto &c : cases) {
        TestDatabase db(standardSeed());
        ASSERT_TRUE(ExecuteSQL(QStringLiteral("select * from 房间类型")));
        // The engines write triggers differently: PostgreSQL needs a function for the trigger to
        // call, while SQLite takes the body in place.
        if (onServer()) {
            db.exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                   "'begin raise exception ''refused''; end'"));
            db.exec(QStringLiteral("create trigger refuse before delete on %1 for each row "
                                   "execute function refuse()")
                        .arg(c.table));
        } else {
            // In SQLite, abort undoes only the statement that failed. The earlier deletes come
            // back only because the operation rolls its transaction back.
            db.exec(QStringLiteral("create trigger refuse before delete on %1 begin "
                                   "select raise(abort, 'refused'); end")
                        .arg(c.table));
        }
        const QStringList before = everything(db);
        NoticeRecorder notices;
        EXPECT_FALSE(c.run()) << c.label;
        EXPECT_EQ(notices.texts(), QStringList{statementFailedText}) << c.label;
        EXPECT_EQ(everything(db), before) << c.label;

        // Nothing is left half-done on the connection: the next statement commits on its own.
        notices.clear();
        // Student 3 lives in room 201, which no case touches, and 学生信息 has no trigger, so this
        // fails only if the connection was left in a bad state.
        EXPECT_TRUE(DelStuInfo(3));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 3")),
                  QStringLiteral("0"));
        EXPECT_TRUE(notices.notices.isEmpty());
    }
}

TEST_P(RecordOperations, ACheckQueryThatCannotRunChangesNothing)
{
    // An empty directory in place of a database. As a host, libpq takes an absolute path for the
    // directory of a Unix socket, and no server listens in this one.
    QTemporaryDir none;
    if (onServer())
        DatabaseLocation::setFromCommandLine(QStringLiteral("host=") + none.path() +
                                             QStringLiteral(" dbname=tarnwick"));
    else
        setProgramDirectory(none.path());
    // The role, the program directory and the location belong to the whole process, so all are
    // reset at the end. The checks in between are EXPECTs, which let the test reach those resets
    // even when one fails.
    Session::setRole(Session::Role::Administrator);
    NoticeRecorder notices;
    EXPECT_FALSE(AddStuInfo(1, QStringLiteral("a"), QStringLiteral("男"), RoomId(1), 0, QString(),
                            QString(), QStringLiteral("d")));
    EXPECT_FALSE(DelRoomClass(1));
    EXPECT_FALSE(AddRoomClass(QStringLiteral("a"), 1));
    // On a server, the box also says what to do about what libpq said.
    const QString failed = connectFailedTextFor(programDatabase(Separator::WhenMissing));
    // One notice for each of the three operations, all with the same text: the first failure is
    // not remembered, and each operation tries to connect again.
    EXPECT_EQ(notices.texts(),
              QStringList(3, onServer() ? failed + QStringLiteral("\r\n连不上数据库服务器:请检查"
                                                                  "位置(或 pg_service.conf 中这个服"
                                                                  "务)的主机和端口,以及服务器是否"
                                                                  "在运行。")
                                        : failed));
    Session::setRole(Session::Role::None);
    CloseConn();
    setProgramDirectory(QString());
    DatabaseLocation::setFromCommandLine(QString());
}

TEST_P(RecordOperations, ACascadeThatDeletesMoreThanOneRowBacksTheFileUpFirst)
{
    // What counts is the number of rows deleted, with dependants included. Room 101 and its two
    // students make three and the empty room 102 just one, so only the first is backed up. Type 5
    // with its single room makes two, which is enough even without a student.
    const struct
    {
        const char *label;
        Outcome (*run)();
        bool backedUp;
    } cases[] = {
        {"room 101 with two students", [] { return DelRoomInfo(roomNo(101)); }, true},
        {"empty room 102", [] { return DelRoomInfo(roomNo(102)); }, false},
        {"rooms of type 2: room 201 and its student", [] { return DelRoomsOfType(2); }, true},
        {"rooms of a type without rooms", [] { return DelRoomsOfType(9); }, false},
        {"type 5 and its empty room", [] { return DelRoomClass(5); }, true},
        {"type 1", [] { return DelRoomClass(1); }, true},
        {"a type without rooms", [] { return DelRoomClass(9); }, false},
    };
    for (const auto &c : cases) {
        TestDatabase db(standardSeed());
        const QStringList before = everything(db);
        NoticeRecorder notices;
        // The backup is made without a word: a success shows no notice, with or without one.
        EXPECT_TRUE(c.run()) << c.label;
        EXPECT_TRUE(notices.notices.isEmpty()) << c.label;
        const QList<Backups::Backup> backups =
            Backups::list(db.directory() + QStringLiteral("/db.mdb"));
        // A server keeps its own backups: the program makes none there.
        ASSERT_EQ(backups.size(), c.backedUp && !onServer() ? 1 : 0) << c.label;
        if (!backups.isEmpty()) {
            const QString file = backups.first().path;
            // Reads the backup itself and joins the three queries in the order everything uses, so
            // the lists compare directly. A backup made after the first delete would already lack
            // students.
            EXPECT_EQ(fileRows(file, studentsQuery) + fileRows(file, roomsQuery) +
                          fileRows(file, typesQuery),
                      before)
                << c.label << ": the rows as they were before the deletion";
        }
    }
}

TEST_P(RecordOperations, ACascadeWhoseBackupCannotBeMadeDeletesNothing)
{
    TestDatabase db(standardSeed());
    if (onServer()) {
        // The program makes no backups of a server's database: nothing stands in the way.
        NoticeRecorder notices;
        EXPECT_TRUE(DelRoomClass(1));
        EXPECT_TRUE(notices.notices.isEmpty());
        return;
    }
    const QString folder = db.directory() + QStringLiteral("/backups");
    // A plain file now has the name of the backup folder, so the folder cannot be created.
    ASSERT_TRUE(writeFileBytes(folder, "in the way")); // stops root too, unlike permissions
    const QStringList before = everything(db);
    // The plus turns each lambda into a function pointer. Each lambda has a type of its own, and
    // without a common one the braced list could not be looped over.
    for (Outcome (*run)() :
         {+[] { return DelRoomClass(1); }, +[] { return DelRoomInfo(roomNo(101)); },
          +[] { return DelRoomsOfType(1); }}) {
        NoticeRecorder notices;
        EXPECT_FALSE(run());
        // The deletion stops before its first statement, with one notice that names the folder
        // both in its text and in its details, so the user can see what to clear.
        ASSERT_EQ(notices.notices.size(), 1);
        EXPECT_EQ(notices.notices.first().outcome.kind, Outcome::Kind::Failed);
        EXPECT_EQ(notices.notices.first().text, backupFailedText(folder));
        EXPECT_TRUE(notices.notices.first().details.contains(folder))
            << notices.notices.first().details.toStdString();
        EXPECT_EQ(everything(db), before);
    }
    // The way cleared, the same deletion goes through, with its backup.
    QFile::remove(folder);
    // A new recorder, so that the notices of the refused attempts are not counted here.
    NoticeRecorder notices;
    EXPECT_TRUE(DelRoomClass(1));
    EXPECT_TRUE(notices.notices.isEmpty());
    // Exactly one: the three refused deletions left no backup behind.
    EXPECT_EQ(Backups::list(db.path()).size(), 1);
}
