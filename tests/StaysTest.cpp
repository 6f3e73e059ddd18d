// The stays: written in the same transaction as every move, on both engines; opened for every
// student by the upgrade from the stored move-in date; and the dates read for it.

#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/Stays.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseFile.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace DBCtrl;

namespace {

// The expected texts in these tests list their cells in this order, with NULL written out. It ends
// without a condition or an order, so each user can append its own.
const QString stayColumns = QStringLiteral(
    "select 学号, 姓名, 性别, 班级, 电话, 房间编号, 类型名称, 入住日期, 迁出日期, 结束方式, "
    "入住登记人, 迁出登记人 from 住宿记录");

// ISO, the form in which the stays' dates are stored, so it can be put straight into an expected
// row.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// A student's stays in the order they were recorded, cells joined by '|'.
QStringList staysOf(const TestDatabase &db, int studentNo)
{
    // Record numbers grow as stays are written, so first() is a student's oldest stay and last()
    // the newest.
    return db.rows(stayColumns +
                   QStringLiteral(" where 学号 = %1 order by 记录编号").arg(studentNo));
}

int openStays(const TestDatabase &db, int studentNo)
{
    // A stay is open while it has no move-out date. A student who lives in a room is expected to
    // have exactly one, a student who has left none.
    return db
        .scalar(QStringLiteral("select count(*) from 住宿记录 where 学号 = %1 and 迁出日期 is "
                               "null")
                    .arg(studentNo))
        .toInt();
}

// The user each test records as, and none afterwards.
class RecordedBy
{
public:
    // The user belongs to the session and not to a database, so without the reset the name would
    // leak into later tests. Hold it in a named variable; a temporary would reset the user before
    // the move is made.
    explicit RecordedBy(const QString &name) { Session::setUser(name); }
    ~RecordedBy() { Session::setUser(QString()); }
};

// Empty because the tests need different seeds and each makes its own database; the fixture is
// there to run them once per engine.
class StayRecords : public EngineTest
{
};

// The statement that makes the stays' table, with a check of the test's own that refuses some
// stays: a move writing one of them fails at its stay, after its change.
QStringList refusingStays(const QString &refused)
{
    // The table is made again from the program's own statements, which differ between the engines,
    // so the dialect has to be that of the engine under test.
    const Engine::Dialect dialect = TestDatabase::engine() == TestEngine::Sqlite
                                        ? Engine::Dialect::Sqlite
                                        : Engine::Dialect::Postgres;
    QStringList statements{QStringLiteral("drop table 住宿记录")};
    for (QString sql : Schema::createStatements(dialect)) {
        // Keeps the table and whatever else is created for it, since dropping the table took those
        // along.
        if (!sql.contains(QStringLiteral("住宿记录")))
            continue;
        if (sql.startsWith(QStringLiteral("CREATE TABLE"))) {
            // Takes off the closing bracket of the column list, adds the check and closes the list
            // again, so the statement must end in exactly that bracket. "学号 = 77" gives ", CHECK
            // (not (学号 = 77)))".
            sql.chop(1);
            // In SQL a check that comes out as null passes. A condition on 结束方式 therefore lets a
            // student's open stay in, where that column is null, and refuses it only when it is
            // closed that way.
            sql += QStringLiteral(", CHECK (not (%1)))").arg(refused);
        }
        statements.append(sql);
    }
    return statements;
}

} // namespace

