// Every batch writes its stays: each student it moves leaves exactly one closed stay, and,
// where the student stays, one open one, on both engines; a batch that fails leaves them as
// they were.

#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"

#include "data/dormitory/IntakePlan.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/StayHistory.h"
#include "data/dormitory/Stays.h"
#include "data/dormitory/StudentMoves.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// A student's stays in the order they were recorded: room, whether it lasts, how it ended.
QStringList staysOf(const TestDatabase &db, int studentNo)
{
    // Gives one text for each stay, its columns joined by a bar: "101|open|" for a stay that
    // lasts, "101|closed|" and the reason for one that ended. coalesce turns a missing reason into
    // an empty last part.
    return db.rows(QStringLiteral("select 房间编号, case when 迁出日期 is null then 'open' else "
                                  "'closed' end, coalesce(结束方式, '') from 住宿记录 where 学号 = "
                                  "%1 order by 记录编号")
                       .arg(studentNo));
}

QString ended(Stays::End end)
{
    return Stays::endText(end);
}

// Adds nothing to the base; the tests need a suite name of their own to be run once for each
// engine.
class BatchStays : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(BatchStays);

TEST_P(BatchStays, AnIntakeOpensOneStayForEachStudentItBringsIn)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    Intake::Options options;
    options.allocate = true;
    QList<Intake::RawRow> rows;
    for (const char *registrar : {"202601010001", "202601010002"}) {
        Intake::RawRow row;
        // Taken before the row is appended, so the two rows are numbered 2 and 3.
        row.sheetRow = int(rows.size()) + 2;
        row.setValue(Intake::Field::RegistrarNo, QString::fromLatin1(registrar));
        row.setValue(Intake::Field::Name, QStringLiteral("新生"));
        row.setValue(Intake::Field::Sex, QStringLiteral("男"));
        rows.append(row);
    }
    const Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
    ASSERT_TRUE(dormitory);
    // The plan is worked out from the dormitory as just read, and write gets the same rows and
    // options, so that plan and rows match.
    const Intake::Plan plan = Intake::makePlan(rows, *dormitory, options);
    ASSERT_EQ(Intake::write(rows, options, plan).outcome.kind, Outcome::Kind::Done);
    // The seed holds students 1 to 3, so the new ones become 4 and 5. Their rows name no room;
    // allocation puts both in 101.
    for (const int student : {4, 5})
        EXPECT_EQ(staysOf(db, student), QStringList{QStringLiteral("101|open|")}) << student;
    EXPECT_EQ(staysOf(db, 1), QStringList{QStringLiteral("101|open|")}) << "others untouched";
    EXPECT_TRUE(notices.notices.isEmpty());
    // Each student logged as added on its own, like one moved in by hand.
    EXPECT_EQ(
        db.rows(QStringLiteral("select 用户, 操作, 对象, 记录, 新值 is not null from 操作记录 "
                               "order by 编号")),
        (QStringList{"admin|添加|学生|4|1", "admin|添加|学生|5|1"}));
    EXPECT_EQ(db.rows(QStringLiteral("select distinct 入住登记人 from 住宿记录 where 学号 > 3")),
              QStringList{QStringLiteral("admin")});

    // The stays keep the registrar's numbers, also the next one after a change of room, and
    // the history shows them.
    ASSERT_TRUE(StudentMoves::changeRoom(4, roomNo(102)));
    const QString numbers = QStringLiteral(
        "select 学号, 房间编号, coalesce(学籍号, '-') from 住宿记录 order by 记录编号");
    // In order of recording: three seeded stays without a number, the two from the intake, then
    // the second stay of student 4.
    EXPECT_EQ(db.rows(numbers), (QStringList{"1|101|-", "2|101|-", "3|201|-", "4|101|202601010001",
                                             "5|101|202601010002", "4|102|202601010001"}));
    // The statement leaves its result in the shared DBCtrl::Rs, which the table is then built
    // from, so no other query may come between.
    ASSERT_TRUE(DBCtrl::ExecuteSQL(StayHistory::select({}).sql));
    const TextTable history = StayHistory::table(DBCtrl::Rs);
    EXPECT_EQ(history.headers.last(), QStringLiteral("学籍号"));
    EXPECT_EQ(history.rows.last().last(), QStringLiteral("202601010001"));
}

