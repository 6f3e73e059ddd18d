/*
 * Keeps each student's notes as one row of 学生备注, keyed by 学号. Each function reports by its bool
 * whether its statements ran, and none opens a transaction, so notes and log entries stand or fall
 * with the caller's. keep() and keepNew() log what they write; the forget functions delete without
 * a log entry.
 */
#include "data/dormitory/StudentNotes.h"

#include "data/accounts/AuditLog.h"
#include "data/store/DBCtrl.h"

namespace StudentNotes {

// No row and an empty row both give empty notes and true; false means the statement failed.
bool of(qint16 stuNo, QString *notes)
{
    notes->clear();
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 备注 from 学生备注 where 学号=%1").arg(stuNo)))
        return false;
    if (DBCtrl::Rs.recordCount() > 0)
        *notes = DBCtrl::Rs.field(0).toString();
    return true;
}

bool keep(qint16 stuNo, const QString &notes)
{
    // The old notes are needed twice: to see whether anything changes, and as the log's text of
    // what was there before.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 备注 from 学生备注 where 学号=%1").arg(stuNo)))
        return false;
    const bool row = DBCtrl::Rs.recordCount() > 0;
    const QString before = row ? DBCtrl::Rs.field(0).toString() : QString();
    // A student without a row counts as having empty notes, so clearing notes that were never
    // there writes no row and no log entry.
    if (before == notes)
        return true;
    // One statement on both engines; cleared notes stay as an empty row, so that the log
    // says each change as the server's own code says it: the first notes added, later ones
    // changed.
    return DBCtrl::ExecuteSQL(QStringLiteral("insert into 学生备注 (学号, 备注) values (%1, ?) on "
                                             "conflict (学号) do update set 备注 = excluded.备注")
                                  .arg(stuNo),
                              {notes}) &&
           AuditLog::write({row ? AuditLog::changedText : AuditLog::addedText,
                            AuditLog::Record::Student, QString::number(stuNo),
                            row ? AuditLog::notesLabel + before : QString(),
                            AuditLog::notesLabel + notes});
}

// A plain insert, unlike keep(): a student who already has a row, even an empty one, makes the
// statement fail.
bool keepNew(const QList<QPair<qint16, QString>> &notes)
{
    // Bounds the values bound in one statement: 1200 notes go in as 500, 500 and 200. Empty notes
    // count towards a slice but are not inserted.
    constexpr qsizetype perStatement = 500;
    for (qsizetype from = 0; from < notes.size(); from += perStatement) {
        QStringList rows;
        QList<Value> params;
        for (const auto &[stuNo, text] : notes.mid(from, perStatement)) {
            if (text.isEmpty())
                continue;
            rows.append(QStringLiteral("(%1, ?)").arg(stuNo));
            params.append(text);
        }
        // A slice of nothing but empty notes would leave "values" with no rows.
        if (!rows.isEmpty() &&
            !DBCtrl::ExecuteSQL(QStringLiteral("insert into 学生备注 (学号, 备注) values ") +
                                    rows.join(QStringLiteral(", ")),
                                params))
            return false;
    }
    // Logged only once every row is in, one entry a student, with empty notes skipped as above.
    for (const auto &[stuNo, text] : notes) {
        if (!text.isEmpty() &&
            !AuditLog::write({AuditLog::addedText, AuditLog::Record::Student,
                              QString::number(stuNo), QString(), AuditLog::notesLabel + text}))
            return false;
    }
    return true;
}

bool forget(qint16 stuNo)
{
    return DBCtrl::ExecuteSQL(QStringLiteral("delete from 学生备注 where 学号=%1").arg(stuNo));
}

// Finds the students through their rows in 学生信息, so once those are deleted it would match nothing
// and leave the notes behind.
bool forgetRoom(RoomId room)
{
    return DBCtrl::ExecuteSQL(QStringLiteral("delete from 学生备注 where 学号 in (select 学号 "
                                             "from 学生信息 where 房间标识=?)"),
                              {room});
}

// Goes through both the students and their rooms, so neither may be deleted before it runs.
bool forgetType(qint16 typeId)
{
    return DBCtrl::ExecuteSQL(
        QStringLiteral(
            "delete from 学生备注 where exists (select 1 from 学生信息 s join 房间信息 "
            "r on r.房间标识 = s.房间标识 where s.学号 = 学生备注.学号 and r.房间类型=%1)")
            .arg(typeId));
}

// The condition passes over the empty rows that cleared notes leave, so a student missing from the
// hash has no notes.
bool all(QHash<qint16, QString> *notes)
{
    notes->clear();
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号, 备注 from 学生备注 where 备注 <> ''")))
        return false;
    const Recordset &rows = DBCtrl::Rs;
    for (int r = 0; r < rows.recordCount(); ++r)
        notes->insert(qint16(rows.value(r, 0).toInt()), rows.value(r, 1).toString());
    return true;
}

} // namespace StudentNotes