TEST(StayDates, EveryFormTheProgramHasWrittenIsReadAndNothingIsGuessed)
{
    // Year first is read as it stands. With the year last, a number above 12 must be the day, so
    // 8/30/23 is 30 August; 3/5/2019 fits both orders and is refused, while 5/5/2020 is the same
    // day either way. 12/22/99 would be 2099, still to come. An expected {} is an invalid date.
    const struct
    {
        const char *stored;
        QDate read;
    } cases[] = {
        {"2026/12/22", {2026, 12, 22}}, // the Chinese short date of a move-in
        {"2019/3/5", {2019, 3, 5}},     // the import's
        {" 2024/9/1 ", {2024, 9, 1}},   //
        {"2023-08-30", {2023, 8, 30}},  // ISO
        {"2023-08-30T09:15:00", {2023, 8, 30}},
        {"2019/3/5 0:00:00", {2019, 3, 5}}, // with a time of day
        {"2026年12月22日", {2026, 12, 22}}, // the Chinese long date
        {"30 Aug 2023", {2023, 8, 30}},     // the short date of an English system
        {"30 August 2023", {2023, 8, 30}},  //
        {"Aug 30, 2023", {2023, 8, 30}},    //
        {"30.08.23", {2023, 8, 30}},        // a day first, by its dots
        {"30.08.2023", {2023, 8, 30}},      //
        {"8/30/23", {2023, 8, 30}},         // a month first, told by the day above 12
        {"30/08/2023", {2023, 8, 30}},      //
        {"5/5/2020", {2020, 5, 5}},         // either way the same day
        {"3/5/2019", {}},                   // 3 May or 5 March: unknown, never a guess
        {"12/22/99", {}},                   // a two-digit year still to come this century
        {"2026/13/1", {}},                  // no such month
        {"2026/2/30", {}},                  // no such day
        {"2026/12-22", {}},                 // two separators
        {"下学期", {}},                     //
        {"", {}},                           //
        {"30 Foo 2023", {}},                //
    };
    for (const auto &c : cases) {
        // The Chinese forms are stored as UTF-8 bytes, hence the explicit conversion.
        const QDate read = Stays::readDate(QString::fromUtf8(c.stored));
        EXPECT_EQ(read, c.read) << c.stored << " read as "
                                << read.toString(Qt::ISODate).toStdString();
    }
    // The stored form pads month and day with zeros, which makes the texts sort by date; the shown
    // form drops them.
    EXPECT_EQ(Stays::isoText(QDate(2026, 1, 5)), QStringLiteral("2026-01-05"));
    EXPECT_EQ(Stays::shownDate(QStringLiteral("2026-01-05")), QStringLiteral("2026/1/5"));
}

RUN_ON_EACH_ENGINE(StayRecords);

// A date is shown in the regional settings' short format, exactly as QLocale writes it,
// whichever settings are in force, also after they change.
TEST(StayDates, ADateIsShownInTheShortFormatOfTheSettingsInForce)
{
    // Copies the default locale in force. The loops below use only expectations that carry on
    // after a failure, so the restoring at the end is always reached.
    const QLocale before;
    const QLocale locales[] = {
        QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China),
        QLocale(QLocale::English, QLocale::UnitedStates),
        QLocale(QLocale::German, QLocale::Germany),
        QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Japanese, QLocale::Japan),
        QLocale::c()};
    // Besides ordinary days these are years with three and five digits, a year before the common
    // era and an invalid date, where padding and signs could differ from QLocale's.
    const QDate dates[] = {QDate(2026, 1, 5),  QDate(2013, 12, 31), QDate(1999, 10, 9),
                           QDate(1000, 1, 1),  QDate(9999, 12, 31), QDate(999, 3, 4),
                           QDate(12026, 7, 8), QDate(-44, 3, 15),   QDate()};
    for (const QLocale &locale : locales) {
        // The locale changes within one process, so a format remembered from the previous round
        // would show up as a mismatch here.
        QLocale::setDefault(locale);
        for (const QDate &date : dates)
            EXPECT_EQ(shortDateText(date), locale.toString(date, QLocale::ShortFormat))
                << locale.name().toStdString() << " " << date.toString(Qt::ISODate).toStdString();
    }
    QLocale::setDefault(before);
}

TEST_P(StayRecords, AMoveInOpensTheStudentsStayAsEnteredAndSaysWhoRecordedIt)
{
    TestDatabase db(standardSeed());
    const RecordedBy desk(QStringLiteral("宿管 王"));
    // The phone is a single blank and becomes NULL in the stay. The phone is passed before the
    // class, but the stay's columns have the class first.
    ASSERT_TRUE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 19,
                           QStringLiteral(" "), QStringLiteral("英语2401班"),
                           QStringLiteral("2026/9/1")));
    EXPECT_EQ(
        staysOf(db, 10),
        QStringList{"10|赵六|女|英语2401班|NULL|201|六人间|2026-09-01|NULL|NULL|宿管 王|NULL"});
    // A move-in date that cannot be read: the stay begins today, when it was recorded.
    ASSERT_TRUE(AddStuInfo(11, QStringLiteral("钱七"), QStringLiteral("男"), roomNo(102), 19, {},
                           {}, QStringLiteral("开学那天")));
    EXPECT_EQ(staysOf(db, 11), QStringList{QStringLiteral("11|钱七|男|NULL|NULL|102|四人间|%1|"
                                                          "NULL|NULL|宿管 王|NULL")
                                               .arg(today())});
    // The seeded students live in the stays a database in use has for them.
    EXPECT_EQ(staysOf(db, 1), QStringList{"1|张三|男|计算机2301班|13800138000|101|四人间|2024-"
                                          "09-01|NULL|NULL|NULL|NULL"});
}

