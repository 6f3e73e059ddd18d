#pragma once

#include "data/base/EngineError.h"
#include "data/base/Outcome.h"
#include "data/base/RightNames.h"

#include <QString>

class Engine;

// What only an administrator may do; a clerk moves students in, out and between rooms, edits
// them, adds and changes rooms and buildings, adds room types, and runs the queries, the report
// and the exports. Checked here, where every window and the tool pass, against the role the
// database gives the account now (read inside the operation's transaction, Session), never against
// anything a desk keeps.
namespace Rights {

// By the role last read (for what a window offers).
bool allows(Right right);
// Done when the account may, its role read afresh through the data store (inside the caller's
// transaction); otherwise the refusal, told through the data store's notices.
Outcome check(Right right);
// The same on an engine, for the changes of the accounts; the refusal is not told.
Outcome check(Engine &db, Right right);

} // namespace Rights
