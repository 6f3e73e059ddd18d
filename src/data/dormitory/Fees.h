#pragma once

#include "data/base/Money.h"
#include "data/base/Outcome.h"
#include "data/base/RoomId.h"
#include "data/dormitory/FeeCharges.h"
#include "data/store/Rows.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Accommodation fees (住宿费): the office's terms, each room type's fee from a term on, each
// term's charges worked out from the stays, payments with their receipts, refunds and
// corrections, and what each student owes. Everything is money in whole fen (Money).
//
// Fees go to a residence: a move-in and the changes of room after it (the stays of one
// 住宿编号), so that a student who moved out and a later student given the same 学号 keep
// accounts of their own. A residence's account is its charges minus what it paid.
//
// Reads go through the data store; what changes runs in one transaction with the rights
// checked there (Rights), every entry in the log of changes (AuditLog), and the account's sums
// kept with it. What a clerk may do: record payments and generate a term's charges; only an
// administrator defines terms, sets prices, corrects and refunds.
namespace Fees {

// ---- The office's settings

enum class Period { Term, Year }; // what a fee is for: a term (学期) or an academic year (学年)
inline const QString periodKey = QStringLiteral("住宿费周期");
inline const QString methodKey = QStringLiteral("住宿费计算");
// "学期" or "学年", for every text that names the period ("本学期", "每学年").
QString periodWord(Period period);
QString caption(Method method); // 按住宿天数计算, 按整月计算, 学期中不调整
QString storedText(Period period);
QString storedText(Method method);
// The setting as stored; what was never set (or is unknown) is by term, by days.
Period periodOf(const std::optional<QString> &stored);
Method methodOf(const std::optional<QString> &stored);
Period period();
Method method();
// Administrators only (Rights::Right::ChangeSettings), logged.
Outcome setPeriod(Period period);
Outcome setMethod(Method method);

// ---- Terms

struct Term
{
    qint64 id = 0;
    QString name;
    QDate first, last; // both included

