/*
 * Builds the SQL for hygiene rounds, their results and the entry sheet, and turns the rows read
 * into typed records and a ranking. roundsWhere(), selecting() and sheet() compose a statement and
 * its parameters side by side, so placeholders and parameters must keep the same order.
 * Round::read() and Result::read() then pick cells by field name, which ties the column names and
 * aliases in the SQL to the field constants. ranking() and below() read the office's settings
 * first and then go through results(), while rank() works on rows already read. A failed read is
 * handed on as its outcome.
 */
#include "data/dormitory/Inspections.h"

#include "data/store/DBCtrl.h"

#include <QHash>

#include <algorithm>

namespace Inspections {

namespace {

using Registers::Column;
using Shown = Registers::Column::Shown;

// Must stay above sheetFields, which is built from it: constants of one source file are
// initialised in the order they are defined.
const QString building = Registers::buildingOf(QStringLiteral("r"));

// What a list reads of each result (its room by identity, as the result names it), and what a
// round's sheet reads of each room, with its result so far.
const QString resultFields =
    QStringLiteral("k.检查编号, k.检查日期, k.检查人, x.房间标识, x.房间编号, %1 as 楼栋, x.分数, "
                   "x.等级, x.备注")
        .arg(Registers::listBuilding);
// Names its columns as resultFields does, so Result::read() serves both. The room comes from r and
// not from x here, because x is all null for a room without a result.
const QString sheetFields =
    QStringLiteral("x.结果编号, k.检查编号, k.检查日期, k.检查人, r.房间标识, r.房间编号, %1 as "
                   "楼栋, x.分数, x.等级, x.备注")
        .arg(building);

// The building of a row as ranks are grouped by it.
QString buildingKey(const Recordset &rows, int row, int column)
{
    return rows.value(row, column).toString();
}

} // namespace

// Cells are found by field name, so the order of the columns in the select is free, but a renamed
// alias has to be changed in the field constant too.
Round Round::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    Round r;
    r.id = cell(roundField).toInt();
    r.date = QDate::fromString(cell(dateField).toString(), Qt::ISODate);
    r.inspector = cell(inspectorField).toString();
    // Only the exact text of the grade scoring gives Grade; whatever else is stored, an empty cell
    // included, reads as Score.
    r.scoring = cell(scoringField).toString() == RegisterSettings::scoringText(Scoring::Grade)
                    ? Scoring::Grade
                    : Scoring::Score;
    r.clerk = cell(clerkField).toString();
    r.rooms = cell(roomsField).toInt();
    return r;
}

const QList<Column> &roundColumns()
{
    static const QList<Column> all = {
        {QStringLiteral("编号"), roundField, Shown::AsStored, true},
        {QStringLiteral("检查日期"), dateField, Shown::Date},
        {QStringLiteral("检查人"), inspectorField},
        {QStringLiteral("评分方式"), scoringField},
        {QStringLiteral("检查房间数"), roomsField, Shown::AsStored, true},
        {QStringLiteral("登记人"), clerkField},
    };
    return all;
}

namespace {

// The condition is empty or starts with " and ", since it is put straight after "where 1 = 1". It
// names the round's table as k, and params holds one value for each "?" in it, in order.
Fallible<Rows<Round>> roundsWhere(const QString &condition, QList<Value> params)
{
    // The rooms are counted in a subquery and not by a join, so a round without results yet is
    // still listed, with 0 rooms.
    const QString sql =
        QStringLiteral("select k.检查编号, k.检查日期, k.检查人, k.评分方式, k.登记人, (select "
                       "count(*) from 卫生检查结果 x where x.检查编号 = k.检查编号) as 房间数 "
                       "from 卫生检查 k where 1 = 1") +
        condition + QStringLiteral(" order by k.检查日期 desc, k.检查编号 desc");
    return Registers::rowsOf<Round>({sql, params});
}

} // namespace

Fallible<Rows<Round>> rounds(const Registers::Period &period)
{
    QList<Value> params;
    // dayIn() fills params while it builds the text, so it has to run in a statement of its own
    // before both are passed on: the order in which arguments are evaluated is not fixed.
    const QString condition = Registers::dayIn(QStringLiteral("k.检查日期"), period, &params);
    return roundsWhere(condition, params);
}

