// A term's charges, from the stays in it, and the corrections of a charge.

#include "data/dormitory/Fees.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/FeeStore.h"
#include "data/dormitory/RoomTypes.h"
#include "data/store/DBCtrl.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace Fees {

namespace {

using DBCtrl::Rs;
using Kind = Outcome::Kind;

// The kinds of a charge, as kept.
const QString generatedKind = QStringLiteral("生成");
// Both words are stored in 类别 and compared in the queries below, so rows already written depend on
// their exact spelling.
const QString correctionKind = QStringLiteral("冲正");

// A stay in the term, with what a charge of it names.
struct TermStay
{
    // The input for partsOfTerm; the other fields are carried along to fill the charge lines.
    ChargedStay charged;
    qint16 student = 0;
    QString name, className, typeName;
    qint16 roomNo = 0;
    RoomId room;
    // None when neither the recorded type name nor the room leads to a type; the stay then has no
    // fee either.
    std::optional<qint16> type;
};

// Works out afresh what each stay in the term should be charged and lists only the differences
// from what earlier runs charged. Planning again after charging, with nothing changed, therefore
// gives no lines. It writes nothing; an empty list of residences means all of them.
Fallible<ChargePlan> plan(qint64 termId, const QList<qint64> &only)
{
    const Fallible<std::optional<Term>> term = termWithId(termId);
    if (!term)
        return term.outcome;
    // The query worked but found no term, which is told apart from a failed query above.
    if (!*term)
        return Outcome::of(Kind::Gone, QStringLiteral("这个学期已经不在了。"));
    ChargePlan result;
    result.term = **term;
    // Method and restriction are kept in the plan so that chargeTerm can repeat it with the same
    // residences and notice a changed method.
    result.method = method();
    result.onlyResidences = only;
    const QString word = periodWord(period());
    const Fallible<QHash<qint16, Money>> fees = FeeStore::pricesIn(termId);
    if (!fees)
        return fees.outcome;
    const Fallible<QList<RoomTypes::RoomType>> types = RoomTypes::list();
    if (!types)
        return types.outcome;
    QHash<QString, qint16> typeNamed;
    QHash<qint16, QString> nameOfType;
    for (const RoomTypes::RoomType &type : *types) {
        typeNamed.insert(type.name, type.id);
        nameOfType.insert(type.id, type.name);
    }

    // Every stay in the term: begun by its last day (or at a time unknown), not ended by its
    // first. Its type: the one of the name it was recorded with, else its room's now.
    const QString first = isoDateText(result.term.first);
    const QString last = isoDateText(result.term.last);
    // A stay without a 住宿编号 counts as a residence of its own, under its record number. An unknown
    // move-in date becomes an empty text, which sorts before any date and so passes. The move-out
    // day must be later than the term's first day, because that day itself is not charged. Dates
    // are compared as ISO text, whose order is that of the calendar.
    QString sql = QStringLiteral(
        "select o.记录编号, coalesce(o.住宿编号, o.记录编号), o.学号, o.姓名, o.班级, o.房间编号, "
        "o.房间标识, o.入住日期, o.迁出日期, o.类型名称, r.房间类型 from 住宿记录 o left join "
        "房间信息 r on r.房间标识 = o.房间标识 where coalesce(o.入住日期, '') <= ? and "
        "(o.迁出日期 is null or o.迁出日期 > ?)");
    if (!only.isEmpty())
        sql += QStringLiteral(" and coalesce(o.住宿编号, o.记录编号) in (%1)")
                   .arg(FeeStore::joined(only));
    // The term's last day goes with the move-in date and its first day with the move-out date,
    // hence this order.
    if (!DBCtrl::ExecuteSQL(sql, {last, first}))
        return DBCtrl::failure();
    // The rows are copied out of Rs here because the next query puts its own result there.
    QList<TermStay> stays;
    stays.reserve(Rs.recordCount());
    for (int row = 0; row < Rs.recordCount(); ++row) {
        TermStay s;
        s.charged.id = Rs.value(row, 0).toInt();
        s.charged.residence = Rs.value(row, 1).toInt();
        s.student = qint16(Rs.value(row, 2).toInt());
        s.name = Rs.value(row, 3).toString();
        s.className = Rs.value(row, 4).toString();
        s.roomNo = qint16(Rs.value(row, 5).toInt());
        s.room = RoomId(Rs.value(row, 6).toInt());
        s.charged.start = FeeStore::dayOf(Rs.value(row, 7));
        s.charged.end = FeeStore::dayOf(Rs.value(row, 8));
        const QString recorded = Rs.value(row, 9).toString();
        // The recorded name goes first so that a stay keeps its type when the room is later given
        // another one.
        if (typeNamed.contains(recorded))
            s.type = typeNamed.value(recorded);
        else if (!Rs.value(row, 10).isNull())
            s.type = qint16(Rs.value(row, 10).toInt());
        if (s.type) {
            s.typeName = nameOfType.value(*s.type, recorded);
            // Asked with contains because value alone would give a zero amount for a missing
            // price. A type without a price leaves the fee empty and is reported as unpriced,
            // while a price of 0 is a fee like any other.
            if (fees->contains(*s.type))
                s.charged.fee = fees->value(*s.type);
        } else {
            s.typeName = recorded;
        }
        stays.append(s);
    }
    // What each stay was charged for the term by earlier runs (corrections aside: they stay).
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select 记录编号, cast(sum(金额) as bigint) from 住宿费用 "
                           "where 学期编号 = ? and 类别 = ? group by 记录编号"),
            {Value::integer(termId), generatedKind}))
        return DBCtrl::failure();
    // Several runs may have charged one stay, some with negative amounts; the sum is what it has
    // been charged so far.
    QHash<qint64, Money> before;
    for (int row = 0; row < Rs.recordCount(); ++row)
        before.insert(Rs.value(row, 0).toInt(), Money::fen(Rs.value(row, 1).toInt()));

    QList<ChargedStay> charged;
    charged.reserve(stays.size());
    // A sorted map, so the unpriced types are listed in the same order each time.
    QMap<QString, int> unpriced;
    for (const TermStay &s : std::as_const(stays)) {
        charged.append(s.charged);
        if (!s.charged.fee)
            ++unpriced[s.typeName.isEmpty() ? QStringLiteral("未知类型") : s.typeName];
    }
    for (auto it = unpriced.cbegin(); it != unpriced.cend(); ++it)
        result.unpriced.append(QStringLiteral("%1(%2 人)").arg(it.key()).arg(it.value()));

    const QList<StayPart> parts =
        partsOfTerm(result.term.first, result.term.last, charged, result.method);
    // Parts leave out the stays without a fee, so a part's stay is looked up by its record number,
    // not by position.
    QHash<qint64, int> stayAt;
    for (int i = 0; i < stays.size(); ++i)
        stayAt.insert(stays.at(i).charged.id, i);
    QSet<qint64> residences;
    for (const StayPart &part : parts) {
        // A stay not charged before gives 0 here, and its whole amount becomes the change. One
        // charged 60000 fen that now comes to 45000 gets a line of -15000, which goes into taken.
        const Money was = before.value(part.stay);
        const Money change = part.amount - was;
        if (change.isZero())
            continue;
        const TermStay &s = stays.at(stayAt.value(part.stay));
        ChargeLine line;
        line.residence = part.residence;
        line.stay = part.stay;
        line.student = s.student;
        line.name = s.name;
        line.className = s.className;
        line.roomNo = s.roomNo;
        line.room = s.room;
        // Safe to read without a check: a part exists only for a stay with a fee, and a fee is set
        // only where the type is known.
        line.type = *s.type;
        line.typeName = s.typeName;
        // A stay that now pays for no day is named by the day it began, within the term.
        const QDate begun = s.charged.start.isValid()
                                ? std::clamp(s.charged.start, result.term.first, result.term.last)
                                : result.term.first;
        line.from = part.from.isValid() ? part.from : begun;
        line.to = part.to.isValid() ? part.to : line.from;
        line.basis = basisText(part, result.method, word);
        line.amount = change;
        line.charged = was;
        (change.isNegative() ? result.taken : result.added) += change;
        // A set, because one residence can have lines for several stays.
        residences.insert(part.residence);
        result.lines.append(line);
    }
    // The query sets no order. Sorting by student and then by stay, with one line for each stay,
    // gives the same data the same sequence, which samePlan relies on when it compares by
    // position.
    std::sort(result.lines.begin(), result.lines.end(),
              [](const ChargeLine &a, const ChargeLine &b) {
                  return a.student != b.student ? a.student < b.student : a.stay < b.stay;
              });
    result.residences = int(residences.size());
    return result;
}

