#pragma once

#include "ExportRows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// CSV as RFC 4180 has it: fields quoted when they hold a quote, a comma, a carriage return or
// a line feed, quotes doubled, lines ended by CRLF.
namespace CsvFormat {

inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// For a spreadsheet program, texts that would run as a formula get the apostrophe guard
// (plain numbers of number columns stay numbers); for a script, every text stays exactly as
// it is.
enum class Guard { Formulas, None };

// One field, a cell's UTF-8 text, appended.
void appendField(QByteArray *out, QByteArrayView text, bool numberColumn, Guard guard);
// A line of headers, which are always texts, with its CRLF.
void appendHeader(QByteArray *out, const QStringList &headers, Guard guard = Guard::Formulas);
// The current row's line, with its CRLF; `cell` is room for a cell's text.
void appendRow(QByteArray *out, const ExportRows &rows, QByteArray *cell,
               Guard guard = Guard::Formulas);
// A whole table, headers first, without a byte-order mark.
QByteArray table(const TextTable &table, Guard guard = Guard::Formulas);

} // namespace CsvFormat
