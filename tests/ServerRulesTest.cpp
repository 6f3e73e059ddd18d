// A server keeps every rule a file keeps (the stays' dates, validated references) whichever
// way its database came to be, check reads on a server what it reads on a file, and an
// existing server database takes the server's rights in one transaction.

#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/accounts/UserAccounts.h"
#include "data/base/Session.h"
#include "data/dormitory/RecordOperations.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseFile.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace DBCtrl;

namespace {

class ServerRules : public OnTheTestServer
{
protected:
    void SetUp() override
    {
        OnTheTestServer::SetUp();
        if (!IsSkipped())
            TestDatabase::useEngine(TestEngine::Postgres);
    }
    void TearDown() override { TestDatabase::useEngine(TestEngine::Sqlite); }
};

const QString notValidated =
    QStringLiteral("select count(*) from pg_constraint where connamespace = "
                   "current_schema()::regnamespace and contype in ('f', 'c') and not convalidated");
const QString references = QStringLiteral(
    "select count(*) from pg_constraint where connamespace = current_schema()::regnamespace and "
    "contype = 'f'");

// A statement run as the owner would run it in psql; false with the server's reason.
bool owner(const TestDatabase &db, const QString &sql, EngineError *error)
{
    const std::shared_ptr<Engine> engine = DatabaseLocation::open(db.path(), error);
    return engine && engine->execute(sql, {}, nullptr, error);
}

// The PostgreSQL program of that name, beside the server the tests run.
QString postgresProgram(const QString &name)
{
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return QStringLiteral("/usr/lib/postgresql/%1/bin/%2")
        .arg(versions.value(versions.size() - 1), name);
}

int runProgram(const QString &program, const QStringList &args, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromUtf8(process.readAll());
    return process.exitCode();
}

// What takes today's server database back to the registrar numbers' version, as a server
// that version made: no code of the server's own, no log numbers, the stays' dates without
// their check, references not validated.
QStringList toRegistrarNumbersVersion()
{
    QStringList statements = statementsBackTo(true, Schema::registrarNumberVersion);
    for (const Schema::Table &table : Schema::tablesAt(Schema::registrarNumberVersion)) {
        for (const Schema::Column &column : table.columns) {
            if (column.references.isEmpty())
                continue;
            const QString name = quoteIdentifier(table.name + QLatin1Char('_') + column.name +
                                                 QStringLiteral("_fkey"));
            statements.append(
                QStringLiteral("alter table %1 drop constraint %2, add constraint %2 foreign key "
                               "(%3) references %4 (%5) not valid")
                    .arg(quoteIdentifier(table.name), name, quoteIdentifier(column.name),
                         quoteIdentifier(column.references.section(u'.', 0, 0)),
                         quoteIdentifier(column.references.section(u'.', 1))));
        }
    }
    return statements;
}

} // namespace

TEST_F(ServerRules, TheStaysDatesKeepTheFilesFormAndCheckReadsThoseWrittenBeforeTheirCheck)
{
    TestDatabase db(standardSeed());
    EngineError error;
    for (const QString &sql :
         {QStringLiteral("insert into 住宿记录 (学号, 姓名, 性别, 房间编号, 入住日期) values (9, "
                         "'乙', '男', 101, '2026/9/1')"),
          QStringLiteral("update 住宿记录 set 迁出日期 = '2026-9-1' where 学号 = 1")}) {
        EXPECT_FALSE(owner(db, sql, &error)) << sql.toStdString();
        EXPECT_TRUE(error.description.contains(QStringLiteral("check")))
            << error.message().toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) || '/' || count(迁出日期) from 住宿记录")),
              QStringLiteral("3/0"));
    EXPECT_EQ(runTool({QStringLiteral("check"), db.path()}).exitCode, 0);

    // A row from before the check, as a server of an older version kept it: check names it as
    // it names one written on a file while its checks were off.
    db.exec(QStringLiteral("alter table 住宿记录 drop constraint 住宿记录_入住日期_check"));
    db.exec(QStringLiteral("update 住宿记录 set 入住日期 = '2026/9/1' where 学号 = 2"));
    db.exec(QStringLiteral("alter table 住宿记录 add constraint 住宿记录_入住日期_check check "
                           "(入住日期 is null or 入住日期 ~ '^[0-9]{4}-[0-1][0-9]-[0-3][0-9]$') "
                           "not valid"));
    const QString stay = db.scalar(QStringLiteral("select 记录编号 from 住宿记录 where 学号 = 2"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(
        QStringLiteral("错误: 住宿记录.入住日期 不是 yyyy-MM-dd 形式的日期 (记录编号 %1)")
            .arg(stay)))
        << check.out.toStdString();
}

