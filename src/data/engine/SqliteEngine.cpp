#include "data/engine/SqliteEngine.h"

#include "data/base/PathCheck.h"
#include "data/base/Text.h"
#include "data/engine/LockWait.h"
#include "data/engine/Recordset.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

struct CloseDatabase
{
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
struct FinalizeStatement
{
    void operator()(sqlite3_stmt *stmt) const { sqlite3_finalize(stmt); }
};
using DatabasePtr = std::unique_ptr<sqlite3, CloseDatabase>;
using StatementPtr = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The first column of a pragma's one row; 0 when it cannot be read.
int pragmaValue(sqlite3 *db, const char *pragma)
{
    sqlite3_stmt *raw = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &raw, nullptr);
    const StatementPtr stmt(raw);
    return stmt && sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : 0;
}

EngineError::Kind kindOf(int code)
{
    if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
        return EngineError::Kind::Conflict;
    // The file was replaced (a restore, a copy put in its place) while it was open: this
    // connection holds the old one, and the next opens the new.
    if (code == SQLITE_READONLY_DBMOVED)
        return EngineError::Kind::ConnectionLost;
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return EngineError::Kind::Busy;
    case SQLITE_FULL:
        return EngineError::Kind::DiskFull;
    case SQLITE_READONLY:
        return EngineError::Kind::ReadOnly;
    case SQLITE_CANTOPEN:
        return EngineError::Kind::CantOpen;
    case SQLITE_NOTADB:
        return EngineError::Kind::NotOurs;
    }
    return EngineError::Kind::Failed;
}

// The engine's error for the last call on db, with the statement it came from.
EngineError errorOf(sqlite3 *db, const QString &sql = QString())
{
    int code = db ? sqlite3_extended_errcode(db) : SQLITE_MISUSE;
    if (code == SQLITE_OK)
        code = SQLITE_ERROR;
    EngineError error(code,
                      db ? QString::fromUtf8(sqlite3_errmsg(db))
                         : QStringLiteral("The connection is not open."),
                      kindOf(code));
    error.statement = sql;
    return error;
}

void setError(EngineError *error, EngineError value)
{
    if (error)
        *error = std::move(value);
}

// Prepares exactly one statement: text after the first would otherwise be ignored.
StatementPtr prepare(sqlite3 *db, const QString &sql, EngineError *error)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, &tail) != SQLITE_OK) {
        setError(error, errorOf(db, sql));
        return nullptr;
    }
    StatementPtr stmt(raw);
    QString refused;
    if (!stmt) {
        refused = QStringLiteral("The statement is empty.");
    } else {
        for (const char *p = tail; p && *p; ++p) {
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                refused = QStringLiteral("Only one statement may be run at once.");
                break;
            }
        }
    }
    if (!refused.isEmpty()) {
        EngineError e(SQLITE_ERROR, refused);
        e.statement = sql;
        setError(error, e);
        return nullptr;
    }
    return stmt;
}

bool bind(sqlite3_stmt *stmt, const QList<Value> &params, EngineError *error)
{
    const int wanted = sqlite3_bind_parameter_count(stmt);
    if (wanted != params.size()) {
        EngineError e(SQLITE_RANGE, QStringLiteral("The statement takes %1 values, %2 were given.")
                                        .arg(wanted)
                                        .arg(params.size()));
        e.statement = QString::fromUtf8(sqlite3_sql(stmt));
        setError(error, e);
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
            const QByteArray utf8 = v.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) {
            setError(error, errorOf(sqlite3_db_handle(stmt), QString::fromUtf8(sqlite3_sql(stmt))));
            return false;
        }
    }
    return true;
}

// How a result column's values are typed, from the column's declared type.
enum class ColumnKind { Dynamic, Integer, Text, Boolean };

ColumnKind columnKind(const char *declared)
{
    if (!declared)
        return ColumnKind::Dynamic;
    const QByteArray type = QByteArray(declared).toUpper();
    if (type.contains("BOOL"))
        return ColumnKind::Boolean;
    if (type.contains("INT"))
        return ColumnKind::Integer;
    if (type.contains("CHAR") || type.contains("CLOB") || type.contains("TEXT") ||
        type.contains("DATE") || type.contains("TIME"))
        return ColumnKind::Text;
    return ColumnKind::Dynamic;
}

// What a statement's rows took the last time it ran: room for as much is made at once.
struct Extent
{
    qsizetype cells = 0;
    qsizetype textBytes = 0;
};