Fallible<std::optional<Round>> round(qint64 id)
{
    const Fallible<Rows<Round>> found =
        roundsWhere(QStringLiteral(" and k.检查编号 = ?"), {Value::integer(id)});
    if (!found)
        return found.outcome;
    // An unknown number is no failure: the caller gets a successful outcome holding an empty
    // optional, and has to test for both.
    return found->isEmpty() ? std::nullopt : std::optional(found->at(0));
}

Result Result::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    Result r;
    r.id = cell(idField).toInt();
    r.round = cell(roundField).toInt();
    r.date = QDate::fromString(cell(dateField).toString(), Qt::ISODate);
    r.inspector = cell(inspectorField).toString();
    r.room = RoomId(cell(roomField).toInt());
    r.roomNo = qint16(cell(roomNoField).toInt());
    r.building = cell(buildingField).toString();
    r.score = Registers::optionalNumber(cell(scoreField));
    r.grade = cell(gradeField).toString();
    r.remark = cell(remarkField).toString();
    return r;
}

const QList<Column> &resultColumns()
{
    static const QList<Column> all = {
        {QStringLiteral("检查日期"), dateField, Shown::Date},
        {QStringLiteral("检查人"), inspectorField},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("分数"), scoreField, Shown::AsStored, true},
        {QStringLiteral("等级"), gradeField},
        {QStringLiteral("备注"), remarkField},
    };
    return all;
}

QList<Column> shownResultColumns(const Recordset &rows)
{
    QList<Column> shown;
    // Looked up over all the rows, not row by row: one score anywhere keeps the score column. With
    // scores in some rows and grades in others neither test below drops a column.
    const bool anyScore = rows.anyValueIn(rows.fieldIndex(scoreField));
    const bool anyGrade = rows.anyValueIn(rows.fieldIndex(gradeField));
    for (const Column &column : Registers::shownColumns(resultColumns(), rows)) {
        // A list of one kind of results shows that kind; an empty one, both.
        if ((column.field == scoreField && !anyScore && anyGrade) ||
            (column.field == gradeField && !anyGrade && anyScore))
            continue;
        shown.append(column);
    }
    return shown;
}

