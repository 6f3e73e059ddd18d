// Moving several students at once, into another room or swapping two, and the office's rule
// for unsuitable rooms: each one transaction of the record operations, on both engines.

#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"

#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/StudentMoves.h"
#include "data/files/Backups.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Ordered by student number, so that the rows, compared below as text such as "2|101", come in the
// same order after a move.
const QString rooms = QStringLiteral("select 学号, 房间编号 from 学生信息 order by 学号");

class StudentMovesTest : public EngineTest
{
};

} // namespace

RUN_ON_EACH_ENGINE(StudentMovesTest);

TEST_P(StudentMovesTest, DeletingARoomOrATypeTakesTheRegistrarNumbersOfItsStudents)
{
    TestDatabase db(
        standardSeed() +
        QStringList{QStringLiteral("insert into 学生学籍号 values (1, '202601010001')"),
                    QStringLiteral("insert into 学生学籍号 values (3, '202601010003')")});
    const QString numbers = QStringLiteral("select 学号 from 学生学籍号 order by 学号");
    // Read before the deletion, as the student's row, which holds the room, goes with it.
    const QString room = db.scalar(QStringLiteral("select 房间编号 from 学生信息 where 学号 = 1"));
    ASSERT_TRUE(DBCtrl::DelRoomInfo(roomNo(room.toShort())));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 1")), "0");
    // The type is reached through the student's room, so this too has to be asked while student 3
    // and the room still exist.
    const QString type = db.scalar(QStringLiteral("select r.房间类型 from 学生信息 s join 房间信息 "
                                                  "r on r.房间编号 = s.房间编号 where 学号 = 3"));
    EXPECT_EQ(db.rows(numbers), QStringList{QStringLiteral("3")});
    ASSERT_TRUE(DBCtrl::DelRoomClass(type.toShort()));
    EXPECT_EQ(db.rows(numbers), QStringList());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 3")), "0");
}

TEST_P(StudentMovesTest, SeveralMoveOutInOneTransactionAfterABackup)
{
    TestDatabase db(standardSeed() + QStringList{QStringLiteral(
                                         "insert into 学生学籍号 values (3, '202601010003')")});
    NoticeRecorder notices;
    // 9 was never here: it is not counted.
    Fallible<int> moved = StudentMoves::moveOut({1, 3, 9}, StudentMoves::Leaving::AsABatch);
    ASSERT_TRUE(moved);
    EXPECT_EQ(*moved, 2);
    EXPECT_EQ(db.rows(rooms), QStringList{QStringLiteral("2|101")});
    EXPECT_EQ(db.rows(QStringLiteral("select * from 学生学籍号")), QStringList());
    // A batch of two students makes one backup of a database file, not one for each; on a server
    // none is listed for the path.
    EXPECT_EQ(Backups::list(db.path()).size(), onServer() ? 0 : 1);

    // A failure halfway leaves every one of them in.
    db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                           "日期, 房间标识) values (4, '赵', '男', 102, 0, NULL, NULL, "
                           "'2024/9/1', (select 房间标识 from 房间信息 where 房间编号 = 102))"));
    // Only student 2 is held back. Student 4 stands first in the list and could be deleted, so its
    // row in 102 below shows that the whole transaction was undone.
    db.refuseDeletingStudent(2);
    moved = StudentMoves::moveOut({4, 2}, StudentMoves::Leaving::EachOnTheirOwn);
    EXPECT_FALSE(moved);
    EXPECT_EQ(*moved, 0);
    EXPECT_EQ(db.rows(rooms), (QStringList{"2|101", "4|102"}));
    // The recorder covers both calls: together they give one notice, not one for each student of
    // the failed move.
    EXPECT_EQ(notices.notices.size(), 1);
}

