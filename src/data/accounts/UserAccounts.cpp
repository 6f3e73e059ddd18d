#include "data/accounts/UserAccounts.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/LoginThrottle.h"
#include "data/accounts/Rights.h"
#include "data/base/Password.h"
#include "data/base/Text.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/ProgramDirectory.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"
#include "data/store/DBCtrl.h"

#include <QHash>

#include <functional>

namespace UserAccounts {

namespace {

using Role = Session::Role;
using Kind = Outcome::Kind;

const QString administrator = Session::roleName(Role::Administrator);

QString roleText(Role role)
{
    return AuditLog::roleText(Session::roleName(role));
}

// Whether this connection's rights are the server's: then the server reads and writes the
// passwords, and the accounts come through its functions.
bool serverKeepsAccounts(Engine &db, EngineError *error, bool *keeps)
{
    return ServerCode::mustLogIn(db, keeps, error);
}

// What a change of the accounts came to, and how the user is told.
enum class Why { Done, Refused, BlankName, EmptyPassword, Taken, Gone, LastAdministrator, Failed };

Outcome outcome(Why why, const QString &name, const EngineError &error = EngineError())
{
    switch (why) {
    case Why::Done:
        break;
    case Why::Refused:
        return Outcome::of(Kind::Refused, Rights::whyNot(Rights::Right::ManageUsers));
    case Why::BlankName:
        return Outcome::of(Kind::Invalid, QStringLiteral("用户名不能为空!"));
    case Why::EmptyPassword:
        return Outcome::of(Kind::Invalid, QStringLiteral("口令不能为空!"));
    case Why::Taken:
        return Outcome::of(Kind::Taken, QStringLiteral("已有用户[%1],请换一个用户名!").arg(name));
    case Why::Gone:
        return Outcome::of(Kind::Gone, QStringLiteral("没有用户[%1]!").arg(name));
    case Why::LastAdministrator:
        return Outcome::of(
            Kind::Refused,
            QStringLiteral("用户[%1]是最后一个管理员,不能删除,也不能改为值班员!").arg(name));
    case Why::Failed:
        return Outcome::failed(
            DBCtrl::statementFailedTextFor(programDatabase(Separator::WhenMissing), error), error);
    }
    return Outcome::done();
}

// A new name that another account's differs from only in spaces or letter case.
Outcome lookalike(const QString &name, const QString &other)
{
    return Outcome::of(
        Kind::Taken,
        QStringLiteral("已有用户[%1],与[%2]只差空格或大小写,请换一个用户名!").arg(other, name));
}

// The steps of a change of the accounts, in one transaction of their own unless the caller
// holds one; serializable, since nothing but its check keeps the last administrator.
Outcome changing(Engine &db, const QString &name, const std::function<Outcome()> &steps)
{
    const bool own = !db.inTransaction();
    EngineError error;
    if (own && !(db.execute(db.beginWrite(Engine::Isolation::Serializable), {}, nullptr, &error) &&
                 ServerCode::nameWhoChanges(db, &error))) {
        if (db.inTransaction())
            db.execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
        return outcome(Why::Failed, name, error);
    }
    // The role as the database has it now, inside the change's transaction.
    Outcome done = Rights::check(db, Rights::Right::ManageUsers);
    if (done)
        done = steps();
    if (own && done && !db.execute(QStringLiteral("commit"), {}, nullptr, &error))
        done = outcome(Why::Failed, name, error);
    if (own && db.inTransaction())
        db.execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
    // Another desk added the name a moment ago.
    if (done.kind == Kind::Failed && done.error.kind == EngineError::Kind::Conflict)
        done = outcome(Why::Taken, name);
    return done;
}

// The account of the name, read inside the transaction.
bool current(Engine &db, const QString &name, std::optional<Account> *account, EngineError *error)
{
    QList<Account> accounts;
    if (!readAll(db, &accounts, error))
        return false;
    *account = first(accounts, name);
    return true;
}

bool administrators(Engine &db, qint64 *count, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select count(*) from 用户角色 r where r.角色=? and exists "
                                   "(select 1 from \"Users\" u where u.\"Name\" = r.用户名)"),
                    {administrator}, &rows, error))
        return false;
    *count = rows.field(0).toInt();
    return true;
}

// The account of the name and how many administrators there are, read inside the transaction;
// what the change comes to when there is no such account, or the read failed.
std::optional<Outcome> lookUp(Engine &db, const QString &name, Account *account, qint64 *admins)
{
    EngineError error;
    std::optional<Account> there;
    if (!current(db, name, &there, &error) || !administrators(db, admins, &error))
        return outcome(Why::Failed, name, error);
    if (!there)
        return outcome(Why::Gone, name);
    *account = *there;
    return std::nullopt;
}

