// Accommodation fees on both engines: terms and prices, a term's charges from its stays,
// payments with their receipts, refunds and corrections, who may do what, and what the lists
// read of it.

#include "support/AsClerk.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"
#include "support/ToolRun.h"

#include "data/base/Clock.h"
#include "data/base/Session.h"
#include "data/dormitory/Fees.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/Students.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

using namespace Fees;

namespace {

// Takes accommodation fees through their whole course on a database of each engine. A test sets up
// a term with prices, moves students through DBCtrl, plans and makes the charges, then records
// payments, refunds and corrections on the accounts. Results are read both from what the calls
// return and by plain SQL, so stored rows and log entries are checked as well. Dates come from a
// clock set for a scope, and a clerk's rights likewise last for a scope, so the order and nesting
// of the blocks decide on which day and as whom a call runs.
class FeeAccounts : public EngineTest
{
};

// With termEnd counted in, the term has 122 days, the divisor in the amounts charged by days.
const QDate termStart(2026, 9, 1);
const QDate termEnd(2026, 12, 31);
const QString termName = QStringLiteral("2026-2027学年第一学期");

// The text must be an amount Money::parse accepts, since the result is taken without a check.
Money yuan(const char *text)
{
    return *Money::parse(QString::fromUtf8(text));
}

// The term and the fees of standardSeed()'s types: 四人间 ¥1,200, 六人间 ¥900, 单人间 ¥2,000.
qint64 termWithFees()
{
    // The id returned here is what prices, plans and totals are asked by. A price set for this
    // term also holds in later terms until one of them sets its own.
    const Fallible<qint64> term = addTerm(termName, termStart, termEnd);
    EXPECT_TRUE(term) << term.outcome.text.toStdString();
    EXPECT_TRUE(setPrice(1, *term, yuan("1200")));
    EXPECT_TRUE(setPrice(2, *term, yuan("900")));
    EXPECT_TRUE(setPrice(5, *term, yuan("2000")));
    return *term;
}

// A term's moves, each on its day: 4 moves into 102 on 10-01, 1 changes from 101 to 301 (a
// dearer type) on 10-16, 2 moves out on 11-01.
void termsMoves()
{
    {
        // The block ends this date before the next move sets its own.
        Clock::SetFor on(QDate(2026, 10, 1));
        ASSERT_TRUE(DBCtrl::AddStuInfo(4, QStringLiteral("赵六"), QStringLiteral("男"), roomNo(102),
                                       19, {}, QStringLiteral("计算机2301班"),
                                       QStringLiteral("2026/10/1")));
    }
    {
        Clock::SetFor on(QDate(2026, 10, 16));
        // A new room number is what makes this edit a move: the stay in 101 ends and one in 301
        // begins, on the clock's day.
        ASSERT_TRUE(DBCtrl::EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"),
                                        roomNo(301), 19, QStringLiteral("13800138000"),
                                        QStringLiteral("计算机2301班")));
    }
    {
        Clock::SetFor on(QDate(2026, 11, 1));
        // Moving out on 11-01 leaves 10-31 as the last day charged. The student goes from the
        // living, but what was charged stays owed.
        ASSERT_TRUE(DBCtrl::DelStuInfo(2));
    }
}

// A plan's lines as "学号 房间 类型 from..to basis amount".
QStringList shown(const ChargePlan &plan)
{
    // One line reads "1 101 四人间 2026-09-01..2026-10-15 45/122 天 442.62"; the amount has no
    // currency sign, and a reduction has a minus.
    QStringList lines;
    for (const ChargeLine &l : plan.lines)
        lines.append(QStringLiteral("%1 %2 %3 %4..%5 %6 %7")
                         .arg(l.student)
                         .arg(l.roomNo)
                         .arg(l.typeName, l.from.toString(Qt::ISODate), l.to.toString(Qt::ISODate),
                              l.basis, l.amount.plain()));
    return lines;
}

// Plans and charges in one go, with no move between the two that could make the plan out of date.
// Returns what was made, not what was planned.
ChargePlan charged(qint64 term)
{
    const Fallible<ChargePlan> plan = planCharges(term);
    EXPECT_TRUE(plan) << plan.outcome.text.toStdString();
    const Fallible<ChargePlan> made = chargeTerm(*plan);
    EXPECT_TRUE(made) << made.outcome.text.toStdString();
    return *made;
}

// Each living student's balance as the student list reads it: "学号:余额".
QStringList listedBalances()
{
    Students::Filter all;
    // Balances have to be asked for. Without an account a student reads "-", which is not the same
    // as an account that owes 0.00.
    all.withBalances = true;
    const Fallible<Rows<Students::Student>> students = Students::living(all);
    EXPECT_TRUE(students);
    QStringList texts;
    for (const Students::Student &s : students->toList())
        texts.append(QStringLiteral("%1:%2").arg(s.number).arg(s.balance ? s.balance->plain()
                                                                         : QStringLiteral("-")));
    return texts;
}

