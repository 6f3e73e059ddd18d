/*
 * Sums rooms, beds and students by type, sex and building, lists what is inconsistent, and lays
 * the results out as text tables. compute gets its rows through a function the caller supplies, so
 * the same summing serves the data store and a bare engine. It reads types and buildings first,
 * since each room is then placed by its position in those lists, and matches the rooms with the
 * students' totals in memory. The tables and the free-room search read only what compute filled
 * in, so it must have returned true before them; after a failed query the object is left partly
 * filled.
 */
#include "data/dormitory/OccupancyReport.h"

#include "data/base/RoomNames.h"
#include "data/dormitory/Occupancy.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QHash>
#include <QMap>

#include <algorithm>

// Plain SQL that SQLite and PostgreSQL both run as written: sums cast to integer (PostgreSQL
// widens them), the flag compared with true and false (0/1 in SQLite, a boolean there).
namespace {

const QString typesSql =
    QStringLiteral("select 类型编号, 类型名称, 限住人数 from 房间类型 order by 类型编号");
// The order of nulls is spelled out because the engines differ: by default SQLite sorts them first
// and PostgreSQL last in an ascending order. compute reads the columns by position.
const QString roomsSql = QStringLiteral(
    "select 房间编号, 房间类型, 可否入住, 使用性别, 房间标识, 楼栋标识 from 房间信息 "
    "order by 楼栋标识 nulls first, 房间编号");
const QString buildingsSql =
    QStringLiteral("select 楼栋标识, 楼栋名称 from 楼栋 order by 楼栋标识");
// Read only when some students' room does not exist.
const QString roomMissing =
    QStringLiteral("select s.学号, s.姓名, s.房间编号 from 学生信息 s where not exists "
                   "(select 1 from 房间信息 r where r.房间标识 = s.房间标识) order by s.学号");

// A room's part of the figures of a line, its type's capacity given.
void addRoom(OccupancyReport::Beds *beds, bool open, qint64 capacity, qint64 students)
{
    ++beds->rooms;
    beds->openRooms += open ? 1 : 0;
    // A limit of zero or less gives no beds, so that it can't lower the sum.
    const qint64 beds_ = capacity > 0 ? capacity : 0;
    beds->beds += beds_;
    // Closed beds are counted in beds as well; this is a part of that figure, not an addition to
    // it.
    beds->closedBeds += open ? 0 : beds_;
    beds->students += students;
    // An overfull room adds nothing here instead of a negative number, which would hide free beds
    // elsewhere. Two open rooms of 4 with 5 and 2 students give 8 beds, 7 students and 2 free
    // beds, not 1.
    if (open && capacity > students)
        beds->freeBeds += capacity - students;
}

void add(OccupancyReport::Beds *sum, const OccupancyReport::Beds &part)
{
    sum->rooms += part.rooms;
    sum->openRooms += part.openRooms;
    sum->beds += part.beds;
    sum->closedBeds += part.closedBeds;
    sum->students += part.students;
    sum->freeBeds += part.freeBeds;
}

const QString men = QStringLiteral("男");
const QString women = QStringLiteral("女");

// 男, 女, then any other value in the order of its text.
bool sexBefore(const QString &a, const QString &b)
{
    // The ranks put 男 at 0, 女 at 1 and the rest at 2; only two values of equal rank are compared
    // as text.
    const auto rank = [](const QString &sex) { return sex == men ? 0 : sex == women ? 1 : 2; };
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
}

// Finds the line of a sex, or inserts an empty one at its sorted place, so the list stays ordered
// for the next binary search. The reference holds only until another line is inserted into the
// same list.
template <typename Line> Line &lineOfSex(QList<Line> &lines, const QString &sex)
{
    auto at =
        std::lower_bound(lines.begin(), lines.end(), sex,
                         [](const Line &line, const QString &s) { return sexBefore(line.sex, s); });
    // lower_bound gives the first line not before the sex, which may be the line of another one;
    // hence the second test.
    if (at == lines.end() || at->sex != sex) {
        Line line;
        line.sex = sex;
        at = lines.insert(at, line);
    }
    return *at;
}

QStringList count(std::initializer_list<qint64> numbers)
{
    QStringList cells;
    for (const qint64 n : numbers)
        cells.append(QString::number(n));
    return cells;
}

// The cells must keep the order of bedHeaders, with the percentage last, where ratesLast expects
// it.
QStringList bedCells(const OccupancyReport::Beds &beds)
{
    return count({beds.rooms, beds.openRooms, beds.beds, beds.closedBeds, beds.students,
                  beds.freeBeds}) +
           QStringList{OccupancyReport::percentText(beds)};
}

const QStringList bedHeaders = {QStringLiteral("房间数"),   QStringLiteral("可入住房间数"),
                                QStringLiteral("床位数"),   QStringLiteral("停用床位"),
                                QStringLiteral("已住人数"), QStringLiteral("空床位数"),
                                QStringLiteral("入住率(%)")};

const QString totalText = QStringLiteral("合计");

} // namespace

