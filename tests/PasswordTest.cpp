/*
 * Checks password hashing and verification without a database. verifyPassword takes either a hash
 * or a clear-text stored value, and isPasswordHash tells which of the two a value is.
 */
#include "data/base/Password.h"

#include <QStringList>

#include <gtest/gtest.h>

TEST(Password, HashesVerifyOnlyTheirOwnPassword)
{
    // The near misses differ by letter case, a space at either end, a missing character or a
    // variant character. The empty password is hashed like the others and must not match a single
    // space.
    const struct
    {
        QString password;
        QStringList others; // each close to it, none of them it
    } cases[] = {
        {QStringLiteral("Secret1"),
         {QStringLiteral("secret1"), QStringLiteral("Secret1 "), QStringLiteral("Secret"),
          QString()}},
        {QStringLiteral("密码123"),
         {QStringLiteral("密碼123"), QStringLiteral("密码12"), QStringLiteral(" 密码123")}},
        {QString(), {QStringLiteral(" "), QStringLiteral("a")}},
    };
    for (const auto &c : cases) {
        const QString hash = hashPassword(c.password);
        EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
        EXPECT_TRUE(isPasswordHash(hash));
        // Every string contains the empty one, so this check would fail for the empty password.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(hash.contains(c.password)) << hash.toStdString();
        }
        EXPECT_TRUE(verifyPassword(hash, c.password)) << c.password.toStdString();
        for (const QString &other : c.others)
            EXPECT_FALSE(verifyPassword(hash, other))
                << c.password.toStdString() << " / " << other.toStdString();
    }
    // Equal passwords give different hashes, so hashes cannot be compared with each other; only
    // verifyPassword can decide.
    EXPECT_NE(hashPassword(QStringLiteral("a")), hashPassword(QStringLiteral("a"))) << "salted";
}

TEST(Password, AClearTextValueFromAnOlderFileIsComparedExactly)
{
    // An empty stored value accepts only an empty entry, and nothing is trimmed: "admin " is not
    // "admin".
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