// Gives one line for each account that owes, also of students who have left, such as "2 李四 离开 101
// 600.00 2026-09-01"; the date is the day since when it is owed.
QStringList owingList(const OwingFilter &filter = {})
{
    const Fallible<Rows<Owing>> rows = owing(filter);
    EXPECT_TRUE(rows);
    QStringList texts;
    for (const Owing &o : rows->toList())
        texts.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(o.student)
                         .arg(o.name, o.living ? QStringLiteral("在住") : QStringLiteral("离开"))
                         .arg(o.roomNo)
                         .arg(o.owed().plain(), o.since.toString(Qt::ISODate)));
    return texts;
}

// Shows the residence of each stay as a distance from the lowest stay number, so the lists do not
// depend on where an engine starts counting. A stay without a 住宿编号 counts as the start of its own
// residence.
const QString residences = QStringLiteral("select 学号 || ':' || 房间编号 || ':' || "
                                          "(coalesce(住宿编号, 记录编号) - (select min(记录编号) "
                                          "from 住宿记录)) from 住宿记录 order by 记录编号");

} // namespace

RUN_ON_EACH_ENGINE(FeeAccounts);

// A move-in and the changes of room after it are one residence; a later student of the same
// number is another: as the program writes the stays, and as an upgrade links those there were.
TEST_P(FeeAccounts, AMoveInAndItsChangesOfRoomAreOneResidenceAlsoAfterAnUpgrade)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(DBCtrl::EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(102),
                                    19, {}, {}));
    // Going back to the first room adds a third stay instead of reopening the old one, still in
    // residence 0.
    ASSERT_TRUE(DBCtrl::EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(101),
                                    19, {}, {}));
    ASSERT_TRUE(DBCtrl::DelStuInfo(2));
    // The number 2 is given again after its holder left. This is the sixth stay, at distance 5,
    // and begins a residence of its own; the change to 101 below then belongs to 5 and not to the
    // former student's 1.
    ASSERT_TRUE(DBCtrl::AddStuInfo(2, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 18,
                                   {}, {}, QStringLiteral("2026/9/1")));
    ASSERT_TRUE(DBCtrl::EditStuInfo(2, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101),
                                    18, {}, {}));
    // 1, 2, 3 of the seed; 1 twice more; the new 2 and its change.
    const QStringList live{"1:101:0", "2:101:1", "3:201:2", "1:102:0",
                           "1:101:0", "2:102:5", "2:101:5"};
    EXPECT_EQ(db.rows(residences), live);

    DBCtrl::CloseConn();
    // Takes the database back to an earlier schema, so that the upgrade has to work out the links
    // from the stays. They must come out equal to those written move by move.
    db.backTo(Schema::roomIdentityVersion);
    const ToolRun upgrade = runTool({QStringLiteral("upgrade"), db.path()});
    ASSERT_EQ(upgrade.exitCode, 0) << upgrade.err.toStdString();
    EXPECT_EQ(db.rows(residences), live);
    // The check must also find nothing to report in the upgraded database.
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
}

