// The building's registers on a server that keeps the rights itself: what a desk's connection
// may do with them as a clerk and as an administrator (as psql would, and through the program),
// a visitor's whole number readable by an administrator alone, the server's log of them with
// the number masked, and an existing server's desks given the registers (and the fees) by its
// upgrade.

#include "support/NoticeRecorder.h"
#include "support/RightsServer.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Clock.h"
#include "data/base/Money.h"
#include "data/base/RightNames.h"
#include "data/base/Session.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Visits.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace DBCtrl;

namespace {

// Each test runs against the PostgreSQL test server. SetUp switches the helpers to that engine and
// TearDown switches them back to SQLite, so tests that follow in the same process find the engine
// they expect.
class RegistersOnAServer : public testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        // With no server to reach, the test is skipped with the reason instead of failing.
        // GTEST_SKIP returns from SetUp at once, so the engine is not switched, and TearDown still
        // runs.
        if (testServer(&why).isEmpty())
            GTEST_SKIP() << why.toStdString();
        TestDatabase::useEngine(TestEngine::Postgres);
    }
    void TearDown() override { TestDatabase::useEngine(TestEngine::Sqlite); }
};

bool runs(Engine &db, const QString &sql, EngineError *error)
{
    // The rows are dropped: callers care only whether the server accepted the statement and what
    // it said if not. One EngineError is reused from call to call, so a check of its text belongs
    // to the latest failed call.
    Recordset rows;
    return db.execute(sql, {}, &rows, error);
}

// A plain insert that goes around the program, so whatever accepts or refuses it is the server. It
// has to bring the masked number itself: 18 characters become the first four, ten stars and the
// last four.
const QString aVisit = QStringLiteral(
    "insert into 访客登记 (姓名, 证件号码, 显示号码, 学号, 学生姓名, 房间标识, 房间编号, 来访时间, "
    "登记人) values ('访客', '330102199001011234', '3301**********1234', 1, '张三', 1, 101, "
    "'2026-12-22T11:00:00Z', '小王')");

const QString tables[] = {QStringLiteral("报修"), QStringLiteral("卫生检查"),
                          QStringLiteral("卫生检查结果"), QStringLiteral("访客登记"),
                          QStringLiteral("晚归登记")};

} // namespace