// One statement, a change of the role where the name has one: one entry in a server's log.
bool storeRole(Engine &db, const QString &name, Role role, EngineError *error)
{
    return db.execute(
        QStringLiteral("insert into 用户角色 (用户名, 角色) values (?, ?) on conflict "
                       "(用户名) do update set 角色 = excluded.角色"),
        {name, Session::roleName(role)}, nullptr, error);
}

// On a server, a statement's condition that tells its log that the password it stores is the
// one the row held, only stored as its hash now: no change of the account.
QString samePasswordOn(const Engine &db)
{
    return db.dialect() == Engine::Dialect::Postgres
               ? QStringLiteral(" and set_config('tarnwick.same_password', 'on', true) = 'on'")
               : QString();
}

bool storeHash(Engine &db, Account *account, const QString &hash, EngineError *error,
               bool samePassword = false)
{
    // Optimistic: written only if the row still holds the name and password that were read.
    if (!db.execute(
            QStringLiteral("update \"Users\" set \"Password\" = ? where %1 = ? and %2 and %3%4")
                .arg(db.rowLocator(), db.holdsValue(QStringLiteral("\"Name\"")),
                     db.holdsValue(QStringLiteral("\"Password\"")),
                     samePassword ? samePasswordOn(db) : QString()),
            {hash, account->row, account->name, account->password}, nullptr, error))
        return false;
    if (db.changes() == 0) {
        *error = EngineError(
            12, QStringLiteral("用户 %1 的记录在读出之后已被修改或删除。").arg(account->name));
        return false;
    }
    account->password = hash;
    return true;
}

// A new password through the server, which keeps the hashes: an account's own needs the proof
// of the one it has (from its login), any other an administrator.
bool storeOnServer(Engine &db, Account *account, const QString &password, EngineError *error)
{
    const bool own = account->name == Session::user();
    const QString hash = hashPassword(password);
    Recordset rows;
    if (!db.execute(QStringLiteral("select tarnwick_set_password(?, ?, ?)"),
                    {account->name, own ? Value(Session::loginProof()) : Value(), hash}, &rows,
                    error))
        return false;
    const QString result = rows.field(0).toString();
    if (result == QLatin1String("gone")) {
        *error = EngineError(12, QStringLiteral("用户 %1 已被删除。").arg(account->name));
        return false;
    }
    if (result != QLatin1String("ok")) {
        *error = EngineError(13, Rights::whyNot(Rights::Right::ManageUsers));
        return false;
    }
    account->password = hash;
    // This desk's next connections log in with the new one.
    if (own)
        Session::setLoginProof(hash);
    return true;
}

// A new password for the account, its log entry, and the end of the name's wait.
bool storePassword(Engine &db, Account *account, const QString &password, EngineError *error)
{
    bool onServer = false;
    if (!serverKeepsAccounts(db, error, &onServer))
        return false;
    if (onServer)
        return storeOnServer(db, account, password, error);
    return storeHash(db, account, hashPassword(password), error) &&
           AuditLog::write(db,
                           {AuditLog::passwordText, AuditLog::Record::User, account->name, {}, {}},
                           error) &&
           LoginThrottle::forget(db, account->name, error);
}

// Who may change this account's password: its own user, or one who manages users.
bool mayChangePassword(const Account &account)
{
    return account.name == Session::user() || Rights::allows(Rights::Right::ManageUsers);
}

} // namespace

bool readAll(Engine &db, QList<Account> *accounts, EngineError *error)
{
    bool onServer = false;
    if (!serverKeepsAccounts(db, error, &onServer))
        return false;
    if (onServer) {
        // The accounts the connection's login may see, without their passwords.
        Recordset rows;
        if (!db.execute(QStringLiteral("select 名称, 角色 from tarnwick_accounts()"), {}, &rows,
                        error))
            return false;
        accounts->clear();
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
            accounts->append({rows.field(0).toString(), QString(), Value(),
                              Session::roleNamed(rows.field(1).toString())});
        return true;
    }
    int version = 0;
    if (!Schema::storedVersion(db, &version, error))
        return false;
    const QString role = version >= Schema::accountsVersion
                             ? QStringLiteral("(select r.角色 from 用户角色 r where r.用户名 = "
                                              "\"Users\".\"Name\")")
                             : QStringLiteral("'%1'").arg(administrator);
    Recordset rows;
    if (!db.execute(
            QStringLiteral("select %1, \"Name\", \"Password\", %2 from \"Users\" order by %1")
                .arg(db.rowLocator(), role),
            {}, &rows, error))
        return false;
    accounts->clear();
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        accounts->append({rows.field(1).toString(), rows.field(2).toString(), rows.field(0),
                          Session::roleNamed(rows.field(3).toString())});
    return true;
}

