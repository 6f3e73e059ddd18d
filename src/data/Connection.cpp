/*
 * Runs SQL against one SQLite file through the C API, in two layers. The free functions prepare,
 * bind and run single statements and report through an optional EngineError; Connection builds on
 * them, keeps the open handle and records failures in m_error through fail(). open() has to
 * succeed before execute() or openTable(), which otherwise fail at once. A statement goes from
 * prepare to bind to stepping, and is finalized only after its error has been read. The handle
 * sits in a shared pointer that table recordsets hold too.
 */
#include "Connection.h"

#include "Schema.h"
#include "SqliteHandle.h"

#include <sqlite3.h>

namespace sqlite {

// The result tests true in each case: a null db gives SQLITE_MISUSE, and SQLITE_OK is turned into
// SQLITE_ERROR, since EngineError counts as an error only when its number is not 0. Call it before
// finalizing or closing, as later calls can change what SQLite reports.
EngineError lastError(sqlite3 *db)
{
    EngineError error;
    if (!db) {
        error.number = SQLITE_MISUSE;
        error.description = QStringLiteral("The connection is not open.");
        return error;
    }
    error.number = sqlite3_extended_errcode(db);
    if (error.number == SQLITE_OK)
        error.number = SQLITE_ERROR;
    error.description = QString::fromUtf8(sqlite3_errmsg(db));
    return error;
}

// Returns a statement that the caller must finalize, or null with the reason in error when error
// is given.
sqlite3_stmt *prepare(sqlite3 *db, const QString &sql, EngineError *error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        if (error)
            *error = lastError(db);
        return nullptr;
    }
    EngineError refused;
    // SQLite reports success but gives no statement for text that is blank or only a comment, so
    // this needs a check of its own.
    if (!stmt) {
        refused = {SQLITE_ERROR, QStringLiteral("The statement is empty.")};
    } else {
        // One statement per call: whatever follows the first one would otherwise be ignored.
        for (const char *p = tail; p && *p; ++p) {
            // The tail of "select 1; " is a blank, which passes; that of "select 1; select 2"
            // reaches the s and is refused.
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                refused = {SQLITE_ERROR, QStringLiteral("Only one statement may be run at once.")};
                break;
            }
        }
    }
    if (refused) {
        sqlite3_finalize(stmt);
        if (error)
            *error = refused;
        return nullptr;
    }
    return stmt;
}

// Values go to parameters by position, and their number must match exactly: SQLite would run an
// unbound parameter as NULL without complaint. The caller still owns the statement and finalizes
// it on failure too.
bool bind(sqlite3_stmt *stmt, const QList<Value> &params, EngineError *error)
{
    if (sqlite3_bind_parameter_count(stmt) != params.size()) {
        if (error)
            *error = {SQLITE_RANGE, QStringLiteral("The statement takes %1 values, %2 were given.")
                                        .arg(sqlite3_bind_parameter_count(stmt))
                                        .arg(params.size())};
        return false;
    }
    for (int i = 0; i < params.size(); ++i) {
        const Value &v = params.at(i);
        int rc = SQLITE_OK;
        switch (v.type()) {
        case Value::Type::Null:
            rc = sqlite3_bind_null(stmt, i + 1);
            break;
        case Value::Type::Integer:
        case Value::Type::Boolean:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toInt());
            break;
        case Value::Type::Text: {
            // utf8 is gone at the end of this case, before the statement is stepped, so
            // SQLITE_TRANSIENT makes SQLite take its own copy.
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, utf8.constData(), int(utf8.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            if (error)
                *error = lastError(sqlite3_db_handle(stmt));
            return false;
        }
    }
    return true;
}

// Doubling the quotes inside keeps them part of the name: a"b becomes "a""b". Table names cannot
// be bound as parameters, so openTable() builds its query with this.
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool run(sqlite3 *db, const QString &sql, const QList<Value> &params, EngineError *error)
{
    sqlite3_stmt *stmt = prepare(db, sql, error);
    if (!stmt)
        return false;
    bool ok = bind(stmt, params, error);
    if (ok) {
        int rc;
        // Rows are stepped over and dropped, because the statement has finished its work only at
        // SQLITE_DONE.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            ok = false;
            if (error)
                *error = lastError(db);
        }
    }
    sqlite3_finalize(stmt);
    return ok;
}

} // namespace sqlite

Connection::Connection() = default;

Connection::~Connection()
{
    close();
}

// The value is kept for the next open() and also applied at once to an open connection. Negative
// values become 0, which makes SQLite give up on a lock without waiting.
void Connection::setConnectionTimeout(int seconds)
{
    m_timeoutSeconds = qMax(0, seconds);
    if (state() == Open)
        sqlite3_busy_timeout(m_handle->db, m_timeoutSeconds * 1000);
}

QString Connection::dataSource(const QString &connectionString)
{
    // Split into key=value pairs at ';', but a ';' inside a file name is part of the name:
    // a piece only starts a new pair when it begins with a key the provider knows.
    static const QStringList keys = {QStringLiteral("provider"),
                                     QStringLiteral("data source"),
                                     QStringLiteral("persist security info"),
                                     QStringLiteral("user id"),
                                     QStringLiteral("password"),
                                     QStringLiteral("mode"),
                                     QStringLiteral("extended properties")};
    QStringList pairs;
    // "Data Source=a;b.db;Mode=Read" splits in three; "b.db" has no known key and is joined back,
    // so the path found below is "a;b.db".
    for (const QString &piece : connectionString.split(QLatin1Char(';'))) {
        const QString key = piece.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        const bool startsPair = piece.contains(QLatin1Char('=')) &&
                                (keys.contains(key) || key.startsWith(QLatin1String("jet oledb:")));
        if (startsPair || pairs.isEmpty())
            pairs.append(piece);
        else
            pairs.last() += QLatin1Char(';') + piece;
    }
    for (const QString &pair : pairs) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0 &&
            pair.left(eq).trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return pair.mid(eq + 1);
    }
    return QString();
}

