#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/store/Rows.h"

#include <QSet>
#include <QString>

#include <optional>

// The students living here, as the windows and the tool read them, through the data store, by
// 学号.
namespace Students {

struct Student
{
    qint16 number = 0;
    QString name, sex;
    qint16 age = 0;
    QString phone, className; // empty when Null
    QString inDate;           // 日期, as stored
    qint16 roomNo = 0;        // the room's number, as the lists show it
    RoomId room;
    QString registrar;         // 学籍号, when the student has one
    std::optional<qint16> bed; // 床位, where the student has one
    QString buildingName;      // the room's building; empty for none
    // What the student's residence owes (charged minus paid; negative: paid ahead), when the
    // list asked for it and the student has an account.
    std::optional<Money> balance;

    // The room as the user reads it: "3号楼 512", "512".
    QString roomName() const;

    static Student read(const Recordset &rows, int row);
};

// The columns of a list of students, for a list that shows them.
inline const QString numberColumn = QStringLiteral("学号");
inline const QString nameColumn = QStringLiteral("姓名");
inline const QString sexColumn = QStringLiteral("性别");
inline const QString ageColumn = QStringLiteral("年龄");
inline const QString phoneColumn = QStringLiteral("电话");
inline const QString classColumn = QStringLiteral("班级");
inline const QString inDateColumn = QStringLiteral("日期");
inline const QString roomNoColumn = QStringLiteral("房间编号");
inline const QString roomColumn = QStringLiteral("房间标识");
// Only in a list where some student has one.
inline const QString registrarColumn = QStringLiteral("学籍号");
inline const QString bedColumn = QStringLiteral("床位");      // Null where none
inline const QString buildingColumn = QStringLiteral("楼栋"); // the room's; Null for none
// In fen, Null for a student without an account; only in a list that asks for it.
inline const QString balanceColumn = QStringLiteral("余额");

struct Filter
{
    RoomId room;      // those of this room; all when none
    QString typeName; // those of the rooms of the types of that name
    RoomId notIn;     // all but those of this room
    // Those of the rooms of these buildings (BuildingId() for those of none); all when empty.
    QList<BuildingId> buildings = {};
    bool withBalances = false; // each with the balance of their fees (balanceColumn)
};
Fallible<Rows<Student>> living(const Filter &filter = {});
// The student of the number; none when there is none.
Fallible<std::optional<Student>> withNumber(qint16 number);

// A 学号 stays its student's in the stays after the student has left, so a new student gets
// one that nobody has ever lived here with: the numbers of the living and of every stay.
Fallible<QSet<qint16>> numbersEverUsed();
// The lowest such number from 1 up that is free; 32768 when every one is used.
Fallible<qint64> lowestUnusedNumber();

} // namespace Students
