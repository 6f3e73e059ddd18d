/*
 * Builds the SQL that reads the late-return register and turns its rows into LateReturn and
 * Frequent values. One builder, selecting(), makes the text and parameters for the lists and for a
 * single entry; its callers choose the fields, the filter and the order. A second query groups the
 * register by student to find those over a limit in a term. Placeholders are positional
 * throughout, so values must be appended in the order in which their conditions stand in the SQL.
 */
#include "data/dormitory/LateReturns.h"

#include "data/dormitory/RegisterSettings.h"
#include "data/store/DBCtrl.h"

namespace LateReturns {

namespace {

using Registers::Column;
using Shown = Registers::Column::Shown;

const QString building = Registers::buildingOf(QStringLiteral("r"));

} // namespace

// Finds the cells by field name, so the order of the selected columns doesn't matter. The list
// queries don't select 房间标识; an entry whose room is needed has to come from withId().
LateReturn LateReturn::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    LateReturn l;
    l.id = cell(idField).toInt();
    l.student = qint16(cell(studentField).toInt());
    l.name = cell(nameField).toString();
    l.room = RoomId(cell(roomField).toInt());
    l.roomNo = qint16(cell(roomNoField).toInt());
    l.building = cell(buildingField).toString();
    l.back = Registers::timeOf(cell(backField));
    l.reason = cell(reasonField).toString();
    l.clerk = cell(clerkField).toString();
    return l;
}

// Built on the first call and kept, so the reference stays valid for the rest of the run.
const QList<Column> &columns()
{
    static const QList<Column> all = {
        {QStringLiteral("编号"), idField, Shown::AsStored, true},
        {QStringLiteral("学号"), studentField, Shown::AsStored, true},
        {QStringLiteral("姓名"), nameField},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("返回时间"), backField, Shown::Time},
        {QStringLiteral("原因"), reasonField},
        {QStringLiteral("登记人"), clerkField},
    };
    return all;
}

QList<Column> shownColumns(const Recordset &rows)
{
    return Registers::shownColumns(columns(), rows);
}

namespace {

// What a list reads of each late return, and what the entry's own read adds.
const QString listFields = QStringLiteral("l.晚归编号, l.学号, l.姓名, l.房间编号, %1 as 楼栋, "
                                          "l.返回时间, l.原因, l.登记人")
                               .arg(Registers::listBuilding);
// Has to stay below listFields: objects at namespace scope in one file are initialized in the
// order of their definitions.
const QString entryFields = listFields + QStringLiteral(", l.房间标识");

// The left join keeps an entry whose room has no row in 房间信息. "where 1 = 1" lets every condition
// after it begin with " and", whether or not another one precedes it.
Registers::Query selecting(const QString &fields, const Filter &filter)
{
    Registers::Query query;
    QString &sql = query.sql;
    sql = QStringLiteral("select %1 from 晚归登记 l left join 房间信息 r on r.房间标识 = "
                         "l.房间标识%2 where 1 = 1")
              .arg(fields, Registers::joinBuilding(QStringLiteral("r")));
    // The helpers add their values to query.params while they return their text, so moving one of
    // these conditions means moving its call as well.
    sql += Registers::inPlace(Registers::listBuilding, QStringLiteral("l.房间标识"),
                              filter.buildings, filter.room, &query.params);
    sql += Registers::momentIn(QStringLiteral("l.返回时间"), filter.period, &query.params);
    if (filter.student) {
        sql += QStringLiteral(" and l.学号 = ?");
        query.params.append(*filter.student);
    }
    // 0 means that no entry was asked for, as the default Filter has it; the condition is left out
    // then.
    if (filter.id) {
        sql += QStringLiteral(" and l.晚归编号 = ?");
        query.params.append(Value::integer(filter.id));
    }
    return query;
}

} // namespace

Registers::Query select(const Filter &filter)
{
    Registers::Query query = selecting(listFields, filter);
    // The entry's number settles the order of returns with the same time.
    query.sql += QStringLiteral(" order by l.返回时间 desc, l.晚归编号 desc");
    return query;
}

Fallible<Rows<LateReturn>> list(const Filter &filter)
{
    // Read by number, in the table's own order, and put in the order of select() here.
    Registers::Query query = selecting(listFields, filter);
    query.sql += QStringLiteral(" order by l.晚归编号 desc");
    const Fallible<Recordset> rows = Registers::read(query);
    if (!rows)
        return rows.outcome;
    return Rows<LateReturn>(Registers::latestFirst(*rows, backField));
}

Fallible<Rows<LateReturn>> ofStudent(qint16 student)
{
    Filter filter;
    filter.student = student;
    return list(filter);
}

// Reads with entryFields, so that 房间标识 is there to fill the room. No order is given, since the
// number picks out the entry.
Fallible<std::optional<LateReturn>> withId(qint64 id)
{
    Filter filter;
    filter.id = id;
    const Registers::Query query = selecting(entryFields, filter);
    return Registers::firstOf<LateReturn>(query);
}

