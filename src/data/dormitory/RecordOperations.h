#pragma once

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
namespace DBCtrl {

// Notes given are kept with the student (StudentNotes), in the same transaction.
Outcome AddStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                   qint16 Age, const QString &Phone, const QString &StuClass, const QString &InDate,
                   MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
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
};
Outcome AddStudents(const QList<NewStudent> &students,
                    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked);
// An edit that keeps the room is asked about only when it changes the sex.
Outcome EditStuInfo(qint16 StuNo, const QString &StuName, const QString &Sex, RoomId Room,
                    qint16 Age, const QString &Phone, const QString &StuClass,
                    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
                    const std::optional<QString> &notes = std::nullopt);
// One student out (KeyNo by ByStuNo), or every student of a room.
Outcome DelStuInfo(qint16 StuNo);
Outcome DelStuInfo(RoomId Room);
Outcome AddRoomInfo(qint16 RoomNo, qint16 TypeId, const QString &Sex, bool CanUse);
Outcome EditRoomInfo(RoomId Room, qint16 TypeId, const QString &Sex, bool CanUse);
// A room with its students (KeyNo by ByRoomNo), or every room of a type with theirs.
Outcome DelRoomInfo(RoomId Room);
Outcome DelRoomsOfType(qint16 TypeId);
Outcome AddRoomClass(const QString &TypeName, qint16 FullValue);
Outcome EditRoomClass(qint16 TypeId, const QString &TypeName, qint16 FullValue);
Outcome DelRoomClass(qint16 TypeId);

} // namespace DBCtrl
