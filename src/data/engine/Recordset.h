#pragma once

#include "data/base/EngineError.h"
#include "data/engine/Value.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <cstring>
#include <memory>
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

    int fieldCount() const { return int(m_names.size()); }
    const QStringList &fieldNames() const { return m_names; }
    int fieldIndex(const QString &name) const;
    // The current row's value of a column; Null when there is no current row or no such column.
    Value field(const QString &name) const;
    Value field(int index) const;
    // Any row's value, without moving: for views that show a whole snapshot.
    Value value(int row, int column) const;
    // Any row's value in its text form (as Value::toString), appended as UTF-8 without making
    // a QString: a text as the snapshot holds it, which may be no valid UTF-8 if another
    // program wrote it so.
    void appendText(int row, int column, QByteArray *out) const;
    // The type of any row's value, without making the value.
    Value::Type typeAt(int row, int column) const
    {
        if (column < 0 || column >= m_names.size() || row < 0 || row >= m_rowCount)
            return Value::Type::Null;
        return (*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)].type;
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
        return (*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)].number;
    }
    // A text cell's bytes (UTF-8 as stored), valid while the snapshot lives; empty for a cell
    // of another kind. For comparing rows without making a text of each.
    QByteArrayView textBytes(int row, int column) const
    {
        if (typeAt(row, column) != Value::Type::Text)
            return {};
        const Cell &cell = (*m_cells)[size_t(row) * size_t(m_names.size()) + size_t(column)];
        return QByteArrayView(m_pool.constData() + cell.number, cell.size);
    }
    // Whether the column's texts never rise from a row to the next (by their bytes, which
    // sort ISO dates and times as time goes): one pass, for a snapshot that should come so.
    bool textsNeverRise(int column) const;
    // The same rows in another order, each an index of a row of this one: its texts shared,
    // only the cells copied. Sorting a wide snapshot this way costs far less than the engine's
    // sort of its rows.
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
    State m_state = Closed;
    QStringList m_names;
    // Row-major, shared between copies until one of them changes a cell: a list holds a copy
    // of the snapshot that filled it at no cost.
    std::shared_ptr<std::vector<Cell>> m_cells;
    QByteArray m_pool;
    int m_rowCount = 0;
    int m_position = 0;
    mutable int m_lastField = -1; // the column fieldIndex found last
};

// How an engine fills a snapshot: the columns, then cell after cell, row after row.
class RecordsetBuilder
{
public:
    explicit RecordsetBuilder(const QStringList &names) { m_rows.m_names = names; }
    // Room for that many cells and bytes of text: an engine that ran the statement before
    // knows, and the snapshot then grows without copying itself.
    void reserve(qsizetype cells, qsizetype textBytes)
    {
        m_cells.reserve(size_t(cells));
        m_rows.m_pool.reserve(textBytes);
    }
    void addNull() { m_cells.emplace_back(); }
    void addInteger(qint64 number) { m_cells.push_back({number, 0, Value::Type::Integer}); }
    void addBoolean(bool flag) { m_cells.push_back({flag ? 1 : 0, 0, Value::Type::Boolean}); }
    // UTF-8 bytes, kept as they are until the cell is read.
    void addText(const char *utf8, qsizetype size)
    {
        QByteArray &pool = m_rows.m_pool;
        const qsizetype at = pool.size();
        m_cells.push_back({at, qint32(size), Value::Type::Text});
        if (at + size > pool.capacity())
            pool.reserve(qMax(2 * pool.capacity(), at + size + 4096));
        pool.resize(at + size);
        std::memcpy(pool.data() + at, utf8, size_t(size));
    }
    void endRow() { ++m_rows.m_rowCount; }
    qsizetype cells() const { return qsizetype(m_cells.size()); }
    qsizetype textBytes() const { return m_rows.m_pool.size(); }
    Recordset finish();

private:
    Recordset m_rows;
    std::vector<Recordset::Cell> m_cells;
};