TEST_P(BatchStays, TheHistoryShowsNoRegistrarColumnWhileNoStayHasANumber)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(DBCtrl::ExecuteSQL(StayHistory::select({}).sql));
    const TextTable history = StayHistory::table(DBCtrl::Rs);
    // columns() counts the registrar's column too; with no number in any stay the table leaves it
    // out, hence one fewer.
    EXPECT_EQ(history.headers.size(), StayHistory::columns().size() - 1);
    EXPECT_EQ(history.headers.last(), QStringLiteral("迁出登记人"));
    // value(0) gives an empty row when there is none, so a missing history fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(history.rows.value(0).size(), history.headers.size());
}

TEST_P(BatchStays, MovingOutTogetherClosesEachStayAsAMoveOutOrABatchMoveOut)
{
    TestDatabase db(standardSeed());
    // Both ways of leaving take a list; the second argument decides which reason the closed stays
    // carry.
    ASSERT_TRUE(StudentMoves::moveOut({1, 2}, StudentMoves::Leaving::EachOnTheirOwn));
    for (const int student : {1, 2})
        EXPECT_EQ(staysOf(db, student),
                  QStringList{QStringLiteral("101|closed|") + ended(Stays::End::MovedOut)});
    ASSERT_TRUE(StudentMoves::moveOut({3}, StudentMoves::Leaving::AsABatch));
    EXPECT_EQ(staysOf(db, 3),
              QStringList{QStringLiteral("201|closed|") + ended(Stays::End::BatchMoveOut)});
    // Students 1, 2 and 3 are the whole seed, so no stay may remain open.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿记录 where 迁出日期 is null")),
              QStringLiteral("0"));
}

TEST_P(BatchStays, AChangeOfRoomAndASwapCloseOneStayAndOpenTheNext)
{
    TestDatabase db(standardSeed());
    const QString changed = QStringLiteral("|closed|") + ended(Stays::End::ChangedRoom);
    ASSERT_TRUE(StudentMoves::changeRoom(1, roomNo(102)));
    EXPECT_EQ(staysOf(db, 1), (QStringList{QStringLiteral("101") + changed, "102|open|"}));
    // Student 2 goes from 101 to 201 and student 3 the other way. Each old stay ends with the same
    // reason as a single change of room.
    ASSERT_TRUE(StudentMoves::swapRooms(2, 3, MoveInRules::Consent::Given));
    EXPECT_EQ(staysOf(db, 2), (QStringList{QStringLiteral("101") + changed, "201|open|"}));
    EXPECT_EQ(staysOf(db, 3), (QStringList{QStringLiteral("201") + changed, "101|open|"}));
}

TEST_P(BatchStays, ABatchThatFailsLeavesEveryStayAsItWas)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Takes every column, so a changed date, reason or registrar would show as well as a missing
    // or extra stay.
    const QString stays = QStringLiteral("select * from 住宿记录 order by 记录编号");
    const QStringList before = db.rows(stays);
    // The second student cannot go: the first stays in too, with its stay open.
    db.refuseDeletingStudent(2);
    // Student 1 comes first in the list, so whatever was already done for that student has to be
    // undone when student 2 is refused.
    EXPECT_FALSE(StudentMoves::moveOut({1, 2}, StudentMoves::Leaving::AsABatch));
    EXPECT_EQ(db.rows(stays), before);
    // One notice for the whole batch, not one for each student.
    EXPECT_EQ(notices.notices.size(), 1);
}