std::optional<Account> first(const QList<Account> &accounts, const QString &name)
{
    for (const Account &account : accounts) {
        if (account.name == name)
            return account;
    }
    return std::nullopt;
}

std::optional<Account> find(Engine &db, const QString &name, EngineError *error)
{
    QList<Account> accounts;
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
    if (!mayChangePassword(*account)) {
        *error = EngineError(13, Rights::whyNot(Rights::Right::ManageUsers));
        return false;
    }
    if (db.inTransaction())
        return storePassword(db, account, password, error);
    const QString before = account->password;
    const bool ok = db.execute(QStringLiteral("begin"), {}, nullptr, error) &&
                    ServerCode::nameWhoChanges(db, error) &&
                    storePassword(db, account, password, error) &&
                    db.execute(QStringLiteral("commit"), {}, nullptr, error);
    if (!ok) {
        if (db.inTransaction())
            db.execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
        account->password = before;
    }
    return ok;
}

bool hashIfInClear(Engine &db, Account *account, const QString &typed, EngineError *error)
{
    // The same password, only stored otherwise: no change of the account to log.
    return isPasswordHash(account->password) ||
           storeHash(db, account, hashPassword(typed), error, true);
}

bool add(Engine &db, const QString &name, const QString &password, EngineError *error)
{
    return addWithHash(db, name, hashPassword(password), error);
}

bool addWithHash(Engine &db, const QString &name, const QString &hash, EngineError *error)
{
    // The role first: an account comes into a server's log with it.
    return storeRole(db, trimSpaces(name), Role::Administrator, error) &&
           db.execute(
               QStringLiteral("insert into \"Users\" (\"Name\", \"Password\") values (?, ?)"),
               {trimSpaces(name), hash}, nullptr, error);
}

Outcome checkName(const QString &name)
{
    return isBlank(name) ? outcome(Why::BlankName, name) : Outcome::done();
}

Outcome nameTaken(const QString &name)
{
    return outcome(Why::Taken, name);
}

Outcome checkNewAccount(const QString &name, const QString &password, const QString &repeated)
{
    if (const Outcome named = checkName(name); !named)
        return named;
    if (password.isEmpty())
        return outcome(Why::EmptyPassword, name);
    if (password != repeated)
        return Outcome::of(Kind::Invalid, QStringLiteral("两次输入的口令不一致!"));
    return Outcome::done();
}

Outcome addAccount(Engine &db, const QString &typedName, Role role, const QString &password)
{
    const QString name = trimSpaces(typedName);
    return changing(db, name, [&] {
        if (isBlank(name))
            return outcome(Why::BlankName, name);
        if (password.isEmpty())
            return outcome(Why::EmptyPassword, name);
        EngineError error;
        QList<Account> accounts;
        if (!readAll(db, &accounts, &error))
            return outcome(Why::Failed, name, error);
        if (first(accounts, name))
            return outcome(Why::Taken, name);
        for (const Account &account : std::as_const(accounts)) {
            if (lookalikeKey(account.name) == lookalikeKey(name))
                return lookalike(name, account.name);
        }
        const Role given = role == Role::None ? Role::Clerk : role;
        // The role first: an account comes into a server's log with it.
        if (!storeRole(db, name, given, &error) ||
            !db.execute(
                QStringLiteral("insert into \"Users\" (\"Name\", \"Password\") values (?, ?)"),
                {name, hashPassword(password)}, nullptr, &error) ||
            !AuditLog::write(
                db, {AuditLog::addedText, AuditLog::Record::User, name, {}, roleText(given)},
                &error))
            return outcome(Why::Failed, name, error);
        return outcome(Why::Done, name);
    });
}

Outcome removeAccount(Engine &db, const QString &name)
{
    return changing(db, name, [&] {
        Account there;
        qint64 admins = 0;
        if (const std::optional<Outcome> stop = lookUp(db, name, &there, &admins))
            return *stop;
        EngineError error;
        if (there.role == Role::Administrator && admins <= 1)
            return outcome(Why::LastAdministrator, name);
        // Every row of the name: a later one must not become the account once the first goes.
        // A server keeps the wait of a name that was an account as of any other.
        bool onServer = false;
        if (!serverKeepsAccounts(db, &error, &onServer) ||
            !db.execute(QStringLiteral("delete from \"Users\" where \"Name\"=?"), {name}, nullptr,
                        &error) ||
            !db.execute(QStringLiteral("delete from 用户角色 where 用户名=?"), {name}, nullptr,
                        &error) ||
            (!onServer && !LoginThrottle::forget(db, name, &error)) ||
            !AuditLog::write(
                db, {AuditLog::deletedText, AuditLog::Record::User, name, roleText(there.role), {}},
                &error))
            return outcome(Why::Failed, name, error);
        return outcome(Why::Done, name);
    });
}

