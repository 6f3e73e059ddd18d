#pragma once

#include <Qt>

// What a list's model tells about a column through its header data, besides the header text.
namespace ColumnRoles {

// True for a column that holds numbers (the database's numbers, a report's counts); a column
// of texts answers false however numeric its texts look. Exports write numbers only from such
// columns.
inline constexpr int Number = Qt::UserRole + 1;

} // namespace ColumnRoles
