#pragma once

#include <QByteArrayView>
#include <QString>

// A text that a spreadsheet would take for a formula when it reads it from a CSV file or as
// typed input begins with =, +, -, @, a tab or a carriage return. The usual guard for CSV is a
// leading apostrophe, which spreadsheets show as text and never evaluate; plain numbers of
// number columns ("-5") are left alone, as numbers. A text that begins with apostrophes before
// such a character gets one more, so that reading the guard back is exact: one apostrophe is
// taken off exactly where one was put on.
bool isFormulaStart(char16_t first);
// Whether a text (UTF-8) gets the guard.
bool needsFormulaGuard(QByteArrayView utf8);
// A field of a CSV file as it was before the guard.
QString withoutFormulaGuard(const QString &field);