// Compares what decides the money: method, stays, amounts, types and dates. A corrected name or
// class alone does not make a preview outdated.
bool samePlan(const ChargePlan &a, const ChargePlan &b)
{
    if (a.lines.size() != b.lines.size() || a.method != b.method)
        return false;
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const ChargeLine &x = a.lines.at(i), &y = b.lines.at(i);
        if (x.stay != y.stay || x.amount != y.amount || x.type != y.type || x.from != y.from ||
            x.to != y.to)
            return false;
    }
    return true;
}

// The plan's lines as charges, a few hundred rows a statement.
bool writeCharges(const ChargePlan &plan)
{
    // Each row binds ten values, so a full statement has 2000 parameters. 450 lines go out as 200,
    // 200 and 50.
    constexpr qsizetype perStatement = 200;
    // When nobody is signed in, a fixed name is recorded instead.
    const Value recorder =
        Session::user().isEmpty() ? QStringLiteral("tarnwick-db") : Session::user();
    // Taken once, so all the charges of a run carry the same time.
    const Value now = FeeStore::now();
    for (qsizetype from = 0; from < plan.lines.size(); from += perStatement) {
        QStringList rows;
        QList<Value> values;
        for (const ChargeLine &line : plan.lines.mid(from, perStatement)) {
            // Numbers are written into the statement and the rest is bound. The list of values
            // below must follow the order of the question marks, and both must match the column
            // list of the insert.
            rows.append(QStringLiteral("(%1, %2, %3, %4, ?, ?, %5, ?, %6, ?, ?, ?, ?, ?, %7, ?, ?)")
                            .arg(plan.term.id)
                            .arg(line.residence)
                            .arg(line.stay)
                            .arg(line.student)
                            .arg(line.roomNo)
                            .arg(line.type)
                            .arg(line.amount.inFen()));
            // An empty class is stored as null, not as an empty text.
            values << line.name << (line.className.isEmpty() ? Value() : Value(line.className))
                   << line.room << line.typeName << generatedKind << isoDateText(line.from)
                   << isoDateText(line.to) << line.basis << recorder << now;
        }
        if (!DBCtrl::ExecuteSQL(
                QStringLiteral("insert into 住宿费用 (学期编号, 住宿编号, 记录编号, "
                               "学号, 姓名, 班级, 房间编号, 房间标识, 类型编号, "
                               "类型名称, 类别, 起始日期, 截止日期, 计费, 金额, "
                               "登记人, 登记时间) values ") +
                    rows.join(QStringLiteral(", ")),
                values))
            return false;
    }
    return true;
}

} // namespace