    int days() const { return int(first.daysTo(last)) + 1; }
    bool contains(const QDate &day) const { return day >= first && day <= last; }
    // "2026-2027学年第一学期(2026/9/1 - 2027/1/15)"
    QString shown() const;
};

// Every term, the earliest first.
Fallible<QList<Term>> terms();
Fallible<std::optional<Term>> termWithId(qint64 id);
Fallible<std::optional<Term>> termNamed(const QString &name);
// The term that today is in; else the last one begun; else the first to come; none without
// terms. What 生成本学期费用… opens on.
Fallible<std::optional<Term>> currentTerm();
// Administrators only (Right::SetFees). Invalid when the name is blank, a date is missing or
// the term ends before it begins or overlaps another (named); Taken when the name is another
// term's. The new term's id.
Fallible<qint64> addTerm(const QString &name, const QDate &first, const QDate &last);
// The same rules; a term charged already keeps its dates (Refused), its name may change.
Outcome editTerm(qint64 id, const QString &name, const QDate &first, const QDate &last);
// Only a term with no charges and no prices (Refused, saying which); Gone when it is gone.
Outcome deleteTerm(qint64 id);

// ---- Prices (住宿费标准)

struct Price
{
    qint16 type = 0;
    QString typeName; // empty when the type is no longer there
    qint64 fromTerm = 0;
    QString fromTermName;
    QDate fromFirst;
    Money amount; // a term's (or year's) fee
};
// Every price, by type and then by term: the history of each type's fee.
Fallible<QList<Price>> prices();
// The fee of each type for the term: the price of the latest term from which one was set that
// begins no later than it. A type without one has none.
Fallible<QHash<qint16, Money>> pricesIn(qint64 term);
// Administrators only (Right::SetFees): the type's fee from the term on, until a later term's
// price; setting it again for the same term replaces it. Charges already made keep their
// amounts (generating the term again charges the difference). Invalid for an amount over
// Money::largestFen; Gone when the type or the term is gone.
Outcome setPrice(qint16 type, qint64 fromTerm, Money amount);
Outcome removePrice(qint16 type, qint64 fromTerm);

// ---- A term's charges

// One charge to be made: a stay's share of the term, or what it changed by since the term was
// charged last (the stays changed, or the price).
struct ChargeLine
{
    qint64 residence = 0;
    qint64 stay = 0;
    qint16 student = 0;
    QString name, className;
    qint16 roomNo = 0;
    RoomId room;
    qint16 type = 0;
    QString typeName;
    QDate from, to;
    QString basis; // "92/184 天"
    Money amount;  // negative: less than was charged
    Money charged; // what the stay was charged for the term before (generated charges)
};
struct ChargePlan
{
    Term term;
    Method method = Method::ByDays;
    QList<qint64> onlyResidences; // as asked for; all when empty
    QList<ChargeLine> lines;      // by student, then stay
    // The types of stays in the term that have no price for it, each with how many stays:
    // "单人间(3 人)"; those stays are not charged.
    QStringList unpriced;
    int residences = 0; // charged in this plan
    Money added;        // the sum of the lines that charge more
    Money taken;        // the sum of those that charge less (negative)
    Money total() const { return added + taken; }
    bool isEmpty() const { return lines.isEmpty(); }
};
// What generating the term's charges would do now: every residence with a stay in the term
// (those who lived there at its start, moved in, changed room or moved out during it), each
// stay charged as the office's method says, less what its stays were charged already. Only
// for the residences given, when any are (settling one student at moving out).
Fallible<ChargePlan> planCharges(qint64 term, const QList<qint64> &onlyResidences = {});
// Makes the charges of the plan shown, in one transaction, each with its entry in the log:
// Changed (nothing done) when the stays, the prices or the charges changed since and the plan
// would now be another; the plan made.
Fallible<ChargePlan> chargeTerm(const ChargePlan &shown);

// A correction (冲正) of a charge, as a new charge of the difference: the charge (a generated
// one, with the corrections made of it so far) should have been shouldBe. Administrators only
// (Right::CorrectFees); Invalid without a reason or when it changes nothing; Gone when the
// charge is not there.
Fallible<qint64> correctCharge(qint64 charge, Money shouldBe, const QString &reason);

// ---- Payments, refunds, corrections of them

enum class How { Cash, Transfer, Mobile, Other };
QString text(How how); // 现金, 转账, 微信/支付宝, 其他
std::optional<How> howNamed(const QString &text);
const QList<How> &everyHow();

struct Payment
{
    qint64 account = 0; // a residence; 0: the living student's of the number
    qint16 student = 0;
    Money amount;
    QDate date; // invalid: today
    How how = How::Cash;
    QString note;
};

// A payment as its receipt prints it.
struct Receipt
{
    qint64 entry = 0;
    qint64 number = 0;
    QString numberText; // "00000123"
    qint64 account = 0;
    qint16 student = 0;
    QString name, className;
    qint16 roomNo = 0;
    RoomId room;
    Money amount;
    QDate date;
    QString how;
    QString note;
    QString recorder;
    QDateTime recorded; // local time
    Money owedAfter;    // what the account owed once it was paid (negative: paid ahead)
    bool reversed = false;
};
inline constexpr int receiptDigits = 8;
QString receiptText(qint64 number);

// What a clerk records: Gone when the number has no living student (and, without an account,
// no account either); Invalid for an amount not above zero or over Money::largestFen, or a day
// after today. The receipt, its number the next one, never given before, whatever another desk
// records at the same moment.
Fallible<Receipt> pay(const Payment &payment);
// Money paid back (退费), as an entry of its own: administrators only (Right::Refund); Invalid
// above what the account paid more than it was charged. The entry's id.
Fallible<qint64> refund(const Payment &payment);
// Reverses a payment or a refund entered wrongly (冲正): administrators only
// (Right::CorrectFees), with a reason; Refused for one reversed already or a reversal; a
// payment's receipt number stays its own. The reversal's id.
Fallible<qint64> reverse(qint64 entry, const QString &reason);
// A payment's receipt, to print again; none when there is no such payment.
Fallible<std::optional<Receipt>> receipt(qint64 entry);

// ---- Accounts and balances

struct Balance
{
    Money charged, paid;
    Money owed() const { return charged - paid; }
};

// One line of an account, in the order it was recorded.
struct AccountLine
{
    enum class Kind { Charge, ChargeCorrection, Payment, Refund, Reversal };
    Kind kind = Kind::Charge;
    qint64 id = 0; // 费用编号 or 收支编号
    QDate date;    // a charge's first day, an entry's day
    QString termName;
    QString text; // "四人间 101 92/184 天", "现金 收据 00000012", a correction's reason
    Money amount; // what it adds to the charges (a charge) or to what was paid (an entry)
    qint64 corrects = 0;
    bool reversed = false; // a payment or refund reversed since, a charge corrected since
    QString recorder;
    QDateTime recorded;
};
QString kindText(AccountLine::Kind kind); // 费用, 冲正, 缴费, 退费, 冲正

struct Account
{
    qint64 id = 0; // the residence
    qint16 student = 0;
    QString name, className;
    qint16 roomNo = 0;
    RoomId room;
    bool living = false;
    Balance balance;
    QDate owingSince; // invalid when nothing is owed
    QList<AccountLine> lines;
};
// The account of the living student of the number; else the latest of the number (a student
// who left); none when the number has none.
Fallible<std::optional<Account>> accountOfStudent(qint16 student);
Fallible<std::optional<Account>> account(qint64 residence);
// The balance of the residence of each stay given, for the stays' list; stays of a residence
// without charges or payments are left out.
Fallible<QHash<qint64, Balance>> balancesOfStays(const QList<qint64> &stays);
// Whether anything was ever charged or paid: a list shows its balance column only then.
Fallible<bool> anyAccounts();
// The owed amount of each living student (学号 -> charged minus paid), for a list that shows
// students without the column; Students::living reads it with its rows (Students::Filter).
Fallible<QHash<qint16, Money>> balancesOfLiving();

// 欠费名单: who owes, how much, since when.
struct Owing
{
    qint64 account = 0;
    qint16 student = 0;
    QString name, className;
    qint16 roomNo = 0;
    RoomId room;
    QString building; // empty: the room is in no building
    bool living = false;
    Money charged, paid;
    Money owed() const { return charged - paid; }
    QDate since;

