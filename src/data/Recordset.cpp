#include "Recordset.h"

#include "SqliteHandle.h"

#include <sqlite3.h>

namespace {
const Value nullValue;
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i) == name)
            return i;
    }
    // Column names are case-insensitive in SQL.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Value &Recordset::field(const QString &name) const
{
    return field(fieldIndex(name));
}

const Value &Recordset::field(int index) const
{
    if (index < 0 || index >= m_names.size() || isEof())
        return nullValue;
    return m_cells[size_t(m_position) * size_t(m_names.size()) + size_t(index)];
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
    for (auto &change : m_pending)
        m_cells[first + size_t(change.first)] = std::move(change.second);
    m_pending.clear();
    return true;
}
