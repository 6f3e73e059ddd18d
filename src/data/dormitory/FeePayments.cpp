// Payments with their receipts, refunds, and the reversal of either.

#include "data/dormitory/Fees.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/FeeStore.h"
#include "data/store/DBCtrl.h"

namespace Fees {

namespace {

using DBCtrl::Rs;
using Kind = Outcome::Kind;

// These three texts are stored in 类别. receipt() selects by paymentKind and reverse() tests for
// reversalKind, and entryKind in FeeReads compares with its own copies of 退费 and 冲正, so a changed
// text must change there and in the stored rows too.
const QString paymentKind = QStringLiteral("缴费");
const QString refundKind = QStringLiteral("退费");
const QString reversalKind = QStringLiteral("冲正");

Outcome invalid(const QString &text)
{
    return Outcome::of(Kind::Invalid, text);
}

// What is wrong with an amount and a day as given; the day, today when none was given.
Outcome checkEntry(const Payment &payment, QDate *day)
{
    // Amounts arrive unsigned: refund() negates the amount itself, so a negative one let through
    // here would turn a payment into a refund and a refund into a payment.
    if (payment.amount.inFen() <= 0)
        return invalid(QStringLiteral("金额必须大于零。"));
    // The limit is inclusive: exactly largestFen passes, one fen more is refused.
    if (payment.amount.inFen() > Money::largestFen)
        return invalid(
            QStringLiteral("金额不能超过 %1。").arg(Money::fen(Money::largestFen).shown()));
    *day = payment.date.isValid() ? payment.date : FeeStore::today();
    // A missing date has just become today and passes. The day is checked after that replacement,
    // so both cases share one rule.
    if (*day > FeeStore::today())
        return invalid(QStringLiteral("日期不能晚于今天。"));
    return Outcome::done();
}

// The residence an entry goes to, and its student's number and name.
struct Target
{
    // The 记录编号 of the stay that began the residence. Later stays carry it in 住宿编号: stay 40 with a
    // Null there is residence 40, and stay 55 with 40 there belongs to it.
    qint64 residence = 0;
    qint16 student = 0;
    QString name;
};

// Resolves a payment to its residence, and runs inside onAccount's transaction but before the
// account row is held. Nothing read here may therefore decide about money; that belongs in the
// second step.
Fallible<Target> targetOf(const Payment &payment)
{
    Target target;
    // A given account wins over the student number, which is then not looked at. This is how money
    // reaches an older residence of someone who now lives in another.
    if (payment.account > 0) {
        const Fallible<bool> known = FeeStore::residenceKnown(payment.account);
        if (!known)
            return known.outcome;
        if (!*known)
            return Outcome::of(Kind::Gone, QStringLiteral("这个住宿费账户不存在。"));
        target.residence = payment.account;
    } else {
        const Fallible<qint64> residence = FeeStore::residenceOf(payment.student);
        if (!residence)
            return residence.outcome;
        // residenceOf reports "no open stay and no account" as 0 rather than as a failure, so it
        // needs its own test here.
        if (*residence == 0)
            return Outcome::of(
                Kind::Gone,
                QStringLiteral("学号为[%1]的学生不在住,也没有住宿费账户。").arg(payment.student));
        target.residence = *residence;
    }
    // The student as the residence's latest stay names them.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号, 姓名 from 住宿记录 where 记录编号 = ? or "
                                           "住宿编号 = ? order by 记录编号 desc limit 1"),
                            {Value::integer(target.residence), Value::integer(target.residence)}))
        return DBCtrl::failure();
    target.student = qint16(Rs.field(0).toInt());
    target.name = Rs.field(1).toString();
    return target;
}