// Steps the statement to its end, keeping every row; returns the last step's result code.
int fetch(sqlite3_stmt *stmt, Recordset *rows, Extent *extent)
{
    const int columns = sqlite3_column_count(stmt);
    QStringList names;
    std::vector<ColumnKind> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const char *name = sqlite3_column_name(stmt, c);
        names.append(textFromUtf8(name, qsizetype(qstrlen(name))));
        kinds[size_t(c)] = columnKind(sqlite3_column_decltype(stmt, c));
    }
    RecordsetBuilder builder(names);
    builder.reserve(extent->cells, extent->textBytes);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        RecordsetBuilder::Row row = builder.addRow();
        for (int c = 0; c < columns; ++c) {
            // Each cell taken once from the row and read from there: the connection is this
            // thread's alone, and each sqlite3_column_ call would look the cell up again.
            sqlite3_value *cell = sqlite3_column_value(stmt, c);
            const ColumnKind kind = kinds[size_t(c)];
            if (kind == ColumnKind::Text) {
                // Any value of a text column in its text form; no text only for Null (or
                // an empty blob, which reads as an empty text).
                if (const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell)))
                    row.setText(c, text, sqlite3_value_bytes(cell));
                else if (sqlite3_value_type(cell) != SQLITE_NULL)
                    row.setText(c, "", 0);
                continue;
            }
            const int storage = sqlite3_value_type(cell);
            if (storage == SQLITE_NULL)
                continue;
            if (storage == SQLITE_INTEGER && kind == ColumnKind::Boolean) {
                row.setBoolean(c, sqlite3_value_int64(cell) != 0);
            } else if (storage == SQLITE_INTEGER) {
                row.setInteger(c, sqlite3_value_int64(cell));
            } else {
                // Any value that is no integer, in its text form.
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
                row.setText(c, text ? text : "", sqlite3_value_bytes(cell));
            }
        }
    }
    if (rc == SQLITE_DONE) {
        *extent = {builder.cells(), builder.textBytes()};
        *rows = builder.finish();
    }
    return rc;
}

// What the file's header says: whether it keeps its changes in a write-ahead log.
bool isWalFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2 &&
           header[19] == 2;
}

// A pragma's rows, the named columns of each as text (a number as its digits, Null as an
// empty text), on a statement of its own.
bool pragmaRows(sqlite3 *db, const QString &sql, const QStringList &columns,
                QList<QStringList> *rows, EngineError *error)
{
    rows->clear();
    StatementPtr stmt = prepare(db, sql, error);
    if (!stmt)
        return false;
    QList<int> at;
    const int count = sqlite3_column_count(stmt.get());
    for (const QString &column : columns) {
        int found = -1;
        for (int c = 0; c < count && found < 0; ++c) {
            if (QLatin1String(sqlite3_column_name(stmt.get(), c)) == column)
                found = c;
        }
        at.append(found);
    }
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QStringList row;
        for (const int c : std::as_const(at)) {
            const auto *text =
                c < 0 ? nullptr
                      : reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c));
            row.append(text ? textFromUtf8(text, sqlite3_column_bytes(stmt.get(), c)) : QString());
        }
        rows->append(row);
    }
    if (rc != SQLITE_DONE) {
        const EngineError e = errorOf(db, sql);
        if (e.kind == EngineError::Kind::Busy)
            LockWait::markWaitedOut();
        setError(error, e);
        return false;
    }
    return true;
}

bool isTrue(const QString &number)
{
    return !number.isEmpty() && number != QLatin1String("0");
}

} // namespace

struct SqliteEngine::Handles
{
    DatabasePtr db;
    // The lists and the record operations run the same statements again and again: keep the
    // last few prepared. Declared after db, so that they are finalized before it closes.
    struct Cached
    {
        QString sql;
        StatementPtr stmt;
        Extent extent;
    };
    std::vector<Cached> cache; // the most recently used last
    int timeoutMs = 5000;
    qint64 changes = 0;

    static constexpr size_t cacheSize = 16;

    Cached *statement(const QString &sql, EngineError *error)
    {
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->sql == sql) {
                std::rotate(it, it + 1, cache.end());
                return &cache.back();
            }
        }
        StatementPtr stmt = prepare(db.get(), sql, error);
        if (!stmt)
            return nullptr;
        if (cache.size() >= cacheSize)
            cache.erase(cache.begin());
        cache.push_back({sql, std::move(stmt), {}});
        return &cache.back();
    }

    // Waits for a database held by another program, until the time-out, once per action.
    static int busy(void *self, int attempt)
    {
        static QElapsedTimer since;
        if (attempt == 0)
            since.start();
        const int timeout = static_cast<Handles *>(self)->timeoutMs;
        if (LockWait::waitedOut() || since.elapsed() >= timeout)
            return 0;
        sqlite3_sleep(int(qMin<qint64>(10, timeout - since.elapsed())) + 1);
        return 1;
    }
};

