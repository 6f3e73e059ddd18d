// What the lists, the editor, the stays and the report read of the fees.

#include "data/dormitory/Fees.h"

#include "data/base/Text.h"
#include "data/dormitory/FeeStore.h"
#include "data/store/DBCtrl.h"

#include <QMap>
#include <QSet>

#include <algorithm>

namespace Fees {

namespace {

using DBCtrl::Rs;

// Any text other than these two counts as a payment, so a new kind of entry needs its own case
// here.
AccountLine::Kind entryKind(const QString &stored)
{
    if (stored == QLatin1String("退费"))
        return AccountLine::Kind::Refund;
    if (stored == QLatin1String("冲正"))
        return AccountLine::Kind::Reversal;
    return AccountLine::Kind::Payment;
}

} // namespace

// Corrections of charges and reversals of entries share one text on purpose of display, so the
// text cannot be turned back into a kind.
QString kindText(AccountLine::Kind kind)
{
    switch (kind) {
    case AccountLine::Kind::ChargeCorrection:
    case AccountLine::Kind::Reversal:
        return QStringLiteral("冲正");
    case AccountLine::Kind::Payment:
        return QStringLiteral("缴费");
    case AccountLine::Kind::Refund:
        return QStringLiteral("退费");
    case AccountLine::Kind::Charge:
        break;
    }
    return QStringLiteral("费用");
}

// Builds the account from three reads: its row, its charges and its entries. Rs holds the latest
// result alone, so the fields of one read are copied out before the next statement runs. An
// unknown residence gives an empty result, not a failure.
Fallible<std::optional<Account>> account(qint64 residence)
{
    const Value id = Value::integer(residence);
    // The last column counts the balance row that names both this student and this account, with
    // the student still in 学生信息. For someone who moved on to another residence it is 0 here, so
    // the old account does not show as lived in.
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select a.学号, a.姓名, a.班级, a.房间编号, a.房间标识, "
                                           "a.应缴, a.已缴, a.起欠日期, (select count(*) from "
                                           "住宿费余额 b join 学生信息 s on s.学号 = b.学号 "
                                           "where b.学号 = a.学号 and b.住宿编号 = a.住宿编号) "
                                           "from 住宿费账户 a where a.住宿编号 = ?"),
                            {id}))
        return DBCtrl::failure();
    if (Rs.recordCount() == 0)
        return std::optional<Account>();
    Account a;
    a.id = residence;
    a.student = qint16(Rs.field(0).toInt());
    a.name = Rs.field(1).toString();
    a.className = Rs.field(2).toString();
    a.roomNo = qint16(Rs.field(3).toInt());
    a.room = RoomId(Rs.field(4).toInt());
    a.balance = {Money::fen(Rs.field(5).toInt()), Money::fen(Rs.field(6).toInt())};
    a.owingSince = FeeStore::dayOf(Rs.field(7));
    a.living = Rs.field(8).toInt() > 0;
    // The charges and the entries, each in the order recorded, charges of a day before its
    // entries.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select c.费用编号, c.类别, c.起始日期, t.学期名称, c.类型名称, "
                "c.房间编号, c.计费, c.金额, c.冲正费用, c.说明, c.登记人, c.登记时间, "
                "(select count(*) from 住宿费用 k where k.冲正费用 = c.费用编号) from "
                "住宿费用 c left join 学期 t on t.学期编号 = c.学期编号 where c.住宿编号 "
                "= ? order by c.费用编号"),
            {id}))
        return DBCtrl::failure();
    QList<AccountLine> charges;
    for (int row = 0; row < Rs.recordCount(); ++row) {
        AccountLine line;
        // The kind settles the text below: a charge is described by its type, room and 计费, a
        // correction by its note.
        line.kind = Rs.value(row, 1).toString() == QLatin1String("冲正")
                        ? AccountLine::Kind::ChargeCorrection
                        : AccountLine::Kind::Charge;
        line.id = Rs.value(row, 0).toInt();
        line.date = FeeStore::dayOf(Rs.value(row, 2));
        line.termName = Rs.value(row, 3).toString();
        line.text = line.kind == AccountLine::Kind::Charge
                        ? QStringLiteral("%1 %2 %3")
                              .arg(Rs.value(row, 4).toString(), Rs.value(row, 5).toString(),
                                   Rs.value(row, 6).toString())
                        : Rs.value(row, 9).toString();
        line.amount = Money::fen(Rs.value(row, 7).toInt());
        line.corrects = Rs.value(row, 8).toInt();
        line.recorder = Rs.value(row, 10).toString();
        line.recorded = FeeStore::localTime(Rs.value(row, 11));
        // A charge is reversed when another row of the table names it in 冲正费用; the charge's own
        // row is not marked.
        line.reversed = Rs.value(row, 12).toInt() > 0;
        charges.append(line);
    }
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select e.收支编号, e.类别, e.日期, e.方式, e.收据号, e.说明, e.金额, "
                           "e.冲正收支, e.登记人, e.登记时间, (select count(*) from 住宿费收支 r "
                           "where r.冲正收支 = e.收支编号) from 住宿费收支 e where e.住宿编号 = ? "
                           "order by e.收支编号"),
            {id}))
        return DBCtrl::failure();
    QList<AccountLine> entries;
    for (int row = 0; row < Rs.recordCount(); ++row) {
        AccountLine line;
        line.kind = entryKind(Rs.value(row, 1).toString());
        line.id = Rs.value(row, 0).toInt();
        line.date = FeeStore::dayOf(Rs.value(row, 2));
        QStringList parts;
        // Null parts are left out before joining, so no double blanks appear. A payment reads as
        // way, receipt and note; a refund, which has no receipt number, as way and note.
        if (!Rs.value(row, 3).isNull())
            parts.append(Rs.value(row, 3).toString());
        if (!Rs.value(row, 4).isNull())
            parts.append(QStringLiteral("收据 ") + receiptText(Rs.value(row, 4).toInt()));
        if (!Rs.value(row, 5).isNull())
            parts.append(Rs.value(row, 5).toString());
        line.text = parts.join(QLatin1Char(' '));
        line.amount = Money::fen(Rs.value(row, 6).toInt());
        line.corrects = Rs.value(row, 7).toInt();
        line.recorder = Rs.value(row, 8).toString();
        line.recorded = FeeStore::localTime(Rs.value(row, 9));
        line.reversed = Rs.value(row, 10).toInt() > 0;
        entries.append(line);
    }
    a.lines = charges + entries;
    // The order goes by the time recorded, not by the line's date: a payment recorded at 08:00
    // stands before a charge recorded at 09:00. Times are stored to the second, and on a tie the
    // stable sort keeps the order of the joined list, charges first and then by id. A plain sort
    // could shuffle lines written together.
    std::stable_sort(
        a.lines.begin(), a.lines.end(),
        [](const AccountLine &x, const AccountLine &y) { return x.recorded < y.recorded; });
    return std::optional(a);
}