// The next receipt number, taken: the counter's row is written first, which holds every other
// desk's payment until this one's transaction ends.
Fallible<qint64> nextReceipt()
{
    // The first run inserts 1, raises it to 2 and returns 2 - 1 = 1; with 7 stored, the row
    // becomes 8 and 7 is returned. The counter is an ordinary row changed in the payment's
    // transaction, so a rollback puts the number back as well.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("insert into 收据号 (键, 下一号) values (1, 1) on "
                                           "conflict (键) do nothing")) ||
        !DBCtrl::ExecuteSQL(QStringLiteral("update 收据号 set 下一号 = 下一号 + 1 where 键 = 1")) ||
        !DBCtrl::ExecuteSQL(QStringLiteral("select 下一号 - 1 from 收据号 where 键 = 1")))
        return DBCtrl::failure();
    return Rs.field(0).toInt();
}

// Writes an entry and its line in the log, and counts it in its account; its id into *id.
Outcome writeEntry(qint64 *id, const QString &kind, const Target &target, Money amount,
                   const QDate &day, const Value &how, const Value &receipt, const Value &reverses,
                   const QString &note)
{
    // The new id is read back as the residence's largest 收支编号. That is this entry because
    // onAccount holds the account row, so another desk going through onAccount cannot add one in
    // between. Amounts are signed, payments positive and refunds negative, so that a plain sum
    // gives what was paid. A blank note is stored as Null, which the account's list leaves out.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("insert into 住宿费收支 (类别, 住宿编号, 学号, 姓名, 金额, 日期, 方式, "
                           "收据号, 冲正收支, 说明, 登记人, 登记时间) values (?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?)"),
            {kind, Value::integer(target.residence), target.student, target.name,
             Value::integer(amount.inFen()), isoDateText(day), how, receipt, reverses,
             isBlank(note) ? Value() : Value(note), Session::user(), FeeStore::now()}) ||
        !DBCtrl::ExecuteSQL(
            QStringLiteral("select max(收支编号) from 住宿费收支 where 住宿编号 = ?"),
            {Value::integer(target.residence)}))
        return DBCtrl::failure();
    *id = Rs.field(0).toInt();
    // The log line names the entry by its id, so it can only follow the insert and the read of the
    // id.
    if (!AuditLog::added(AuditLog::Record::Payment, Value::integer(*id)))
        return DBCtrl::failure();
    // Comes last because it sums 住宿费收支 afresh and has to find the new row there.
    return FeeStore::refreshAccounts({target.residence});
}

} // namespace

// The text is what goes into 方式, and howNamed turns it back, so the texts must stay distinct. Cash
// leaves the switch for the final return, which also serves a value outside the enumeration.
QString text(How how)
{
    switch (how) {
    case How::Transfer:
        return QStringLiteral("转账");
    case How::Mobile:
        return QStringLiteral("微信/支付宝");
    case How::Other:
        return QStringLiteral("其他");
    case How::Cash:
        break;
    }
    return QStringLiteral("现金");
}

// howNamed searches this list, so a new How has to be added here as well as in text() to be found
// by name.
const QList<How> &everyHow()
{
    static const QList<How> all{How::Cash, How::Transfer, How::Mobile, How::Other};
    return all;
}

// Blanks around the given name are ignored, so " 转账 " finds Transfer. An empty or unknown name
// gives nullopt, not Cash.
std::optional<How> howNamed(const QString &name)
{
    for (const How how : everyHow()) {
        if (text(how) == trimSpaces(name))
            return how;
    }
    return std::nullopt;
}

// The width is a minimum: with a width of 6, number 42 would read 000042, while a number with more
// digits is shown whole and not cut.
QString receiptText(qint64 number)
{
    return QStringLiteral("%1").arg(number, receiptDigits, 10, QLatin1Char('0'));
}