// Works with bare SQL on a desk's connection, first before the login, then as a clerk, then as an
// administrator, so the program's own checks play no part in the result.
TEST_F(RegistersOnAServer, AClerksConnectionEntersAndClosesEntriesButDeletesNoneNorReadsANumber)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    // Before its login a desk's connection sees none of them.
    const std::shared_ptr<Engine> anonymous = server.desk();
    for (const QString &table : tables) {
        Recordset rows;
        EngineError error;
        const bool read = anonymous->execute(
            QStringLiteral("select count(*) from ") + quoteIdentifier(table), {}, &rows, &error);
        // Two answers are accepted: the read is refused, or it succeeds and counts no rows. The
        // first half of the condition also keeps rows.field from being read after a failure.
        EXPECT_TRUE(!read || rows.field(0).toInt() == 0) << table.toStdString();
    }

    const std::shared_ptr<Engine> clerk =
        server.desk(RightsServer::clerk, RightsServer::clerkPassword);
    ASSERT_TRUE(clerk);
    EngineError error;
    ASSERT_TRUE(runs(*clerk, aVisit, &error)) << error.message().toStdString();
    // Closing an entry is an update, which a clerk may do. It is also the second of the two log
    // entries counted further down.
    ASSERT_TRUE(runs(
        *clerk, QStringLiteral("update 访客登记 set 离开时间 = '2026-12-22T12:00:00Z'"), &error))
        << error.message().toStdString();
    EXPECT_FALSE(runs(*clerk, QStringLiteral("select 证件号码 from 访客登记"), &error));
    // The star stands for every column, the number's included, so it must fail just as naming that
    // column does.
    EXPECT_FALSE(runs(*clerk, QStringLiteral("select * from 访客登记"), &error));
    EXPECT_FALSE(runs(*clerk, QStringLiteral("select tarnwick_visitor_number(1)"), &error));
    // This looks at the refusal of the function call just above, the last to fill error. The
    // server must give the same reason the program keeps for this right.
    EXPECT_TRUE(error.description.contains(Rights::whyNot(Rights::Right::ReadIdNumbers)))
        << error.message().toStdString();
    for (const QString &table : tables) {
        // The test enters rows in 访客登记 only, yet the delete must be refused with the reason on the
        // other four tables too, so the refusal can't depend on a row the test entered there.
        EXPECT_FALSE(runs(*clerk, QStringLiteral("delete from ") + quoteIdentifier(table), &error))
            << table.toStdString();
        EXPECT_TRUE(error.description.contains(Rights::whyNot(Rights::Right::DeleteEntries)))
            << table.toStdString() << error.message().toStdString();
    }
    // Counted over the test's own connection, not the clerk's: the visit survived the refused
    // deletes.
    EXPECT_EQ(server.db().scalar(QStringLiteral("select count(*) from 访客登记")),
              QStringLiteral("1"));

    // The server's log of them: the number as the lists show it, never whole.
    const QStringList logged = server.db().rows(
        QStringLiteral("select 用户 || ' ' || 操作 || ' ' || 对象 || ' ' || coalesce(原值, '') || "
                       "' ' || coalesce(新值, '') from 操作记录 where 对象 = '访客登记' order by "
                       "序号"));
    // One entry for the insert and one for the departure time; the refused statements left none
    // for this table.
    ASSERT_EQ(logged.size(), 2);
    // The two spaces before 姓名 are right: an added entry has no earlier value, so coalesce puts an
    // empty text between them.
    EXPECT_TRUE(logged.at(0).startsWith(QStringLiteral("小王 添加 访客登记  姓名: 访客; 证件号码: "
                                                       "3301**********1234;")))
        << logged.at(0).toStdString();
    // These seven digits are the 8th to 14th of the number, all under the stars, which cover the
    // 5th to the 14th. Finding them would mean that the number got into the log unmasked.
    EXPECT_FALSE(logged.join(u' ').contains(QStringLiteral("9900101")));

    // An administrator's connection reads it whole and deletes.
    const std::shared_ptr<Engine> admin =
        server.desk(QStringLiteral("admin"), QStringLiteral("admin"));
    Recordset rows;
    // The function takes the visit's own number, read from the table here, so the test needn't
    // assume which one the insert was given.
    ASSERT_TRUE(
        admin->execute(QStringLiteral("select tarnwick_visitor_number(访客编号) from 访客登记"), {},
                       &rows, &error))
        << error.message().toStdString();
    EXPECT_EQ(rows.field(0).toString(), QStringLiteral("330102199001011234"));
    EXPECT_TRUE(runs(*admin, QStringLiteral("delete from 访客登记"), &error))
        << error.message().toStdString();
}

