// The fees' settings, terms and prices.

#include "data/dormitory/Fees.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Text.h"
#include "data/dormitory/FeeStore.h"
#include "data/store/DBCtrl.h"
#include "data/store/OfficeSettings.h"

namespace Fees {

namespace {

using DBCtrl::Rs;
using Kind = Outcome::Kind;

// A setting changed, logged with its stored texts (as a server's own log gives them too):
// Null for one never set.
template <class Setting> Outcome setSetting(const QString &key, Setting to)
{
    // A setting never stored counts as different from every value, so choosing what the readers
    // already fall back to (by term, by days) still writes the key and logs it, with a null old
    // text. Setting a stored value again writes nothing and leaves no entry in the log.
    const std::optional<QString> stored = OfficeSettings::value(key);
    if (stored && *stored == storedText(to))
        return Outcome::done();
    // The log entry is written only once the value is; the callers run both inside one
    // transaction, so a failed log entry makes the whole change fail.
    return DBCtrl::outcomeOf(OfficeSettings::setValue(key, storedText(to)) &&
                             AuditLog::write({AuditLog::changedText, AuditLog::Record::Settings,
                                              key, stored.value_or(QString()), storedText(to)}));
}

// Reads whatever result Rs holds now, by column position: call it straight after a query made from
// termColumns, before another statement replaces the result.
QList<Term> readTerms()
{
    QList<Term> all;
    for (int row = 0; row < Rs.recordCount(); ++row)
        all.append({Rs.value(row, 0).toInt(), Rs.value(row, 1).toString(),
                    QDate::fromString(Rs.value(row, 2).toString(), Qt::ISODate),
                    QDate::fromString(Rs.value(row, 3).toString(), Qt::ISODate)});
    return all;
}

// The order of these columns is the order readTerms takes them in (number, name, first day, last
// day); change both together.
const QString termColumns =
    QStringLiteral("select 学期编号, 学期名称, 开始日期, 结束日期 from 学期");

// The where text may carry its own "order by" and "limit"; the params fill its question marks in
// order. No matching row is a success that holds an empty optional, so callers test twice: the
// Fallible for a failed query, then the optional for a missing term.
Fallible<std::optional<Term>> firstTerm(const QString &where, const QList<Value> &params)
{
    if (!DBCtrl::ExecuteSQL(termColumns + QStringLiteral(" where ") + where, params))
        return DBCtrl::failure();
    const QList<Term> found = readTerms();
    return found.isEmpty() ? std::optional<Term>() : std::optional(found.first());
}

// What is wrong with a term as given, inside the transaction that writes it: its name, its
// dates, another term it overlaps (other than itself).
Outcome checkTerm(qint64 self, const QString &name, const QDate &first, const QDate &last)
{
    if (isBlank(name))
        return Outcome::of(Kind::Invalid, QStringLiteral("请填写学期名称。"));
    if (!first.isValid() || !last.isValid())
        return Outcome::of(Kind::Invalid, QStringLiteral("请填写学期的开始日期和结束日期。"));
    // Equal dates pass: both days belong to the term, so that is a term of one day.
    if (last < first)
        return Outcome::of(Kind::Invalid, QStringLiteral("学期的结束日期早于开始日期。"));
    if (first.daysTo(last) > 400)
        return Outcome::of(Kind::Invalid, QStringLiteral("一个学期(学年)不能长于 400 天。"));
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学期编号 from 学期 where 学期名称 = ? and "
                                           "学期编号 <> ?"),
                            {name, Value::integer(self)}))
        return DBCtrl::failure();
    if (Rs.recordCount() > 0)
        return Outcome::of(Kind::Taken, QStringLiteral("已有名为[%1]的学期。").arg(name));
    // Two terms overlap when each begins no later than the other ends, hence the new last day is
    // compared with the stored first day and the new first day with the stored last. Beside a
    // stored term of 9/1 to 1/15, one beginning on 1/15 is refused, as the day would be in both,
    // and one beginning on 1/16 passes. Of several overlapping terms the earliest is named.
    const Fallible<std::optional<Term>> overlapping =
        firstTerm(QStringLiteral("开始日期 <= ? and 结束日期 >= ? and 学期编号 <> ? order by "
                                 "开始日期 limit 1"),
                  {isoDateText(last), isoDateText(first), Value::integer(self)});
    if (!overlapping)
        return overlapping.outcome;
    if (*overlapping)
        return Outcome::of(Kind::Invalid,
                           QStringLiteral("与学期[%1]的日期重叠。").arg((*overlapping)->shown()));
    return Outcome::done();
}

