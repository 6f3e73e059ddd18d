#pragma once

#include "data/engine/Engine.h"

#include <QHash>
#include <QString>

#include <memory>

struct pg_conn;
struct pg_result;

// A Tarnwick database on a PostgreSQL server, for an office with several desks. The only
// place that calls libpq. Statements keep their ? for bound values; they are sent as $1, $2,
// ... with the values apart, never inside the text.
class PostgresEngine : public Engine
{
public:
    ~PostgresEngine() override;

    // Connects with a libpq connection string or URI. Passwords come from libpq's own files
    // (~/.pgpass, pg_service.conf), never from the location.
    static std::shared_ptr<PostgresEngine> open(const QString &location, EngineError *error);

    Dialect dialect() const override { return Dialect::Postgres; }
    bool execute(const QString &sql, const QList<Value> &params, Recordset *rows,
                 EngineError *error) override;
    std::unique_ptr<Cursor> query(const QString &sql, const QList<Value> &params,
                                  EngineError *error) override;
    bool executeAll(const QList<Queued> &statements, Recordset *rows, int *failed,
                    EngineError *error) override;
    qint64 changes() const override { return m_changes; }
    qint64 exchanges() const override { return m_exchanges; }
    bool inTransaction() const override;
    void setLockTimeout(int seconds) override;
    bool readCatalog(Catalog *catalog, EngineError *error) override;
    // Serializable: two desks' changes that would not fit together one after the other make
    // one of them fail, to be run again, instead of both taking effect. Otherwise the keys and
    // references hold the desks apart, without the false alarms of serializable checks on
    // busy tables.
    QString beginWrite(Isolation isolation) const override
    {
        return isolation == Isolation::Serializable
                   ? QStringLiteral("begin isolation level serializable")
                   : QStringLiteral("begin");
    }
    QString rowLocator() const override { return QStringLiteral("ctid"); }
    QString rowHold() const override { return QStringLiteral(" for no key update"); }
    QString holdsValue(const QString &quotedColumn) const override
    {
        return quotedColumn + QStringLiteral(" is not distinct from ?");
    }

    QString passwordVerifier(const QString &role, const QString &password) override;

    // The statement with each ? outside quotes and comments made $1, $2, ...
    static QByteArray numberedParameters(const QString &sql);

private:
    struct Finish
    {
        void operator()(pg_conn *connection) const;
    };
    explicit PostgresEngine(pg_conn *connection);
    // A statement as sent, and, once it came a second time, the name the server prepared it
    // under: the server parses and plans it once instead of at every move-in.
    struct Statement
    {
        QByteArray text;
        QByteArray prepared;
        int uses = 0;
    };
    bool prepare(Statement *statement, int params, EngineError *error, const QString &sql);
    bool run(const Statement &statement, const QList<Value> &params, Recordset *rows,
             EngineError *error, const QString &sql);
    bool applyLockTimeout(EngineError *error);
    // A result's rows as a snapshot; a change's count of rows kept for changes().
    void took(const pg_result *result, Recordset *rows);
    void forgetPrepared();

    std::unique_ptr<pg_conn, Finish> m_connection;
    QHash<QString, Statement> m_statements;
    int m_preparedCount = 0;
    qint64 m_changes = 0;
    qint64 m_exchanges = 0;
    int m_lockTimeoutMs = 5000;
    int m_lockTimeoutSet = -1; // what the server session has now
};
