/*
 * Counts a month's repairs, inspections, visits and late returns by building, collects what needs
 * attention, and lays the results out as tables. compute() runs its SQL through a callback, so the
 * same counting serves an open Engine and DBCtrl; it returns false at the first query that fails,
 * with the report only partly filled. The table methods only format what compute() has stored, so
 * it has to succeed first. Plain counts are summed into the totals, but distinct students and
 * rounds are counted separately over all buildings, since one may appear under several.
 */
#include "data/dormitory/MonthReport.h"

#include "data/base/Clock.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Visits.h"
#include "data/engine/Engine.h"
#include "data/engine/Recordset.h"
#include "data/store/DBCtrl.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace {

const QString building = Registers::buildingOf(QStringLiteral("r"));

// The rows of the month, each register's building from its room as it is now.
QString repairsSql(const Registers::Period &month, QList<Value> *params)
{
    // The two calls must run in the order of %2 and %3 below, because each appends its values to
    // params. A repair reported in May and finished in June is selected for both months.
    const QString reported = Registers::momentIn(QStringLiteral("b.报修时间"), month, params);
    const QString finished = Registers::momentIn(QStringLiteral("b.完成时间"), month, params);
    return QStringLiteral("select %1 as 楼栋, b.报修类别, b.状态, b.报修时间, b.完成时间, b.费用 "
                          "from 报修 b left join 房间信息 r on r.房间标识 = b.房间标识 where (1 = "
                          "1%2) or (1 = 1%3)")
        .arg(building, reported, finished);
}

// The month is judged by the day of the round, which is kept in 卫生检查 and not with the single
// results; hence the inner join. A result whose room is gone still counts, under no building.
QString inspectionsSql(const Registers::Period &month, QList<Value> *params)
{
    return QStringLiteral(
               "select %1 as 楼栋, x.检查编号, x.分数, x.等级 from 卫生检查结果 x join "
               "卫生检查 k on k.检查编号 = x.检查编号 left join 房间信息 r on r.房间标识 = "
               "x.房间标识 where 1 = 1")
               .arg(building) +
           Registers::dayIn(QStringLiteral("k.检查日期"), month, params);
}

// The arrival alone decides the month: a visit that begins on the 31st and ends on the 1st belongs
// to the earlier month.
QString visitsSql(const Registers::Period &month, QList<Value> *params)
{
    return QStringLiteral("select %1 as 楼栋, v.学号, v.来访时间, v.离开时间 from 访客登记 v left "
                          "join 房间信息 r on r.房间标识 = v.房间标识 where 1 = 1")
               .arg(building) +
           Registers::momentIn(QStringLiteral("v.来访时间"), month, params);
}

QString lateSql(const Registers::Period &month, QList<Value> *params)
{
    return QStringLiteral("select %1 as 楼栋, l.学号 from 晚归登记 l left join 房间信息 r on "
                          "r.房间标识 = l.房间标识 where 1 = 1")
               .arg(building) +
           Registers::momentIn(QStringLiteral("l.返回时间"), month, params);
}

// Null becomes an invalid QDateTime, which Qt orders before every valid one; the range checks in
// compute() rely on that for repairs not yet finished.
QDateTime utcOf(const Value &stored)
{
    return stored.isNull() ? QDateTime() : QDateTime::fromString(stored.toString(), Qt::ISODate);
}

// A line for each building, by building (those without one first), made on first use.
template <class Line> Line &lineOf(QMap<QString, Line> &lines, const QString &key)
{
    auto found = lines.find(key);
    if (found == lines.end()) {
        // The key is stored in the line as well, because compute() later uses line.building to
        // look up the line's set of students or rounds.
        Line line;
        line.building = key;
        found = lines.insert(key, line);
    }
    return *found;
}

// An empty key stands for no building and is handed on as Null.
QString buildingShown(const QString &key)
{
    return Registers::buildingText(key.isEmpty() ? Value() : Value(key));
}

const QString totalText = QStringLiteral("合计");

QString count(qint64 n)
{
    return QString::number(n);
}

} // namespace

