// The users who may log in, read and written the one way every window and command uses.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/accounts/LoginThrottle.h"
#include "data/accounts/UserAccounts.h"
#include "data/base/Clock.h"
#include "data/base/Password.h"
#include "data/store/Connection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The tests call UserAccounts and LoginThrottle on an Engine opened on a TestDatabase, and read
// the tables through the database itself to see what was written. An Account is a copy of a row as
// it was read, and writing it back depends on the row still being the same. Rights come from the
// Session, and failed logins are counted in 登录失败 for each name. Several tests run their cases in
// order on one database, so a case can depend on those before it.
class Accounts : public EngineTest
{
};

// Ordered by password because the names repeat. A hash, which starts with $argon2id$, comes before
// the other passwords used here.
const QString everyone =
    QStringLiteral("select \"Name\", \"Password\" from \"Users\" order by \"Password\"");

} // namespace

RUN_ON_EACH_ENGINE(Accounts);

// Names are not unique in this table, so the account found has to be written back to its own row
// and to no other.
TEST_P(Accounts, TheFirstOfAnExactNameIsFoundAndWrittenBackOnlyIfUnchanged)
{
    // Two users named admin and one Admin: the first is to be found, and the others show whether a
    // write touched too much.
    TestDatabase db({QStringLiteral("insert into \"Users\" values ('admin', 'old'), ('Admin', "
                                    "'x'), ('admin', 'second')")});
    EngineError error;
    const std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_NE(engine, nullptr) << error.message().toStdString();

    EXPECT_FALSE(UserAccounts::find(*engine, QStringLiteral("nobody"), &error));
    // A name is looked up exactly as typed, so a trailing space makes it another name.
    EXPECT_FALSE(UserAccounts::find(*engine, QStringLiteral("admin "), &error));
    std::optional<UserAccounts::Account> admin =
        UserAccounts::find(*engine, QStringLiteral("admin"), &error);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->password, QStringLiteral("old")) << "the first of the name";
    EXPECT_TRUE(UserAccounts::matches(admin, QStringLiteral("old")));
    EXPECT_FALSE(UserAccounts::matches(admin, QStringLiteral("Old")));
    // No account matches no password, so what find returns can be passed on without a check.
    EXPECT_FALSE(UserAccounts::matches(std::nullopt, QStringLiteral("old")));

    // The clear text of an older file becomes its hash once typed.
    ASSERT_TRUE(UserAccounts::hashIfInClear(*engine, &*admin, QStringLiteral("old"), &error))
        << error.message().toStdString();
    // The copy in memory takes the hash as well. Without that the next write would compare the row
    // with the old clear text.
    EXPECT_TRUE(isPasswordHash(admin->password));
    EXPECT_TRUE(verifyPassword(
        db.scalar(QStringLiteral("select \"Password\" from \"Users\" where \"Password\" like "
                                 "'$argon2id$%'")),
        QStringLiteral("old")));
    // The hash has a random salt and cannot be compared as text, so mid(1) skips its row. The
    // second admin and Admin keep their clear text.
    EXPECT_EQ(db.rows(everyone).mid(1), (QStringList{"admin|second", "Admin|x"}));

    // Another program changed the row since it was read: nothing is overwritten.
    db.exec(QStringLiteral("update \"Users\" set \"Password\" = 'elsewhere' where \"Password\" "
                           "like '$argon2id$%'"));
    // Cleared so that the message checked below can only come from setPassword.
    error.clear();
    // admin still holds the hash it last saw while the row says elsewhere, and this difference is
    // what stops the write.
    EXPECT_FALSE(UserAccounts::setPassword(*engine, &*admin, QStringLiteral("mine"), &error));
    EXPECT_TRUE(error.message().contains(QStringLiteral("已被修改")))
        << error.message().toStdString();
    EXPECT_EQ(db.rows(everyone), (QStringList{"admin|elsewhere", "admin|second", "Admin|x"}));
}

