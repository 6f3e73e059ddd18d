#pragma once

#include "data/base/Outcome.h"
#include "data/dormitory/MoveInRules.h"

#include <QString>
#include <QStringList>

// Undoing a change from the log of changes (撤销): the change an entry belongs to (a move-in, a
// move-out, a change of room, a swap, an edit of a student, or a whole batch such as an intake
// or a class move-out) put back as it was, as a new change in one transaction, whose entries
// say so and name the entry undone; the log's own entries stay as they are. Refused, with the
// reason, where what came after depends on it. Undoing an undo does the change again (重做).
// Only an administrator may.
namespace Undo {

// The change an entry belongs to, as the question before undoing it names it.
struct Change
{
    qint64 entry = 0;
    QString operation, time, user; // the entry's, its time as the desk shows it
    QString undoWord;              // what undoing it is called: 撤销迁出, 重做迁出
    QStringList students;          // the students it changed, by number, in order
};
// Refused ("这条记录不能撤销: ...") when it cannot be undone as it is now; Gone when no such entry.
Fallible<Change> changeOf(qint64 entry);
// "撤销 2027/1/3 10:15:00 admin 的迁出(学号 5 的学生)吗?", "重做 … admin 撤销了的迁出(…)吗?"
QString question(const Change &change);
// Undoes it: done, Refused with the reason, or Warning when the office's rule asks about a room
// a student goes back into (the same call again with consent goes ahead).
Outcome undo(qint64 entry, MoveInRules::Consent consent = MoveInRules::Consent::NotAsked);
// The text of a refusal, from its reason.
QString cannotText(const QString &reason);

} // namespace Undo