// Starts from an empty report, so that computing again doesn't add to earlier figures. The query
// callback must fill the record set and return true, or return false to stop the whole
// computation.
bool MonthReport::compute(const QDate &day, const QDateTime &at, const Query &query)
{
    *this = MonthReport();
    // Turned into local time because it is set against closing hours; an invalid time means the
    // present.
    const QDateTime now = at.isValid() ? at.toLocalTime() : Clock::now();
    month = Registers::monthOf(day);
    // The term is cut off at the month's end, so later returns don't count: for October 2026 it
    // runs from 2026/8/1 to 2026/10/31, for January 2027 from 2026/8/1 to 2027/1/31.
    term = LateReturns::termOf(month.to);
    term.to = month.to;
    // The settings come through the same callback, and so from the same database as the figures.
    if (!RegisterSettings::read(
            [&](const QString &sql, Recordset *rows) { return query(sql, {}, rows); }, &lists))
        return false;
    const QString done = Repairs::stateText(Repairs::State::Done);

    // Repairs: opened in the month, and finished in it.
    QList<Value> params;
    // params and rows serve one query after another. The SQL builders only append to params, so it
    // is cleared before each further register; values left over would shift the placeholders.
    Recordset rows;
    if (!query(repairsSql(month, &params), params, &rows))
        return false;
    // Keyed by building and then by the kind's position, so that going through the map gives the
    // order of the table.
    QMap<QPair<QString, int>, RepairLine> byKind;
    QStringList otherKinds;
    // Local midnight of the first day up to, but not including, local midnight after the last. At
    // UTC+8, October runs from 30 September 16:00 to 31 October 16:00 UTC.
    const QDateTime from = QDateTime(month.from, QTime(0, 0)).toUTC();
    const QDateTime until = QDateTime(month.to.addDays(1), QTime(0, 0)).toUTC();
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString kind = rows.value(row, 1).toString();
        int order = int(lists.repairKinds.indexOf(kind));
        // Kinds that aren't in the settings come after those that are, in the order they are first
        // met: with five kinds listed, the first other one gets 5 and the next 6.
        if (order < 0) {
            if (!otherKinds.contains(kind))
                otherKinds.append(kind);
            order = int(lists.repairKinds.size() + otherKinds.indexOf(kind));
        }
        RepairLine &line = byKind[{rows.value(row, 0).toString(), order}];
        line.building = rows.value(row, 0).toString();
        line.kind = kind;
        const QDateTime reported = utcOf(rows.value(row, 3));
        const QDateTime finished = utcOf(rows.value(row, 4));
        // The query lets a row in for either date, so each date is tested again here. A repair
        // reported in September and finished in October adds only to "finished" in October's
        // report; one that did both in October adds to both counts.
        if (reported >= from && reported < until)
            ++line.opened;
        if (rows.value(row, 2).toString() == done && finished >= from && finished < until) {
            ++line.finished;
            // A finish recorded before the report counts as no time instead of shortening the
            // others' total. From 10:00 to 13:30 adds 12600 seconds.
            line.finishSeconds += qMax<qint64>(0, reported.secsTo(finished));
            line.cost += Money::fen(rows.value(row, 5).toInt());
        }
    }
    for (const RepairLine &line : std::as_const(byKind)) {
        repairs.append(line);
        repairTotal.opened += line.opened;
        repairTotal.finished += line.finished;
        repairTotal.finishSeconds += line.finishSeconds;
        repairTotal.cost += line.cost;
    }

    // Inspections: the month's rounds' results.
    params.clear();
    if (!query(inspectionsSql(month, &params), params, &rows))
        return false;
    QMap<QString, InspectionLine> byBuilding;
    QMap<QString, QSet<qint64>> roundsOf;
    QSet<qint64> allRounds;
    // The total gets a counter for every grade even in a month without results; a building's line
    // gets its own with its first result.
    inspectionTotal.grades = QList<qint64>(lists.grades.size(), 0);
    const int passing = lists.gradeRank(lists.passGrade);
    // A score decides whenever there is one, and the grade beside it is then ignored. A result
    // with neither raises only the number of results.
    const auto addResult = [&](InspectionLine &line, const Value &score, const QString &grade) {
        if (line.grades.isEmpty())
            line.grades = QList<qint64>(lists.grades.size(), 0);
        ++line.results;
        if (!score.isNull()) {
            const int value = int(score.toInt());
            ++line.scored;
            line.scoreTotal += value;
            // A negative lowest means no score so far, which keeps a real score of 0 apart from
            // none.
            line.lowest = line.lowest < 0 ? value : qMin(line.lowest, value);
            // The mark itself passes: with a pass mark of 60, 59 counts as below and 60 doesn't.
            line.belowMark += value < lists.passMark ? 1 : 0;
        } else if (!grade.isEmpty()) {
            // Ranks grow as grades get worse: with the passing grade at rank 2, rank 3 is below it
            // and rank 2 isn't. A negative rank means the grade isn't in the settings; it has no
            // counter in grades, and using it as an index would be out of range.
            const int rank = lists.gradeRank(grade);
            if (rank < 0)
                ++line.otherGrades;
            else
                ++line.grades[rank];
            line.belowMark += rank > passing ? 1 : 0;
        }
    };
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString key = rows.value(row, 0).toString();
        const Value score = rows.value(row, 2);
        const QString grade = rows.value(row, 3).toString();
        addResult(lineOf(byBuilding, key), score, grade);
        addResult(inspectionTotal, score, grade);
        // A round has many results in one building, so its number goes into a set. A round through
        // two buildings counts once for each of them and once in the total, where adding the lines
        // would give two.
        roundsOf[key].insert(rows.value(row, 1).toInt());
        allRounds.insert(rows.value(row, 1).toInt());
    }
    for (InspectionLine &line : byBuilding) {
        line.rounds = roundsOf.value(line.building).size();
        inspections.append(line);
    }
    inspectionTotal.rounds = allRounds.size();

    // Visitors: the month's visits, and who stayed past the closing hour.
    params.clear();
    if (!query(visitsSql(month, &params), params, &rows))
        return false;
    QMap<QString, VisitLine> visitsOf;
    QMap<QString, QSet<qint64>> visited;
    QSet<qint64> allVisited;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString key = rows.value(row, 0).toString();
        VisitLine &line = lineOf(visitsOf, key);
        ++line.visits;
        visited[key].insert(rows.value(row, 1).toInt());
        allVisited.insert(rows.value(row, 1).toInt());
        const QDateTime in = utcOf(rows.value(row, 2)).toLocalTime();
        const QDateTime out = utcOf(rows.value(row, 3));
        // The visit is measured against the closing that follows its own arrival, in local time,
        // not against that of the present day.
        const QDateTime closing = Visits::closingAfter(lists.closing, in);
        // No departure is recorded as of this computation, so the figure for a past month can
        // still fall when one is entered later.
        if (!out.isValid())
            ++line.inside;
        // With closing at 22:30, a visitor who left at 22:30 isn't counted and one who left at
        // 22:31 is. Without a departure the present time decides, and 22:30 is already enough.
        if (out.isValid() ? out > closing : now >= closing)
            ++line.pastClosing;
    }
    for (VisitLine &line : visitsOf) {
        line.students = visited.value(line.building).size();
        visits.append(line);
        visitTotal.visits += line.visits;
        visitTotal.pastClosing += line.pastClosing;
        visitTotal.inside += line.inside;
    }
    // Taken from the set of all students, since one visited in two buildings stands in both lines.
    visitTotal.students = allVisited.size();

    // Late returns: the month's, and the students over the limit in the term so far.
    params.clear();
    if (!query(lateSql(month, &params), params, &rows))
        return false;
    QMap<QString, LateLine> lateOf;
    QMap<QString, QSet<qint64>> late;
    QSet<qint64> allLate;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const QString key = rows.value(row, 0).toString();
        ++lineOf(lateOf, key).returns;
        late[key].insert(rows.value(row, 1).toInt());
        allLate.insert(rows.value(row, 1).toInt());
    }
    // Covers the term up to the month's end and all buildings, unlike the month's rows above.
    const Registers::Query over = LateReturns::overLimitQuery(term, lists.lateLimit);
    Recordset frequent;
    if (!query(over.sql, over.params, &frequent))
        return false;
    for (int row = 0; row < frequent.recordCount(); ++row) {
        const LateReturns::Frequent f = LateReturns::Frequent::read(frequent, row);
        // May make a line for a building without a return this month: a student who passed the
        // limit in September is still over it in October. Each student comes back in one row,
        // under the building of the latest entry, so these counts can be added up for the total.
        ++lineOf(lateOf, f.building).overLimit;
        attention.append({QStringLiteral("晚归超过上限"), f.building, f.roomNo, f.student, f.name,
                          QStringLiteral("%1 本学期晚归 %2 次(上限 %3 次),最近一次 %4")
                              .arg(LateReturns::termText(term))
                              .arg(f.count)
                              .arg(lists.lateLimit)
                              .arg(f.last.toString(QStringLiteral("yyyy/M/d HH:mm")))});
    }
    for (LateLine &line : lateOf) {
        line.students = late.value(line.building).size();
        lateReturns.append(line);
        lateTotal.returns += line.returns;
        lateTotal.overLimit += line.overLimit;
    }
    lateTotal.students = allLate.size();

    // Visitors the closing hour has passed on, now.
    Visits::Filter stillInside;
    // Goes by the present and not by the month reported: visitors without a departure who came
    // before the last closing, whenever that was.
    stillInside.insideOnly = true;
    stillInside.cameBefore = Visits::lastClosing(lists.closing, now);
    const Registers::Query inside = Visits::select(stillInside, Visits::Fields::Whole);
    if (!query(inside.sql, inside.params, &rows))
        return false;
    QList<Attention> visitors;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const Visits::Visit v = Visits::Visit::read(rows, row);
        visitors.append(
            {QStringLiteral("访客逾时未离开"), v.building, v.roomNo, v.student, v.studentName,
             QStringLiteral("访客 %1(%2)%3 来访,还没有登记离开")
                 .arg(v.name, v.shownId, v.in.toString(QStringLiteral("yyyy/M/d HH:mm")))});
    }
    // attention holds the late returns by now; the visitors are put in front of them.
    attention = visitors + attention;
    return true;
}

