#pragma once

#include "data/base/EngineError.h"
#include "data/engine/Engine.h"

#include <QString>
#include <QStringList>

// What a server database keeps of its own, so that the rules hold for every connection, psql's
// included, and not only for the program's: the functions, triggers and row security of our
// schema, and the grants of the role the office's desks connect as.
//
// - The log of changes is written by triggers, in the transaction of the change, numbered
//   without gaps at its commit, so that check sees an entry that was removed.
// - A desk's role sees and changes nothing until its connection has logged in with an
//   account's password (tarnwick_login, which keeps the wait after wrong passwords by the
//   server's clock); from then on the connection may do what that account's role may do,
//   as the database says it now, and its entries name the account.
// - The tables' owner (the role that made the database, and the tool) works as before.
namespace ServerCode {

// The tables a server keeps beside those of the schema: the log's count, the transactions
// whose entries get their numbers at commit, and the rooms a transaction moves students into
// while the office refuses full rooms.
const QStringList &tables();

// Installs (or puts back) the functions, triggers and row security in the current schema, as
// a database of the version (serverRightsVersion or later) has them, validates the references
// and checks that rows allow, and numbers the log's entries that have no number yet. Inside
// the caller's transaction; for the tables' owner.
bool install(Engine &db, int version, EngineError *error);

// Drops the checks of the dates that install adds: an upgrade that rewrites rows written
// before them (which may not fit them) drops them first and installs after.
bool dropDateChecks(Engine &db, EngineError *error);

// What a trigger or function found in the catalog of a database of the version must be to be
// ours: its definition as Catalog gives it. Empty for a name that is none of ours.
QString triggerDefinition(const QString &table, const QString &name, int version);
QString functionDefinition(const QString &name, int version);
// Every trigger ("name (table)") and function of ours, for a database that must have them.
QStringList triggerNames(int version);
QStringList functionNames(int version);

// On a server: the name of whoever works now, for the entries the server writes (a
// connection that logged in to the server names its account itself). For the transaction
// under way; or, by nameWhoWorks outside one, for the connection until it is named again.
bool nameWhoChanges(Engine &db, EngineError *error);
bool nameWhoWorks(Engine &db, EngineError *error);

// Grants a desk's role what the desks need, and nothing else: it may connect, read the
// version, log in, and do through row security and our triggers what the account logged in
// on its connection may do.
QStringList grantStatements(const QString &role);
// The grants of what a version brought (the fees', the login's entry, the students' notes, the
// registers') for the roles the desks connect as already: the upgrade to it.
bool grantToDesks(Engine &db, int version, EngineError *error);

// Whether the connection must log in to the server with an account before it may read or
// change a row (it is not the tables' owner, and the rights are the server's).
bool mustLogIn(Engine &db, bool *must, EngineError *error);

// Logs the connection in as the account, with the proof of its password (the Argon2id string
// its password gives with its stored salt). What came of it: ok, wrong, or wait (seconds).
struct Login
{
    enum class Kind { Done, Wrong, Wait } kind = Kind::Wrong;
    int seconds = 0;
    QString role; // as stored, for Done
    // For Wrong: the name's wrong passwords in a row now (0 from a server of a version before
    // the log had the logins).
    int failures = 0;
};
bool logIn(Engine &db, const QString &name, const QString &proof, Login *login, EngineError *error);
// After the login window's login through the server: its entry in the log, for the account
// the connection logged in as (a server of a version before the log had logins has none).
bool loggedIn(Engine &db, EngineError *error);
// The stored salt and limits of the account's password ("$argon2id$v=19$m=..,t=..,p=1$SALT$"),
// or those of no account, made up alike for every name nobody has.
bool saltOf(Engine &db, const QString &name, QString *salt, EngineError *error);

} // namespace ServerCode
