#pragma once

#include "Spreadsheet.h"
#include "data/dormitory/RoomBatch.h"

// Rooms read from a spreadsheet (a building's list of rooms): the columns found by their
// headers (房间编号, 房间类型, 使用性别, 可否入住, 楼栋), each row a room with what is wrong in
// its cells, its type and building found by name among those there are (a blank building or
// 未分楼栋: none).
namespace RoomSheet {

struct Sheet
{
    QList<RoomBatch::Room> rooms;
    QList<qsizetype> unnamed; // the rooms whose row names no building (the window's choice)
};

// The file's first worksheet; a message naming what is missing when it is no list of rooms.
Fallible<Sheet> read(const QString &path);

} // namespace RoomSheet
