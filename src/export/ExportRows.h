#pragma once

#include "data/base/TextTable.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// What an export reads: the headers, which columns hold numbers, and each cell's text as
// UTF-8, row after row, each read once: a list's rows, or a query's rows as the database
// gives them, handed over without a QString each and without being held.
class ExportRows
{
public:
    virtual ~ExportRows() = default;

    QStringList headers;
    QList<bool> numberColumns;
    QList<bool> percentColumns; // numbers of percent: 89.6 for 89.6 %
    QList<bool> dateColumns;    // dates as the lists show them, 2026/9/1, or as ISO dates

    // How many rows there are, for telling how far the export is; -1 when that is known only
    // at the end.
    virtual int rowCount() const = 0;
    // Moves to the next row (the first, at first); false after the last, or when reading them
    // failed (failure() then says why).
    virtual bool next() = 0;
    // A cell of the current row: its text as well-formed UTF-8 in place of what `out` held; an
    // empty cell leaves it empty.
    virtual void cell(int column, QByteArray *out) const = 0;
    // Why the rows ended before their end, in the program's words; empty when they did not.
    virtual QString failure() const { return QString(); }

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
    bool next() override { return ++m_row < m_rows.size(); }
    void cell(int column, QByteArray *out) const override;

private:
    const QList<QStringList> &m_rows;
    qsizetype m_row = -1;
};
