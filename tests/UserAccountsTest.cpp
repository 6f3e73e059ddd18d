// The users who may log in, read and written the one way every window and command uses.

#include "support/EngineTest.h"
#include "support/TestDatabase.h"

#include "data/Connection.h"
#include "data/Password.h"
#include "data/UserAccounts.h"

#include <gtest/gtest.h>

namespace {

class Accounts : public EngineTest
{
};

const QString everyone =
    QStringLiteral("select \"Name\", \"Password\" from \"Users\" order by \"Password\"");

} // namespace

RUN_ON_EACH_ENGINE(Accounts);

TEST_P(Accounts, TheFirstOfAnExactNameIsFoundAndWrittenBackOnlyIfUnchanged)
{
    TestDatabase db({QStringLiteral("insert into \"Users\" values ('admin', 'old'), ('Admin', "
                                    "'x'), ('admin', 'second')")});
    EngineError error;
    const std::shared_ptr<Engine> engine = openDatabase(db.path(), &error);
    ASSERT_NE(engine, nullptr) << error.message().toStdString();

    EXPECT_FALSE(UserAccounts::find(*engine, QStringLiteral("nobody"), &error));
    EXPECT_FALSE(UserAccounts::find(*engine, QStringLiteral("admin "), &error));
    std::optional<UserAccounts::Account> admin =
        UserAccounts::find(*engine, QStringLiteral("admin"), &error);
    ASSERT_TRUE(admin);
    EXPECT_EQ(admin->password, QStringLiteral("old")) << "the first of the name";
    EXPECT_TRUE(UserAccounts::matches(admin, QStringLiteral("old")));
    EXPECT_FALSE(UserAccounts::matches(admin, QStringLiteral("Old")));
    EXPECT_FALSE(UserAccounts::matches(std::nullopt, QStringLiteral("old")));

    // The clear text of an older file becomes its hash once typed.
    ASSERT_TRUE(UserAccounts::hashIfInClear(*engine, &*admin, QStringLiteral("old"), &error))
        << error.message().toStdString();
    EXPECT_TRUE(isPasswordHash(admin->password));
    EXPECT_TRUE(verifyPassword(
        db.scalar(QStringLiteral("select \"Password\" from \"Users\" where \"Password\" like "
                                 "'$argon2id$%'")),
        QStringLiteral("old")));
    EXPECT_EQ(db.rows(everyone).mid(1), (QStringList{"admin|second", "Admin|x"}));

    // Another program changed the row since it was read: nothing is overwritten.
    db.exec(QStringLiteral("update \"Users\" set \"Password\" = 'elsewhere' where \"Password\" "
                           "like '$argon2id$%'"));
    error.clear();
    EXPECT_FALSE(UserAccounts::setPassword(*engine, &*admin, QStringLiteral("mine"), &error));
    EXPECT_TRUE(error.message().contains(QStringLiteral("已被修改")))
        << error.message().toStdString();
    EXPECT_EQ(db.rows(everyone), (QStringList{"admin|elsewhere", "admin|second", "Admin|x"}));
}
