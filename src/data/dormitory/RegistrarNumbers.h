#pragma once

#include "data/base/RoomId.h"

#include <QHash>
#include <QString>

// The registrar's student numbers (学籍号, 10 to 12 digits): too long for 学号, so each is
// kept beside the student it belongs to, for as long as the student lives here. Read and
// written through the data store, inside the caller's transaction when there is one.
namespace RegistrarNumbers {

inline const QString table = QStringLiteral("学生学籍号");
inline const QString column = QStringLiteral("学籍号");

// Whether a text is a registrar number: 10 to 12 digits.
bool looksLikeOne(const QString &text);

// Keeps the number for the student, in place of one kept before.
bool keep(qint16 stuNo, const QString &number);
// Keeps the numbers of students who have none yet (moved in just now), a few hundred to a
// statement: a batch on a server waits for one round trip of each statement.
bool keepNew(const QList<QPair<qint16, QString>> &numbers);
// Before students are deleted (as DelStuInfo deletes them): their numbers go first.
bool forget(qint16 stuNo);
bool forgetRoom(RoomId room);
// Before the students of every room of a type are deleted.
bool forgetType(qint16 typeId);
// The number of every student that has one, by 学号.
bool all(QHash<qint16, QString> *numbers);

} // namespace RegistrarNumbers