Fallible<ChargePlan> planCharges(qint64 term, const QList<qint64> &onlyResidences)
{
    return plan(term, onlyResidences);
}

// Writes only what the user was shown: the plan is worked out again inside the transaction and
// compared with the preview, and any difference stops the charging before a row is written. The
// plan returned is the one just made, not the one passed in.
Fallible<ChargePlan> chargeTerm(const ChargePlan &shown)
{
    ChargePlan made;
    const Outcome outcome = FeeStore::inOneTransaction([&] {
        const Fallible<ChargePlan> now = plan(shown.term.id, shown.onlyResidences);
        if (!now)
            return now.outcome;
        if (!samePlan(*now, shown))
            return Outcome::of(Kind::Changed,
                               QStringLiteral("预览之后住宿情况、住宿费标准或已生成的费用有了变化,"
                                              "没有生成费用。请重新预览。"));
        made = *now;
        // Nothing to charge counts as success; the empty plan is returned.
        if (made.isEmpty())
            return Outcome::done();
        // The highest number before the insert marks where the new rows begin: if it is 812, the
        // audit log takes the charges above 812. An empty table gives 0.
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select coalesce(max(费用编号), 0) from 住宿费用")))
            return DBCtrl::failure();
        const Value last = Value::integer(Rs.field(0).toInt());
        if (!writeCharges(made) ||
            !AuditLog::addedWhere(AuditLog::Record::Charge, QStringLiteral("费用编号 > ?"), {last}))
            return DBCtrl::failure();
        // Each residence is passed on once, however many of its stays have a line, so its account
        // is refreshed after all its charges are in.
        QList<qint64> residences;
        QSet<qint64> seen;
        for (const ChargeLine &line : std::as_const(made.lines)) {
            if (!seen.contains(line.residence)) {
                seen.insert(line.residence);
                residences.append(line.residence);
            }
        }
        return FeeStore::refreshAccounts(residences);
    });
    if (!outcome)
        return outcome;
    return made;
}

