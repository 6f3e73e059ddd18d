#pragma once

#include "data/base/Outcome.h"
#include "data/base/TextTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class Cursor;

// What the tool prints: results on standard output, what went wrong on standard error.
void out(const QString &text);
void err(const QString &text);
// Whether it was done; when not, its text goes to standard error.
bool done(const Outcome &outcome);
// A change the data store did not make: its text on standard error unless the data store's
// notices have told it already (a failed statement, a refused right); 1, the exit status.
int notDone(const Outcome &outcome);
// Says which temporary files an earlier, killed run left beside the target, now removed.
void reportStaleTemporaries(const QStringList &removed);
// A table in aligned columns, numbers to the right, under its title and a colon (none for an
// empty title); "(无)" when it has no rows.
void printAligned(const QString &title, const TextTable &table);

// The same for rows that come one at a time (a cursor's), without holding them: each row is
// kept as its line's cells, in memory up to a megabyte and in a temporary file past it, the
// column widths growing with them, and all is printed at the end, when the widths are known.
class AlignedTable
{
public:
    AlignedTable(const QString &title, const QStringList &headers,
                 const QList<bool> &numberColumns);
    ~AlignedTable();
    AlignedTable(const AlignedTable &) = delete;
    AlignedTable &operator=(const AlignedTable &) = delete;

    // False when the temporary file could not be written (it has said why).
    bool add(const QStringList &cells);
    // The same a cell at a time, in UTF-8, as a cursor gives them; endRow() after the last.
    // A cell that is no value (isValue false: a text shown for a missing one) leaves its column
    // as empty for print()'s dropping.
    void cell(QByteArrayView utf8, bool isValue = true);
    bool endRow();
    // Prints the table, leaving out the columns marked so that no row has a value in.
    bool print(const QList<bool> &droppedWhenEmpty = {});

private:
    struct Spill;
    QString m_title;
    QStringList m_headers;
    QList<bool> m_numbers;
    QList<int> m_widths;
    QList<bool> m_used;
    std::string m_rows; // each cell: its bytes' count and width (4 and 2 bytes), its bytes
    int m_column = 0;
    std::unique_ptr<Spill> m_spill;
    qint64 m_count = 0;
};

// A cursor's rows printed as aligned columns, or as CSV for scripts (every text as given, no
// apostrophe against formulas), a row at a time: cell(column, text) appends each cell's UTF-8
// and says whether it is a value (false: a text shown for a missing one). An aligned table
// leaves out the columns marked dropped where no row has a value in them. The
// rows are counted into *count. False when the output (or an aligned table's temporary file)
// could not be written; a failure of the cursor is the caller's to read.
bool printRows(Cursor &rows, const QStringList &headers, const QList<bool> &numbers, bool csv,
               const std::function<bool(int column, QByteArray *text)> &cell,
               const QList<bool> &droppedWhenEmpty = {}, int *count = nullptr);
