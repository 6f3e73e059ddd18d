#include "data/store/Connection.h"

#include "data/accounts/Session.h"
#include "data/engine/ConnectionString.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/schema/Schema.h"
#include "data/schema/SchemaUpgrade.h"
#include "data/schema/ServerCode.h"

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::setConnectionTimeout(int seconds)
{
    m_timeoutSeconds = qMax(0, seconds);
    if (m_engine)
        m_engine->setLockTimeout(qMin(m_timeoutSeconds, lockTimeoutSeconds));
}

bool Connection::fail(const EngineError &error)
{
    m_error = error;
    return false;
}

std::shared_ptr<Engine> openDatabase(const QString &location, EngineError *error, OpenFor purpose)
{
    if (location.isEmpty()) {
        *error = EngineError(14, QStringLiteral("没有指定数据库。"), EngineError::Kind::CantOpen);
        return nullptr;
    }
    std::shared_ptr<Engine> engine = DatabaseLocation::open(location, error);
    if (!engine)
        return nullptr;
    engine->setLockTimeout(Connection::lockTimeoutSeconds);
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

bool Connection::open()
{
    if (state() == Open)
        return fail({21, QStringLiteral("The connection is already open.")});
    EngineError error;
    // The program writes what it opens.
    std::shared_ptr<Engine> engine =
        openDatabase(ConnectionString::dataSource(m_connectionString), &error, OpenFor::Writing);
    if (!engine)
        return fail(error);
    engine->setLockTimeout(qMin(m_timeoutSeconds, lockTimeoutSeconds));
    m_engine = std::move(engine);
    m_named.reset();
    return true;
}

Connection::State Connection::state() const
{
    return m_engine ? Open : Closed;
}

void Connection::close()
{
    m_engine.reset();
    m_named.reset();
}

bool Connection::inAutocommit() const
{
    return !m_engine || !m_engine->inTransaction();
}

bool Connection::execute(const QString &sql, const QList<Value> &params, Recordset *result)
{
    if (!m_engine)
        return fail(
            {21, QStringLiteral("The connection is not open."), EngineError::Kind::CantOpen});
    EngineError error;
    if (!m_engine->execute(sql, params, result, &error))
        return fail(error);
    return true;
}