Outcome setRole(Engine &db, const QString &name, Role role)
{
    return changing(db, name, [&] {
        Account there;
        qint64 admins = 0;
        if (const std::optional<Outcome> stop = lookUp(db, name, &there, &admins))
            return *stop;
        EngineError error;
        if (there.role == role)
            return outcome(Why::Done, name);
        if (there.role == Role::Administrator && admins <= 1)
            return outcome(Why::LastAdministrator, name);
        if (!storeRole(db, name, role, &error) ||
            !AuditLog::write(db,
                             {AuditLog::changedText, AuditLog::Record::User, name,
                              roleText(there.role), roleText(role)},
                             &error))
            return outcome(Why::Failed, name, error);
        return outcome(Why::Done, name);
    });
}

Outcome resetPassword(Engine &db, const QString &name, const QString &password)
{
    return changing(db, name, [&] {
        if (password.isEmpty())
            return outcome(Why::EmptyPassword, name);
        Account there;
        qint64 admins = 0;
        if (const std::optional<Outcome> stop = lookUp(db, name, &there, &admins))
            return *stop;
        EngineError error;
        if (!storePassword(db, &there, password, &error))
            return outcome(Why::Failed, name, error);
        return outcome(Why::Done, name);
    });
}

bool hashPasswordsInClear(Engine &db, EngineError *error)
{
    Recordset rows;
    if (!db.execute(QStringLiteral("select %1, \"Password\" from \"Users\" where \"Password\" "
                                   "not like '$argon2id$%'")
                        .arg(db.rowLocator()),
                    {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        if (!db.execute(QStringLiteral("update \"Users\" set \"Password\" = ? where %1 = ?%2")
                            .arg(db.rowLocator(), samePasswordOn(db)),
                        {hashPassword(rows.field(1).toString()), rows.field(0)}, nullptr, error))
            return false;
    }
    return true;
}

QString lookalikeKey(const QString &name)
{
    return QString(name).remove(QLatin1Char(' ')).toCaseFolded();
}

LogIn logIn(Engine &db, const QList<Account> &accounts, const QString &name, const QString &typed)
{
    LogIn result;
    bool onServer = false;
    if (!serverKeepsAccounts(db, &result.error, &onServer)) {
        result.kind = LogIn::Kind::Failed;
        return result;
    }
    if (onServer) {
        // The password's proof with the account's salt; a name nobody has gets a salt all the
        // same, so that its refusal takes as long.
        QString salt;
        ServerCode::Login login;
        if (!ServerCode::saltOf(db, name, &salt, &result.error)) {
            result.kind = LogIn::Kind::Failed;
            return result;
        }
        const QString proof = hashWithSaltOf(salt, typed);
        if (!ServerCode::logIn(db, name, proof, &login, &result.error)) {
            result.kind = LogIn::Kind::Failed;
            return result;
        }
        result.seconds = login.seconds;
        result.failures = login.failures;
        if (login.kind == ServerCode::Login::Kind::Wait) {
            result.kind = LogIn::Kind::Wait;
        } else if (login.kind == ServerCode::Login::Kind::Done) {
            result.kind = LogIn::Kind::Done;
            result.account = {name, proof, Value(), Session::roleNamed(login.role)};
            result.serverProof = proof;
            // The server logs it; one of a version before it did keeps the login as it was.
            EngineError logged;
            ServerCode::loggedIn(db, &logged);
        }
        return result;
    }
    LoginThrottle::Wait wait;
    if (!LoginThrottle::check(db, name, &wait, &result.error)) {
        result.kind = LogIn::Kind::Failed;
        return result;
    }
    result.seconds = wait.seconds;
    result.lastFailure = wait.lastFailure;
    if (wait.clockBehind) {
        result.kind = LogIn::Kind::ClockBehind;
        return result;
    }
    if (wait.seconds > 0) {
        result.kind = LogIn::Kind::Wait;
        return result;
    }
    const std::optional<Account> found = first(accounts, name);
    // An unknown name takes as long to refuse as a wrong password.
    // Logged for the office, never with the password; a log that cannot be written keeps
    // nobody out.
    EngineError logged;
    if (!matches(found, typed)) {
        EngineError counted;
        if (LoginThrottle::failed(db, name, &counted, &result.failures)) {
            AuditLog::writeLogin(db,
                                 {AuditLog::loginFailedText,
                                  AuditLog::Record::User,
                                  name,
                                  {},
                                  AuditLog::failuresText(QString::number(result.failures))},
                                 &logged);
            if (const int wait = LoginThrottle::waitAfter(result.failures); wait > 0)
                AuditLog::writeLogin(db,
                                     {AuditLog::lockedText,
                                      AuditLog::Record::User,
                                      name,
                                      {},
                                      AuditLog::waitText(QString::number(wait))},
                                     &logged);
        }
        return result;
    }
    result.kind = LogIn::Kind::Done;
    result.account = *found;
    // A password an older file kept in the clear is stored as a hash from now on.
    EngineError error;
    if (!hashIfInClear(db, &result.account, typed, &error))
        result.account.password = found->password;
    LoginThrottle::forget(db, name, &error);
    AuditLog::writeLogin(db,
                         {AuditLog::loggedInText,
                          AuditLog::Record::User,
                          name,
                          {},
                          AuditLog::roleText(Session::roleName(found->role))},
                         &logged);
    return result;
}

bool passwordMatches(Engine &db, const Account &account, const QString &typed, EngineError *error)
{
    bool onServer = false;
    if (!serverKeepsAccounts(db, error, &onServer))
        return false;
    if (!onServer)
        return verifyPassword(account.password, typed);
    QString salt;
    Recordset rows;
    return ServerCode::saltOf(db, account.name, &salt, error) &&
           db.execute(QStringLiteral("select tarnwick_check_password(?)"),
                      {hashWithSaltOf(salt, typed)}, &rows, error) &&
           rows.field(0).toBool();
}

bool findProblems(Engine &db, QStringList *problems, QStringList *warnings, EngineError *error)
{
    int version = 0;
    Recordset rows;
    if (!Schema::storedVersion(db, &version, error) ||
        !db.execute(QStringLiteral("select \"Name\", count(*) from \"Users\" group by \"Name\" "
                                   "having count(*) > 1 order by \"Name\""),
                    {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        (version >= Schema::accountsVersion ? problems : warnings)
            ->append(QStringLiteral("Users 中用户名 %1 有 %2 行;登录只用第一行%3")
                         .arg(rows.field(0).toString(), rows.field(1).toString(),
                              version >= Schema::accountsVersion
                                  ? QString()
                                  : QStringLiteral(",升级时后面的行移到 重名用户 表")));
    if (version < Schema::accountsVersion)
        return true;
    QList<Account> accounts;
    if (!readAll(db, &accounts, error))
        return false;
    bool anyAdministrator = false;
    for (const Account &account : std::as_const(accounts)) {
        anyAdministrator = anyAdministrator || account.role == Role::Administrator;
        if (account.role == Role::None)
            problems->append(QStringLiteral("用户 %1 没有管理员或值班员的角色,只能做值班员的事")
                                 .arg(account.name));
    }
    if (!accounts.isEmpty() && !anyAdministrator)
        problems->append(QStringLiteral("没有管理员:可以用 tarnwick-db useradd --role admin "
                                        "添加一个"));
    // Each such name still logs in as typed; in a list they look like one.
    QHash<QString, QStringList> alike;
    QStringList keys;
    for (const Account &account : std::as_const(accounts)) {
        const QString key = lookalikeKey(account.name);
        if (!alike.contains(key))
            keys.append(key);
        if (!alike[key].contains(account.name))
            alike[key].append(account.name);
    }
    for (const QString &key : std::as_const(keys)) {
        const QStringList &names = alike[key];
        if (names.size() < 2)
            continue;
        QStringList shown;
        for (const QString &name : names)
            shown.append(QStringLiteral("[%1]").arg(name));
        warnings->append(
            QStringLiteral("用户名 %1 只差空格或大小写,在列表中看起来一样;登录时要照原样"
                           "输入")
                .arg(shown.join(QStringLiteral("、"))));
    }
    if (!db.execute(QStringLiteral("select count(*) from 重名用户"), {}, &rows, error))
        return false;
    if (rows.field(0).toInt() > 0)
        warnings->append(QStringLiteral("重名用户 表中有 %1 行:升级时从 Users 移出的同名后续行,"
                                        "登录从来没有用到它们")
                             .arg(rows.field(0).toString()));
    return true;
}

} // namespace UserAccounts