// Starts from an empty report, so that a second call does not add to the first one's figures. Each
// query's failure ends it with false at once.
bool OccupancyReport::compute(const Query &query)
{
    *this = OccupancyReport();
    Recordset rows;
    if (!query(typesSql, &rows))
        return false;
    // From a type's identity to its position in types. The positions stay valid because no type is
    // added or removed after this loop.
    QHash<qint64, qsizetype> typeAt;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        TypeLine line;
        line.typeId = rows.field(0).toInt();
        line.typeName = rows.field(1).toString();
        line.capacity = rows.field(2).toInt();
        typeAt.insert(line.typeId, types.size());
        types.append(line);
    }
    // Each type with both sexes, and any other sex a room or student of it has.
    QList<QList<TypeSexLine>> perType(types.size());
    // Writes the type's name and limit on each call, as the line may have just been inserted
    // empty. A caller must finish with the reference before asking for another sex of the same
    // type.
    auto typeSex = [&](qsizetype i, const QString &sex) -> TypeSexLine & {
        TypeSexLine &line = lineOfSex(perType[i], sex);
        line.typeId = types.at(i).typeId;
        line.typeName = types.at(i).typeName;
        line.capacity = types.at(i).capacity;
        return line;
    };
    // Both sexes get a line even for a type without rooms, so that the table shows zeros instead
    // of leaving a row out.
    for (qsizetype i = 0; i < types.size(); ++i) {
        for (const QString &sex : {men, women})
            typeSex(i, sex);
    }

    // The buildings in the order they were registered, 未分楼栋 after them; each with its
    // types, by sex, as the rooms come.
    Recordset rooms;
    if (!query(buildingsSql, &rooms))
        return false;
    QHash<qint64, qsizetype> buildingAt;
    for (rooms.moveFirst(); !rooms.isEof(); rooms.moveNext()) {
        BuildingLine line;
        line.buildingId = rooms.field(0).toInt();
        line.buildingName = rooms.field(1).toString();
        buildingAt.insert(line.buildingId, buildings.size());
        buildings.append(line);
    }
    // Kept as the last line while the rooms are placed; the fallback position and the test for a
    // room's building name below both count on that.
    BuildingLine none;
    none.buildingName = noBuildingText;
    buildings.append(none);
    // Runs parallel to buildings, by the same position; each entry maps a type's identity to its
    // lines by sex.
    QList<QMap<qint64, QList<TypeSexLine>>> perBuilding(buildings.size());
    // A building's type with both sexes, once it has a room of the type.
    auto buildingTypeSex = [&](qsizetype b, qsizetype t, const QString &sex) -> TypeSexLine & {
        // The map makes the entry on first access, so a building has one only for the types that
        // some room of it brought here.
        QList<TypeSexLine> &lines = perBuilding[b][types.at(t).typeId];
        const auto ofSex = [&](const QString &wanted) -> TypeSexLine & {
            TypeSexLine &line = lineOfSex(lines, wanted);
            line.typeId = types.at(t).typeId;
            line.typeName = types.at(t).typeName;
            line.capacity = types.at(t).capacity;
            return line;
        };
        // The two usual sexes are inserted first and the wanted one looked up last, so that no
        // later insertion can make the returned reference stale.
        for (const QString &always : {men, women})
            ofSex(always);
        return ofSex(sex);
    };

    // From here rows holds every student, one row each, and must not be reused before its count is
    // compared with housed at the end.
    if (!query(roomsSql, &rooms) || !query(Occupancy::everyStudentSql, &rows))
        return false;
    const QHash<qint64, Occupancy::Occupants> occupants = Occupancy::occupantsOf(rows);

    QList<Issue> closed, mixed, typeMissing;
    qint64 housed = 0; // students whose room exists
    for (rooms.moveFirst(); !rooms.isEof(); rooms.moveNext()) {
        const qint64 roomNo = rooms.field(0).toInt();
        const qint64 typeId = rooms.field(1).toInt();
        const bool open = rooms.field(2).toBool();
        const QString roomSex = rooms.field(3).toString();
        // A room without students is not in the hash and gets an empty Occupants, all zero.
        const Occupancy::Occupants here = occupants.value(rooms.field(4).toInt());
        // A building identity that is not registered leads to the last line, 未分楼栋.
        const qsizetype building = buildingAt.value(rooms.field(5).toInt(), buildings.size() - 1);
        housed += here.all;
        Issue issue;
        issue.roomNo = roomNo;
        // The building's name goes in only when the line is not the last: with 3 buildings the
        // list has 4 lines, and position 3 passes an empty name.
        issue.roomName = roomName(
            building + 1 < buildings.size() ? buildings.at(building).buildingName : QString(),
            qint16(roomNo));
        issue.students = here.all;
        const auto type = typeAt.constFind(typeId);
        // Without its type a room has no limit to count beds by, so it enters no figure, neither
        // its building's nor the total; it is only listed. Its students still count as housed.
        if (type == typeAt.constEnd()) {
            issue.kind = IssueKind::TypeMissing;
            issue.typeId = typeId;
            typeMissing.append(issue);
        } else {
            TypeLine &line = types[*type];
            addRoom(&line, open, line.capacity, here.all);
            // The same condition as for the free beds in addRoom, so the beds of these rooms add
            // up to the total's free beds.
            if (open && line.capacity > here.all)
                freeRooms.append(
                    {roomNo, typeId, roomSex, line.capacity - here.all, issue.roomName});
            // Rooms and beds by the room's sex (its free beds those it has left); its students
            // by their own, below.
            TypeSexLine &ofRoomSex = typeSex(*type, roomSex);
            addRoom(&ofRoomSex, open, line.capacity, here.all);
            ofRoomSex.students -= here.all;
            for (const auto &[sex, students] : here.bySex)
                typeSex(*type, sex).students += students;
            // Its building's likewise.
            addRoom(&buildings[building], open, line.capacity, here.all);
            // Fetched after the loop on the other list; the reference is used up before the loop
            // below may insert a further sex into this building's lines.
            TypeSexLine &inBuilding = buildingTypeSex(building, *type, roomSex);
            addRoom(&inBuilding, open, line.capacity, here.all);
            inBuilding.students -= here.all;
            for (const auto &[sex, students] : here.bySex)
                buildingTypeSex(building, *type, sex).students += students;
            issue.capacity = line.capacity;
            // The first test matters for a negative limit, which would otherwise make an empty
            // room overfull.
            if (here.all > 0 && here.all > line.capacity) {
                issue.kind = IssueKind::OverFull;
                issues.append(issue);
            }
        }
        // Apart from the tests above, so that one room can be listed both as overfull, or without
        // a type, and as closed. The lists keep copies, which is why changing the kind here leaves
        // the earlier entry as it was.
        if (!open && here.all > 0) {
            issue.kind = IssueKind::ClosedWithStudents;
            closed.append(issue);
        }
        qint64 others = 0;
        // Any value unlike the room's counts, not just the opposite sex: 3 男 and 1 女 in a 男 room
        // give 1.
        for (const auto &[sex, students] : here.bySex)
            others += sex == roomSex ? 0 : students;
        if (others > 0) {
            // A new issue instead of the one above, since its students are only those of another
            // sex and not all who live there.
            Issue other;
            other.kind = IssueKind::MixedSex;
            other.roomNo = roomNo;
            other.roomName = issue.roomName;
            other.students = others;
            other.sex = roomSex;
            mixed.append(other);
        }
    }
    // Summed from the types, where each room with a known type was added once.
    for (const TypeLine &line : std::as_const(types))
        add(&total, line);
    // Puts 男 and 女 into the list even when there are no types at all.
    for (const QString &sex : {men, women})
        lineOfSex(sexes, sex);
    for (const QList<TypeSexLine> &lines : std::as_const(perType)) {
        for (const TypeSexLine &line : lines) {
            typeSexes.append(line);
            add(&lineOfSex(sexes, line.sex), line);
        }
    }
    // The overfull rooms are already in the list, in the order of the rooms; the closed and the
    // mixed ones follow as groups, then the missing rooms and the missing types.
    issues.append(closed);
    issues.append(mixed);
    // 未分楼栋 where rooms are in no building, or where there is no building at all.
    if (buildings.last().rooms == 0 && buildings.size() > 1) {
        // Both lists lose their last entry together, so that a position still means the same
        // building in each.
        buildings.removeLast();
        perBuilding.removeLast();
    }
    for (qsizetype b = 0; b < buildings.size(); ++b) {
        // Goes by the order of types instead of the map's, so that each building lists its types
        // as the type table does.
        for (qsizetype t = 0; t < types.size(); ++t) {
            const auto lines = perBuilding[b].constFind(types.at(t).typeId);
            if (lines == perBuilding[b].cend())
                continue;
            for (const TypeSexLine &line : *lines) {
                BuildingTypeSexLine full;
                // Copies the part shared with the type's line; the building's identity and name
                // are added to it.
                static_cast<TypeSexLine &>(full) = line;
                full.buildingId = buildings.at(b).buildingId;
                full.buildingName = buildings.at(b).buildingName;
                buildingTypeSexes.append(full);
            }
        }
    }

    // Each student whose room is missing, when there is one.
    if (housed < rows.recordCount()) {
        // Fewer students housed than rows read means some have no existing room: with 100 rows and
        // 98 housed, the query gives the other 2. A null room identity equals no room's, so not
        // exists picks those students too. The result replaces the student rows, which are no
        // longer needed.
        if (!query(roomMissing, &rows))
            return false;
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
            Issue issue;
            issue.kind = IssueKind::RoomMissing;
            issue.studentNo = rows.field(0).toInt();
            issue.studentName = rows.field(1).toString();
            issue.roomNo = rows.field(2).toInt();
            // There is no room row to give a building, so the number kept on the student's row
            // serves as the name.
            issue.roomName = QString::number(issue.roomNo);
            issue.students = 1;
            issues.append(issue);
        }
    }
    issues.append(typeMissing);
    return true;
}

