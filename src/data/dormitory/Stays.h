#pragma once

#include "data/base/EngineError.h"
#include "data/base/RoomId.h"
#include "data/engine/Engine.h"

#include "data/base/Text.h"

#include <QDate>
#include <QString>

// The stays: who lived in which room from when to when, and who recorded it. Every record
// operation that moves a student writes its stays here, inside its own transaction: a move-in
// opens one, a move-out closes it, a change of room closes one and opens the next the same
// day, and deleting a room or a type closes the stays of everyone in it.
namespace Stays {

// How a stay ended.
enum class End { MovedOut, ChangedRoom, RoomDeleted, TypeDeleted, BatchMoveOut };
// The text a stay's end is kept and shown as.
QString endText(End end);

// While one lives, the stays that record operations close end for this reason (a batch
// move-out says BatchMoveOut); without one, each operation gives its own. When several live,
// the first one made holds: the caller that started the work knows why.
class Ending
{
public:
    explicit Ending(End end);
    ~Ending();
    Ending(const Ending &) = delete;
    Ending &operator=(const Ending &) = delete;
};

// What the record operations call, once each, inside their transaction, through the data
// store (non-queries only: a cascade walks the shared result set meanwhile). False when a
// statement failed; the data store has told it.
// After a new student's row is written: opens the stay, from the move-in date given (today
// when it cannot be read).
bool movedIn(qint16 studentNo, const QString &inDate);
// The same for several new students of one move-in date.
bool movedIn(const QList<Value> &studentNumbers, const QString &inDate);
// On a server, a new student's row and its stay in one statement: `insertReturning` inserts the
// row (returning it whole), its bound values before movedInValues; the statement returns the
// number of the student whose stay it opened. Only while stays are kept (keeping()).
QString movedInWith(const QString &insertReturning);
QList<Value> movedInValues(const QString &inDate);
bool keeping();
// After a student's row is rewritten: a new room closes the stay and opens the next one
// today; the open stay takes the student's details as they are now.
bool edited(qint16 studentNo);
// Before a student's row, or every row of a room, is deleted: closes their stays today.
bool leaving(qint16 studentNo);
bool leavingRoom(RoomId room);
// After rooms were put into another building, or their building renamed: the stays that last
// in the rooms `inRooms` names (a condition on a room's identity: "in (...)", its values bound)
// name the building as it is now; a stay that ended keeps the name it had then.
bool roomsRenamed(const QString &inRooms, const QList<Value> &params);
// How a transaction that deletes students is kept apart from other desks' work: the students
// it deletes are those whose stays it closed, a desk that moved someone in or out meanwhile
// makes it run again.
inline constexpr Engine::Isolation deleting = Engine::Isolation::Serializable;
// Before the rooms of a type go, room by room with their students: closes the stays of
// everyone in them at once, which is much cheaper than room by room; while it lives, leaving()
// finds nothing more to close in a room. ok(): whether the statements ran.
class LeavingType
{
public:
    explicit LeavingType(qint16 typeId);
    ~LeavingType();
    LeavingType(const LeavingType &) = delete;
    LeavingType &operator=(const LeavingType &) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// Whether the record operations keep stays (on unless turned off); the benchmarks weigh it.
void setKept(bool on);

// A date in any form the program has written or a user types: the Chinese short date
// (2026/12/22), the import's 2019/3/5, ISO, 2026年12月22日, an English 30 Aug 2023, a
// day.month.year, or a day and month that cannot be taken one for the other. Invalid when it
// cannot be read for certain: never a guess.
using ::readDate;
// The form a stay's date is kept in (yyyy-MM-dd), and the one it is shown in (2026/12/22);
// an unknown move-in date is shown as unknownDate.
inline QString isoText(const QDate &date)
{
    return isoDateText(date);
}
QString shownDate(const QString &iso);
inline const QString unknownDate = QStringLiteral("不详");

} // namespace Stays