TEST_F(ServerRules, ReferencesAndChecksAreValidatedInANewDatabaseACopyAndARestoredDump)
{
    TestDatabase made(standardSeed());
    // Every reference the schema describes: the first tables' three, and the fees' since.
    EXPECT_EQ(made.scalar(references),
              QString::number(Schema::referenceStatements(Engine::Dialect::Postgres).size()));
    EXPECT_EQ(
        Schema::referenceStatements(Engine::Dialect::Postgres, Schema::roomIdentityVersion).size(),
        3);
    EXPECT_EQ(made.scalar(notValidated), QStringLiteral("0"));

    // A file copied onto the server, and one whose room is of no type (a student lives in a
    // room by its identity, which a student of a room that is not there has none of).
    QTemporaryDir dir;
    for (const bool orphan : {false, true}) {
        const QString file =
            dir.filePath(orphan ? QStringLiteral("orphan.mdb") : QStringLiteral("db.mdb"));
        QStringList seed = standardSeed();
        if (orphan)
            seed.append(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                       "使用性别) values (401, 9, true, '男')"));
        TestDatabase::useEngine(TestEngine::Sqlite);
        const Outcome created = createDatabase(file, seed);
        ASSERT_TRUE(created) << created.message().toStdString();
        TestDatabase::useEngine(TestEngine::Postgres);
        TestDatabase copy;
        copy.dropTables();
        const ToolRun copied = runTool({QStringLiteral("copy"), file, copy.path()});
        ASSERT_EQ(copied.exitCode, 0) << copied.err.toStdString();
        // The rows that do not fit keep their reference from being validated, and check says so.
        EXPECT_EQ(copy.scalar(notValidated), orphan ? QStringLiteral("1") : QStringLiteral("0"));
        const ToolRun check = runTool({QStringLiteral("check"), copy.path()});
        EXPECT_EQ(check.exitCode, orphan ? 1 : 0) << check.out.toStdString();
    }

    // A dump restored into another database is validated as the source is.
    const QString database =
        QStringLiteral("tw_restore_%1").arg(QCoreApplication::applicationPid());
    const QString schema = made.scalar(QStringLiteral("select current_schema()"));
    const QString host =
        made.scalar(QStringLiteral("select current_setting('unix_socket_directories')"));
    EngineError error;
    ASSERT_TRUE(owner(made, QStringLiteral("create database ") + database, &error))
        << error.message().toStdString();
    const QString dump = dir.filePath(QStringLiteral("dump"));
    QString output;
    EXPECT_EQ(runProgram(postgresProgram(QStringLiteral("pg_dump")),
                         {QStringLiteral("--format=custom"), QStringLiteral("--schema=") + schema,
                          QStringLiteral("--file=") + dump, testServer()},
                         &output),
              0)
        << output.toStdString();
    const QString restoredServer =
        QStringLiteral("host=%1 user=tarnwick dbname=%2").arg(host, database);
    EXPECT_EQ(runProgram(postgresProgram(QStringLiteral("pg_restore")),
                         {QStringLiteral("--dbname=") + restoredServer, dump}, &output),
              0)
        << output.toStdString();
    const QString restored =
        restoredServer + QStringLiteral(" options='-c search_path=%1'").arg(schema);
    {
        const std::shared_ptr<Engine> engine = DatabaseLocation::open(restored, &error);
        ASSERT_TRUE(engine) << error.message().toStdString();
        Recordset rows;
        ASSERT_TRUE(engine->execute(notValidated, {}, &rows, &error))
            << error.message().toStdString();
        EXPECT_EQ(rows.field(0).toInt(), 0);
    }
    const ToolRun check = runTool({QStringLiteral("check"), restored});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_TRUE(owner(made, QStringLiteral("drop database ") + database, &error))
        << error.message().toStdString();
}

