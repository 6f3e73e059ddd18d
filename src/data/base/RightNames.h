#pragma once

#include <QString>

// What only an administrator may do, and why a clerk may not, in the words that the program's
// checks (Rights) and a server's own code both say.
namespace Rights {

enum class Right {
    DeleteRooms,
    EditTypes,
    DeleteTypes,
    Restore,
    ManageUsers,
    ReadLog,
    ChangeSettings, // what every desk of the office shares, the registers' lists among it
    Undo,           // a change undone from the log
    SetFees,        // the terms and each room type's fee
    CorrectFees,    // a correction (冲正) of a charge, a payment or a refund
    RefundFees,     // money paid back (退费)
    DeleteBuildings,
    DeleteEntries, // an entry of the building's registers
    ReadIdNumbers, // a visitor's whole document number
};

// Why it is refused, for a disabled control's tooltip and the refusal's box.
QString whyNot(Right right);

} // namespace Rights
