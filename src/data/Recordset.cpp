/*
 * Holds a query's result in memory: the cells lie row after row in one array, and a text cell is
 * an offset and a length into a shared UTF-8 pool. Reads take the cursor's row or a given one and
 * turn the cell into a Value. Edits wait in m_pending from setCollect until update has written
 * them to the table and then to the cells; find drops them. writable supplies the table name,
 * engine and row locators that update needs.
 */
#include "Recordset.h"

#include "Engine.h"
#include "Text.h"

#include <charconv>
#include <cstring>

// Moves the rows out instead of copying them, so the builder is spent afterwards.
Recordset RecordsetBuilder::finish()
{
    m_rows.m_state = Recordset::Open;
    m_rows.m_position = 0;
    return std::move(m_rows);
}

Recordset Recordset::writable(Recordset &&withLocators, const QString &table,
                              std::weak_ptr<Engine> engine)
{
    Recordset rows;
    // Column 0 of the rows handed in is the row locator, which is split off from the data columns.
    const size_t columns = size_t(qMax(0, withLocators.fieldCount() - 1));
    rows.m_names = withLocators.m_names.mid(1);
    rows.m_rowCount = withLocators.m_rowCount;
    rows.m_cells.reserve(columns * size_t(rows.m_rowCount));
    rows.m_locators.reserve(size_t(rows.m_rowCount));
    for (int r = 0; r < withLocators.m_rowCount; ++r) {
        rows.m_locators.push_back(withLocators.value(r, 0));
        // With 3 columns read, 2 are kept: row 2 starts at cell 2 * 3 = 6, and cells 7 and 8 are
        // copied.
        const auto row = withLocators.m_cells.begin() + ptrdiff_t(size_t(r) * (columns + 1));
        // Copied text cells keep their offsets, which stay right because the pool is taken over
        // unchanged.
        rows.m_cells.insert(rows.m_cells.end(), row + 1, row + 1 + ptrdiff_t(columns));
    }
    // The locators are read out of the pool above; the rest of it stays with the cells.
    rows.m_pool = std::move(withLocators.m_pool);
    rows.m_table = table;
    rows.m_engine = std::move(engine);
    rows.m_state = withLocators.m_state;
    return rows;
}

int Recordset::fieldIndex(const QString &name) const
{
    // Every field read of a list fill comes through here: the size and first unit tell the
    // columns apart before any full comparison.
    const qsizetype size = name.size();
    // The loop below reads the first unit, so an empty name has to be turned away here.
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
        // Reached only without an exact match, so of two names differing in case the exact one
        // wins.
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
    // An unknown column name arrives here as index -1 and so reads like a Null cell.
    if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
        return Value();
    // With 4 columns, row 2, column 1 is cell 2 * 4 + 1 = 9.
    const Cell &cell = m_cells[size_t(row) * size_t(m_names.size()) + size_t(column)];
    switch (cell.type) {
    case Value::Type::Null:
        break;
    case Value::Type::Integer:
        return Value::integer(cell.number);
    case Value::Type::Boolean:
        return Value(cell.number != 0);
    case Value::Type::Text:
        return Value(textFromUtf8(m_pool.constData() + cell.number, cell.size));
    }
    return Value();
}

namespace {

// A copy at the end, without the general insertion QByteArray::append takes: an export
// appends every cell.
void appendTo(QByteArray *out, const char *bytes, qsizetype size)
{
    const qsizetype at = out->size();
    // Resizing may move the buffer, so data() is asked for only afterwards.
    out->resize(at + size);
    std::memcpy(out->data() + at, bytes, size_t(size));
}

} // namespace

// Copies text straight from the pool as UTF-8, without making a QString. Null and positions out of
// range append nothing.
void Recordset::appendText(int row, int column, QByteArray *out) const
{
    if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
        return;
    const Cell &cell = m_cells[size_t(row) * size_t(m_names.size()) + size_t(column)];
    switch (cell.type) {
    case Value::Type::Null:
        break;
    case Value::Type::Integer: {
        // A signed 64-bit number takes at most 20 characters, its sign included.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, cell.number);
        appendTo(out, digits, written.ptr - digits);
        break;
    }
    case Value::Type::Boolean:
        appendTo(out, cell.number != 0 ? "True" : "False", cell.number != 0 ? 4 : 5);
        break;
    case Value::Type::Text:
        appendTo(out, m_pool.constData() + cell.number, cell.size);
        break;
    }
}

QStringList Recordset::columnTexts(const QString &name) const
{
    // Looked up once for all rows; an unknown column still yields one text per row.
    const int column = fieldIndex(name);
    QStringList texts;
    texts.reserve(m_rowCount);
    for (int row = 0; row < m_rowCount; ++row)
        texts.append(value(row, column).toString());
    return texts;
}

void Recordset::setCell(size_t index, const Value &value)
{
    Cell &cell = m_cells[index];
    cell.type = value.type();
    if (cell.type == Value::Type::Text) {
        const QByteArray utf8 = value.toString().toUtf8();
        // New text goes to the end of the pool, so the offsets of other cells stay valid. The
        // bytes of the replaced text remain, unused.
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
    // The changes belong to the row being left and must not be written to another.
    m_pending.clear();
    const int index = fieldIndex(column);
    // The cursor itself is the loop variable: it stays on the row found, or ends past the last row
    // if there is none.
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
    // A column set twice keeps one entry with the latest value, so update names it once.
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
        return fail({21, QStringLiteral("This result set cannot be updated.")});
    // The result does not keep the engine alive; the lock holds it for the length of this call.
    const std::shared_ptr<Engine> engine = m_engine.lock();
    if (!engine)
        return fail(
            {21, QStringLiteral("The connection is not open."), EngineError::Kind::CantOpen});

    // Optimistic: the row is written only if the changed columns still hold what was read.
    QStringList assignments;
    QStringList unchanged;
    QList<Value> params;
    // The parameters must follow the placeholders: for changes to a and b they are new a, new b,
    // the locator, old a, old b.
    for (const auto &change : m_pending) {
        assignments.append(quoteIdentifier(m_names.at(change.first)) + QStringLiteral(" = ?"));
        params.append(change.second);
    }
    params.append(m_locators[size_t(m_position)]);
    for (const auto &change : m_pending) {
        unchanged.append(engine->holdsValue(quoteIdentifier(m_names.at(change.first))));
        // The cells still hold the values as read, because setCollect leaves them alone.
        params.append(field(change.first));
    }
    const QString sql = QStringLiteral("update %1 set %2 where %3 = ? and %4")
                            .arg(quoteIdentifier(m_table), assignments.join(QStringLiteral(", ")),
                                 engine->rowLocator(), unchanged.join(QStringLiteral(" and ")));
    EngineError e;
    if (!engine->execute(sql, params, nullptr, &e))
        return fail(e);
    // The statement itself succeeded but matched no row. The changes stay pending, as after any
    // failure here.
    if (engine->changes() == 0)
        return fail({12, QStringLiteral("The row cannot be located for updating: it was changed "
                                        "or deleted since it was read.")});

    // Only now do the cells take the new values, so that a further update compares with what the
    // table holds.
    const size_t first = size_t(m_position) * size_t(m_names.size());
    for (const auto &change : m_pending)
        setCell(first + size_t(change.first), change.second);
    m_pending.clear();
    return true;
}
