#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/store/Rows.h"

#include <QString>

#include <optional>

// The rooms as the windows and the tool read them, through the data store, by number.
namespace Rooms {

struct Room
{
    RoomId id;
    qint16 number = 0;
    qint16 type = 0;
    QString typeName; // empty when the type is not there
    qint16 capacity = 0;
    bool canUse = false;
    QString sex;
    qint64 occupants = 0; // counted when the filter asks for it
    qint64 free = 0;      // the beds left, likewise

    static Room read(const Recordset &rows, int row);
};

// The columns of a list of rooms, for a list that shows them.
inline const QString numberColumn = QStringLiteral("房间编号");
inline const QString typeNameColumn = QStringLiteral("类型名称");
inline const QString canUseColumn = QStringLiteral("可否入住"); // reads "True" or "False"
inline const QString sexColumn = QStringLiteral("使用性别");
inline const QString capacityColumn = QStringLiteral("限住人数");
inline const QString occupantsColumn = QStringLiteral("已住人数");
inline const QString freeColumn = QStringLiteral("空床位");
inline const QString idColumn = QStringLiteral("房间标识");

struct Filter
{
    QString typeName;          // the rooms of the types of that name; all when empty
    bool ofKnownTypes = false; // only rooms whose type is there
    RoomId except;             // all but this room
    QString suitableFor;       // only rooms open to moving in, of this sex, with a free bed
    bool counted = false;      // with their occupants and free beds
};
Fallible<Rows<Room>> list(const Filter &filter = {});
// The room of the identity; none when it is gone.
Fallible<std::optional<Room>> withId(RoomId room);
// The room that has the number; no room (an invalid identity) when none has.
Fallible<RoomId> numbered(qint16 number);
// The number offered for a new room: one above the highest (100 when there is none), or, when
// that would not fit, the lowest free one from 100 up; none when no number is left.
Fallible<std::optional<qint16>> proposedNumber();

} // namespace Rooms
