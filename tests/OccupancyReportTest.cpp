#include "support/EngineTest.h"
#include "support/OccupancyFixture.h"
#include "support/TestDatabase.h"

#include "data/Connection.h"
#include "data/DBCtrl.h"
#include "data/Engine.h"
#include "data/OccupancyReport.h"
#include "data/Recordset.h"

#include <gtest/gtest.h>

namespace {

void expectFixtureFigures(const OccupancyReport &report)
{
    const TextTable types = report.typeTable();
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
    EXPECT_DOUBLE_EQ(report.total.occupancy(), 1000.0 / 17);
}

TEST_P(OccupancyReportTest, TheDataStoreGivesTheSameFigures)
{
    TestDatabase db(occupancySeed());
    OccupancyReport report;
    ASSERT_TRUE(report.compute([](const QString &sql, Recordset *rows) {
        if (!DBCtrl::ExecuteSQL(sql))
            return false;
        *rows = DBCtrl::Rs;
        return true;
    }));
    expectFixtureFigures(report);
}

TEST_P(OccupancyReportTest, AnEmptyDormitoryHasBothSexesAndATotalOfNothing)
{
    TestDatabase db;
    EngineError error;
    std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_TRUE(engine);
    OccupancyReport report;
    ASSERT_TRUE(report.compute(*engine, &error));
    EXPECT_EQ(report.typeTable().rows,
              (QList<QStringList>{{"合计", "", "0", "0", "0", "0", "0", "0", ""}}));
    EXPECT_EQ(report.sexTable().rows,
              (QList<QStringList>{{"男", "0", "0", "0", "0", "0", "0", ""},
                                  {"女", "0", "0", "0", "0", "0", "0", ""},
                                  {"合计", "0", "0", "0", "0", "0", "0", ""}}));
    EXPECT_EQ(report.typeSexTable().rows,
              (QList<QStringList>{{"合计", "", "", "0", "0", "0", "0", "0"}}));
    EXPECT_TRUE(report.issues.isEmpty());
}

TEST(OccupancyReport, AFailedQueryIsReported)
{
    OccupancyReport report;
    int calls = 0;
    EXPECT_FALSE(report.compute([&calls](const QString &, Recordset *) {
        ++calls;
        return calls < 2;
    }));
    EXPECT_EQ(calls, 2) << "stops at the failing query";
}