TEST_P(FeeAccounts, ATermsStaysAreChargedByTheirDaysAndGeneratingAgainChargesOnlyWhatChanged)
{
    TestDatabase db(standardSeed());
    const qint64 term = termWithFees();
    termsMoves();
    // Holds to the end of the test; the later dates below are set in inner blocks. The moves are
    // past by now, and stays still open are charged up to the term's last day.
    Clock::SetFor on(QDate(2026, 11, 2));

    const Fallible<ChargePlan> plan = planCharges(term);
    ASSERT_TRUE(plan) << plan.outcome.text.toStdString();
    // Student 1 changes rooms on 10-16: 45 days at ¥1,200 make 442.62 and 77 days at ¥2,000 make
    // 1262.30. The day of the change belongs to the new room.
    const QStringList lines{
        "1 101 四人间 2026-09-01..2026-10-15 45/122 天 442.62",
        "1 301 单人间 2026-10-16..2026-12-31 77/122 天 1262.30",
        "2 101 四人间 2026-09-01..2026-10-31 61/122 天 600.00",
        "3 201 六人间 2026-09-01..2026-12-31 122/122 天 900.00",
        "4 102 四人间 2026-10-01..2026-12-31 92/122 天 904.92",
    };
    EXPECT_EQ(shown(*plan), lines);
    EXPECT_EQ(plan->total(), yuan("4109.84"));
    // Four residences on five lines: the two stays of student 1 are one residence.
    EXPECT_EQ(plan->residences, 4);
    EXPECT_TRUE(plan->unpriced.isEmpty());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿费用")), QStringLiteral("0"))
        << "a preview writes nothing";

    const Fallible<ChargePlan> made = chargeTerm(*plan);
    ASSERT_TRUE(made) << made.outcome.text.toStdString();
    EXPECT_EQ(shown(*made), lines);
    // Amounts are stored as whole fen, so ¥4,109.84 is summed as 410984.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) || ' ' || sum(金额) from 住宿费用")),
              QStringLiteral("5 410984"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 对象 = '住宿费' and "
                                       "操作 = '添加'")),
              QStringLiteral("5"))
        << "each charge in the log";
    // Student 1 owes 442.62 + 1262.30 over both rooms. Student 2 is not listed because the list is
    // of the living, although 600.00 is still owed.
    EXPECT_EQ(listedBalances(), QStringList({"1:1704.92", "3:900.00", "4:904.92"}));

    // Again: nothing more to charge.
    const Fallible<ChargePlan> again = planCharges(term);
    ASSERT_TRUE(again);
    // A plan holds the difference between what the stays come to and what was already charged, so
    // with no move since there is no line left.
    EXPECT_TRUE(again->isEmpty()) << shown(*again).join(u'\n').toStdString();

    // 4 changes to a cheaper type on 11-20: the stay before pays less, the new one its days.
    {
        Clock::SetFor later(QDate(2026, 11, 20));
        ASSERT_TRUE(DBCtrl::EditStuInfo(4, QStringLiteral("赵六"), QStringLiteral("男"),
                                        roomNo(201), 19, {}, {}));
        const ChargePlan changed = charged(term);
        // 102 is now lived in for 50 days, worth 491.80, but 904.92 was charged, so the line is
        // 491.80 - 904.92 = -413.12. The 42 days in 201 at ¥900 come to 309.84.
        EXPECT_EQ(shown(changed),
                  QStringList({"4 102 四人间 2026-10-01..2026-11-19 50/122 天 -413.12",
                               "4 201 六人间 2026-11-20..2026-12-31 42/122 天 309.84"}));
        // The reductions are also summed by themselves, as a negative amount.
        EXPECT_EQ(changed.taken, -yuan("413.12"));
    }
    // For student 4: 904.92 - 413.12 + 309.84 = 801.64. The others are untouched.
    EXPECT_EQ(listedBalances(), QStringList({"1:1704.92", "3:900.00", "4:801.64"}));

    // A plan shown before another desk moved someone out is not made.
    const Fallible<ChargePlan> shownBefore = planCharges(term);
    ASSERT_TRUE(shownBefore);
    {
        Clock::SetFor later(QDate(2026, 12, 1));
        // This move-out shortens a stay the plan has counted to the term's end, so its amounts no
        // longer hold.
        ASSERT_TRUE(DBCtrl::DelStuInfo(3));
        const Fallible<ChargePlan> late = chargeTerm(*shownBefore);
        EXPECT_TRUE(late.outcome.is(Outcome::Kind::Changed)) << late.outcome.text.toStdString();
    }
    // The first five charges and the two of the change; the outdated plan wrote none.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 住宿费用")), QStringLiteral("7"));
}

TEST_P(FeeAccounts, TheOfficesMethodAndATypeWithoutAPriceAreTakenAsTheySay)
{
    TestDatabase db(standardSeed());
    const qint64 term = termWithFees();
    termsMoves();
    Clock::SetFor on(QDate(2026, 11, 2));
    // Leaves 单人间 without a price, the type student 1 moves into on 10-16.
    ASSERT_TRUE(removePrice(5, term));
    // The method is a setting of the office, read when a plan is made. Plans below follow it
    // without being told.
    ASSERT_TRUE(setMethod(Method::NoChange));
    EXPECT_EQ(method(), Method::NoChange);
    const Fallible<ChargePlan> plan = planCharges(term);
    ASSERT_TRUE(plan);
    // With no change, student 2 pays the full fee despite leaving on 11-01, and so does student 4,
    // who came on 10-01. Student 1 pays the first room's fee.
    EXPECT_EQ(shown(*plan), QStringList({"1 101 四人间 2026-09-01..2026-12-31 整学期 1200.00",
                                         "2 101 四人间 2026-09-01..2026-12-31 整学期 1200.00",
                                         "3 201 六人间 2026-09-01..2026-12-31 整学期 900.00",
                                         "4 102 四人间 2026-10-01..2026-12-31 整学期 1200.00"}));
    // A type without a price does not stop the plan. It is named here with the number of people
    // concerned, so the office can see what was left out.
    EXPECT_EQ(plan->unpriced, QStringList{QStringLiteral("单人间(1 人)")});

    ASSERT_TRUE(setMethod(Method::ByMonths));
    // The period changes neither the count of months nor the amounts here; a full stay still reads
    // 4/4 个月.
    ASSERT_TRUE(setPeriod(Period::Year));
    // October goes to the room it began in, so student 1 pays 101 for September and October, 2/4
    // of 1200. The two months in 301 have no price and are not moved onto 101.
    EXPECT_EQ(shown(*planCharges(term)),
              QStringList({"1 101 四人间 2026-09-01..2026-10-15 2/4 个月 600.00",
                           "2 101 四人间 2026-09-01..2026-10-31 2/4 个月 600.00",
                           "3 201 六人间 2026-09-01..2026-12-31 4/4 个月 900.00",
                           "4 102 四人间 2026-10-01..2026-12-31 3/4 个月 900.00"}));
    // One log entry for each setting made: the two methods and the period.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 对象 = '办公室设置'")),
              QStringLiteral("3"));
}

