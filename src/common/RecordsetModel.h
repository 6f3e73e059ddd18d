#pragma once

#include "data/engine/Recordset.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

// The rows of a query, shown as a list in report mode: chosen columns of a snapshot, each
// value in its text form (Null as empty). Holding the snapshot itself keeps a refill of tens
// of thousands of rows to one copy; texts are made only for the rows on screen.
//
// Rows are numbered as shown. Unsorted, they are the query's rows in its order; sorted by a
// column, the model keeps only a permutation of the snapshot's rows.
class RecordsetModel : public QAbstractTableModel
{
public:
    struct Column
    {
        QString header;
        QString field; // column name in the result
        Qt::Alignment alignment;
        // How a value reads in the list, when not as its text form; the sort goes by the
        // values themselves.
        std::function<QString(const Value &)> format = nullptr;
        bool date = false; // its texts are dates: exports write them as dates
        // How an export writes a value, when not as the list shows it (an amount as a number a
        // spreadsheet can add up: 1234.50, not ¥1,234.50).
        std::function<QString(const Value &)> exported = nullptr;
    };

    explicit RecordsetModel(QList<Column> columns, QObject *parent = nullptr);

    // Replaces every row with those of the snapshot, in its order, or in the chosen sort.
    void setRows(const Recordset &rows);

    // The text of a cell, as the list shows it.
    QString text(int row, int column) const;
    // The same text appended as UTF-8, without a QString: for exports of every row.
    void appendText(int row, int column, QByteArray *out) const;
    // Whether a column holds numbers: every value it has is an integer.
    bool isNumberColumn(int column) const;
    // A row's value of any column of the snapshot, shown or not.
    Value value(int row, const QString &field) const;
    // The first row whose value of the field is the one given; -1 when none is (or for Null).
    // The field is looked up once, not at each row as value() would.
    int rowWith(const QString &field, const Value &value) const;

    // Sorts by a column: numbers as numbers, texts by the Chinese collation with digits read
    // as numbers. Equal values keep the query's order. A column of -1 returns to the query's
    // order. Selections and other persistent indexes follow their rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // The first row, from `from` on in the given direction and around the end, in which one of
    // the columns contains the text, ignoring letter case; -1 when none does.
    int findRow(const QString &text, const QList<int> &columns, int from, bool forward) const;
    // The row whose first column shows exactly the text; -1 when none does.
    int findKey(const QString &text) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // A list lays out every row after a refill, asking for each one's index and children:
    // answered here without going round the general model's checks.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() || row < 0 || row >= m_rows.recordCount() || column < 0 ||
            column >= m_columns.size())
            return QModelIndex();
        return createIndex(row, column);
    }
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override
    {
        return !parent.isValid() && m_rows.recordCount() > 0 && !m_columns.isEmpty();
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    int snapshotRow(int row) const { return m_order.empty() ? row : m_order[size_t(row)]; }
    void orderRows();
    void prepareSearch(const QList<int> &columns) const;

    QList<Column> m_columns;
    Recordset m_rows;
    std::vector<int> m_fieldIndex;
    mutable std::vector<qint8> m_numberColumn; // -1 until asked, then 0 or 1
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order; // shown row -> snapshot row; empty in the query's order

    // The searched columns of each snapshot row, case-folded, made at the first search after a
    // refill so that each further step is a plain scan.
    mutable QList<int> m_searchColumns;
    mutable std::vector<QString> m_searchText;
};