// Whether the term is charged already.
Fallible<bool> charged(qint64 term)
{
    // The inner limit stops at the first charge found, so the count is 0 or 1 however many charges
    // the term has. A count gives a row even when nothing matches, so field 0 can be read without
    // looking at recordCount.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select count(*) from (select 1 from 住宿费用 where "
                                           "学期编号 = ? limit 1) c"),
                            {Value::integer(term)}))
        return DBCtrl::failure();
    return Rs.field(0).toInt() > 0;
}

Outcome gone(const QString &what)
{
    return Outcome::of(Kind::Gone, what);
}

// The term an administrator changes, read inside the change's transaction: Gone when another
// desk deleted it.
Fallible<Term> termToChange(qint64 id)
{
    // The right is checked before the term is looked up, so a user without it gets the refusal
    // whether or not the term exists.
    if (const Outcome allowed = Rights::check(Rights::Right::SetFees); !allowed)
        return allowed;
    const Fallible<std::optional<Term>> term = termWithId(id);
    if (!term)
        return term.outcome;
    if (!*term)
        return gone(QStringLiteral("这个学期已经不在了。"));
    // The first star opens the Fallible, the second the optional; both were tested above.
    return **term;
}

} // namespace

QString periodWord(Period period)
{
    return period == Period::Year ? QStringLiteral("学年") : QStringLiteral("学期");
}

QString caption(Method method)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators points here
    // when a Method is added; ByDays leaves the switch for the return below it.
    switch (method) {
    case Method::ByMonths:
        return QStringLiteral("按整月计算");
    case Method::NoChange:
        return QStringLiteral("学期中不调整");
    case Method::ByDays:
        break;
    }
    return QStringLiteral("按住宿天数计算");
}

QString storedText(Period period)
{
    // The word shown is also the word stored: rewording periodWord would make a stored 学年 unknown
    // to periodOf, which then reads it as a term.
    return periodWord(period);
}

// These texts are the stored format that methodOf compares with, apart from the captions shown to
// users. Changing one makes settings stored earlier read as by days.
QString storedText(Method method)
{
    switch (method) {
    case Method::ByMonths:
        return QStringLiteral("按月");
    case Method::NoChange:
        return QStringLiteral("不变");
    case Method::ByDays:
        break;
    }
    return QStringLiteral("按天");
}

Period periodOf(const std::optional<QString> &stored)
{
    return stored && *stored == storedText(Period::Year) ? Period::Year : Period::Term;
}

Method methodOf(const std::optional<QString> &stored)
{
    // Only the methods other than the fallback are tried. A new Method has to be added to this
    // list too, or its stored text reads back as ByDays.
    for (const Method method : {Method::ByMonths, Method::NoChange}) {
        if (stored && *stored == storedText(method))
            return method;
    }
    return Method::ByDays;
}

Period period()
{
    return periodOf(OfficeSettings::value(periodKey));
}

Method method()
{
    return methodOf(OfficeSettings::value(methodKey));
}

Outcome setPeriod(Period to)
{
    return DBCtrl::inOneTransaction([&] {
        if (const Outcome allowed = Rights::check(Rights::Right::ChangeSettings); !allowed)
            return allowed;
        return setSetting(periodKey, to);
    });
}