// Checks the entry first, since that needs no database, then finds the target, takes a number and
// writes the entry in one transaction. The receipt is read back after that, from the stored row,
// so it shows what a later reprint would.
Fallible<Receipt> pay(const Payment &payment)
{
    qint64 entry = 0;
    QDate day;
    if (const Outcome valid = checkEntry(payment, &day); !valid)
        return valid;
    Target target;
    const Outcome outcome = FeeStore::onAccount(
        [&]() -> Fallible<qint64> {
            const Fallible<Target> found = targetOf(payment);
            if (!found)
                return found.outcome;
            // Kept outside the lambda because onAccount hands the second step just the residence
            // number, while writeEntry also needs the student's number and name.
            target = *found;
            return target.residence;
        },
        [&](qint64) {
            // Taken after the account row is held, so payments take the two rows in the same order
            // and do not block each other crosswise. It also keeps the shared counter held for
            // less time.
            const Fallible<qint64> number = nextReceipt();
            if (!number)
                return number.outcome;
            return writeEntry(&entry, paymentKind, target, payment.amount, day, text(payment.how),
                              Value::integer(*number), Value(), payment.note);
        });
    if (!outcome)
        return outcome;
    const Fallible<std::optional<Receipt>> made = receipt(entry);
    if (!made)
        return made.outcome;
    // The first star opens the Fallible and the second the optional; receipt() looks for this id
    // with paymentKind, which is what writeEntry has just stored.
    return **made;
}

// Gives back the entry's id and not a receipt, as refunds take no receipt number. The right is
// checked before the input, so a user without it learns nothing about the entry.
Fallible<qint64> refund(const Payment &payment)
{
    qint64 entry = 0;
    QDate day;
    Target target;
    const Outcome outcome = FeeStore::onAccount(
        [&]() -> Fallible<qint64> {
            if (const Outcome allowed = Rights::check(Rights::Right::RefundFees); !allowed)
                return allowed;
            if (const Outcome valid = checkEntry(payment, &day); !valid)
                return valid;
            const Fallible<Target> found = targetOf(payment);
            if (!found)
                return found.outcome;
            target = *found;
            return target.residence;
        },
        [&](qint64 residence) {
            // What the account paid more than it was charged, as its entries say now.
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral("select (select coalesce(sum(金额), 0) from 住宿费收支 where "
                                   "住宿编号 = ?) - (select coalesce(sum(金额), 0) from 住宿费用 "
                                   "where 住宿编号 = ?)"),
                    {Value::integer(residence), Value::integer(residence)}))
                return DBCtrl::failure();
            // Paid less charged: with 150000 fen paid and 120000 charged, 30000 is ahead, so a
            // refund of 30000 passes and one of 40000 is refused. At zero or below, any refund
            // fails, its amount being positive, and the second message is chosen. The sums are
            // read with the account held, so two desks cannot both pay out the same surplus.
            const Money ahead = Money::fen(Rs.field(0).toInt());
            if (payment.amount > ahead)
                return invalid(
                    ahead.inFen() > 0
                        ? QStringLiteral("退费 %1 超过了多缴的 %2。")
                              .arg(payment.amount.shown(), ahead.shown())
                        : QStringLiteral("这个账户没有多缴的住宿费可退(已缴 - 应缴 = %1)。")
                              .arg(ahead.shown()));
            return writeEntry(&entry, refundKind, target, -payment.amount, day, text(payment.how),
                              Value(), Value(), payment.note);
        });
    if (!outcome)
        return outcome;
    return entry;
}