bool Connection::fail(const EngineError &error)
{
    m_error = error;
    return false;
}

bool Connection::open()
{
    if (state() == Open)
        return fail({SQLITE_MISUSE, QStringLiteral("The connection is already open.")});
    const QString path = dataSource(m_connectionString);
    if (path.isEmpty())
        return fail({SQLITE_CANTOPEN, QStringLiteral("The connection string names no file.")});

    sqlite3 *db = nullptr;
    // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database.
    // NOMUTEX: a connection is only ever used by the thread that opened it.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. It holds the message, so it
        // is read first and closed after.
        EngineError error = sqlite::lastError(db);
        sqlite3_close_v2(db);
        return fail(error);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, m_timeoutSeconds * 1000);

    // Reading the schema is what tells a database of ours from another file: a file of
    // another format fails here ("file is not a database"), before anything is written.
    QStringList missing;
    EngineError error;
    if (!Schema::missingParts(db, &missing, &error) || !missing.isEmpty()) {
        if (!error)
            error = {SQLITE_NOTADB, QStringLiteral("Not a Tarnwick database, it lacks: ") +
                                        missing.join(QStringLiteral(", "))};
        sqlite3_close_v2(db);
        return fail(error);
    }
    // m_handle is set only after the schema check, so a failed open() leaves state() at Closed.
    m_handle = std::make_shared<SqliteHandle>();
    m_handle->db = db;
    return true;
}

Connection::State Connection::state() const
{
    return m_handle && m_handle->db ? Open : Closed;
}

// Recordsets from openTable() may still share the handle. Setting db to null before letting go of
// it means they find a null db rather than a pointer to a closed one.
void Connection::close()
{
    if (!m_handle)
        return;
    if (m_handle->db)
        sqlite3_close_v2(m_handle->db);
    m_handle->db = nullptr;
    m_handle.reset();
}

bool Connection::inAutocommit() const
{
    return state() != Open || sqlite3_get_autocommit(m_handle->db) != 0;
}

// result may be null. It is replaced only when a statement with columns has run to its end; on
// failure, or for a statement without columns, it keeps its old contents.
bool Connection::execute(const QString &sql, const QList<Value> &params, Recordset *result)
{
    if (state() != Open)
        return fail(sqlite::lastError(nullptr));
    sqlite3 *db = m_handle->db;
    EngineError error;
    sqlite3_stmt *stmt = sqlite::prepare(db, sql, &error);
    if (!stmt)
        return fail(error);
    if (!sqlite::bind(stmt, params, &error)) {
        sqlite3_finalize(stmt);
        return fail(error);
    }

    const int columns = sqlite3_column_count(stmt);
    int rc;
    if (!result || columns == 0) {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    } else {
        Recordset snapshot;
        rc = snapshot.fetchAll(stmt);
        if (rc == SQLITE_DONE)
            *result = std::move(snapshot);
    }
    if (rc != SQLITE_DONE) {
        error = sqlite::lastError(db);
        sqlite3_finalize(stmt);
        return fail(error);
    }
    sqlite3_finalize(stmt);
    return true;
}

// source is either a table name, matched without regard to case, or SQL that is run as it stands.
// The table form also gives the recordset its rowids, table name and handle.
bool Connection::openTable(const QString &source, Recordset *result)
{
    if (state() != Open)
        return fail(sqlite::lastError(nullptr));
    Recordset isTable;
    if (!execute(QStringLiteral("select name from sqlite_schema where type = 'table' and "
                                "name = ? collate nocase"),
                 {Value(source)}, &isTable))
        return false;
    if (isTable.recordCount() == 0)
        return execute(source, {}, result);

    const QString table = isTable.field(0).toString();
    Recordset withRowids;
    if (!execute(QStringLiteral("select rowid, * from ") + sqlite::quoteIdentifier(table), {},
                 &withRowids))
        return false;

    // Move the rowid column out of the rows into its own list.
    Recordset snapshot;
    const size_t columns = size_t(withRowids.fieldCount() - 1);
    snapshot.m_names = withRowids.m_names.mid(1);
    snapshot.m_rowCount = withRowids.m_rowCount;
    snapshot.m_pool = std::move(withRowids.m_pool);
    snapshot.m_cells.reserve(columns * size_t(snapshot.m_rowCount));
    snapshot.m_rowids.reserve(size_t(snapshot.m_rowCount));
    for (size_t r = 0; r < size_t(withRowids.m_rowCount); ++r) {
        // A source row has columns + 1 cells. With 3 columns left, row 2 starts at cell 8: the
        // rowid is there, and cells 9 to 11 are copied.
        const auto row = withRowids.m_cells.begin() + ptrdiff_t(r * (columns + 1));
        snapshot.m_rowids.push_back(row->number);
        snapshot.m_cells.insert(snapshot.m_cells.end(), row + 1, row + 1 + ptrdiff_t(columns));
    }
    snapshot.m_table = table;
    snapshot.m_handle = m_handle;
    snapshot.m_state = Recordset::Open;
    *result = std::move(snapshot);
    return true;
}