namespace {

// The select without its order, which select() and results() each add for themselves. Each block
// below appends its text and its parameters together; moving one without the other would bind
// values to the wrong placeholders.
Registers::Query selecting(const Filter &filter)
{
    Registers::Query query;
    QString &sql = query.sql;
    // The room is joined with a left join, so a result whose room is no longer in the table is not
    // lost by the join; its room number comes from the result itself.
    sql = QStringLiteral("select ") + resultFields +
          QStringLiteral(" from 卫生检查结果 x join 卫生检查 k on k.检查编号 = x.检查编号 left "
                         "join 房间信息 r on r.房间标识 = x.房间标识") +
          Registers::joinBuilding(QStringLiteral("r")) + QStringLiteral(" where 1 = 1");
    sql += Registers::inPlace(Registers::listBuilding, QStringLiteral("x.房间标识"),
                              filter.buildings, filter.room, &query.params);
    sql += Registers::dayIn(QStringLiteral("k.检查日期"), filter.period, &query.params);
    // Round 0 stands for no restriction, as in the default Filter.
    if (filter.round) {
        sql += QStringLiteral(" and x.检查编号 = ?");
        query.params.append(Value::integer(filter.round));
    }
    // The two tests are joined by "or", since a result may have just a score or just a grade, and
    // a null never passes its test. The brackets keep that "or" from undoing the conditions before
    // it. A score limit and two grades give " and (x.分数 < ? or x.等级 in (?, ?))" with three
    // parameters, the limit first.
    if (filter.scoreBelow || !filter.gradeIn.isEmpty()) {
        QStringList either;
        if (filter.scoreBelow) {
            either.append(QStringLiteral("x.分数 < ?"));
            query.params.append(*filter.scoreBelow);
        }
        if (!filter.gradeIn.isEmpty()) {
            either.append(QStringLiteral("x.等级 in (%1)")
                              .arg(QStringList(filter.gradeIn.size(), QStringLiteral("?"))
                                       .join(QStringLiteral(", "))));
            for (const QString &grade : filter.gradeIn)
                query.params.append(grade);
        }
        sql += QStringLiteral(" and (%1)").arg(either.join(QStringLiteral(" or ")));
    }
    return query;
}

// The latest round first (by its day, then its number), each round's rooms by number: the
// order of select(), applied to rows read as they were entered. A round is entered room by
// room, so its rooms most often come in order already, and the rounds are few.
Recordset latestRoundFirst(const Recordset &rows)
{
    const int round = rows.fieldIndex(roundField);
    const int date = rows.fieldIndex(dateField);
    const int roomNo = rows.fieldIndex(roomNoField);
    struct Part
    {
        qint64 round = 0;
        // A view that owns no bytes: it relies on rows staying alive and unchanged until the parts
        // are sorted.
        QByteArrayView date;
        std::vector<int> rows;
        bool sorted = true;
    };
    std::vector<Part> parts;
    // Holds positions in parts, not pointers, because parts may move its elements when it grows.
    QHash<qint64, size_t> partOf;
    for (int row = 0; row < rows.recordCount(); ++row) {
        const qint64 id = rows.integerAt(row, round);
        auto found = partOf.constFind(id);
        if (found == partOf.cend()) {
            // The size before push_back() is the position the new part is about to get, so these
            // two steps belong together in this order.
            found = partOf.insert(id, parts.size());
            parts.push_back({id, rows.textBytes(row, date), {}, true});
        }
        Part &part = parts[*found];
        // Comparing with the row before is enough to know the whole part is in order. Rooms 101,
        // 102, 102 keep the flag; a 101 after them clears it for good.
        part.sorted = part.sorted &&
                      (part.rows.empty() ||
                       rows.integerAt(part.rows.back(), roomNo) <= rows.integerAt(row, roomNo));
        part.rows.push_back(row);
    }
    // Days are compared as stored text, which sorts by time because they are ISO dates, such as
    // 2024-03-09 before 2024-03-10. The operands are swapped to put the latest first; on the same
    // day the higher round number leads.
    std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) {
        return a.date != b.date ? b.date < a.date : b.round < a.round;
    });
    std::vector<int> order;
    order.reserve(size_t(rows.recordCount()));
    for (Part &part : parts) {
        // A stable sort, so rows with the same room number stay in the order they were read.
        if (!part.sorted)
            std::stable_sort(part.rows.begin(), part.rows.end(), [&](int a, int b) {
                return rows.integerAt(a, roomNo) < rows.integerAt(b, roomNo);
            });
        order.insert(order.end(), part.rows.cbegin(), part.rows.cend());
    }
    return rows.reordered(order);
}

} // namespace

Registers::Query select(const Filter &filter)
{
    Registers::Query query = selecting(filter);
    // latestRoundFirst() reproduces this order for results(); a change to one has to be made in
    // the other as well.
    query.sql += QStringLiteral(" order by k.检查日期 desc, x.检查编号 desc, x.房间编号");
    return query;
}

Fallible<Rows<Result>> results(const Filter &filter)
{
    Registers::Query query = selecting(filter);
    // Read in order of entry and put in the order for display afterwards, in memory. The result
    // number also settles which of two rows with the same round and room number comes first.
    query.sql += QStringLiteral(" order by x.结果编号");
    const Fallible<Recordset> rows = Registers::read(query);
    if (!rows)
        return rows.outcome;
    return Rows<Result>(latestRoundFirst(*rows));
}

Fallible<Rows<Result>> ofRoom(RoomId room)
{
    Filter filter;
    filter.room = room;
    return results(filter);
}

