#pragma once

#include "data/base/BuildingId.h"
#include "data/base/Clock.h"
#include "data/base/RoomId.h"
#include "data/dormitory/IntakeColumns.h"
#include "data/dormitory/MoveInRules.h"
#include "data/store/DBCtrl.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>

#include <optional>

// Bringing students in from a spreadsheet, second step: what each row would become (its
// numbers, its room, or what keeps it out), against what the database holds; then all of it
// written in one transaction.
namespace Intake {

struct RoomState
{
    RoomId id;
    qint16 number = 0;
    BuildingId building;         // none: 未分楼栋
    QString name;                // as the user reads it: "3号楼 512", "512"
    std::optional<qint16> floor; // 楼层, where it has one
    qint16 type = 0;
    QString typeName;  // empty when the type is missing
    int capacity = 0;  // 限住人数; 0 when the type is missing
    QString sex;       // 使用性别
    bool open = false; // 可否入住
    int occupants = 0;
};

// What the database holds that a preview needs, read once.
struct Dormitory
{
    QHash<RoomId, RoomState> rooms;
    QList<QPair<qint16, QString>> types;         // id and name, in id order
    QList<QPair<BuildingId, QString>> buildings; // in the order they were registered
    QHash<qint16, QString> students;             // 学号 -> 姓名
    QSet<qint16> numbersUsed;                    // by the living and by every stay, for new numbers
    QHash<QString, qint16> registrars;           // 学籍号 -> 学号
};
// A failure when a query failed (the data store has told its notice).
Fallible<Dormitory> readDormitory();

struct Options
{
    bool allocate = false;          // rooms for the rows that name none
    std::optional<qint16> roomType; // of this type only; any when none
    // Into the rooms of these buildings only (BuildingId() for those of none): the rooms
    // allocated, and those the sheet names; any when empty.
    QList<BuildingId> buildings = {};
    QDate today = Clock::today();
    // The user's yes to the office's move-in rule's question, when it asked.
    MoveInRules::Consent consent = MoveInRules::Consent::NotAsked;
};

// What one row would become.
struct Entry
{
    int sheetRow = 0;
    bool included = true;
    bool hidden = false;          // a row the spreadsheet program does not show
    std::optional<qint16> number; // the dormitory's 学号
    bool numberGiven = false;     // taken from the sheet, not the lowest free one
    QString registrar;            // 学籍号, when the row has one
    QString name, sex, phone, className;
    qint16 age = 0;             // 0 when the sheet tells none: 学生信息.年龄 holds no Null
    std::optional<qint16> room; // the room's number, as the sheet gives it or allocated
    QString roomBuilding;       // the building the sheet names with it; empty when none
    RoomId roomId;              // the room found, once its number is one room's
    QString roomName;           // the room found, as the user reads it
    bool roomAllocated = false;
    QString inDate; // as 学生信息.日期 keeps it
    QString notes;  // kept in the student's notes
    QStringList problems;

    // Brought in when the rows are written.
    bool ready() const { return included && problems.isEmpty(); }
};

struct Plan
{
    QList<Entry> entries; // one a row, in the sheet's order
    int ready() const;
    int withProblems() const; // of the rows included
    int leftOut() const;
    // Whether it can be written: something to bring in, and no row included with a problem.
    bool writable() const { return ready() > 0 && withProblems() == 0; }
    // How many are brought into each room, by the room's name, in the order of rooms (those of
    // no building first, then building by building, each by number).
    QList<QPair<QString, int>> rooms(const Dormitory &dormitory) const;
    // The same by the rooms' numbers alone (rooms of several buildings with one number
    // counted together), for a dormitory of no buildings.
    QMap<qint16, int> rooms() const;
};

Plan makePlan(const QList<RawRow> &rows, const Dormitory &dormitory, const Options &options);

// Writes the rows of the plan in one transaction, after a backup of a database file. The
// plan is made again inside the transaction, from what the database holds then: when it is
// not the plan that was shown, nothing is written and the outcome is Changed (preview again).
// The value: the plan as written, or as it would be now.
Fallible<Plan> write(const QList<RawRow> &rows, const Options &options, const Plan &shown);

} // namespace Intake
