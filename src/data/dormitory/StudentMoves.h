#pragma once

#include "data/store/DBCtrl.h"

#include <QDate>
#include <QList>
#include <QString>

// Moving several students at once: out together (several chosen in the list, a class, or
// everyone who moved in before a day), or into another room, or two of them swapping rooms.
// Each is one transaction of the record operations.
namespace StudentMoves {

struct Student
{
    qint16 number = 0;
    QString name, sex, className, inDate;
    qint16 room = 0;
};

// The students of the class (its name exactly as stored), by number.
bool ofClass(const QString &className, QList<Student> *students);
// The students whose move-in date is before the day, by number. A stored date that cannot be
// read as a date leaves its student out, counted in unreadable.
bool movedInBefore(const QDate &day, QList<Student> *students, int *unreadable);
// The students of the numbers, by number; those no longer here are left out.
bool withNumbers(const QList<qint16> &numbers, QList<Student> *students);
// Every class there is, with how many students it has, by name.
bool classes(QList<QPair<QString, int>> *classes);

// How the students leave: each moved out on their own, or all in one batch move-out.
enum class Leaving { EachOnTheirOwn, AsABatch };
// Moves the students out in one transaction, after a backup of a database file when more
// than one goes; moved says how many were still here to go.
DBCtrl::Result moveOut(const QList<qint16> &numbers, Leaving leaving, int *moved = nullptr);

// A student into another room, the other fields kept; Gone when the student or the room is
// no longer there.
DBCtrl::Result changeRoom(qint16 student, qint16 room);
// Two students swap their rooms, in one transaction.
DBCtrl::Result swapRooms(qint16 one, qint16 other);

} // namespace StudentMoves
