#pragma once

#include "data/engine/Engine.h"

#include <QString>

#include <memory>

struct sqlite3;

// A database file of SQLite. The only place that calls SQLite's C API.
class SqliteEngine : public Engine
{
public:
    enum class Mode {
        ReadWrite, // an existing file; never creates one
        ReadOnly,  // changes nothing, not even an interrupted change
        Create,    // a new file, for filling before it is moved into place
    };

    ~SqliteEngine() override;

    // Opens the file. Anything but a regular file (a directory, a FIFO, a device) is refused
    // before it is opened, with what it is.
    static std::shared_ptr<SqliteEngine> open(const QString &path, Mode mode, EngineError *error);

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool execute(const QString &sql, const QList<Value> &params, Recordset *rows,
                 EngineError *error) override;
    std::unique_ptr<Cursor> query(const QString &sql, const QList<Value> &params,
                                  EngineError *error) override;
    qint64 changes() const override;
    bool inTransaction() const override;
    void setLockTimeout(int seconds) override;
    bool readCatalog(Catalog *catalog, EngineError *error) override;
    // A file has one writer at a time: every write transaction is serializable.
    QString beginWrite(Isolation) const override { return QStringLiteral("begin immediate"); }
    QString rowLocator() const override { return QStringLiteral("rowid"); }
    QString rowHold() const override { return QString(); }
    QString holdsValue(const QString &quotedColumn) const override
    {
        return quotedColumn + QStringLiteral(" is ?");
    }

    // Whether a read-only open failed only because an interrupted change waits to be rolled
    // back, which needs a write-open.
    static bool isInterruptedChange(const EngineError &error);
    // Whether a failure was in writing a file (a full disk, a folder that takes no file), not
    // in what was read.
    static bool isWriteFailure(const EngineError &error);

    // Copies the whole database into a new file with SQLite's online backup: a copy of one
    // moment, while other programs use the database. Waits for a writer up to the lock
    // time-out. Refuses a path where a file is; a copy that fails is removed.
    bool backupTo(const QString &path, EngineError *error);
    QString path() const { return m_path; }

private:
    struct Handles;
    explicit SqliteEngine(std::unique_ptr<Handles> handles, const QString &path);

    std::unique_ptr<Handles> m_handles;
    QString m_path;
};
