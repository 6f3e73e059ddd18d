/*
 * Works out how full the rooms are and which records do not fit together, then lays the figures
 * out as text tables. compute() runs a series of queries through a callback, fills the lines per
 * type, per type and sex and per sex, and gathers the issues; the table methods only read these
 * results, so compute() has to succeed first. The SQL column order, the field numbers in compute()
 * and readBeds(), and the headers and cells of the tables depend on one another and must change
 * together.
 */
#include "OccupancyReport.h"

#include "Engine.h"
#include "Recordset.h"

#include <algorithm>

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
    "cast(coalesce(sum(case when r.可否入住 = false and t.限住人数 > 0 then t.限住人数 "
    "else 0 end), 0) as integer), "
    "cast(coalesce(sum(o.n), 0) as integer), "
    "cast(coalesce(sum(case when r.可否入住 = true and t.限住人数 > coalesce(o.n, 0) "
    "then t.限住人数 - coalesce(o.n, 0) else 0 end), 0) as integer)");

// Starting from the types with left joins keeps a type without rooms, as a row of zeros. occupants
// has one row per room, so joining it does not multiply rooms in the counts. Rooms whose type does
// not exist are left out here, and so out of total.
const QString byType =
    QStringLiteral("select t.类型编号, t.类型名称, t.限住人数, ") + bedSums +
    QStringLiteral(" from 房间类型 t left join 房间信息 r on r.房间类型 = t.类型编号 left join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 group by t.类型编号, t.类型名称, t.限住人数 "
                   "order by t.类型编号");

// Rooms and beds per type and 使用性别 (the students counted there are of the room's sex,
// and are not used); the students by their own sex come from the next query.
const QString roomsByTypeAndSex =
    QStringLiteral("select r.房间类型, r.使用性别, ") + bedSums +
    QStringLiteral(" from 房间信息 r join 房间类型 t on r.房间类型 = t.类型编号 left join ") +
    occupants + QStringLiteral(" on o.房间编号 = r.房间编号 group by r.房间类型, r.使用性别");

// The students of each room by their own sex, with the room's type and sex: what the type
// and sex figures count, the rooms whose students are not all of the room's sex (after the
// room's sex was changed, say), and whether any student's room is missing. One pass over the
// students in their own order ("+ 0" keeps the index of rooms out of it, which for this count
// is slower than the plain table).
const QString studentsByRoomAndSex = QStringLiteral(
    "select g.房间编号, g.性别, g.n, r.房间类型, r.使用性别, case when r.房间编号 is null then 0 "
    "when t.类型编号 is null then 1 else 2 end from (select 房间编号 + 0 as 房间编号, 性别, "
    "cast(count(*) as integer) as n from 学生信息 group by 房间编号 + 0, 性别) g left join "
    "房间信息 r on r.房间编号 = g.房间编号 left join 房间类型 t on t.类型编号 = r.房间类型 order "
    "by "
    "g.房间编号");

// Rooms holding more than their type allows, or closed and still holding students.
const QString roomIssues =
    QStringLiteral("select r.房间编号, cast(o.n as integer), t.限住人数, "
                   "case when r.可否入住 = false then 1 else 0 end from 房间信息 r join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 left join 房间类型 t on t.类型编号 = r.房间类型 "
                   "where o.n > t.限住人数 or r.可否入住 = false order by r.房间编号");

// Lists students whose room number matches no room. compute() runs it only after the student query
// has met such a number.
const QString roomMissing =
    QStringLiteral("select s.学号, s.姓名, s.房间编号 from 学生信息 s where not exists "
                   "(select 1 from 房间信息 r where r.房间编号 = s.房间编号) order by s.学号");

const QString typeMissing =
    QStringLiteral("select r.房间编号, r.房间类型, cast(coalesce(o.n, 0) as integer) from "
                   "房间信息 r left join ") +
    occupants +
    QStringLiteral(" on o.房间编号 = r.房间编号 where not exists (select 1 from 房间类型 t "
                   "where t.类型编号 = r.房间类型) order by r.房间编号");

