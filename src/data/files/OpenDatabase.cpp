#include "data/files/OpenDatabase.h"

#include "data/base/Session.h"
#include "data/engine/Engine.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/schema/ServerCode.h"

std::shared_ptr<Engine> openDatabase(const QString &location, EngineError *error, OpenFor purpose)
{
    if (location.isEmpty()) {
        *error = EngineError(14, QStringLiteral("没有指定数据库。"), EngineError::Kind::CantOpen);
        return nullptr;
    }
    std::shared_ptr<Engine> engine = DatabaseLocation::open(location, error);
    if (!engine)
        return nullptr;
    engine->setLockTimeout(Engine::lockTimeoutSeconds);
    if (purpose == OpenFor::ReadingOnce && engine->dialect() == Engine::Dialect::Sqlite) {
        // One read transaction from the checks to the last row: each statement on its own
        // would take the file's lock, look for a journal and read the first page again.
        if (!engine->execute(QStringLiteral("pragma cache_size = -2000"), {}, nullptr, error) ||
            !engine->execute(QStringLiteral("begin"), {}, nullptr, error))
            return nullptr;
    }
    // Reading the catalog is what tells a database of ours from another file: a file of
    // another format fails here ("file is not a database"), before anything is written.
    Schema::Findings findings;
    if (!Schema::validate(*engine, &findings, error))
        return nullptr;
    if (!findings.refusals.isEmpty()) {
        *error = EngineError(26,
                             QStringLiteral("不是 Tarnwick 数据库: ") +
                                 findings.refusals.join(QStringLiteral("; ")),
                             EngineError::Kind::NotOurs);
        return nullptr;
    }
    if (findings.version > Schema::newestVersion()) {
        *error =
            EngineError(26, Schema::newerVersionText(findings.version), EngineError::Kind::Version);
        return nullptr;
    }
    if (purpose == OpenFor::Writing && findings.version < Schema::newestVersion()) {
        const Fallible<SchemaUpgrade::Upgrade> upgraded = SchemaUpgrade::toNewest(
            *engine, [&location] { return Backups::beforeUpgrade(location); });
        if (!upgraded) {
            const EngineError &cause = upgraded.outcome.error;
            *error = EngineError(cause ? cause.number : 1, upgraded.outcome.text,
                                 EngineError::Kind::Version);
            return nullptr;
        }
    }
    // Where the server checks the accounts, each connection after the login logs in with the
    // account's proof, as the login's own did.
    if (!Session::loginProof().isEmpty()) {
        bool must = false;
        ServerCode::Login login;
        if (!ServerCode::mustLogIn(*engine, &must, error) ||
            (must &&
             !ServerCode::logIn(*engine, Session::user(), Session::loginProof(), &login, error)))
            return nullptr;
        if (must && login.kind != ServerCode::Login::Kind::Done) {
            *error = EngineError(27,
                                 QStringLiteral("账户[%1]在服务器上登录不了了(口令已被修改?),请重新"
                                                "启动 Tarnwick 再登录。")
                                     .arg(Session::user()),
                                 EngineError::Kind::CantOpen);
            return nullptr;
        }
    }
    return engine;
}
