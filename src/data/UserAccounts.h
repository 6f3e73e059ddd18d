#pragma once

#include "EngineError.h"
#include "Value.h"

#include <QList>
#include <QString>

#include <optional>

class Engine;

// The users who may log in (the table Users): the one way in which the login, the change of
// password, the first user of a new database, the demo and the tool read and write them.
namespace UserAccounts {

struct Account
{
    QString name;
    QString password; // as stored: an Argon2id string, or the clear text an older file kept
    Value row;        // where the row is, for writing it back
};

// Every account, in the order the table keeps them.
bool readAll(Engine &db, QList<Account> *accounts, EngineError *error);
// The first account whose name is exactly the text: the one a login finds.
std::optional<Account> first(const QList<Account> &accounts, const QString &name);
// The same, read afresh; nullopt when there is none or the read failed (error then says why).
std::optional<Account> find(Engine &db, const QString &name, EngineError *error);

// Whether the typed password is the account's; as long for an unknown name as for a known one.
bool matches(const std::optional<Account> &account, const QString &typed);

// Stores the password, as its hash, in the account's row, provided the row still holds what
// was read; false, with why, when it does not (another program changed it meanwhile). The
// account then holds what is stored.
bool setPassword(Engine &db, Account *account, const QString &password, EngineError *error);
// A password kept in the clear by an older file is stored as its hash once it has been typed.
bool hashIfInClear(Engine &db, Account *account, const QString &typed, EngineError *error);

// Adds an account with a password, or with a password's hash made already.
bool add(Engine &db, const QString &name, const QString &password, EngineError *error);
bool addWithHash(Engine &db, const QString &name, const QString &hash, EngineError *error);

} // namespace UserAccounts
