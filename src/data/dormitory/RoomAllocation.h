#pragma once

#include "data/base/BuildingId.h"

#include <QList>
#include <QString>

#include <optional>

// Finding beds for students brought in together: free beds of rooms open to moving in and
// used for the student's sex, of one room type or of any, building by building and floor by
// floor from the lowest, each class kept on one floor and together where the beds allow.
namespace RoomAllocation {

struct Room
{
    qint16 number = 0;
    qint16 type = 0;
    QString sex;      // 使用性别
    bool open = true; // 可否入住
    int freeBeds = 0;
    BuildingId building = BuildingId();         // none: 未分楼栋, which comes first
    std::optional<qint16> floor = std::nullopt; // a room of no floor after the building's floors
};

struct Student
{
    QString sex;
    QString group; // the class; students of one class are kept together
};

// The room of each student in turn (its place in rooms), or none where no bed is left for
// them. Classes are placed largest first, each on the first floor (in the order above) whose
// free beds take it whole, else from the lowest rooms on: a class that fits into one room goes
// into the lowest room that takes it whole; a larger one fills rooms from the lowest up until
// the rest fits into one.
QList<std::optional<int>> place(const QList<Room> &rooms, const QList<Student> &students,
                                std::optional<qint16> type = std::nullopt);
// The same, each student's room by its number.
QList<std::optional<qint16>> allocate(const QList<Room> &rooms, const QList<Student> &students,
                                      std::optional<qint16> type = std::nullopt);

} // namespace RoomAllocation