SqliteEngine::SqliteEngine(std::unique_ptr<Handles> handles, const QString &path)
    : m_handles(std::move(handles)), m_path(path)
{
}

SqliteEngine::~SqliteEngine() = default;

std::shared_ptr<SqliteEngine> SqliteEngine::open(const QString &path, Mode mode, EngineError *error)
{
    if (mode != Mode::Create) {
        if (const Outcome usable = usableFile(path); !usable) {
            setError(error, EngineError(SQLITE_CANTOPEN, usable.text, EngineError::Kind::CantOpen));
            return nullptr;
        }
    }
    int flags = SQLITE_OPEN_NOMUTEX; // a connection is only used by the thread that opened it
    QByteArray name = QFile::encodeName(path);
    switch (mode) {
    case Mode::ReadWrite:
        // Never SQLITE_OPEN_CREATE: a missing file is an error, not a new empty database.
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        // Reading a write-ahead-log file that nobody has open would leave a log and its index
        // beside it: with neither there, the file alone is the whole database.
        if (isWalFile(path) && !QFileInfo::exists(path + QStringLiteral("-wal")) &&
            !QFileInfo::exists(path + QStringLiteral("-shm"))) {
            flags |= SQLITE_OPEN_URI;
            QByteArray uri =
                QFile::encodeName(QFileInfo(path).absoluteFilePath()).toPercentEncoding("/");
            name = "file:" + uri + "?immutable=1";
        }
        break;
    case Mode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        // A database holds students' phone numbers and password hashes: made for its owner's
        // eyes only, before a byte is in it (its journal takes the same permissions).
        if (const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            fd >= 0)
            ::close(fd);
        break;
    }
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    DatabasePtr db(raw);
    if (rc != SQLITE_OK) {
        setError(error, errorOf(db.get()));
        return nullptr;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    auto handles = std::make_unique<Handles>();
    handles->db = std::move(db);
    // A cascade changes thousands of rows in one transaction, statement by statement: each
    // statement's journal kept in memory, and pages enough in the cache, so that neither is
    // written out to disk and read back over and over (the file's own journal still is). Set
    // before any waiting for a lock: a file held by another program keeps the defaults rather
    // than making the open wait twice.
    sqlite3_exec(handles->db.get(), "pragma temp_store = memory; pragma cache_size = -16384",
                 nullptr, nullptr, nullptr);
    sqlite3_busy_handler(handles->db.get(), &Handles::busy, handles.get());
    return std::shared_ptr<SqliteEngine>(new SqliteEngine(std::move(handles), path));
}

bool SqliteEngine::execute(const QString &sql, const QList<Value> &params, Recordset *rows,
                           EngineError *error)
{
    sqlite3 *db = m_handles->db.get();
    Handles::Cached *cached = m_handles->statement(sql, error);
    if (!cached)
        return false;
    sqlite3_stmt *stmt = cached->stmt.get();
    struct Reset
    {
        sqlite3_stmt *stmt;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } reset{stmt};
    if (!bind(stmt, params, error))
        return false;
    int rc;
    if (rows && sqlite3_column_count(stmt) > 0) {
        Recordset snapshot;
        rc = fetch(stmt, &snapshot, &cached->extent);
        if (rc == SQLITE_DONE)
            *rows = std::move(snapshot);
    } else {
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    }
    if (rc != SQLITE_DONE) {
        EngineError e = errorOf(db, sql);
        if (e.kind == EngineError::Kind::Busy)
            LockWait::markWaitedOut();
        setError(error, e);
        return false;
    }
    if (!sqlite3_stmt_readonly(stmt))
        m_handles->changes = sqlite3_changes64(db);
    return true;
}

namespace {

// Steps a statement of its own (the cache's stay free for what runs after it), each cell read
// where SQLite keeps it.
class SqliteCursor : public Cursor
{
public:
    explicit SqliteCursor(StatementPtr stmt) : m_stmt(std::move(stmt))
    {
        const int columns = sqlite3_column_count(m_stmt.get());
        m_kinds.resize(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const char *name = sqlite3_column_name(m_stmt.get(), c);
            m_names.append(textFromUtf8(name, qsizetype(qstrlen(name))));
            m_kinds[size_t(c)] = columnKind(sqlite3_column_decltype(m_stmt.get(), c));
        }
    }
    bool next() override
    {
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE) {
            m_error = errorOf(sqlite3_db_handle(m_stmt.get()),
                              QString::fromUtf8(sqlite3_sql(m_stmt.get())));
            if (m_error.kind == EngineError::Kind::Busy)
                LockWait::markWaitedOut();
        }
        // Done with: its read lock goes now, not when the cursor does.
        sqlite3_reset(m_stmt.get());
        return false;
    }
    Value::Type type(int column) const override
    {
        const int storage = sqlite3_column_type(m_stmt.get(), column);
        if (storage == SQLITE_NULL)
            return Value::Type::Null;
        const ColumnKind kind = m_kinds[size_t(column)];
        if (storage == SQLITE_INTEGER && kind == ColumnKind::Boolean)
            return Value::Type::Boolean;
        if (storage == SQLITE_INTEGER && kind != ColumnKind::Text)
            return Value::Type::Integer;
        return Value::Type::Text;
    }
    Value value(int column) const override
    {
        switch (type(column)) {
        case Value::Type::Null:
            return Value();
        case Value::Type::Boolean:
            return Value(sqlite3_column_int64(m_stmt.get(), column) != 0);
        case Value::Type::Integer:
            return Value::integer(sqlite3_column_int64(m_stmt.get(), column));
        case Value::Type::Text:
            break;
        }
        const auto *text =
            reinterpret_cast<const char *>(sqlite3_column_text(m_stmt.get(), column));
        return Value(textFromUtf8(text ? text : "", sqlite3_column_bytes(m_stmt.get(), column)));
    }
    void appendText(int column, QByteArray *out) const override
    {
        // The cell taken from the row once, as the snapshot's fill does: each sqlite3_column_
        // call would look it up again.
        sqlite3_value *cell = sqlite3_column_value(m_stmt.get(), column);
        const int storage = sqlite3_value_type(cell);
        if (storage == SQLITE_NULL)
            return;
        const ColumnKind kind = m_kinds[size_t(column)];
        if (storage == SQLITE_INTEGER && kind == ColumnKind::Boolean) {
            out->append(sqlite3_value_int64(cell) ? "True" : "False");
            return;
        }
        if (storage == SQLITE_INTEGER && kind != ColumnKind::Text) {
            // Read as the number it is: a conversion to text would change what the statement
            // says of the cell's type.
            char digits[24];
            const auto end =
                std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(cell)).ptr;
            out->append(digits, end - digits);
            return;
        }
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(cell));
        out->append(text ? text : "", sqlite3_value_bytes(cell));
    }

