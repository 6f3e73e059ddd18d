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
    storage->cells.clear();
    storage->pool.size = 0;
    // In place of the oldest; then the spares' bytes kept within bounds, the oldest first.
    delete spares[0];
    std::move(spares + 1, spares + spareCount, spares);
    spares[spareCount - 1] = storage;
    qsizetype kept = 0;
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
    if (m_storage->cells.empty()) {
        m_storage = Recordset::storageFor(cells, textBytes);
    } else {
        m_storage->cells.reserve(size_t(cells));
        m_storage->pool.reserve(textBytes);
    }
}

Recordset RecordsetBuilder::finish()
{
    m_rows.m_data = std::move(m_storage);
    m_rows.m_state = Recordset::Open;
    m_rows.m_position = 0;
    return std::move(m_rows);
}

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
    const int column = fieldIndex(name);
    QStringList texts;
    texts.reserve(m_rowCount);
    for (int row = 0; row < m_rowCount; ++row)
        texts.append(value(row, column).toString());
    return texts;
}

void Recordset::close()
{
    *this = Recordset();
}