// Runs the report on a database the caller has open; error goes to each execute() call. The lambda
// is used only during this call, so capturing db by reference is enough.
bool MonthReport::compute(const QDate &day, const QDateTime &now, Engine &db, EngineError *error)
{
    return compute(day, now,
                   [&db, error](const QString &sql, const QList<Value> &params, Recordset *rows) {
                       return db.execute(sql, params, rows, error);
                   });
}

// The same report through DBCtrl, with no error object for the caller to pass.
bool MonthReport::compute(const QDate &day, const QDateTime &now)
{
    return compute(day, now, [](const QString &sql, const QList<Value> &params, Recordset *rows) {
        return DBCtrl::select(sql, params, rows);
    });
}

QString MonthReport::title() const
{
    return QStringLiteral("%1年%2月月报").arg(month.from.year()).arg(month.from.month());
}

TextTable MonthReport::repairTable() const
{
    TextTable table;
    table.headers = {
        QStringLiteral("楼栋"),   QStringLiteral("报修类别"),           QStringLiteral("新报修"),
        QStringLiteral("已完成"), QStringLiteral("平均完成用时(小时)"), QStringLiteral("完成费用")};
    table.numberColumns = {false, false, true, true, true, true};
    // One lambda makes the cells for the buildings and for the total, which keeps their columns in
    // step. The mean stays empty, not 0, where there is none to give.
    const auto cells = [](const RepairLine &line) {
        return QStringList{count(line.opened), count(line.finished),
                           line.hasMean() ? QString::number(line.meanHours(), 'f', 1) : QString(),
                           line.cost.shown()};
    };
    for (const RepairLine &line : repairs)
        table.rows.append(QStringList{buildingShown(line.building), line.kind} + cells(line));
    // The empty text fills the column of the repair kind, which a total doesn't have.
    table.rows.append(QStringList{totalText, QString()} + cells(repairTotal));
    table.endsWithTotal = true;
    return table;
}