TEST_F(ServerRules, UnderARefusingRuleTwoDesksTakingTheLastBedDoNotBothGetIt)
{
    TestDatabase db(standardSeed() + QStringList{QStringLiteral("insert into 办公室设置 values "
                                                                "('入住检查', '拒绝')")});
    EngineError error;
    const std::shared_ptr<Engine> one = DatabaseLocation::open(db.path(), &error),
                                  other = DatabaseLocation::open(db.path(), &error);
    ASSERT_TRUE(one && other) << error.message().toStdString();
    // Room 101 holds two of its four: each desk moves two in, the first to commit wins.
    for (const auto &[desk, first] : {std::pair{one.get(), 20}, std::pair{other.get(), 30}}) {
        ASSERT_TRUE(desk->execute(QStringLiteral("begin"), {}, nullptr, &error));
        ASSERT_TRUE(
            desk->execute(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, "
                                         "年龄, 日期) values (%1, '甲', '男', 101, 18, "
                                         "'2026/9/1'), (%2, '乙', '男', 101, 18, "
                                         "'2026/9/1')")
                              .arg(first)
                              .arg(first + 1),
                          {}, nullptr, &error))
            << error.message().toStdString();
    }
    EXPECT_TRUE(one->execute(QStringLiteral("commit"), {}, nullptr, &error))
        << error.message().toStdString();
    EXPECT_FALSE(other->execute(QStringLiteral("commit"), {}, nullptr, &error));
    EXPECT_EQ(error.kind, EngineError::Kind::Retry) << "the program runs it again, and refuses";
    EXPECT_TRUE(error.description.contains(QStringLiteral("房间[101]已住满(限住 4 人,已住 2 人)")))
        << error.message().toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 房间编号 = 101")),
              QStringLiteral("4"));
}