private:
    StatementPtr m_stmt;
    std::vector<ColumnKind> m_kinds;
    bool m_done = false;
};

} // namespace

std::unique_ptr<Cursor> SqliteEngine::query(const QString &sql, const QList<Value> &params,
                                            EngineError *error)
{
    StatementPtr stmt = prepare(m_handles->db.get(), sql, error);
    if (!stmt || !bind(stmt.get(), params, error))
        return nullptr;
    return std::make_unique<SqliteCursor>(std::move(stmt));
}

qint64 SqliteEngine::changes() const
{
    return m_handles->changes;
}

bool SqliteEngine::inTransaction() const
{
    return sqlite3_get_autocommit(m_handles->db.get()) == 0;
}

void SqliteEngine::setLockTimeout(int seconds)
{
    m_handles->timeoutMs = qMax(0, seconds) * 1000;
}

bool SqliteEngine::readCatalog(Catalog *catalog, EngineError *error)
{
    *catalog = Catalog();
    Recordset rows;
    if (!execute(QStringLiteral("select type, name, tbl_name, sql from sqlite_schema where name "
                                "not like 'sqlite!_%' escape '!' order by rowid"),
                 {}, &rows, error))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        const QString type = rows.field(0).toString();
        const QString name = rows.field(1).toString();
        const QString table = rows.field(2).toString();
        if (type == QLatin1String("table"))
            catalog->tables.append({name, {}, rows.field(3).toString()});
        else if (type == QLatin1String("view"))
            catalog->views.append(name);
        else if (type == QLatin1String("trigger"))
            catalog->triggers.append({name, table, rows.field(3).toString()});
    }
    // Each table's pragmas run as statements of their own: through SQLite's pragma tables
    // each call prepared the pragma again inside them, twice the work; and uncached, so that
    // the cache keeps the statements the program runs again.
    sqlite3 *db = m_handles->db.get();
    QList<QStringList> found;
    for (Catalog::Table &table : catalog->tables) {
        const QString quoted = quoteIdentifier(table.name);
        if (!pragmaRows(db, QStringLiteral("pragma table_info(%1)").arg(quoted),
                        {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("notnull"),
                         QStringLiteral("pk")},
                        &found, error))
            return false;
        for (const QStringList &column : std::as_const(found))
            table.columns.append({column[0], column[1], isTrue(column[2]), isTrue(column[3])});
        if (!pragmaRows(db, QStringLiteral("pragma index_list(%1)").arg(quoted),
                        {QStringLiteral("name"), QStringLiteral("unique"), QStringLiteral("origin"),
                         QStringLiteral("partial")},
                        &found, error))
            return false;
        // By name, as SQLite orders texts: their UTF-8 bytes.
        std::stable_sort(found.begin(), found.end(),
                         [](const QStringList &a, const QStringList &b) {
                             return a[0].toUtf8() < b[0].toUtf8();
                         });
        const QList<QStringList> indexes = found;
        for (const QStringList &index : indexes) {
            if (index[2] == QLatin1String("pk"))
                continue;
            Catalog::Index read{index[0], table.name, {}, isTrue(index[1]), isTrue(index[3])};
            if (!pragmaRows(db,
                            QStringLiteral("pragma index_info(%1)").arg(quoteIdentifier(read.name)),
                            {QStringLiteral("seqno"), QStringLiteral("name")}, &found, error))
                return false;
            std::stable_sort(found.begin(), found.end(),
                             [](const QStringList &a, const QStringList &b) {
                                 return a[0].toLongLong() < b[0].toLongLong();
                             });
            for (const QStringList &part : std::as_const(found))
                read.columns.append(part[1]);
            catalog->indexes.append(read);
        }
    }
    Recordset id;
    if (!execute(QStringLiteral("pragma application_id"), {}, &id, error))
        return false;
    catalog->applicationId = int(id.field(0).toInt());
    return true;
}

