#pragma once

#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/MoveInRules.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Moving several students at once: out together (several chosen in the list, a class, or
// everyone who moved in before a day), or into another room, or two of them swapping rooms.
// Each is one transaction of the record operations.
namespace StudentMoves {

struct Student
{
    qint16 number = 0;
    QString name, sex, className, inDate;
    qint16 room = 0; // the room's number, as the lists show it
    RoomId roomId;
    QString roomName;          // as the user reads it: "3号楼 512"
    std::optional<qint16> bed; // where the student has one
};

// The students of the class (its name exactly as stored), by number.
Fallible<QList<Student>> ofClass(const QString &className);
// The students whose move-in date is before the day, by number. A stored date that cannot be
// read as a date leaves its student out, counted in unreadable.
struct Before
{
    QList<Student> students;
    int unreadable = 0;
};
Fallible<Before> movedInBefore(const QDate &day);
// The students of the numbers, by number; those no longer here are left out.
Fallible<QList<Student>> withNumbers(const QList<qint16> &numbers);
// Every class there is, with how many students it has, by name.
Fallible<QList<QPair<QString, int>>> classes();

// How the students leave: each moved out on their own, or all in one batch move-out.
enum class Leaving { EachOnTheirOwn, AsABatch };
// Moves the students out in one transaction, after a backup of a database file when more
// than one goes. The value: how many were still here to go.
Fallible<int> moveOut(const QList<qint16> &numbers, Leaving leaving);

// A student into another room (or another bed of the same), the other fields kept, under the
// office's move-in rule, into the bed chosen or the lowest free; Gone when the student or the
// room is no longer there.
Outcome changeRoom(qint16 student, RoomId room,
                   MoveInRules::Consent consent = MoveInRules::Consent::NotAsked,
                   std::optional<qint16> bed = std::nullopt);
// What the rule for changes says of two students swapping rooms, before it is asked: done when
// it lets the swap go on unasked, Warning (its text what is wrong) when it asks, Refused (its
// text the refusal's box) when it refuses; Gone when a student is no longer here.
Outcome checkSwap(qint16 one, qint16 other);
// Two students swap their rooms and beds (two of one room their beds), in one transaction,
// under the rule for changes.
Outcome swapRooms(qint16 one, qint16 other,
                  MoveInRules::Consent consent = MoveInRules::Consent::NotAsked);

} // namespace StudentMoves