// Follows residenceOf, so an open stay's residence is preferred to older accounts. No residence at
// all, reported there as 0, becomes an empty result.
Fallible<std::optional<Account>> accountOfStudent(qint16 student)
{
    const Fallible<qint64> residence = FeeStore::residenceOf(student);
    if (!residence)
        return residence.outcome;
    if (*residence == 0)
        return std::optional<Account>();
    return account(*residence);
}

// The result is keyed by stay, not by residence. A stay whose residence has no account is missing
// from it, so a caller has to tell "absent" from a balance of zero.
Fallible<QHash<qint64, Balance>> balancesOfStays(const QList<qint64> &stays)
{
    QHash<qint64, Balance> found;
    // Bounds the length of the id list in one statement: 1200 stays are read as 500, 500 and 200.
    // With no stays the loop does not run, which also avoids an empty "in ()".
    constexpr qsizetype perStatement = 500;
    for (qsizetype first = 0; first < stays.size(); first += perStatement) {
        // The coalesce leads from a stay to its residence, so several stays of one residence get
        // the same balance: stays 40 and 55 of residence 40 both show account 40.
        if (!DBCtrl::ExecuteSQL(QStringLiteral("select o.记录编号, a.应缴, a.已缴 from 住宿记录 o "
                                               "join 住宿费账户 a on a.住宿编号 = "
                                               "coalesce(o.住宿编号, o.记录编号) where o.记录编号 "
                                               "in (%1)")
                                    .arg(FeeStore::joined(stays.mid(first, perStatement)))))
            return DBCtrl::failure();
        for (int row = 0; row < Rs.recordCount(); ++row)
            found.insert(Rs.value(row, 0).toInt(), {Money::fen(Rs.value(row, 1).toInt()),
                                                    Money::fen(Rs.value(row, 2).toInt())});
    }
    return found;
}