// The number of columns depends on the settings: five fixed ones, one for each grade, and the
// last. Four grades make ten columns.
TextTable MonthReport::inspectionTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("楼栋"), QStringLiteral("检查次数"),
                     QStringLiteral("检查房间次数"), QStringLiteral("平均分"),
                     QStringLiteral("最低分")};
    table.headers += lists.grades;
    table.headers.append(QStringLiteral("低于合格"));
    // Sized from the headers, so it has to come after the grades and the last heading are added.
    table.numberColumns = QList<bool>(table.headers.size(), true);
    table.numberColumns[0] = false;
    const auto cells = [&](const InspectionLine &line) {
        // The mean is taken over the scored results only: 250 points in three scores give 83.3,
        // however many other results had just a grade.
        QStringList row{count(line.rounds), count(line.results),
                        line.scored > 0
                            ? QString::number(double(line.scoreTotal) / line.scored, 'f', 1)
                            : QString(),
                        line.lowest >= 0 ? QString::number(line.lowest) : QString()};
        // value() gives 0 where a line has no counter for the grade, so every row gets as many
        // cells as there are headings.
        for (qsizetype g = 0; g < lists.grades.size(); ++g)
            row.append(count(line.grades.value(g)));
        row.append(count(line.belowMark));
        return row;
    };
    for (const InspectionLine &line : inspections)
        table.rows.append(QStringList{buildingShown(line.building)} + cells(line));
    table.rows.append(QStringList{totalText} + cells(inspectionTotal));
    table.endsWithTotal = true;
    return table;
}