TEST_P(StudentMovesTest, AStudentChangesRoomOrTwoSwapTheirRoomsKeepingEverythingElse)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // The room number is left out, since it does change: these rows have to be equal before and
    // after.
    const QString fields = QStringLiteral(
        "select 学号, 姓名, 性别, 年龄, 电话, 班级, 日期 from 学生信息 order by 学号");
    const QStringList before = db.rows(fields);
    ASSERT_TRUE(StudentMoves::changeRoom(1, roomNo(102)));
    EXPECT_EQ(db.rows(rooms), (QStringList{"1|102", "2|101", "3|201"}));
    // Student 1 is now in 102 and student 3 in 201, so they trade these two. Consent is passed
    // along because a swap goes by the rule for changes, which asks as long as nobody has set it.
    ASSERT_TRUE(StudentMoves::swapRooms(1, 3, MoveInRules::Consent::Given));
    EXPECT_EQ(db.rows(rooms), (QStringList{"1|201", "2|101", "3|102"}));
    EXPECT_EQ(db.rows(fields), before);

    using Kind = Outcome::Kind;
    // A room, a student or a swap partner that does not exist is reported as Gone by the outcome
    // alone: the rows stay as they were and no notice appears.
    EXPECT_EQ(StudentMoves::changeRoom(1, roomNo(999)).kind, Kind::Gone);
    EXPECT_EQ(StudentMoves::changeRoom(9, roomNo(101)).kind, Kind::Gone);
    EXPECT_EQ(StudentMoves::swapRooms(1, 9).kind, Kind::Gone);
    EXPECT_EQ(db.rows(rooms), (QStringList{"1|201", "2|101", "3|102"}));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(StudentMovesTest, TheOfficesRuleNamesWhatIsWrongAndRefusesInsideTheTransaction)
{
    using namespace MoveInRules;
    TestDatabase db(standardSeed() +
                    QStringList{QStringLiteral("insert into 房间信息 (房间编号, 房间类型, "
                                               "可否入住, 使用性别) values (501, 5, true, '男')")});
    NoticeRecorder notices;
    EXPECT_EQ(rule(), Rule::Accept) << "never set";
    ASSERT_TRUE(setRule(Rule::Refuse));
    EXPECT_EQ(rule(), Rule::Refuse);

    // A target is a room, the sex of who moves in and, if they live there already, their own
    // number. The optional last field narrows what is looked at: 301 is both closed and for men,
    // so a woman gets both reasons, but with Issue::Closed just the first.
    const struct
    {
        Target target;
        QString text;
    } cases[] = {
        {{roomNo(101), QStringLiteral("男"), std::nullopt}, QString()},
        {{roomNo(301), QStringLiteral("女"), std::nullopt},
         QStringLiteral("房间[301]不能入住、供男生使用")},
        {{roomNo(301), QStringLiteral("女"), std::nullopt, Issue::Closed},
         QStringLiteral("房间[301]不能入住")},
        // The student living there already is not counted.
        {{roomNo(201), QStringLiteral("女"), qint16(3)}, QString()},
    };
    for (const auto &c : cases) {
        Found found;
        ASSERT_TRUE(check(c.target, &found));
        EXPECT_EQ(found.text, c.text);
        EXPECT_EQ(bool(found.issues), !c.text.isEmpty());
    }

    // Room 501 takes one; another desk fills it after the user chose it.
    const Target target{roomNo(501), QStringLiteral("男"), std::nullopt};
    Found found;
    // Nothing is wrong at this moment, which is what the user would have been shown. The answer
    // does not reserve the place.
    ASSERT_TRUE(check(target, &found));
    ASSERT_FALSE(found.issues);
    db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                           "日期, 房间标识) values (50, '先到', '男', 501, 0, NULL, NULL, "
                           "'2026/9/1', (select 房间标识 from 房间信息 where 房间编号 = 501))"));
    // The record operation checks inside its transaction.
    const auto moveIn = [&](Consent consent) {
        // The same student 51 is tried four times. This works because a refusal or a question
        // leaves no row behind, so the number is still free for the last try.
        return DBCtrl::AddStuInfo(51, QStringLiteral("后到"), QStringLiteral("男"), roomNo(501), 0,
                                  {}, {}, QStringLiteral("2026/9/1"), consent);
    };
    const Outcome result = moveIn(Consent::NotAsked);
    EXPECT_EQ(result.kind, Outcome::Kind::Refused);
    EXPECT_EQ(result.text, QStringLiteral("房间[501]已住满(限住 1 人,已住 1 人),不能入住!"));
    EXPECT_EQ(moveIn(Consent::Given).kind, Outcome::Kind::Refused) << "a refusal is not asked";
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 房间编号 = 501")),
              QStringLiteral("1"));
    // Asked, nothing moves until the user said yes: then the move goes on.
    ASSERT_TRUE(setRule(Rule::Ask));
    const Outcome asked = moveIn(Consent::NotAsked);
    EXPECT_EQ(asked.kind, Outcome::Kind::Warning);
    EXPECT_EQ(asked.text, QStringLiteral("房间[501]已住满(限住 1 人,已住 1 人)。\r\n仍要入住吗?"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 房间编号 = 501")),
              QStringLiteral("1"));
    // The room is still full; the consent alone lets a second student into a room for one.
    EXPECT_TRUE(moveIn(Consent::Given));
    EXPECT_TRUE(notices.notices.isEmpty());
}