bool OccupancyReport::compute()
{
    return compute(
        [](const QString &sql, Recordset *rows) { return DBCtrl::select(sql, {}, rows); });
}

bool OccupancyReport::compute(Engine &db, EngineError *error)
{
    // The captured references need to last only for this call, as compute does not keep the
    // function.
    return compute([&db, error](const QString &sql, Recordset *rows) {
        return db.execute(sql, {}, rows, error);
    });
}

// No type means any type and an empty sex any sex. The sex compared is the room's own, and the
// order of the rooms is kept.
QList<OccupancyReport::FreeRoom> OccupancyReport::freeRoomsOf(std::optional<qint64> typeId,
                                                              const QString &sex) const
{
    QList<FreeRoom> rooms;
    for (const FreeRoom &room : freeRooms) {
        if ((!typeId || room.typeId == *typeId) && (sex.isEmpty() || room.sex == sex))
            rooms.append(room);
    }
    return rooms;
}

// Names at most the given number of rooms, then tells how many there are in all, not how many were
// left out: 5 rooms with a limit of 2 give two names and "…共 5 个房间".
QString OccupancyReport::freeRoomsText(const QList<FreeRoom> &rooms, int most)
{
    QStringList texts;
    // A room without a name is shown by its number.
    for (const FreeRoom &room : rooms.mid(0, most))
        texts.append(
            QStringLiteral("%1(%2 张)")
                .arg(room.roomName.isEmpty() ? QString::number(room.roomNo) : room.roomName)
                .arg(room.freeBeds));
    if (rooms.size() > most)
        texts.append(QStringLiteral("…共 %1 个房间").arg(rooms.size()));
    return texts.join(QStringLiteral("、"));
}

