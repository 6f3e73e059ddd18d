#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/engine/Engine.h"
#include "data/schema/Occupants.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class Recordset;

// How many students live in a room, said once: a student lives in the room that its row's
// 房间标识 names. Every place that counts beds (the move-in rule, the change of room, the
// intake, the report, check, the room manager) counts through here.
namespace Occupancy {

// Before a transaction counts rooms' free beds to move students in: the rooms held until it
// ends, in the order of their identities, so that another desk moving students into one of
// them meanwhile waits, then counts this one's students too. False when it failed (told).
bool holdRooms(const QList<RoomId> &rooms);
// The statement that holds them, for work that sends it with others (DBCtrl::inOneExchange).
Engine::Queued holdingRooms(const QList<RoomId> &rooms);
// Every room, for work that may move students into any (an intake).
bool holdEveryRoom();

// The students living in a room, through the data store.
Fallible<qint64> of(RoomId room);
// Those of every room that has any, by the room.
Fallible<QHash<RoomId, qint64>> ofEveryRoom();
// The rooms of a type and the students living in them: what deleting the type takes.
struct OfType
{
    qint64 rooms = 0;
    qint64 students = 0;
};
Fallible<OfType> ofType(qint16 typeId);

// The students of one room: how many, and how many of each sex.
struct Occupants
{
    qint64 all = 0;
    QList<QPair<QString, qint64>> bySex;
    void add(const QString &sex);
};
// One plain pass over every student, each with the identity of its room and its sex (男 and
// 女 as numbers, so that no text is made for them; another value as its text): summed by the
// caller with occupantsOf, not grouped in SQL, where the engine would sort the whole table.
extern const QString everyStudentSql;
QHash<qint64, Occupants> occupantsOf(const Recordset &everyStudent);

} // namespace Occupancy
