// A server that keeps the rights itself: what a desk's connection may do, through libpq as
// psql would, before and after logging in as a clerk or an administrator; the log the server
// writes; the wait after wrong passwords; and what the program and the tool do on such a
// server.

#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/RightsServer.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/UserAccounts.h"
#include "data/base/Password.h"
#include "data/base/Session.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/RecordOperations.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

using namespace DBCtrl;

namespace {

// Room 501 (one bed, open, for men) holds student 4.
QStringList seedWithAFullRoom()
{
    return standardSeed() + QStringList{
                                QStringLiteral("insert into 房间信息 values (501, 5, true, '男')"),
                                QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, "
                                               "年龄, 日期) values (4, '满员', '男', 501, 20, "
                                               "'2024/9/1')"),
                            };
}

// Everything a change could touch, as one text.
const QString everything = QStringLiteral(
    "select (select string_agg(类型编号 || 类型名称 || 限住人数, ',' order by 类型编号) from "
    "房间类型) || ' ' || (select string_agg(房间编号 || ':' || 房间类型, ',' order by 房间编号) "
    "from 房间信息) || ' ' || (select string_agg(学号 || ':' || 房间编号, ',' order by 学号) from "
    "学生信息) || ' ' || (select count(*) || '/' || count(迁出日期) from 住宿记录) || ' ' || "
    "(select count(*) || '/' || coalesce(max(序号), 0) from 操作记录) || ' ' || (select "
    "string_agg(用户名 || 角色, ',' order by 用户名) from 用户角色) || ' ' || (select "
    "string_agg(\"Name\" || \"Password\", ',' order by \"Name\") from \"Users\") || ' ' || "
    "(select coalesce(string_agg(用户名 || 次数, ','), '-') from 登录失败) || ' ' || "
    "(select coalesce(string_agg(设置项 || 值, ','), '-') from 办公室设置)");

bool runs(Engine &db, const QString &sql, EngineError *error)
{
    Recordset rows;
    return db.execute(sql, {}, &rows, error);
}

QString scalarOn(Engine &db, const QString &sql)
{
    Recordset rows;
    EngineError error;
    EXPECT_TRUE(db.execute(sql, {}, &rows, &error)) << error.message().toStdString();
    return rows.recordCount() ? rows.field(0).toString() : QString();
}

// A statement a desk's connection may not run, and the server's reason where it is ours.
struct Refusal
{
    const char *label;
    QString sql;
    QString why;
};

// Each statement refused, with its reason, and nothing changed: what the query gives stays.
void expectRefused(Engine &db, const QList<Refusal> &refused, TestDatabase &owner,
                   const QString &state)
{
    const QString before = owner.scalar(state);
    for (const Refusal &c : refused) {
        EngineError error;
        EXPECT_FALSE(runs(db, c.sql, &error)) << c.label;
        if (!c.why.isEmpty())
            EXPECT_TRUE(error.description.contains(c.why))
                << c.label << ": " << error.message().toStdString();
        // A statement that failed outside a transaction leaves nothing behind.
        EXPECT_EQ(owner.scalar(state), before) << c.label;
    }
}

class ServerRights : public OnTheTestServer
{
};

} // namespace

