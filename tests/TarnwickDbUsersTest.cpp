// tarnwick-db users, useradd, userdel, passwd and log: the accounts' rules from the command
// line, on a file and on a server, and the log of what was done.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/schema/Schema.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <pwd.h>
#include <unistd.h>

namespace {

// Adds nothing to EngineTest; the tests of this group need a fixture type of their own to be run
// once for each engine under their own name.
class ToolAccounts : public EngineTest
{
};

// What the accounts' commands may write.
QStringList accounts(const TestDatabase &db)
{
    // The three tables are joined into one list, each in a fixed order, so that two calls can be
    // compared with a single ==. Passwords are included, so a changed hash shows as well as a
    // changed role or a new log entry.
    return db.rows(QStringLiteral("select \"Name\", \"Password\" from \"Users\" order by 1")) +
           db.rows(QStringLiteral("select * from 用户角色 order by 1")) +
           db.rows(QStringLiteral("select * from 操作记录 order by 1"));
}

QString systemAccount()
{
    // getpwuid() returns null when the user id has no entry, and its result lies in storage that a
    // later call may overwrite, so the name is copied out at once.
    const passwd *account = ::getpwuid(::getuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

} // namespace

RUN_ON_EACH_ENGINE(ToolAccounts);

TEST_P(ToolAccounts, UsersAreAddedAndRemovedByTheRulesAndARefusalWritesNothing)
{
    TestDatabase db(standardSeed());
    const QString at = db.path();
    // No role is given here, and the answer names 值班员, the role that a new user gets by default.
    const ToolRun added = runTool(
        {QStringLiteral("useradd"), at, QStringLiteral("小王"), QStringLiteral("--password-stdin")},
        "pw\n");
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    EXPECT_TRUE(added.out.contains(QStringLiteral("已添加用户 小王(值班员)。")));
    // The second administrator is needed further down, where admin can be deleted only because
    // boss is still there.
    ASSERT_EQ(
        runTool({QStringLiteral("useradd"), at, QStringLiteral("boss"), QStringLiteral("--role"),
                 QStringLiteral("admin"), QStringLiteral("--password-stdin")},
                "boss pw\n")
            .exitCode,
        0);

    // Taken after the two successful additions, so that from here on any difference comes from a
    // refused command.
    const QStringList before = accounts(db);
    // Status 1 is a rule of the accounts, status 2 a wrong command line. The case with the role
    // root has neither input nor --password-stdin, yet must complain about the role, so the role
    // is looked at before a password is. A name of two spaces counts as empty.
    const struct
    {
        QStringList args;
        QByteArray input;
        int status;
        QString said;
    } refused[] = {
        {{QStringLiteral("useradd"), at, QStringLiteral("小王"),
          QStringLiteral("--password-stdin")},
         "x\n",
         1,
         QStringLiteral("已有用户[小王],请换一个用户名!")},
        {{QStringLiteral("useradd"), at, QStringLiteral("小李"),
          QStringLiteral("--password-stdin")},
         "\n",
         1,
         QStringLiteral("口令不能为空。")},
        {{QStringLiteral("useradd"), at, QStringLiteral("  "), QStringLiteral("--password-stdin")},
         "x\n",
         1,
         QStringLiteral("用户名不能为空!")},
        {{QStringLiteral("useradd"), at, QStringLiteral("小李"), QStringLiteral("--role"),
          QStringLiteral("root")},
         {},
         2,
         QStringLiteral("不认识的角色: root(应为 admin 或 clerk)")},
        {{QStringLiteral("userdel"), at, QStringLiteral("nobody")},
         {},
         1,
         QStringLiteral("没有用户[nobody]!")},
        {{QStringLiteral("passwd"), at, QStringLiteral("小王"), QStringLiteral("--password-stdin")},
         "\n",
         1,
         QStringLiteral("口令不能为空。")},
    };
    for (const auto &c : refused) {
        const ToolRun run = runTool(c.args, c.input);
        EXPECT_EQ(run.exitCode, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.said))
            << c.args.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    // This covers the log too: an attempt that was refused leaves no entry.
    EXPECT_EQ(accounts(db), before);

    // The order matters. Deleting admin leaves boss as the one administrator, and deleting boss
    // then fails, although 小王 remains, because a 值班员 does not count.
    ASSERT_EQ(runTool({QStringLiteral("userdel"), at, QStringLiteral("admin")}).exitCode, 0);
    const ToolRun last = runTool({QStringLiteral("userdel"), at, QStringLiteral("boss")});
    EXPECT_EQ(last.exitCode, 1);
    EXPECT_TRUE(
        last.err.contains(QStringLiteral("用户[boss]是最后一个管理员,不能删除,也不能改为值班员!")));
    const ToolRun users = runTool({QStringLiteral("users"), at});
    ASSERT_EQ(users.exitCode, 0);
    // Both names are followed by three spaces: two Chinese characters take four columns, just as
    // "boss" does, so the padding goes by width and not by the number of characters.
    EXPECT_TRUE(users.out.contains(QStringLiteral("  小王   值班员\n  boss   管理员")))
        << users.out.toStdString();
    // Roles are listed in Chinese, so "admin" could appear here only as the name of the deleted
    // user.
    EXPECT_FALSE(users.out.contains(QStringLiteral("admin")));
}

TEST_P(ToolAccounts, TheLogTellsWhoDidWhatFilteredByUserAndDays)
{
    TestDatabase db(standardSeed());
    const QString at = db.path();
    ASSERT_EQ(runTool({QStringLiteral("useradd"), at, QStringLiteral("小王"),
                       QStringLiteral("--password-stdin")},
                      "pw\n")
                  .exitCode,
              0);
    ASSERT_EQ(runTool({QStringLiteral("passwd"), at, QStringLiteral("小王"),
                       QStringLiteral("--password-stdin")},
                      "pw2\n")
                  .exitCode,
              0);
    // Written directly, as the tool cannot make an entry with a past date. It gives the date
    // filters something to separate.
    db.exec(QStringLiteral("insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值, 新值) "
                           "values ('2020-01-01T08:00:00Z', 'admin', '删除', '学生', '7', "
                           "'=cmd|x', NULL)"));

    const QString me = systemAccount();
    const ToolRun csv = runTool({QStringLiteral("log"), at, QStringLiteral("--csv")});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // One header and three entries: the addition, the password change and the row inserted by
    // hand.
    ASSERT_EQ(lines.size(), 4) << csv.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("时间,用户,操作,对象,记录,原值,新值"));
    // Newest first, as the database wrote them; for scripts, as report --csv, every text as it
    // is stored.
    EXPECT_EQ(lines.at(1), QStringLiteral("2020-01-01T08:00:00Z,admin,删除,学生,7,=cmd|x,"));
    // Just the end of the line is compared, because it starts with the time of the run. Both value
    // cells are empty: the log records that a password changed, not what it was.
    EXPECT_TRUE(lines.at(2).endsWith(me + QStringLiteral(",修改口令,用户,小王,,")))
        << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(me + QStringLiteral(",添加,用户,小王,,角色: 值班员")));
    EXPECT_FALSE(csv.out.contains(QStringLiteral("pw")));

