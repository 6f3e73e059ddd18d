/*
 * Shows a snapshot as a flat list by translating two numbers at each access: the list's column
 * into a field through m_fieldIndex, and the shown row into a snapshot row through snapshotRow().
 * setRows() rebuilds the first map and drops the caches; orderRows() rebuilds the second, for
 * setRows() and sort() alike. The caches for number columns and for searching are filled by const
 * methods when first needed, and do not depend on the shown order, so a sort leaves them valid.
 */
#include "RecordsetModel.h"

#include "ColumnRoles.h"
#include "data/base/LongTexts.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
// Joins the searched cells of a row; nobody types it, so no match can run across two cells.
constexpr QChar cellSeparator(0x1F);
} // namespace

RecordsetModel::RecordsetModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

void RecordsetModel::setRows(const Recordset &rows)
{
    beginResetModel();
    m_rows = rows;
    m_fieldIndex.clear();
    // Needed before orderRows(), which finds the sorted field through this map. The sort column
    // itself is kept, so a refill comes out in the order last chosen.
    for (const Column &column : std::as_const(m_columns))
        m_fieldIndex.push_back(m_rows.fieldIndex(column.field));
    m_numberColumn.assign(m_fieldIndex.size(), -1);
    m_searchColumns.clear();
    m_searchText.clear();
    orderRows();
    endResetModel();
}

QString RecordsetModel::text(int row, int column) const
{
    if (column < 0 || size_t(column) >= m_fieldIndex.size() || row < 0 || row >= rowCount())
        return QString();
    const Value cell = m_rows.value(snapshotRow(row), m_fieldIndex[size_t(column)]);
    const auto &format = m_columns.at(column).format;
    return format ? format(cell) : cell.toString();
}

Value RecordsetModel::value(int row, const QString &field) const
{
    if (row < 0 || row >= rowCount())
        return Value();
    return m_rows.value(snapshotRow(row), m_rows.fieldIndex(field));
}

int RecordsetModel::rowWith(const QString &field, const Value &value) const
{
    // A negative index means that the snapshot has no such field.
    const int column = m_rows.fieldIndex(field);
    if (column < 0 || value.isNull())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        if (m_rows.value(snapshotRow(row), column) == value)
            return row;
    }
    return -1;
}

void RecordsetModel::appendText(int row, int column, QByteArray *out) const
{
    if (column < 0 || size_t(column) >= m_fieldIndex.size() || row < 0 || row >= rowCount())
        return;
    // The export form goes first, then the list's form, and only a column with neither has its
    // stored value appended directly.
    if (const auto &exported = m_columns.at(column).exported) {
        out->append(
            exported(m_rows.value(snapshotRow(row), m_fieldIndex[size_t(column)])).toUtf8());
        return;
    }
    // A column that shows its values in a form of its own is saved as it shows them.
    if (const auto &format = m_columns.at(column).format) {
        out->append(format(m_rows.value(snapshotRow(row), m_fieldIndex[size_t(column)])).toUtf8());
        return;
    }
    m_rows.appendText(snapshotRow(row), m_fieldIndex[size_t(column)], out);
}

bool RecordsetModel::isNumberColumn(int column) const
{
    if (column < 0 || size_t(column) >= m_fieldIndex.size())
        return false;
    qint8 &known = m_numberColumn[size_t(column)];
    // The scan runs once per refill and stops at the first value that is neither Integer nor Null.
    // Without rows the answer is no; a column of Nulls alone counts as numbers.
    if (known < 0) {
        const int field = m_fieldIndex[size_t(column)];
        bool numbers = field >= 0 && m_rows.recordCount() > 0;
        for (int row = 0; row < m_rows.recordCount() && numbers; ++row) {
            const Value::Type type = m_rows.typeAt(row, field);
            numbers = type == Value::Type::Integer || type == Value::Type::Null;
        }
        known = numbers ? 1 : 0;
    }
    return known == 1;
}

