/*
 * Makes, searches, copies and recycles snapshots of rows. A builder takes a Storage from
 * storageFor, fills its cells and pool, and finish hands it to a Recordset, whose copies share it.
 * When the last copy lets go, Recycle either frees the Storage or puts it among the thread's
 * spares, where storageFor looks first for a large request. Text cells hold offsets into the pool,
 * not pointers, so the pool can be moved or copied whole.
 */
#include "data/engine/Recordset.h"

#include "data/base/Text.h"
#include "data/engine/Engine.h"

#include <charconv>
#include <cstring>
#include <utility>

namespace {

// Snapshots let go of recently, kept for the next of their size. Kept only from this size up:
// smaller blocks come from the allocator's own lists, larger ones fresh from the system.
constexpr qsizetype recycledFrom = 64 * 1024;
constexpr qsizetype recycledAtMost = 64 * 1024 * 1024; // bytes kept, all spares together

} // namespace

// Ordered from oldest to newest. A snapshot released on another thread than its maker's joins the
// spares of the releasing thread.
thread_local Recordset::Storage *Recordset::spares[spareCount] = {};

qsizetype Recordset::Storage::bytes() const
{
    return qsizetype(cells.capacity() * sizeof(Cell)) + pool.capacity;
}

void Recordset::Recycle::operator()(Storage *storage) const
{
    if (storage->bytes() < recycledFrom || storage->bytes() > recycledAtMost) {
        delete storage;
        return;
    }
    // Both keep their capacity, which is what storageFor later compares.
    storage->cells.clear();
    storage->pool.size = 0;
    // In place of the oldest; then the spares' bytes kept within bounds, the oldest first.
    delete spares[0];
    std::move(spares + 1, spares + spareCount, spares);
    spares[spareCount - 1] = storage;
    qsizetype kept = 0;
    // From the newest back, and kept still counts what was deleted, so everything older goes too:
    // with 30, 20, 30 and 5 MiB, newest first, the sum passes 64 at the third, and the last two
    // are freed.
    for (int i = spareCount - 1; i >= 0; --i) {
        if (!spares[i])
            continue;
        kept += spares[i]->bytes();
        if (kept > recycledAtMost) {
            delete spares[i];
            spares[i] = nullptr;
        }
    }
}

std::shared_ptr<Recordset::Storage> Recordset::storageFor(qsizetype cells, qsizetype textBytes)
{
    if (qsizetype(size_t(cells) * sizeof(Cell)) + textBytes >= recycledFrom) {
        // The smallest spare with room enough.
        int best = -1;
        for (int i = 0; i < spareCount; ++i) {
            const Storage *spare = spares[i];
            if (spare && spare->cells.capacity() >= size_t(cells) &&
                spare->pool.capacity >= textBytes &&
                (best < 0 || spare->bytes() < spares[best]->bytes()))
                best = i;
        }
        // The exchange empties the slot, so the Storage has one owner until Recycle gets it back.
        if (best >= 0)
            return std::shared_ptr<Storage>(std::exchange(spares[best], nullptr), Recycle());
    }
    std::shared_ptr<Storage> made(new Storage, Recycle());
    made->cells.reserve(size_t(cells));
    made->pool.reserve(textBytes);
    return made;
}

RecordsetBuilder::RecordsetBuilder(const QStringList &names)
    : m_storage(Recordset::storageFor(0, 0))
{
    m_rows.m_names = names;
    m_rows.m_columns = int(names.size());
}

void RecordsetBuilder::reserve(qsizetype cells, qsizetype textBytes)
{
    // Storage may be swapped only while no cell is in it; afterwards it has to grow in place to
    // keep what was added.
    if (m_storage->cells.empty()) {
        m_storage = Recordset::storageFor(cells, textBytes);
    } else {
        m_storage->cells.reserve(size_t(cells));
        m_storage->pool.reserve(textBytes);
    }
}

Recordset RecordsetBuilder::finish()
{
    // Leaves the builder without storage, so nothing may be added after this.
    m_rows.m_data = std::move(m_storage);
    m_rows.m_state = Recordset::Open;
    m_rows.m_position = 0;
    return std::move(m_rows);
}