TEST_F(ServerRights, AClerksConnectionIsRefusedWhatAClerkMayNotDoAndChangesNothing)
{
    RightsServer server(seedWithAFullRoom());
    ASSERT_TRUE(server.ready());
    server.db().exec(QStringLiteral("insert into 办公室设置 values ('入住检查', '拒绝')"));
    server.db().exec(QStringLiteral("update 住宿记录 set 迁出日期 = '2025-01-01' where 学号 = 4"));
    // A wrong password for admin, counted.
    {
        const std::shared_ptr<Engine> desk = server.desk();
        ServerCode::Login login;
        EngineError error;
        ASSERT_TRUE(ServerCode::logIn(*desk, QStringLiteral("admin"), QStringLiteral("guess"),
                                      &login, &error));
        EXPECT_EQ(login.kind, ServerCode::Login::Kind::Wrong);
    }
    const QString before = server.db().scalar(everything);
    ASSERT_TRUE(before.contains(QStringLiteral("admin1"))) << before.toStdString();

    const std::shared_ptr<Engine> clerk =
        server.desk(RightsServer::clerk, RightsServer::clerkPassword);
    ASSERT_TRUE(clerk);
    const QList<Refusal> refused{
        {"delete a type", QStringLiteral("delete from 房间类型 where 类型编号 = 2"),
         QStringLiteral("只有管理员才能删除房间类型。")},
        {"change a type", QStringLiteral("update 房间类型 set 限住人数 = 12"),
         QStringLiteral("只有管理员才能修改房间类型。")},
        {"delete a room", QStringLiteral("delete from 房间信息 where 房间编号 = 102"),
         QStringLiteral("只有管理员才能删除房间。")},
        {"move a student into a closed room",
         QStringLiteral("update 学生信息 set 房间编号 = 301 where 学号 = 1"),
         QStringLiteral("房间[301]不能入住")},
        {"move a student into a room of the other sex",
         QStringLiteral("update 学生信息 set 房间编号 = 201 where 学号 = 1"),
         QStringLiteral("房间[201]供女生使用")},
        {"move a student into a full room",
         QStringLiteral("update 学生信息 set 房间编号 = 501 where 学号 = 1"),
         QStringLiteral("房间[501]已住满(限住 1 人,已住 1 人)")},
        {"a new student in a full room",
         QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
                        "(9, '多', '男', 501, 18, '2026/9/1')"),
         QStringLiteral("房间[501]已住满")},
        {"delete the log", QStringLiteral("delete from 操作记录"), QString()},
        {"rewrite the log", QStringLiteral("update 操作记录 set 用户 = 'nobody'"), QString()},
        {"write a false entry",
         QStringLiteral("insert into 操作记录 (时间, 用户, 操作, 对象, 记录) values ('x', 'admin', "
                        "'删除', '学生', '1')"),
         QString()},
        {"empty the log", QStringLiteral("truncate 操作记录"), QString()},
        {"make oneself an administrator",
         QStringLiteral("update 用户角色 set 角色 = '管理员' where 用户名 = '小王'"),
         QStringLiteral("只有管理员才能管理用户。")},
        {"add an administrator", QStringLiteral("insert into 用户角色 values ('新来的', '管理员')"),
         QStringLiteral("只有管理员才能管理用户。")},
        {"remove an account", QStringLiteral("delete from \"Users\" where \"Name\" = 'admin'"),
         QStringLiteral("只有管理员才能管理用户。")},
        {"read the password hashes", QStringLiteral("select \"Password\" from \"Users\""),
         QString()},
        {"clear the wait", QStringLiteral("delete from 登录失败"), QString()},
        {"reset the count", QStringLiteral("update 登录失败 set 次数 = 0"), QString()},
        {"change the office's rule", QStringLiteral("update 办公室设置 set 值 = '接受'"),
         QStringLiteral("只有管理员才能修改办公室设置。")},
        {"delete a stay", QStringLiteral("delete from 住宿记录"), QString()},
        {"rewrite an ended stay",
         QStringLiteral("update 住宿记录 set 迁出日期 = null where 学号 = 4"),
         QStringLiteral("已经结束的住宿记录不能修改。")},
        {"turn the triggers off", QStringLiteral("alter table 学生信息 disable trigger all"),
         QString()},
        {"turn row security off", QStringLiteral("alter table 登录失败 disable row level security"),
         QString()},
        {"replace the code of the server",
         QStringLiteral("create or replace function tarnwick_role() returns text language sql "
                        "as $$ select '管理员' $$"),
         QString()},
        {"number the log itself", QStringLiteral("update 服务器状态 set 操作记录已编号 = 0"),
         QString()},
    };
    expectRefused(*clerk, refused, server.db(), everything);
    // Another account's password, changed without it: refused by the server's function.
    EXPECT_EQ(scalarOn(*clerk, QStringLiteral("select tarnwick_set_password('admin', null, '%1')")
                                   .arg(hashPassword(QStringLiteral("mine")))),
              QStringLiteral("refused"));
    EXPECT_EQ(server.db().scalar(everything), before);

    // What a clerk does on duty goes through, each change logged by the server under the
    // clerk's account and the connection's role.
    EngineError error;
    EXPECT_TRUE(
        runs(*clerk, QStringLiteral("update 学生信息 set 房间编号 = 102 where 学号 = 1"), &error))
        << error.message().toStdString();
    EXPECT_EQ(
        server.db().rows(QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值, 数据库角色 "
                                        "from 操作记录 where 对象 = '学生' order by 序号")),
        QStringList{QStringLiteral("小王|修改|学生|1|房间: 101|房间: 102|%1").arg(server.role())});
}

