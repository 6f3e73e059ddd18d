// tarnwick-db's registers: repair-add, visit-in and visit-out for scripts, through the record
// operations; repairs, inspections, visits and late as the windows list them, as aligned
// columns or CSV; and a visitor's document number never whole in anything the tool prints.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/dormitory/Buildings.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/Rooms.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// Adds nothing to EngineTest; it exists so that the TEST_P cases below have a suite name of their
// own, which the line after this namespace instantiates.
class ToolRegisters : public EngineTest
{
};

// Ends in a line break, as a number piped in from a script would, so the tool has to drop it
// before it stores or masks the number.
const QByteArray idNumber = "330102199001011234\n";
// The mask keeps the first four and the last four of the 18 characters and puts one star for each
// of the ten between. The seven digits looked for below are the last seven of those ten, so a
// number printed whole would contain them.
const QString masked = QStringLiteral("3301**********1234");
// The middle of the number, which nothing the tool prints may hold.
const QString hidden = QStringLiteral("9900101");

} // namespace

// Without an instantiation the TEST_P bodies would not run. The plain TEST cases at the end of the
// file do not depend on it.
RUN_ON_EACH_ENGINE(ToolRegisters);

// One database carries through the whole test, so the order matters: the repair and the visit
// entered first are the rows numbered 1 that the later lists, the visit-out and the log are
// compared with.
TEST_P(ToolRegisters, ScriptsEnterRepairsAndVisitorsAndTheListsShowThemTheNumberMasked)
{
    TestDatabase db(standardSeed());
    const QString at = db.path();
    QStringList printed; // everything the tool says
    // Every call of the tool in this test goes through here, so that the loop at the end sees both
    // output streams of each. A call made with runTool directly would escape that search.
    const auto run = [&](const QStringList &args, const QByteArray &input = QByteArray()) {
        const ToolRun r = runTool(args, input);
        printed << r.out << r.err;
        return r;
    };

    const ToolRun repair = run(
        {"repair-add", at, "--room", "101", "--kind", "水电", "--text", "漏水", "--student", "1"});
    ASSERT_EQ(repair.exitCode, 0) << repair.err.toStdString();
    EXPECT_EQ(repair.out.trimmed(), QStringLiteral("报修单 1 已登记:房间 101,水电(漏水),待处理。"));
    // The command gave a student number and no name, so the reporter's name in the row was looked
    // up from student 1.
    EXPECT_EQ(db.scalar(QStringLiteral("select 报修人 || '|' || 学号 from 报修")),
              QStringLiteral("张三|1"));
    // The exit codes fall into two groups. 1 is a well-formed request that the data refuses, such
    // as room 999 or a kind the office does not list; 2 is a command line that is wrong in itself,
    // such as a bed of 0, a missing option, a visitor number that is not a number, or a range that
    // ends before it starts.
    const struct
    {
        QStringList args;
        int exitCode;
        QString said;
    } refused[] = {
        {{"repair-add", at, "--room", "999", "--kind", "水电"}, 1, "没有房间[999]。"},
        {{"repair-add", at, "--room", "101", "--kind", "电梯"},
         1,
         "报修类别[电梯]不在办公室的报修类别中!"},
        {{"repair-add", at, "--room", "101", "--kind", "水电", "--bed", "0"},
         2,
         "--bed 的值[0]不是 1 到 32767 之间的整数。"},
        {{"repair-add", at, "--room", "101"}, 2, "repair-add 缺少选项 --kind KIND。"},
        {{"visit-in", at, "--name", "王访客", "--student", "1"},
         2,
         "visit-in 缺少选项 --id-number-stdin。"},
        {{"visit-out", at, "x"}, 2, "访客编号[x]不是正整数。"},
        {{"repairs", at, "--from", "2026-12-31", "--to", "2026-12-01"}, 2, ""},
    };
    for (const auto &r : refused) {
        const ToolRun result = run(r.args);
        EXPECT_EQ(result.exitCode, r.exitCode) << r.args.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(r.said))
            << r.args.join(u' ').toStdString() << ": " << result.err.toStdString();
    }
    // The one row is the repair entered at the start, so none of the refused entries left anything
    // behind.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 报修")), QStringLiteral("1"));

    // A visitor: the number from standard input only, printed masked.
    const ToolRun in =
        run({"visit-in", at, "--name", "王访客", "--student", "1", "--id-number-stdin"}, idNumber);
    ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
    EXPECT_TRUE(in.out.startsWith(QStringLiteral("访客编号 1:王访客(%1)").arg(masked)))
        << in.out.toStdString();
    // The command gave student 1 alone; the name and room 101 come from the student's record.
    EXPECT_TRUE(in.out.contains(QStringLiteral("看望学号 1 张三(房间 101)")));
    // The option is there but the input is empty, so this is exit code 1, unlike the missing
    // option above, which is 2.
    const ToolRun none =
        run({"visit-in", at, "--name", "王访客", "--student", "1", "--id-number-stdin"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.err.trimmed(), QStringLiteral("标准输入上没有访客的证件号码。"));
    const ToolRun away =
        run({"visit-in", at, "--name", "王访客", "--student", "99", "--id-number-stdin"}, idNumber);
    EXPECT_EQ(away.exitCode, 1);
    EXPECT_TRUE(away.err.contains(QStringLiteral("学号为[99]的学生不在住")));
    const ToolRun out = run({"visit-out", at, "1"});
    EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_TRUE(out.out.contains(QStringLiteral("已登记离开"))) << out.out.toStdString();
    // A visit can be closed once. The second attempt is refused with a message about the earlier
    // departure instead of writing a new time over it.
    const ToolRun again = run({"visit-out", at, "1"});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("已于"))) << again.err.toStdString();

    // Entries the windows make, listed by the tool.
    ASSERT_TRUE(DBCtrl::AddLateReturn({2, QDateTime(), QStringLiteral("社团活动")}));
    ASSERT_TRUE(DBCtrl::AddInspection(QDate::currentDate(), QStringLiteral("赵老师"),
                                      {{roomNo(101), 88, QString(), QStringLiteral("整洁")}}));
    // The entries above were made in this process; its connection is closed before the tool, a
    // process of its own, opens the same database.
    DBCtrl::CloseConn();

    const ToolRun visits = run({"visits", at});
    ASSERT_EQ(visits.exitCode, 0) << visits.err.toStdString();
    EXPECT_TRUE(visits.out.contains(masked)) << visits.out.toStdString();
    // The aligned list leaves the building column out when it would be empty for every row. The
    // CSV below keeps it, so a script finds each column in the same place.
    EXPECT_FALSE(visits.out.contains(QStringLiteral("楼栋"))) << "no room has a building";
    const ToolRun visitsCsv = run({"visits", at, "--csv"});
    const QStringList lines = visitsCsv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header and one visit: the two refused visit-in calls entered nothing.
    ASSERT_EQ(lines.size(), 2) << visitsCsv.out.toStdString();
    EXPECT_EQ(lines.at(0),
              QStringLiteral("编号,访客姓名,证件号码,电话,被访学生,楼栋,房间,来访时间,离开时间"));
    // The empty cells are the telephone, which was not given, and the building, which room 101
    // does not have.
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("1,王访客,%1,,张三,,101,").arg(masked)))
        << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).contains(QLatin1Char('Z'))) << "times in UTC";

    // The line break before the 1 ties the match to the start of a row, and the one after the
    // state in the next check ties that to the row's end.
    const ToolRun repairs = run({"repairs", at, "--csv"});
    EXPECT_TRUE(repairs.out.contains(QStringLiteral("\r\n1,,101,水电,漏水,张三,")))
        << repairs.out.toStdString();
    EXPECT_TRUE(repairs.out.contains(QStringLiteral("Z,待处理\r\n")));
    // The repair was entered today, so a range starting tomorrow leaves it out. An empty list is
    // still a success, shown by a placeholder and exit code 0.
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    const ToolRun later = run({"repairs", at, "--from", tomorrow});
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_TRUE(later.out.contains(QStringLiteral("(无)"))) << later.out.toStdString();
    const ToolRun late = run({"late", at});
    EXPECT_TRUE(late.out.contains(QStringLiteral("社团活动"))) << late.out.toStdString();
    const ToolRun inspections = run({"inspections", at, "--csv"});
    EXPECT_TRUE(inspections.out.contains(
        QStringLiteral("%1,赵老师,,101,88,,整洁").arg(QDate::currentDate().toString(Qt::ISODate))))
        << inspections.out.toStdString();
    // The log records the visit too, and must show the number masked just as the lists do.
    const ToolRun log = run({"log", at});
    EXPECT_TRUE(log.out.contains(masked)) << log.out.toStdString();

    // Both streams of every run are searched, those of refused commands included, since an error
    // message could repeat the number as easily as a list.
    for (const QString &text : std::as_const(printed))
        EXPECT_FALSE(text.contains(hidden)) << text.toStdString();
}