TEST_P(FeeAccounts, TermsAndPricesAreTheAdministratorsAndKeepTheirHistory)
{
    TestDatabase db(standardSeed());
    // Collects the notices shown to the user, so that the refusals of a clerk can be compared by
    // their text.
    NoticeRecorder notices;
    const qint64 first = termWithFees();
    const Fallible<qint64> second =
        addTerm(QStringLiteral("2026-2027学年第二学期"), QDate(2027, 2, 20), QDate(2027, 7, 10));
    ASSERT_TRUE(second);
    // The calls run while the table is being filled, before the loop looks at any outcome. The
    // dates are picked to break one rule at a time: 暑期 from 2027-07-01 shares its first ten days
    // with the second term.
    const struct
    {
        const char *what;
        Outcome outcome;
        Outcome::Kind kind;
    } refused[] = {
        {"a taken name", addTerm(termName, QDate(2027, 9, 1), QDate(2028, 1, 15)).outcome,
         Outcome::Kind::Taken},
        {"overlapping days",
         addTerm(QStringLiteral("暑期"), QDate(2027, 7, 1), QDate(2027, 8, 31)).outcome,
         Outcome::Kind::Invalid},
        {"an end before the start",
         addTerm(QStringLiteral("暑期"), QDate(2027, 8, 31), QDate(2027, 7, 11)).outcome,
         Outcome::Kind::Invalid},
        {"a blank name",
         addTerm(QStringLiteral("  "), QDate(2027, 8, 1), QDate(2027, 8, 2)).outcome,
         Outcome::Kind::Invalid},
        {"a price of no type", setPrice(9, first, yuan("1")), Outcome::Kind::Gone},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_TRUE(r.outcome.is(r.kind)) << r.outcome.text.toStdString();
    }
    // Still the two terms made above, so none of the refused ones was written.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学期")), QStringLiteral("2"));

    // A dearer 四人间 from the second term on; the first term keeps its fee.
    ASSERT_TRUE(setPrice(1, *second, yuan("1300")));
    // A price counts from its term on. Type 1 has its own for the second term, while type 2 has
    // none there and keeps the ¥900 of the first. The four prices are the three of the first term
    // and this one.
    EXPECT_EQ(pricesIn(first)->value(1), yuan("1200"));
    EXPECT_EQ(pricesIn(*second)->value(1), yuan("1300"));
    EXPECT_EQ(pricesIn(*second)->value(2), yuan("900"));
    EXPECT_EQ(prices()->size(), 4);
    // Setting a price again for the same type and term replaces it, so the count of four below
    // does not grow.
    ASSERT_TRUE(setPrice(1, *second, yuan("1350")));
    EXPECT_EQ(pricesIn(*second)->value(1), yuan("1350"));
    // The price it replaced goes, logged with what it was.
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 原值, 新值 from 操作记录 where 对象 = "
                                     "'住宿费标准' order by 编号 desc limit 2")),
              QStringList({QStringLiteral("添加|NULL|房间类型: 四人间(1); 起始学期: "
                                          "2026-2027学年第二学期; 金额: 1350.00"),
                           QStringLiteral("删除|房间类型: 四人间(1); 起始学期: "
                                          "2026-2027学年第二学期; 金额: 1300.00|NULL")}));
    EXPECT_EQ(prices()->size(), 4);

    // A clerk may do none of it; a charged term keeps its days.
    {
        AsClerk clerk;
        // Drops what the refusals above may have shown, leaving just the three of the clerk to
        // compare.
        notices.clear();
        EXPECT_TRUE(setPrice(1, first, yuan("1")).is(Outcome::Kind::Refused));
        EXPECT_TRUE(addTerm(QStringLiteral("暑期"), QDate(2027, 8, 1), QDate(2027, 8, 2))
                        .outcome.is(Outcome::Kind::Refused));
        EXPECT_TRUE(deleteTerm(*second).is(Outcome::Kind::Refused));
        EXPECT_EQ(notices.texts(),
                  QStringList(3, QStringLiteral("只有管理员才能设置学期和住宿费标准。")));
    }
    // Runs after the clerk's block has ended. From here on the first term has charges that were
    // worked out from its days.
    charged(first);
    // Another last day would change the 122 the charges were divided by. A new name with the same
    // days is accepted below.
    EXPECT_TRUE(
        editTerm(first, termName, termStart, QDate(2027, 1, 15)).is(Outcome::Kind::Refused));
    EXPECT_TRUE(editTerm(first, QStringLiteral("第一学期"), termStart, termEnd));
    // Deleting would take away the term its charges belong to.
    EXPECT_TRUE(deleteTerm(first).is(Outcome::Kind::Refused));
    // The renamed term keeps its id, so whatever refers to it still finds it.
    EXPECT_EQ(termNamed(QStringLiteral("第一学期"))->value().id, first);
    {
        Clock::SetFor on(QDate(2027, 3, 1));
        // 2027-03-01 lies in the second term, 2027-02-20 to 2027-07-10.
        EXPECT_EQ(currentTerm()->value().id, *second);
    }
}

