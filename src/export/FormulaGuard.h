#pragma once

// A text that a spreadsheet would take for a formula when it reads it from a CSV file or as
// typed input begins with =, +, -, @, a tab or a carriage return. The usual guard for CSV is a
// leading apostrophe, which spreadsheets show as text and never evaluate; plain numbers of
// number columns ("-5") are left alone, as numbers.
bool isFormulaStart(char16_t first);