QString OccupancyReport::percentText(const Beds &beds)
{
    // An empty cell where there is no occupancy to give, so that it is not read as 0.0.
    return beds.hasOccupancy() ? QString::number(beds.occupancy(), 'f', 1) : QString();
}

QString OccupancyReport::issueText(IssueKind kind)
{
    switch (kind) {
    case IssueKind::OverFull:
        return QStringLiteral("超员的房间");
    case IssueKind::ClosedWithStudents:
        return QStringLiteral("不可入住但住有学生的房间");
    case IssueKind::MixedSex:
        return QStringLiteral("住有其他性别学生的房间");
    case IssueKind::RoomMissing:
        return QStringLiteral("房间不存在的学生");
    // Leaves the switch for the return after it, so that the function ends with a value on every
    // path.
    case IssueKind::TypeMissing:
        break;
    }
    return QStringLiteral("类型不存在的房间");
}

QString OccupancyReport::explanation()
{
    // These sentences describe the sums made in addRoom and compute; a change in how beds or
    // students are counted there has to be made here too.
    return QStringLiteral("床位数 = 房间数 × 限住人数,含停用床位(不可入住的房间的床位);"
                          "空床位数只算可入住的房间里还能安排学生的床位;"
                          "入住率 = 已住人数 ÷ 床位数。按性别统计时,房间和床位按房间的使用性别,"
                          "已住人数按学生自己的性别。");
}