TEST_P(FeeAccounts, PaymentsGetReceiptsInOrderAndBadAmountsWriteNothing)
{
    TestDatabase db(standardSeed());
    const qint64 term = termWithFees();
    termsMoves();
    Clock::SetFor on(QDate(2026, 11, 2));
    charged(term);

    // Declared outside the block so that the receipt outlives the clerk's session.
    Fallible<Receipt> paid;
    {
        AsClerk clerk; // a clerk records payments
        // No date is given, so the payment is dated by the clock, 2026-11-02, as the receipt
        // shows.
        paid = pay({0, 3, yuan("900"), {}, How::Cash, {}});
    }
    ASSERT_TRUE(paid) << paid.outcome.text.toStdString();
    // The number is printed with leading zeros to eight digits.
    EXPECT_EQ(paid->numberText, QStringLiteral("00000001"));
    EXPECT_EQ(paid->name, QStringLiteral("王芳"));
    EXPECT_EQ(paid->className, QStringLiteral("英语2302班"));
    EXPECT_EQ(paid->roomNo, 201);
    EXPECT_EQ(paid->date, QDate(2026, 11, 2));
    EXPECT_EQ(paid->how, QStringLiteral("现金"));
    // The recorder is whoever is logged in, here the clerk; the payments after the block are
    // logged under admin.
    EXPECT_EQ(paid->recorder, QStringLiteral("小王"));
    EXPECT_EQ(paid->owedAfter, Money());
    // Dated 10-30, before the first payment's 11-02, yet numbered 2: receipts are numbered in the
    // order they are recorded, not by their dates.
    const Fallible<Receipt> second =
        pay({0, 1, yuan("1000"), QDate(2026, 10, 30), How::Mobile, QStringLiteral("第一笔")});
    ASSERT_TRUE(second);
    EXPECT_EQ(second->number, 2);
    EXPECT_EQ(second->how, QStringLiteral("微信/支付宝"));
    // 1704.92 charged less 1000.
    EXPECT_EQ(second->owedAfter, yuan("704.92"));
    // 2 has moved out: the payment goes to the account 2 left with.
    const Fallible<Receipt> left = pay({0, 2, yuan("600"), {}, How::Transfer, {}});
    ASSERT_TRUE(left);
    EXPECT_EQ(left->number, 3);
    EXPECT_EQ(left->owedAfter, Money());

    // Counted again after every refused payment; it has to stay at the three entries made above.
    const QString entries = QStringLiteral("select count(*) from 住宿费收支");
    // Each payment breaks one rule and is otherwise valid. The limits are tried at their edge: one
    // fen over the largest amount, and one day after the clock's today.
    const struct
    {
        const char *what;
        Payment payment;
        Outcome::Kind kind;
        QString text;
    } bad[] = {
        {"nothing",
         {0, 1, Money(), {}, How::Cash, {}},
         Outcome::Kind::Invalid,
         QStringLiteral("金额必须大于零。")},
        {"below zero",
         {0, 1, Money::fen(-100), {}, How::Cash, {}},
         Outcome::Kind::Invalid,
         QStringLiteral("金额必须大于零。")},
        {"over the limit",
         {0, 1, Money::fen(Money::largestFen + 1), {}, How::Cash, {}},
         Outcome::Kind::Invalid,
         QStringLiteral("金额不能超过 ¥10,000,000.00。")},
        {"a day to come",
         {0, 1, yuan("1"), QDate(2026, 11, 3), How::Cash, {}},
         Outcome::Kind::Invalid,
         QStringLiteral("日期不能晚于今天。")},
        {"nobody",
         {0, 99, yuan("1"), {}, How::Cash, {}},
         Outcome::Kind::Gone,
         QStringLiteral("学号为[99]的学生不在住,也没有住宿费账户。")},
    };
    for (const auto &b : bad) {
        SCOPED_TRACE(b.what);
        const Fallible<Receipt> refusedPayment = pay(b.payment);
        EXPECT_TRUE(refusedPayment.outcome.is(b.kind));
        // The whole message is compared, since it is what the person at the desk reads.
        EXPECT_EQ(refusedPayment.outcome.text, b.text);
        EXPECT_EQ(db.scalar(entries), QStringLiteral("3"));
    }
    // Typed amounts: what Money::parse refuses never becomes a payment.
    for (const char *typed : {"-5", "12.345", "十元", "1e3", "10000000.01"}) {
        // Receives the reason for the refusal, which must not be empty. 12.345 has a part of a
        // fen, and 10000000.01 is one fen over the limit.
        QString why;
        EXPECT_FALSE(Money::parse(QString::fromUtf8(typed), &why)) << typed;
        EXPECT_FALSE(why.isEmpty()) << typed;
    }

    // Asked for by the entry's id, not by the receipt number. The outer value tells whether the
    // reading worked, the inner one whether there is such a receipt.
    const Fallible<std::optional<Receipt>> again = receipt(second->entry);
    ASSERT_TRUE(again && *again);
    EXPECT_EQ((*again)->numberText, QStringLiteral("00000002"));
    EXPECT_EQ((*again)->owedAfter, yuan("704.92"));
    EXPECT_EQ(
        db.rows(QStringLiteral("select 用户, 操作, 记录 from 操作记录 where 对象 = '收费' order "
                               "by 编号")),
        QStringList({QStringLiteral("小王|添加|%1").arg(paid->entry),
                     QStringLiteral("admin|添加|%1").arg(second->entry),
                     QStringLiteral("admin|添加|%1").arg(left->entry)}));

    // The sums are sound; one written past the entries is named by check.
    DBCtrl::CloseConn();
    // Sums kept on the accounts are compared with the charges and entries beneath them, and agree
    // as long as the program does the writing.
    EXPECT_EQ(runTool({QStringLiteral("check"), db.path()}).exitCode, 0);
    // Sets the stored sum alone to 0, past the program. The entry of ¥900 stays, so check finds
    // 0.00 against 900.00, names the account and exits with 1.
    db.exec(QStringLiteral("update 住宿费账户 set 已缴 = 0 where 学号 = 3"));
    const ToolRun check = runTool({QStringLiteral("check"), db.path()});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_TRUE(check.out.contains(QStringLiteral("学号 3) 记的应缴 900.00、已缴 0.00 与其费用 "
                                                  "900.00、收支 900.00 不符")))
        << check.out.toStdString();
}