// Brings a charge to the amount shouldBe, which is the new total and not the difference. The
// original row stays as it is; a second row pointing to it carries the difference. The first
// function given to onAccount checks the request and finds the residence, and the second receives
// that residence and does the writing.
Fallible<qint64> correctCharge(qint64 charge, Money shouldBe, const QString &reason)
{
    qint64 made = 0;
    const Value id = Value::integer(charge);
    const Outcome outcome = FeeStore::onAccount(
        [&]() -> Fallible<qint64> {
            if (const Outcome allowed = Rights::check(Rights::Right::CorrectFees); !allowed)
                return allowed;
            if (isBlank(reason))
                return Outcome::of(Kind::Invalid, QStringLiteral("请写明冲正的原因。"));
            // 0 is allowed and cancels the charge entirely.
            if (shouldBe.isNegative() || shouldBe.inFen() > Money::largestFen)
                return Outcome::of(Kind::Invalid, QStringLiteral("冲正后的金额应在 %1 到 %2 之间。")
                                                      .arg(Money().shown(),
                                                           Money::fen(Money::largestFen).shown()));
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral("select 类别, 住宿编号 from 住宿费用 where 费用编号 = ?"), {id}))
                return DBCtrl::failure();
            if (Rs.recordCount() == 0)
                return Outcome::of(Kind::Gone, QStringLiteral("这笔费用已经不在了。"));
            // Corrections are summed by the charge they point to, so one that pointed to another
            // correction would not be counted in the original's total.
            if (Rs.field(0).toString() != generatedKind)
                return Outcome::of(Kind::Refused,
                                   QStringLiteral("这是一笔冲正,不能再冲正;请冲正原来的费用。"));
            // The residence whose account the second step works on.
            return Rs.field(1).toInt();
        },
        [&](qint64 residence) {
            // What it comes to now, with the corrections another desk may have just made.
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral("select c.金额 + coalesce((select sum(k.金额) "
                                   "from 住宿费用 k where k.冲正费用 = c.费用编号), "
                                   "0) from 住宿费用 c where c.费用编号 = ?"),
                    {id}))
                return DBCtrl::failure();
            // For a charge of 60000 fen already corrected by -10000, the current amount is 50000;
            // a shouldBe of 45000 then adds a row of -5000.
            const Money change = shouldBe - Money::fen(Rs.field(0).toInt());
            // A correction of 0 is turned down, so no row is written that changes nothing.
            if (change.isZero())
                return Outcome::of(
                    Kind::Invalid,
                    QStringLiteral("这笔费用现在就是 %1,没有要冲正的。").arg(shouldBe.shown()));
            // Copies the student, room, type and dates from the original row inside the database,
            // so the correction names the same things even if the student has since moved. Kind,
            // amount, reason, recorder and time are new, and the original's number goes into 冲正费用.
            // The kind keeps the row out of the sums by which plan judges earlier runs, so a later
            // run does not undo the correction.
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral(
                        "insert into 住宿费用 (学期编号, 住宿编号, 记录编号, 学号, 姓名, "
                        "班级, 房间编号, 房间标识, 类型编号, 类型名称, 类别, 起始日期, "
                        "截止日期, 计费, 金额, 冲正费用, 说明, 登记人, 登记时间) select "
                        "学期编号, 住宿编号, 记录编号, 学号, 姓名, 班级, 房间编号, "
                        "房间标识, 类型编号, 类型名称, ?, 起始日期, 截止日期, 计费, ?, "
                        "费用编号, ?, ?, ? from 住宿费用 where 费用编号 = ?"),
                    {correctionKind, Value::integer(change.inFen()), reason, Session::user(),
                     FeeStore::now(), id}) ||
                !DBCtrl::ExecuteSQL(
                    QStringLiteral("select max(费用编号) from 住宿费用 where 冲正费用 = ?"), {id}))
                return DBCtrl::failure();
            // A charge can have several corrections; the highest number among them is the row just
            // inserted.
            made = Rs.field(0).toInt();
            if (!AuditLog::added(AuditLog::Record::Charge, Value::integer(made)))
                return DBCtrl::failure();
            // Comes after the insert so that the account is refreshed with the correction
            // included.
            return FeeStore::refreshAccounts({residence});
        });
    if (!outcome)
        return outcome;
    return made;
}

} // namespace Fees