TEST_P(StayRecords, EveryMoveLeavesOneClosedAndWhereTheStudentStaysOneOpenStay)
{
    const QString day = today();
    const struct
    {
        const char *move;
        // A function, so that the move runs later, against the database its round has just made.
        std::function<Outcome()> run;
        QList<int> students; // whose stays it closes
        QString end;
        // Doubles as the number of stays added: a change of room closes one stay and opens one,
        // every other move here only closes.
        int stillOpen; // stays open of each afterwards
        QString openRoom;
    } cases[] = {
        {"a move-out", [] { return DelStuInfo(1); }, {1}, "迁出", 0, {}},
        {"every student of a room moved out",
         [] { return DelStuInfo(roomNo(101)); },
         {1, 2},
         "迁出",
         0,
         {}},
        {"a change of room",
         [] {
             return EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(102), 19,
                                {}, {});
         },
         {1},
         "调换房间",
         1,
         "102"},
        {"a room deleted", [] { return DelRoomInfo(roomNo(101)); }, {1, 2}, "删除房间", 0, {}},
        {"a type's rooms deleted", [] { return DelRoomsOfType(1); }, {1, 2}, "删除房间", 0, {}},
        {"a type deleted", [] { return DelRoomClass(1); }, {1, 2}, "删除类型", 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.move);
        // A new database for each case, because the moves delete students, rooms and types that
        // the other cases need.
        TestDatabase db(standardSeed());
        const RecordedBy desk(QStringLiteral("值班员"));
        NoticeRecorder notices;
        ASSERT_TRUE(c.run());
        // A move that succeeds is silent, so any notice means that something went wrong on the
        // way.
        EXPECT_TRUE(notices.notices.isEmpty());
        for (const int student : c.students) {
            const QStringList stays = staysOf(db, student);
            ASSERT_EQ(stays.size(), 1 + c.stillOpen);
            // The closed stay ends in today's date, the reason, NULL for who recorded the move-in,
            // as seeded, and this test's user for the move-out.
            EXPECT_TRUE(
                stays.first().endsWith(QStringLiteral("|%1|%2|NULL|值班员").arg(day, c.end)))
                << stays.first().toStdString();
            EXPECT_TRUE(stays.first().startsWith(QStringLiteral("%1|").arg(student)));
            EXPECT_EQ(openStays(db, student), c.stillOpen);
            // The new stay begins today in the new room. The edit passed neither phone nor class,
            // yet both appear here: a null argument leaves the stored detail as it is.
            if (c.stillOpen)
                EXPECT_EQ(stays.last(),
                          QStringLiteral("%1|张三|男|计算机2301班|13800138000|%2|四人间|"
                                         "%3|NULL|NULL|值班员|NULL")
                              .arg(student)
                              .arg(c.openRoom, day));
        }
        // Student 3 lives in 201, a room of another type, and must be untouched even when all of
        // type 1 is deleted.
        EXPECT_EQ(staysOf(db, 3).size(), 1) << "the student of another room";
        EXPECT_EQ(openStays(db, 3), 1);
    }
}

