#include "OccupancyReport.h"

#include "Engine.h"
#include "Recordset.h"

// Plain SQL that SQLite and PostgreSQL both run as written: sums cast to integer (PostgreSQL
// widens them), the flag compared with true and false (0/1 in SQLite, a boolean there).
namespace {

// Students per room, from the index on 学生信息(房间编号).
const QString occupants =
    QStringLiteral("(select 房间编号, count(*) as n from 学生信息 group by 房间编号) o");

// A room's figures, summed per group; the room itself may be missing (a type without rooms).
const QString bedSums = QStringLiteral(
    "cast(count(r.房间编号) as integer), "
    "cast(coalesce(sum(case when r.可否入住 = true then 1 else 0 end), 0) as integer), "
    "cast(coalesce(sum(case when r.房间编号 is not null and t.限住人数 > 0 then t.限住人数 "
    "else 0 end), 0) as integer), "
    "cast(coalesce(sum(o.n), 0) as integer), "
    "cast(coalesce(sum(case when r.可否入住 = true and t.限住人数 > coalesce(o.n, 0) "
    "then t.限住人数 - coalesce(o.n, 0) else 0 end), 0) as integer)");

const QString byType =
    QStringLiteral("select t.类型编号, t.类型名称, t.限住人数, ") + bedSums +
    QStringLiteral(" from 房间类型 t left join 房间信息 r on r.房间类型 = t.类型编号 left join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 group by t.类型编号, t.类型名称, t.限住人数 "
                   "order by t.类型编号");

const QString bySex =
    QStringLiteral("select r.使用性别, ") + bedSums +
    QStringLiteral(" from 房间信息 r join 房间类型 t on r.房间类型 = t.类型编号 left join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 group by r.使用性别 order by case r.使用性别 "
                   "when '男' then 0 when '女' then 1 else 2 end, r.使用性别");

// Rooms holding more than their type allows, or closed and still holding students.
const QString roomIssues =
    QStringLiteral("select r.房间编号, cast(o.n as integer), t.限住人数, "
                   "case when r.可否入住 = false then 1 else 0 end from 房间信息 r join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 left join 房间类型 t on t.类型编号 = r.房间类型 "
                   "where o.n > t.限住人数 or r.可否入住 = false order by r.房间编号");

const QString roomMissing =
    QStringLiteral("select s.学号, s.姓名, s.房间编号 from 学生信息 s where not exists "
                   "(select 1 from 房间信息 r where r.房间编号 = s.房间编号) order by s.学号");

const QString typeMissing =
    QStringLiteral("select r.房间编号, r.房间类型, cast(coalesce(o.n, 0) as integer) from "
                   "房间信息 r left join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 where not exists (select 1 from 房间类型 t "
                   "where t.类型编号 = r.房间类型) order by r.房间编号");

void readBeds(const Recordset &rows, int first, OccupancyReport::Beds *beds)
{
    beds->rooms = rows.field(first).toInt();
    beds->openRooms = rows.field(first + 1).toInt();
    beds->beds = rows.field(first + 2).toInt();
    beds->students = rows.field(first + 3).toInt();
    beds->freeBeds = rows.field(first + 4).toInt();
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
    if (!query(byType, &rows))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        TypeLine line;
        line.typeId = rows.field(0).toInt();
        line.typeName = rows.field(1).toString();
        line.capacity = rows.field(2).toInt();
        readBeds(rows, 3, &line);
        add(&total, line);
        types.append(line);
    }

    if (!query(bySex, &rows))
        return false;
    for (const char *always : {"男", "女"}) {
        SexLine line;
        line.sex = QString::fromUtf8(always);
        sexes.append(line);
    }
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        SexLine line;
        line.sex = rows.field(0).toString();
        readBeds(rows, 1, &line);
        if (line.sex == sexes.at(0).sex)
            sexes[0] = line;
        else if (line.sex == sexes.at(1).sex)
            sexes[1] = line;
        else
            sexes.append(line);
    }

    if (!query(roomIssues, &rows))
        return false;
    QList<Issue> closed;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        Issue issue;
        issue.kind = IssueKind::OverFull;
        issue.roomNo = rows.field(0).toInt();
        issue.students = rows.field(1).toInt();
        issue.capacity = rows.field(2).toInt();
        if (!rows.field(2).isNull() && issue.students > issue.capacity)
            issues.append(issue);
        if (rows.field(3).toInt() == 1) {
            issue.kind = IssueKind::ClosedWithStudents;
            closed.append(issue);
        }
    }
    issues.append(closed);

    if (!query(roomMissing, &rows))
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

    if (!query(typeMissing, &rows))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        Issue issue;
        issue.kind = IssueKind::TypeMissing;
        issue.roomNo = rows.field(0).toInt();
        issue.typeId = rows.field(1).toInt();
        issue.students = rows.field(2).toInt();
        issues.append(issue);
    }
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
