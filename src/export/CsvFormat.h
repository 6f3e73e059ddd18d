#pragma once

#include "ColumnKind.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// CSV as RFC 4180 has it: fields quoted when they hold a quote, a comma, a carriage return or
// a line feed, quotes doubled, lines ended by CRLF. Texts of text columns that would run as a
// formula get the apostrophe guard; cells of number columns are plain numbers and stay so.
namespace CsvFormat {

inline constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

// One line, with its CRLF, appended to out.
void appendLine(QByteArray *out, const QStringList &cells, const QList<ColumnKind> &kinds);
// Headers are always texts.
void appendHeader(QByteArray *out, const QStringList &headers);
// A whole table, headers first, without a byte-order mark.
QByteArray table(const QStringList &headers, const QList<QStringList> &rows);

} // namespace CsvFormat