namespace {

// A left join, so a user without a role would still appear in the list.
const QString accountsAndRoles = QStringLiteral(
    "select u.\"Name\", r.角色 from \"Users\" u left join 用户角色 r on r.用户名 = u.\"Name\" "
    "order by u.\"Name\"");
const QString logged =
    QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值 from 操作记录 order by 编号");

// Opens the database for writing. ASSERT cannot be used in a function that returns a value, so
// callers test the pointer before using it.
std::shared_ptr<Engine> opened(const TestDatabase &db)
{
    EngineError error;
    std::shared_ptr<Engine> engine = openDatabase(db.path(), &error, OpenFor::Writing);
    EXPECT_NE(engine, nullptr) << error.message().toStdString();
    return engine;
}

using Role = Session::Role;
// A blank name and an empty password are input that cannot be used; the last administrator
// is kept by a rule. Their texts tell each apart.
using Kind = Outcome::Kind;

} // namespace

// The cases form one story on one database: a clerk is added, becomes an administrator, and only
// then may the first administrator step down and be removed.
TEST_P(Accounts, UsersAreAddedGivenRolesAndRemovedByTheRulesAndEachChangeIsLogged)
{
    TestDatabase db(standardSeed());
    const std::shared_ptr<Engine> engine = opened(db);
    ASSERT_TRUE(engine);
    Engine &e = *engine;
    // Order matters. While admin is the only administrator, both changes to that account are
    // refused. Once 小王 is one too, the same call to setRole succeeds.
    const struct
    {
        const char *label;
        std::function<Outcome()> run;
        Kind expected;
        QString message;
    } cases[] = {
        {"a clerk", [&] { return UserAccounts::addAccount(e, "小王", Role::Clerk, "pw1"); },
         Kind::Done, QString()},
        {"a taken name", [&] { return UserAccounts::addAccount(e, "小王", Role::Clerk, "x"); },
         Kind::Taken, "已有用户[小王],请换一个用户名!"},
        {"a blank name", [&] { return UserAccounts::addAccount(e, "  ", Role::Clerk, "x"); },
         Kind::Invalid, "用户名不能为空!"},
        {"an empty password", [&] { return UserAccounts::addAccount(e, "小李", Role::Clerk, ""); },
         Kind::Invalid, "口令不能为空!"},
        {"the last administrator made a clerk",
         [&] { return UserAccounts::setRole(e, "admin", Role::Clerk); }, Kind::Refused,
         "用户[admin]是最后一个管理员,不能删除,也不能改为值班员!"},
        {"the last administrator removed", [&] { return UserAccounts::removeAccount(e, "admin"); },
         Kind::Refused, "用户[admin]是最后一个管理员,不能删除,也不能改为值班员!"},
        {"nobody's role", [&] { return UserAccounts::setRole(e, "nobody", Role::Clerk); },
         Kind::Gone, "没有用户[nobody]!"},
        {"nobody removed", [&] { return UserAccounts::removeAccount(e, "nobody"); }, Kind::Gone,
         "没有用户[nobody]!"},
        {"a clerk made an administrator",
         [&] { return UserAccounts::setRole(e, "小王", Role::Administrator); }, Kind::Done,
         QString()},
        {"now the first may become a clerk",
         [&] { return UserAccounts::setRole(e, "admin", Role::Clerk); }, Kind::Done, QString()},
        {"the same role again", [&] { return UserAccounts::setRole(e, "admin", Role::Clerk); },
         Kind::Done, QString()},
        {"an empty new password", [&] { return UserAccounts::resetPassword(e, "admin", ""); },
         Kind::Invalid, "口令不能为空!"},
        {"a new password", [&] { return UserAccounts::resetPassword(e, "admin", "secret"); },
         Kind::Done, QString()},
        {"a clerk removed", [&] { return UserAccounts::removeAccount(e, "admin"); }, Kind::Done,
         QString()},
    };
    for (const auto &c : cases) {
        const Outcome outcome = c.run();
        EXPECT_EQ(outcome.kind, c.expected) << c.label;
        // A case that is done must have an empty text, so a stray message fails as well.
        EXPECT_EQ(outcome.text, c.message) << c.label;
    }
    EXPECT_EQ(db.rows(accountsAndRoles), QStringList{QStringLiteral("小王|管理员")});
    EngineError error;
    // Changing the role twice over must leave the password alone: pw1 is still the one given when
    // 小王 was added.
    EXPECT_TRUE(UserAccounts::matches(UserAccounts::find(e, "小王", &error), "pw1"));
    // Six cases end as Done but five entries are logged, because giving admin the role it already
    // has changes nothing. The user stays admin to the end, since the session is not touched by
    // changes to the account.
    EXPECT_EQ(db.rows(logged), (QStringList{"admin|添加|用户|小王|NULL|角色: 值班员",
                                            "admin|修改|用户|小王|角色: 值班员|角色: 管理员",
                                            "admin|修改|用户|admin|角色: 管理员|角色: 值班员",
                                            "admin|修改口令|用户|admin|NULL|NULL",
                                            "admin|删除|用户|admin|角色: 值班员|NULL"}));
    // Neither a password nor its hash is ever in the log.
    const QString everything = db.rows(QStringLiteral("select * from 操作记录")).join(u'\n');
    EXPECT_FALSE(everything.contains(QStringLiteral("pw1")));
    EXPECT_FALSE(everything.contains(QStringLiteral("secret")));
    EXPECT_FALSE(everything.contains(QStringLiteral("argon2")));
}