namespace {

// Every column but the first few of names holds numbers.
// The occupancy, the last of the beds' columns, is a percentage.
QList<bool> ratesLast(qsizetype columns)
{
    // Needs at least one column, as last() may not be called on an empty list.
    QList<bool> rates(columns, false);
    rates.last() = true;
    return rates;
}

QList<bool> numbersFrom(int firstNumber, qsizetype columns)
{
    QList<bool> numbers(columns, true);
    // The second bound keeps a table with fewer columns than names from being written past its
    // end.
    for (int c = 0; c < firstNumber && c < columns; ++c)
        numbers[c] = false;
    return numbers;
}

} // namespace

TextTable OccupancyReport::typeTable() const
{
    TextTable table;
    table.headers =
        QStringList{QStringLiteral("类型名称"), QStringLiteral("限住人数")} + bedHeaders;
    for (const TypeLine &line : types)
        table.rows.append(QStringList{line.typeName, QString::number(line.capacity)} +
                          bedCells(line));
    // The total has no single limit, so that cell stays empty; it must still be there to keep the
    // figures under their headings.
    table.rows.append(QStringList{totalText, QString()} + bedCells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    table.percentColumns = ratesLast(table.headers.size());
    return table;
}

TextTable OccupancyReport::sexTable() const
{
    TextTable table;
    table.headers = QStringList{QStringLiteral("性别")} + bedHeaders;
    for (const SexLine &line : sexes)
        table.rows.append(QStringList{line.sex} + bedCells(line));
    // The same total as in the type table: moving students between the sexes' lines leaves their
    // sum unchanged.
    table.rows.append(QStringList{totalText} + bedCells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    table.percentColumns = ratesLast(table.headers.size());
    return table;
}

TextTable OccupancyReport::typeSexTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("类型名称"), QStringLiteral("限住人数"),
                     QStringLiteral("性别"),     QStringLiteral("房间数"),
                     QStringLiteral("床位数"),   QStringLiteral("停用床位"),
                     QStringLiteral("已住人数"), QStringLiteral("空床位数")};
    // Five of the figures, without the open rooms and the percentage, so bedCells and bedHeaders
    // don't fit here and no column is marked as a percentage.
    auto cells = [](const Beds &beds) {
        return count({beds.rooms, beds.beds, beds.closedBeds, beds.students, beds.freeBeds});
    };
    for (const TypeSexLine &line : typeSexes)
        table.rows.append(QStringList{line.typeName, QString::number(line.capacity), line.sex} +
                          cells(line));
    table.rows.append(QStringList{totalText, QString(), QString()} + cells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    // The sex stands behind the limit, amid the numbers, and is set back to text.
    table.numberColumns[2] = false;
    return table;
}

bool OccupancyReport::hasBuildings() const
{
    // compute gives the 未分楼栋 line no identity, so one other than 0 marks a registered building.
    return std::any_of(buildings.cbegin(), buildings.cend(),
                       [](const BuildingLine &line) { return line.buildingId != 0; });
}

TextTable OccupancyReport::buildingTable() const
{
    TextTable table;
    table.headers = QStringList{QStringLiteral("楼栋")} + bedHeaders;
    for (const BuildingLine &line : buildings)
        table.rows.append(QStringList{line.buildingName} + bedCells(line));
    table.rows.append(QStringList{totalText} + bedCells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    return table;
}

TextTable OccupancyReport::buildingTypeSexTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("楼栋"),     QStringLiteral("类型名称"),
                     QStringLiteral("限住人数"), QStringLiteral("性别"),
                     QStringLiteral("房间数"),   QStringLiteral("床位数"),
                     QStringLiteral("已住人数"), QStringLiteral("空床位数")};
    // Leaves out the closed beds, though they are still part of the beds shown; beds less students
    // need not equal the free beds.
    for (const BuildingTypeSexLine &line : buildingTypeSexes)
        table.rows.append(QStringList{line.buildingName, line.typeName,
                                      QString::number(line.capacity), line.sex} +
                          count({line.rooms, line.beds, line.students, line.freeBeds}));
    table.rows.append(QStringList{totalText, QString(), QString(), QString()} +
                      count({total.rooms, total.beds, total.students, total.freeBeds}));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(2, table.headers.size());
    // Two columns of names come first, then the limit; the sex at position 3 is text again.
    table.numberColumns[3] = false;
    return table;
}