void RecordsetModel::sort(int column, Qt::SortOrder order)
{
    // Must come before the persistent indexes are read, since views may store their selection as
    // such indexes on this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The snapshot rows behind the indexes, taken while the old order still stands; orderRows()
    // overwrites it.
    std::vector<int> followed;
    followed.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        followed.push_back(snapshotRow(index.row()));

    // Any column out of range counts as -1, the query's order.
    m_sortColumn = column >= 0 && column < columnCount() ? column : -1;
    m_sortOrder = order;
    orderRows();

    QModelIndexList after;
    if (!before.isEmpty()) {
        // The inverse of the new order: if m_order is {2, 0, 1}, shownRow is {1, 2, 0}, so an
        // index that followed snapshot row 2 moves to shown row 0.
        std::vector<int> shownRow(static_cast<size_t>(rowCount()));
        for (int row = 0; row < rowCount(); ++row)
            shownRow[size_t(snapshotRow(row))] = row;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(shownRow[followed[size_t(i)]], before.at(i).column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void RecordsetModel::orderRows()
{
    m_order.clear();
    // Before the first setRows() the field map is empty: the chosen sort is only remembered and
    // takes effect when rows arrive.
    if (m_sortColumn < 0 || size_t(m_sortColumn) >= m_fieldIndex.size())
        return;
    const int field = m_fieldIndex[size_t(m_sortColumn)];
    const int count = m_rows.recordCount();
    if (field < 0 || count == 0)
        return;
    m_order.resize(size_t(count));
    std::iota(m_order.begin(), m_order.end(), 0);
    const bool ascending = m_sortOrder == Qt::AscendingOrder;

    // A single Text value makes the whole column sort as text, so that all rows are compared in
    // one way.
    bool numbers = true;
    for (int row = 0; row < count && numbers; ++row) {
        const Value::Type type = m_rows.value(row, field).type();
        numbers = type != Value::Type::Text;
    }
    if (numbers) {
        std::vector<qint64> keys(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row) {
            const Value value = m_rows.value(row, field);
            // Null gets the lowest key: first when ascending, last when descending.
            keys[size_t(row)] = value.isNull() ? std::numeric_limits<qint64>::min() : value.toInt();
        }
        // Descending swaps the operands rather than reversing the result, which would turn equal
        // rows out of the query's order.
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            return ascending ? keys[size_t(a)] < keys[size_t(b)]
                             : keys[size_t(b)] < keys[size_t(a)];
        });
        return;
    }

    // One sort key per row, made once: comparing keys is a byte compare.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Digits compare by their value, so "2" comes before "10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(count));
    for (int row = 0; row < count; ++row)
        keys.push_back(collator.sortKey(m_rows.value(row, field).toString()));
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        return ascending ? keys[size_t(a)].compare(keys[size_t(b)]) < 0
                         : keys[size_t(b)].compare(keys[size_t(a)]) < 0;
    });
}

void RecordsetModel::prepareSearch(const QList<int> &columns) const
{
    const int count = m_rows.recordCount();
    // The size is compared too: after a refill the remembered columns are empty and would equal an
    // empty request.
    if (columns == m_searchColumns && m_searchText.size() == size_t(count))
        return;
    m_searchColumns = columns;
    m_searchText.clear();
    m_searchText.reserve(size_t(count));
    std::vector<int> fields;
    for (int column : columns) {
        if (column >= 0 && size_t(column) < m_fieldIndex.size())
            fields.push_back(m_fieldIndex[size_t(column)]);
    }
    // The cells' UTF-8 joined as they are, then one text made of them.
    QByteArray cells;
    // 0x1F is below 0x80 and so a single byte in UTF-8.
    const char separator = char(cellSeparator.unicode());
    for (int row = 0; row < count; ++row) {
        cells.truncate(0);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                cells += separator;
            m_rows.appendText(row, fields[i], &cells);
        }
        m_searchText.push_back(QString::fromUtf8(cells).toCaseFolded());
    }
}

int RecordsetModel::findRow(const QString &text, const QList<int> &columns, int from,
                            bool forward) const
{
    const int count = rowCount();
    // An empty text is contained in every string and would match the starting row.
    if (text.isEmpty() || text.contains(cellSeparator) || count == 0)
        return -1;
    prepareSearch(columns);
    const QString wanted = text.toCaseFolded();
    // Brings any start into range, negative ones too: with 5 rows, -1 becomes 4 and 5 becomes 0. A
    // caller can therefore pass the current row plus or minus one.
    int row = ((from % count) + count) % count;
    for (int step = 0; step < count; ++step) {
        if (m_searchText[size_t(snapshotRow(row))].contains(wanted))
            return row;
        // Adding count before subtracting keeps the step back from row 0 from going negative.
        row = forward ? (row + 1) % count : (row + count - 1) % count;
    }
    return -1;
}

int RecordsetModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat list.
    return parent.isValid() ? 0 : m_rows.recordCount();
}

int RecordsetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordsetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return LongTexts::forList(text(index.row(), index.column()));
    case Qt::ToolTipRole:
        return LongTexts::forTooltip(text(index.row(), index.column()));
    case Qt::EditRole: // all of it, for an export
        return text(index.row(), index.column());
    default:
        break;
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    return QVariant();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(section).header;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    // The first request after a refill may scan the whole column; later ones read the cached
    // answer.
    if (role == ColumnRoles::Number)
        return isNumberColumn(section);
    if (role == ColumnRoles::Date)
        return m_columns.at(section).date;
    return QVariant();
}

int RecordsetModel::findKey(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        // Compares the text as shown, with the column's format applied. The parameter hides the
        // method of the same name, hence this->.
        if (this->text(row, 0) == text)
            return row;
    }
    return -1;
}