bool SqliteEngine::isInterruptedChange(const EngineError &error)
{
    return error.number == SQLITE_READONLY_ROLLBACK;
}

bool SqliteEngine::isWriteFailure(const EngineError &error)
{
    switch (error.number) {
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR_WRITE:
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
    case SQLITE_IOERR_TRUNCATE:
        return true;
    default:
        return false;
    }
}

bool SqliteEngine::backupTo(const QString &path, EngineError *error)
{
    // Never onto a file that is there: the copy would overwrite it page by page.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        setError(error,
                 EngineError(SQLITE_CANTOPEN, QStringLiteral("文件已存在,不会覆盖: %1").arg(path),
                             EngineError::Kind::CantOpen));
        return false;
    }
    EngineError e;
    std::shared_ptr<SqliteEngine> target = open(path, Mode::Create, &e);
    if (!target) {
        setError(error, e);
        return false;
    }
    sqlite3 *to = target->m_handles->db.get();
    sqlite3 *from = m_handles->db.get();
    // Nobody else sees the new file until it is complete: it needs no journal, and one sync
    // at the end makes it durable. Each page passes through both caches once: small caches
    // keep the copy from allocating (and zeroing) the whole database twice over, which cost
    // more than the copying itself; the source gets its own cache back afterwards.
    sqlite3_exec(to, "pragma journal_mode = off; pragma synchronous = off; pragma cache_size = 16",
                 nullptr, nullptr, nullptr);
    const int cachePages = pragmaValue(from, "pragma cache_size");
    sqlite3_exec(from, "pragma cache_size = 16", nullptr, nullptr, nullptr);
    struct RestoreCache
    {
        sqlite3 *db;
        int pages;
        ~RestoreCache()
        {
            const QByteArray sql = "pragma cache_size = " + QByteArray::number(pages);
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
    } restoreCache{from, cachePages};
    sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main");
    int rc = backup ? SQLITE_OK : sqlite3_extended_errcode(to);
    if (backup) {
        QElapsedTimer waited;
        waited.start();
        // All pages in one step: the copy is of one moment, however busy the database is.
        // Another program writing holds it up until the time-out, not for ever.
        while (((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) &&
               waited.elapsed() < m_handles->timeoutMs)
            sqlite3_sleep(5);
        sqlite3_backup_finish(backup);
    }
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_OK)
            rc = SQLITE_ERROR;
        setError(error, EngineError(rc, QString::fromUtf8(sqlite3_errstr(rc)), kindOf(rc)));
        target.reset();
        QFile::remove(path + QStringLiteral("-journal"));
        QFile::remove(path);
        return false;
    }
    target.reset();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced) {
        setError(error,
                 EngineError(SQLITE_IOERR_FSYNC, QStringLiteral("无法把 %1 写入磁盘。").arg(path)));
        QFile::remove(path);
        return false;
    }
    return true;
}