Fallible<Rows<Result>> sheet(qint64 round, const QString &ofBuilding)
{
    // The round is joined on its number alone, so its day and inspector are repeated on every
    // room; an unknown round therefore gives no rows at all. The result's conditions stand in the
    // left join and not in the where, which would drop the rooms still to be inspected.
    Registers::Query query;
    // Every room, its result in the round where it has one.
    query.sql = QStringLiteral("select ") + sheetFields +
                QStringLiteral(" from 房间信息 r join 卫生检查 k on k.检查编号 = ? left join "
                               "卫生检查结果 x on x.检查编号 = k.检查编号 and x.房间标识 = "
                               "r.房间标识 where 1 = 1");
    // Has to be the first parameter: its placeholder is in the join, ahead of the one for the
    // building.
    query.params.append(Value::integer(round));
    if (!ofBuilding.isEmpty()) {
        query.sql += QStringLiteral(" and %1 = ?").arg(building);
        query.params.append(ofBuilding);
    }
    // Building by building (those of none first), and within each by floor: rooms are numbered
    // by it, 101 the first of the first floor.
    query.sql += QStringLiteral(" order by r.楼栋标识 nulls first, r.房间编号");
    return Registers::rowsOf<Result>(query);
}

// Adds up the results of each room, turns the sums into means, sorts by building and mean, and
// gives out places last, since a place depends on the neighbour before it. Grades are counted as
// their place in the office's list, 0 being the best, so for them low is good and for scores high
// is good.
QList<Ranked> rank(const Recordset &results, const RegisterSettings::Lists &lists, Scoring scoring)
{
    const int buildingColumn = results.fieldIndex(buildingField);
    const int roomColumn = results.fieldIndex(roomField);
    const int roomNoColumn = results.fieldIndex(roomNoField);
    const int scoreColumn = results.fieldIndex(scoreField);
    const int gradeColumn = results.fieldIndex(gradeField);
    const bool scores = scoring == Scoring::Score;
    struct Sum
    {
        Ranked ranked;
        qint64 total = 0;
        int worst = -1; // the lowest score, or the place of the worst grade
    };
    QList<Sum> sums;
    QHash<QPair<QString, qint64>, qsizetype> at;
    for (int row = 0; row < results.recordCount(); ++row) {
        int value = 0;
        if (scores) {
            const Value score = results.value(row, scoreColumn);
            // A result without a score is left out entirely, so it neither lowers the mean nor
            // counts as an inspection. Results without a grade are treated alike when ranking by
            // grades.
            if (score.isNull())
                continue;
            value = int(score.toInt());
        } else {
            const QString grade = results.value(row, gradeColumn).toString();
            if (grade.isEmpty())
                continue;
            // A grade the office no longer has counts after every grade it has.
            value = lists.gradeRank(grade);
            // With three grades, at places 0 to 2, an unknown one counts as 3. That weighs on the
            // mean, while gradeAt() below brings the place back to 2 for display.
            if (value < 0)
                value = int(lists.grades.size());
        }
        // Keyed by the room's identity, not its number, as two buildings can both have a room 101.
        const QPair<QString, qint64> key{buildingKey(results, row, buildingColumn),
                                         results.value(row, roomColumn).toInt()};
        auto found = at.constFind(key);
        if (found == at.constEnd()) {
            Sum sum;
            sum.ranked.building = key.first;
            sum.ranked.room = RoomId(key.second);
            sum.ranked.roomNo = qint16(results.value(row, roomNoColumn).toInt());
            found = at.insert(key, sums.size());
            sums.append(sum);
        }
        // Taken only after a possible append(), which may move the elements of the list.
        Sum &sum = sums[*found];
        ++sum.ranked.inspections;
        sum.total += value;
        // A negative worst means no value yet, which works because neither scores nor places go
        // below 0. From then on the lowest score or the highest place is kept.
        sum.worst =
            sum.worst < 0 ? value : (scores ? qMin(sum.worst, value) : qMax(sum.worst, value));
    }
    QList<Ranked> ranked;
    ranked.reserve(sums.size());
    for (Sum &sum : sums) {
        Ranked &r = sum.ranked;
        // Never divides by zero: a Sum is created only for a row that is then counted.
        r.mean = double(sum.total) / double(r.inspections);
        if (scores) {
            r.worst = QString::number(sum.worst);
        } else {
            const auto gradeAt = [&](int place) {
                return lists.grades.value(qBound(0, place, int(lists.grades.size()) - 1));
            };
            // The mean place is rounded to the nearest grade, halves towards the worse one: places
            // 0 and 1 give 0.5, shown as the grade at 1.
            r.grade = gradeAt(qRound(r.mean));
            r.worst = gradeAt(sum.worst);
        }
        ranked.append(r);
    }
    // Better first: a higher mean score, or a lower mean place of the grades.
    const auto better = [scores](const Ranked &a, const Ranked &b) {
        // Means are compared unrounded, so two rooms that both show 90.0 in the table may still
        // have different places.
        return scores ? a.mean > b.mean : a.mean < b.mean;
    };
    // Rooms with equal means are put in order of number, which keeps the list steady but does not
    // affect their shared place.
    std::sort(ranked.begin(), ranked.end(), [&](const Ranked &a, const Ranked &b) {
        if (a.building != b.building)
            return a.building < b.building;
        if (better(a, b) || better(b, a))
            return better(a, b);
        return a.roomNo < b.roomNo;
    });
    qsizetype first = 0; // the building's first room
    for (qsizetype i = 0; i < ranked.size(); ++i) {
        Ranked &r = ranked[i];
        if (i == 0 || ranked.at(i - 1).building != r.building)
            first = i;
        // A room worse than the one before gets its position in the building, otherwise the place
        // of that one. Means of 95, 90, 90 and 85 give places 1, 2, 2 and 4.
        r.place =
            i == first || better(ranked.at(i - 1), r) ? int(i - first) + 1 : ranked.at(i - 1).place;
    }
    return ranked;
}