Outcome setMethod(Method to)
{
    return DBCtrl::inOneTransaction([&] {
        if (const Outcome allowed = Rights::check(Rights::Right::ChangeSettings); !allowed)
            return allowed;
        return setSetting(methodKey, to);
    });
}

QString Term::shown() const
{
    // The three texts go in with one arg call, which replaces the markers in a single pass; with
    // chained calls a name containing "%2" would be filled with a date.
    return QStringLiteral("%1(%2 - %3)").arg(name, shortDateText(first), shortDateText(last));
}

Fallible<QList<Term>> terms()
{
    if (!DBCtrl::ExecuteSQL(termColumns + QStringLiteral(" order by 开始日期")))
        return DBCtrl::failure();
    return readTerms();
}

Fallible<std::optional<Term>> termWithId(qint64 id)
{
    return firstTerm(QStringLiteral("学期编号 = ?"), {Value::integer(id)});
}

Fallible<std::optional<Term>> termNamed(const QString &name)
{
    return firstTerm(QStringLiteral("学期名称 = ?"), {name});
}

// Relies on terms not overlapping, which checkTerm keeps: the latest term begun is then the one
// holding today, if any does. With terms of 9/1 to 1/15 and 2/20 to 7/5, the first query gives the
// first term on 1/30, although it has ended; on 8/20 before both it finds none, and the second
// query gives the term beginning on 9/1.
Fallible<std::optional<Term>> currentTerm()
{
    const QString today = isoDateText(FeeStore::today());
    for (const QString &where : {QStringLiteral("开始日期 <= ? order by 开始日期 desc limit 1"),
                                 QStringLiteral("开始日期 > ? order by 开始日期 limit 1")}) {
        const Fallible<std::optional<Term>> found = firstTerm(where, {today});
        // A failure is returned at once as well; only a successful query without a row goes on to
        // the next one.
        if (!found || *found)
            return found;
    }
    return std::optional<Term>();
}

Fallible<qint64> addTerm(const QString &name, const QDate &first, const QDate &last)
{
    // Set from inside the steps, which may run again when another desk's change interferes; each
    // run writes it anew, and it means something only once the outcome is a success.
    qint64 made = 0;
    const Outcome outcome = FeeStore::inOneTransaction([&] {
        if (const Outcome allowed = Rights::check(Rights::Right::SetFees); !allowed)
            return allowed;
        // A new term has no number yet; 0 stands for itself in the checks that leave out the
        // term's own row.
        if (const Outcome valid = checkTerm(0, name, first, last); !valid)
            return valid;
        // The new number is read back by name, which finds the row just inserted because checkTerm
        // has refused a name already in use within this same transaction.
        if (!DBCtrl::ExecuteSQL(
                QStringLiteral("insert into 学期 (学期名称, 开始日期, 结束日期) values (?, ?, ?)"),
                {name, isoDateText(first), isoDateText(last)}) ||
            !DBCtrl::ExecuteSQL(QStringLiteral("select 学期编号 from 学期 where 学期名称 = ?"),
                                {name}))
            return DBCtrl::failure();
        made = Rs.field(0).toInt();
        DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
        return DBCtrl::outcomeOf(AuditLog::added(AuditLog::Record::Term, Value::integer(made)));
    });
    if (!outcome)
        return outcome;
    return made;
}