// Exact spelling wins over an earlier column that differs only in case. A match by case alone
// leaves m_lastField as it was.
int Recordset::findField(const QString &name) const
{
    for (int i = 0; i < m_columns; ++i) {
        if (sameName(m_names.at(i), name))
            return m_lastField = i;
    }
    // Column names are case-insensitive in SQL.
    for (int i = 0; i < m_columns; ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Recordset::textsNeverRise(int column) const
{
    // As unsigned, a column of -1 is huge and fails the same test as one past the end.
    if (unsigned(column) >= unsigned(m_columns) || m_rowCount < 2)
        return true;
    QByteArrayView before = textBytes(0, column);
    for (int row = 1; row < m_rowCount; ++row) {
        const QByteArrayView now = textBytes(row, column);
        // Equal neighbours pass. A cell that is not text counts as empty, so a Null followed by a
        // non-empty text is a rise.
        if (before < now)
            return false;
        before = now;
    }
    return true;
}

Recordset Recordset::reordered(const std::vector<int> &order) const
{
    Recordset rows;
    rows.m_state = m_state;
    rows.m_names = m_names;
    rows.m_columns = m_columns;
    if (!m_data)
        return rows;
    const size_t columns = size_t(m_columns);
    // The whole pool is copied even if order leaves rows out, which keeps each cell's offset
    // valid.
    const std::shared_ptr<Storage> storage =
        storageFor(qsizetype(order.size() * columns), m_data->pool.size);
    storage->pool.reserve(m_data->pool.size);
    if (m_data->pool.size > 0)
        std::memcpy(storage->pool.bytes, m_data->pool.bytes, size_t(m_data->pool.size));
    storage->pool.size = m_data->pool.size;
    storage->cells.resize(order.size() * columns);
    Cell *to = storage->cells.data();
    const Cell *from = m_data->cells.data();
    // Row indexes are not checked here and must lie within this snapshot. With three columns,
    // order {2, 0} copies cells 6 to 8, then 0 to 2.
    for (const int row : order) {
        std::memcpy(static_cast<void *>(to), from + size_t(row) * columns, columns * sizeof(Cell));
        to += columns;
    }
    rows.m_data = storage;
    rows.m_rowCount = int(order.size());
    return rows;
}

bool Recordset::anyValueIn(int column) const
{
    if (unsigned(column) >= unsigned(m_columns))
        return false;
    for (int row = 0; row < m_rowCount; ++row) {
        if (cellAt(row, column)->type != Value::Type::Null)
            return true;
    }
    return false;
}

namespace {

// A copy at the end, without the general insertion QByteArray::append takes: an export
// appends every cell.
void appendTo(QByteArray *out, const char *bytes, qsizetype size)
{
    const qsizetype at = out->size();
    out->resize(at + size);
    std::memcpy(out->data() + at, bytes, size_t(size));
}

} // namespace

void Recordset::appendText(int row, int column, QByteArray *out) const
{
    const Cell *found = cellAt(row, column);
    if (!found)
        return;
    const Cell &cell = *found;
    switch (cell.type) {
    case Value::Type::Null:
        break;
    case Value::Type::Integer: {
        // The longest qint64 takes 20 characters with its sign; to_chars adds no terminator.
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, cell.number);
        appendTo(out, digits, written.ptr - digits);
        break;
    }
    case Value::Type::Boolean:
        appendTo(out, cell.number != 0 ? "True" : "False", cell.number != 0 ? 4 : 5);
        break;
    case Value::Type::Text:
        appendTo(out, m_data->pool.bytes + cell.number, cell.size);
        break;
    }
}

QStringList Recordset::columnTexts(const QString &name) const
{
    // Looked up once for all rows. An unknown name gives -1, and the list still gets one entry per
    // row, each the text of a Null.
    const int column = fieldIndex(name);
    QStringList texts;
    texts.reserve(m_rowCount);
    for (int row = 0; row < m_rowCount; ++row)
        texts.append(value(row, column).toString());
    return texts;
}

// Only this copy lets go of the rows; other copies keep theirs.
void Recordset::close()
{
    *this = Recordset();
}