TEST_F(ServerRights, BeforeItsLoginADesksConnectionSeesAndChangesNothing)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    const std::shared_ptr<Engine> desk = server.desk();
    ASSERT_TRUE(desk);
    EXPECT_EQ(scalarOn(*desk, QStringLiteral("select count(*) from 学生信息")),
              QStringLiteral("0"));
    EXPECT_EQ(scalarOn(*desk, QStringLiteral("select count(*) from tarnwick_accounts()")),
              QStringLiteral("0"));
    EngineError error;
    EXPECT_FALSE(
        runs(*desk, QStringLiteral("insert into 房间类型 values (9, '九人间', 9)"), &error));
    EXPECT_TRUE(error.description.contains(QStringLiteral("请先登录 Tarnwick。")))
        << error.message().toStdString();
    // A login that failed gives nothing either; a name nobody has gets a salt all the same.
    ServerCode::Login login;
    ASSERT_TRUE(
        ServerCode::logIn(*desk, QStringLiteral("admin"), QStringLiteral("admin"), &login, &error));
    EXPECT_EQ(login.kind, ServerCode::Login::Kind::Wrong) << "the password itself is no proof";
    EXPECT_EQ(scalarOn(*desk, QStringLiteral("select count(*) from 学生信息")),
              QStringLiteral("0"));
    QString salt, again;
    ASSERT_TRUE(ServerCode::saltOf(*desk, QStringLiteral("nobody"), &salt, &error));
    ASSERT_TRUE(ServerCode::saltOf(*desk, QStringLiteral("nobody"), &again, &error));
    EXPECT_EQ(salt, again);
    EXPECT_TRUE(salt.startsWith(hashLimits())) << salt.toStdString();
    EXPECT_EQ(hashWithSaltOf(salt, QStringLiteral("x")).size(),
              server.db()
                  .scalar(QStringLiteral("select \"Password\" from \"Users\" where "
                                         "\"Name\" = 'admin'"))
                  .size());
}

TEST_F(ServerRights, TheWaitAfterWrongPasswordsIsTheServersAndNoDeskClearsIt)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    const std::shared_ptr<Engine> one = server.desk(), other = server.desk();
    ServerCode::Login login;
    EngineError error;
    QString salt;
    ASSERT_TRUE(ServerCode::saltOf(*one, RightsServer::clerk, &salt, &error));
    const QString right = hashWithSaltOf(salt, RightsServer::clerkPassword);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ServerCode::logIn(i % 2 ? *one : *other, RightsServer::clerk,
                                      hashWithSaltOf(salt, QStringLiteral("guess")), &login,
                                      &error));
        EXPECT_EQ(login.kind, ServerCode::Login::Kind::Wrong);
    }
    // The right password waits too, on every desk, for as long as the server's clock says.
    for (Engine *desk : {one.get(), other.get()}) {
        ASSERT_TRUE(ServerCode::logIn(*desk, RightsServer::clerk, right, &login, &error));
        EXPECT_EQ(login.kind, ServerCode::Login::Kind::Wait);
        EXPECT_GT(login.seconds, 25);
        EXPECT_LE(login.seconds, 30);
    }
    // The count was written by the server's clock: moved back by a minute as a desk's clock
    // could not be, the wait has passed, and only the right password clears it.
    server.db().exec(
        QStringLiteral("update 登录失败 set 最后失败 = to_char((now() - interval '1 "
                       "minute') at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"));
    ASSERT_TRUE(ServerCode::logIn(*one, RightsServer::clerk, right, &login, &error));
    EXPECT_EQ(login.kind, ServerCode::Login::Kind::Done);
    EXPECT_EQ(login.role, QStringLiteral("值班员"));
    EXPECT_EQ(server.db().scalar(QStringLiteral("select count(*) from 登录失败")),
              QStringLiteral("0"));
    // A time far ahead (written by a desk whose clock ran ahead) waits no longer than the wait.
    server.db().exec(
        QStringLiteral("insert into 登录失败 values ('admin', 5, '2999-01-01T00:00:00Z')"));
    ASSERT_TRUE(ServerCode::logIn(*other, QStringLiteral("admin"), right, &login, &error));
    EXPECT_EQ(login.kind, ServerCode::Login::Kind::Wait);
    EXPECT_EQ(login.seconds, 30);
}