TEST_P(StayRecords, AnEditInTheSameRoomKeepsOneOpenStayWithTheDetailsAsTheyAreNow)
{
    TestDatabase db(standardSeed());
    // The room stays the same, so the open stay is updated in place: name, class and phone change,
    // while the move-in date and the number of stays do not.
    ASSERT_TRUE(EditStuInfo(2, QStringLiteral("李四光"), QStringLiteral("男"), roomNo(101), 20,
                            QStringLiteral("139"), QStringLiteral("地质2401班")));
    EXPECT_EQ(staysOf(db, 2),
              QStringList{"2|李四光|男|地质2401班|139|101|四人间|2024-09-01|NULL|NULL|NULL|NULL"});
    // Changing room twice the same day: each stay closed the day it opened.
    ASSERT_TRUE(
        EditStuInfo(2, QStringLiteral("李四光"), QStringLiteral("男"), roomNo(102), 20, {}, {}));
    ASSERT_TRUE(
        EditStuInfo(2, QStringLiteral("李四光"), QStringLiteral("男"), roomNo(101), 20, {}, {}));
    const QStringList stays = staysOf(db, 2);
    // The seeded stay in 101, the one in 102 and the new one in 101. Returning to a room opens a
    // new stay and does not reopen the old one.
    ASSERT_EQ(stays.size(), 3);
    // The same date stands in both places: a stay opened and closed on one day is kept and not
    // dropped as empty.
    EXPECT_TRUE(stays.at(1).contains(QStringLiteral("|102|四人间|%1|%1|调换房间|").arg(today())));
    EXPECT_EQ(openStays(db, 2), 1);
    // A student the history never knew (written behind the program's back) leaves a stay of
    // unknown start.
    db.exec(QStringLiteral(
        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期, 房间标识) values "
        "(20, '外来', '男', 102, 20, '2020/1/1', (select 房间标识 from 房间信息 "
        "where 房间编号 = 102))"));
    // There is no open stay to close, so the move-out writes a stay that is already closed. Its
    // start stays NULL although the student's row has a date, and the type is that of the room.
    ASSERT_TRUE(DelStuInfo(20));
    EXPECT_EQ(
        staysOf(db, 20),
        QStringList{
            QStringLiteral("20|外来|男|NULL|NULL|102|四人间|NULL|%1|迁出|NULL|admin").arg(today())})
        << "nobody recorded its move-in; the move-out is the user's";
}

TEST_P(StayRecords, AnEndingSaysWhyTheStaysEndForAsLongAsItLives)
{
    TestDatabase db(standardSeed());
    {
        // The reason holds for the life of this object, so the inner block decides which moves it
        // covers.
        const Stays::Ending batch(Stays::End::BatchMoveOut);
        // Without the outer Ending this would be recorded as 迁出, and the deleting of the type
        // below as 删除类型.
        ASSERT_TRUE(DelStuInfo(3));
        // The first Ending made holds over the operations' own.
        ASSERT_TRUE(DelRoomClass(1));
    }
    for (const int student : {1, 2, 3})
        EXPECT_TRUE(staysOf(db, student).first().contains(QStringLiteral("|批量迁出|"))) << student;
    ASSERT_TRUE(AddStuInfo(7, QStringLiteral("新生"), QStringLiteral("女"), roomNo(201), 18, {}, {},
                           QStringLiteral("2026/9/1")));
    // The block has ended, so the operation's own reason is back.
    ASSERT_TRUE(DelStuInfo(7));
    EXPECT_TRUE(staysOf(db, 7).first().contains(QStringLiteral("|迁出|")));
}