TEST_P(FeeAccounts, RefundsAndCorrectionsAreTheAdministratorsAndNewEntriesNeverEdits)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    const qint64 term = termWithFees();
    // Nobody moves in this test, so the plan has one line for each of the three students of the
    // seed, and student 3 is charged the full ¥900.
    Clock::SetFor on(QDate(2026, 9, 10));
    const ChargePlan plan = charged(term);
    ASSERT_EQ(plan.lines.size(), 3);
    const Fallible<Receipt> paid = pay({0, 3, yuan("1000"), {}, How::Cash, {}});
    ASSERT_TRUE(paid);
    // Lists the charges with the one they correct, or 0 for an ordinary charge. The rows are kept
    // now to show later that corrections leave them as they were.
    const QString charges =
        QStringLiteral("select 费用编号, 类别, 金额, coalesce(冲正费用, 0) from "
                       "住宿费用 order by 费用编号");
    const QStringList chargedRows = db.rows(charges);
    // Taken while student 3 has a single charge; after the correction below the same query would
    // match two rows.
    const qint64 chargeOf3 =
        db.scalar(QStringLiteral("select 费用编号 from 住宿费用 where 学号 = 3")).toLongLong();
    {
        AsClerk clerk;
        EXPECT_TRUE(
            refund({0, 3, yuan("100"), {}, How::Cash, {}}).outcome.is(Outcome::Kind::Refused));
        EXPECT_TRUE(
            reverse(paid->entry, QStringLiteral("录错")).outcome.is(Outcome::Kind::Refused));
        EXPECT_TRUE(correctCharge(chargeOf3, yuan("800"), QStringLiteral("减免"))
                        .outcome.is(Outcome::Kind::Refused));
        // Reversing a payment and correcting a charge share one text, so it comes twice.
        EXPECT_EQ(notices.texts(), QStringList({QStringLiteral("只有管理员才能退住宿费。"),
                                                QStringLiteral("只有管理员才能冲正住宿费。"),
                                                QStringLiteral("只有管理员才能冲正住宿费。")}));
    }
    // 3 paid ¥100 more than charged: that much can go back, no more.
    const Fallible<qint64> tooMuch = refund({0, 3, yuan("100.01"), {}, How::Cash, {}});
    // 1000 paid less 900 charged leaves 100.00, and the refund asks one fen more.
    EXPECT_EQ(tooMuch.outcome.text, QStringLiteral("退费 ¥100.01 超过了多缴的 ¥100.00。"));
    ASSERT_TRUE(refund({0, 3, yuan("100"), {}, How::Cash, QStringLiteral("退宿")}));
    // 900 charged against 1000 - 100 paid: nothing is owed either way.
    EXPECT_EQ(accountOfStudent(3)->value().balance.owed(), Money());

    // A discount: the charge stays, a correction of ¥100 less comes beside it.
    EXPECT_TRUE(
        correctCharge(chargeOf3, yuan("800"), QString()).outcome.is(Outcome::Kind::Invalid));
    // The amount is what the charge shall come to, not the difference: 800 against 900 writes a
    // correction of -100, stored as -10000 fen.
    const Fallible<qint64> correction =
        correctCharge(chargeOf3, yuan("800"), QStringLiteral("减免"));
    ASSERT_TRUE(correction) << correction.outcome.text.toStdString();
    // Compared with the charge and its correction together, which already stand at 800, so a
    // second one would change nothing.
    EXPECT_EQ(correctCharge(chargeOf3, yuan("800"), QStringLiteral("再减")).outcome.text,
              QStringLiteral("这笔费用现在就是 ¥800.00,没有要冲正的。"));
    // A correction cannot itself be corrected; a further change has to name the original charge.
    EXPECT_TRUE(correctCharge(*correction, yuan("0"), QStringLiteral("x"))
                    .outcome.is(Outcome::Kind::Refused));
    const QStringList afterCorrection = db.rows(charges);
    EXPECT_EQ(afterCorrection.mid(0, chargedRows.size()), chargedRows) << "no charge changed";
    EXPECT_EQ(afterCorrection.last(),
              QStringLiteral("%1|冲正|-10000|%2").arg(*correction).arg(chargeOf3));
    // Generating again leaves the correction standing.
    EXPECT_TRUE(planCharges(term)->isEmpty());

    // The payment entered wrongly: reversed once, its receipt number never given again.
    ASSERT_TRUE(reverse(paid->entry, QStringLiteral("金额录错")));
    // A second reversal would take the same ¥1,000 off the paid sum twice.
    EXPECT_TRUE(reverse(paid->entry, QStringLiteral("又一次")).outcome.is(Outcome::Kind::Refused));
    const Fallible<Receipt> right = pay({0, 3, yuan("800"), {}, How::Cash, {}});
    ASSERT_TRUE(right);
    // The next number after the reversed payment's: the refund, the correction and the reversal in
    // between used up none.
    EXPECT_EQ(right->number, paid->number + 1);
    const Fallible<std::optional<Account>> account = accountOfStudent(3);
    ASSERT_TRUE(account && *account);
    EXPECT_EQ((*account)->balance.charged, yuan("800"));
    // Paid is what remains of the money entries: 1000 - 100 - 1000 + 800 = 700. The refund still
    // counts after the reversal.
    EXPECT_EQ((*account)->balance.paid, yuan("800") - yuan("100"));
    // The charge, the payment, the refund, the correction, the reversal and the new payment:
    // nothing is dropped from the account when it is undone.
    EXPECT_EQ((*account)->lines.size(), 6);
    for (const AccountLine &line : (*account)->lines) {
        // Of the money entries, just the first payment is marked as reversed; the entry that
        // reverses it is not.
        if (line.kind != AccountLine::Kind::Charge &&
            line.kind != AccountLine::Kind::ChargeCorrection)
            EXPECT_EQ(line.reversed, line.id == paid->entry) << line.id;
    }
    // Three charges, one correction, two payments, one refund and one reversal. The refused
    // attempts are not among them.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 对象 in ('收费', "
                                       "'住宿费')")),
              QStringLiteral("8"));
}

