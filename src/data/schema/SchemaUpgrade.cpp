/*
 * Brings a database from its stored version to the newest in a single transaction and words each
 * failure for the user. The version is read first without a lock, so a current database opens no
 * write transaction, then again under the lock, which decides. A desk's role is turned away
 * between the two reads. Backup, steps and commit follow, and a failure after the begin rolls back
 * before it is reported.
 */
#include "data/schema/SchemaUpgrade.h"

#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/schema/Schema.h"
#include "data/schema/ServerCode.h"

#include <QStringList>

namespace SchemaUpgrade {

namespace {

// Held until the transaction ends; one number for every Tarnwick database on a server.
constexpr qint64 upgradeLock = Schema::applicationId;

// An empty cause leaves the text as it is; otherwise the engine's message follows after a colon.
Outcome fail(const QString &why, const EngineError &cause)
{
    return Outcome::failed(cause ? why + QStringLiteral(": ") + cause.message() : why, cause);
}

} // namespace

QStringList whatUpgradeAdds(int version)
{
    QStringList adds;
    for (const Schema::Version &v : Schema::versions()) {
        if (v.number > version)
            adds.append(QStringLiteral("版本 %1: %2").arg(v.number).arg(v.adds));
    }
    return adds;
}

Fallible<Upgrade> toNewest(Engine &db, const BackUp &backUp)
{
    const int newest = Schema::newestVersion();
    EngineError failure;
    int version = 0;
    if (!Schema::storedVersion(db, &version, &failure))
        return fail(QStringLiteral("无法读取数据库的版本"), failure);
    Upgrade result{version, version, QString()};
    // A database newer than this program knows also returns here, as a success with nothing
    // upgraded.
    if (version >= newest)
        return result;

    const bool onFile = db.dialect() == Engine::Dialect::Sqlite;
    // A desk's role of a server that keeps the rights itself changes no table.
    bool desk = false;
    if (!ServerCode::mustLogIn(db, &desk, &failure))
        return fail(QStringLiteral("无法读取数据库的权限"), failure);
    if (desk)
        return fail(QStringLiteral("数据库是版本 %1,本程序要用版本 %2;这台电脑连接数据库的角色不能"
                                   "升级它,请管理员以数据库所有者的身份运行 tarnwick-db upgrade。")
                        .arg(version)
                        .arg(newest),
                    EngineError());
    // The write lock on a file; on a server a lock of our own, so that a second desk waits
    // and then finds the upgrade done.
    bool ok = db.execute(db.beginWrite(Engine::Isolation::Constraints), {}, nullptr, &failure);
    if (ok && !onFile) {
        Recordset locked;
        ok = db.execute(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(upgradeLock), {},
                        &locked, &failure);
    }
    // The begin itself may have failed, hence the check. The rollback gets no error to fill, so
    // the failure that led here stays the one reported.
    const auto rollBack = [&db] {
        if (db.inTransaction())
            db.execute(QStringLiteral("rollback"), {}, nullptr, nullptr);
    };
    if (!ok) {
        rollBack();
        return fail(QStringLiteral("数据库需要升级,但无法开始升级"), failure);
    }
    // Another program may have upgraded while this one waited: if both first read 12 and the
    // newest is 14, the second now reads 14 and returns with from and to both 14, so upgraded() is
    // false.
    if (!Schema::storedVersion(db, &version, &failure)) {
        rollBack();
        return fail(QStringLiteral("无法读取数据库的版本"), failure);
    }
    result.from = result.to = version;
    if (version >= newest) {
        rollBack();
        return result;
    }
    if (onFile && backUp) {
        const Fallible<QString> made = backUp();
        if (!made) {
            rollBack();
            return fail(QStringLiteral("数据库需要从版本 %1 升级到版本 %2,但升级之前的备份没有"
                                       "做成,数据库没有改动: %3")
                            .arg(version)
                            .arg(newest)
                            .arg(made.outcome.text),
                        EngineError());
        }
        result.backup = *made;
    }
    // The commit runs only if every step succeeded.
    if (!Schema::upgradeSteps(db, version, newest, &failure) ||
        !db.execute(QStringLiteral("commit"), {}, nullptr, &failure)) {
        rollBack();
        return fail(
            QStringLiteral("数据库从版本 %1 升级到版本 %2 失败,没有改动").arg(version).arg(newest),
            failure);
    }
    result.to = newest;
    return result;
}

} // namespace SchemaUpgrade