Outcome editTerm(qint64 id, const QString &name, const QDate &first, const QDate &last)
{
    return FeeStore::inOneTransaction([&] {
        const Fallible<Term> term = termToChange(id);
        if (!term)
            return term.outcome;
        // Passing the term's own number keeps its present name and dates from counting as a clash
        // with itself.
        if (const Outcome valid = checkTerm(id, name, first, last); !valid)
            return valid;
        // Charges are looked for only when a date really changes, so a charged term can still be
        // renamed.
        if (term->first != first || term->last != last) {
            const Fallible<bool> isCharged = charged(id);
            if (!isCharged)
                return isCharged.outcome;
            if (*isCharged)
                return Outcome::of(
                    Kind::Refused,
                    QStringLiteral("学期[%1]已经生成了费用,不能再改它的日期。").arg(term->name));
        }
        // The order matters: beforeEdit fills the edit while the row is still as it was, and
        // afterEdit completes it once the update is done. The chain stops at the first step that
        // fails.
        AuditLog::Edit edit;
        if (!AuditLog::beforeEdit(AuditLog::Record::Term, Value::integer(id), &edit) ||
            !DBCtrl::ExecuteSQL(
                QStringLiteral("update 学期 set 学期名称 = ?, 开始日期 = ?, "
                               "结束日期 = ? where 学期编号 = ?"),
                {name, isoDateText(first), isoDateText(last), Value::integer(id)}) ||
            !AuditLog::afterEdit(edit))
            return DBCtrl::failure();
        DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
        return Outcome::done();
    });
}

Outcome deleteTerm(qint64 id)
{
    return FeeStore::inOneTransaction([&] {
        const Fallible<Term> term = termToChange(id);
        if (!term)
            return term.outcome;
        // The answer is kept in a variable of its own, since the count of prices below replaces
        // the result in Rs.
        const Fallible<bool> isCharged = charged(id);
        if (!isCharged)
            return isCharged.outcome;
        if (!DBCtrl::ExecuteSQL(
                QStringLiteral("select count(*) from 住宿费标准 where 起始学期 = ?"),
                {Value::integer(id)}))
            return DBCtrl::failure();
        const qint64 pricesFrom = Rs.field(0).toInt();
        // When both reasons hold, the charges are the one named. With no charges and 3 prices, the
        // message says that 3 prices begin from the term.
        if (*isCharged || pricesFrom > 0)
            return Outcome::of(Kind::Refused,
                               QStringLiteral("学期[%1]%2,不能删除。")
                                   .arg(term->name, *isCharged
                                                        ? QStringLiteral("已经生成了费用")
                                                        : QStringLiteral("有 %1 个住宿费标准从"
                                                                         "它开始")
                                                              .arg(pricesFrom)));
        // Logged before the delete, while the row can still be found by its number.
        if (!AuditLog::deleting(AuditLog::Record::Term, QStringLiteral("学期编号"),
                                Value::integer(id)) ||
            !DBCtrl::ExecuteSQL(QStringLiteral("delete from 学期 where 学期编号 = ?"),
                                {Value::integer(id)}))
            return DBCtrl::failure();
        DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
        return Outcome::done();
    });
}

Fallible<QList<Price>> prices()
{
    // The left join keeps a price whose room type is gone, with a Null name. The inner join on the
    // term loses nothing through deleteTerm, which refuses a term that prices start from. Sorting
    // is by the term's first day, not its number, as terms may be entered out of order.
    if (!DBCtrl::ExecuteSQL(QStringLiteral(
            "select p.类型编号, t.类型名称, p.起始学期, m.学期名称, m.开始日期, p.金额 from "
            "住宿费标准 p join 学期 m on m.学期编号 = p.起始学期 left join 房间类型 t on "
            "t.类型编号 = p.类型编号 order by p.类型编号, m.开始日期")))
        return DBCtrl::failure();
    QList<Price> all;
    for (int row = 0; row < Rs.recordCount(); ++row)
        all.append({qint16(Rs.value(row, 0).toInt()), Rs.value(row, 1).toString(),
                    Rs.value(row, 2).toInt(), Rs.value(row, 3).toString(),
                    QDate::fromString(Rs.value(row, 4).toString(), Qt::ISODate),
                    Money::fen(Rs.value(row, 5).toInt())});
    return all;
}

Fallible<QHash<qint16, Money>> pricesIn(qint64 term)
{
    return FeeStore::pricesIn(term);
}