    static Owing read(const Recordset &rows, int row);
};
inline const QString owingAccountColumn = QStringLiteral("住宿编号");
inline const QString owingStudentColumn = QStringLiteral("学号");
inline const QString owingNameColumn = QStringLiteral("姓名");
inline const QString owingClassColumn = QStringLiteral("班级");
inline const QString owingRoomNoColumn = QStringLiteral("房间编号");
inline const QString owingRoomColumn = QStringLiteral("房间标识");
inline const QString owingBuildingColumn = QStringLiteral("楼栋");
inline const QString owingLivingColumn = QStringLiteral("在住");
inline const QString owingChargedColumn = QStringLiteral("应缴");   // fen
inline const QString owingPaidColumn = QStringLiteral("已缴");      // fen
inline const QString owingSinceColumn = QStringLiteral("起欠日期"); // ISO
inline const QString owingOwedColumn = QStringLiteral("欠费");      // fen, charged minus paid
struct OwingFilter
{
    QString className; // exactly as stored; all when empty
    QString building;  // likewise
    bool livingOnly = false;
    // Those who owe at least this much; every account, whatever it owes, when none.
    std::optional<Money> atLeast = Money::fen(1);
};
// Everyone who owes (living students with their room now, those who left as last charged),
// by 学号, the accounts of a number as they began; of a building or a class when the filter
// names one.
Fallible<Rows<Owing>> owing(const OwingFilter &filter = {});

// The report's page of a term: charged, paid and owed per building and type; what was paid is
// counted against the earliest charges first.
struct TermTotals
{
    struct Line
    {
        QString building; // empty: no building
        qint16 type = 0;
        QString typeName;
        int accounts = 0;
        Money charged, paid;
        Money owed() const { return charged - paid; }
    };
    // Each account charged in the term, what it was charged then and paid of that.
    struct Account
    {
        qint64 id = 0;
        qint16 student = 0;
        QString name, className;
        qint16 roomNo = 0;
        QString building;
        Money charged, paid;
        Money owed() const { return charged - paid; }
    };
    Term term;
    QList<Line> lines;       // by building, then type
    QList<Account> accounts; // by building, class and 学号
    Line total;
};
Fallible<TermTotals> totals(qint64 term);

} // namespace Fees