TEST_P(StayRecords, AMoveWhoseStayCannotBeWrittenChangesNothing)
{
    // Where a move closes the stays of students 1 and 2, only student 2's is refused. Anything
    // already done for student 1, and the deleted room or type, has to be undone with it.
    const struct
    {
        const char *move;
        QString refused; // the stays the test's check refuses
        std::function<Outcome()> run;
    } cases[] = {
        {"a move-in", QStringLiteral("学号 = 77"),
         [] {
             return AddStuInfo(77, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 18,
                               {}, {}, QStringLiteral("2026/9/1"));
         }},
        {"a move-out", QStringLiteral("学号 = 1 and 结束方式 = '迁出'"),
         [] { return DelStuInfo(1); }},
        {"a change of room", QStringLiteral("学号 = 1 and 房间编号 = 102"),
         [] {
             return EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(102), 19,
                                {}, {});
         }},
        {"a room deleted", QStringLiteral("学号 = 2 and 结束方式 = '删除房间'"),
         [] { return DelRoomInfo(roomNo(101)); }},
        {"a type deleted", QStringLiteral("学号 = 2 and 结束方式 = '删除类型'"),
         [] { return DelRoomClass(1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.move);
        // The table with the check replaces the usual one as the last part of the seed, before any
        // move is made.
        TestDatabase db(standardSeed() + refusingStays(c.refused));
        // One line that changes with any effect of these moves: students with the rooms they are
        // in, rooms, types, and stays with the closed ones among them. count(迁出日期) skips nulls, so
        // it counts closed stays.
        const QString everything = QStringLiteral(
            "select (select count(*) || '/' || sum(学号 * 房间编号) from 学生信息) || ' ' || "
            "(select count(*) from 房间信息) || ' ' || (select count(*) from 房间类型) || ' ' || "
            "(select count(*) || '/' || count(迁出日期) from 住宿记录)");
        const QString before = db.scalar(everything);
        // The sum is 1 × 101 + 2 × 101 + 3 × 201 = 906; moving student 1 to 102 would make it 907.
        // The three open stays show that the replaced table is filled again for the seeded
        // students.
        ASSERT_EQ(before, QStringLiteral("3/906 4 3 3/0"));
        NoticeRecorder notices;
        const Outcome result = c.run();
        EXPECT_EQ(result.kind, Outcome::Kind::Failed);
        // Exactly one notice: the failure is told once, not for the stay and again for the move.
        EXPECT_EQ(notices.texts(), QStringList{statementFailedText});
        EXPECT_EQ(db.scalar(everything), before);
    }
}

TEST_P(StayRecords, ARefusedMoveWritesNoStay)
{
    TestDatabase db(standardSeed());
    const QString stays = QStringLiteral("select count(*) from 住宿记录");
    // Number 1 is in use, so the move-in is refused as Taken; the two calls after it name a room
    // that does not exist and are refused as Gone.
    EXPECT_EQ(AddStuInfo(1, QStringLiteral("冒名"), QStringLiteral("女"), roomNo(201), 20, {}, {},
                         QStringLiteral("2026/1/1"))
                  .kind,
              Outcome::Kind::Taken);
    EXPECT_EQ(AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(999), 20, {}, {},
                         QStringLiteral("2026/1/1"))
                  .kind,
              Outcome::Kind::Gone);
    EXPECT_EQ(
        EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(999), 19, {}, {}).kind,
        Outcome::Kind::Gone);
    // Still one stay for each seeded student, and student 1's was not closed by the refused change
    // of room.
    EXPECT_EQ(db.scalar(stays), QStringLiteral("3"));
    EXPECT_EQ(openStays(db, 1), 1);
}

TEST_P(StayRecords, TheUpgradeOpensOneStayPerStudentFromTheDateStoredInAnyFormItCanRead)
{
    QStringList seed = standardSeed();
    // One student for each kind of date: readable, ambiguous, no date at all and empty. Student 7
    // is also in room 999, which does not exist.
    seed.append(QStringLiteral(
        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values (4, '甲', '男', "
        "102, 18, '30 Aug 2023'), (5, '乙', '男', 102, 18, '2019/3/5'), (6, '丙', '女', 201, "
        "18, '3/5/2019'), (7, '丁', '男', 999, 18, '下学期'), (8, '戊', '女', 201, 18, '')"));
    TestDatabase db(seed);
    // What the first version left: no table after it, nothing of them in the version.
    db.backToFirstVersion();

    ASSERT_TRUE(ExecuteSQL(QStringLiteral("select count(*) from 学生信息"))); // upgrades
    // The record numbers given by the upgrade follow the move-in date, and the student number
    // where dates are equal or unknown: 6, 7, 8, then 5, 4, 1, 2, 3. Student 7 keeps room number
    // 999 with a NULL type, so a missing room does not cost a student the stay.
    EXPECT_EQ(db.rows(stayColumns + QStringLiteral(" order by 记录编号")),
              (QStringList{
                  // unknown starts first, then by the date
                  "6|丙|女|NULL|NULL|201|六人间|NULL|NULL|NULL|NULL|NULL",
                  "7|丁|男|NULL|NULL|999|NULL|NULL|NULL|NULL|NULL|NULL",
                  "8|戊|女|NULL|NULL|201|六人间|NULL|NULL|NULL|NULL|NULL",
                  "5|乙|男|NULL|NULL|102|四人间|2019-03-05|NULL|NULL|NULL|NULL",
                  "4|甲|男|NULL|NULL|102|四人间|2023-08-30|NULL|NULL|NULL|NULL",
                  "1|张三|男|计算机2301班|13800138000|101|四人间|2024-09-01|NULL|NULL|NULL|NULL",
                  "2|李四|男|NULL|NULL|101|四人间|2024-09-01|NULL|NULL|NULL|NULL",
                  "3|王芳|女|英语2302班|13900139000|201|六人间|2024-09-02|NULL|NULL|NULL|NULL",
              }));
    // The upgrade reads the date to open the stay but leaves the student's row alone, so a text it
    // could not read is still there to be looked at.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 日期 = '30 Aug 2023'")),
              QStringLiteral("1"))
        << "the stored date stays as it was";
    CloseConn();
}

