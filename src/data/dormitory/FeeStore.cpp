/*
 * Keeps the account and balance rows that are derived from stays, charges and entries, and holds
 * an account while a caller changes it. A writer goes through onAccount, which opens the
 * transaction, has the caller name the residence, makes sure its row exists and takes hold of it,
 * and then runs the caller's steps; once those have written charges or entries, refreshAccounts
 * works the rows out again from the stored history. The remaining functions find residences and
 * prices and convert days and times. Queries leave their result in the shared Rs, so values are
 * copied out before the next statement.
 */
#include "data/dormitory/FeeStore.h"

#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "data/store/DBCtrl.h"

#include <QMap>

namespace FeeStore {

namespace {

using DBCtrl::Rs;

// An account binds four values in the insert below, so a full chunk of 300 sends 1200 of them in
// one statement.
constexpr qsizetype perStatement = 300;

// What three reads gather for one residence before anything is written. latestStay 0 means that no
// stay was found, and an invalid since that no uncovered term has been met.
struct Sums
{
    QString student, name, className, roomNo;
    Value room;
    bool living = false;
    qint64 latestStay = 0;
    qint64 charged = 0, paid = 0;
    QDate since;
};

// The account rows of one chunk of residences.
Outcome refreshChunk(const QList<qint64> &residences)
{
    const QString in = joined(residences);
    QMap<qint64, Sums> sums;
    // The student as the latest stay of each residence has them (an open stay follows the
    // student's row).
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select coalesce(住宿编号, 记录编号), 记录编号, 学号, "
                                           "姓名, 班级, 房间编号, 房间标识, 迁出日期 from 住宿记录 "
                                           "where 记录编号 in (%1) or 住宿编号 in (%1)")
                                .arg(in)))
        return DBCtrl::failure();
    for (int row = 0; row < Rs.recordCount(); ++row) {
        Sums &s = sums[Rs.value(row, 0).toInt()];
        const qint64 stay = Rs.value(row, 1).toInt();
        // The rows come in no set order, so the largest 记录编号 wins: of stays 40 and 55, the details
        // of 55 remain whichever is read first.
        if (stay < s.latestStay)
            continue;
        s.latestStay = stay;
        s.student = Rs.value(row, 2).toString();
        s.name = Rs.value(row, 3).toString();
        s.className = Rs.value(row, 4).toString();
        s.roomNo = Rs.value(row, 5).toString();
        s.room = Rs.value(row, 6);
        s.living = Rs.value(row, 7).isNull();
    }
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select 住宿编号, cast(coalesce(sum(金额), 0) as "
                           "bigint) from 住宿费收支 where 住宿编号 in (%1) group by "
                           "住宿编号")
                .arg(in)))
        return DBCtrl::failure();
    // Refunds and reversals are stored negative, so the sum is the net amount paid. It must be
    // filled in before the charges are walked, as the loop below compares against it.
    for (int row = 0; row < Rs.recordCount(); ++row)
        sums[Rs.value(row, 0).toInt()].paid = Rs.value(row, 1).toInt();
    // What each term charged, the earliest term first: what was paid goes to it first, and
    // the account owes since the first day charged of the first term it does not cover.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select c.住宿编号, min(t.开始日期) as 开始, c.学期编号, cast(sum(c.金额) "
                "as bigint), min(c.起始日期) from 住宿费用 c join 学期 t on t.学期编号 = "
                "c.学期编号 where c.住宿编号 in (%1) group by c.住宿编号, c.学期编号 "
                "order by c.住宿编号, 开始, c.学期编号")
                .arg(in)))
        return DBCtrl::failure();
    for (int row = 0; row < Rs.recordCount(); ++row) {
        Sums &s = sums[Rs.value(row, 0).toInt()];
        s.charged += Rs.value(row, 3).toInt();
        // Charges add up term by term until they pass what was paid. With 100000 paid and terms of
        // 80000 and 60000, the sum is 80000, then 140000, so the second term's first day is taken.
        // Later terms do not move it.
        if (!s.since.isValid() && s.charged > s.paid)
            s.since = dayOf(Rs.value(row, 4));
    }
    QStringList accounts, balances;
    QList<Value> accountValues, balanceValues;
    QStringList gone;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const Sums &s = it.value();
        if (s.latestStay == 0)
            continue; // a residence the history no longer knows keeps its account as it was
        const QString residence = QString::number(it.key());
        // Numbers go into the text, while names and values that may be Null are bound, which keeps
        // the parameter count down.
        accounts.append(QStringLiteral("(%1, %2, ?, ?, %3, ?, %4, %5, ?)")
                            .arg(residence, s.student, s.roomNo)
                            .arg(s.charged)
                            .arg(s.paid));
        // The order must match the four question marks above. The total is tested again because a
        // later term with a negative sum can bring the account back to even after since was set;
        // the day is then stored as Null.
        accountValues << s.name << (s.className.isEmpty() ? Value() : Value(s.className)) << s.room
                      << (s.charged > s.paid && s.since.isValid() ? Value(isoDateText(s.since))
                                                                  : Value());
        if (s.living)
            balances.append(
                QStringLiteral("(%1, %2, %3)").arg(s.student, residence).arg(s.charged - s.paid));
        else
            gone.append(residence);
    }
    // Without this check an empty chunk would send "values" with nothing after it. As existing
    // rows are overwritten, refreshing twice gives the same result.
    if (!accounts.isEmpty() &&
        !DBCtrl::ExecuteSQL(
            QStringLiteral(
                "insert into 住宿费账户 (住宿编号, 学号, 姓名, 班级, 房间编号, 房间标识, "
                "应缴, 已缴, 起欠日期) values %1 on conflict (住宿编号) do update set "
                "学号 = excluded.学号, 姓名 = excluded.姓名, 班级 = excluded.班级, "
                "房间编号 = excluded.房间编号, 房间标识 = excluded.房间标识, 应缴 = "
                "excluded.应缴, 已缴 = excluded.已缴, 起欠日期 = excluded.起欠日期")
                .arg(accounts.join(QStringLiteral(", "))),
            accountValues))
        return DBCtrl::failure();
    // The conflict is on the student number, so someone who moves into a new residence has the one
    // balance row pointed to the new account.
    if (!balances.isEmpty() &&
        !DBCtrl::ExecuteSQL(
            QStringLiteral("insert into 住宿费余额 (学号, 住宿编号, 余额) values %1 "
                           "on conflict (学号) do update set 住宿编号 = "
                           "excluded.住宿编号, 余额 = excluded.余额")
                .arg(balances.join(QStringLiteral(", ")))))
        return DBCtrl::failure();
    // Deletes by residence and not by student: when residence 40 has ended and the student lives
    // in 55, the row already naming 55 stays.
    if (!gone.isEmpty() &&
        !DBCtrl::ExecuteSQL(QStringLiteral("delete from 住宿费余额 where 住宿编号 in (%1)")
                                .arg(gone.join(QLatin1Char(',')))))
        return DBCtrl::failure();
    return Outcome::done();
}

} // namespace

