#pragma once

#include "data/base/Identity.h"

#include <QMetaType>

// A room's identity (房间标识): what students, stays and the log refer to a room by. Its number
// is what a user reads and types, unique within its building; the identity never changes and is
// never another room's. None is no room.
struct RoomIdentityTag;
using RoomId = Identity<RoomIdentityTag>;

Q_DECLARE_METATYPE(RoomId)
