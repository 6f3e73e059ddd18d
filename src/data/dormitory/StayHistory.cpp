/*
 * Builds the queries of the stay history and turns their rows into the texts shown. readFilter()
 * makes a Filter of typed fields, select() makes the statement, and find() runs it through a
 * function its caller supplies; the last overload supplies DBCtrl. When a search by student or
 * room finds nothing, a further query tells an unknown number from one without matching stays.
 * Optional columns are chosen from the rows themselves or from a separate query, and both ways go
 * by the order of allColumns().
 */
#include "data/dormitory/StayHistory.h"

#include "data/base/Clock.h"
#include "data/base/RoomNames.h"
#include "data/dormitory/Stays.h"
#include "data/engine/Recordset.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

#include <QStringList>

namespace StayHistory {

namespace {

// Used both to find the column in a Recordset and to recognise the columns that text() words in
// its own way.
const QString startField = QStringLiteral("入住日期");
const QString endField = QStringLiteral("迁出日期");
const QString buildingField = QStringLiteral("楼栋名称");

// An empty text succeeds with no number, which means no condition. The value is read as an int and
// then held to 16 bits, so 40000 is refused and not wrapped round. The message is written only on
// failure.
bool readNumber(const QString &typed, const QString &what, std::optional<qint16> *number,
                QString *message)
{
    const QString text = typed.trimmed();
    number->reset();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < -32768 || value > 32767) {
        *message = QStringLiteral("%1[%2]不是 -32768 到 32767 之间的整数!").arg(what, text);
        return false;
    }
    *number = qint16(value);
    return true;
}

// An empty text succeeds with an invalid date, which the callers take as an open end of the
// period.
bool readDay(const QString &typed, QDate *date, QString *message)
{
    const QString text = typed.trimmed();
    *date = QDate();
    if (text.isEmpty())
        return true;
    *date = Stays::readDate(text);
    if (!date->isValid()) {
        *message = QStringLiteral("[%1]不是有效的日期!").arg(text);
        return false;
    }
    return true;
}

// A LIKE pattern for a text contained anywhere, its own % and _ taken literally.
QString containing(const QString &text)
{
    QString escaped = text;
    // The backslash is doubled first; done later, it would also double those put before % and _.
    // "50%" becomes "%50\%%", read with the escape character that select() names.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

} // namespace

const QList<Column> &columns()
{
    static const QList<Column> all = {
        {QStringLiteral("学号"), QStringLiteral("学号")},
        {QStringLiteral("姓名"), QStringLiteral("姓名")},
        {QStringLiteral("性别"), QStringLiteral("性别")},
        {QStringLiteral("班级"), QStringLiteral("班级")},
        {QStringLiteral("电话"), QStringLiteral("电话")},
        {QStringLiteral("房间"), QStringLiteral("房间编号")},
        {QStringLiteral("房间类型"), QStringLiteral("类型名称")},
        {QStringLiteral("入住日期"), startField},
        {QStringLiteral("迁出日期"), endField},
        {QStringLiteral("结束方式"), QStringLiteral("结束方式")},
        {QStringLiteral("入住登记人"), QStringLiteral("入住登记人")},
        {QStringLiteral("迁出登记人"), QStringLiteral("迁出登记人")},
        {QStringLiteral("学籍号"), QStringLiteral("学籍号"), true},
    };
    return all;
}

// The columns of columns() with the building put before the room number and the bed after it, both
// optional.
const QList<Column> &allColumns()
{
    static const QList<Column> all = [] {
        QList<Column> shown = columns();
        for (qsizetype c = 0; c < shown.size(); ++c) {
            if (shown[c].field != QStringLiteral("房间编号"))
                continue;
            // The bed goes in first, while c is still the place of the room number. Inserting the
            // building at c then moves the room to c + 1, giving 楼栋, 房间, 床位.
            shown.insert(c + 1, {QStringLiteral("床位"), QStringLiteral("床位"), true});
            shown.insert(c, {QStringLiteral("楼栋"), buildingField, true});
            break;
        }
        return shown;
    }();
    return all;
}

bool isDate(const Column &column)
{
    return column.field == startField || column.field == endField;
}

// True for the columns where text() may give something other than the stored value.
bool hasShownText(const Column &column)
{
    return isDate(column) || column.field == buildingField;
}

// Judged over all the rows, so each row of one listing gets the same columns.
QList<Column> shownColumns(const Recordset &rows)
{
    QList<Column> shown = allColumns();
    shown.removeIf([&rows](const Column &column) {
        return column.optional && !rows.anyValueIn(rows.fieldIndex(column.field));
    });
    return shown;
}

// A missing move-in date is shown as unknown. A missing move-out date is not: that stay has not
// ended, and its value goes through shownDate().
QString text(const Column &column, const Value &value)
{
    if (column.field == startField && value.isNull())
        return Stays::unknownDate;
    if (column.field == startField || column.field == endField)
        return Stays::shownDate(value.toString());
    // Shown only where some stay of the listing has a building: the others' rooms had none.
    if (column.field == buildingField && value.isNull())
        return noBuildingText;
    return value.toString();
}

namespace {

// Takes the columns ready chosen, so table() settles them once, where rowTexts() works them out
// from all the rows at each call.
QStringList cellTexts(const QList<Column> &shown, const Recordset &rows, int row)
{
    QStringList cells;
    for (const Column &column : shown)
        cells.append(text(column, rows.value(row, rows.fieldIndex(column.field))));
    return cells;
}

} // namespace

QStringList rowTexts(const Recordset &rows, int row)
{
    return cellTexts(shownColumns(rows), rows, row);
}

TextTable table(const Recordset &rows)
{
    TextTable shown;
    const QList<Column> listed = shownColumns(rows);
    for (const Column &column : listed) {
        shown.headers.append(column.header);
        const int field = rows.fieldIndex(column.field);
        // A column counts as numbers only when every row holds an integer in it. One cell of
        // another type ends the loop and makes it text, and a listing without rows has no number
        // columns.
        bool numbers = rows.recordCount() > 0;
        for (int r = 0; r < rows.recordCount() && numbers; ++r)
            numbers = rows.typeAt(r, field) == Value::Type::Integer;
        shown.numberColumns.append(numbers);
        shown.dateColumns.append(isDate(column));
    }
    shown.rows.reserve(rows.recordCount());
    for (int r = 0; r < rows.recordCount(); ++r)
        shown.rows.append(cellTexts(listed, rows, r));
    return shown;
}

// Reads into a local Filter and copies it at the end, so the caller's filter is unchanged on
// failure. Reading stops at the first bad field, whose message is the one given.
bool readFilter(const QString &studentNo, const QString &name, const QString &className,
                const QString &roomNo, const QString &from, const QString &to, Filter *filter,
                QString *message)
{
    Filter read;
    if (!readNumber(studentNo, QStringLiteral("学号"), &read.studentNo, message) ||
        !readNumber(roomNo, QStringLiteral("房间编号"), &read.roomNo, message) ||
        !readPeriod(from, to, &read.from, &read.to, message))
        return false;
    read.name = name.trimmed();
    read.className = className.trimmed();
    *filter = read;
    return true;
}

bool readPeriod(const QString &from, const QString &to, QDate *fromDate, QDate *toDate,
                QString *message)
{
    if (!readDay(from, fromDate, message) || !readDay(to, toDate, message))
        return false;
    // Compared only when both ends are given. The same day twice is allowed and means a period of
    // one day.
    if (fromDate->isValid() && toDate->isValid() && *toDate < *fromDate) {
        *message = QStringLiteral("结束日期[%1]早于开始日期[%2]!")
                       .arg(Stays::shownDate(Stays::isoText(*toDate)),
                            Stays::shownDate(Stays::isoText(*fromDate)));
        return false;
    }
    return true;
}

// Conditions are joined in the order they were added and their values are bound in that order, so
// each block must append both together. Student and room numbers are 16-bit integers and are
// written into the text; typed names and building names are bound.
Query select(const Filter &filter, const QDate &earliest, int version)
{
    // Version 0 counts as having the building and bed columns. For versions before
    // buildingsVersion the statement must not name them.
    const bool withBuildings = version == 0 || version >= Schema::buildingsVersion;
    QStringList conditions;
    QList<Value> params;
    if (filter.studentNo)
        conditions.append(QStringLiteral("学号 = %1").arg(*filter.studentNo));
    if (filter.roomNo)
        conditions.append(QStringLiteral("房间编号 = %1").arg(*filter.roomNo));
    // The entry for no building matches null, which an "in" list cannot do. For 3号楼 and no
    // building this gives "(楼栋名称 is null or 楼栋名称 in (?))". In a version without buildings, asking
    // for no building adds no condition, as every stay fits.
    if (!filter.buildings.isEmpty() && withBuildings) {
        QStringList either, named;
        for (const QString &building : filter.buildings) {
            if (building == noBuildingText) {
                either.append(QStringLiteral("楼栋名称 is null"));
                continue;
            }
            named.append(QStringLiteral("?"));
            params.append(building);
        }
        if (!named.isEmpty())
            either.append(QStringLiteral("楼栋名称 in (%1)").arg(named.join(QStringLiteral(", "))));
        conditions.append(QLatin1Char('(') + either.join(QStringLiteral(" or ")) +
                          QLatin1Char(')'));
    } else if (!filter.buildings.isEmpty() && !filter.buildings.contains(noBuildingText)) {
        // Before buildings every room was in none.
        conditions.append(QStringLiteral("1 = 0"));
    }
    const bool byTime = filter.from.isValid() || filter.to.isValid();
    const QString from = Stays::isoText(filter.from), to = Stays::isoText(filter.to);
    if (byTime && (filter.studentNo || filter.roomNo)) {
        // A student's or a room's stays are few: their index finds them.
        if (filter.to.isValid()) {
            // A stay belongs to the period when it began by the period's end and did not end
            // before its start. An unknown move-in date counts as early enough, a missing move-out
            // date as still lasting. ISO dates compare as texts in the order of the days.
            conditions.append(QStringLiteral("(入住日期 is null or 入住日期 <= ?)"));
            params.append(to);
        }
        if (filter.from.isValid()) {
            conditions.append(QStringLiteral("(迁出日期 is null or 迁出日期 >= ?)"));
            params.append(from);
        }
    } else if (byTime) {
        // For a range in the later half of the history, the stays that ended after its start
        // (few) or last, from the index of the move-out date, which holds the move-in date
        // beside it; for one in the earlier half, those that began before its end (few), from
        // the index of the move-in date. Wrapped in coalesce, the other date is no range the
        // database could look up instead.
        const QDate today = Clock::today();
        // Without a usable earliest date, or with one that is not before today, the history is
        // taken to begin today, and its middle is today as well.
        const QDate first = earliest.isValid() && earliest < today ? earliest : today;
        // A history from 2020-01-01 to 2024-01-01 has 1461 days, so its middle is 730 days on,
        // 2021-12-31.
        const QDate middle = first.addDays(first.daysTo(today) / 2);
        // A period without an end is searched from the end, one with only an end from the
        // beginning. With both, its own middle decides: March 2023 has 2023-03-16, which is after
        // 2021-12-31, so it is searched from the end. The choice affects speed, not which stays
        // belong to the period.
        const bool fromTheEnd = !filter.to.isValid() ||
                                (filter.from.isValid() &&
                                 filter.from.addDays(filter.from.daysTo(filter.to) / 2) >= middle);
        // Stands for an open end, as it sorts after any date a stay would have.
        const QString last = QStringLiteral("9999-12-31");
        QString ids;
        if (fromTheEnd) {
            // One half takes the stays with a move-out date, the other those without, so no stay
            // comes twice and "union all" is enough. The placeholders are the period's start, then
            // its end once for each half.
            ids = QStringLiteral(
                "select 记录编号 from 住宿记录 where 迁出日期 >= ? and coalesce(入住日期, "
                "'') <= ? union all select 记录编号 from 住宿记录 where 迁出日期 "
                "is null and coalesce(入住日期, '') <= ?");
            const QString until = filter.to.isValid() ? to : last;
            params += {filter.from.isValid() ? from : QString(), until, until};
        } else {
            // The mirror of the above, split by whether the move-in date is known. The
            // placeholders are the period's end, then its start once for each half.
            ids = QStringLiteral(
                "select 记录编号 from 住宿记录 where 入住日期 <= ? and coalesce(迁出日期, "
                "'9999-12-31') >= ? union all select 记录编号 from 住宿记录 where "
                "入住日期 is null and coalesce(迁出日期, '9999-12-31') >= ?");
            const QString since = filter.from.isValid() ? from : QString();
            params += {filter.to.isValid() ? to : last, since, since};
        }
        conditions.append(QStringLiteral("记录编号 in (") + ids + QLatin1Char(')'));
    }
    // Lowering both sides makes the search ignore case. Only the two fixed column names enter the
    // text; what was typed is bound.
    for (const auto &[column, typed] : {std::pair{QStringLiteral("姓名"), filter.name},
                                        std::pair{QStringLiteral("班级"), filter.className}}) {
        if (typed.isEmpty())
            continue;
        conditions.append(QStringLiteral("lower(%1) like lower(?) escape '\\'").arg(column));
        params.append(containing(typed));
    }
    // Where the building and bed columns do not exist, null takes their place under the same
    // names, so the rows have the same fields in every version.
    QString sql =
        QStringLiteral("select 记录编号, 学号, 姓名, 性别, 班级, 电话, %1 as 楼栋名称, 房间编号, "
                       "%2 as 床位, 类型名称, 入住日期, 迁出日期, 结束方式, 入住登记人, "
                       "迁出登记人, 学籍号 from 住宿记录")
            .arg(withBuildings ? QStringLiteral("楼栋名称") : QStringLiteral("null"),
                 withBuildings ? QStringLiteral("床位") : QStringLiteral("null"));
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return {sql + QStringLiteral(" order by 记录编号"), params};
}

namespace {

// Whether the student and room asked for are there now or in any stay, as 1 or 0.
Query known(const Filter &filter)
{
    // An absent number is written as null. Nothing equals null, so its answer is 0, which
    // unknownMessage() does not look at without that filter.
    const QString student =
        filter.studentNo ? QString::number(*filter.studentNo) : QStringLiteral("null");
    const QString room = filter.roomNo ? QString::number(*filter.roomNo) : QStringLiteral("null");
    return {QStringLiteral("select case when exists (select 1 from 住宿记录 where 学号 = %1) or "
                           "exists (select 1 from 学生信息 where 学号 = %1) then 1 else 0 end, "
                           "case when exists (select 1 from 住宿记录 where 房间编号 = %2) or "
                           "exists (select 1 from 房间信息 where 房间编号 = %2) then 1 else 0 end")
                .arg(student, room),
            {}};
}

// The student is checked before the room. An empty text means that what was asked for is known and
// just has no stay that fits the other conditions.
QString unknownMessage(const Filter &filter, const Recordset &known)
{
    if (known.recordCount() == 0)
        return QString();
    if (filter.studentNo && known.value(0, 0).toInt() == 0)
        return QStringLiteral("学号为[%1]的学生不存在,也没有住宿记录!").arg(*filter.studentNo);
    if (filter.roomNo && known.value(0, 1).toInt() == 0)
        return QStringLiteral("房间编号为[%1]的房间不存在,也没有住宿记录!").arg(*filter.roomNo);
    return QString();
}

} // namespace

// Wraps the listing as a subquery and answers in one row, with 1 for each optional column that has
// a value somewhere, so the columns can be chosen without fetching the listing. The listing's
// placeholders are the only ones, so its params serve unchanged.
Query optionalColumnsQuery(const Query &listing)
{
    QStringList any;
    for (const Column &column : allColumns()) {
        if (column.optional)
            any.append(QStringLiteral("max(case when t.%1 is not null then 1 else 0 end)")
                           .arg(column.field));
    }
    return {
        QStringLiteral("select %1 from (%2) t").arg(any.join(QStringLiteral(", ")), listing.sql),
        listing.params};
}

QList<Column> shownColumnsOf(const Recordset &answer)
{
    QList<Column> shown = allColumns();
    int optional = 0;
    // The && moves the index on only at an optional column, which keeps it in step with the answer
    // of optionalColumnsQuery(): 楼栋 is 0, 床位 1, 学籍号 2.
    shown.removeIf([&](const Column &column) {
        return column.optional && answer.value(0, optional++).toInt() == 0;
    });
    return shown;
}

// Needed in just the case where select() weighs the halves of the history: a period without
// student or room. Otherwise the sql is empty, which tells the caller to run nothing. The two
// conditions must stay alike.
Query earliestQuery(const Filter &filter)
{
    if ((filter.from.isValid() || filter.to.isValid()) && !filter.studentNo && !filter.roomNo)
        return {QStringLiteral("select min(入住日期) from 住宿记录"), {}};
    return {};
}

// A text that is no ISO date gives an invalid QDate, for which select() uses today.
QDate earliestOf(const Value &value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

// False means only that the query failed. True with an empty message means there is nothing to
// explain.
bool whyNoneFound(const Filter &filter, const Run &run, QString *message)
{
    message->clear();
    if (!filter.studentNo && !filter.roomNo)
        return true;
    const Recordset *found = run(known(filter));
    if (!found)
        return false;
    *message = unknownMessage(filter, *found);
    return true;
}

// A null pointer means that a query failed. A message is set only when the student or room asked
// for is unknown, and then comes with an empty listing.
const Recordset *find(const Filter &filter, const Run &run, QString *message)
{
    message->clear();
    QDate earliest;
    if (const Query first = earliestQuery(filter); !first.sql.isEmpty()) {
        const Recordset *rows = run(first);
        if (!rows)
            return nullptr;
        // Taken out before the next run, which may fill the same Recordset again.
        earliest = earliestOf(rows->value(0, 0));
    }
    const Recordset *rows = run(select(filter, earliest));
    if (!rows || rows->recordCount() > 0 || (!filter.studentNo && !filter.roomNo))
        return rows;
    // Returned in place of rows: where run keeps a single Recordset, as in the overload below,
    // that one now holds the answer of known() and not an empty listing. Being static, it outlives
    // the call.
    static const Recordset none;
    if (!whyNoneFound(filter, run, message))
        return nullptr;
    return &none;
}

// Every query fills the one local Recordset. The pointer found leads to it or to the static empty
// one, so the result is returned by value before the local goes.
Fallible<Recordset> find(const Filter &filter, QString *message)
{
    Recordset rows;
    const Recordset *found = find(
        filter,
        [&rows](const Query &query) {
            return DBCtrl::select(query.sql, query.params, &rows) ? &rows : nullptr;
        },
        message);
    if (!found)
        return DBCtrl::failure();
    return *found;
}

} // namespace StayHistory
