// The data store on a PostgreSQL server: the server going away and coming back, a lock held
// by another desk, and a server that cannot be reached.

#include "data/dormitory/RecordOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/engine/Engine.h"
#include "data/engine/LockWait.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

using namespace DBCtrl;

namespace {

const QString typesQuery = QStringLiteral("select * from 房间类型");

bool serverScript(const QString &command, const QString &directory)
{
    QProcess script;
    script.start(QStringLiteral("bash"), {QStringLiteral(TEST_SERVER_SCRIPT), command, directory});
    return script.waitForFinished(120000) && script.exitCode() == 0;
}

// A database of its own on the test server, and another desk's connection to it.
class AnotherDesk : public OnTheTestServer
{
protected:
    void SetUp() override
    {
        OnTheTestServer::SetUp();
        if (IsSkipped())
            return;
        TestDatabase::useEngine(TestEngine::Postgres);
        db.emplace(standardSeed());
        TestDatabase::useEngine(TestEngine::Sqlite);
        other = DatabaseLocation::open(db->path(), &error);
        ASSERT_TRUE(other) << error.message().toStdString();
    }

    std::optional<TestDatabase> db;
    std::shared_ptr<Engine> other;
    EngineError error;
};

} // namespace

TEST(Server, ARestartFailsTheNextStatementWithItsBoxAndTheOneAfterConnectsAfresh)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // A server of this test's own, as restarting the shared one would disturb the others.
    QTemporaryDir dir;
    // The server may run as another user, who must reach its directory.
    QFile::setPermissions(dir.path(),
                          QFile::permissions(dir.path()) | QFile::ExeOther | QFile::ExeGroup);
    const QString directory = dir.filePath(QStringLiteral("server"));
    ASSERT_TRUE(serverScript(QStringLiteral("start"), directory));
    const QString location =
        QString::fromUtf8(fileBytes(directory + QStringLiteral("/conninfo"))).trimmed();
    ASSERT_FALSE(location.isEmpty())
        << fileBytes(directory + QStringLiteral("/unavailable")).toStdString();
    ASSERT_TRUE(createDatabase(location, standardSeed()));
    DatabaseLocation::setFromCommandLine(location);

    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(typesQuery));
    ASSERT_TRUE(serverScript(QStringLiteral("restart"), directory));
    EXPECT_FALSE(ExecuteSQL(typesQuery));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_EQ(notices.notices[0].text, QStringLiteral("与数据库服务器[%1]的连接断开了,请重试!")
                                           .arg(DatabaseLocation::displayed(location)));
    EXPECT_FALSE(notices.notices[0].details.isEmpty());
    notices.clear();
    EXPECT_TRUE(ExecuteSQL(typesQuery));
    EXPECT_EQ(Rs.recordCount(), 3);
    EXPECT_TRUE(notices.notices.isEmpty());

    CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
    serverScript(QStringLiteral("stop"), directory);
}

TEST_F(AnotherDesk, ALockHeldByAnotherDeskMakesAnActionWaitOnceThenFail)
{
    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(typesQuery));

    ASSERT_TRUE(other->execute(QStringLiteral("begin"), {}, nullptr, &error));
    ASSERT_TRUE(other->execute(QStringLiteral("lock table 学生信息 in access exclusive mode"), {},
                               nullptr, &error));
    LockWait::beginAction();
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(DelStuInfo(1));
    EXPECT_FALSE(ExecuteSQL(QStringLiteral("select * from 学生信息")));
    const qint64 waited = timer.elapsed();
    EXPECT_GE(waited, 4500);
    EXPECT_LT(waited, 7500) << "one time-out for the action";
    EXPECT_EQ(notices.texts(),
              QStringList(2, QStringLiteral("数据库正被另一个办公桌或程序占用,请稍后再试!")));
    EXPECT_TRUE(notices.notices.value(0).details.contains(QStringLiteral("lock timeout")))
        << notices.notices.value(0).details.toStdString();

    other->execute(QStringLiteral("rollback"), {}, nullptr, &error);
    LockWait::beginAction();
    notices.clear();
    EXPECT_TRUE(DelStuInfo(1));
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.notices.value(0).details.toStdString();
}

// A desk that loses every time it runs again (another desk changes the row it read before it
// writes it) is told in the program's words, the server's reason behind them; the other
// desk's changes are kept, none of its own.
TEST_F(AnotherDesk, ATransactionThatLosesEveryRaceIsToldSoWithTheServersReason)
{
    NoticeRecorder notices;
    int runs = 0;
    const Outcome lost = inOneTransaction(
        [&] {
            ++runs;
            if (!ExecuteSQL(QStringLiteral("select 年龄 from 学生信息 where 学号 = 1")))
                return failure();
            EXPECT_TRUE(
                other->execute(QStringLiteral("update 学生信息 set 年龄 = 年龄 + 1 where 学号 = 1"),
                               {}, nullptr, &error))
                << error.message().toStdString();
            return outcomeOf(
                ExecuteSQL(QStringLiteral("update 学生信息 set 年龄 = 0 where 学号 = 1")));
        },
        Engine::Isolation::Serializable);
    EXPECT_EQ(lost.kind, Outcome::Kind::Failed);
    EXPECT_GT(runs, 1) << "run again after it lost";
    ASSERT_EQ(notices.notices.size(), 1) << "told once, when it lost the last time";
    EXPECT_EQ(notices.notices[0].text,
              QStringLiteral("另一个办公桌刚刚修改了同样的信息,这次的修改没有保存,请重试!"));
    EXPECT_TRUE(notices.notices[0].details.startsWith(
        QStringLiteral("ERROR:  could not serialize access due to concurrent update")))
        << notices.notices[0].details.toStdString();
    EXPECT_FALSE(notices.notices[0].details.contains(QStringLiteral("update 学生信息")));
    EXPECT_EQ(db->scalar(QStringLiteral("select 年龄 from 学生信息 where 学号 = 1")),
              QString::number(19 + runs));
}

