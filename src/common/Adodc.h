#pragma once

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>

#include <memory>

// The data control of the login and change-password windows: a result set over one record
// source, opened afresh by every refresh, whose current row can be written back.
class Adodc
{
public:
    enum class CursorType { Static = 3 };
    enum class LockType { Optimistic = 3 };

    // Stored settings.
    Connection::CursorLocation cursorLocation = Connection::CursorLocation::Client;
    CursorType cursorType = CursorType::Static;
    LockType lockType = LockType::Optimistic;
    int connectionTimeout = 15;
    int commandTimeout = 30;
    int cacheSize = 50;
    int maxRecords = 0;

    QString connectionString;
    int commandType = 8; // the engine tells a table name from a statement
    QString recordSource;

    // Opens, or reopens, the result set on all rows of the record source.
    bool refresh();
    Recordset &recordset() { return m_recordset; }
    const EngineError &lastError() const { return m_error; }

private:
    std::unique_ptr<Connection> m_connection;
    Recordset m_recordset;
    EngineError m_error;
};
