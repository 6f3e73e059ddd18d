#pragma once

#include <QString>

// A text that a spreadsheet would take for a formula when it reads it from a CSV file or as
// typed input: one that begins with =, +, -, @, a tab or a carriage return.
bool startsLikeFormula(const QString &text);

// The usual guard for CSV: such a text gets a leading apostrophe, which spreadsheets show as
// text and never evaluate. Plain numbers ("-5") are left alone by the callers, as numbers.
QString guardedForCsv(const QString &text);
