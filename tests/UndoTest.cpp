// Undoing a change from the log: every kind of change put back as it was (the student's row,
// the stays, the log after), each refusal, an undo undone as a redo, and the right, on each
// engine alike.

#include "data/dormitory/Undo.h"
#include "data/base/Session.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegistrarNumbers.h"
#include "data/dormitory/StudentMoves.h"
#include "data/schema/Schema.h"
#include "support/EngineTest.h"
#include "support/RightsServer.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The fixture reads the tables straight back as text, in a fixed order, so a state before a change
// and one after its undo compare as plain lists. Each test changes a student through the program's
// own operations, takes the number of one entry in 操作记录, and hands that number to Undo::undo. What
// is checked afterwards is the students, the open stays and the entries whose 撤销 names the undone
// one. The operations take no database argument, so a Seeded or a RightsServer has to exist before
// they are called. Cases in a table each get a fresh Seeded, so their entries do not mix.
class UndoTest : public EngineTest
{
protected:
    // The students as rows of text, by number.
    static QStringList students(const TestDatabase &db)
    {
        // Joining a null with || makes the whole row null, so the columns that may be null go
        // through coalesce. A missing bed or 学籍号 shows as '-', and a null phone or class reads the
        // same as an empty one. Student 1 of the seed begins 1|张三|男|101|1|19.
        return db.rows(
            QStringLiteral("select 学号 || '|' || 姓名 || '|' || 性别 || '|' || 房间编号 || '|' || "
                           "coalesce(cast(床位 as text), '-') || '|' || 年龄 || '|' || "
                           "coalesce(电话, '') || '|' || "
                           "coalesce(班级, '') || '|' || 日期 || '|' || coalesce((select g.学籍号 "
                           "from 学生学籍号 g "
                           "where g.学号 = 学生信息.学号), '-') from 学生信息 order by 学号"));
    }
    // Each student's open stays, by number.
    static QStringList openStays(const TestDatabase &db)
    {
        // The stay's own number only orders the rows and is left out of the text. A stay opened
        // again and a new one in the same room and bed therefore compare equal, which is what the
        // undo tests need.
        return db.rows(
            QStringLiteral("select 学号 || '|' || 房间编号 || '|' || "
                           "coalesce(cast(床位 as text), '-') || '|' || coalesce(学籍号, "
                           "'-') from 住宿记录 where 迁出日期 is null order by 学号, "
                           "记录编号"));
    }
    // The first entry of the newest change, as the user would choose it in the log.
    static qint64 newestStudentEntry(const TestDatabase &db)
    {
        // The innermost select finds the last entry about a student, the middle one its 批次, and
        // the outer one the lowest number in that batch. If entries 5 and 6 share a batch and a
        // room's entry 7 follows, the result is 5. An entry whose 批次 is null matches nothing here,
        // so call this before clearing one.
        return db
            .scalar(QStringLiteral(
                "select min(编号) from 操作记录 where 批次 = (select 批次 from 操作记录 where 编号 "
                "= (select max(编号) from 操作记录 where 对象 = '学生'))"))
            .toLongLong();
    }
};

using Kind = Outcome::Kind;
using Consent = MoveInRules::Consent;

// The rooms and types of the standard seed, its students moved in as the program moves them in
// (each with a bed and a stay): 张三 and 李四 in 101 (beds 1, 2), 王芳 in 201 (bed 1).
struct Seeded : TestDatabase
{
    // The base is built with the seed less its students. They are then added in the order of the
    // table, which is how 张三 comes to bed 1 and 李四 to bed 2 of room 101.
    Seeded() : TestDatabase(withoutStudents())
    {
        const struct
        {
            qint16 number;
            const char *name, *sex;
            qint16 room, age;
            const char *phone, *className, *date;
        } students[] = {{1, "张三", "男", 101, 19, "13800138000", "计算机2301班", "2024/9/1"},
                        {2, "李四", "男", 101, 20, "", "", "2024/9/1"},
                        {3, "王芳", "女", 201, 18, "13900139000", "英语2302班", "2024/9/2"}};
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // move-in is reported by EXPECT and the loop goes on.
        for (const auto &s : students)
            EXPECT_TRUE(
                DBCtrl::AddStuInfo(s.number, QString::fromUtf8(s.name), QString::fromUtf8(s.sex),
                                   roomNo(s.room), s.age, QString::fromUtf8(s.phone),
                                   QString::fromUtf8(s.className), QString::fromUtf8(s.date)));
        // Only student 1 gets a 学籍号, so the comparisons cover a student who has one and students
        // who have none.
        EXPECT_TRUE(RegistrarNumbers::keepNew({{1, QStringLiteral("202401010001")}}));
    }
    // Static, because it runs to make the base's argument, before any part of the object exists.
    static QStringList withoutStudents()
    {
        QStringList seed;
        for (const QString &statement : standardSeed()) {
            // A statement is dropped by how it starts, so this relies on the seed inserting its
            // students in statements of their own, written exactly this way. The others keep their
            // order.
            if (!statement.startsWith(QStringLiteral("insert into 学生信息")))
                seed.append(statement);
        }
        return seed;
    }
};

} // namespace