// Reads the six bedSums columns in their order, beginning at field first. For a type of 4 beds
// with an open room holding 3 and a closed one holding 1, they are 2 rooms, 1 open, 8 beds, 4
// closed beds, 4 students and 1 free bed. An open room holding 5 adds 0 free beds, not -1.
void readBeds(const Recordset &rows, int first, OccupancyReport::Beds *beds)
{
    beds->rooms = rows.field(first).toInt();
    beds->openRooms = rows.field(first + 1).toInt();
    beds->beds = rows.field(first + 2).toInt();
    beds->closedBeds = rows.field(first + 3).toInt();
    beds->students = rows.field(first + 4).toInt();
    beds->freeBeds = rows.field(first + 5).toInt();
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

// These must equal the stored values exactly: the sort order and the seeded lines rest on them,
// and any other text becomes a line of its own.
const QString men = QStringLiteral("男");
const QString women = QStringLiteral("女");

// 男, 女, then any other value in the order of its text.
bool sexBefore(const QString &a, const QString &b)
{
    // Texts of equal rank fall back to plain text order, so two equal values are never before each
    // other, as lower_bound needs.
    const auto rank = [](const QString &sex) { return sex == men ? 0 : sex == women ? 1 : 2; };
    return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
}

// Finds the line for a sex or inserts a blank one at its sorted place. The search relies on the
// list being sorted, so lines must be added only through here. The reference holds until the next
// insertion into the same list.
template <typename Line> Line &lineOfSex(QList<Line> &lines, const QString &sex)
{
    auto at =
        std::lower_bound(lines.begin(), lines.end(), sex,
                         [](const Line &line, const QString &s) { return sexBefore(line.sex, s); });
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

// Starts from an empty report, so a second call does not add to the first. A failing query returns
// false at once and leaves what was filled before it, so the figures count only when the result is
// true.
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

    // Each type with both sexes; the sexes summed over the types.
    QList<QList<TypeSexLine>> perType(types.size());
    // Gives the position in types, or -1; perType uses the same positions.
    auto typeAt = [this](qint64 typeId) {
        for (qsizetype i = 0; i < types.size(); ++i) {
            if (types.at(i).typeId == typeId)
                return i;
        }
        return qsizetype(-1);
    };
    for (qsizetype i = 0; i < types.size(); ++i) {
        // Seeding both sexes gives each type two lines even where it has no rooms or students.
        for (const QString &sex : {men, women}) {
            TypeSexLine &line = lineOfSex(perType[i], sex);
            line.typeId = types.at(i).typeId;
            line.typeName = types.at(i).typeName;
            line.capacity = types.at(i).capacity;
        }
    }
    // Null means the type is not in types. The type fields are set again because lineOfSex() may
    // have just inserted a blank line for a third value. Use the pointer before the next call,
    // which may move the lines.
    auto typeSex = [&](qint64 typeId, const QString &sex) -> TypeSexLine * {
        const qsizetype i = typeAt(typeId);
        if (i < 0)
            return nullptr;
        TypeSexLine &line = lineOfSex(perType[i], sex);
        line.typeId = types.at(i).typeId;
        line.typeName = types.at(i).typeName;
        line.capacity = types.at(i).capacity;
        return &line;
    };
    if (!query(roomsByTypeAndSex, &rows))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        if (TypeSexLine *line = typeSex(rows.field(0).toInt(), rows.field(1).toString())) {
            readBeds(rows, 2, line);
            line->students = 0; // of the room's sex; the students' own come next
        }
    }
    // Kept aside so that these issues follow the over-full and closed rooms.
    QList<Issue> mixed;
    bool roomsMissing = false;
    if (!query(studentsByRoomAndSex, &rows))
        return false;
    for (rows.moveFirst(); !rows.isEof(); rows.moveNext()) {
        const qint64 roomNo = rows.field(0).toInt();
        const QString sex = rows.field(1).toString();
        const qint64 students = rows.field(2).toInt();
        const QString roomSex = rows.field(4).toString();
        const qint64 found = rows.field(5).toInt(); // 0: no room, 1: no type, 2: both
        // Without a room there is no type to count the students under; roomsMissing makes the
        // later query list them by name.
        if (found == 0) {
            roomsMissing = true;
            continue;
        }
        // A room without a type has no line to add to, but is still checked for mixed sexes below.
        if (found == 2) {
            if (TypeSexLine *line = typeSex(rows.field(3).toInt(), sex))
                line->students += students;
        }
        if (sex == roomSex)
            continue;
        // The query orders by room, so the rows of one room are adjacent and looking at the last
        // issue is enough. A room for 男 with 2 students of 女 and 1 of another value gives one
        // issue with 3 students.
        if (mixed.isEmpty() || mixed.last().roomNo != roomNo) {
            Issue issue;
            issue.kind = IssueKind::MixedSex;
            issue.roomNo = roomNo;
            issue.sex = roomSex;
            mixed.append(issue);
        }
        mixed.last().students += students;
    }
    for (const QString &sex : {men, women})
        lineOfSex(sexes, sex);
    // Types keep their order, and sexes theirs within a type. Rooms and beds land under the room's
    // sex but students under their own, so a line can show more students than beds.
    for (const QList<TypeSexLine> &lines : std::as_const(perType)) {
        for (const TypeSexLine &line : lines) {
            typeSexes.append(line);
            add(&lineOfSex(sexes, line.sex), line);
        }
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
        // A missing type leaves the capacity null, which must not be read as a limit. A closed
        // room with 5 students and a limit of 4 gives two issues, one of each kind, from this one
        // row.
        if (!rows.field(2).isNull() && issue.students > issue.capacity)
            issues.append(issue);
        if (rows.field(3).toInt() == 1) {
            issue.kind = IssueKind::ClosedWithStudents;
            closed.append(issue);
        }
    }
    issues.append(closed);

    issues.append(mixed);

    // Each student whose room is missing, when there is one.
    if (roomsMissing && !query(roomMissing, &rows))
        return false;
    // roomsMissing is in the condition because rows otherwise still holds the previous query's
    // result, which would be read as students.
    for (rows.moveFirst(); roomsMissing && !rows.isEof(); rows.moveNext()) {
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

// One decimal place, or an empty text when hasOccupancy() is false, which leaves the cell blank.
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
    case IssueKind::MixedSex:
        return QStringLiteral("住有其他性别学生的房间");
    case IssueKind::RoomMissing:
        return QStringLiteral("房间不存在的学生");
    case IssueKind::TypeMissing:
        break;
    }
    return QStringLiteral("类型不存在的房间");
}