TEST_P(FeeAccounts, TheListsShowWhoOwesSinceWhenAndATermsTotals)
{
    TestDatabase db(standardSeed());
    const qint64 first = termWithFees();
    const Fallible<qint64> second =
        addTerm(QStringLiteral("2026-2027学年第二学期"), QDate(2027, 2, 20), QDate(2027, 7, 10));
    ASSERT_TRUE(second);
    termsMoves();
    {
        Clock::SetFor on(QDate(2026, 11, 2));
        // Charged while 2026-11-02 is the clock's day, before the second term, so the two terms
        // are billed one after the other as an office would.
        charged(first);
    }
    Clock::SetFor on(QDate(2027, 2, 21));
    const ChargePlan next = charged(*second);
    // Student 2 left on 11-01 and has no stay reaching into the second term.
    EXPECT_EQ(next.residences, 3) << "those living at the second term's start";
    // 1 pays the first term and part of the second; 3 pays the first only.
    ASSERT_TRUE(pay({0, 1, yuan("1704.92") + yuan("1000"), {}, How::Cash, {}}));
    // Payments settle the oldest charges first. Student 3's 900 clears the first term, so the ¥900
    // still owed counts from 2027-02-20. Student 1's 2704.92 clears 1704.92 and half of the second
    // term's ¥2,000.
    ASSERT_TRUE(pay({0, 3, yuan("900"), {}, How::Cash, {}}));
    // By 学号, as the student list.
    EXPECT_EQ(
        owingList(),
        QStringList({"1 张三 在住 301 1000.00 2027-02-20", "2 李四 离开 101 600.00 2026-09-01",
                     "3 王芳 在住 201 900.00 2027-02-20", "4 赵六 在住 102 2104.92 2026-10-01"}));
    OwingFilter ofClass;
    ofClass.className = QStringLiteral("计算机2301班");
    // Leaves out those who have moved out even when they still owe, so the list holds people who
    // can be reached in their rooms.
    ofClass.livingOnly = true;
    EXPECT_EQ(owingList(ofClass), QStringList({"1 张三 在住 301 1000.00 2027-02-20",
                                               "4 赵六 在住 102 2104.92 2026-10-01"}));

    // Totals cover the charges of this term and the payments that settled them. The ¥1,000 student
    // 1 paid towards the second term is not counted.
    const Fallible<TermTotals> totalsOfFirst = totals(first);
    ASSERT_TRUE(totalsOfFirst);
    QStringList lines;
    for (const TermTotals::Line &l : totalsOfFirst->lines)
        lines.append(QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(l.typeName)
                         .arg(l.accounts)
                         .arg(l.charged.plain(), l.paid.plain(), l.owed().plain()));
    // 四人间 has three accounts, 442.62 + 600.00 + 904.92 = 1947.54, of which student 1's 442.62 is
    // paid. That student is counted again under 单人间 for the stay in 301.
    EXPECT_EQ(lines, QStringList({"四人间 3 1947.54 442.62 1504.92", "六人间 1 900.00 900.00 0.00",
                                  "单人间 1 1262.30 1262.30 0.00"}));
    EXPECT_EQ(totalsOfFirst->total.charged, yuan("4109.84"));
    // 442.62 + 900.00 + 1262.30; students 2 and 4 have paid nothing.
    EXPECT_EQ(totalsOfFirst->total.paid, yuan("2604.92"));
    // Fewer than the 3 + 1 + 1 of the lines, because an account with two types counts once in the
    // total.
    EXPECT_EQ(totalsOfFirst->total.accounts, 4);

    // A later student given 2's number starts an account of their own, also where a balance
    // of 2's was left behind (a payment recorded while another desk moved 2 out).
    db.exec(QStringLiteral("insert into 住宿费余额 select 学号, 住宿编号, 应缴 - 已缴 from "
                           "住宿费账户 where 学号 = 2"));
    // The balance left behind must neither list the debt twice nor make the former student count
    // as living.
    EXPECT_EQ(owingList().at(1), QStringLiteral("2 李四 离开 101 600.00 2026-09-01"));
    ASSERT_TRUE(DBCtrl::AddStuInfo(2, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 18,
                                   {}, {}, QStringLiteral("2027/2/21")));
    // The new student reads "-" and not 600.00: balances go by the residence and not by the 学号,
    // which two people have now had.
    EXPECT_EQ(listedBalances(), QStringList({"1:1000.00", "2:-", "3:900.00", "4:2104.92"}));
    EXPECT_EQ(owingList().at(1), QStringLiteral("2 李四 离开 101 600.00 2026-09-01"));
    EXPECT_FALSE(*accountOfStudent(2)) << "the new student has none yet";
    EXPECT_EQ(balancesOfLiving()->value(4), yuan("2104.92"));
    // The latest stay of student 1, the one in 301.
    const QList<qint64> stays{
        db.scalar(QStringLiteral("select max(记录编号) from 住宿记录 where 学号 = 1"))
            .toLongLong()};
    // Asked by a stay, the answer is the balance of the whole residence: the ¥1,000 left after the
    // charges for both rooms and both terms.
    EXPECT_EQ(balancesOfStays(stays)->value(stays.first()).owed(), yuan("1000"));
}