TEST_F(ServerRights, TheServerLogsWhatPsqlChangesAndNumbersEntriesSoThatCheckSeesOneRemoved)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    TestDatabase &db = server.db();
    // The owner's own change, through psql: logged with the owner's role.
    db.exec(QStringLiteral("insert into 房间类型 values (9, '九人间', 9)"));
    db.exec(QStringLiteral("update 房间类型 set 限住人数 = 8 where 类型编号 = 9"));
    db.exec(QStringLiteral("do $$ begin perform set_config('tarnwick.user', '某人', true); delete "
                           "from 房间类型 where 类型编号 = 9; end $$"));
    // A transaction that rolls back takes its entries and their numbers with it.
    {
        EngineError error;
        const std::shared_ptr<Engine> owner = DatabaseLocation::open(db.path(), &error);
        ASSERT_TRUE(owner && owner->execute(QStringLiteral("begin"), {}, nullptr, &error) &&
                    owner->execute(QStringLiteral("delete from 学生信息"), {}, nullptr, &error) &&
                    owner->execute(QStringLiteral("rollback"), {}, nullptr, &error))
            << error.message().toStdString();
    }
    const std::shared_ptr<Engine> admin =
        server.desk(QStringLiteral("admin"), QStringLiteral("admin"));
    EngineError error;
    ASSERT_TRUE(runs(*admin,
                     QStringLiteral("update 房间信息 set 可否入住 = false where 房间编号 = 102"),
                     &error))
        << error.message().toStdString();
    const QString owner = db.scalar(QStringLiteral("select current_user"));
    EXPECT_EQ(db.rows(QStringLiteral("select 序号, 用户, 操作, 记录, 原值, 新值, 数据库角色 from "
                                     "操作记录 order by 编号")),
              (QStringList{
                  QStringLiteral("1|%1|添加|9|NULL|类型名称: 九人间; 限住人数: 9|%1").arg(owner),
                  QStringLiteral("2|%1|修改|9|限住人数: 9|限住人数: 8|%1").arg(owner),
                  QStringLiteral("3|某人|删除|9|类型名称: 九人间; 限住人数: 8|NULL|%1").arg(owner),
                  QStringLiteral("4|admin|修改|102|可否入住: True|可否入住: False|%1")
                      .arg(server.role())}));
    // The administrator reads the log, and may not rewrite it either.
    EXPECT_EQ(scalarOn(*admin, QStringLiteral("select count(*) from 操作记录")),
              QStringLiteral("4"));
    EXPECT_FALSE(runs(*admin, QStringLiteral("delete from 操作记录 where 序号 = 2"), &error));
    EXPECT_EQ(runTool({QStringLiteral("check"), db.path()}).exitCode, 0);

    // Only the owner can remove entries; check then names them, in the middle and at the end.
    db.exec(QStringLiteral("delete from 操作记录 where 序号 in (2, 4)"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("操作记录第 2 条不见了(共 1 条)")))
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("操作记录第 4 条不见了(共 1 条)")))
        << check.out.toStdString();
}