TEST_P(ToolRegisters, ADatabaseOfAVersionBeforeTheRegistersIsToldToUpgrade)
{
    TestDatabase db(standardSeed());
    // One version below the registers is the newest schema that lacks their tables. Listing must
    // not change such a database, so it fails and names the command to run.
    db.backTo(Schema::registersVersion - 1);
    const ToolRun list = runTool({QStringLiteral("repairs"), db.path()});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_TRUE(list.err.contains(QStringLiteral("upgrade"))) << list.err.toStdString();
    // A script that enters one upgrades it first, as every command that writes does.
    const ToolRun repair =
        runTool({QStringLiteral("repair-add"), db.path(), QStringLiteral("--room"),
                 QStringLiteral("102"), QStringLiteral("--kind"), QStringLiteral("网络")});
    EXPECT_EQ(repair.exitCode, 0) << repair.err.toStdString();
    // The same listing that failed above now succeeds, which shows that repair-add left the
    // database upgraded and not just its own entry made.
    EXPECT_EQ(runTool({QStringLiteral("repairs"), db.path()}).exitCode, 0);
}

TEST(ToolRegisterCheck, CheckNamesAResultWhoseRoundAnotherProgramDeleted)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(DBCtrl::AddInspection(QDate::currentDate(), QStringLiteral("赵老师"),
                                      {{roomNo(101), 88, QString(), QString()}}));
    DBCtrl::CloseConn();
    // A clean result first, so that the failure further down can come from the deletion alone.
    EXPECT_EQ(runTool({QStringLiteral("check"), db.path()}).exitCode, 0);
    // Plain SQL takes away the round but leaves its result row, which still refers to round 1. The
    // record operations are bypassed on purpose, as another program would bypass them.
    db.exec(QStringLiteral("delete from 卫生检查"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(
        QStringLiteral("卫生检查结果 (结果编号 1) 的检查 1 在 卫生检查 中不存在")))
        << check.out.toStdString();
}