RUN_ON_EACH_ENGINE(UndoTest);

// One case is one change. Its effect must show first, then the undo must bring back the same
// students and open stays and leave log entries that point at the undone one.
TEST_P(UndoTest, EveryKindOfChangeIsPutBackAsItWasAndLoggedAsItsUndo)
{
    // The swap gives its consent because 李四, a boy, goes to 201 and 王芳, a girl, to 101. The intake
    // and the batch each touch two students in one call, so undoing from a single entry has to put
    // both back.
    const struct
    {
        const char *label;
        std::function<Outcome()> change;
        const char *undoWord;
    } cases[] = {
        {"a move-in",
         [] {
             return DBCtrl::AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102),
                                       18, QStringLiteral("13700000000"), {},
                                       QStringLiteral("2026/9/1"));
         },
         "撤销添加"},
        {"a move-out", [] { return DBCtrl::DelStuInfo(1); }, "撤销删除"},
        {"a class moved out as a batch",
         [] {
             // Students 1 and 2 leave in one call. The undo is given only the first entry of the
             // batch, yet both must be back in room 101.
             return StudentMoves::moveOut({1, 2}, StudentMoves::Leaving::AsABatch).outcome;
         },
         "撤销迁出"},
        {"a change of room", [] { return StudentMoves::changeRoom(1, roomNo(102)); },
         "撤销调换房间"},
        {"a swap", [] { return StudentMoves::swapRooms(2, 3, Consent::Given); }, "撤销调换房间"},
        {"an edit",
         [] {
             // The new name holds "; 姓名: ", the very marks the log puts between and before its
             // values. The undo must still find where 李四's old values begin and end.
             return DBCtrl::EditStuInfo(2, QStringLiteral("李四; 姓名: 甲"), QStringLiteral("男"),
                                        roomNo(101), 21, QStringLiteral("13700000000"),
                                        QStringLiteral("数学2301班"), Consent::NotAsked,
                                        std::nullopt, QStringLiteral("走读"));
         },
         "撤销修改"},
        {"an intake",
         [] {
             // The two newcomers go to different rooms, 102 and 201, so the undo has to clear more
             // than one room.
             return DBCtrl::AddStudents({{9,
                                          QStringLiteral("甲"),
                                          QStringLiteral("男"),
                                          roomNo(102),
                                          18,
                                          {},
                                          {},
                                          QStringLiteral("2026/9/1")},
                                         {10,
                                          QStringLiteral("乙"),
                                          QStringLiteral("女"),
                                          roomNo(201),
                                          18,
                                          {},
                                          {},
                                          QStringLiteral("2026/9/1")}});
         },
         "撤销添加"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Seeded db;
        // Both lists are read after the seeding and before the change, as the state the undo has
        // to reach.
        const QStringList before = students(db), staysBefore = openStays(db);
        ASSERT_TRUE(c.change());
        // Without this a change that did nothing would pass, since the lists would be equal with
        // or without an undo.
        ASSERT_NE(students(db), before);
        // Taken before the undo runs: the undo logs entries about students too, and the newest
        // change would then be the undo itself.
        const qint64 entry = newestStudentEntry(db);
        // changeOf describes the change for the question, while undo below takes the entry's
        // number again and not this description.
        const Fallible<Undo::Change> change = Undo::changeOf(entry);
        ASSERT_TRUE(change) << change.outcome.text.toStdString();
        // The question names the change without the leading 撤销: mid(2) turns 撤销删除 into 删除.
        EXPECT_TRUE(Undo::question(*change).contains(QString::fromUtf8(c.undoWord).mid(2)));
        const Outcome undone = Undo::undo(entry);
        ASSERT_TRUE(undone) << undone.text.toStdString();
        EXPECT_EQ(students(db), before);
        // Everyone lives where they lived, in a stay that is open.
        QStringList stays = openStays(db);
        EXPECT_EQ(stays, staysBefore);
        // An undo of two students logs more than one entry, and distinct folds them together. A
        // single row therefore also proves that they all carry the same word and the same 撤销
        // number.
        const QStringList logged = db.rows(QStringLiteral(
            "select distinct 操作 || '|' || 撤销 from 操作记录 where 撤销 is not null"));
        EXPECT_EQ(logged, QStringList{QString::fromUtf8(c.undoWord) + QLatin1Char('|') +
                                      QString::number(entry)});
        // The entries of the change itself stay as they were.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 编号 = %1 and "
                                           "撤销 is null")
                                .arg(entry)),
                  QStringLiteral("1"));
    }
}