TextTable MonthReport::visitTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("楼栋"), QStringLiteral("来访人次"),
                     QStringLiteral("被访学生数"), QStringLiteral("超过离开时间"),
                     QStringLiteral("未登记离开")};
    table.numberColumns = {false, true, true, true, true};
    const auto cells = [](const VisitLine &line) {
        return QStringList{count(line.visits), count(line.students), count(line.pastClosing),
                           count(line.inside)};
    };
    for (const VisitLine &line : visits)
        table.rows.append(QStringList{buildingShown(line.building)} + cells(line));
    table.rows.append(QStringList{totalText} + cells(visitTotal));
    table.endsWithTotal = true;
    return table;
}

// The last column covers the term up to the month's end, the others the month alone, so it can be
// above 0 beside no returns.
TextTable MonthReport::lateTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("楼栋"), QStringLiteral("晚归次数"),
                     QStringLiteral("晚归学生数"), QStringLiteral("本学期超过上限的学生")};
    table.numberColumns = {false, true, true, true};
    const auto cells = [](const LateLine &line) {
        return QStringList{count(line.returns), count(line.students), count(line.overLimit)};
    };
    for (const LateLine &line : lateReturns)
        table.rows.append(QStringList{buildingShown(line.building)} + cells(line));
    table.rows.append(QStringList{totalText} + cells(lateTotal));
    table.endsWithTotal = true;
    return table;
}

// A list of cases, so it has no total row and leaves endsWithTotal unset, unlike the four tables
// above.
TextTable MonthReport::attentionTable() const
{
    TextTable table;
    table.headers = {QStringLiteral("问题"), QStringLiteral("楼栋"), QStringLiteral("房间"),
                     QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("说明")};
    table.numberColumns = {false, false, true, true, false, false};
    for (const Attention &a : attention)
        table.rows.append({a.what, buildingShown(a.building), QString::number(a.roomNo),
                           QString::number(a.student), a.name, a.details});
    return table;
}

// Makes the tables anew at each call, in the order in which the report presents them.
QList<MonthReport::Section> MonthReport::sections() const
{
    return {
        {QStringLiteral("报修"), repairTable()},
        {QStringLiteral("卫生检查"), inspectionTable()},
        {QStringLiteral("访客"), visitTable()},
        {QStringLiteral("晚归"), lateTable()},
        {QStringLiteral("需要注意"), attentionTable()},
    };
}
