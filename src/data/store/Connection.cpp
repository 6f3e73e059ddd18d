/*
 * Wraps one engine behind a connection that is open exactly while it holds an engine. Failures
 * return false and leave their error in m_error, which a later success does not clear, so callers
 * read lastError and then clearError.
 */
#include "data/store/Connection.h"

#include "data/engine/ConnectionString.h"

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

void Connection::setConnectionTimeout(int seconds)
{
    // A negative wait becomes 0, so -3 is stored as 0; the engine gets at most lockTimeoutSeconds,
    // though connectionTimeout still reports the larger value.
    m_timeoutSeconds = qMax(0, seconds);
    if (m_engine)
        m_engine->setLockTimeout(qMin(m_timeoutSeconds, lockTimeoutSeconds));
}

bool Connection::fail(const EngineError &error)
{
    m_error = error;
    return false;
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
    // A timeout set while closed reached no engine, so it is applied here.
    engine->setLockTimeout(qMin(m_timeoutSeconds, lockTimeoutSeconds));
    m_engine = std::move(engine);
    // The new session has been given no name yet; a kept one would make DBCtrl skip naming it.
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
    // Closed counts as no transaction.
    return !m_engine || !m_engine->inTransaction();
}

bool Connection::executeAll(const QList<Engine::Queued> &statements, Recordset *result)
{
    if (!m_engine)
        return fail(
            {21, QStringLiteral("The connection is not open."), EngineError::Kind::CantOpen});
    EngineError error;
    int failed = 0;
    if (!m_engine->executeAll(statements, result, &failed, &error))
        return fail(error);
    return true;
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