QDate today()
{
    return Clock::today();
}

// UTC in one fixed form, to the second. receipt() compares these stored times with each other, so
// they must not depend on a desk's time zone; localTime converts them for display.
QString now()
{
    return Clock::nowUtc().toString(Qt::ISODate);
}

QDate dayOf(const Value &value)
{
    if (value.isNull())
        return QDate();
    const QString text = value.toString();
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const int d = text.at(i).unicode() - u'0';
            if (d < 0 || d > 9)
                return -1;
            n = n * 10 + d;
        }
        return n;
    };
    // The plain form yyyy-MM-dd is taken apart by position, so 2024-03-05 becomes 2024, 3 and 5.
    // Text of another shape goes to Qt's parser, and Null has already given an invalid date.
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate::fromString(text, Qt::ISODate);
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

QDateTime localTime(const Value &stored)
{
    QDateTime when = QDateTime::fromString(stored.toString(), Qt::ISODate);
    return when.isValid() ? when.toLocalTime() : when;
}

QString joined(const QList<qint64> &numbers)
{
    QStringList texts;
    texts.reserve(numbers.size());
    for (const qint64 number : numbers)
        texts.append(QString::number(number));
    return texts.join(QLatin1Char(','));
}

// A price holds from its starting term until a later one replaces it. With 1000 set from September
// 2023 and 1200 from September 2024, a term beginning in February 2024 gets 1000. A type with no
// price by then is missing from the result.
Fallible<QHash<qint16, Money>> pricesIn(qint64 term)
{
    // Each type's price of the latest term, among those it was set from, that begins no later.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select p.类型编号, p.金额 from 住宿费标准 p join 学期 f on f.学期编号 = "
                "p.起始学期 join 学期 t on t.学期编号 = ? where f.开始日期 <= t.开始日期 "
                "and not exists (select 1 from 住宿费标准 q join 学期 g on g.学期编号 = "
                "q.起始学期 where q.类型编号 = p.类型编号 and g.开始日期 <= t.开始日期 "
                "and g.开始日期 > f.开始日期)"),
            {Value::integer(term)}))
        return DBCtrl::failure();
    QHash<qint16, Money> fees;
    for (int row = 0; row < Rs.recordCount(); ++row)
        fees.insert(qint16(Rs.value(row, 0).toInt()), Money::fen(Rs.value(row, 1).toInt()));
    return fees;
}

