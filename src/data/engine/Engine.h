#pragma once

#include "data/base/EngineError.h"
#include "data/engine/Value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class Recordset;

// What a database holds besides rows: read from the engine's own catalog, so that the schema
// can tell one of ours from any other database.
struct Catalog
{
    struct Column
    {
        QString name;
        QString type; // as declared
        bool notNull = false;
        bool primaryKey = false;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        // The table's definition as the engine keeps it (SQLite), or the names of its check
        // constraints (PostgreSQL), for finding the checks a column must carry.
        QString definition;
    };
    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
        bool unique = false;
        bool partial = false; // of only the rows a condition holds for
    };
    // A trigger (or a rule) or a function, with what it does as the engine keeps it.
    struct Code
    {
        QString name;
        QString table; // a trigger's
        QString definition;
    };
    QList<Table> tables;
    QList<Index> indexes; // made by a statement, not those behind a key
    QList<Code> triggers;
    QStringList views;
    QList<Code> functions; // in our schema (PostgreSQL)
    int applicationId = 0; // SQLite's header field; 0 elsewhere
};

// A query's rows read one at a time, in memory that does not grow with them: for exports and
// listings of any length. While it is open, its engine runs no other statement; it is done
// when it has been read to its end or is destroyed, before its engine.
class Cursor
{
public:
    virtual ~Cursor() = default;

    // Moves to the next row: false after the last, or when reading failed (failed() then).
    virtual bool next() = 0;
    bool failed() const { return bool(m_error); }
    const EngineError &error() const { return m_error; }

    const QStringList &names() const { return m_names; }
    int columnCount() const { return int(m_names.size()); }
    int columnIndex(const QString &name) const { return int(m_names.indexOf(name)); }
    // The current row's value of a column, typed as a snapshot types it.
    virtual Value::Type type(int column) const = 0;
    virtual Value value(int column) const = 0;
    // Its text form (as Value::toString) appended as UTF-8, without a QString.
    virtual void appendText(int column, QByteArray *out) const = 0;

protected:
    QStringList m_names;
    EngineError m_error;
};

// One open database on one engine. Statements use ? for their bound values, in order; every
// statement runs on its own unless a transaction was begun.
class Engine
{
public:
    enum class Dialect { Sqlite, Postgres };

    virtual ~Engine() = default;

    virtual Dialect dialect() const = 0;
    // Runs one statement. When it yields rows and rows is given, rows becomes their snapshot.
    virtual bool execute(const QString &sql, const QList<Value> &params, Recordset *rows,
                         EngineError *error) = 0;
    // Runs one query for its rows, read one at a time; null, with the error, when it cannot be
    // run. The snapshot of execute() stays the way for everything else.
    virtual std::unique_ptr<Cursor> query(const QString &sql, const QList<Value> &params,
                                          EngineError *error) = 0;
    // A statement with its bound values, for running several as one exchange.
    struct Queued
    {
        QString sql;
        QList<Value> params;
    };
    // Runs the statements in order as one exchange: a server is sent them all at once and
    // answers them in one round trip (libpq's pipeline mode); a file runs them one by one. The
    // rows of the last one that yields any go to rows when given. Stops at the first that
    // fails, its index in *failed; those after it do not run.
    virtual bool executeAll(const QList<Queued> &statements, Recordset *rows, int *failed,
                            EngineError *error);
    // The exchanges with a server so far, each one round trip (none on a file): what the
    // benchmarks count of a record operation.
    virtual qint64 exchanges() const { return 0; }
    // Rows changed by the last statement that changed any.
    virtual qint64 changes() const = 0;
    virtual bool inTransaction() const = 0;
    // How long a statement waits for a database that another program holds.
    virtual void setLockTimeout(int seconds) = 0;
    // The longest one user action waits for a database that another program holds.
    static constexpr int lockTimeoutSeconds = 5;
    virtual bool readCatalog(Catalog *catalog, EngineError *error) = 0;

    // How strictly a transaction is kept apart from other desks' work. Keys, and on a server
    // the references, guard most changes; what no constraint guards (a type name is unique
    // only by its check) needs the transaction to be serializable.
    enum class Isolation { Constraints, Serializable };
    // The statement that begins a transaction which holds the write lock from its start.
    virtual QString beginWrite(Isolation isolation) const = 0;
    // A column every table has that names one row, for writing a changed row back.
    virtual QString rowLocator() const = 0;
    // What ends a query of one table so that the rows it reads are held until the transaction
    // ends: another transaction holding or changing them waits, one only referring to them
    // does not. Empty where a write transaction holds the whole database anyway.
    virtual QString rowHold() const = 0;
    // A condition true when the column holds the bound value, Null included.
    virtual QString holdsValue(const QString &quotedColumn) const = 0;
    // What a server stores of a role's password (its SCRAM verifier, made here by the client
    // library), for setting it without the password going to the server in the clear; empty
    // where roles have no passwords.
    virtual QString passwordVerifier(const QString &role, const QString &password)
    {
        Q_UNUSED(role);
        Q_UNUSED(password);
        return QString();
    }
};

// "name" with any quote inside doubled: a safe identifier on every engine.
QString quoteIdentifier(const QString &name);
