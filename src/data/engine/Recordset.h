#pragma once

#include "data/base/EngineError.h"
#include "data/base/Text.h"
#include "data/engine/Value.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

class Engine;

// A fully fetched, read-only snapshot of a query's rows. Later statements never change it.
class Recordset
{
public:
    enum State { Closed = 0, Open = 1 };

    Recordset() = default;

    State state() const { return m_state; }
    int recordCount() const { return m_rowCount; }
    bool isEof() const { return m_position >= m_rowCount; }
    void moveFirst() { m_position = 0; }
    void moveNext()
    {
        if (m_position < m_rowCount)
            ++m_position;
    }
    int position() const { return m_position; }

    int fieldCount() const { return m_columns; }
    const QStringList &fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const
    {
        // Every field read of a list fill comes through here, most often for the column after
        // the one read before: that one is tried first.
        const int next = m_lastField + 1 < m_columns ? m_lastField + 1 : 0;
        if (next < m_columns && sameName(m_names.at(next), name))
            return m_lastField = next;
        return findField(name);
    }
    // The current row's value of a column; Null when there is no current row or no such column.
    Value field(const QString &name) const { return value(m_position, fieldIndex(name)); }
    Value field(int index) const { return value(m_position, index); }
    // Any row's value, without moving: for views that show a whole snapshot.
    Value value(int row, int column) const
    {
        const Cell *cell = cellAt(row, column);
        if (!cell)
            return Value();
        switch (cell->type) {
        case Value::Type::Null:
            break;
        case Value::Type::Integer:
            return Value::integer(cell->number);
        case Value::Type::Boolean:
            return Value(cell->number != 0);
        case Value::Type::Text:
            return Value(textFromUtf8(m_data->pool.bytes + cell->number, cell->size));
        }
        return Value();
    }
    // Any row's value in its text form (as Value::toString), appended as UTF-8 without making
    // a QString: a text as the snapshot holds it, which may be no valid UTF-8 if another
    // program wrote it so.
    void appendText(int row, int column, QByteArray *out) const;
    // The type of any row's value, without making the value.
    Value::Type typeAt(int row, int column) const
    {
        const Cell *cell = cellAt(row, column);
        return cell ? cell->type : Value::Type::Null;
    }
    // A column's values of every row in their text form, in order, without moving.
    QStringList columnTexts(const QString &name) const;
    // Whether any row holds a value in the column, without making a text of one.
    bool anyValueIn(int column) const;
    // An integer cell's number without making a value; 0 for a cell of another kind.
    qint64 integerAt(int row, int column) const
    {
        const Value::Type type = typeAt(row, column);
        if (type != Value::Type::Integer && type != Value::Type::Boolean)
            return 0;
        return cellAt(row, column)->number;
    }
    // A text cell's bytes (UTF-8 as stored), valid while the snapshot lives; empty for a cell
    // of another kind. For comparing rows without making a text of each.
    QByteArrayView textBytes(int row, int column) const
    {
        if (typeAt(row, column) != Value::Type::Text)
            return {};
        const Cell *cell = cellAt(row, column);
        return QByteArrayView(m_data->pool.bytes + cell->number, cell->size);
    }
    // Whether the column's texts never rise from a row to the next (by their bytes, which
    // sort ISO dates and times as time goes): one pass, for a snapshot that should come so.
    bool textsNeverRise(int column) const;
    // The same rows in another order, each an index of a row of this one: the cells copied in
    // that order, the texts in one move. Sorting a wide snapshot this way costs far less than
    // the engine's sort of its rows.
    Recordset reordered(const std::vector<int> &order) const;

    void close();

private:
    friend class RecordsetBuilder;

    // Cells keep text as UTF-8 in one pool and become QStrings only when read: a list fill
    // reads each cell once, and a snapshot of thousands of rows then costs one allocation
    // per read instead of one per cell held.
    struct Cell
    {
        qint64 number = 0; // an integer or boolean, or the text's offset in the pool
        qint32 size = 0;   // bytes of text
        Value::Type type = Value::Type::Null;
    };
    // The text's bytes, grown by doubling; never shrunk.
    struct Pool
    {
        char *bytes = nullptr;
        qsizetype size = 0;
        qsizetype capacity = 0;

        Pool() = default;
        Pool(const Pool &) = delete;
        Pool &operator=(const Pool &) = delete;
        ~Pool() { std::free(bytes); }
        void reserve(qsizetype wanted)
        {
            if (wanted <= capacity)
                return;
            char *grown = static_cast<char *>(std::realloc(bytes, size_t(wanted)));
            if (!grown)
                throw std::bad_alloc();
            bytes = grown;
            capacity = wanted;
        }
    };
    // What a snapshot holds, shared between its copies. When the last copy lets go, its
    // memory is kept for the next snapshot of about its size (Recordset.cpp): a list that
    // is filled again and again then writes into pages it has, where fresh ones would each
    // be faulted in and cleared by the system first.
    struct Storage
    {
        std::vector<Cell> cells; // row-major
        Pool pool;
        qsizetype bytes() const;
    };
    struct Recycle
    {
        void operator()(Storage *storage) const;
    };
    static std::shared_ptr<Storage> storageFor(qsizetype cells, qsizetype textBytes);
    static constexpr int spareCount = 4;
    // Trivially destroyed, so that a snapshot that outlives the thread's other objects (a
    // static one, at the program's end) still finds them.
    static thread_local Storage *spares[spareCount];

