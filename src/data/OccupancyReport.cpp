#include "OccupancyReport.h"

#include "Engine.h"
#include "Recordset.h"

#include <QHash>

#include <algorithm>

// Plain SQL that SQLite and PostgreSQL both run as written. The figures are summed here from
// three small reads: the types, the rooms, and the students counted per room from the index on
// 学生信息(房间编号). Grouping each split in SQL would count the students once a split.
namespace {

const QString typesSql =
    QStringLiteral("select 类型编号, 类型名称, 限住人数 from 房间类型 order by 类型编号");

// In the order the sex split lists them: 男, 女, then any other value as the engine sorts it.
const QString roomsSql =
    QStringLiteral("select 房间编号, 房间类型, 可否入住, 使用性别 from 房间信息 order by case "
                   "使用性别 when '男' then 0 when '女' then 1 else 2 end, 使用性别, 房间编号");

const QString occupantsSql =
    QStringLiteral("select 房间编号, count(*) from 学生信息 group by 房间编号");

// Read only when some students' room does not exist.
const QString roomMissingSql =
    QStringLiteral("select s.学号, s.姓名, s.房间编号 from 学生信息 s where s.房间编号 not in "
                   "(select 房间编号 from 房间信息) order by s.学号");

struct Room
{
    qint64 roomNo;
    qint64 typeId;
    bool open;
    qint64 students;
};

// One room's part of the figures, its type's capacity given.
void addRoom(OccupancyReport::Beds *beds, const Room &room, qint64 capacity)
{
    ++beds->rooms;
    beds->openRooms += room.open ? 1 : 0;
    beds->beds += capacity > 0 ? capacity : 0;
    beds->students += room.students;
    if (room.open && capacity > room.students)
        beds->freeBeds += capacity - room.students;
}

bool byRoom(const OccupancyReport::Issue &a, const OccupancyReport::Issue &b)
{
    return a.roomNo < b.roomNo;
}

// The line of the sex split that a room of that sex counts in: 男 and 女 lead, and the rooms
// come in the split's order, so that any other value is new or the last one's.
OccupancyReport::SexLine *splitOf(QList<OccupancyReport::SexLine> &sexes, const QString &sex)
{
    for (const int i : {0, 1}) {
        if (sexes.at(i).sex == sex)
            return &sexes[i];
    }
    if (sexes.size() == 2 || sexes.constLast().sex != sex)
        sexes.append(OccupancyReport::SexLine{{}, sex});
    return &sexes.last();
}

void add(OccupancyReport::Beds *sum, const OccupancyReport::Beds &part)
{
    sum->rooms += part.rooms;
    sum->openRooms += part.openRooms;
    sum->beds += part.beds;
    sum->students += part.students;
    sum->freeBeds += part.freeBeds;
}

QStringList bedCells(const OccupancyReport::Beds &beds)
{
    return {QString::number(beds.rooms),    QString::number(beds.openRooms),
            QString::number(beds.beds),     QString::number(beds.students),
            QString::number(beds.freeBeds), OccupancyReport::percentText(beds)};
}

const QStringList bedHeaders = {QStringLiteral("房间数"),   QStringLiteral("可入住房间数"),
                                QStringLiteral("床位数"),   QStringLiteral("已住人数"),
                                QStringLiteral("空床位数"), QStringLiteral("入住率(%)")};

const QString totalText = QStringLiteral("合计");

} // namespace

