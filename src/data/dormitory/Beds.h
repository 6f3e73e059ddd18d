#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/Rooms.h"

#include <QList>
#include <QString>

#include <optional>

// The beds of the rooms: a room has beds 1 up to its type's 限住人数, each of at most one
// student (the database keeps it so). A room that the office's rule let past its capacity has
// its extra students in the beds after it; a student written by another program may have none.
namespace Beds {

struct Occupant
{
    qint16 number = 0; // 学号
    QString name, sex, className;
    QString registrar; // 学籍号, where the student has one
};

struct Bed
{
    qint16 number = 0;
    std::optional<Occupant> occupant; // none: free (空)
    bool pastCapacity = false;        // an extra bed, past the type's 限住人数
};

struct RoomBeds
{
    Rooms::Room room;
    QList<Bed> beds;                 // 1 up to the capacity, then any taken past it
    QList<Occupant> withoutBed = {}; // living there without a bed number
    // The beds free within the capacity, lowest first.
    QList<qint16> free() const;
};

// "2号床".
QString bedText(qint16 bed);

// The beds of a room, who is in which; none when the room is gone.
Fallible<std::optional<RoomBeds>> of(RoomId room);
// Those of every room the filter picks, in its order: two reads, whatever the number of rooms
// (door cards and bed lists).
Fallible<QList<RoomBeds>> ofRooms(const Rooms::Filter &filter);
// The beds of the room a student may be given: those free within its capacity, lowest first,
// the student's own bed there counted free (for the editor's choice).
Fallible<QList<qint16>> freeFor(RoomId room, std::optional<qint16> student = std::nullopt);

// Inside a record operation's transaction, through the data store: the beds that students
// moving into rooms get, each in turn (those given before counted taken).
struct Wanted
{
    RoomId room;
    std::optional<qint16> chosen;  // the bed asked for; none: the lowest free
    std::optional<qint16> student; // moving within the room, or out of it: its bed counts free
    // The bed the student has there and keeps (also one past the capacity); none: chosen.
    std::optional<qint16> kept = std::nullopt;
};
struct Given
{
    std::optional<qint16> bed; // none only while beds are not given (setGiven)
    qint16 roomNo = 0;
    QString roomName;
};
// The lowest free bed within the room's capacity, or, when none is (the office's rule let the
// student in all the same), the one after the highest taken. A chosen bed must be within the
// capacity (Invalid) and nobody else's (Refused, naming who is there); Gone when a room is not
// there.
Fallible<QList<Given>> give(const QList<Wanted> &wanted);

// The highest bed taken in each room of the type that is past the capacity given, by room name:
// what keeps a type's 限住人数 from going down; and the same for one room.
Fallible<QStringList> roomsWithBedsPast(qint16 typeId, qint16 capacity);
Fallible<qint16> highestTaken(RoomId room);

// Whether the record operations give beds (on unless turned off); the benchmarks weigh it.
void setGiven(bool on);
bool given();

} // namespace Beds
