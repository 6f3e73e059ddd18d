#pragma once

#include "data/base/TextTable.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What an export reads: the headers, which columns hold numbers, and each cell's text as
// UTF-8, read once and in order. A list's rows or a query's snapshot hand their cells over
// without a QString each.
class ExportRows
{
public:
    virtual ~ExportRows() = default;

    QStringList headers;
    QList<bool> numberColumns;
    QList<bool> percentColumns; // numbers of percent: 89.6 for 89.6 %
    QList<bool> dateColumns;    // dates as the lists show them, 2026/9/1, or as ISO dates

    virtual int rowCount() const = 0;
    // The cell's text as well-formed UTF-8 in place of what `out` held; an empty cell leaves
    // it empty.
    virtual void cell(int row, int column, QByteArray *out) const = 0;

    bool isNumberColumn(int column) const { return numberColumns.value(column, false); }
    bool isPercentColumn(int column) const { return percentColumns.value(column, false); }
    bool isDateColumn(int column) const { return dateColumns.value(column, false); }
    int columnCount() const { return int(headers.size()); }
};

// The rows of a table of texts.
class TextTableRows : public ExportRows
{
public:
    explicit TextTableRows(const TextTable &table);
    int rowCount() const override { return int(m_rows.size()); }
    void cell(int row, int column, QByteArray *out) const override;

private:
    const QList<QStringList> &m_rows;
};
