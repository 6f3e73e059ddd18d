#include "data/dormitory/Rooms.h"

#include "data/store/DBCtrl.h"

namespace Rooms {

using DBCtrl::Rs;

Fallible<RoomId> numbered(qint16 number)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 房间标识 from 房间信息 where 房间编号=?"),
                            {number}))
        return DBCtrl::failure();
    return Rs.recordCount() == 0 ? RoomId() : RoomId(Rs.field(0).toInt());
}

} // namespace Rooms
