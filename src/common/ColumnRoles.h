#pragma once

#include <Qt>

// What a list's model tells about a column through its header data, besides the header text.
namespace ColumnRoles {

// True for a column that holds numbers (the database's numbers, a report's counts); a column
// of texts answers false however numeric its texts look. Exports write numbers only from such
// columns.
inline constexpr int Number = Qt::UserRole + 1;
// True for a column of numbers that are percentages (89.6 for 89.6 %).
inline constexpr int Percent = Qt::UserRole + 2;
// True for a column of dates, shown as the lists show dates (2026/9/1): exports write them as
// dates.
inline constexpr int Date = Qt::UserRole + 3;

} // namespace ColumnRoles
