/*
 * Computes the dormitory's occupancy report over small seeded databases and compares its tables
 * and room lists with figures worked out by hand. The parameterized tests run once for each engine
 * and feed the report in three ways: from an engine the test opened, through a callback that runs
 * each statement with DBCtrl, or with no source named. One helper holds the figures of the common
 * fixture, so the first two ways have to agree on them. The later tests cover free rooms, an empty
 * database and odd stored values, and the last one replaces the database with a counting callback.
 */
#include "support/EngineTest.h"
#include "support/OccupancyFixture.h"
#include "support/TestDatabase.h"

#include "data/dormitory/OccupancyReport.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

namespace {

// Takes a report that is already computed, however its rows were fetched. It uses only EXPECT, so
// a wrong table does not hide differences in the next one.
void expectFixtureFigures(const OccupancyReport &report)
{
    const TextTable types = report.typeTable();
    EXPECT_TRUE(types.isPercentColumn(int(types.headers.size()) - 1)) << "入住率(%)";
    EXPECT_FALSE(types.isPercentColumn(int(types.headers.size()) - 2));
    EXPECT_EQ(types.headers,
              (QStringList{"类型名称", "限住人数", "房间数", "可入住房间数", "床位数", "停用床位",
                           "已住人数", "空床位数", "入住率(%)"}));
    EXPECT_EQ(types.numberColumns,
              (QList<bool>{false, true, true, true, true, true, true, true, true}));
    EXPECT_EQ(types.rows, occupancyByType());
    EXPECT_TRUE(types.endsWithTotal);
    const TextTable sexes = report.sexTable();
    EXPECT_EQ(sexes.headers.first(), QStringLiteral("性别"));
    EXPECT_EQ(sexes.rows, occupancyBySex());
    const TextTable both = report.typeSexTable();
    EXPECT_EQ(both.headers, (QStringList{"类型名称", "限住人数", "性别", "房间数", "床位数",
                                         "停用床位", "已住人数", "空床位数"}));
    EXPECT_EQ(both.rows, occupancyByTypeAndSex());
    // Column 2 holds the sex, which is text although the counts after it are numbers.
    EXPECT_FALSE(both.isNumberColumn(2));
    const TextTable issues = report.issueTable();
    EXPECT_EQ(issues.headers, (QStringList{"问题", "房间编号", "学号", "姓名", "说明"}));
    EXPECT_EQ(issues.rows, occupancyIssues());
    EXPECT_EQ(issues.numberColumns, (QList<bool>{false, true, true, false, false}));
}

} // namespace

// The same statements on SQLite and on PostgreSQL.
class OccupancyReportTest : public EngineTest
{
};
RUN_ON_EACH_ENGINE(OccupancyReportTest);

TEST_P(OccupancyReportTest, FiguresOfAHandWorkedDormitory)
{
    TestDatabase db(occupancySeed());
    EngineError error;
    std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_TRUE(engine) << error.message().toStdString();
    OccupancyReport report;
    ASSERT_TRUE(report.compute(*engine, &error)) << error.message().toStdString();
    expectFixtureFigures(report);
    EXPECT_EQ(report.types.at(0).typeId, 1);
    // 100 × 10 / 17, about 58.82: the total keeps the unrounded percentage, while the tables show
    // one decimal.
    EXPECT_DOUBLE_EQ(report.total.occupancy(), 1000.0 / 17);
}

TEST_P(OccupancyReportTest, TheDataStoreGivesTheSameFigures)
{
    TestDatabase db(occupancySeed());
    OccupancyReport report;
    // ExecuteSQL leaves its rows in the shared DBCtrl::Rs, which the next statement fills anew, so
    // they are copied out before returning. Returning false tells compute that the query failed.
    ASSERT_TRUE(report.compute([](const QString &sql, Recordset *rows) {
        if (!DBCtrl::ExecuteSQL(sql))
            return false;
        *rows = DBCtrl::Rs;
        return true;
    }));
    expectFixtureFigures(report);
}