Fallible<bool> anyAccounts()
{
    // The inner limit lets the database stop at the first account, and the outer count yields a
    // row even when there is none, so field(0) can be read without a check.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral("select count(*) from (select 1 from 住宿费账户 limit 1) a")))
        return DBCtrl::failure();
    return Rs.field(0).toInt() > 0;
}

// 住宿费余额 holds one row for a student number, kept by refreshAccounts, so this needs no sums over
// charges and entries. Students without a row are missing from the result; a positive amount is
// owed, a negative one paid ahead.
Fallible<QHash<qint16, Money>> balancesOfLiving()
{
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select 学号, 余额 from 住宿费余额")))
        return DBCtrl::failure();
    QHash<qint16, Money> found;
    found.reserve(Rs.recordCount());
    for (int row = 0; row < Rs.recordCount(); ++row)
        found.insert(qint16(Rs.value(row, 0).toInt()), Money::fen(Rs.value(row, 1).toInt()));
    return found;
}

// Reads the cells by the owing column constants, which must follow the order of the select list in
// owing(). A column added or moved there has to move here too.
Owing Owing::read(const Recordset &rows, int row)
{
    Owing o;
    o.account = cellOf(rows, row, owingAccountColumn).toInt();
    o.student = qint16(cellOf(rows, row, owingStudentColumn).toInt());
    o.name = cellOf(rows, row, owingNameColumn).toString();
    o.className = cellOf(rows, row, owingClassColumn).toString();
    o.roomNo = qint16(cellOf(rows, row, owingRoomNoColumn).toInt());
    o.room = RoomId(cellOf(rows, row, owingRoomColumn).toInt());
    o.building = cellOf(rows, row, owingBuildingColumn).toString();
    o.living = cellOf(rows, row, owingLivingColumn).toBool();
    o.charged = Money::fen(cellOf(rows, row, owingChargedColumn).toInt());
    o.paid = Money::fen(cellOf(rows, row, owingPaidColumn).toInt());
    o.since = FeeStore::dayOf(cellOf(rows, row, owingSinceColumn));
    return o;
}

// Puts the statement together piece by piece: the base select, then one condition for each filter
// that is set. Parameters are appended in the order their question marks appear in the text, so a
// new condition must add its text and its value at the same point.
Fallible<Rows<Owing>> owing(const OwingFilter &filter)
{
    // A living student as the student's row says now; one who left as last charged. Whether
    // the account is the living student's: the balance kept for the number is this account's.
    // (A student's name and room number are never Null: for them the shorter coalesce, which
    // reads a tenth faster over 30,000 accounts.)
    const auto now = [](const QString &column) {
        // Class and room identity can be Null for a living student, and that Null has to show.
        // With coalesce, a student whose class was cleared would be listed under the class the
        // account last recorded; the case falls back to the account only when there is no student
        // row.
        return column == QStringLiteral("姓名") || column == QStringLiteral("房间编号")
                   ? QStringLiteral("coalesce(s.%1, a.%1)").arg(column)
                   : QStringLiteral("case when s.学号 is null then a.%1 else s.%1 end").arg(column);
    };
    // Each room's building, looked up only where rooms are in buildings (and by the filter's).
    if (!DBCtrl::ExecuteSQL(QStringLiteral("select exists (select 1 from 楼栋)")))
        return DBCtrl::failure();
    // The typed Null keeps the column in its place when there are no buildings. A building filter
    // still gets the real lookup, since the same expression is compared with it below.
    const QString building = Rs.value(0, 0).toInt() != 0 || !filter.building.isEmpty()
                                 ? FeeStore::buildingOf(now(QStringLiteral("房间标识")))
                                 : QStringLiteral("cast(null as text)");
    QString sql =
        QStringLiteral("select a.住宿编号, a.学号, %1 as 姓名, %2 as 班级, %3 as 房间编号, %4 as "
                       "房间标识, %5 as 楼栋, s.学号 is not null as 在住, a.应缴, a.已缴, "
                       "a.起欠日期, a.应缴 - a.已缴 as 欠费 from 住宿费账户 a left join 住宿费余额 "
                       "b on b.学号 = a.学号 and "
                       "b.住宿编号 = a.住宿编号 left join 学生信息 s on s.学号 = b.学号 where "
                       "(a.应缴 - a.已缴 >= ? or ?)")
            .arg(now(QStringLiteral("姓名")), now(QStringLiteral("班级")),
                 now(QStringLiteral("房间编号")), now(QStringLiteral("房间标识")), building);
    // Without a limit the pair is 0 and true, so the "or ?" lets all accounts through, those paid
    // ahead included. With a limit of 100 fen it is 100 and false, and an account owing 99 drops
    // out.
    QList<Value> params{Value::integer(filter.atLeast ? filter.atLeast->inFen() : 0),
                        Value(!filter.atLeast)};
    // Compares the very expression that is shown, so the filter and the listed class agree for
    // living students and for those who left.
    if (!filter.className.isEmpty()) {
        sql += QStringLiteral(" and %1 = ?").arg(now(QStringLiteral("班级")));
        params.append(filter.className);
    }
    if (!filter.building.isEmpty()) {
        sql += QStringLiteral(" and %1 = ?").arg(building);
        params.append(filter.building);
    }
    // The student row is joined through the balance row, so it is Null for an older account of a
    // student who lives here again under another residence.
    if (filter.livingOnly)
        sql += QStringLiteral(" and s.学号 is not null");
    // By 学号 as the student list, its accounts as they began: the list's own grouping (by
    // building, by class) is the window's, which sorts a snapshot of 30,000 rows at once
    // where a database would take three times the read to.
    if (!DBCtrl::ExecuteSQL(sql + QStringLiteral(" order by a.住宿编号"), params))
        return DBCtrl::failure();
    return Rows<Owing>(Rs);
}