// Where the server checks the passwords it logs the wrong ones and the locks itself, as the
// program does on a file, and the login window's login (not each connection's after it).
TEST_F(ServerRights, TheServerLogsADesksLoginsWrongPasswordsAndLocksWithoutThePassword)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    const QString entries =
        QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值, 数据库角色 = %1 from 操作记录 "
                       "order by 序号")
            .arg(QLatin1Char('\'') + server.role() + QLatin1Char('\''));
    QStringList expected;
    for (int failures = 1; failures <= 5; ++failures) {
        const std::shared_ptr<Engine> desk = server.desk();
        const UserAccounts::LogIn login = UserAccounts::logIn(*desk, {}, RightsServer::clerk,
                                                              QStringLiteral("猜%1").arg(failures));
        EXPECT_EQ(login.kind, UserAccounts::LogIn::Kind::Wrong);
        EXPECT_EQ(login.failures, failures);
        expected.append(
            QStringLiteral("小王|登录失败|用户|小王|NULL|连续输错 %1 次|1").arg(failures));
    }
    expected.append(QStringLiteral("小王|锁定|用户|小王|NULL|须等待 30 秒|1"));
    EXPECT_EQ(server.db().rows(entries), expected);
    server.db().exec(QStringLiteral("delete from 登录失败"));
    server.logInProgram(RightsServer::clerk, RightsServer::clerkPassword);
    // The data store's own connection logs in with the account's proof: no entry of its own.
    EXPECT_TRUE(ExecuteSQL(QStringLiteral("select count(*) from 学生信息")));
    CloseConn();
    expected.append(QStringLiteral("小王|登录|用户|小王|NULL|角色: 值班员|1"));
    EXPECT_EQ(server.db().rows(entries), expected);
    EXPECT_EQ(server.db().scalar(QStringLiteral("select count(*) from 操作记录 where 新值 like "
                                                "'%猜%' or 记录 like '%猜%'")),
              QStringLiteral("0"));
}

// A server set up before the log had the logins: its desks log in as before, without an
// entry, until the upgrade lets their role log them.
TEST_F(ServerRights, AServerSetUpBeforeTheLogHadLoginsLogsThemOnceUpgraded)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    server.db().backTo(Schema::movesLoggedVersion - 1);
    // The grants as they were then: none of this version's or the registers' after it.
    for (const QString &grant : ServerCode::grantStatements(server.role())) {
        bool later = false;
        for (const char *name : {"tarnwick_logged_in", "报修", "访客登记", "visitor"})
            later = later || grant.contains(QString::fromUtf8(name));
        if (!later)
            server.db().exec(grant);
    }
    const QString logins = QStringLiteral("select 操作 || '|' || 记录 from 操作记录 where 操作 = "
                                          "'登录' order by 序号");
    const auto logIn = [&] {
        const std::shared_ptr<Engine> desk = server.desk();
        return UserAccounts::logIn(*desk, {}, RightsServer::clerk, RightsServer::clerkPassword)
            .kind;
    };
    EXPECT_EQ(logIn(), UserAccounts::LogIn::Kind::Done);
    EXPECT_EQ(server.db().rows(logins), QStringList());

    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), server.db().path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(logIn(), UserAccounts::LogIn::Kind::Done);
    EXPECT_EQ(server.db().rows(logins), QStringList{QStringLiteral("登录|小王")});
}

