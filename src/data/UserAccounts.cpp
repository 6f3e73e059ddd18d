/*
 * Reads and writes the rows of the "Users" table. An Account carries the row's locator and the
 * name and password as read; setPassword uses all three to make sure it still writes to the same,
 * unchanged row. At a login the order is find, matches, then hashIfInClear. A failure to hash
 * leaves as an exception from hashPassword, not through error.
 */
#include "UserAccounts.h"

#include "Engine.h"
#include "Password.h"
#include "Recordset.h"

namespace UserAccounts {

bool readAll(Engine &db, QList<Account> *accounts, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select %1, \"Name\", \"Password\" from \"Users\" order by %1")
                        .arg(db.rowLocator()),
                    {}, &rows, error))
        return false;
    // Cleared only after the query succeeded, so a failed read leaves the caller's list as it was.
    accounts->clear();
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        accounts->append({rows.field(1).toString(), rows.field(2).toString(), rows.field(0)});
    return true;
}

std::optional<Account> first(const QList<Account> &accounts, const QString &name)
{
    for (const Account &account : accounts) {
        // Compares exactly, letter case included; among equal names the one first in locator order
        // wins.
        if (account.name == name)
            return account;
    }
    return std::nullopt;
}

std::optional<Account> find(Engine &db, const QString &name, EngineError *error)
{
    QList<Account> accounts;
    // A failed read and an unknown name both give nullopt; only error tells them apart.
    if (!readAll(db, &accounts, error))
        return std::nullopt;
    return first(accounts, name);
}

bool matches(const std::optional<Account> &account, const QString &typed)
{
    if (!account) {
        verifyForUnknownUser(typed);
        return false;
    }
    return verifyPassword(account->password, typed);
}

bool setPassword(Engine &db, Account *account, const QString &password, EngineError *error)
{
    const QString hash = hashPassword(password);
    // Optimistic: written only if the row still holds the name and password that were read.
    if (!db.execute(
            QStringLiteral("update \"Users\" set \"Password\" = ? where %1 = ? and %2 and %3")
                .arg(db.rowLocator(), db.holdsValue(QStringLiteral("\"Name\"")),
                     db.holdsValue(QStringLiteral("\"Password\""))),
            {hash, account->row, account->name, account->password}, nullptr, error))
        return false;
    // No row matched, although the statement ran. error is written without a test for null, so
    // callers must pass one.
    if (db.changes() == 0) {
        *error = EngineError(
            12, QStringLiteral("用户 %1 的记录在读出之后已被修改或删除。").arg(account->name));
        return false;
    }
    // Keeps the account in step with the table; a second setPassword on it would otherwise find no
    // row.
    account->password = hash;
    return true;
}

bool hashIfInClear(Engine &db, Account *account, const QString &typed, EngineError *error)
{
    // A value already hashed returns true without touching the database. Otherwise typed becomes
    // the stored password, so it must have passed matches first.
    return isPasswordHash(account->password) || setPassword(db, account, typed, error);
}

bool add(Engine &db, const QString &name, const QString &password, EngineError *error)
{
    return addWithHash(db, name, hashPassword(password), error);
}

// Stores hash as given, so the caller must pass a finished hash and not a password.
bool addWithHash(Engine &db, const QString &name, const QString &hash, EngineError *error)
{
    return db.execute(
        QStringLiteral("insert into \"Users\" (\"Name\", \"Password\") values (?, ?)"),
        {name, hash}, nullptr, error);
}

} // namespace UserAccounts