Fallible<QList<Ranked>> ranking(const Registers::Period &period, const QString &ofBuilding,
                                std::optional<Scoring> scoring)
{
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    if (!lists)
        return lists.outcome;
    Filter filter;
    filter.period = period;
    filter.buildings = Registers::buildingsOf(ofBuilding);
    const Fallible<Rows<Result>> found = results(filter);
    if (!found)
        return found.outcome;
    // Without a scoring asked for, the office's present setting decides. The filter does not
    // narrow by kind; rank() passes over the results of the other kind.
    return rank(found->snapshot(), *lists, scoring.value_or(lists->scoring));
}

// The scoring has to be the one the rooms were ranked with: the grade is filled in only when
// ranking by grades, and the mean is then a mean of places, not of points.
TextTable rankingTable(const QList<Ranked> &ranked, Scoring scoring)
{
    const bool scores = scoring == Scoring::Score;
    TextTable table;
    table.headers = {QStringLiteral("楼栋"),
                     QStringLiteral("名次"),
                     QStringLiteral("房间"),
                     QStringLiteral("检查次数"),
                     scores ? QStringLiteral("平均分") : QStringLiteral("平均等级"),
                     scores ? QStringLiteral("最低分") : QStringLiteral("最差等级")};
    table.numberColumns = {false, true, true, true, scores, scores};
    for (const Ranked &r : ranked)
        table.rows.append(
            {Registers::buildingText(r.building.isEmpty() ? Value() : Value(r.building)),
             QString::number(r.place), QString::number(r.roomNo), QString::number(r.inspections),
             scores ? QString::number(r.mean, 'f', 1) : r.grade, r.worst});
    return table;
}

Fallible<Rows<Result>> below(const Registers::Period &period, const QString &ofBuilding)
{
    const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
    if (!lists)
        return lists.outcome;
    Filter filter;
    filter.period = period;
    filter.buildings = Registers::buildingsOf(ofBuilding);
    // The limit is strict, so a score equal to the pass mark is not listed.
    filter.scoreBelow = qint16(lists->passMark);
    // The list runs from best to worst, so what follows the passing grade has failed. With four
    // grades and the passing one at place 2, mid(3) leaves just the last. When the passing grade
    // is the last there is nothing left, and only the score test applies.
    filter.gradeIn = lists->grades.mid(lists->gradeRank(lists->passGrade) + 1);
    return results(filter);
}

} // namespace Inspections
