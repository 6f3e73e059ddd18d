#include "data/Password.h"

#include <gtest/gtest.h>

TEST(Password, HashesVerifyOnlyTheirOwnPassword)
{
    const QString passwords[] = {QStringLiteral("Secret1"), QStringLiteral("密码123"), QString()};
    for (const QString &password : passwords) {
        const QString hash = hashPassword(password);
        EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
        EXPECT_TRUE(isPasswordHash(hash));
        EXPECT_FALSE(hash.contains(password) && !password.isEmpty());
        EXPECT_TRUE(verifyPassword(hash, password));
        EXPECT_FALSE(verifyPassword(hash, password + QLatin1Char(' ')));
        EXPECT_FALSE(verifyPassword(hash, password.toLower() == password ? password.toUpper()
                                                                         : password.toLower()) &&
                     password.toLower() != password.toUpper());
    }
    EXPECT_NE(hashPassword(QStringLiteral("a")), hashPassword(QStringLiteral("a"))) << "salted";
}

TEST(Password, AClearTextValueFromAnOlderFileIsComparedExactly)
{
    const struct
    {
        QString stored, typed;
        bool accepted;
    } cases[] = {
        {QStringLiteral("admin"), QStringLiteral("admin"), true},
        {QStringLiteral("admin"), QStringLiteral("Admin"), false},
        {QStringLiteral("admin"), QStringLiteral("admin "), false},
        {QString(), QString(), true},
        {QString(), QStringLiteral(" "), false},
        {QStringLiteral("密码123"), QStringLiteral("密码123"), true},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(isPasswordHash(c.stored));
        EXPECT_EQ(verifyPassword(c.stored, c.typed), c.accepted)
            << c.stored.toStdString() << " / " << c.typed.toStdString();
    }
}