// The same rights seen through the program's operations: a clerk's session first, then an
// administrator's on the entries the clerk left, and at the end the log of both.
TEST_F(RegistersOnAServer, TheProgramThroughADesksRoleKeepsTheSameRights)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    // Set before the first login, so that the program connects with the desk's location and not
    // with the test's own.
    DatabaseLocation::setFromCommandLine(server.deskLocation());
    // The clock stands at 21:00, which puts the visit of 19:00 in the past; VisitIn does not take
    // a time still to come.
    const Clock::SetFor evening(QDateTime(QDate(2026, 12, 22), QTime(21, 0)));
    NoticeRecorder notices;
    server.logInProgram(RightsServer::clerk, RightsServer::clerkPassword);
    const Fallible<qint64> visit =
        VisitIn({QStringLiteral("王访客"), QStringLiteral("330102199001011234"), QString(), 1,
                 QDateTime(QDate(2026, 12, 22), QTime(19, 0))});
    ASSERT_TRUE(visit) << visit.outcome.message().toStdString();
    EXPECT_TRUE(VisitOut(*visit));
    const Fallible<qint64> repair =
        AddRepair({roomNo(101), 2, QStringLiteral("门窗"), QStringLiteral("窗户关不上"),
                   QStringLiteral("张三"), 1, QDateTime()});
    ASSERT_TRUE(repair) << repair.outcome.message().toStdString();
    EXPECT_TRUE(MoveRepair(*repair, Repairs::State::InHand));
    EXPECT_TRUE(Visits::list()->at(0).shownId == QStringLiteral("3301**********1234"));
    // Refused, and not Gone or Invalid: the visit exists and the request is well formed, only the
    // right is missing.
    EXPECT_TRUE(Visits::wholeIdNumber(*visit).outcome.is(Outcome::Kind::Refused));
    EXPECT_TRUE(DelVisit(*visit).is(Outcome::Kind::Refused));
    // The clerk's attempt fails and the administrator later saves this same object, so the only
    // difference between the two calls is who is logged in.
    RegisterSettings::Lists lists;
    lists.lateLimit = 5;
    EXPECT_TRUE(RegisterSettings::save(lists).is(Outcome::Kind::Refused));
    // The clerk's connection is closed before the administrator logs in, so the second half runs
    // on a connection with rights of its own.
    CloseConn();

    server.logInProgram(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(*Visits::wholeIdNumber(*visit), QStringLiteral("330102199001011234"));
    EXPECT_TRUE(RegisterSettings::save(lists));
    EXPECT_TRUE(DelRepair(*repair));
    EXPECT_TRUE(DelVisit(*visit));
    // Seven entries in the order of the calls. The clerk's three refused calls have none, and the
    // filter on 对象 leaves out whatever else the log may hold.
    EXPECT_EQ(
        server.db().rows(QStringLiteral("select 用户 || ' ' || 操作 || ' ' || 对象 from "
                                        "操作记录 where 对象 in ('报修', '访客登记', "
                                        "'办公室设置') order by 序号")),
        (QStringList{"小王 添加 访客登记", "小王 修改 访客登记", "小王 添加 报修", "小王 修改 报修",
                     "admin 修改 办公室设置", "admin 删除 报修", "admin 删除 访客登记"}));
    // Only the changed setting is logged. The limit of late returns starts at 3 and is saved as 5;
    // the other lists were saved as they stood.
    EXPECT_EQ(server.db().scalar(QStringLiteral("select 原值 || ' -> ' || 新值 from 操作记录 "
                                                "where 对象 = '办公室设置'")),
              QStringLiteral("3 -> 5"));
    CloseConn();
    // The location outlasts the test, so it is cleared for those that run after it.
    DatabaseLocation::setFromCommandLine(QString());
}

// The fees and the registers each come with grants of their own: a server that was set up
// before them gives them to its desks' role when it is upgraded.
TEST_F(RegistersOnAServer, AnUpgradeGivesTheDesksOfAnExistingServerWhatItBrings)
{
    const struct
    {
        // The version that brings the tables. The server is taken back to the one just before it.
        int version;
        QStringList grantedLater; // what the statements of the grants then did not name
        // A statement that needs the new grants, run as a clerk once the upgrade is done.
        QString clerkRuns;
    } cases[] = {
        {Schema::feesVersion,
         {QStringLiteral("住宿费"), QStringLiteral("学期"), QStringLiteral("tarnwick_logged_in"),
          QStringLiteral("报修"), QStringLiteral("访客登记"), QStringLiteral("visitor")},
         QStringLiteral("select 余额 from 住宿费余额")},
        {Schema::registersVersion,
         {QStringLiteral("报修"), QStringLiteral("访客登记"), QStringLiteral("visitor")},
         aVisit},
    };
    for (const auto &c : cases) {
        // Names the version in the message of any check that fails inside this pass of the loop.
        SCOPED_TRACE(c.version);
        RightsServer server;
        ASSERT_TRUE(server.ready());
        // As the version before left it: without the tables, their code or their grants.
        server.db().backTo(c.version - 1);
        // Gives the role the grants of the older version: today's statements without those that
        // name something brought later. The match is by part of the text, so 住宿费 also catches
        // 住宿费余额, and visitor catches tarnwick_visitor_number. The fees' case names the registers
        // too, because a server from before the fees had neither.
        for (const QString &sql : ServerCode::grantStatements(server.role())) {
            bool later = false;
            for (const QString &name : c.grantedLater)
                later = later || sql.contains(name);
            if (!later)
                server.db().exec(sql);
        }
        // The older server must pass the check before the upgrade; otherwise a failure afterwards
        // could not be laid to the upgrade.
        ASSERT_EQ(runTool({QStringLiteral("check"), server.db().path()}).exitCode, 0);
        const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.db().path()});
        ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString() << upgrade.out.toStdString();
        const ToolRun check = runTool({QStringLiteral("check"), server.db().path()});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        // Connected only after the upgrade, as a desk that logs in to the upgraded server.
        const std::shared_ptr<Engine> clerk =
            server.desk(RightsServer::clerk, RightsServer::clerkPassword);
        ASSERT_TRUE(clerk);
        EngineError error;
        EXPECT_TRUE(runs(*clerk, c.clerkRuns, &error)) << error.message().toStdString();
        // What the upgrade grants must stop short of the number's column, as on a server set up
        // anew.
        EXPECT_FALSE(runs(*clerk, QStringLiteral("select 证件号码 from 访客登记"), &error));
    }
}