TEST_F(ServerRules, AnExistingServerDatabaseTakesTheServersRightsInOneTransactionAndEveryDeskWorks)
{
    TestDatabase db(standardSeed());
    for (const QString &sql : toRegistrarNumbersVersion())
        db.exec(sql);
    // What a desk of that version wrote: two entries, and a stay whose date another program
    // wrote in another form.
    db.exec(QStringLiteral("insert into 操作记录 (时间, 用户, 操作, 对象, 记录) values "
                           "('2026-01-01T00:00:00Z', 'admin', '添加', '学生', '1'), "
                           "('2026-01-02T00:00:00Z', 'admin', '添加', '学生', '2')"));
    db.exec(QStringLiteral("update 住宿记录 set 入住日期 = '2024/9/2' where 学号 = 3"));
    // Even there, check reads the date as it reads it on a file.
    const ToolRun before = runTool({QStringLiteral("check"), db.path()});
    EXPECT_TRUE(before.out.contains(QStringLiteral("版本 %1").arg(Schema::serverRightsVersion)))
        << before.out.toStdString();
    EXPECT_TRUE(before.out.contains(QStringLiteral("发现 1 个问题"))) << before.out.toStdString();
    const QString columns = QStringLiteral(
        "select count(*) from information_schema.columns where table_schema = current_schema() "
        "and table_name = '操作记录'");
    const QString code = QStringLiteral(
        "select count(*) from pg_proc where pronamespace = current_schema()::regnamespace");

    // An upgrade that fails on its way (something of that name stands in the way) leaves the
    // database as it was.
    db.exec(QStringLiteral("create table 服务器状态 (键 text)"));
    const ToolRun failed = runTool({QStringLiteral("upgrade"), db.path()});
    EXPECT_EQ(failed.exitCode, 1) << failed.out.toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select * from ") + quoteIdentifier(Schema::versionTable)),
              QString::number(Schema::registrarNumberVersion));
    EXPECT_EQ(db.scalar(columns), QStringLiteral("8"));
    EXPECT_EQ(db.scalar(code), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(notValidated), QStringLiteral("3"));
    db.exec(QStringLiteral("drop table 服务器状态"));

    // The first desk that opens it upgrades it.
    NoticeRecorder notices;
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("select count(*) from 学生信息")))
        << notices.texts().join(u'\n').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select * from ") + quoteIdentifier(Schema::versionTable)),
              QString::number(Schema::newestVersion()));
    EXPECT_EQ(db.scalar(notValidated), QStringLiteral("1")) << "the stay's date stays as it was";
    EXPECT_TRUE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 18,
                           QString(), QString(), QStringLiteral("2026/12/22")));
    EXPECT_EQ(db.rows(QStringLiteral("select 序号, 用户, 记录 from 操作记录 order by 序号")),
              (QStringList{"1|admin|1", "2|admin|2", "3|admin|10"}));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_TRUE(check.out.contains(QStringLiteral("发现 1 个问题"))) << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("住宿记录.入住日期 不是 yyyy-MM-dd 形式的日期")))
        << check.out.toStdString();
    CloseConn();

    // Set up for the desks' role: a desk through it and the owner's desk both work.
    const QString role = QStringLiteral("desk_%1_upgraded").arg(QCoreApplication::applicationPid());
    // The role is the whole server's: it goes with what it was granted, however the test ends.
    const struct Dropped
    {
        const TestDatabase &db;
        const QString &role;
        ~Dropped()
        {
            CloseConn();
            EngineError error;
            owner(db, QStringLiteral("drop owned by ") + quoteIdentifier(role), &error);
            owner(db, QStringLiteral("drop role if exists ") + quoteIdentifier(role), &error);
        }
    } dropped{db, role};
    const ToolRun setup =
        runTool({QStringLiteral("server-setup"), db.path(), QStringLiteral("--desk-role"), role,
                 QStringLiteral("--no-password")});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();
    EXPECT_TRUE(setup.out.contains(QStringLiteral("1 个以明文保存的口令已改存为散列")))
        << setup.out.toStdString();
    const QString desk = db.path() + QStringLiteral(" user=") + role;
    {
        EngineError error;
        const std::shared_ptr<Engine> engine = openDatabase(desk, &error);
        ASSERT_TRUE(engine) << error.message().toStdString();
        const UserAccounts::LogIn login =
            UserAccounts::logIn(*engine, {}, QStringLiteral("admin"), QStringLiteral("admin"));
        ASSERT_EQ(login.kind, UserAccounts::LogIn::Kind::Done);
        Session::setUser(QStringLiteral("admin"));
        Session::setRole(login.account.role);
        Session::setLoginProof(login.serverProof);
    }
    DatabaseLocation::setFromCommandLine(desk);
    EXPECT_TRUE(DelStuInfo(10));
    CloseConn();
    Session::setUser(QStringLiteral("admin"));
    DatabaseLocation::setFromCommandLine(db.path());
    EXPECT_TRUE(AddRoomInfo(103, 1, QStringLiteral("男"), true));
    EXPECT_EQ(
        db.rows(QStringLiteral("select 序号, 操作, 记录, 数据库角色 = current_user from 操作记录 "
                               "where 序号 > 3 order by 序号")),
        (QStringList{"4|登录|admin|0", "5|删除|10|0", "6|添加|103|1"}));
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.texts().join(u'\n').toStdString();
}
