#pragma once

#include "EngineError.h"
#include "Value.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// The open database a connection and its table snapshots share. Closing the connection
// clears db; a snapshot that outlives it then fails to write back.
struct SqliteHandle
{
    sqlite3 *db = nullptr;
};

namespace sqlite {

// The engine's error for the last call on db, as an EngineError.
EngineError lastError(sqlite3 *db);
// Prepares exactly one statement; trailing text after it is refused.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, EngineError *error);
bool bind(sqlite3_stmt *stmt, const QList<Value> &params, EngineError *error);
QString quoteIdentifier(const QString &name);
// Prepares, binds and runs one statement to its end, dropping any rows.
bool run(sqlite3 *db, const QString &sql, const QList<Value> &params, EngineError *error);

} // namespace sqlite
