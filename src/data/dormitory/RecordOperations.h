#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/MoveInRules.h"
#include "data/store/DBCtrl.h"

#include <QList>
#include <QString>

#include <optional>

// The record operations of the data store: they add, change and delete students, rooms and
// room types, each in one transaction through ExecuteSQL, with the stays and the log entries
// of what they change, and say what they came to: done, a number or name taken (Taken), what
// the row would refer to gone (Gone), refused to the account (Refused, told), or a statement
// failed (Failed, told). A room is named by its identity; a student's row keeps the room's
// number beside it, as the lists show it. A student moved into a room is held to the office's
// move-in rule there (MoveInRules::apply: Refused, or a Warning until the call is made again
// with the user's consent). A phone is stored with its full-width digits and signs as ASCII
// (phoneText).
//
// A student moved into a room gets a bed there: the one chosen (Bed), which must be within the
// room's capacity (Invalid) and nobody else's (Refused, the text naming who is there), or the
// lowest free one; when none is free and the office's rule lets the student in all the same,
// the one after the highest taken (Beds::give). The database keeps two students from one bed:
// of two desks choosing the same bed at once, one gets it and the other is refused.
namespace DBCtrl {

// Notes given are kept with the student (StudentNotes), in the same transaction.
Outcome AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                   qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate,
                   MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
                   std::optional<qint16> Bed = std::nullopt,
                   const std::optional<QString> &notes = std::nullopt);
// A batch of new students, as AddStuInfo would add each (the same checks, rows, stays and log
// entries) but a few hundred to a statement: a term's intake on a server waits for dozens of
// round trips, not for thousands. Taken when any number is, Gone when any room is.
struct NewStudent
{
    qint16 StuNo = 0;
    QString StuName, Sex;
    RoomId Room;
    qint16 Age = 0;
    QString Phone, StuClass, InDate;
    std::optional<qint16> Bed = std::nullopt; // the lowest free when none
};
Outcome AddStudents(const QList<NewStudent> &students,
                    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked);
// An edit that keeps the room is asked about only when it changes the sex. Without a bed
// chosen, a student who stays in the room keeps the bed (or gets the lowest free, having none),
// and one who moves gets the lowest free in the new room; a bed chosen must be free.
Outcome EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                    qint16 Age, const QString &Phone, const QString &StuClass,
                    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
                    std::optional<qint16> Bed = std::nullopt,
                    const std::optional<QString> &notes = std::nullopt);
// Two students swap their rooms and beds (two of one room their beds), their other fields
// kept; only the rooms' sex and whether they are open count for the office's rule (the move-in
// rule, or that for changes).
Outcome SwapStuInfo(qint16 One, qint16 Other,
                    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
                    MoveInRules::Move move = MoveInRules::Move::MoveIn);
// One student out (KeyNo by ByStuNo), or every student of a room.
Outcome DelStuInfo(qint16 StuNo);
Outcome DelStuInfo(RoomId Room);
// Where a room is: its building (none: 未分楼栋) and floor.
struct RoomPlace
{
    BuildingId building;
    std::optional<qint16> floor;
};
// A room of no building whose floor is what its number reads as (301: 3), or of the place
// given. Taken when the building has a room of that number; Refused when the building is of the
// other sex; Gone when the type or the building is no longer there.
Outcome AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
Outcome AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse,
                    const RoomPlace &Place);
// The room's place kept, or changed. A type whose capacity is below the highest bed taken in
// the room is refused (where it is below the room's capacity now), naming the bed.
Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse);
Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse,
                     const RoomPlace &Place);
// Rooms put into a building (none: 未分楼栋), each keeping its number, type and floor, in one
// transaction: Taken, naming them, when the building has rooms of their numbers; Refused when
// it is of another sex than any of them.
Outcome PutRoomsInBuilding(const QList<RoomId> &Rooms, BuildingId Building);
// A room with its students (KeyNo by ByRoomNo), or every room of a type with theirs.
Outcome DelRoomInfo(RoomId Room);
Outcome DelRoomsOfType(qint16 TypeId);
Outcome AddRoomClass(const QString &TypeName, qint16 FullValue);
// A capacity lowered below the highest bed taken in a room of the type is refused, naming the
// rooms and their beds.
Outcome EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue);
Outcome DelRoomClass(qint16 TypeId);

// The buildings, a name once each (stored trimmed; Invalid when it cannot be a name, Taken, the
// text saying so, when another building has it), of one sex (男, 女) or of either (empty), with
// a note. An edit to one sex is refused while the building has rooms of the other; deleting is
// an administrator's, and is refused while the building has rooms, saying how many. Each change
// is in the log as 楼栋.
Outcome AddBuilding(const QString &Name, const QString &Sex, const QString &Note);
Outcome EditBuilding(BuildingId Building, const QString &Name, const QString &Sex,
                     const QString &Note);
Outcome DelBuilding(BuildingId Building);

} // namespace DBCtrl
