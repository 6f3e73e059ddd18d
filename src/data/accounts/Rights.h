#pragma once

#include "data/base/Outcome.h"

#include <QString>

// What only an administrator may do; a clerk moves students in, out and between rooms, edits
// them, adds and changes rooms, adds room types, and runs the queries, the report and the
// exports. Checked here, where every window and the tool pass, against the role that the
// database gave the account at its login (Session), never against anything a desk keeps.
namespace Rights {

enum class Right {
    DeleteRooms,
    EditTypes,
    DeleteTypes,
    Restore,
    ManageUsers,
    ReadLog,
    ChangeSettings, // what every desk of the office shares
};

bool allows(Right right);
// Why it is refused, for a disabled control's tooltip and the refusal's box.
QString whyNot(Right right);
// Done when the account may; otherwise the refusal, told through the data store's notices.
Outcome check(Right right);

} // namespace Rights
