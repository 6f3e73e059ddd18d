// Rooms added many at once: the ranges a user types, the preview's problems, and all or none.

#include "data/dormitory/RoomBatch.h"
#include "support/EngineTest.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// Exercises RoomBatch from typed text to stored rows. Reading ranges needs no database, so that
// test is a plain one, while the tests that preview and add are parameterized through the fixture
// and each build their own seeded database. They flatten a preview's entries to number|problem
// strings, so that one comparison covers order, numbers and messages together. After an add they
// query the table itself rather than rely on the returned count.
class RoomBatchTest : public EngineTest
{
};

// A single room still shows both ends, so 301 reads as 301-301. An empty list gives an empty
// string, which the cases below reserve for a refusal.
QString shown(const QList<RoomBatch::Range> &ranges)
{
    QStringList parts;
    for (const RoomBatch::Range &r : ranges)
        parts.append(QStringLiteral("%1-%2").arg(r.from).arg(r.to));
    return parts.join(u' ');
}

} // namespace

RUN_ON_EACH_ENGINE(RoomBatchTest);

TEST(RoomRanges, AreReadAsAUserTypesThem)
{
    const struct
    {
        const char *typed;
        QString read; // empty: refused
        // Left out for accepted input, where it is not compared.
        QString message = QString();
    } cases[] = {
        {"101-130, 201-230", "101-130 201-230"},
        {"101 - 130,201-230", "101-130 201-230"},
        {"101-130、201~230;301", "101-130 201-230 301-301"},
        {" 7 ", "7-7"},
        {"130-101", "", "范围[130-101]的起始编号大于结束编号"},
        {"101-", "", "[101-]不是房间编号的范围(例如 101-130)"},
        {"一楼", "", "[一楼]不是房间编号的范围(例如 101-130)"},
        {"-5", "", "[-5]不是房间编号的范围(例如 101-130)"},
        {"", "", "请输入房间编号的范围(例如 101-130, 201-230)"},
        {"99999999999", "", "[99999999999]中的房间编号太大"},
    };
    for (const auto &c : cases) {
        const Fallible<QList<RoomBatch::Range>> read =
            RoomBatch::readRanges(QString::fromUtf8(c.typed));
        // A mismatch here doesn't end the test, so the branch below goes by the actual result and
        // dereferences the ranges only if there are any.
        EXPECT_EQ(bool(read), !c.read.isEmpty()) << c.typed;
        if (read)
            EXPECT_EQ(shown(*read), c.read) << c.typed;
        else
            EXPECT_EQ(read.outcome.text, c.message) << c.typed;
    }
}

TEST_P(RoomBatchTest, APreviewNamesEveryRoomAndWhatIsWrongAndAnAddIsAllOrNothing)
{
    TestDatabase db(standardSeed());
    // The seed has none of these rooms, so the count is exactly what this test added: 0 after the
    // refusal, 8 after the accepted add.
    const QString added =
        QStringLiteral("select count(*) from 房间信息 where 房间编号 between 103 and 110");
    // The ranges overlap at 103 on purpose: they give five entries, 100 to 103 and then 103 again.
    RoomBatch::Request request{{{100, 103}, {103, 103}}, 1, QStringLiteral("男"), true};
    const Fallible<RoomBatch::Plan> plan = RoomBatch::preview(request);
    ASSERT_TRUE(plan);
    QStringList rows;
    for (const RoomBatch::Entry &e : plan->rooms)
        rows.append(QStringLiteral("%1|%2").arg(e.number).arg(e.problem));
    EXPECT_EQ(rows, (QStringList{"100|", "101|房间编号已存在", "102|房间编号已存在", "103|",
                                 "103|房间编号重复"}));
    // Two rooms already there and one repeat. The first 103 is not blamed for the second.
    EXPECT_EQ(plan->problems, 3);
    const Fallible<int> refused = RoomBatch::add(request);
    EXPECT_EQ(refused.outcome.kind, Outcome::Kind::Refused);
    // The refusal names the first entry with a problem, so 101 and not 100.
    EXPECT_EQ(refused.outcome.text, QStringLiteral("房间[101]:房间编号已存在"));
    EXPECT_EQ(db.scalar(added), QStringLiteral("0"));
    // Room 100 has no problem and comes before 101, so adding rooms up to the first problem would
    // leave it behind.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息 where 房间编号 = 100")),
              QStringLiteral("0"));

    // Type and sex carry over from the refused request. The new range holds 110 - 103 + 1 = 8
    // rooms.
    request.ranges = {{103, 110}};
    request.open = false;
    const Fallible<int> done = RoomBatch::add(request);
    ASSERT_TRUE(done) << done.outcome.text.toStdString();
    EXPECT_EQ(*done, 8);
    EXPECT_EQ(db.scalar(added), QStringLiteral("8"));
    // Counting 8 again under these conditions shows that the closed state and the sex reached
    // every new row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息 where 房间编号 between 103 "
                                       "and 110 and not 可否入住 and 使用性别 = '男'")),
              QStringLiteral("8"));

    // An unknown type concerns the whole request, so the preview reports it apart from the
    // entries' own problems.
    request.type = 99;
    EXPECT_EQ(RoomBatch::preview(request)->requestProblem, QStringLiteral("没有这种房间类型"));
    EXPECT_EQ(RoomBatch::add(request).outcome.kind, Outcome::Kind::Refused);
}

