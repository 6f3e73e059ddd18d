#pragma once

#include "data/base/Identity.h"

#include <QMetaType>

// A building's identity (楼栋标识): what its rooms refer to it by; its name may change. None is
// no building: a room of none is in 未分楼栋.
struct BuildingIdentityTag;
using BuildingId = Identity<BuildingIdentityTag>;

Q_DECLARE_METATYPE(BuildingId)
