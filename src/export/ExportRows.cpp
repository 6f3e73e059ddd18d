/*
 * Feeds a table in memory to the exporters, cell by cell.
 */
#include "ExportRows.h"

#include "Utf8.h"

// m_rows refers to the table's own rows, so the table must outlive this object.
TextTableRows::TextTableRows(const TextTable &table) : m_rows(table.rows)
{
    headers = table.headers;
    numberColumns = table.numberColumns;
    percentColumns = table.percentColumns;
    dateColumns = table.dateColumns;
}

void TextTableRows::cell(int column, QByteArray *out) const
{
    out->truncate(0);
    const QStringList &cells = m_rows.at(m_row);
    // A row shorter than the headers gives empty cells.
    if (column < cells.size())
        appendUtf8(out, cells.at(column));
}
