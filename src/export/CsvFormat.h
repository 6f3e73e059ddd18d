#pragma once

#include "ColumnKind.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// CSV as RFC 4180 has it: fields quoted when they hold a quote, a comma, a carriage return or
// a line feed, quotes doubled, lines ended by CRLF.
namespace CsvFormat {

inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// For a spreadsheet program, texts that would run as a formula get the apostrophe guard
// (plain numbers of number columns stay numbers); for a script, every text stays exactly as
// it is.
enum class Guard { Formulas, None };

// One line, with its CRLF, appended to out.
void appendLine(QByteArray *out, const QStringList &cells, const QList<ColumnKind> &kinds,
                Guard guard = Guard::Formulas);
// Headers are always texts.
void appendHeader(QByteArray *out, const QStringList &headers, Guard guard = Guard::Formulas);
// A whole table, headers first, without a byte-order mark.
QByteArray table(const TextTable &table, Guard guard = Guard::Formulas);

} // namespace CsvFormat