TEST_P(StudentMovesTest, ChangesOfRoomGoByTheirOwnRuleWhichAServerKeepsToo)
{
    using namespace MoveInRules;
    TestDatabase db(standardSeed());
    const QString where =
        QStringLiteral("select 学号 || '|' || 房间编号 from 学生信息 order by 学号");
    using Kind = Outcome::Kind;
    // An empty change means that no rule for changes is stored. It then follows a Refuse of the
    // move-in rule, but with Accept it asks, so the first two rows differ although it is unset in
    // both.
    const struct
    {
        const char *what;
        Rule moveIn;
        std::optional<Rule> change;
        Kind changed, swapped; // 张三 into 201, then 李四 with 王芳
    } cases[] = {
        {"by default a change asks", Rule::Accept, {}, Kind::Warning, Kind::Warning},
        {"and refuses with the move-in rule", Rule::Refuse, {}, Kind::Refused, Kind::Refused},
        {"the office's refusal", Rule::Accept, Rule::Refuse, Kind::Refused, Kind::Refused},
        {"or its yes, whatever the move-in rule", Rule::Refuse, Rule::Accept, Kind::Done,
         Kind::Done},
    };
    for (const auto &c : cases) {
        // Start without any setting, or a change rule stored by one case would still hold in a
        // later one that expects none.
        db.exec(QStringLiteral("delete from 办公室设置"));
        ASSERT_TRUE(setRule(c.moveIn)) << c.what;
        if (c.change)
            ASSERT_TRUE(setChangeRule(*c.change)) << c.what;
        const QStringList before = db.rows(where);
        const Outcome changed = StudentMoves::changeRoom(1, roomNo(201));
        EXPECT_EQ(changed.kind, c.changed) << c.what << ": " << changed.text.toStdString();
        // When changes are accepted, student 1 is in 201 by now, and 2 and 3 trade 101 and 201:
        // the result is 1|201, 2|201, 3|101.
        const Outcome swapped = StudentMoves::swapRooms(2, 3);
        EXPECT_EQ(swapped.kind, c.swapped) << c.what << ": " << swapped.text.toStdString();
        // The check alone has to give the verdict of the swap itself. In the accepted case the two
        // have already traded, so it judges the way back.
        EXPECT_EQ(StudentMoves::checkSwap(2, 3).kind, c.swapped) << c.what;
        if (c.changed == Kind::Done) {
            EXPECT_EQ(db.rows(where), (QStringList{"1|201", "2|201", "3|101"})) << c.what;
            // Put back under the same accepting rule, so that a case added after it would begin
            // with the seed's rooms.
            ASSERT_TRUE(StudentMoves::changeRoom(1, roomNo(101)));
            ASSERT_TRUE(StudentMoves::swapRooms(2, 3));
        } else {
            EXPECT_EQ(db.rows(where), before) << c.what;
        }
    }
    // The log says the rule for changes by its captions, on each engine alike.
    db.exec(QStringLiteral("delete from 办公室设置"));
    // Both tables are emptied, so the rule begins as unset and the log holds just the two entries
    // made next.
    db.exec(QStringLiteral("delete from 操作记录"));
    ASSERT_TRUE(setChangeRule(Rule::Accept));
    ASSERT_TRUE(setChangeRule(Rule::Refuse));
    // Each entry has the old caption before the new one. The first names asking as the old value
    // although none was stored, because that is what an unset rule does; the second begins with
    // the caption the first ended with.
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 记录, 原值, 新值 from 操作记录 where 对象 = "
                                     "'办公室设置' order by 编号")),
              (QStringList{"修改|调换检查|提醒并询问是否仍要调换|照常调换,不提醒",
                           "修改|调换检查|照常调换,不提醒|不允许调换"}));
}