TEST(Server, AServerThatCannotBeReachedIsNamedInTheConnectionBoxWithItsReason)
{
    QTemporaryDir nowhere;
    const QString location = QStringLiteral("host=%1 dbname=tarnwick").arg(nowhere.path());
    DatabaseLocation::setFromCommandLine(location);
    NoticeRecorder notices;
    EXPECT_FALSE(ExecuteSQL(typesQuery));
    ASSERT_EQ(notices.notices.size(), 1);
    // What to do, in the box; libpq's own words after it, behind the details.
    EXPECT_EQ(notices.notices[0].text,
              QStringLiteral("连接数据库失败,请检查数据库服务器[%1]是否在运行、数据库是否存在!\r\n"
                             "连不上数据库服务器:请检查位置(或 pg_service.conf 中这个服务)的主机"
                             "和端口,以及服务器是否在运行。")
                  .arg(location))
        << "the file's text is for a file";
    EXPECT_TRUE(notices.notices[0].details.startsWith(QStringLiteral("连不上数据库服务器")))
        << notices.notices[0].details.toStdString();
    EXPECT_TRUE(notices.notices[0].details.contains(QStringLiteral("\nlibpq: ")));
    EXPECT_TRUE(notices.notices[0].details.contains(nowhere.path()))
        << notices.notices[0].details.toStdString();
    CloseConn();

    // A password written into the location is refused, and never shown.
    notices.clear();
    DatabaseLocation::setFromCommandLine(
        QStringLiteral("postgresql://desk:s3cret@localhost/tarnwick"));
    EXPECT_FALSE(ExecuteSQL(typesQuery));
    ASSERT_EQ(notices.notices.size(), 1);
    EXPECT_TRUE(notices.notices[0].details.contains(QStringLiteral("~/.pgpass")));
    EXPECT_FALSE(notices.notices[0].details.contains(QStringLiteral("s3cret")));
    CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
}

TEST(Server, AStatementUsedAgainIsPreparedAndFollowsTablesChangedHereOrByAnotherDesk)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase db(standardSeed());
    TestDatabase::useEngine(TestEngine::Sqlite);
    EngineError error;
    const std::shared_ptr<Engine> desk = openDatabase(db.path(), &error);
    const std::shared_ptr<Engine> other = openDatabase(db.path(), &error);
    ASSERT_NE(desk, nullptr) << error.message().toStdString();
    ASSERT_NE(other, nullptr);
    const QString query = QStringLiteral("select * from 房间类型 where 类型编号 = ?");
    const auto typeRow = [&](int type, Recordset *rows) {
        EngineError e;
        const bool ok = desk->execute(query, {Value(qint16(type))}, rows, &e);
        EXPECT_TRUE(ok) << e.message().toStdString();
        return ok;
    };
    const auto prepared = [&] {
        Recordset rows;
        desk->execute(
            QStringLiteral("select count(*) from pg_prepared_statements where "
                           "statement like 'select * from 房间类型 where 类型编号 = $1%'"),
            {}, &rows, nullptr);
        return rows.field(0).toInt();
    };
    Recordset rows;
    for (const int type : {1, 2, 5}) {
        ASSERT_TRUE(typeRow(type, &rows));
        EXPECT_EQ(rows.field(QStringLiteral("类型编号")).toInt(), type);
    }
    EXPECT_EQ(prepared(), 1);
    EXPECT_EQ(rows.field(QStringLiteral("类型名称")).toString(), QStringLiteral("单人间"));

    // A column added here: the plans go, the query shows it.
    ASSERT_TRUE(desk->execute(QStringLiteral("alter table 房间类型 add column 备注 text"), {},
                              nullptr, &error));
    EXPECT_EQ(prepared(), 0);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(typeRow(1, &rows));
    EXPECT_EQ(rows.fieldCount(), 4);
    EXPECT_EQ(prepared(), 1);

    // Dropped by another desk, under the prepared plan: outside a transaction the query is
    // answered at once; inside one the transaction is to run again.
    ASSERT_TRUE(other->execute(QStringLiteral("alter table 房间类型 drop column 备注"), {}, nullptr,
                               &error));
    ASSERT_TRUE(typeRow(1, &rows));
    EXPECT_EQ(rows.fieldCount(), 3);
    ASSERT_TRUE(other->execute(QStringLiteral("alter table 房间类型 add column 备注 text"), {},
                               nullptr, &error));
    const QString other2 = QStringLiteral("select * from 房间类型 where 类型编号 = ? or false");
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(desk->execute(other2, {Value(qint16(1))}, &rows, &error));
    ASSERT_TRUE(other->execute(QStringLiteral("alter table 房间类型 drop column 备注"), {}, nullptr,
                               &error));
    ASSERT_TRUE(desk->execute(QStringLiteral("begin"), {}, nullptr, &error));
    EXPECT_FALSE(desk->execute(other2, {Value(qint16(1))}, &rows, &error));
    EXPECT_EQ(error.kind, EngineError::Kind::Retry) << error.message().toStdString();
    ASSERT_TRUE(desk->execute(QStringLiteral("rollback"), {}, nullptr, &error));
    ASSERT_TRUE(desk->execute(other2, {Value(qint16(1))}, &rows, &error))
        << error.message().toStdString();
    EXPECT_EQ(rows.fieldCount(), 3);
}