    // The entry of 2020 fails both conditions, by its user and by its date.
    const ToolRun mine = runTool({QStringLiteral("log"), at, QStringLiteral("--user"), me,
                                  QStringLiteral("--from"), QStringLiteral("2021-01-01")});
    ASSERT_EQ(mine.exitCode, 0);
    EXPECT_TRUE(mine.out.contains(QStringLiteral("修改口令"))) << mine.out.toStdString();
    EXPECT_FALSE(mine.out.contains(QStringLiteral("删除")));
    // Slashes and single digits are accepted in a date; 2020/1/2 takes in the entry of the day
    // before.
    const ToolRun old =
        runTool({QStringLiteral("log"), at, QStringLiteral("--to"), QStringLiteral("2020/1/2")});
    EXPECT_EQ(old.out.count(QStringLiteral("\n")), 4)
        << old.out.toStdString(); // title, header, rule, row
    EXPECT_TRUE(old.out.contains(QStringLiteral("删除")));
    const ToolRun none =
        runTool({QStringLiteral("log"), at, QStringLiteral("--user"), QStringLiteral("nobody")});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(none.out.contains(QStringLiteral("(无)")));

    // The form is right but February has no 30th, so the date must be checked against the
    // calendar. The message has to come first in the output.
    const ToolRun wrong = runTool(
        {QStringLiteral("log"), at, QStringLiteral("--from"), QStringLiteral("2026-02-30")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("[2026-02-30]不是有效的日期!\n")))
        << wrong.err.toStdString();
    // Worded as history words it.
    const ToolRun history = runTool(
        {QStringLiteral("history"), at, QStringLiteral("--from"), QStringLiteral("2026-02-30")});
    EXPECT_EQ(history.exitCode, 2);
    // section(…, 0, 0) keeps the first line alone; what follows it may differ between the two
    // commands.
    EXPECT_EQ(history.err.section(QLatin1Char('\n'), 0, 0),
              wrong.err.section(QLatin1Char('\n'), 0, 0));
    const ToolRun backwards =
        runTool({QStringLiteral("log"), at, QStringLiteral("--from"), QStringLiteral("2026-03-02"),
                 QStringLiteral("--to"), QStringLiteral("2026-03-01")});
    EXPECT_EQ(backwards.exitCode, 2);
    EXPECT_TRUE(backwards.err.contains(QStringLiteral("早于开始日期")))
        << backwards.err.toStdString();
}

