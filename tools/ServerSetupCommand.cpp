// tarnwick-db server-setup LOCATION: gives an office's server database the rights that hold
// for every connection, and the role its desks connect as. Run by the database's owner; run
// again, it puts back what is missing and changes nothing else.

#include "CommandLine.h"
#include "Commands.h"
#include "PasswordInput.h"
#include "ToolOutput.h"

#include "data/accounts/UserAccounts.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/schema/ServerCode.h"

namespace {

// Held until the transaction ends: two set-ups at once run one after the other.
constexpr qint64 setupLock = Schema::applicationId + 1;

// Makes an SQL string literal by doubling each single quote: a'b becomes 'a''b'. CREATE ROLE takes
// no bound parameters, so its password has to stand in the statement's text.
QString literal(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// What setUp() did, kept for the report. It is filled inside the transaction, so it holds true
// only once the commit has succeeded.
struct Setup
{
    bool roleMade = false;
    int hashed = 0; // passwords kept in the clear, stored as hashes now
};

// Reads the first field of the first row. No row at all gives a null value and still returns true;
// false means that the statement failed.
bool scalar(Engine &db, const QString &sql, const QList<Value> &params, Value *value,
            EngineError *error)
{
    Recordset rows;
    if (!db.execute(sql, params, &rows, error))
        return false;
    *value = rows.recordCount() > 0 ? rows.field(0) : Value();
    return true;
}

// What stands against setting the database up with the role: empty when nothing does.
QString obstacle(Engine &db, const QString &role, bool *exists, EngineError *error)
{
    Value value;
    // The owner of the "Users" table stands for the owner of the database. MEMBER accepts a role
    // that belongs to the owner even if it does not inherit the owner's rights. When the query
    // fails the text returned is empty, as when nothing is wrong, so the caller must look at the
    // error too.
    if (!scalar(db,
                QStringLiteral("select (select rolsuper from pg_roles where rolname = "
                               "current_user) or pg_has_role(current_user, c.relowner, 'MEMBER') "
                               "from pg_class c where c.oid = '\"Users\"'::regclass"),
                {}, &value, error))
        return QString();
    if (!value.toBool())
        return QStringLiteral(
            "连接的数据库角色不是数据库的所有者:请以建立这个数据库的角色(或超级用户)"
            "运行 server-setup。");
    // One row when the role exists, none when it does not, so a null value means that the role is
    // still to be made. USAGE asks whether the role has the owner's rights at once, without a SET
    // ROLE.
    if (!scalar(db,
                QStringLiteral("select r.rolsuper or r.rolbypassrls or pg_has_role(r.oid, "
                               "c.relowner, 'USAGE') from pg_roles r, pg_class c where r.rolname "
                               "= ? and c.oid = '\"Users\"'::regclass"),
                {role}, &value, error))
        return QString();
    *exists = !value.isNull();
    if (value.toBool())
        return QStringLiteral("角色 %1 是超级用户,或者有数据库所有者的权限:它不受任何限制,不能"
                              "作为各台电脑连接用的角色。请另选一个角色名(--desk-role)。")
            .arg(role);
    return QString();
}

// Needs a transaction opened by the caller: it stops at the first failure and leaves the rollback
// to the caller. The password matters only when the role does not exist yet.
bool setUp(Engine &db, const QString &role, const std::optional<QString> &password, bool exists,
           Setup *setup, EngineError *error)
{
    Value value;
    Recordset rows;
    // The lock comes first, so a second set-up waits here before it has changed anything.
    // PostgreSQL releases it by itself at commit or rollback.
    if (!db.execute(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(setupLock), {}, &rows,
                    error) ||
        !ServerCode::install(db, Schema::newestVersion(), error))
        return false;
    // Counted before the hashing, which changes the very rows counted. A null password is not
    // counted, since "not like" on null gives null.
    if (!scalar(db,
                QStringLiteral("select count(*) from \"Users\" where \"Password\" not like "
                               "'$argon2id$%'"),
                {}, &value, error) ||
        !UserAccounts::hashPasswordsInClear(db, error))
        return false;
    setup->hashed = int(value.toInt());
    // A role that exists is left as it is, with its password and attributes; only the grants below
    // are run for it again.
    if (!exists) {
        QString sql = QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT NOCREATEDB NOCREATEROLE "
                                     "NOREPLICATION NOBYPASSRLS")
                          .arg(quoteIdentifier(role));
        if (password) {
            // The statement carries a verifier made from the password, not the password itself. An
            // empty verifier means that none could be made, and the role is then not created
            // without one.
            const QString verifier = db.passwordVerifier(role, *password);
            if (verifier.isEmpty()) {
                *error = EngineError(1, QStringLiteral("无法为角色的口令做成校验值。"));
                return false;
            }
            sql += QStringLiteral(" PASSWORD ") + literal(verifier);
        }
        if (!db.execute(sql, {}, nullptr, error))
            return false;
        setup->roleMade = true;
    }
    // Run for a new role and an existing one alike, which is how a second run puts back rights
    // that have gone missing.
    for (const QString &sql : ServerCode::grantStatements(role)) {
        if (!db.execute(sql, {}, nullptr, error))
            return false;
    }
    // What is set up must read as ours, exactly.
    Schema::Findings findings;
    // Checked last but still inside the transaction, so a refusal undoes the steps above. A true
    // result says only that the check ran; what it found is in the refusals.
    if (!Schema::validate(db, &findings, error))
        return false;
    if (!findings.refusals.isEmpty()) {
        *error = EngineError(26, QStringLiteral("不是 Tarnwick 数据库: ") +
                                     findings.refusals.join(QStringLiteral("; ")));
        return false;
    }
    return true;
}

} // namespace

