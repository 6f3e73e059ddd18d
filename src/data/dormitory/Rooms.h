#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/store/Rows.h"

#include <QList>
#include <QString>

#include <optional>

// The rooms as the windows and the tool read them, through the data store. A room's number is
// unique within its building (the rooms of no building, 未分楼栋, being one more); a user reads
// a room by its name, roomName() of RoomNames.h: "3号楼 512", or "512" in no building.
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
    BuildingId building;         // none: 未分楼栋
    QString buildingName;        // empty for none
    std::optional<qint16> floor; // 楼层, where it has one
    qint64 occupants = 0;        // counted when the filter asks for it
    qint64 free = 0;             // the beds left, likewise

    // As the user reads it: "3号楼 512", "512".
    QString name() const;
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
inline const QString buildingColumn = QStringLiteral("楼栋");       // its name; empty for none
inline const QString floorColumn = QStringLiteral("楼层");          // Null where none
inline const QString buildingIdColumn = QStringLiteral("楼栋标识"); // Null for none

struct Filter
{
    QString typeName;          // the rooms of the types of that name; all when empty
    bool ofKnownTypes = false; // only rooms whose type is there
    RoomId except;             // all but this room
    QString suitableFor;       // only rooms open to moving in, of this sex, with a free bed
    bool counted = false;      // with their occupants and free beds
    // Only the rooms of these buildings (BuildingId() for those of none); all when empty.
    QList<BuildingId> buildings = {};
    std::optional<qint16> floor = std::nullopt; // only those of this floor
};
// The rooms the filter asks for, the rooms of no building first, then building by building in
// the order they were registered, each by number.
Fallible<Rows<Room>> list(const Filter &filter = {});
// The room of the identity; none when it is gone.
Fallible<std::optional<Room>> withId(RoomId room);
// The room that has the number in the building (none: in no building); no room (an invalid
// identity) when none has.
Fallible<RoomId> numbered(qint16 number, BuildingId building = BuildingId());
// The room a user named ("3号楼 512", "512", "512室"): a name without a building is the room of
// that number in no building, or the only room of that number in any. Invalid, saying why, when
// no room or several have that name.
Fallible<Room> named(const QString &typed);
// The number offered for a new room of the building: one above its highest (100 when it has
// none), or, when that would not fit, the lowest free one from 100 up; none when no number is
// left.
Fallible<std::optional<qint16>> proposedNumber(BuildingId building = BuildingId());

// SQL: the condition that the room of the alias is in one of the buildings (BuildingId() for
// none), its values appended to params; for the lists that filter by building.
QString inBuildings(const QString &room, const QList<BuildingId> &buildings, QList<Value> *params);

// The floors the rooms of the buildings are on (all rooms' when none given), lowest first.
Fallible<QList<qint16>> floors(const QList<BuildingId> &buildings = {});

} // namespace Rooms