// An undo is logged as a change like the others and so can be undone in turn, which brings the
// move-out back.
TEST_P(UndoTest, AnUndoUndoneIsARedo)
{
    Seeded db;
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    // The state just after the move-out, which the redo has to reach, not the seeded one.
    const QStringList gone = students(db);
    const qint64 moveOut = newestStudentEntry(db);
    ASSERT_TRUE(Undo::undo(moveOut));
    // The undo is now the newest change about a student, so the same helper returns its first
    // entry and no longer the move-out's.
    const qint64 undo = newestStudentEntry(db);
    // Undoing an undo is worded with 重做 and the original action, not with 撤销 twice.
    EXPECT_EQ(Undo::changeOf(undo)->undoWord, QStringLiteral("重做删除"));
    ASSERT_TRUE(Undo::undo(undo));
    EXPECT_EQ(students(db), gone);
    EXPECT_EQ(db.scalar(QStringLiteral("select 操作 from 操作记录 where 撤销 = %1").arg(undo)),
              QStringLiteral("重做删除"));
}

// Each case makes a change, lets something happen after it, and then tries to undo the first
// change. The refusal must give its reason and leave both the students and the log as they were.
TEST_P(UndoTest, IsRefusedWhereWhatCameAfterDependsOnIt)
{
    const struct
    {
        const char *label;
        // after may be empty: for a change already undone the loop calls the undo itself, and a
        // room's change is refused with nothing following it.
        std::function<Outcome()> change, after;
        const char *reason;
    } cases[] = {
        {"the student moved again", [] { return StudentMoves::changeRoom(1, roomNo(102)); },
         [] { return StudentMoves::changeRoom(1, roomNo(101)); }, "学号 1 的学生在这之后又有变动"},
        {"the student edited again", [] { return StudentMoves::changeRoom(1, roomNo(102)); },
         [] {
             // Room 102 is passed again, so only the student's own details change. Even that
             // counts as a later change and blocks the undo of the move.
             return DBCtrl::EditStuInfo(1, QStringLiteral("张三丰"), QStringLiteral("男"),
                                        roomNo(102), 19, {}, {});
         },
         "学号 1 的学生在这之后又有变动"},
        {"the number taken again", [] { return DBCtrl::DelStuInfo(1); },
         [] {
             // The newcomer takes number 1, which the move-out freed, so putting 张三 back would
             // meet another student under his number.
             return DBCtrl::AddStuInfo(1, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102),
                                       18, {}, {}, QStringLiteral("2026/9/1"));
         },
         "学号 1 的学生在这之后又有变动"},
        {"the room deleted", [] { return DBCtrl::DelStuInfo(1); },
         [] {
             // 李四 lives in 101 as well and is moved out before the room is deleted. Should that
             // fail, the Failed outcome stops the case at the ASSERT in the loop.
             return DBCtrl::DelStuInfo(2) ? DBCtrl::DelRoomInfo(roomNo(101))
                                          : Outcome::of(Kind::Failed);
         },
         "房间 101 已经不在了。"},
        {"the type deleted", [] { return DBCtrl::DelStuInfo(3); },
         [] { return DBCtrl::DelRoomClass(2); }, "房间 201 已经不在了。"},
        {"undone already", [] { return DBCtrl::DelStuInfo(1); }, {}, "这次修改已经在"},
        {"the bed taken", [] { return DBCtrl::DelStuInfo(1); },
         [] {
             // The last argument asks for bed 1, the one 张三 left. The room still stands and his
             // number is free, so the bed is the only obstacle.
             return DBCtrl::AddStuInfo(7, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101),
                                       18, {}, {}, QStringLiteral("2026/9/1"), Consent::NotAsked,
                                       qint16(1));
         },
         "床位"},
        {"a payment after the move-in",
         [] {
             return DBCtrl::AddStuInfo(9, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102),
                                       18, {}, {}, QStringLiteral("2026/9/1"));
         },
         [] {
             // The amount is in fen: 50000 is 500 yuan. The payment hangs on the move-in, and
             // undoing that would leave it without its student.
             Fees::Payment payment;
             payment.student = 9;
             payment.amount = Money::fen(50000);
             return Fees::pay(payment).outcome;
         },
         "学号 9 的学生入住后已经交过或退过住宿费。"},
        {"a room's change",
         [] { return DBCtrl::AddRoomInfo(401, 1, QStringLiteral("男"), true); },
         {},
         "只有学生的入住、迁出、调换房间和修改能够撤销。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Seeded db;
        ASSERT_TRUE(c.change());
        // Read before the later step, so it belongs to the change. It looks at the whole log and
        // not just at students, because the last case changes a room.
        const qint64 entry =
            db.scalar(QStringLiteral("select max(编号) from 操作记录")).toLongLong();
        // An empty std::function throws when called, so it is tested first.
        if (c.after)
            ASSERT_TRUE(c.after());
        else if (QByteArray(c.label) == "undone already")
            ASSERT_TRUE(Undo::undo(entry));
        // Taken after the later step, since a refused undo has to leave that step in place too.
        const QStringList before = students(db);
        const qint64 entries =
            db.scalar(QStringLiteral("select count(*) from 操作记录")).toLongLong();
        const Outcome undone = Undo::undo(entry);
        EXPECT_TRUE(undone.is(Kind::Refused)) << undone.text.toStdString();
        // Every refusal here opens with the same words, and only the reason after them differs
        // from case to case.
        EXPECT_TRUE(undone.text.startsWith(QStringLiteral("这条记录不能撤销: ")));
        EXPECT_TRUE(undone.text.contains(QString::fromUtf8(c.reason))) << undone.text.toStdString();
        EXPECT_EQ(students(db), before);
        // The count shows that a refused undo is not logged either.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录")).toLongLong(), entries);
    }
}