    static bool sameName(const QString &candidate, const QString &name)
    {
        const qsizetype size = name.size();
        if (candidate.size() != size || size == 0)
            return false;
        const QChar *a = candidate.constData();
        const QChar *b = name.constData();
        for (qsizetype i = 0; i < size; ++i) {
            if (a[i] != b[i])
                return false;
        }
        return true;
    }
    int findField(const QString &name) const;
    const Cell *cellAt(int row, int column) const
    {
        if (unsigned(column) >= unsigned(m_columns) || unsigned(row) >= unsigned(m_rowCount))
            return nullptr;
        return &m_data->cells[size_t(row) * size_t(m_columns) + size_t(column)];
    }

    State m_state = Closed;
    QStringList m_names;
    int m_columns = 0;
    // Shared between copies: a list holds a copy of the snapshot that filled it at no cost.
    std::shared_ptr<const Storage> m_data;
    int m_rowCount = 0;
    int m_position = 0;
    mutable int m_lastField = -1; // the column fieldIndex found last
};

// How an engine fills a snapshot: the columns, then cell after cell, row after row.
class RecordsetBuilder
{
public:
    explicit RecordsetBuilder(const QStringList &names);
    // Room for that many cells and bytes of text: an engine that ran the statement before
    // knows, and the snapshot then grows without copying itself.
    void reserve(qsizetype cells, qsizetype textBytes);
    void addNull() { m_storage->cells.emplace_back(); }
    void addInteger(qint64 number)
    {
        m_storage->cells.push_back({number, 0, Value::Type::Integer});
    }
    void addBoolean(bool flag)
    {
        m_storage->cells.push_back({flag ? 1 : 0, 0, Value::Type::Boolean});
    }
    // UTF-8 bytes, kept as they are until the cell is read.
    void addText(const char *utf8, qsizetype size)
    {
        const qsizetype at = pooled(utf8, size);
        m_storage->cells.push_back({at, qint32(size), Value::Type::Text});
    }
    // A whole row's cells at once, for an engine that reads a row at a time: room for the row
    // is made once and each cell written in place, Null until it is set. Valid until the next
    // row is added.
    class Row
    {
    public:
        void setInteger(int column, qint64 number)
        {
            m_cells[column] = {number, 0, Value::Type::Integer};
        }
        void setBoolean(int column, bool flag)
        {
            m_cells[column] = {flag ? 1 : 0, 0, Value::Type::Boolean};
        }
        void setText(int column, const char *utf8, qsizetype size)
        {
            m_cells[column] = {m_builder->pooled(utf8, size), qint32(size), Value::Type::Text};
        }

    private:
        friend class RecordsetBuilder;
        Row(RecordsetBuilder *builder, Recordset::Cell *cells) : m_builder(builder), m_cells(cells)
        {
        }
        RecordsetBuilder *m_builder;
        Recordset::Cell *m_cells;
    };
    Row addRow()
    {
        std::vector<Recordset::Cell> &cells = m_storage->cells;
        const size_t at = cells.size();
        cells.resize(at + size_t(m_rows.m_columns));
        ++m_rows.m_rowCount;
        return Row(this, cells.data() + at);
    }
    void endRow() { ++m_rows.m_rowCount; }
    qsizetype cells() const { return qsizetype(m_storage->cells.size()); }
    qsizetype textBytes() const { return m_storage->pool.size; }
    Recordset finish();

private:
    // Where the bytes went in the pool. Most cells' texts are short: those are copied in a few
    // moves rather than by a call.
    qsizetype pooled(const char *utf8, qsizetype size)
    {
        Recordset::Pool &pool = m_storage->pool;
        const qsizetype at = pool.size;
        if (at + size > pool.capacity)
            pool.reserve(qMax(2 * pool.capacity, at + size + 4096));
        char *to = pool.bytes + at;
        if (size > 16) {
            std::memcpy(to, utf8, size_t(size));
        } else if (size >= 8) {
            quint64 head, tail;
            std::memcpy(&head, utf8, 8);
            std::memcpy(&tail, utf8 + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size >= 4) {
            quint32 head, tail;
            std::memcpy(&head, utf8, 4);
            std::memcpy(&tail, utf8 + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else if (size > 0) {
            to[0] = utf8[0];
            to[size / 2] = utf8[size / 2];
            to[size - 1] = utf8[size - 1];
        }
        pool.size = at + size;
        return at;
    }

    Recordset m_rows;
    std::shared_ptr<Recordset::Storage> m_storage;
};
