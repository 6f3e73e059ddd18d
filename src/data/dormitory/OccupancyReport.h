#pragma once

#include "data/base/EngineError.h"
#include "data/base/TextTable.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Engine;
class Recordset;

// How many beds the dormitory has and how many are free, per room type, per sex and per both,
// and the rows that do not fit together. Computed from three plain reads (the types, the rooms,
// and every student's room and sex) summed here, so that it costs about the same for a
// handful of students as for the largest register.
//
// Beds are the rooms' capacities (rooms × 限住人数), closed rooms' included; a closed room's
// beds are also counted apart (停用床位), and free beds are those of open rooms only, the beds
// a student can be given. The occupancy is the students living there in per cent of all the
// beds. Rooms and beds go by the room's 使用性别, students by their own 性别.
class OccupancyReport
{
public:
    struct Beds
    {
        qint64 rooms = 0;
        qint64 openRooms = 0;  // open to moving in (可否入住)
        qint64 beds = 0;       // rooms × 限住人数
        qint64 closedBeds = 0; // of the rooms closed to moving in
        qint64 students = 0;   // living there
        qint64 freeBeds = 0;   // in open rooms: capacity less occupants, never below zero a room
        // Students in per cent of beds; none without beds.
        bool hasOccupancy() const { return beds > 0; }
        double occupancy() const { return beds > 0 ? 100.0 * double(students) / double(beds) : 0; }
    };
    struct TypeLine : Beds
    {
        qint64 typeId = 0;
        QString typeName;
        qint64 capacity = 0;
    };
    struct SexLine : Beds
    {
        QString sex;
    };
    struct TypeSexLine : Beds
    {
        qint64 typeId = 0;
        QString typeName;
        qint64 capacity = 0;
        QString sex;
    };
    // A building's totals; the rooms of no building as a building of their own (未分楼栋).
    struct BuildingLine : Beds
    {
        qint64 buildingId = 0; // 0: 未分楼栋
        QString buildingName;
    };
    struct BuildingTypeSexLine : TypeSexLine
    {
        qint64 buildingId = 0;
        QString buildingName;
    };
    enum class IssueKind { OverFull, ClosedWithStudents, MixedSex, RoomMissing, TypeMissing };
    struct Issue
    {
        IssueKind kind = IssueKind::OverFull;
        qint64 roomNo = 0;
        QString roomName;     // as the user reads it: "3号楼 512"
        qint64 studentNo = 0; // RoomMissing only
        QString studentName;  // RoomMissing only
        qint64 students = 0;  // living in the room; MixedSex: those of another sex
        qint64 capacity = 0;  // OverFull only
        qint64 typeId = 0;    // TypeMissing only
        QString sex;          // MixedSex: the room's 使用性别
    };

    QList<TypeLine> types; // every type, by 类型编号, also those without rooms
    QList<SexLine> sexes;  // 男 and 女 always, then any other value a room or student holds
    QList<TypeSexLine> typeSexes; // each type with 男 and 女, then any other sex found in it
    // Each building in the order they were registered, then 未分楼栋 where rooms are in none
    // (or where no building is); and each building with each type it has rooms of, by sex (男
    // and 女, then any other a room or student of it has).
    QList<BuildingLine> buildings;
    QList<BuildingTypeSexLine> buildingTypeSexes;
    Beds total;          // rooms whose type exists; the same for every split
    QList<Issue> issues; // by kind, then by key
    // The rooms that hold the free beds counted, each with how many, by room number.
    struct FreeRoom
    {
        qint64 roomNo = 0;
        qint64 typeId = 0;
        QString sex; // the room's 使用性别
        qint64 freeBeds = 0;
        QString roomName = QString(); // as the user reads it: "3号楼 512"
    };
    QList<FreeRoom> freeRooms;
    // Those of a line: of a type, of a room's sex, of both; all of them for neither.
    QList<FreeRoom> freeRoomsOf(std::optional<qint64> typeId, const QString &sex = QString()) const;
    // As the report says them, "102(1 张)、3号楼 201(2 张)", at most `most` of them and how many
    // more.
    static QString freeRoomsText(const QList<FreeRoom> &rooms, int most = 60);

    // Runs one query and hands over its rows; false when it failed.
    using Query = std::function<bool(const QString &sql, Recordset *rows)>;
    bool compute(const Query &query);
    bool compute(Engine &db, EngineError *error);
    // Through the data store (its failure told).
    bool compute();

    // The figures as the report shows them.
    TextTable typeTable() const;
    TextTable sexTable() const;
    TextTable typeSexTable() const;
    TextTable buildingTable() const;
    TextTable buildingTypeSexTable() const;
    TextTable issueTable() const;
    // Whether any room is in a building: the tables by building say more than the rest.
    bool hasBuildings() const;
    static QString percentText(const Beds &beds);
    static QString issueText(IssueKind kind);
    // How the occupancy and the free beds are counted, for under the tables.
    static QString explanation();
};
