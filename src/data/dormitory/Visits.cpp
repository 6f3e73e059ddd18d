/*
 * Reads the visitors' book from the database and turns its rows into Visit values. A Filter
 * becomes one SQL statement with its parameters in selecting(), the callers add an order where
 * they need one, and Visit::read takes the cells of the result by field name. The statements fetch
 * the masked number only; wholeIdNumber reads the full one by a path of its own, after a check of
 * rights. Failures of the settings or the database go back to the caller as the outcome instead of
 * rows.
 */
#include "data/dormitory/Visits.h"

#include "data/accounts/Rights.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/store/DBCtrl.h"

namespace Visits {

namespace {

using Registers::Column;
using Shown = Registers::Column::Shown;

} // namespace

// Spaces around the number are trimmed before counting. 18 characters keep 4 at each end and star
// 10; 10 keep 3 and star 4; 4 keep 1 and star 2. With 3 or fewer, kept is 0 and all are starred,
// and an empty number stays empty.
QString masked(const QString &idNumber)
{
    const QString number = trimSpaces(idNumber);
    const qsizetype kept = qMin<qsizetype>(4, (number.size() - 1) / 3);
    if (kept <= 0)
        return QString(number.size(), QLatin1Char('*'));
    return number.left(kept) + QString(number.size() - 2 * kept, QLatin1Char('*')) +
           number.right(kept);
}

// Rows of listFields carry no 学号, 房间标识, 登记人 or 离开登记人, so rely on student, room, clerk and outClerk
// only in a visit read with entryFields.
Visit Visit::read(const Recordset &rows, int row)
{
    const auto cell = [&](const QString &field) { return cellOf(rows, row, field); };
    Visit v;
    v.id = cell(idField).toInt();
    v.name = cell(nameField).toString();
    v.shownId = cell(shownIdField).toString();
    v.phone = cell(phoneField).toString();
    v.student = qint16(cell(studentField).toInt());
    v.studentName = cell(studentNameField).toString();
    v.room = RoomId(cell(roomField).toInt());
    v.roomNo = qint16(cell(roomNoField).toInt());
    v.building = cell(buildingField).toString();
    v.in = Registers::timeOf(cell(inField));
    v.out = Registers::timeOf(cell(outField));
    v.clerk = cell(clerkField).toString();
    v.outClerk = cell(outClerkField).toString();
    return v;
}

const QList<Column> &columns()
{
    static const QList<Column> all = {
        {QStringLiteral("编号"), idField, Shown::AsStored, true},
        {QStringLiteral("访客姓名"), nameField},
        {QStringLiteral("证件号码"), shownIdField},
        {QStringLiteral("电话"), phoneField},
        {QStringLiteral("被访学生"), studentNameField},
        {QStringLiteral("楼栋"), buildingField, Shown::Building},
        {QStringLiteral("房间"), roomNoField, Shown::AsStored, true},
        {QStringLiteral("来访时间"), inField, Shown::Time},
        {QStringLiteral("离开时间"), outField, Shown::Time},
    };
    return all;
}

QList<Column> shownColumns(const Recordset &rows)
{
    return Registers::shownColumns(columns(), rows);
}

namespace {

// What a list reads of each visit, and what the entry's own read adds (its dialog's). The whole
// number is never read here.
const QString listFields =
    QStringLiteral("v.访客编号, v.姓名, v.显示号码, v.电话, v.学生姓名, v.房间编号, %1 as 楼栋, "
                   "v.来访时间, v.离开时间")
        .arg(Registers::listBuilding);
const QString entryFields =
    listFields + QStringLiteral(", v.学号, v.房间标识, v.登记人, v.离开登记人");

// The placeholders are positional, so each condition must append its parameter in the order its
// question mark enters the text. The left join keeps visits with no matching room, and "where 1 =
// 1" lets every condition start with "and". No order is set here.
Registers::Query selecting(const QString &fields, const Filter &filter)
{
    Registers::Query query;
    QString &sql = query.sql;
    sql = QStringLiteral("select %1 from 访客登记 v left join 房间信息 r on r.房间标识 = "
                         "v.房间标识%2 where 1 = 1")
              .arg(fields, Registers::joinBuilding(QStringLiteral("r")));
    sql += Registers::inPlace(Registers::listBuilding, QStringLiteral("v.房间标识"),
                              filter.buildings, filter.room, &query.params);
    sql += Registers::momentIn(QStringLiteral("v.来访时间"), filter.period, &query.params);
    // Tested as an optional, so a student number of 0 still filters, whereas an id of 0 below adds
    // no condition.
    if (filter.student) {
        sql += QStringLiteral(" and v.学号 = ?");
        query.params.append(*filter.student);
    }
    if (filter.insideOnly)
        sql += QStringLiteral(" and v.离开时间 is null");
    if (filter.cameBefore.isValid()) {
        sql += QStringLiteral(" and v.来访时间 < ?");
        query.params.append(Registers::storedTime(filter.cameBefore));
    }
    if (filter.id) {
        sql += QStringLiteral(" and v.访客编号 = ?");
        query.params.append(Value::integer(filter.id));
    }
    return query;
}

} // namespace

Registers::Query select(const Filter &filter, Fields fields)
{
    Registers::Query query = selecting(fields == Fields::Whole ? entryFields : listFields, filter);
    // The number settles the order of visits that came at the same moment.
    query.sql += QStringLiteral(" order by v.来访时间 desc, v.访客编号 desc");
    return query;
}

Fallible<Rows<Visit>> list(const Filter &filter)
{
    // Read by number, in the table's own order, and put in the order of select() here.
    Registers::Query query = selecting(listFields, filter);
    query.sql += QStringLiteral(" order by v.访客编号 desc");
    const Fallible<Recordset> rows = Registers::read(query);
    if (!rows)
        return rows.outcome;
    return Rows<Visit>(Registers::latestFirst(*rows, inField));
}

Fallible<Rows<Visit>> inside()
{
    Filter filter;
    filter.insideOnly = true;
    return list(filter);
}

Fallible<Rows<Visit>> ofStudent(qint16 student)
{
    Filter filter;
    filter.student = student;
    return list(filter);
}

Fallible<std::optional<Visit>> withId(qint64 id)
{
    Filter filter;
    filter.id = id;
    const Registers::Query query = selecting(entryFields, filter);
    return Registers::firstOf<Visit>(query);
}

// With closing at 22:00, 21:59 on the 5th gives 22:00 on the 4th, and 22:00 exactly already gives
// the 5th.
QDateTime lastClosing(const QTime &closing, const QDateTime &now)
{
    const QDateTime today(now.date(), closing);
    return now >= today ? today : QDateTime(now.date().addDays(-1), closing);
}

// With closing at 22:00, a visitor who came at 21:00 or at 22:00 has that day's closing, one who
// came at 22:30 the next day's.
QDateTime closingAfter(const QTime &closing, const QDateTime &in)
{
    const QDateTime that(in.date(), closing);
    return in <= that ? that : QDateTime(in.date().addDays(1), closing);
}

Fallible<Rows<Visit>> pastClosing(const QDateTime &now)
{
    const Fallible<RegisterSettings::Lists> settings = RegisterSettings::read();
    if (!settings)
        return settings.outcome;
    // The closing hour is a local time of day, so a given moment is made local before its date is
    // taken. At 23:00 with closing at 22:00, a visitor inside since 21:00 is listed, but one who
    // came at 22:30 is not until 22:00 the next day.
    const QDateTime closed =
        lastClosing(settings->closing, now.isValid() ? now.toLocalTime() : Clock::now());
    // Inside, and came before the closing that has passed since: few, each whole.
    Filter filter;
    filter.insideOnly = true;
    filter.cameBefore = closed;
    const Registers::Query query = select(filter, Fields::Whole);
    return Registers::rowsOf<Visit>(query);
}

Fallible<QString> wholeIdNumber(qint64 visit)
{
    // Checked before any statement runs, so a refused account causes no read of the number.
    if (const Outcome allowed = Rights::check(Rights::Right::ReadIdNumbers); !allowed)
        return allowed;
    // A server lets only an administrator's connection read it, through its own function.
    if (!DBCtrl::ExecuteSQL(
            DBCtrl::onServer() ? QStringLiteral("select tarnwick_visitor_number(?)")
                               : QStringLiteral("select 证件号码 from 访客登记 where 访客编号 = ?"),
            {Value::integer(visit)}))
        return DBCtrl::failure();
    // A null result counts as Gone just as no row does, since a function called in a select can
    // give one row holding null.
    if (DBCtrl::Rs.recordCount() == 0 || DBCtrl::Rs.field(0).isNull())
        return Outcome::of(Outcome::Kind::Gone);
    return DBCtrl::Rs.field(0).toString();
}

} // namespace Visits