TEST_F(ServerRights, TheProgramWorksThroughADesksRoleAsAClerkAndAsAnAdministrator)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    DatabaseLocation::setFromCommandLine(server.deskLocation());
    NoticeRecorder notices;
    // A clerk moves a student in and edits a room; the data store's own connection logs in.
    server.logInProgram(RightsServer::clerk, RightsServer::clerkPassword);
    EXPECT_EQ(Session::role(), Session::Role::Clerk);
    EXPECT_TRUE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 18,
                           QString(), QString(), QStringLiteral("2026/12/22")));
    EXPECT_TRUE(EditRoomInfo(roomNo(102), 1, QStringLiteral("男"), false));
    EXPECT_EQ(DelRoomClass(2).kind, Outcome::Kind::Refused);
    // Its own password, through the server, which then takes the new one on a new connection.
    {
        EngineError error;
        const std::shared_ptr<Engine> db = openDatabase(server.deskLocation(), &error);
        ASSERT_TRUE(db) << error.message().toStdString();
        std::optional<UserAccounts::Account> me =
            UserAccounts::find(*db, RightsServer::clerk, &error);
        ASSERT_TRUE(me);
        EXPECT_FALSE(UserAccounts::passwordMatches(*db, *me, QStringLiteral("错的"), &error));
        EXPECT_TRUE(UserAccounts::passwordMatches(*db, *me, RightsServer::clerkPassword, &error));
        EXPECT_TRUE(UserAccounts::setPassword(*db, &*me, QStringLiteral("新口令"), &error))
            << error.message().toStdString();
        EXPECT_EQ(UserAccounts::addAccount(*db, QStringLiteral("新人"), Session::Role::Clerk,
                                           QStringLiteral("x"))
                      .kind,
                  Outcome::Kind::Refused);
    }
    CloseConn();
    EXPECT_TRUE(ExecuteSQL(QStringLiteral("select count(*) from 学生信息")));
    EXPECT_EQ(Rs.field(0).toInt(), 4) << "logged in again with the new password";

    // An administrator deletes a type with its rooms and students, manages users and reads
    // the log.
    server.logInProgram(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(DelRoomClass(2));
    EngineError error;
    const std::shared_ptr<Engine> db = openDatabase(server.deskLocation(), &error);
    ASSERT_TRUE(db) << error.message().toStdString();
    EXPECT_TRUE(UserAccounts::addAccount(*db, QStringLiteral("新人"), Session::Role::Clerk,
                                         QStringLiteral("x")));
    EXPECT_TRUE(UserAccounts::setRole(*db, RightsServer::clerk, Session::Role::Administrator));
    EXPECT_TRUE(UserAccounts::resetPassword(*db, QStringLiteral("新人"), QStringLiteral("y")));
    EXPECT_TRUE(UserAccounts::removeAccount(*db, QStringLiteral("新人")));
    EXPECT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Refuse));
    ASSERT_TRUE(AuditLog::list({}));
    // Each login too, by the program's login, not by every connection that logs in after it.
    EXPECT_EQ(Rs.columnTexts(QStringLiteral("用户")),
              (QStringList{"admin", "admin", "admin", "admin", "admin", "admin", "admin", "admin",
                           "admin", "admin", "小王", "小王", "小王", "小王"}));
    EXPECT_EQ(
        server.db().rows(QStringLiteral("select 操作, 对象, 记录, 原值, 新值 from 操作记录 where "
                                        "对象 in ('用户', '办公室设置') order by 序号")),
        (QStringList{"登录|用户|小王|NULL|角色: 值班员", "修改口令|用户|小王|NULL|NULL",
                     "登录|用户|admin|NULL|角色: 管理员", "添加|用户|新人|NULL|角色: 值班员",
                     "修改|用户|小王|角色: 值班员|角色: 管理员", "修改口令|用户|新人|NULL|NULL",
                     "删除|用户|新人|角色: 值班员|NULL",
                     "修改|办公室设置|入住检查|照常入住,不提醒|不允许入住"}));
    EXPECT_TRUE(notices.texts().contains(QStringLiteral("只有管理员才能删除房间类型。")));
    EXPECT_EQ(notices.notices.size(), 1) << notices.texts().join(u'\n').toStdString();
    CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
}

TEST_F(ServerRights, TheToolWorksAsTheOwnerAndSaysWhyNotThroughADesksRole)
{
    RightsServer server;
    ASSERT_TRUE(server.ready());
    const ToolRun added = runTool({QStringLiteral("useradd"), server.db().path(),
                                   QStringLiteral("值班二"), QStringLiteral("--password-stdin")},
                                  "pw\n");
    EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
    const ToolRun users = runTool({QStringLiteral("users"), server.db().path()});
    EXPECT_TRUE(users.out.contains(QStringLiteral("值班二"))) << users.out.toStdString();
    const ToolRun log =
        runTool({QStringLiteral("log"), server.db().path(), QStringLiteral("--csv")});
    EXPECT_TRUE(log.out.contains(QStringLiteral("值班二"))) << log.out.toStdString();
    EXPECT_EQ(runTool({QStringLiteral("check"), server.db().path()}).exitCode, 0);
    for (const QString &command : {QStringLiteral("check"), QStringLiteral("users"),
                                   QStringLiteral("report"), QStringLiteral("upgrade")}) {
        const ToolRun refused = runTool({command, server.deskLocation()});
        EXPECT_EQ(refused.exitCode, 1) << command.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("要以数据库所有者的身份连接")))
            << command.toStdString() << refused.err.toStdString();
    }
    // Set up once more: nothing changes but that it says so.
    const QString before = server.db().scalar(everything);
    const ToolRun again = runTool({QStringLiteral("server-setup"), server.db().path(),
                                   QStringLiteral("--desk-role"), server.role()});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_TRUE(again.out.contains(QStringLiteral("已有,口令没有改动"))) << again.out.toStdString();
    EXPECT_EQ(server.db().scalar(everything), before);
    // No desk's role may be one that nothing holds back.
    const ToolRun owner =
        runTool({QStringLiteral("server-setup"), server.db().path(), QStringLiteral("--desk-role"),
                 server.db().scalar(QStringLiteral("select current_user"))});
    EXPECT_EQ(owner.exitCode, 1);
    EXPECT_TRUE(owner.err.contains(QStringLiteral("不能作为各台电脑连接用的角色")))
        << owner.err.toStdString();
    const ToolRun onFile = runTool({QStringLiteral("server-setup"), QStringLiteral("/tmp/db.mdb")});
    EXPECT_EQ(onFile.exitCode, 1);
}

