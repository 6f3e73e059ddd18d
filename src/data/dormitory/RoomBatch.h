#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Outcome.h"

#include <QList>
#include <QString>

// Many rooms added at once (a new building's floors): ranges of numbers, each floor's, of one
// building, type, sex and state, previewed room by room with what is wrong, and added in one
// transaction as adding each room would (its floor read from its number: 301 is on 3), logged
// room by room. A number is taken when the room's building (or none) has it.
namespace RoomBatch {

struct Range
{
    int from = 0, to = 0;
};
// "101-130, 201-230" (commas, spaces or 、 between; a single number is a range of one); a
// message in the program's words when the text is not such ranges.
Fallible<QList<Range>> readRanges(const QString &text);

struct Request
{
    QList<Range> ranges;
    qint16 type = 0; // 类型编号
    QString sex;
    bool open = true;
    BuildingId building = BuildingId(); // none: the rooms of no building (未分楼栋)
};

// One room to add, as a range or a sheet's row gives it.
struct Room
{
    int number = 0;
    qint16 type = 0;
    QString sex;
    bool open = true;
    QString problem = QString();        // what reading it found wrong (a sheet's cell)
    int sheetRow = 0;                   // the sheet's row it came from; 0 for a range
    BuildingId building = BuildingId(); // none: of no building
};
// The rooms of a request, by number in the ranges' order.
QList<Room> roomsOf(const Request &request);

struct Entry
{
    int number = 0;
    QString problem; // empty when the room can be added
    Room room = Room();
};
struct Plan
{
    QList<Entry> rooms;
    int problems = 0;
    QString requestProblem; // the type gone, a sex that is none, no room at all
};

// More rooms than this in one request is a slip of the range, not a building.
inline constexpr int mostRooms = 5000;

// Every room of the ranges, by number in their order, with what is wrong (a number taken in
// its building or twice, out of range, a building gone or of the other sex), as the rooms stand
// now.
Fallible<Plan> preview(const Request &request);
// The same for rooms of their own types, sexes and states (a sheet's rows).
Fallible<Plan> preview(const QList<Room> &rooms);
// Adds every room, or none: Refused (its text the first problem) when any has a problem
// inside the transaction. The value: how many were added.
Fallible<int> add(const Request &request);
Fallible<int> add(const QList<Room> &rooms);

} // namespace RoomBatch