TEST(StayUpgrade, TheFirstVersionsDemoFileGetsOneOpenStayPerStudent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    // The upgrade writes into the file, so it works on a copy in a directory that is removed
    // afterwards.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), file));
    // QFile::copy() takes the permissions along, so a copy of a read-only file could not be
    // upgraded.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(runTool({QStringLiteral("upgrade"), file}).exitCode, 0);
    const QStringList students = fileRows(
        file,
        QStringLiteral("select s.学号, s.姓名, s.房间编号, s.日期 from 学生信息 s order by 学号"));
    // Ordered by student number like the list above, so equal positions mean the same student. An
    // open stay shows 在住 in place of its null move-out date.
    const QStringList stays = fileRows(
        file, QStringLiteral("select 学号, 姓名, 房间编号, 入住日期, coalesce(迁出日期, '在住') "
                             "from 住宿记录 order by 学号"));
    // Guards the loop below, which would pass without checking anything if the file yielded no
    // students.
    ASSERT_GT(students.size(), 50);
    ASSERT_EQ(stays.size(), students.size());
    for (qsizetype i = 0; i < students.size(); ++i) {
        const QStringList student = students.at(i).split(QLatin1Char('|'));
        const QDate moveIn = Stays::readDate(student.at(3));
        // An unreadable date would give a stay without a start, and the text expected below could
        // not be built from it.
        ASSERT_TRUE(moveIn.isValid()) << student.at(3).toStdString();
        // The first three cells come over unchanged, and the stored date is turned into ISO form
        // by the same reader the earlier test checks.
        EXPECT_EQ(stays.at(i), QStringList(student.mid(0, 3) << moveIn.toString(Qt::ISODate)
                                                             << QStringLiteral("在住"))
                                   .join(QLatin1Char('|')));
    }
    EXPECT_EQ(runTool({QStringLiteral("check"), file}).exitCode, 0);
}