// An open stay comes first, provided the student still has a row in 学生信息; otherwise the account
// with the highest number under that student number is taken.
Fallible<qint64> residenceOf(qint16 student)
{
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select coalesce(o.住宿编号, o.记录编号) from 住宿记录 o "
                           "where o.学号 = ? and o.迁出日期 is null and exists "
                           "(select 1 from 学生信息 s where s.学号 = o.学号) order "
                           "by o.记录编号 desc limit 1"),
            {student}))
        return DBCtrl::failure();
    if (Rs.recordCount() > 0)
        return Rs.field(0).toInt();
    // max yields one row even with no account, Null in that case, which callers see as 0.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select max(住宿编号) from 住宿费账户 where 学号 = ?"),
                            {student}))
        return DBCtrl::failure();
    return Rs.field(0).toInt();
}

// Accepts just the number that began a residence. A later stay's own number is refused, since an
// account opened under it would split the residence.
Fallible<bool> residenceKnown(qint64 residence)
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from 住宿记录 where 记录编号 = ? and "
                                           "住宿编号 is null"),
                            {Value::integer(residence)}))
        return DBCtrl::failure();
    return Rs.field(0).toInt() > 0;
}

// Belongs in the transaction that wrote the charges or entries, so that the derived rows change
// together with them. 700 residences run as 300, 300 and 100; the first failure ends the work, and
// the change is announced once, after the last chunk.
Outcome refreshAccounts(const QList<qint64> &residences)
{
    for (qsizetype first = 0; first < residences.size(); first += perStatement) {
        if (const Outcome chunk = refreshChunk(residences.mid(first, perStatement)); !chunk)
            return chunk;
    }
    DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
    return Outcome::done();
}

// The argument is an SQL expression, such as a column, and not a room's value. The result is a
// subquery for use inside a larger statement, Null where the room has no building.
QString buildingOf(const QString &roomIdentity)
{
    return QStringLiteral("(select b.楼栋名称 from 房间信息 r join 楼栋 b on b.楼栋标识 = "
                          "r.楼栋标识 where r.房间标识 = %1)")
        .arg(roomIdentity);
}

// For steps that span many accounts and so cannot rely on holding one row as onAccount does.
Outcome inOneTransaction(const std::function<Outcome()> &steps)
{
    return DBCtrl::inOneTransaction(steps, Engine::Isolation::Serializable);
}

Outcome onAccount(const std::function<Fallible<qint64>()> &residence,
                  const std::function<Outcome(qint64 residence)> &steps)
{
    return DBCtrl::inOneTransaction([&] {
        // Runs inside the transaction but before the row is held, so what it reads may be outdated
        // by the time steps begins. Checks on balances or earlier reversals belong in steps.
        const Fallible<qint64> found = residence();
        if (!found)
            return found.outcome;
        const Value id = Value::integer(*found);
        // A desk that holds the row meanwhile has this one wait here for its commit, then see
        // what it wrote.
        if (!DBCtrl::ExecuteSQL(
                QStringLiteral("insert into 住宿费账户 (住宿编号, 学号, 姓名, 班级, "
                               "房间编号, 房间标识, 应缴, 已缴) select ?, 学号, "
                               "姓名, 班级, 房间编号, 房间标识, 0, 0 from 住宿记录 "
                               "where 记录编号 = ? on conflict (住宿编号) do "
                               "nothing"),
                {id, id}) ||
            !DBCtrl::ExecuteSQL(
                QStringLiteral("update 住宿费账户 set 应缴 = 应缴 where 住宿编号 = ?"), {id}))
            return DBCtrl::failure();
        return steps(*found);
    });
}

} // namespace FeeStore