Outcome setPrice(qint16 type, qint64 fromTerm, Money amount)
{
    return DBCtrl::inOneTransaction([&] {
        if (const Outcome allowed = Rights::check(Rights::Right::SetFees); !allowed)
            return allowed;
        // Zero is accepted and differs from having no price: with 1200 from one term and 0 from a
        // later one, the type costs nothing from the later term on, instead of keeping the 1200.
        if (amount.isNegative() || amount.inFen() > Money::largestFen)
            return Outcome::of(Kind::Invalid,
                               QStringLiteral("住宿费标准应在 %1 到 %2 之间。")
                                   .arg(Money().shown(), Money::fen(Money::largestFen).shown()));
        // Both counts come back in one row even when neither is found, so each field can be read
        // and the message can say which of the two is gone.
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select (select count(*) from 房间类型 where "
                                               "类型编号 = ?), (select count(*) from 学期 where "
                                               "学期编号 = ?)"),
                                {type, Value::integer(fromTerm)}))
            return DBCtrl::failure();
        if (Rs.field(0).toInt() == 0)
            return gone(QStringLiteral("这个房间类型已经不在了。"));
        if (Rs.field(1).toInt() == 0)
            return gone(QStringLiteral("这个学期已经不在了。"));
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select 标准编号, 金额 from 住宿费标准 where "
                                               "类型编号 = ? and 起始学期 = ?"),
                                {type, Value::integer(fromTerm)}))
            return DBCtrl::failure();
        // The same amount again is a success that writes and logs nothing. The record count is
        // tested first because the fields exist only when there is a row.
        if (Rs.recordCount() > 0 && Rs.field(1).toInt() == amount.inFen())
            return Outcome::done();
        // A price set again for the same term takes the place of the one there was.
        const Value existing = Rs.recordCount() > 0 ? Rs.field(0) : Value();
        // A replacement is logged as a deletion and an addition, not as an edit. Without an
        // existing price the first half is skipped. The old row goes before the insert, so that
        // the type and term given to addedWhere match only the new row, whose number is not known
        // here.
        const bool written =
            (existing.isNull() ||
             (AuditLog::deleting(AuditLog::Record::Price, QStringLiteral("标准编号"), existing) &&
              DBCtrl::ExecuteSQL(QStringLiteral("delete from 住宿费标准 where 标准编号 = ?"),
                                 {existing}))) &&
            DBCtrl::ExecuteSQL(QStringLiteral("insert into 住宿费标准 (类型编号, 起始学期, 金额) "
                                              "values (?, ?, ?)"),
                               {type, Value::integer(fromTerm), Value::integer(amount.inFen())}) &&
            AuditLog::addedWhere(AuditLog::Record::Price,
                                 QStringLiteral("类型编号 = ? and 起始学期 = ?"),
                                 {type, Value::integer(fromTerm)});
        if (!written)
            return DBCtrl::failure();
        DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
        return Outcome::done();
    });
}

// Matches only a price set for exactly this term. If the type has a price from an earlier term,
// that one applies again from here on; asking to remove it through a later term that merely
// inherits it gives Gone.
Outcome removePrice(qint16 type, qint64 fromTerm)
{
    return DBCtrl::inOneTransaction([&] {
        if (const Outcome allowed = Rights::check(Rights::Right::SetFees); !allowed)
            return allowed;
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select 标准编号 from 住宿费标准 where 类型编号 = "
                                               "? and 起始学期 = ?"),
                                {type, Value::integer(fromTerm)}))
            return DBCtrl::failure();
        if (Rs.recordCount() == 0)
            return gone(QStringLiteral("这个住宿费标准已经不在了。"));
        // Copied out of Rs before the next statements, which need the number for both the log and
        // the delete.
        const Value id = Rs.field(0);
        if (!AuditLog::deleting(AuditLog::Record::Price, QStringLiteral("标准编号"), id) ||
            !DBCtrl::ExecuteSQL(QStringLiteral("delete from 住宿费标准 where 标准编号 = ?"), {id}))
            return DBCtrl::failure();
        DBCtrl::noteChange({DBCtrl::Table::Fees, {}});
        return Outcome::done();
    });
}

} // namespace Fees
