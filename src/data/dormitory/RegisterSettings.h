#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/base/RegisterLists.h"

#include <functional>

class Engine;
class Recordset;

// The office's lists and settings for the building's registers, shared by every desk (kept as
// office settings): the kinds of repair, whether hygiene inspections give scores or grades, the
// grades (best first), the marks below which a room is listed for a notice, the hour by which
// visitors leave, and how many late returns a term the office lets pass. A setting never set
// reads as the office's usual one. Only an administrator changes them.
namespace RegisterSettings {

// The lists as the database keeps them now, through the data store (a failed statement has
// told its notice), or through the query given (the tool's, on an engine).
Fallible<Lists> read();
using Query = std::function<bool(const QString &sql, Recordset *rows)>;
bool read(const Query &query, Lists *lists);
bool read(Engine &db, Lists *lists, EngineError *error);

// The lists saved in one transaction, each setting that changed with its entry in the log:
// Refused (told) for a clerk, Invalid (the text says what) for lists that cannot be used.
Outcome save(const Lists &lists);

} // namespace RegisterSettings