// The free beds counted are those of rooms one can name: each line's rooms add up to its
// figure.
TEST_P(OccupancyReportTest, TheRoomsThatHoldTheFreeBedsOfEachLine)
{
    TestDatabase db(occupancySeed());
    // Two more open, empty rooms of type 1, one for each sex, so that a type, a sex and the two
    // together each select a different list.
    db.exec(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                           "(104, 1, true, '男'), (105, 1, true, '女')"));
    OccupancyReport report;
    ASSERT_TRUE(report.compute());
    // No type stands for every type and an empty sex for every sex, so a line of any of the tables
    // can be asked for with the same two arguments.
    const auto text = [&](std::optional<qint64> type, const QString &sex) {
        return OccupancyReport::freeRoomsText(report.freeRoomsOf(type, sex));
    };
    const struct
    {
        const char *line;
        std::optional<qint64> type;
        QString sex, rooms;
    } lines[] = {
        // 101 is over-full, 103 closed, 401 of no type: none of them counts.
        {"四人间", 1, "", "102(1 张)、104(4 张)、105(4 张)"},
        {"双人间", 2, "", "201(1 张)"},
        {"八人间", 4, "", ""},
        {"男", std::nullopt, "男", "102(1 张)、104(4 张)"},
        {"女", std::nullopt, "女", "105(4 张)、201(1 张)、301(1 张)"},
        {"四人间 女", 1, "女", "105(4 张)"},
        {"合计", std::nullopt, "", "102(1 张)、104(4 张)、105(4 张)、201(1 张)、301(1 张)"},
    };
    for (const auto &l : lines)
        EXPECT_EQ(text(l.type, l.sex), l.rooms) << l.line;
    // Each line's rooms hold as many free beds as its figure says.
    const auto beds = [](const QList<OccupancyReport::FreeRoom> &rooms) {
        qint64 sum = 0;
        for (const auto &room : rooms)
            sum += room.freeBeds;
        return sum;
    };
    // Without a sex, freeRoomsOf takes the rooms of both, which is what a line of the type table
    // counts.
    for (const auto &line : report.types)
        EXPECT_EQ(beds(report.freeRoomsOf(line.typeId)), line.freeBeds)
            << line.typeName.toStdString();
    for (const auto &line : report.typeSexes)
        EXPECT_EQ(beds(report.freeRoomsOf(line.typeId, line.sex)), line.freeBeds);
    // The whole list is 102, 104, 105, 201 and 301 with 1 + 4 + 4 + 1 + 1 = 11 free beds. Cut to
    // two names below, it still ends with the count of all five rooms.
    EXPECT_EQ(beds(report.freeRooms), report.total.freeBeds);
    // A long list says how many more there are.
    EXPECT_EQ(OccupancyReport::freeRoomsText(report.freeRooms, 2),
              QStringLiteral("102(1 张)、104(4 张)、…共 5 个房间"));
}

// Rooms in buildings are named by building and number, as the report's other tables name them.
TEST_P(OccupancyReportTest, TheRoomsOfFreeBedsInBuildingsAreNamedByBuilding)
{
    // Number 101 occurs in three buildings here, so the number alone would not tell which room has
    // the beds.
    TestDatabase db(buildingsSeed());
    OccupancyReport report;
    ASSERT_TRUE(report.compute());
    const struct
    {
        const char *line;
        std::optional<qint64> type;
        QString sex, rooms;
    } lines[] = {
        {"四人间 男", 1, "男", "1号楼 101(2 张)、1号楼 102(4 张)、学苑楼 101(4 张)"},
        {"四人间 女", 1, "女", "2号楼 101(3 张)"},
        {"单人间", 5, "", ""},
    };
    for (const auto &l : lines)
        EXPECT_EQ(OccupancyReport::freeRoomsText(report.freeRoomsOf(l.type, l.sex)), l.rooms)
            << l.line;
}

TEST_P(OccupancyReportTest, AnEmptyDormitoryHasBothSexesAndATotalOfNothing)
{
    TestDatabase db;
    EngineError error;
    std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_TRUE(engine);
    OccupancyReport report;
    ASSERT_TRUE(report.compute(*engine, &error));
    // With no beds to divide by, the occupancy is left blank and not shown as 0.0.
    EXPECT_EQ(report.typeTable().rows,
              (QList<QStringList>{{"合计", "", "0", "0", "0", "0", "0", "0", ""}}));
    EXPECT_EQ(report.sexTable().rows,
              (QList<QStringList>{{"男", "0", "0", "0", "0", "0", "0", ""},
                                  {"女", "0", "0", "0", "0", "0", "0", ""},
                                  {"合计", "0", "0", "0", "0", "0", "0", ""}}));
    // Type and sex lines exist only for types there are, so just the total is left, while the sex
    // table above lists 男 and 女 even without rooms.
    EXPECT_EQ(report.typeSexTable().rows,
              (QList<QStringList>{{"合计", "", "", "0", "0", "0", "0", "0"}}));
    EXPECT_TRUE(report.issues.isEmpty());
}