// The fees on a server that keeps the rights: a clerk's connection records payments (and
// takes receipt numbers) but sets no term or price, corrects nothing, pays nothing back and
// changes no charge or entry; each entry is logged by the server under the account.
TEST_F(ServerRights, AClerksConnectionMayRecordPaymentsButNotSetPricesCorrectOrRefund)
{
    const QString charge = QStringLiteral(
        "insert into 住宿费用 (学期编号, 住宿编号, 记录编号, 学号, 姓名, 房间编号, 类型编号, "
        "类型名称, 类别, 起始日期, 截止日期, 计费, 金额, 冲正费用, 登记人, 登记时间) select 1, "
        "记录编号, 记录编号, 学号, 姓名, 房间编号, 1, '四人间', '%1', '2026-09-01', '2026-12-31', "
        "'整学期', %2, %3, 'admin', '2026-09-01T00:00:00Z' from 住宿记录 where 学号 = 1");
    const QString entry = QStringLiteral(
        "insert into 住宿费收支 (类别, 住宿编号, 学号, 姓名, 金额, 日期, 收据号, 登记人, 登记时间) "
        "select '%1', 记录编号, 学号, 姓名, %2, '2026-09-02', %3, '小王', 'x' from 住宿记录 where "
        "学号 = 1");
    RightsServer server(
        standardSeed() +
        QStringList{QStringLiteral("insert into 学期 (学期名称, 开始日期, 结束日期) "
                                   "values ('第一学期', '2026-09-01', "
                                   "'2026-12-31')"),
                    QStringLiteral("insert into 住宿费标准 (类型编号, 起始学期, "
                                   "金额) values (1, 1, 120000)")});
    ASSERT_TRUE(server.ready());
    // The term's charge of student 1, once the seed's students have their stays.
    server.db().exec(charge.arg(QStringLiteral("生成")).arg(120000).arg("null"));
    const QString fees = QStringLiteral(
        "select (select count(*) from 学期) || ' ' || (select string_agg(类型编号 || ':' || 金额, "
        "',') from 住宿费标准) || ' ' || (select string_agg(类别 || 金额, ',' order by 费用编号) "
        "from 住宿费用) || ' ' || (select count(*) from 住宿费收支) || ' ' || (select "
        "coalesce(max(下一号), 0) from 收据号)");
    const std::shared_ptr<Engine> clerk =
        server.desk(RightsServer::clerk, RightsServer::clerkPassword);
    ASSERT_TRUE(clerk);
    const QList<Refusal> refused{
        {"add a term",
         QStringLiteral("insert into 学期 (学期名称, 开始日期, 结束日期) values ('暑期', "
                        "'2027-07-01', '2027-08-31')"),
         QStringLiteral("只有管理员才能设置学期和住宿费标准。")},
        {"change a term's days", QStringLiteral("update 学期 set 结束日期 = '2027-01-31'"),
         QStringLiteral("只有管理员才能设置学期和住宿费标准。")},
        {"set a price",
         QStringLiteral("insert into 住宿费标准 (类型编号, 起始学期, 金额) values (2, 1, 1)"),
         QStringLiteral("只有管理员才能设置学期和住宿费标准。")},
        {"rewrite a price", QStringLiteral("update 住宿费标准 set 金额 = 1"),
         QStringLiteral("住宿费标准不能修改")},
        {"correct a charge", charge.arg(QStringLiteral("冲正")).arg(-120000).arg(1),
         QStringLiteral("只有管理员才能冲正住宿费。")},
        {"rewrite a charge", QStringLiteral("update 住宿费用 set 金额 = 0"),
         QStringLiteral("不能修改或删除,请冲正")},
        {"remove a charge", QStringLiteral("delete from 住宿费用"),
         QStringLiteral("不能修改或删除,请冲正")},
        {"pay back", entry.arg(QStringLiteral("退费")).arg(-100).arg("null"),
         QStringLiteral("只有管理员才能退住宿费。")},
        {"reverse a payment", entry.arg(QStringLiteral("冲正")).arg(-100).arg("null"),
         QStringLiteral("只有管理员才能冲正住宿费。")},
        {"give a receipt number back", QStringLiteral("delete from 收据号"), QString()},
    };
    expectRefused(*clerk, refused, server.db(), fees);

    // The program at a clerk's desk: a payment with its receipt, through the server's rights,
    // logged by the server under the clerk's account; a refund is refused before it is tried.
    DatabaseLocation::setFromCommandLine(server.deskLocation());
    NoticeRecorder notices;
    server.logInProgram(RightsServer::clerk, RightsServer::clerkPassword);
    // A clerk generates the term's charges: 2's, 1's charged already, 3's type without a fee.
    const Fallible<Fees::ChargePlan> plan = Fees::planCharges(1);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->lines.size(), 1);
    EXPECT_EQ(plan->lines.first().student, 2);
    ASSERT_TRUE(Fees::chargeTerm(*plan));
    const Fallible<Fees::Receipt> paid =
        Fees::pay({0, 1, Money::fen(50000), {}, Fees::How::Cash, {}});
    ASSERT_TRUE(paid) << paid.outcome.message().toStdString();
    EXPECT_EQ(paid->number, 1);
    EXPECT_EQ(paid->owedAfter, Money::fen(70000));
    EXPECT_TRUE(Fees::refund({0, 1, Money::fen(100), {}, Fees::How::Cash, {}})
                    .outcome.is(Outcome::Kind::Refused));
    // An administrator pays back what 1 paid beyond the charge, once 1 paid more.
    server.logInProgram(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(Fees::pay({0, 1, Money::fen(80000), {}, Fees::How::Transfer, {}}));
    EXPECT_TRUE(Fees::refund({0, 1, Money::fen(10000), {}, Fees::How::Cash, {}}));
    EXPECT_EQ(
        server.db().rows(QStringLiteral("select 用户, 操作, 新值 from 操作记录 where 对象 = "
                                        "'收费' order by 序号")),
        (QStringList{QStringLiteral("小王|添加|类别: 缴费; 学号: 1; 姓名: 张三; 金额: 500.00; "
                                    "日期: %1; 方式: 现金; 收据号: 1; 冲正: ; 说明: ")
                         .arg(paid->date.toString(Qt::ISODate)),
                     QStringLiteral("admin|添加|类别: 缴费; 学号: 1; 姓名: 张三; 金额: 800.00; "
                                    "日期: %1; 方式: 转账; 收据号: 2; 冲正: ; 说明: ")
                         .arg(paid->date.toString(Qt::ISODate)),
                     QStringLiteral("admin|添加|类别: 退费; 学号: 1; 姓名: 张三; 金额: -100.00; "
                                    "日期: %1; 方式: 现金; 收据号: ; 冲正: ; 说明: ")
                         .arg(paid->date.toString(Qt::ISODate))}));
    EXPECT_EQ(server.db().rows(QStringLiteral("select 学号 || ' ' || 应缴 || ' ' || 已缴 from "
                                              "住宿费账户 order by 学号")),
              QStringList({QStringLiteral("1 120000 120000"), QStringLiteral("2 120000 0")}));
    EXPECT_EQ(server.db().scalar(QStringLiteral("select 用户 from 操作记录 where 对象 = '住宿费' "
                                                "order by 序号 desc limit 1")),
              RightsServer::clerk);
    EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("只有管理员才能退住宿费。")});
    CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
    EXPECT_EQ(runTool({QStringLiteral("check"), server.db().path()}).exitCode, 0);
}