// Shares what each account paid among its terms, earliest first, and reports the part that falls
// on the asked term by building and type and by account. The other terms have to be read as well,
// because they may use up the money before this one. A term that no longer exists is reported as
// Gone.
Fallible<TermTotals> totals(qint64 termId)
{
    const Fallible<std::optional<Term>> term = termWithId(termId);
    if (!term)
        return term.outcome;
    if (!*term)
        return Outcome::of(Outcome::Kind::Gone, QStringLiteral("这个学期已经不在了。"));
    TermTotals result;
    result.term = **term;
    // Every term's charges of the accounts charged in this one, by term, building and type,
    // each account's earliest term first, with what the account paid.
    if (!DBCtrl::ExecuteSQL(
            QStringLiteral(
                "select c.住宿编号, min(t.开始日期) as 开始, c.学期编号, %1 as 楼栋, c.类型编号, "
                "max(c.类型名称), cast(sum(c.金额) as bigint), a.已缴, a.学号, a.姓名, a.班级, "
                "a.房间编号, %2 as 账户楼栋 from 住宿费用 c join 学期 t on t.学期编号 = c.学期编号 "
                "join 住宿费账户 a on a.住宿编号 = c.住宿编号 where c.住宿编号 in (select 住宿编号 "
                "from 住宿费用 where 学期编号 = ?) group by c.住宿编号, c.学期编号, 楼栋, "
                "c.类型编号, a.已缴, a.学号, a.姓名, a.班级, a.房间编号, 账户楼栋 order by "
                "c.住宿编号, 开始, c.学期编号, 楼栋, c.类型编号")
                .arg(FeeStore::buildingOf(QStringLiteral("c.房间标识")),
                     FeeStore::buildingOf(QStringLiteral("a.房间标识"))),
            {Value::integer(termId)}))
        return DBCtrl::failure();
    // One line of the result: a building and a type. The order of the keys is also the order of
    // the lines, as the QMap is walked from its start at the end.
    struct Key
    {
        QString building;
        qint16 type;
        bool operator<(const Key &o) const
        {
            return building != o.building ? building < o.building : type < o.type;
        }
    };
    QMap<Key, TermTotals::Line> lines;
    // The accounts behind each line, as sets: one account can come up several times under a key
    // and must count once.
    QMap<Key, QSet<qint64>> accountsOf;
    const int rows = Rs.recordCount();
    // Walks runs of rows, first by account and then by term, and so depends on the statement's
    // order by. If an account's rows were split, its payments would be credited again from the
    // full amount.
    for (int row = 0; row < rows;) {
        // One account's rows: what it paid goes to its terms in order, and within a term to
        // its charges in proportion.
        const qint64 account = Rs.value(row, 0).toInt();
        // What the account paid is repeated in each of its rows, so it is taken from the first and
        // not summed.
        qint64 credit = Rs.value(row, 7).toInt();
        int end = row;
        while (end < rows && Rs.value(end, 0).toInt() == account)
            ++end;
        for (int t = row; t < end;) {
            const qint64 termOfRow = Rs.value(t, 2).toInt();
            int termEnd = t;
            qint64 termCharged = 0, positive = 0;
            while (termEnd < end && Rs.value(termEnd, 2).toInt() == termOfRow) {
                const qint64 amount = Rs.value(termEnd, 6).toInt();
                termCharged += amount;
                // Negative amounts, as corrections bring, count in the term's net charge but not
                // in the base for sharing out what was paid.
                positive += std::max<qint64>(amount, 0);
                ++termEnd;
            }
            // With 100000 paid, an earlier term of 80000 is covered whole, and 20000 is left
            // towards this term's 60000. A term whose corrections outweigh its charges takes
            // nothing; the inner max also keeps the upper bound from falling below the lower,
            // which std::clamp requires. Money beyond all terms goes to none, so paid does not
            // exceed charged here.
            const qint64 covered = std::clamp<qint64>(credit, 0, std::max<qint64>(termCharged, 0));
            credit -= covered;
            // Other terms have done their part by reducing the credit; they add nothing to the
            // result.
            if (termOfRow == termId) {
                TermTotals::Account owes;
                owes.id = account;
                owes.student = qint16(Rs.value(t, 8).toInt());
                owes.name = Rs.value(t, 9).toString();
                owes.className = Rs.value(t, 10).toString();
                owes.roomNo = qint16(Rs.value(t, 11).toInt());
                owes.building = Rs.value(t, 12).toString();
                owes.charged = Money::fen(termCharged);
                owes.paid = Money::fen(covered);
                result.accounts.append(owes);
                qint64 running = 0;
                Money before;
                for (int i = t; i < termEnd; ++i) {
                    const qint64 amount = Rs.value(i, 6).toInt();
                    running += std::max<qint64>(amount, 0);
                    // Takes shares of the running sum and books the difference from the previous
                    // one, so rounding cannot make the parts miss the covered amount. Charges of
                    // 300 and 100 with 200 covered give 150, then 200, hence 150 and 50. A
                    // negative charge does not move the running sum and gets no share. The max
                    // avoids dividing by zero when no charge is positive.
                    const Money upTo =
                        Money::fen(covered).share(running, std::max<qint64>(positive, 1));
                    const Key key{Rs.value(i, 3).toString(), qint16(Rs.value(i, 4).toInt())};
                    TermTotals::Line &line = lines[key];
                    line.building = key.building;
                    line.type = key.type;
                    line.typeName = Rs.value(i, 5).toString();
                    line.charged += Money::fen(amount);
                    line.paid += upTo - before;
                    before = upTo;
                    accountsOf[key].insert(account);
                }
            }
            t = termEnd;
        }
        row = end;
    }
    // An account charged in two buildings or for two types counts in both lines but once in the
    // total, so the total can be smaller than the sum of the lines' counts.
    QSet<qint64> everyAccount;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        it->accounts = int(accountsOf.value(it.key()).size());
        everyAccount.unite(accountsOf.value(it.key()));
        result.total.charged += it->charged;
        result.total.paid += it->paid;
        result.lines.append(*it);
    }
    result.total.accounts = int(everyAccount.size());
    result.total.typeName = QStringLiteral("合计");
    // One student can have several accounts, so the account id decides last. Without it std::sort
    // could order such accounts either way.
    std::sort(result.accounts.begin(), result.accounts.end(),
              [](const TermTotals::Account &a, const TermTotals::Account &b) {
                  if (a.building != b.building)
                      return a.building < b.building;
                  if (a.className != b.className)
                      return a.className < b.className;
                  return a.student != b.student ? a.student < b.student : a.id < b.id;
              });
    return result;
}

} // namespace Fees