// buildingsSeed: 1号楼 (男) has 101, 102, 201; 2号楼 (女) 101; 学苑楼 (either) 101; none 301.
TEST_P(RoomBatchTest, RoomsGoIntoTheirBuildingOnTheFloorTheirNumberReads)
{
    TestDatabase db(buildingsSeed());
    const struct
    {
        const char *what;
        // 0 stands for no building, as in the third case.
        qint64 building;
        QString sex;
        RoomBatch::Range range;
        QStringList rows; // number|problem
    } cases[] = {
        {"taken in its building",
         1,
         QStringLiteral("男"),
         {101, 103},
         {"101|房间编号已存在", "102|房间编号已存在", "103|"}},
        {"free in another", 3, QStringLiteral("男"), {102, 103}, {"102|", "103|"}},
        {"of none", 0, QStringLiteral("女"), {301, 302}, {"301|房间编号已存在", "302|"}},
        {"a building of the other sex",
         2,
         QStringLiteral("男"),
         {301, 301},
         {"301|楼栋[2号楼]是女生楼,不能有供男生使用的房间"}},
        {"a building gone", 9, QStringLiteral("男"), {401, 401}, {"401|楼栋已不存在"}},
    };
    // These cases only preview, so 102 and 103 are still free in building 3 for the add below.
    for (const auto &c : cases) {
        const RoomBatch::Request request{{c.range}, 1, c.sex, true, BuildingId(c.building)};
        const Fallible<RoomBatch::Plan> plan = RoomBatch::preview(request);
        ASSERT_TRUE(plan) << c.what;
        QStringList rows;
        for (const RoomBatch::Entry &e : plan->rooms)
            rows.append(QStringLiteral("%1|%2").arg(e.number).arg(e.problem));
        EXPECT_EQ(rows, c.rows) << c.what;
    }
    // The floor is the number without its last two digits: 102 gives 1 and 1201 gives 12, while 5
    // has none and is stored as null.
    const RoomBatch::Request request{
        {{102, 103}, {1201, 1201}, {5, 5}}, 1, QStringLiteral("男"), true, BuildingId(3)};
    const Fallible<int> done = RoomBatch::add(request);
    ASSERT_TRUE(done) << done.outcome.text.toStdString();
    // The seed's six rooms have identities up to 6, so the condition leaves the new ones. Sorting
    // by number puts 5 first although it was requested last.
    EXPECT_EQ(db.rows(QStringLiteral("select 楼栋标识, 房间编号, coalesce(楼层, -1) from 房间信息 "
                                     "where 房间标识 > 6 order by 房间编号")),
              (QStringList{"3|5|-1", "3|102|1", "3|103|1", "3|1201|12"}));
    // A sheet's rows each in their own building.
    const Fallible<int> sheet = RoomBatch::add(
        QList<RoomBatch::Room>{{104, 1, QStringLiteral("男"), true, QString(), 2, BuildingId(1)},
                               {302, 1, QStringLiteral("女"), true, QString(), 3}});
    ASSERT_TRUE(sheet) << sheet.outcome.text.toStdString();
    // Room 302 was given no building, which coalesce shows as 0, yet its floor is still read from
    // its number.
    EXPECT_EQ(db.rows(QStringLiteral("select coalesce(楼栋标识, 0), 房间编号, 楼层 from 房间信息 "
                                     "where 房间编号 in (104, 302)")),
              (QStringList{"1|104|1", "0|302|3"}));
}