// What old files hold: sexes besides 男 and 女 (listed after them, in the engine's order),
// a type taking nobody, whose empty rooms are no trouble, and a closed room whose type is gone.
TEST_P(OccupancyReportTest, OddValuesOfOldFilesAreCountedWhereTheyBelong)
{
    // Room 301 refers to type 7, which is not inserted. Type 2 takes nobody, yet its room 201 has
    // a student, and the two rooms marked x house men.
    TestDatabase db(
        {QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (2, '储藏室', 0)"),
         QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values "
                        "(101, 1, true, '女'), "
                        "(102, 1, true, 'x'), (103, 1, false, '混合'), "
                        "(104, 1, true, 'x'), (201, 2, true, '男'), "
                        "(202, 2, false, '男'), (301, 7, false, '男')"),
         QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) "
                        "values (1, '甲', '男', 102, 18, 'd'), (2, '乙', '男', 104, "
                        "18, 'd'), (3, '丙', '女', 301, 18, 'd'), (4, '丁', '女', "
                        "301, 18, 'd'), (5, '戊', '女', 201, 18, 'd')")});
    EngineError error;
    std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_TRUE(engine) << error.message().toStdString();
    OccupancyReport report;
    ASSERT_TRUE(report.compute(*engine, &error)) << error.message().toStdString();
    // Rooms and beds by the room's sex, students by their own; the beds of closed rooms apart.
    EXPECT_EQ(report.typeTable().rows,
              (QList<QStringList>{{"四人间", "4", "4", "3", "16", "4", "2", "10", "12.5"},
                                  {"储藏室", "0", "2", "1", "0", "0", "1", "0", ""},
                                  {"合计", "", "6", "4", "16", "4", "3", "10", "18.8"}}));
    // A line can mix different rooms and students: x has 8 beds in rooms 102 and 104 and no
    // student of sex x, yet only 6 free beds, because a man lives in each room. Room 301 and its
    // two students are in no total, which leaves 6 of the 7 rooms and 3 of the 5 students: 3 / 16
    // is 18.75, shown as 18.8.
    EXPECT_EQ(report.sexTable().rows,
              (QList<QStringList>{{"男", "2", "1", "0", "0", "2", "0", ""},
                                  {"女", "1", "1", "4", "0", "1", "4", "25.0"},
                                  {"x", "2", "2", "8", "0", "0", "6", "0.0"},
                                  {"混合", "1", "0", "4", "4", "0", "0", "0.0"},
                                  {"合计", "6", "4", "16", "4", "3", "10", "18.8"}}));
    // Sorted by kind of issue and then by room, so one room can come up several times: 301 is
    // closed but lived in, houses the other sex and has no type. The closed room 202 is empty and
    // raises nothing.
    EXPECT_EQ(report.issueTable().rows,
              (QList<QStringList>{
                  {"超员的房间", "201", "", "", "住有 1 人,限住 0 人"},
                  {"不可入住但住有学生的房间", "301", "", "", "住有 2 人"},
                  {"住有其他性别学生的房间", "102", "", "", "使用性别为x,有 1 名学生的性别不是x"},
                  {"住有其他性别学生的房间", "104", "", "", "使用性别为x,有 1 名学生的性别不是x"},
                  {"住有其他性别学生的房间", "201", "", "", "使用性别为男,有 1 名学生的性别不是男"},
                  {"住有其他性别学生的房间", "301", "", "", "使用性别为男,有 2 名学生的性别不是男"},
                  {"类型不存在的房间", "301", "", "", "房间类型 7 不存在,住有 2 人"}}));
}

TEST(OccupancyReport, AFailedQueryIsReported)
{
    OccupancyReport report;
    int calls = 0;
    // The first query succeeds without filling any rows and the second fails. A count above 2
    // would mean that compute went on after the failure.
    EXPECT_FALSE(report.compute([&calls](const QString &, Recordset *) {
        ++calls;
        return calls < 2;
    }));
    EXPECT_EQ(calls, 2) << "stops at the failing query";
}
