#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"

// The rooms as the program reads them, through the data store.
namespace Rooms {

// The room that has the number; no room (an invalid identity) when none has.
Fallible<RoomId> numbered(qint16 number);

} // namespace Rooms