// The session's role decides: every change to the accounts is refused, except that a clerk may set
// the password of the account logged in.
TEST_P(Accounts, AClerkManagesNoUserButChangesOwnPassword)
{
    TestDatabase db(standardSeed());
    const std::shared_ptr<Engine> engine = opened(db);
    ASSERT_TRUE(engine);
    // Added while the session is still an administrator's. The switch to the clerk comes after.
    ASSERT_TRUE(UserAccounts::addAccount(*engine, "小王", Role::Clerk, "pw1"));
    const QStringList before = db.rows(accountsAndRoles);
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Role::Clerk);
    // All four calls are made while the list is built, before the first outcome is checked.
    for (const Outcome &outcome :
         {UserAccounts::addAccount(*engine, "小李", Role::Administrator, "x"),
          UserAccounts::setRole(*engine, "小王", Role::Administrator),
          UserAccounts::resetPassword(*engine, "admin", "x"),
          UserAccounts::removeAccount(*engine, "admin")}) {
        EXPECT_EQ(outcome.kind, Kind::Refused);
        EXPECT_EQ(outcome.text, QStringLiteral("只有管理员才能管理用户。"));
    }
    // One comparison covers all four calls: no user added or removed and no role changed.
    EXPECT_EQ(db.rows(accountsAndRoles), before);

    EngineError error;
    std::optional<UserAccounts::Account> admin = UserAccounts::find(*engine, "admin", &error);
    ASSERT_TRUE(admin);
    // The same function serves both accounts. It refuses this one because it is not the session
    // user's, and accepts the clerk's own below.
    EXPECT_FALSE(UserAccounts::setPassword(*engine, &*admin, "x", &error));
    EXPECT_EQ(error.message(), QStringLiteral("只有管理员才能管理用户。"));
    std::optional<UserAccounts::Account> own = UserAccounts::find(*engine, "小王", &error);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->role, Role::Clerk);
    ASSERT_TRUE(UserAccounts::setPassword(*engine, &*own, "pw2", &error))
        << error.message().toStdString();
    EXPECT_TRUE(UserAccounts::matches(UserAccounts::find(*engine, "小王", &error), "pw2"));
    // The newest entry must name the clerk, not an administrator, as the one who changed the
    // password.
    EXPECT_EQ(db.scalar(QStringLiteral("select 用户 || ' ' || 操作 from 操作记录 order by 编号 "
                                       "desc limit 1")),
              QStringLiteral("小王 修改口令"));
}