// An entry's 批次 is what ties it to its change, and without one changeOf refuses before anything is
// tried.
TEST_P(UndoTest, AnEntryWrittenBeforeTheLogKeptItsChangeIsOfferedNoUndo)
{
    Seeded db;
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    const qint64 entry = newestStudentEntry(db);
    // The entry's number had to be read first, because newestStudentEntry finds a change by its
    // 批次.
    db.exec(QStringLiteral("update 操作记录 set 批次 = null where 编号 = %1").arg(entry));
    const Fallible<Undo::Change> change = Undo::changeOf(entry);
    EXPECT_TRUE(change.outcome.is(Kind::Refused));
    EXPECT_EQ(change.outcome.text,
              QStringLiteral("这条记录不能撤销: 它写在操作记录能够撤销之前。"));
}

// A database upgraded to the log that ties each change together: what was logged before offers
// no undo, what is logged after it does.
TEST_P(UndoTest, AfterTheUpgradeOnlyWhatIsLoggedFromThenOnIsUndone)
{
    Seeded db;
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    const qint64 before = newestStudentEntry(db);
    // The program's connection is closed before the database is taken back and another process
    // upgrades it.
    DBCtrl::CloseConn();
    // One version below the first that knows undoing, so the upgrade has that step to take.
    db.backTo(Schema::undoVersion - 1);
    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), db.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    // The upgrade does not make up a 批次 for older entries, and this is what the refusal below
    // rests on.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 批次 is not null")),
              QStringLiteral("0"));
    const Outcome old = Undo::undo(before);
    EXPECT_EQ(old.text, QStringLiteral("这条记录不能撤销: 它写在操作记录能够撤销之前。"));
    // Student 2 this time, since the refused undo left student 1 moved out.
    ASSERT_TRUE(DBCtrl::DelStuInfo(2));
    const Outcome undone = Undo::undo(newestStudentEntry(db));
    EXPECT_TRUE(undone) << undone.text.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select 姓名 from 学生信息 where 学号 = 2")),
              QStringLiteral("李四"));
}