// Tells the reader the rules that bedSums and compute() apply: beds include closed rooms, free
// beds do not, and students count by their own sex. Change it together with them.
QString OccupancyReport::explanation()
{
    return QStringLiteral("床位数 = 房间数 × 限住人数,含停用床位(不可入住的房间的床位);"
                          "空床位数只算可入住的房间里还能安排学生的床位;"
                          "入住率 = 已住人数 ÷ 床位数。按性别统计时,房间和床位按房间的使用性别,"
                          "已住人数按学生自己的性别。");
}

namespace {

// Every column but the first few of names holds numbers.
QList<bool> numbersFrom(int firstNumber, qsizetype columns)
{
    QList<bool> numbers(columns, true);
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
    // The capacity cell is blank, as no single limit holds for all types.
    table.rows.append(QStringList{totalText, QString()} + bedCells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    return table;
}

TextTable OccupancyReport::sexTable() const
{
    TextTable table;
    table.headers = QStringList{QStringLiteral("性别")} + bedHeaders;
    for (const SexLine &line : sexes)
        table.rows.append(QStringList{line.sex} + bedCells(line));
    // The same total as in typeTable(): the sex lines divide the same rooms and students in
    // another way. Rooms of unknown type and their students are in neither.
    table.rows.append(QStringList{totalText} + bedCells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    return table;
}

// Shows five of the six bed figures and no percentage, so it cannot use bedHeaders and bedCells();
// its own headers and cells must be kept in the same order.
TextTable OccupancyReport::typeSexTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("类型名称"), QStringLiteral("限住人数"),
                     QStringLiteral("性别"),     QStringLiteral("房间数"),
                     QStringLiteral("床位数"),   QStringLiteral("停用床位"),
                     QStringLiteral("已住人数"), QStringLiteral("空床位数")};
    auto cells = [](const Beds &beds) {
        return count({beds.rooms, beds.beds, beds.closedBeds, beds.students, beds.freeBeds});
    };
    for (const TypeSexLine &line : typeSexes)
        table.rows.append(QStringList{line.typeName, QString::number(line.capacity), line.sex} +
                          cells(line));
    table.rows.append(QStringList{totalText, QString(), QString()} + cells(total));
    table.endsWithTotal = true;
    table.numberColumns = numbersFrom(1, table.headers.size());
    // The sex column stands after the capacity, among the number columns, and holds text.
    table.numberColumns[2] = false;
    return table;
}

TextTable OccupancyReport::issueTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("问题"), QStringLiteral("房间编号"), QStringLiteral("学号"),
                     QStringLiteral("姓名"), QStringLiteral("说明")};
    table.numberColumns = {false, true, true, false, false};
    for (const Issue &issue : issues) {
        // studentNo stays empty except for RoomMissing, the one kind that is about a single
        // student.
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
        table.rows.append({issueText(issue.kind), QString::number(issue.roomNo), studentNo,
                           issue.studentName, details});
    }
    return table;
}