TEST(ToolRegisterBuildings, ARegistersListIsOfTheBuildingsGivenOrOfAll)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(DBCtrl::AddBuilding(QStringLiteral("3号楼"), QString(), QString()));
    // Dereferenced without a test of its own: it relies on the assertion above that the building
    // was added.
    const BuildingId third = (*Buildings::named(QStringLiteral("3号楼")))->id;
    ASSERT_TRUE(DBCtrl::AddRoomInfo(501, 1, QStringLiteral("男"), true, {third, 5}));
    // Each repair has a different kind, so the kind alone tells which room a listed row is for: 水电
    // for room 101, which has no building, and 网络 for room 501 in the new one.
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(101), std::nullopt, QStringLiteral("水电"), QString(),
                                   QStringLiteral("张三"), std::nullopt, QDateTime()}));
    ASSERT_TRUE(
        DBCtrl::AddRepair({*Rooms::numbered(501, third), std::nullopt, QStringLiteral("网络"),
                           QString(), QStringLiteral("李四"), std::nullopt, QDateTime()}));
    DBCtrl::CloseConn();
    // Drops the header line and takes the fourth field of each row, counted from 0 as 3: in a row
    // starting 1,,101,水电 that is 水电. Splitting at bare commas works because no field before it
    // holds one here.
    const auto kinds = [&](const QStringList &options) {
        const ToolRun run = runTool(
            QStringList{QStringLiteral("repairs"), db.path(), QStringLiteral("--csv")} + options);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList found;
        for (const QString &line : run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(1))
            found.append(line.section(u',', 3, 3));
        return found;
    };
    EXPECT_EQ(kinds({}), (QStringList{"水电", "网络"}));
    EXPECT_EQ(kinds({QStringLiteral("--building"), QStringLiteral("3号楼")}), QStringList{"网络"});
    EXPECT_EQ(kinds({QStringLiteral("--building"), QStringLiteral("未分楼栋")}),
              QStringList{"水电"});
    // Given again, for the rooms of more buildings, as the other commands take it.
    EXPECT_EQ(kinds({QStringLiteral("--building"), QStringLiteral("3号楼"),
                     QStringLiteral("--building"), QStringLiteral("未分楼栋")}),
              (QStringList{"水电", "网络"}));
    // A name that no building has adds no rows and is no error, so the other building's repair is
    // still listed.
    EXPECT_EQ(kinds({QStringLiteral("--building"), QStringLiteral("3号楼"),
                     QStringLiteral("--building"), QStringLiteral("4号楼")}),
              QStringList{"网络"});
    // Given alone, the unknown name yields an empty list. Treating it as no filter would list both
    // repairs.
    EXPECT_EQ(kinds({QStringLiteral("--building"), QStringLiteral("4号楼")}), QStringList());
}