// The same obstacle is met under each of the three rules. Accept puts the student back at once,
// Ask answers with a Warning and waits for a second call with consent, and Refuse refuses.
TEST_P(UndoTest, AStudentGoesBackIntoARoomNowOfTheOtherSexAsTheOfficesRuleSays)
{
    const struct
    {
        MoveInRules::Rule rule;
        Kind asked;
    } cases[] = {{MoveInRules::Rule::Accept, Kind::Done},
                 {MoveInRules::Rule::Ask, Kind::Warning},
                 {MoveInRules::Rule::Refuse, Kind::Refused}};
    for (const auto &c : cases) {
        SCOPED_TRACE(MoveInRules::storedText(c.rule).toStdString());
        Seeded db;
        ASSERT_TRUE(DBCtrl::DelStuInfo(1));
        // The entry is the move-out's. The edit of the room that follows is not about a student
        // and does not stop the undo by itself.
        const qint64 entry = newestStudentEntry(db);
        // The room is the girls' now: only that stands in the way.
        ASSERT_TRUE(DBCtrl::EditRoomInfo(roomNo(101), 1, QStringLiteral("女"), true));
        ASSERT_TRUE(MoveInRules::setRule(c.rule));
        // Called without consent, as a window does the first time.
        const Outcome asked = Undo::undo(entry);
        ASSERT_EQ(asked.kind, c.asked) << asked.text.toStdString();
        const QString here = QStringLiteral("select count(*) from 学生信息 where 学号 = 1");
        if (c.asked == Kind::Done) {
            EXPECT_EQ(db.scalar(here), QStringLiteral("1"));
            // The undo is done by now, and the second call below would be refused as undone
            // already.
            continue;
        }
        EXPECT_TRUE(asked.text.contains(QStringLiteral("101"))) << asked.text.toStdString();
        EXPECT_EQ(db.scalar(here), QStringLiteral("0"));
        if (c.asked == Kind::Refused) {
            // With an empty reason cannotText gives just the common opening of a refusal, so the
            // reason's wording is not fixed here.
            EXPECT_TRUE(asked.text.startsWith(Undo::cannotText(QString())));
            continue;
        }
        // The same entry can be used again because the Warning wrote nothing, as the count of 0
        // just above shows.
        ASSERT_TRUE(Undo::undo(entry, Consent::Given));
        EXPECT_EQ(db.scalar(here), QStringLiteral("1"));
    }
}

TEST_P(UndoTest, OnlyAnAdministratorMayUndo)
{
    Seeded db;
    // The password is not used: the test sets the session directly and logs nobody in.
    db.exec(QStringLiteral("insert into \"Users\" values ('小王', 'x')"));
    db.exec(QStringLiteral("insert into 用户角色 values ('小王', '值班员')"));
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    const qint64 entry = newestStudentEntry(db);
    const QStringList before = students(db);
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Session::Role::Clerk);
    const Outcome undone = Undo::undo(entry);
    // The session is shared by the whole program, so it is put back before the outcome is checked
    // and whatever the checks say.
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
    EXPECT_TRUE(undone.is(Kind::Refused));
    EXPECT_EQ(students(db), before);
}

// Through a desk's own role on a server that keeps the rights: the undo as an administrator
// logged in there writes its entries through the server's own code, a clerk is refused.
TEST(UndoOnADesk, AnAdministratorsDeskUndoesAndAClerksIsRefused)
{
    // The server brings its own database with its own students, so no Seeded is made here.
    RightsServer server;
    if (!server.ready())
        GTEST_SKIP() << "no test server";
    server.logInProgram(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    // Kept as text because it goes both into toLongLong and into the query at the end. The filter
    // on 记录 makes sure that it is student 1's entry.
    const QString entry = server.db().scalar(
        QStringLiteral("select max(编号) from 操作记录 where 对象 = '学生' and 记录 = '1'"));
    // The clerk tries first, while the move-out can still be undone, so the refusal comes from the
    // right and not from an earlier undo.
    server.logInProgram(RightsServer::clerk, RightsServer::clerkPassword);
    EXPECT_TRUE(Undo::undo(entry.toLongLong()).is(Outcome::Kind::Refused));
    server.logInProgram(QStringLiteral("admin"), QStringLiteral("admin"));
    const Outcome undone = Undo::undo(entry.toLongLong());
    ASSERT_TRUE(undone) << undone.text.toStdString();
    EXPECT_EQ(server.db().scalar(QStringLiteral("select 姓名 from 学生信息 where 学号 = 1")),
              QStringLiteral("张三"));
    // The entry must carry the name logged in at the desk, and there must be exactly one for the
    // one student.
    EXPECT_EQ(server.db().rows(QStringLiteral("select 用户 || '|' || 操作 || '|' || 记录 from "
                                              "操作记录 where 撤销 = %1")
                                   .arg(entry)),
              QStringList{"admin|撤销删除|1"});
}