TEST(TarnwickDbUsers, AFileFromBeforeAccountsIsListedAsItsUpgradeWouldMakeItAndNotWritten)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/demo-made-by-1.0.mdb"), file));
    // The copy is made writable so that unchanged bytes at the end are the tool's doing and not
    // that of the file's permissions.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QByteArray bytes = fileBytes(file);
    const ToolRun users = runTool({QStringLiteral("users"), file});
    ASSERT_EQ(users.exitCode, 0) << users.err.toStdString();
    // The user is shown as administrator, with the role that the upgrade would give, while the log
    // is simply empty.
    EXPECT_TRUE(users.out.contains(QStringLiteral("管理员"))) << users.out.toStdString();
    EXPECT_FALSE(users.out.contains(QStringLiteral("值班员")));
    const ToolRun log = runTool({QStringLiteral("log"), file});
    EXPECT_EQ(log.exitCode, 0) << log.err.toStdString();
    EXPECT_TRUE(log.out.contains(QStringLiteral("(无)")));
    EXPECT_EQ(fileBytes(file), bytes);
}

TEST(TarnwickDbUsers, CheckNamesAUserWithoutARoleAndADatabaseWithoutAnAdministrator)
{
    TestDatabase db(standardSeed());
    // An unknown role leaves admin with no valid one and the database without an administrator, so
    // one change brings out both findings.
    db.exec(QStringLiteral("update 用户角色 set 角色 = 'root'"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("用户 admin 没有管理员或值班员的角色")))
        << check.out.toStdString();
    EXPECT_TRUE(check.out.contains(QStringLiteral("没有管理员")));
    // The tool, an administrator of the database, can put it right.
    ASSERT_EQ(runTool({QStringLiteral("useradd"), db.path(), QStringLiteral("boss"),
                       QStringLiteral("--role"), QStringLiteral("admin"),
                       QStringLiteral("--password-stdin")},
                      "pw\n")
                  .exitCode,
              0);
    // The colon matters: admin still has the role root, so the message about 管理员或值班员 remains and
    // would match the shorter text.
    EXPECT_FALSE(
        runTool({QStringLiteral("check"), db.path()}).out.contains(QStringLiteral("没有管理员:")));
}

// A copy onto a server carries the log over, and the server numbers the next entries after it.
TEST(TarnwickDbUsers, ACopiedLogGoesOnOnTheServer)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase file(standardSeed());
    ASSERT_EQ(runTool({QStringLiteral("useradd"), file.path(), QStringLiteral("小王"),
                       QStringLiteral("--password-stdin")},
                      "pw\n")
                  .exitCode,
              0);
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server;
    TestDatabase::useEngine(TestEngine::Sqlite);
    // The copy makes its own tables and refuses a server that already has them.
    server.dropTables();
    const ToolRun copy = runTool({QStringLiteral("copy"), file.path(), server.path()});
    ASSERT_EQ(copy.exitCode, 0) << copy.err.toStdString();
    ASSERT_EQ(runTool({QStringLiteral("userdel"), server.path(), QStringLiteral("小王")}).exitCode,
              0);
    // Entry 1 came with the copy and entry 2 was written on the server. If the server's own
    // numbering did not continue after the copied rows, the new entry could not get the number 2.
    EXPECT_EQ(server.rows(QStringLiteral("select 编号, 操作, 记录 from 操作记录 order by 编号")),
              (QStringList{"1|添加|小王", "2|删除|小王"}));
}