TextTable OccupancyReport::issueTable() const
{
    TextTable table;
    // Rooms by name once they are in buildings ("3号楼 512"), which is no number then.
    const bool named = hasBuildings();
    table.headers = {QStringLiteral("问题"),
                     named ? QStringLiteral("房间") : QStringLiteral("房间编号"),
                     QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("说明")};
    // The room column is a number only while rooms are shown by their numbers.
    table.numberColumns = {false, !named, true, false, false};
    for (const Issue &issue : issues) {
        // The student's number stays empty except for a missing room, the one kind of issue that
        // concerns a single student.
        QString studentNo, details;
        switch (issue.kind) {
        case IssueKind::OverFull:
            details =
                QStringLiteral("住有 %1 人,限住 %2 人").arg(issue.students).arg(issue.capacity);
            break;
        case IssueKind::ClosedWithStudents:
            details = QStringLiteral("住有 %1 人").arg(issue.students);
            break;
        case IssueKind::MixedSex:
            // The first arg fills both places of %1, so the sex is given once and the number goes
            // to %2.
            details = QStringLiteral("使用性别为%1,有 %2 名学生的性别不是%1")
                          .arg(issue.sex)
                          .arg(issue.students);
            break;
        case IssueKind::RoomMissing:
            studentNo = QString::number(issue.studentNo);
            details = QStringLiteral("房间 %1 不存在").arg(issue.roomNo);
            break;
        case IssueKind::TypeMissing:
            details = QStringLiteral("房间类型 %1 不存在,住有 %2 人")
                          .arg(issue.typeId)
                          .arg(issue.students);
            break;
        }
        table.rows.append({issueText(issue.kind),
                           named ? issue.roomName : QString::number(issue.roomNo), studentNo,
                           issue.studentName, details});
    }
    return table;
}
