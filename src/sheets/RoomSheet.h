#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/RoomBatch.h"

// Rooms read from a spreadsheet (a building's list of rooms): the columns found by their
// headers (房间编号, 房间类型, 使用性别, 可否入住), each row a room with what is wrong in its
// cells, its type found by name among the types there are.
namespace RoomSheet {

struct Sheet
{
    QList<RoomBatch::Room> rooms;
    QStringList unused; // headers of the columns found but not kept (楼栋, while there are none)
};

// The file's first worksheet; a message naming what is missing when it is no list of rooms.
Fallible<Sheet> read(const QString &path);

} // namespace RoomSheet