// Fills a SQLite file through the program, copies it to the server with the tool, and then goes on
// entering there.
TEST_F(RegistersOnAServer, ACopyKeepsEveryEntryAndNewOnesAreNumberedAfterThem)
{
    // Gathers the registers into one text. Where a table is empty string_agg gives null, and null
    // joined to text is null, so a register lost in the copy empties the whole text and fails the
    // check below.
    const QString all = QStringLiteral(
        "select (select string_agg(报修编号 || ':' || 报修类别 || ':' || 费用, ',' order by "
        "报修编号) from 报修) || ' ' || (select string_agg(x.检查编号 || ':' || x.房间编号 || ':' "
        "|| x.分数, ',' order by 结果编号) from 卫生检查结果 x) || ' ' || (select "
        "string_agg(访客编号 || ':' || 证件号码 || ':' || 来访时间, ',' order by 访客编号) from "
        "访客登记) || ' ' || (select string_agg(晚归编号 || ':' || 返回时间, ',') from 晚归登记)");
    // The fixture has already chosen PostgreSQL. The source must be a file, so the engine is
    // changed before the TestDatabase is made.
    TestDatabase::useEngine(TestEngine::Sqlite);
    TestDatabase file(standardSeed());
    const Clock::SetFor evening(QDateTime(QDate(2026, 12, 22), QTime(21, 0)));
    const qint64 repair = AddRepair({roomNo(101), std::nullopt, QStringLiteral("水电"), QString(),
                                     QStringLiteral("张三"), std::nullopt, QDateTime()})
                              .value;
    ASSERT_TRUE(repair);
    ASSERT_TRUE(MoveRepair(repair, Repairs::State::InHand));
    // A request can be finished only from InHand, so the move above has to come first.
    ASSERT_TRUE(
        MoveRepair(repair, Repairs::State::Done, QStringLiteral("李师傅"), Money::fen(1250)));
    ASSERT_TRUE(AddInspection(
        QDate(2026, 12, 20), QStringLiteral("赵老师"),
        {{roomNo(101), 90, QString(), QString()}, {roomNo(201), 75, QString(), QString()}}));
    ASSERT_TRUE(VisitIn({QStringLiteral("王访客"), QStringLiteral("330102199001011234"), QString(),
                         1, QDateTime()}));
    ASSERT_TRUE(AddLateReturn({2, QDateTime(), QString()}));
    // Ends the program's connection to the file before the engine changes and the tool reads it.
    CloseConn();
    // The file's rows compared where the server can read them: a copy of the copy.
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server;
    // The copy starts with no tables on the server, so what is found there afterwards came with
    // the copy.
    server.dropTables();
    ASSERT_EQ(runTool({QStringLiteral("copy"), file.path(), server.path()}).exitCode, 0);
    const QString copied = server.scalar(all);
    // One repair, number 1, costing ¥12.50, which is stored as 1250 fen. The visit was entered
    // without a time and took the day of the test's clock.
    EXPECT_TRUE(copied.startsWith(QStringLiteral("1:水电:1250 ")) &&
                copied.contains(QStringLiteral(":330102199001011234:2026-12-22T")))
        << copied.toStdString();
    const ToolRun check = runTool({QStringLiteral("check"), server.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    // The program goes on on the server, numbering after the copied entries.
    const qint64 next = AddRepair({roomNo(102), std::nullopt, QStringLiteral("网络"), QString(),
                                   QStringLiteral("李四"), std::nullopt, QDateTime()})
                            .value;
    EXPECT_EQ(next, repair + 1);
    CloseConn();
}