TEST(LoginWait, FiveWrongPasswordsInARowWaitThirtySecondsThenTwiceAsLongEachTime)
{
    // The index is the number of failures. Up to four cost nothing, the fifth costs 30 seconds,
    // and each further one doubles it: 60, 120, 240, 480. The tenth would make 960 and is held at
    // 900.
    const int waits[] = {0, 0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900, 900};
    for (int failures = 0; failures < int(std::size(waits)); ++failures)
        EXPECT_EQ(LoginThrottle::waitAfter(failures), waits[failures]) << failures;
    // Doubling this many times would overflow an int, so the limit has to hold for large counts
    // too.
    EXPECT_EQ(LoginThrottle::waitAfter(10000), 900);
}

// The wait runs by the data library's clock: the desk's time as a test sets it. A server
// counts it by its own clock, which no desk sets (ServerRights).
TEST_P(Accounts, TheWaitAfterWrongPasswordsRunsByTheClock)
{
    if (onServer())
        GTEST_SKIP() << "a server keeps the wait by its own clock";
    TestDatabase db(standardSeed());
    const std::shared_ptr<Engine> desk = opened(db);
    ASSERT_TRUE(desk);
    // A fixed moment in UTC, so the test depends neither on today's date nor on the local time
    // zone.
    const QDateTime failedAt(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    EngineError error;
    {
        // The clock is set for as long as this object lives. The inner block ends that before the
        // cases below set their own times.
        const Clock::SetFor then(failedAt);
        for (int i = 0; i < LoginThrottle::triesBeforeWaiting; ++i)
            ASSERT_TRUE(LoginThrottle::failed(*desk, "admin", &error));
    }
    const struct
    {
        int later; // seconds after the fifth wrong password
        // What is left of 30 seconds: 10 seconds later it is 20, 29 seconds later 1, and from 30
        // on it is 0, not a negative number.
        int wait;
    } cases[] = {{0, 30}, {10, 20}, {29, 1}, {30, 0}, {3600, 0}};
    for (const auto &c : cases) {
        // Each case counts from the same failure. Asking for the wait does not restart it.
        const Clock::SetFor now(failedAt.addSecs(c.later));
        int seconds = -1;
        ASSERT_TRUE(LoginThrottle::secondsToWait(*desk, "admin", &seconds, &error));
        // The clock runs on while the test does: a second at most.
        EXPECT_GE(seconds, c.wait - 1) << c.later;
        EXPECT_LE(seconds, c.wait) << c.later;
    }
}

// The count lives in the database and not in a connection, so changing desks does not give a user
// more tries.
TEST_P(Accounts, WrongPasswordsAreCountedForEveryDeskInTheDatabase)
{
    TestDatabase db(standardSeed());
    // Two desks: two connections of their own.
    const std::shared_ptr<Engine> one = opened(db), other = opened(db);
    ASSERT_TRUE(one && other);
    EngineError error;
    int seconds = -1;
    // The four failures alternate between the connections, two on each, and still add up to one
    // count.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(LoginThrottle::failed(i % 2 ? *one : *other, "admin", &error))
            << error.message().toStdString();
    ASSERT_TRUE(LoginThrottle::secondsToWait(*one, "admin", &seconds, &error));
    // Four failures are one short of the limit, so there is no wait yet.
    EXPECT_EQ(seconds, 0);
    ASSERT_TRUE(LoginThrottle::failed(*one, "admin", &error));
    // The fifth failure was recorded on one desk and is asked about on the other. A second may
    // pass in between, hence 29 or 30.
    ASSERT_TRUE(LoginThrottle::secondsToWait(*other, "admin", &seconds, &error));
    EXPECT_GE(seconds, 29);
    EXPECT_LE(seconds, 30);
    // Another name, even one nobody has, keeps its own count.
    ASSERT_TRUE(LoginThrottle::failed(*one, "nobody", &error));
    ASSERT_TRUE(LoginThrottle::secondsToWait(*other, "nobody", &seconds, &error));
    EXPECT_EQ(seconds, 0);
    // With a trailing space it is a different name with no failures, although admin is waiting at
    // this moment.
    ASSERT_TRUE(LoginThrottle::secondsToWait(*other, "admin ", &seconds, &error));
    EXPECT_EQ(seconds, 0);

    // Once the wait is over the next try may come; a sixth wrong one waits twice as long.
    db.exec(QStringLiteral("update 登录失败 set 最后失败 = '2020-01-01T00:00:00Z'"));
    ASSERT_TRUE(LoginThrottle::secondsToWait(*other, "admin", &seconds, &error));
    // The failures are still counted, but the last one is years ago, so the wait of 30 seconds is
    // long over.
    EXPECT_EQ(seconds, 0);
    ASSERT_TRUE(LoginThrottle::failed(*other, "admin", &error));
    ASSERT_TRUE(LoginThrottle::secondsToWait(*one, "admin", &seconds, &error));
    // The sixth failure adds to the five from before, which passing time did not clear: the wait
    // is 60 seconds, less the second that may have gone by.
    EXPECT_GE(seconds, 59);
    // A clock far ahead on the desk that failed makes no longer wait than the rule says.
    db.exec(QStringLiteral("update 登录失败 set 最后失败 = '2999-01-01T00:00:00Z'"));
    ASSERT_TRUE(LoginThrottle::secondsToWait(*one, "admin", &seconds, &error));
    // Six failures cost 60 seconds. The time left until 2999 would be centuries, so the result is
    // held at the rule's own figure.
    EXPECT_EQ(seconds, 60);

    // A new password, or a login, starts the count again.
    ASSERT_TRUE(UserAccounts::resetPassword(*one, "admin", "new"));
    ASSERT_TRUE(LoginThrottle::secondsToWait(*other, "admin", &seconds, &error));
    EXPECT_EQ(seconds, 0);
    // nobody's is the last row left. That the table is now empty shows that the new password
    // removed admin's row and did not merely set it to zero.
    ASSERT_TRUE(LoginThrottle::forget(*other, "nobody", &error));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 登录失败")), QStringLiteral("0"));
}

// Names that look the same in a list are refused when added, whichever way they differ.
TEST_P(Accounts, ANewNameIsTrimmedAndOneThatDiffersOnlyInSpacesOrCaseIsRefused)
{
    TestDatabase db(standardSeed());
    const std::shared_ptr<Engine> engine = opened(db);
    ASSERT_TRUE(engine);
    const Outcome added = UserAccounts::addAccount(*engine, " 小李 ", Role::Clerk, "x");
    EXPECT_EQ(added.kind, Kind::Done);
    // What is stored is the name without the spaces around it, not the text as typed.
    EXPECT_EQ(db.scalar(QStringLiteral("select \"Name\" from \"Users\" where \"Name\" <> 'admin'")),
              QStringLiteral("小李"));
    const QStringList before = db.rows(accountsAndRoles);
    EXPECT_EQ(before, (QStringList{"admin|管理员", "小李|值班员"}));
    // Spaces at the ends are cut first, so "admin " and " admin" are simply taken. The other names
    // differ inside or in case, and their message shows both the existing name and the one typed.
    const struct
    {
        const char *name;
        Kind kind;
        QString message;
    } cases[] = {
        {"admin ", Kind::Taken, "已有用户[admin],请换一个用户名!"},
        {" admin", Kind::Taken, "已有用户[admin],请换一个用户名!"},
        {"Admin", Kind::Taken, "已有用户[admin],与[Admin]只差空格或大小写,请换一个用户名!"},
        {"ad min", Kind::Taken, "已有用户[admin],与[ad min]只差空格或大小写,请换一个用户名!"},
        {"小 李", Kind::Taken, "已有用户[小李],与[小 李]只差空格或大小写,请换一个用户名!"},
    };
    for (const auto &c : cases) {
        const Outcome outcome =
            UserAccounts::addAccount(*engine, QString::fromUtf8(c.name), Role::Clerk, "y");
        EXPECT_EQ(outcome.kind, c.kind) << c.name;
        EXPECT_EQ(outcome.message(), c.message) << c.name;
    }
    // None of the refused names left a user or a role behind.
    EXPECT_EQ(db.rows(accountsAndRoles), before);
}

// The rule for new names does not lock out users who were there before it: each logs in with the
// exact name, and the check only points them out.
TEST_P(Accounts, NamesKeptAlreadyThatLookAlikeStillLogInAsTypedAndCheckNamesThem)
{
    // Written straight into the tables, because addAccount would refuse the second name.
    TestDatabase db(
        {QStringLiteral("insert into \"Users\" values ('admin', '%1'), ('Admin ', '%2')")
             .arg(hashPassword(QStringLiteral("a")), hashPassword(QStringLiteral("b"))),
         QStringLiteral("insert into 用户角色 values ('admin', '管理员'), ('Admin ', "
                        "'管理员')")});
    const std::shared_ptr<Engine> engine = opened(db);
    ASSERT_TRUE(engine);
    EngineError error;
    QList<UserAccounts::Account> accounts;
    ASSERT_TRUE(UserAccounts::readAll(*engine, &accounts, &error));
    for (const auto &[name, password] : {std::pair{"admin", "a"}, std::pair{"Admin ", "b"}}) {
        const UserAccounts::LogIn login = UserAccounts::logIn(*engine, accounts, name, password);
        EXPECT_EQ(login.kind, UserAccounts::LogIn::Kind::Done) << name;
        EXPECT_EQ(login.account.name, QString::fromUtf8(name));
    }
    // "Admin" without the space is neither of the two, and the right password for "Admin " does
    // not help.
    EXPECT_EQ(UserAccounts::logIn(*engine, accounts, "Admin", "b").kind,
              UserAccounts::LogIn::Kind::Wrong);
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    // Names that look alike are a note and not an error, so the check still succeeds.
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_TRUE(check.out.contains(
        QStringLiteral("注意: 用户名 [admin]、[Admin ] 只差空格或大小写,在列表中看起来一样")))
        << check.out.toStdString();
}

// The last failure is placed in the future to see which clock each engine goes by. The right
// password is given throughout, so only the wait can keep the user out.
TEST_P(Accounts, TheWaitIsCountedByTheDatabasesClockOrOnAFileRefusesADeskClockBehindIt)
{
    // The last wrong password of five, at a time ahead of this desk's clock.
    TestDatabase db(standardSeed() +
                    QStringList{QStringLiteral("insert into 登录失败 values ('admin', 5, "
                                               "'2999-01-01T00:00:00Z')")});
    const std::shared_ptr<Engine> engine = opened(db);
    ASSERT_TRUE(engine);
    EngineError error;
    QList<UserAccounts::Account> accounts;
    ASSERT_TRUE(UserAccounts::readAll(*engine, &accounts, &error));
    const UserAccounts::LogIn login = UserAccounts::logIn(*engine, accounts, "admin", "admin");
    // A server's clock runs on: the wait is the rule's. A file cannot tell how long ago that
    // was, and lets nobody in until the desk's clock is right.
    EXPECT_EQ(login.kind, onServer() ? UserAccounts::LogIn::Kind::Wait
                                     : UserAccounts::LogIn::Kind::ClockBehind);
    // Both answers carry the full wait for five failures, 30 seconds, and not the time until 2999.
    EXPECT_EQ(login.seconds, 30);
    // Neither the try nor a wrong password moves the count or its time back.
    ASSERT_TRUE(LoginThrottle::failed(*engine, "admin", &error));
    // The new failure raises the count from 5 to 6 but keeps the later of the two times. Writing
    // the desk's own earlier time would let a clock set back shorten the wait.
    EXPECT_EQ(db.scalar(QStringLiteral("select 次数 || ' ' || 最后失败 from 登录失败")),
              QStringLiteral("6 2999-01-01T00:00:00Z"));
    // Once the time is one the clock has passed, the wait runs from it, and the right
    // password ends it.
    db.exec(QStringLiteral("update 登录失败 set 最后失败 = '2020-01-01T00:00:00Z'"));
    EXPECT_EQ(UserAccounts::logIn(*engine, accounts, "admin", "admin").kind,
              UserAccounts::LogIn::Kind::Done);
    // The login that succeeded removed the row, so the next wrong password counts as the first.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 登录失败")), QStringLiteral("0"));
}