// Both ends belong to the term. January is tested first because its term began in the year before:
// 2027/1/15 gives 2026/8/1 to 2027/1/31, while 2026/7/31 still gives 2026/2/1 to 2026/7/31.
Registers::Period termOf(const QDate &day)
{
    if (day.month() == 1)
        return {QDate(day.year() - 1, 8, 1), QDate(day.year(), 1, 31)};
    if (day.month() < 8)
        return {QDate(day.year(), 2, 1), QDate(day.year(), 7, 31)};
    return {QDate(day.year(), 8, 1), QDate(day.year() + 1, 1, 31)};
}

QString termText(const Registers::Period &term)
{
    return term.from.toString(QStringLiteral("yyyy/M/d")) + QLatin1Char('-') +
           term.to.toString(QStringLiteral("yyyy/M/d"));
}

Fallible<qint64> countIn(qint16 student, const Registers::Period &term)
{
    // The student's number goes in first, for the first placeholder; momentIn adds the term's
    // values behind it.
    QList<Value> params{student};
    const QString sql = QStringLiteral("select count(*) from 晚归登记 where 学号 = ?") +
                        Registers::momentIn(QStringLiteral("返回时间"), term, &params);
    if (!DBCtrl::ExecuteSQL(sql, params))
        return DBCtrl::failure();
    // The result sits in the shared DBCtrl::Rs, so it is taken before another statement runs. A
    // count(*) without grouping gives one row even when nothing matches.
    return DBCtrl::Rs.field(0).toInt();
}

// Depends on the column names that overLimitQuery() gives its results; MonthReport reads its rows
// through here too.
Frequent Frequent::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    Frequent f;
    f.student = qint16(cell(studentField).toInt());
    f.name = cell(nameField).toString();
    f.roomNo = qint16(cell(roomNoField).toInt());
    f.building = cell(buildingField).toString();
    f.count = cell(countField).toInt();
    f.last = Registers::timeOf(cell(lastField));
    return f;
}

const QList<Column> &frequentColumns()
{
    static const QList<Column> all = {
        {QStringLiteral("学号"), studentField, Shown::AsStored, true},
        {QStringLiteral("姓名"), nameField},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("晚归次数"), countField, Shown::AsStored, true},
        {QStringLiteral("最近返回时间"), lastField, Shown::Time},
    };
    return all;
}

// The inner query counts each student's returns and keeps those with more than the limit: with a
// limit of 3, three returns pass and four are listed. The highest 晚归编号 then leads back to the
// entry that supplies name and room, while the last return is the latest time of all those
// counted.
Registers::Query overLimitQuery(const Registers::Period &term, int limit, const QString &ofBuilding)
{
    Registers::Query query;
    QString where = QStringLiteral(" where 1 = 1");
    where += Registers::momentIn(QStringLiteral("e.返回时间"), term, &query.params);
    // Filters the single returns before they are counted, so only those in this building weigh
    // against the limit: three here and two elsewhere count as three. An empty name means all
    // buildings.
    if (!ofBuilding.isEmpty()) {
        where += QStringLiteral(" and %1 = ?").arg(Registers::buildingOf(QStringLiteral("er")));
        query.params.append(ofBuilding);
    }
    // Goes in last, because the placeholder in "having" follows those in "where".
    query.params.append(Value::integer(limit));
    // Each student's count and last return, with the name and room of its latest entry.
    query.sql =
        QStringLiteral("select c.学号, l.姓名, l.房间编号, %1 as 楼栋, c.次数, c.最近返回时间 "
                       "from (select e.学号, count(*) as 次数, max(e.返回时间) as "
                       "最近返回时间, max(e.晚归编号) as 最近编号 from 晚归登记 e left join "
                       "房间信息 er on er.房间标识 = e.房间标识%2 group by e.学号 having "
                       "count(*) > ?) c join 晚归登记 l on l.晚归编号 = c.最近编号 left "
                       "join 房间信息 r on r.房间标识 = l.房间标识 order by c.次数 desc, "
                       "c.学号")
            .arg(building, where);
    return query;
}

Fallible<Rows<Frequent>> overLimit(const Registers::Period &term, std::optional<int> limit,
                                   const QString &ofBuilding)
{
    // Only a missing limit is replaced by the office's. A limit of 0 is a value like others and
    // lists every student with a late return in the term.
    if (!limit) {
        const Fallible<RegisterSettings::Lists> settings = RegisterSettings::read();
        if (!settings)
            return settings.outcome;
        limit = settings->lateLimit;
    }
    const Registers::Query query = overLimitQuery(term, *limit, ofBuilding);
    return Registers::rowsOf<Frequent>(query);
}

} // namespace LateReturns