bool OccupancyReport::compute(const Query &query)
{
    *this = OccupancyReport();
    Recordset rows;
    if (!query(typesSql, &rows))
        return false;
    QHash<qint64, qsizetype> typeAt;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        TypeLine line;
        line.typeId = rows.field(0).toInt();
        line.typeName = rows.field(1).toString();
        line.capacity = rows.field(2).toInt();
        typeAt.insert(line.typeId, types.size());
        types.append(line);
    }

    Recordset rooms;
    if (!query(roomsSql, &rooms) || !query(occupantsSql, &rows))
        return false;
    QHash<qint64, qint64> occupants;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext())
        occupants.insert(rows.field(0).toInt(), rows.field(1).toInt());

    for (const char *always : {"男", "女"}) {
        SexLine line;
        line.sex = QString::fromUtf8(always);
        sexes.append(line);
    }
    QList<Issue> overFull, closed, typeMissing;
    qint64 housed = 0; // students whose room exists
    for (rooms.moveFirst(); !rooms.isEof(); rooms.moveNext()) {
        const Room room{rooms.field(0).toInt(), rooms.field(1).toInt(), rooms.field(2).toBool(),
                        occupants.value(rooms.field(0).toInt())};
        housed += room.students;
        Issue issue;
        issue.roomNo = room.roomNo;
        issue.students = room.students;
        const auto type = typeAt.constFind(room.typeId);
        if (type == typeAt.constEnd()) {
            issue.kind = IssueKind::TypeMissing;
            issue.typeId = room.typeId;
            typeMissing.append(issue);
        } else {
            TypeLine &line = types[*type];
            addRoom(&line, room, line.capacity);
            addRoom(splitOf(sexes, rooms.field(3).toString()), room, line.capacity);
            if (room.students > 0 && room.students > line.capacity) {
                issue.kind = IssueKind::OverFull;
                issue.capacity = line.capacity;
                overFull.append(issue);
            }
        }
        if (!room.open && room.students > 0) {
            issue.kind = IssueKind::ClosedWithStudents;
            issue.capacity = type == typeAt.constEnd() ? 0 : types.at(*type).capacity;
            issue.typeId = 0;
            closed.append(issue);
        }
    }
    for (const TypeLine &line : std::as_const(types))
        add(&total, line);
    std::sort(overFull.begin(), overFull.end(), byRoom);
    std::sort(closed.begin(), closed.end(), byRoom);
    std::sort(typeMissing.begin(), typeMissing.end(), byRoom);
    issues = overFull + closed;

    qint64 students = 0;
    for (const qint64 count : std::as_const(occupants))
        students += count;
    if (students > housed) {
        if (!query(roomMissingSql, &rows))
            return false;
        for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
            Issue issue;
            issue.kind = IssueKind::RoomMissing;
            issue.studentNo = rows.field(0).toInt();
            issue.studentName = rows.field(1).toString();
            issue.roomNo = rows.field(2).toInt();
            issue.students = 1;
            issues.append(issue);
        }
    }
    issues += typeMissing;
    return true;
}

bool OccupancyReport::compute(Engine &db, EngineError *error)
{
    return compute([&db, error](const QString &sql, Recordset *rows) {
        return db.execute(sql, {}, rows, error);
    });
}

QString OccupancyReport::percentText(const Beds &beds)
{
    return beds.hasOccupancy() ? QString::number(beds.occupancy(), 'f', 1) : QString();
}

QString OccupancyReport::issueText(IssueKind kind)
{
    switch (kind) {
    case IssueKind::OverFull:
        return QStringLiteral("超员的房间");
    case IssueKind::ClosedWithStudents:
        return QStringLiteral("不可入住但住有学生的房间");
    case IssueKind::RoomMissing:
        return QStringLiteral("房间不存在的学生");
    case IssueKind::TypeMissing:
        break;
    }
    return QStringLiteral("类型不存在的房间");
}

TextTable OccupancyReport::typeTable() const
{
    TextTable table;
    table.headers =
        QStringList{QStringLiteral("类型名称"), QStringLiteral("限住人数")} + bedHeaders;
    for (const TypeLine &line : types)
        table.rows.append(QStringList{line.typeName, QString::number(line.capacity)} +
                          bedCells(line));
    table.rows.append(QStringList{totalText, QString()} + bedCells(total));
    table.endsWithTotal = true;
    return table;
}

TextTable OccupancyReport::sexTable() const
{
    TextTable table;
    table.headers = QStringList{QStringLiteral("使用性别")} + bedHeaders;
    for (const SexLine &line : sexes)
        table.rows.append(QStringList{line.sex} + bedCells(line));
    table.rows.append(QStringList{totalText} + bedCells(total));
    table.endsWithTotal = true;
    return table;
}

TextTable OccupancyReport::issueTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("问题"), QStringLiteral("房间编号"), QStringLiteral("学号"),
                     QStringLiteral("姓名"), QStringLiteral("说明")};
    for (const Issue &issue : issues) {
        QString studentNo, details;
        switch (issue.kind) {
        case IssueKind::OverFull:
            details =
                QStringLiteral("住有 %1 人,限住 %2 人").arg(issue.students).arg(issue.capacity);
            break;
        case IssueKind::ClosedWithStudents:
            details = QStringLiteral("住有 %1 人").arg(issue.students);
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
        table.rows.append({issueText(issue.kind), QString::number(issue.roomNo), studentNo,
                           issue.studentName, details});
    }
    return table;
}
