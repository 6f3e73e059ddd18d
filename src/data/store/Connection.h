#pragma once

#include "data/base/EngineError.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/engine/Value.h"
#include "data/files/OpenDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Engine;

// One connection to a database of ours. Opening never creates a file and refuses any
// database that is not one of ours (another format, a damaged file, foreign tables, triggers).
class Connection
{
public:
    enum State { Closed = 0, Open = 1 };

    static constexpr int lockTimeoutSeconds = Engine::lockTimeoutSeconds;

    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // "Provider=...;Data Source=<location>;..."; the engine opens what Data Source names.
    void setConnectionString(const QString &text) { m_connectionString = text; }
    QString connectionString() const { return m_connectionString; }
    // How long a statement waits for a database locked by another program, in seconds.
    void setConnectionTimeout(int seconds);
    int connectionTimeout() const { return m_timeoutSeconds; }

    bool open();
    State state() const;
    void close();

    // Runs one statement with its values bound in order. When the statement yields rows and
    // result is given, result becomes their snapshot; otherwise the rows are dropped.
    bool execute(const QString &sql, const QList<Value> &params = {}, Recordset *result = nullptr);

    // Runs the statements as one exchange (Engine::executeAll); the last one's rows in result.
    bool executeAll(const QList<Engine::Queued> &statements, Recordset *result = nullptr);

    const EngineError &lastError() const { return m_error; }
    void clearError() { m_error.clear(); }

    // Whether no transaction is open.
    bool inAutocommit() const;
    // The open engine, for the data store's transactions; null while closed.
    Engine *engine() const { return m_engine.get(); }
    // The name a server was given for whoever works on this connection, since it opened (see
    // ServerCode::nameWhoWorks); null before.
    const std::optional<QString> &named() const { return m_named; }
    void setNamed(const QString &name) { m_named = name; }

private:
    bool fail(const EngineError &error);

    QString m_connectionString;
    int m_timeoutSeconds = 15;
    std::shared_ptr<Engine> m_engine;
    EngineError m_error;
    std::optional<QString> m_named;
};