// Leaves the original entry as it is and adds one of the opposite amount that points to it through
// 冲正收支. Both stay in the history and their sum is zero.
Fallible<qint64> reverse(qint64 entry, const QString &reason)
{
    qint64 made = 0;
    const Value id = Value::integer(entry);
    const Outcome outcome = FeeStore::onAccount(
        [&]() -> Fallible<qint64> {
            if (const Outcome allowed = Rights::check(Rights::Right::CorrectFees); !allowed)
                return allowed;
            if (isBlank(reason))
                return invalid(QStringLiteral("请写明冲正的原因。"));
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral("select 住宿编号 from 住宿费收支 where 收支编号 = ?"), {id}))
                return DBCtrl::failure();
            if (Rs.recordCount() == 0)
                return Outcome::of(Kind::Gone, QStringLiteral("这笔收支已经不在了。"));
            // This first read serves to learn which account to hold. Whether the entry may be
            // reversed is decided in the next step.
            return Rs.field(0).toInt();
        },
        [&](qint64) {
            // Read again once the account is held: another desk may have reversed it meanwhile.
            if (!DBCtrl::ExecuteSQL(
                    QStringLiteral("select e.类别, e.住宿编号, e.学号, e.姓名, "
                                   "e.金额, e.方式, (select count(*) from 住宿费收支 "
                                   "r where r.冲正收支 = e.收支编号) from 住宿费收支 "
                                   "e where e.收支编号 = ?"),
                    {id}))
                return DBCtrl::failure();
            // Refusing this keeps the links one level deep: a reversal points to a payment or a
            // refund, not to another reversal.
            if (Rs.field(0).toString() == reversalKind)
                return Outcome::of(Kind::Refused, QStringLiteral("这是一笔冲正,不能再冲正。"));
            if (Rs.field(6).toInt() > 0)
                return Outcome::of(
                    Kind::Refused,
                    QStringLiteral("这笔%1已经冲正过了。").arg(Rs.field(0).toString()));
            // Taken from the entry and not through targetOf, so the reversal carries the same
            // number and name as the entry it undoes, even if the latest stay now says otherwise.
            const Target target{Rs.field(1).toInt(), qint16(Rs.field(2).toInt()),
                                Rs.field(3).toString()};
            const Money amount = Money::fen(Rs.field(4).toInt());
            const Value how = Rs.field(5);
            // Dated today, not on the original's day. The sign flips either way: a payment of
            // 50000 gets -50000, a refund of -30000 gets 30000. It has no receipt number, and the
            // reason becomes its note.
            return writeEntry(&made, reversalKind, target, -amount, FeeStore::today(), how, Value(),
                              id, reason);
        });
    if (!outcome)
        return outcome;
    return made;
}

Fallible<std::optional<Receipt>> receipt(qint64 entry)
{
    // owedAfter is what was charged up to the entry's time less what was paid up to and including
    // it: 120000 charged, 50000 paid before and 40000 now leave 30000. Later charges and payments
    // do not alter it; a negative result means paid ahead. The name is the entry's own, while
    // class and room come from the account as it stands now, and the left join keeps the receipt
    // if there is no account row.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select e.收支编号, e.收据号, e.住宿编号, e.学号, e.姓名, a.班级, a.房间编号, "
                "a.房间标识, e.金额, e.日期, e.方式, e.说明, e.登记人, e.登记时间, (select "
                "coalesce(sum(c.金额), 0) from 住宿费用 c where c.住宿编号 = e.住宿编号 and "
                "c.登记时间 <= e.登记时间) - (select coalesce(sum(p.金额), 0) from 住宿费收支 p "
                "where p.住宿编号 = e.住宿编号 and p.收支编号 <= e.收支编号), (select count(*) "
                "from 住宿费收支 r where r.冲正收支 = e.收支编号) from 住宿费收支 e left join "
                "住宿费账户 a on a.住宿编号 = e.住宿编号 where e.收支编号 = ? and e.类别 = ?"),
            {Value::integer(entry), paymentKind}))
        return DBCtrl::failure();
    // An unknown id and an entry that is a refund or a reversal both end here, as an empty result
    // and not as a failure.
    if (Rs.recordCount() == 0)
        return std::optional<Receipt>();
    Receipt r;
    r.entry = Rs.field(0).toInt();
    r.number = Rs.field(1).toInt();
    r.numberText = receiptText(r.number);
    r.account = Rs.field(2).toInt();
    r.student = qint16(Rs.field(3).toInt());
    r.name = Rs.field(4).toString();
    r.className = Rs.field(5).toString();
    r.roomNo = qint16(Rs.field(6).toInt());
    r.room = RoomId(Rs.field(7).toInt());
    r.amount = Money::fen(Rs.field(8).toInt());
    r.date = QDate::fromString(Rs.field(9).toString(), Qt::ISODate);
    r.how = Rs.field(10).toString();
    r.note = Rs.field(11).toString();
    r.recorder = Rs.field(12).toString();
    r.recorded = FeeStore::localTime(Rs.field(13));
    r.owedAfter = Money::fen(Rs.field(14).toInt());
    r.reversed = Rs.field(15).toInt() > 0;
    return std::optional(r);
}

} // namespace Fees
