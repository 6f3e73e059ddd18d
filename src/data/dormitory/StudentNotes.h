#pragma once

#include "data/base/RoomId.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// A student's notes (学生备注): what else the office keeps of a student (an ID number, a
// remark, columns of a registrar's sheet), for as long as the student lives here. Read and
// written through the data store inside the caller's transaction; a change is logged as the
// student's (备注: …), by the program on a file and by the server's own code on a server.
namespace StudentNotes {

inline const QString table = QStringLiteral("学生备注");
// The longest notes kept: a few lines of a sheet's columns, not a document.
inline constexpr int longest = 2000;

// The student's notes; empty when none.
bool of(qint16 stuNo, QString *notes);
// Keeps the notes in place of those kept before (empty notes clear them), logged.
bool keep(qint16 stuNo, const QString &notes);
// The notes of students who have none yet (moved in just now), logged as added.
bool keepNew(const QList<QPair<qint16, QString>> &notes);
// Before students are deleted: their notes go first, with them.
bool forget(qint16 stuNo);
bool forgetRoom(RoomId room);
bool forgetType(qint16 typeId);
// The notes of every student that has some, by 学号.
bool all(QHash<qint16, QString> *notes);

} // namespace StudentNotes
