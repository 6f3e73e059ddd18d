#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/base/Session.h"
#include "data/engine/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Engine;

// The users who may log in (the table Users, and the role of each name): the one way in which
// the login, the change of password, user management, the first user of a new database, the
// demo and the tool read and write them. Every change to an account is logged, without its
// password.
namespace UserAccounts {

struct Account
{
    QString name;
    QString password; // as stored: an Argon2id string, or the clear text an older file kept
    Value row;        // where the row is, for writing it back
    Session::Role role = Session::Role::None; // as the database gives the name
};

// Every account, in the order the table keeps them. A database from before roles were kept
// gives every user the administrator's role, as its upgrade will.
bool readAll(Engine &db, QList<Account> *accounts, EngineError *error);
// The first account whose name is exactly the text: the one a login finds.
std::optional<Account> first(const QList<Account> &accounts, const QString &name);
// The same, read afresh; nullopt when there is none or the read failed (error then says why).
std::optional<Account> find(Engine &db, const QString &name, EngineError *error);

// Whether the typed password is the account's; as long for an unknown name as for a known one.
bool matches(const std::optional<Account> &account, const QString &typed);

// A login with a name and a password, on a file or a server. On a server whose rights are the
// server's (the connection is a desk's role, see ServerCode), the server checks the password
// and keeps the wait, and the connection is the account's from then on; otherwise the accounts
// the data control read are checked here, and the wait kept in the database.
struct LogIn
{
    enum class Kind {
        Done,        // account is the one logged in
        Wrong,       // no such name, or not its password: counted
        Wait,        // too many wrong passwords in a row: seconds to wait, nothing checked
        ClockBehind, // the desk's clock is earlier than the last wrong password (a file)
        Failed,      // the database could not be read: error says why
    };
    Kind kind = Kind::Wrong;
    int seconds = 0;
    int failures = 0;    // for Wrong: the name's wrong passwords in a row now
    QString lastFailure; // for ClockBehind
    Account account;
    // What a server takes as the password's proof on this desk's further connections (kept in
    // Session); empty where the server does not check passwords.
    QString serverProof;
    EngineError error;
};
LogIn logIn(Engine &db, const QList<Account> &accounts, const QString &name, const QString &typed);
// Whether the typed password is the account's own, as the change of one's own password asks.
bool passwordMatches(Engine &db, const Account &account, const QString &typed, EngineError *error);

// Names that differ only in spaces or letter case look the same in a list: a new one is
// refused when another differs from it so. The key they share.
QString lookalikeKey(const QString &name);

// Stores the password, as its hash, in the account's row, provided the row still holds what
// was read; false, with why, when it does not (another program changed it meanwhile). The
// account then holds what is stored. Logged; the name's wait after wrong passwords ends.
// Only the account's own user, or one who manages users, may.
bool setPassword(Engine &db, Account *account, const QString &password, EngineError *error);
// A password kept in the clear by an older file is stored as its hash once it has been typed.
bool hashIfInClear(Engine &db, Account *account, const QString &typed, EngineError *error);

// Adds the first account of a new database (an administrator), with a password, or with a
// password's hash made already.
bool add(Engine &db, const QString &name, const QString &password, EngineError *error);
bool addWithHash(Engine &db, const QString &name, const QString &hash, EngineError *error);

// What stands against a new account, as a box or the tool says it (Invalid): a blank name,
// an empty password, or a password typed twice differently.
Outcome checkNewAccount(const QString &name, const QString &password, const QString &repeated);
// The name alone: Invalid when it is blank.
Outcome checkName(const QString &name);
// What a name that another account has is told as (Taken).
Outcome nameTaken(const QString &name);

// What a change of the accounts came to: done, Refused (the session may not manage users, or
// it would leave no administrator), Invalid (a blank name, an empty password), Taken (also by
// a name that differs from another's only in spaces or case), Gone, or Failed (the database
// said no); its text is what the user is told.
// User management (the window and the tool), each change in one transaction of its own with
// its log entry, unless the caller holds one. Refused unless the session may manage users. A
// new name is stored trimmed of its spaces.
Outcome addAccount(Engine &db, const QString &name, Session::Role role, const QString &password);
Outcome removeAccount(Engine &db, const QString &name);
Outcome setRole(Engine &db, const QString &name, Session::Role role);
Outcome resetPassword(Engine &db, const QString &name, const QString &password);

// Stores as its hash every password a file kept in the clear (before a server checks them).
bool hashPasswordsInClear(Engine &db, EngineError *error);
// What check says of the accounts: problems (a name without a known role, no administrator)
// and warnings (several rows of a name, rows moved aside, names that differ only in spaces or
// case).
bool findProblems(Engine &db, QStringList *problems, QStringList *warnings, EngineError *error);

} // namespace UserAccounts
