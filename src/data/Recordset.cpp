#include "Recordset.h"

#include "SqliteHandle.h"

#include <sqlite3.h>

#include <cstring>

namespace {

// How a result column's values are typed, from the column's declared type.
enum class ColumnKind { Dynamic, Integer, Text, Boolean };

ColumnKind kindOf(const char *declared)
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

} // namespace

int Recordset::fetchAll(sqlite3_stmt *stmt)
{
    const int columns = sqlite3_column_count(stmt);
    std::vector<ColumnKind> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        m_names.append(QString::fromUtf8(sqlite3_column_name(stmt, c)));
        kinds[size_t(c)] = kindOf(sqlite3_column_decltype(stmt, c));
    }
    int rc;
    int rows = 0;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            Cell &cell = m_cells.emplace_back();
            const int storage = sqlite3_column_type(stmt, c);
            if (storage == SQLITE_NULL)
                continue;
            const ColumnKind kind = kinds[size_t(c)];
            if (storage == SQLITE_INTEGER && kind != ColumnKind::Text) {
                cell.number = sqlite3_column_int64(stmt, c);
                if (kind == ColumnKind::Boolean) {
                    cell.type = Value::Type::Boolean;
                    cell.number = cell.number != 0;
                } else {
                    cell.type = Value::Type::Integer;
                }
                continue;
            }
            // Text columns, and any value that is no integer, in its text form.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
            cell.type = Value::Type::Text;
            cell.size = sqlite3_column_bytes(stmt, c);
            cell.number = m_pool.size();
            m_pool.append(text, cell.size);
        }
        ++rows;
    }
    if (rc == SQLITE_DONE) {
        m_rowCount = rows;
        m_state = Open;
    }
    return rc;
}

int Recordset::fieldIndex(const QString &name) const
{
    // Every field read of a list fill comes through here: the size and first unit tell the
    // columns apart before any full comparison.
    const qsizetype size = name.size();
    if (size == 0)
        return -1;
    const QChar *data = name.constData();
    for (int i = 0; i < m_names.size(); ++i) {
        const QString &candidate = m_names.at(i);
        if (candidate.size() == size && candidate.constData()[0] == data[0] &&
            std::memcmp(candidate.constData(), data, size_t(size) * sizeof(QChar)) == 0)
            return i;
    }
    // Column names are case-insensitive in SQL.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Value Recordset::field(const QString &name) const
{
    return field(fieldIndex(name));
}

Value Recordset::field(int index) const
{
    return value(m_position, index);
}

Value Recordset::value(int row, int column) const
{
    if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
        return Value();
    const Cell &cell = m_cells[size_t(row) * size_t(m_names.size()) + size_t(column)];
    switch (cell.type) {
    case Value::Type::Null:
        break;
    case Value::Type::Integer:
        return Value::integer(cell.number);
    case Value::Type::Boolean:
        return Value(cell.number != 0);
    case Value::Type::Text:
        return Value(QString::fromUtf8(m_pool.constData() + cell.number, cell.size));
    }
    return Value();
}

QStringList Recordset::columnTexts(const QString &name) const
{
    const int column = fieldIndex(name);
    QStringList texts;
    texts.reserve(m_rowCount);
    for (int row = 0; row < m_rowCount; ++row)
        texts.append(value(row, column).toString());
    return texts;
}

void Recordset::appendCell(const Value &value)
{
    m_cells.emplace_back();
    setCell(m_cells.size() - 1, value);
}

void Recordset::setCell(size_t index, const Value &value)
{
    Cell &cell = m_cells[index];
    cell.type = value.type();
    if (cell.type == Value::Type::Text) {
        const QByteArray utf8 = value.toString().toUtf8();
        cell.number = m_pool.size();
        cell.size = qint32(utf8.size());
        m_pool.append(utf8);
    } else {
        cell.number = value.toInt();
        cell.size = 0;
    }
}

void Recordset::close()
{
    *this = Recordset();
}

bool Recordset::find(const QString &column, const Value &value)
{
    m_pending.clear();
    const int index = fieldIndex(column);
    for (m_position = 0; m_position < m_rowCount; ++m_position) {
        if (index >= 0 && field(index) == value)
            return true;
    }
    return false;
}

bool Recordset::setCollect(const QString &column, const Value &value)
{
    const int index = fieldIndex(column);
    if (index < 0 || isEof())
        return false;
    for (auto &change : m_pending) {
        if (change.first == index) {
            change.second = value;
            return true;
        }
    }
    m_pending.emplace_back(index, value);
    return true;
}

bool Recordset::update(EngineError *error)
{
    auto fail = [error](EngineError e) {
        if (error)
            *error = std::move(e);
        return false;
    };
    if (m_pending.empty())
        return true;
    if (m_table.isEmpty() || isEof())
        return fail({SQLITE_MISUSE, QStringLiteral("This result set cannot be updated.")});
    const std::shared_ptr<SqliteHandle> handle = m_handle.lock();
    if (!handle || !handle->db)
        return fail(sqlite::lastError(nullptr));

    // Optimistic: the row is written only if the changed columns still hold what was read.
    QStringList assignments;
    QStringList unchanged;
    QList<Value> params;
    for (const auto &change : m_pending) {
        assignments.append(sqlite::quoteIdentifier(m_names.at(change.first)) +
                           QStringLiteral(" = ?"));
        params.append(change.second);
    }
    params.append(Value::integer(m_rowids[size_t(m_position)]));
    for (const auto &change : m_pending) {
        unchanged.append(sqlite::quoteIdentifier(m_names.at(change.first)) +
                         QStringLiteral(" is ?"));
        params.append(field(change.first));
    }
    const QString sql =
        QStringLiteral("update %1 set %2 where rowid = ? and %3")
            .arg(sqlite::quoteIdentifier(m_table), assignments.join(QStringLiteral(", ")),
                 unchanged.join(QStringLiteral(" and ")));

    EngineError e;
    sqlite3_stmt *stmt = sqlite::prepare(handle->db, sql, &e);
    if (!stmt)
        return fail(e);
    if (!sqlite::bind(stmt, params, &e)) {
        sqlite3_finalize(stmt);
        return fail(e);
    }
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        e = sqlite::lastError(handle->db);
        sqlite3_finalize(stmt);
        return fail(e);
    }
    sqlite3_finalize(stmt);
    if (sqlite3_changes(handle->db) == 0)
        return fail({SQLITE_NOTFOUND,
                     QStringLiteral("The row cannot be located for updating: it was changed or "
                                    "deleted since it was read.")});

    const size_t first = size_t(m_position) * size_t(m_names.size());
    for (const auto &change : m_pending)
        setCell(first + size_t(change.first), change.second);
    m_pending.clear();
    return true;
}