// From a file onto a server and back, and from a server into a file and onto a server again.
TEST(StayCopies, ACopyKeepsEveryStayAndNewStaysOnAServerAreNumberedAfterThem)
{
    QString why;
    // Both rounds copy through a server, so without one there is nothing to test.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    const QString all =
        QStringLiteral("select 记录编号, 学号, 房间编号, 入住日期, 迁出日期, 结束方式 "
                       "from 住宿记录 order by 记录编号");
    for (const TestEngine from : {TestEngine::Sqlite, TestEngine::Postgres}) {
        SCOPED_TRACE(from == TestEngine::Sqlite ? "from a file" : "from a server");
        // Decides which engine the TestDatabase made next is on; it is switched again below for
        // the target.
        TestDatabase::useEngine(from);
        TestDatabase db(standardSeed());
        ASSERT_TRUE(DelStuInfo(1));
        ASSERT_TRUE(
            EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("男"), roomNo(102), 20, {}, {}));
        const QStringList stays = db.rows(all);
        // Three seeded stays and one opened by the change of room. Two are closed, so the copies
        // carry closed and open ones alike.
        ASSERT_EQ(stays.size(), 4);
        CloseConn();

        TestDatabase::useEngine(TestEngine::Postgres);
        TestDatabase server; // the program works on it from now on
        TestDatabase::useEngine(TestEngine::Sqlite);
        // The copy has to create the tables itself, and whatever the server holds afterwards came
        // through it.
        server.dropTables();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("copy.mdb"));
        // Three places visited in order. Starting from a file the stays go to the server and into
        // a second file; starting from a server they go into a file and onto the other server.
        const QStringList path = from == TestEngine::Sqlite
                                     ? QStringList{db.path(), server.path(), file}
                                     : QStringList{db.path(), file, server.path()};
        for (int step = 0; step < 2; ++step) {
            const ToolRun copy =
                runTool({QStringLiteral("copy"), path.at(step), path.at(step + 1)});
            ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
        }
        // The record numbers are among the columns compared, so they must arrive unchanged and not
        // be given out anew.
        EXPECT_EQ(server.rows(all), stays);
        EXPECT_EQ(fileRows(file, all), stays);

        // The copied stays have the numbers 1 to 4, so the next must be 5. In PostgreSQL, rows
        // inserted with their numbers do not advance the sequence behind the column, so a copy has
        // to move it on or new stays would collide with the copied ones.
        ASSERT_TRUE(AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 18, {},
                               {}, QStringLiteral("2026/9/1")));
        EXPECT_EQ(server.scalar(QStringLiteral("select 学号 from 住宿记录 where 记录编号 = 5")),
                  QStringLiteral("9"));
        CloseConn();
    }
}

TEST(StayBackups, ARestoredBackupBringsItsHistoryBackAndAnOlderOneComesBackWithStaysOpened)
{
    TestDatabase db(standardSeed());
    // Closes one stay, so that the backup holds a finished stay that no student's row could bring
    // back.
    ASSERT_TRUE(DelStuInfo(3));
    const QString all = stayColumns + QStringLiteral(" order by 记录编号");
    const QStringList held = db.rows(all);
    CloseConn();
    const Fallible<Backups::Made> made = Backups::make(db.path());
    ASSERT_TRUE(bool(made)) << made.outcome.text.toStdString();
    // Made after the backup, so this student's stay has to be gone once the backup is restored.
    ASSERT_TRUE(AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 18, {}, {},
                           QStringLiteral("2026/9/1")));
    // The program's connection is closed before the tool replaces the file.
    CloseConn();
    ASSERT_EQ(runTool({QStringLiteral("restore"), made->path, db.path()}).exitCode, 0);
    EXPECT_EQ(db.rows(all), held);

    // A backup of the first version: its students' stays are opened as it comes back.
    QTemporaryDir old;
    const QString first = old.filePath(QStringLiteral("first.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), first));
    QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(runTool({QStringLiteral("restore"), first, db.path()}).exitCode, 0);
    // Every student has an open stay with a known start. The earlier history of this database is
    // replaced along with its students, so the two counts agree.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 where 迁出日期 is null and "
                                       "入住日期 is not null")),
              db.scalar(QStringLiteral("select count(*) from 学生信息")));
    // The upgrade takes place in the restored database; the backup itself stays at version 1 and
    // can be restored again.
    EXPECT_EQ(fileRows(first, QStringLiteral("pragma user_version")), QStringList{"1"});
}

// A long history is not gone through at every open: the database's checks keep its values of
// their kind; check still goes through every value, also one written with the checks turned off.
TEST(StayValues, CheckFindsAStayOfTheWrongKindThatAnOpenDoesNotReadFor)
{
    TestDatabase db(standardSeed());
    db.exec(QStringLiteral("pragma ignore_check_constraints = 1; update 住宿记录 set 姓名 = "
                           "x'00ff' where 学号 = 2"));
    NoticeRecorder notices;
    // Opens the database and counts the stays without a word about the wrong value.
    EXPECT_TRUE(ExecuteSQL(QStringLiteral("select count(*) from 住宿记录")));
    EXPECT_TRUE(notices.notices.isEmpty());
    CloseConn();
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    // The message names table, column and record. The seeded stays are numbered by date and then
    // by student, so student 2's is record 2.
    EXPECT_TRUE(check.out.contains(QStringLiteral("住宿记录.姓名 不是文本 (记录编号 2)")))
        << check.out.toStdString();
}