// Checks first, then upgrades the schema, asks for a password if a role is to be made, and does
// the set-up in one transaction. The reports wait until the commit has succeeded.
int runServerSetup(const Invocation &invocation)
{
    const QString location = invocation.operands.at(0);
    const QString shown = DatabaseLocation::displayed(location);
    const QString role =
        invocation.value(QStringLiteral("--desk-role"), QStringLiteral("tarnwick_desk"));
    if (!DatabaseLocation::isServer(location)) {
        err(QStringLiteral("server-setup 只用于服务器上的数据库;文件的权限就是文件本身的读写权限"
                           "(见 README)。"));
        return 1;
    }
    // The trimming is only for this test; the role name is used further on exactly as given.
    if (role.trimmed().isEmpty()) {
        err(QStringLiteral("--desk-role 不能为空。"));
        return 1;
    }
    EngineError error;
    std::shared_ptr<Engine> db = DatabaseLocation::open(location, &error);
    if (!db) {
        err(QStringLiteral("无法连接数据库 %1: %2").arg(shown, error.message()));
        return 1;
    }
    bool exists = false;
    const QString against = obstacle(*db, role, &exists, &error);
    // The error is looked at first, because obstacle() returns an empty text both when nothing
    // stands in the way and when its query failed.
    if (error || !against.isEmpty()) {
        err(error ? QStringLiteral("无法读取数据库 %1: %2").arg(shown, error.message()) : against);
        return 1;
    }
    // A database of an older version is brought up first, as the program would.
    const Fallible<SchemaUpgrade::Upgrade> upgrade = SchemaUpgrade::toNewest(*db);
    if (!done(upgrade.outcome))
        return 1;
    // Stays unset when the role exists or --no-password is given; setUp() then leaves out the
    // PASSWORD clause.
    std::optional<QString> password;
    if (!exists && !invocation.has(QStringLiteral("--no-password"))) {
        out(QStringLiteral("新建角色 %1,请输入它的口令(各台电脑的 ~/.pgpass 中写的也是它):")
                .arg(role));
        // Read before the transaction begins, so that neither it nor the set-up lock is held while
        // someone types.
        password = readNewPassword(invocation.has(QStringLiteral("--password-stdin")));
        if (!password)
            return 1;
    }
    Setup setup;
    // Each step runs only if the one before succeeded, so a failed setUp() never reaches the
    // commit. CREATE ROLE and the grants are transactional in PostgreSQL and go with a rollback.
    const bool ok = db->execute(QStringLiteral("begin"), {}, nullptr, &error) &&
                    setUp(*db, role, password, exists, &setup, &error) &&
                    db->execute(QStringLiteral("commit"), {}, nullptr, &error);
    if (!ok) {
        // There may be no transaction to undo, as when "begin" itself failed. The rollback is
        // given no error to fill, so the message below still tells the first cause.
        if (db->inTransaction())
            db->execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
        err(QStringLiteral("数据库 %1 没有设好,没有改动: %2").arg(shown, error.message()));
        return 1;
    }
    if (upgrade->upgraded())
        out(QStringLiteral("已将数据库 %1 从版本 %2 升级到版本 %3。")
                .arg(shown)
                .arg(upgrade->from)
                .arg(upgrade->to));
    out(QStringLiteral("数据库 %1 的权限已由服务器掌管。").arg(shown));
    out(setup.roleMade
            ? QStringLiteral("  已建立各台电脑连接用的角色 %1%2。")
                  .arg(role, password ? QStringLiteral(",口令已设好") : QStringLiteral(",没有口令"))
            : QStringLiteral("  各台电脑连接用的角色 %1 已有,口令没有改动。").arg(role));
    if (setup.hashed > 0)
        out(QStringLiteral("  %1 个以明文保存的口令已改存为散列。").arg(setup.hashed));
    out(QStringLiteral("  各台电脑以 user=%1 连接(写在 pg_service.conf 中,口令写在 ~/.pgpass "
                       "中),登录之后能做的是所登录账户的角色能做的事。")
            .arg(role));
    return 0;
}
