#include "data/engine/Recordset.h"

#include "data/base/Text.h"
#include "data/engine/Engine.h"

#include <charconv>
#include <cstring>

Recordset RecordsetBuilder::finish()
{
    m_rows.m_cells = std::make_shared<std::vector<Recordset::Cell>>(std::move(m_cells));
    m_rows.m_state = Recordset::Open;
    m_rows.m_position = 0;
    return std::move(m_rows);
}

namespace {

bool sameName(const QString &candidate, const QChar *data, qsizetype size)
{
    return candidate.size() == size && candidate.constData()[0] == data[0] &&
           std::memcmp(candidate.constData(), data, size_t(size) * sizeof(QChar)) == 0;
}

} // namespace

int Recordset::fieldIndex(const QString &name) const
{
    // Every field read of a list fill comes through here, most often for the column after
    // the one read before: that one is tried first, then the size and first unit tell the
    // columns apart before any full comparison.
    const qsizetype size = name.size();
    if (size == 0)
        return -1;
    const QChar *data = name.constData();
    const int columns = int(m_names.size());
    const int next = m_lastField + 1 < columns ? m_lastField + 1 : 0;
    if (next < columns && sameName(m_names.at(next), data, size))
        return m_lastField = next;
    for (int i = 0; i < columns; ++i) {
        if (sameName(m_names.at(i), data, size))
            return m_lastField = i;
    }
    // Column names are case-insensitive in SQL.
    for (int i = 0; i < columns; ++i) {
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

bool Recordset::textsNeverRise(int column) const
{
    if (column < 0 || column >= m_names.size() || m_rowCount < 2)
        return true;
    const size_t stride = size_t(m_names.size());
    const Cell *cell = m_cells->data() + column;
    const char *pool = m_pool.constData();
    QByteArrayView before(pool + cell->number, cell->type == Value::Type::Text ? cell->size : 0);
    for (int row = 1; row < m_rowCount; ++row) {
        cell += stride;
        const QByteArrayView now(pool + cell->number,
                                 cell->type == Value::Type::Text ? cell->size : 0);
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
    rows.m_pool = m_pool;
    if (!m_cells)
        return rows;
    const size_t columns = size_t(m_names.size());
    auto cells = std::make_shared<std::vector<Cell>>(order.size() * columns);
    Cell *to = cells->data();
    const Cell *from = m_cells->data();
    for (const int row : order) {
        std::memcpy(static_cast<void *>(to), from + size_t(row) * columns, columns * sizeof(Cell));
        to += columns;
    }
    rows.m_cells = std::move(cells);
    rows.m_rowCount = int(order.size());
    return rows;
}

bool Recordset::anyValueIn(int column) const
{
    if (column < 0 || column >= m_names.size())
        return false;
    for (int row = 0; row < m_rowCount; ++row) {
        if ((*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)].type !=
            Value::Type::Null)
            return true;
    }
    return false;
}

Value Recordset::value(int row, int column) const
{
    if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
        return Value();
    const Cell &cell = (*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)];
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
    out->resize(at + size);
    std::memcpy(out->data() + at, bytes, size_t(size));
}

} // namespace

void Recordset::appendText(int row, int column, QByteArray *out) const
{
    if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
        return;
    const Cell &cell = (*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)];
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
        appendTo(out, m_pool.constData() + cell.number, cell.size);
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
