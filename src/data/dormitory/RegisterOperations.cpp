/*
 * Keeps the dormitory's registers in the database: repairs, hygiene inspections with their room
 * results, visitors and late returns. Each public operation runs its checks and statements inside
 * one transaction, so a refusal or failed statement part-way ends the whole operation with that
 * outcome. The checks come first. Then the shared helpers (inserted, updating, deleting) build the
 * SQL from a Register description, write the audit log and note the changed table. Additions go
 * through adding, which hands back the new entry's number. Office settings, room numbers and
 * stored states are read within the same transaction as the write that depends on them.
 */
#include "data/dormitory/RegisterOperations.h"

#include "data/accounts/AuditLog.h"
#include "data/accounts/Rights.h"
#include "data/base/Clock.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Registers.h"
#include "data/dormitory/Visits.h"
#include "data/store/DBCtrl.h"

#include <QSet>

namespace DBCtrl {

namespace {

using Kind = Outcome::Kind;
using AuditLog::Record;
using Registers::storedTime;

// Refuses input as typed, before anything is written for it.
Outcome invalid(const QString &text)
{
    return Outcome::of(Kind::Invalid, text);
}

Value id(qint64 key)
{
    return Value::integer(key);
}

// An absent number becomes a Null column rather than 0, so "no bed given" stays distinct from any
// bed number.
Value optionalNumber(const std::optional<qint16> &number)
{
    return number ? Value(*number) : Value();
}

// A text that is blank is kept as Null.
Value optionalText(const QString &text)
{
    // Only blankness is tested: a text with content is stored exactly as given, surrounding spaces
    // included.
    return isBlank(text) ? Value() : Value(text);
}

// One register's table: where its entries are, what names them, and how the log and the
// windows know it.
struct Register
{
    // The table and key column are spliced into statements as text, since SQL cannot bind
    // identifiers as parameters. They have to match the database's own names exactly.
    QString table;
    QString key;
    // The kind under which the audit log files the entry's additions, edits and deletions.
    Record record;
    // The table reported through noteChange after a successful write. It need not be one to one
    // with registers: rounds and results share Table::Inspections.
    Table changes;
    QString entry; // as a message names an entry: 报修单, 访客登记, ...
};

// In these definitions the order is table, key column, log record, changed table, name in
// messages. The first two and the last are all plain strings, so swapping them would still
// compile.
const Register repairs{QStringLiteral("报修"), QStringLiteral("报修编号"), Record::Repair,
                       Table::Repairs, QStringLiteral("报修单")};
const Register rounds{QStringLiteral("卫生检查"), QStringLiteral("检查编号"), Record::Inspection,
                      Table::Inspections, QStringLiteral("卫生检查")};
// Results carry their own key, 结果编号, besides the 检查编号 of their round. Reporting them as
// Table::Inspections means that a change to one room's result counts as a change to the
// inspections.
const Register results{QStringLiteral("卫生检查结果"), QStringLiteral("结果编号"),
                       Record::InspectionResult, Table::Inspections,
                       QStringLiteral("卫生检查结果")};
const Register visits{QStringLiteral("访客登记"), QStringLiteral("访客编号"), Record::Visit,
                      Table::Visits, QStringLiteral("访客登记")};
const Register lateReturns{QStringLiteral("晚归登记"), QStringLiteral("晚归编号"),
                           Record::LateReturn, Table::LateReturns, QStringLiteral("晚归登记")};

// Names the entry by its message name and number: repair 12 gives 报修单[12]已不存在!
Outcome gone(const Register &r, qint64 key)
{
    return Outcome::of(Kind::Gone, QStringLiteral("%1[%2]已不存在!").arg(r.entry).arg(key));
}

// The statement's success, noted as a change of the register.
bool changed(bool ok, const Register &r)
{
    // A failed statement notes nothing, and the flag is passed through so that the call can sit
    // inside an && chain.
    if (ok)
        noteChange({r.changes, std::nullopt});
    return ok;
}

// The entry's columns as stored now, inside the transaction; Gone when it is not there.
Fallible<Recordset> entry(const Register &r, qint64 key, const QString &columns)
{
    // The columns come back in the order asked for, so callers read them by position: "状态, 报修时间"
    // gives the state as field(0) and the time as field(1). Passing just the key column turns this
    // into a plain existence check.
    Recordset rows;
    if (!select(QStringLiteral("select %1 from %2 where %3 = ?").arg(columns, r.table, r.key),
                {id(key)}, &rows))
        return failure();
    if (rows.recordCount() == 0)
        return gone(r, key);
    return rows;
}

// An insert of a new entry, its number read back and its entry in the log written.
Fallible<qint64> inserted(const Register &r, const QString &sql, const QList<Value> &params)
{
    // The returning clause is appended here, so the sql handed in must end with its values list
    // and have no returning of its own.
    const Fallible<qint64> key =
        insertReturningKey(sql + QStringLiteral(" returning ") + r.key, params);
    if (!key)
        return key;
    // The insert has already succeeded at this point, hence the constant true. If the log entry
    // then fails, the failure is returned and the caller's transaction ends with it.
    changed(true, r);
    if (!AuditLog::added(r.record, id(*key)))
        return failure();
    return key;
}

// An entry added in a transaction of its own: its checks and insert run by the steps, which
// hand back the new number.
Fallible<qint64> adding(const std::function<Fallible<qint64>()> &steps)
{
    // inOneTransaction passes on only an Outcome, so the number is carried out of the lambda
    // through this variable. It is returned only once the whole transaction has succeeded; a
    // number from an insert that did not last never reaches the caller.
    qint64 key = 0;
    const Outcome outcome = inOneTransaction([&] {
        const Fallible<qint64> added = steps();
        key = added.value;
        return added.outcome;
    });
    if (!outcome)
        return outcome;
    return key;
}

// An update of an entry with the log's entry of what changed; Gone when it is not there.
Outcome updating(const Register &r, qint64 key, const QString &assignments, QList<Value> params)
{
    // The edit record spans the update: beforeEdit fills it while the old values are still stored,
    // and afterEdit finishes it once the new ones are in. The order of the two around ExecuteSQL
    // must stay. When edit.before is empty, the row's existence is checked separately, because an
    // update matching no row is not an SQL error and would look like success.
    AuditLog::Edit edit;
    if (!AuditLog::beforeEdit(r.record, id(key), &edit))
        return failure();
    if (!edit.before) {
        // Without the log's look the row is looked for here.
        if (const Fallible<Recordset> there = entry(r, key, r.key); !there)
            return there.outcome;
    }
    // The key belongs to the last placeholder, the one in the where clause, so it is appended
    // after the caller's values. The assignments must therefore hold exactly as many placeholders
    // as the params passed in.
    params.append(id(key));
    // The && stops at the first failure: a failed update is neither noted as a change nor logged.
    return outcomeOf(changed(ExecuteSQL(QStringLiteral("update %1 set %2 where %3 = ?")
                                            .arg(r.table, assignments, r.key),
                                        params),
                             r) &&
                     AuditLog::afterEdit(edit));
}

// An entry deleted by an administrator, logged before it goes.
Outcome deleting(const Register &r, qint64 key)
{
    // Opens inOneTransaction itself, also when called from DelInspection and DelInspectionResult,
    // which are already inside one.
    return inOneTransaction([&] {
        // The role as the database has it now.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteEntries); !allowed)
            return allowed;
        // Deleting a row that is not there is no SQL error either, so the lookup is what lets a
        // second delete of the same entry answer Gone.
        if (const Fallible<Recordset> there = entry(r, key, r.key); !there)
            return there.outcome;
        // If the log entry cannot be written, the && leaves the delete unrun.
        return outcomeOf(
            AuditLog::deleting(r.record, r.key, id(key)) &&
            changed(ExecuteSQL(QStringLiteral("delete from %1 where %2 = ?").arg(r.table, r.key),
                               {id(key)}),
                    r));
    });
}

// The lists are a parameter so that the caller decides which kinds count: AddRepair passes the
// office's own, EditRepair a copy widened by the kind already stored.
Outcome checkRepair(const NewRepair &repair, const RegisterSettings::Lists &lists)
{
    if (!lists.repairKinds.contains(repair.Kind))
        return invalid(QStringLiteral("报修类别[%1]不在办公室的报修类别中!").arg(repair.Kind));
    if (isBlank(repair.Reporter))
        return invalid(QStringLiteral("请填写报修人!"));
    // The bed is optional. When given, 1 is the lowest accepted; 0 and below are refused.
    if (repair.Bed && *repair.Bed < 1)
        return invalid(QStringLiteral("床号[%1]应是正整数!").arg(*repair.Bed));
    return Outcome::done();
}

// Works in whole fen, the unit the 费用 column stores. Both ends of the range are accepted: 0
// passes, and so does exactly Money::largestFen, while one fen more is refused.
Outcome checkCost(Money cost)
{
    if (cost.isNegative())
        return invalid(QStringLiteral("费用不能是负数!"));
    if (cost.inFen() > Money::largestFen)
        return invalid(
            QStringLiteral("费用不能超过 %1!").arg(Money::fen(Money::largestFen).shown()));
    return Outcome::done();
}

// The room of a repair, and its reporter when a student living here reported it: the room's
// number as it is now.
Fallible<qint16> repairRoom(const NewRepair &repair)
{
    // The student's lookup serves only as a condition. The room found for the student is not
    // compared with repair.Room, so a student may report a fault in another room. With no student
    // number the reporter is just a name and this step is skipped.
    if (repair.Student) {
        if (const Fallible<Registers::Living> living = Registers::livingStudent(*repair.Student);
            !living)
            return living.outcome;
    }
    return Registers::roomStillThere(repair.Room);
}

// A round's date and inspector as typed.
Outcome checkRound(const QDate &date, const QString &inspector)
{
    // Validity is tested first, so the comparison with today only ever sees a real date. Today
    // itself is accepted, tomorrow is not.
    if (!date.isValid())
        return invalid(QStringLiteral("检查日期不是有效的日期!"));
    if (date > Clock::today())
        return invalid(QStringLiteral("检查日期不能晚于今天(%1)!")
                           .arg(Clock::today().toString(QStringLiteral("yyyy/M/d"))));
    if (isBlank(inspector))
        return invalid(QStringLiteral("请填写检查人!"));
    return Outcome::done();
}

// A room's result against the round's way of scoring and the office's grades.
Outcome checkResult(const RoomResult &result, RegisterSettings::Scoring scoring,
                    const RegisterSettings::Lists &lists, qint16 roomNo)
{
    // The two ways of scoring exclude each other: a scored round needs a score and must have no
    // grade, a graded round the reverse. A result filled in for the wrong way is refused rather
    // than having the extra field dropped.
    if (scoring == RegisterSettings::Scoring::Score) {
        if (!result.Score)
            return invalid(QStringLiteral("请填写房间[%1]的分数!").arg(roomNo));
        // Both ends count as valid: 0 and 100 pass, -1 and 101 are refused.
        if (*result.Score < 0 || *result.Score > 100)
            return invalid(QStringLiteral("房间[%1]的分数[%2]应在 0 到 100 之间!")
                               .arg(roomNo)
                               .arg(*result.Score));
        if (!result.Grade.isEmpty())
            return invalid(QStringLiteral("这次检查按分数评分,房间[%1]不能填写等级!").arg(roomNo));
        return Outcome::done();
    }
    if (result.Score)
        return invalid(QStringLiteral("这次检查按等级评分,房间[%1]不能填写分数!").arg(roomNo));
    if (result.Grade.isEmpty())
        return invalid(QStringLiteral("请填写房间[%1]的等级!").arg(roomNo));
    // The grades are the office's current ones, even when the round is older, so a grade since
    // removed from the list cannot be entered again.
    if (!lists.grades.contains(result.Grade))
        return invalid(QStringLiteral("房间[%1]的等级[%2]不在办公室的卫生等级中!")
                           .arg(roomNo)
                           .arg(result.Grade));
    return Outcome::done();
}

// The round's way of scoring, inside the transaction; Gone when the round is not there.
Fallible<RegisterSettings::Scoring> roundScoring(qint64 round)
{
    const Fallible<Recordset> there = entry(rounds, round, QStringLiteral("评分方式"));
    if (!there)
        return there.outcome;
    // Only the exact text for Grade selects grading; any other stored text is read as Score.
    return there->field(0).toString() ==
                   RegisterSettings::scoringText(RegisterSettings::Scoring::Grade)
               ? RegisterSettings::Scoring::Grade
               : RegisterSettings::Scoring::Score;
}

// A room's result written into a round: checked, then added or put in place of the room's.
Outcome writeResult(qint64 round, RegisterSettings::Scoring scoring,
                    const RegisterSettings::Lists &lists, const RoomResult &result)
{
    // Looks up the room's present number, which is used in the messages and stored beside the
    // room's identity. A room that is no longer there stops the write here.
    const Fallible<qint16> roomNo = Registers::roomStillThere(result.Room);
    if (!roomNo)
        return roomNo.outcome;
    if (const Outcome ok = checkResult(result, scoring, lists, *roomNo); !ok)
        return ok;
    // Keeps one result per room in a round: an existing row is updated in place, keeping its 结果编号,
    // and only a room without one gets a new row.
    Recordset had;
    if (!select(QStringLiteral("select 结果编号 from 卫生检查结果 where 检查编号 = ? and 房间标识 "
                               "= ?"),
                {id(round), result.Room}, &had))
        return failure();
    // Shared by both branches, so the order score, grade, remark must match the placeholders of
    // the update and the last three columns of the insert.
    const QList<Value> values{optionalNumber(result.Score), optionalText(result.Grade),
                              optionalText(result.Remark)};
    // The room number is written into the assignment text as digits, not bound, so values stays at
    // three entries for three placeholders before updating adds the key.
    if (had.recordCount() > 0)
        return updating(results, had.field(0).toInt(),
                        QStringLiteral("分数 = ?, 等级 = ?, 备注 = ?, 房间编号 = ") +
                            QString::number(*roomNo),
                        values);
    // Three leading values plus the three shared ones fill the six placeholders. The new result's
    // number is dropped, since callers need only the outcome.
    return inserted(results,
                    QStringLiteral("insert into 卫生检查结果 (检查编号, 房间标识, 房间编号, 分数, "
                                   "等级, 备注) values (?, ?, ?, ?, ?, ?)"),
                    QList<Value>{id(round), result.Room, *roomNo} + values)
        .outcome;
}

// The visit's times as typed: in not ahead of now, out (when given) neither, and not before in.
Fallible<QDateTime> visitTimes(const QDateTime &in, QDateTime *out)
{
    // out is both input and output: an invalid time means "not left yet" and is left alone, a
    // valid one is replaced by what pastMoment returned. The replacement happens only after all
    // checks pass.
    const Fallible<QDateTime> came = Registers::pastMoment(in, QStringLiteral("来访时间"));
    if (!came)
        return came;
    if (out->isValid()) {
        const Fallible<QDateTime> left = Registers::pastMoment(*out, QStringLiteral("离开时间"));
        if (!left)
            return left.outcome;
        // Leaving at the very moment of arrival is allowed; only an earlier time is refused.
        if (*left < *came)
            return invalid(QStringLiteral("离开时间不能早于来访时间!"));
        *out = *left;
    }
    return came;
}

// Without an idNumber both number checks are skipped, which is how EditVisit changes a visit
// without touching its document number. The limit applies after trimSpaces, so 40 characters with
// spaces around them still pass.
Outcome checkVisitor(const QString &name, const std::optional<QString> &idNumber)
{
    if (isBlank(name))
        return invalid(QStringLiteral("请填写访客姓名!"));
    if (idNumber && isBlank(*idNumber))
        return invalid(QStringLiteral("请填写访客的证件号码!"));
    if (idNumber && trimSpaces(*idNumber).size() > 40)
        return invalid(QStringLiteral("证件号码太长了,最多 40 个字符!"));
    return Outcome::done();
}

} // namespace

// The new request starts in the Waiting state with a cost of 0, which is a literal in the
// statement: eleven columns therefore take ten bound values. A cost can be set later by EditRepair
// or when MoveRepair finishes the request.
Fallible<qint64> AddRepair(const NewRepair &repair)
{
    return adding([&]() -> Fallible<qint64> {
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return lists.outcome;
        if (const Outcome ok = checkRepair(repair, *lists); !ok)
            return ok;
        const Fallible<QDateTime> reported =
            Registers::pastMoment(repair.Reported, QStringLiteral("报修时间"));
        if (!reported)
            return reported.outcome;
        const Fallible<qint16> roomNo = repairRoom(repair);
        if (!roomNo)
            return roomNo.outcome;
        return inserted(repairs,
                        QStringLiteral("insert into 报修 (房间标识, 房间编号, 床号, 报修类别, "
                                       "报修内容, 报修人, 学号, 报修时间, 状态, 费用, 登记人) "
                                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                        {repair.Room, *roomNo, optionalNumber(repair.Bed), repair.Kind,
                         optionalText(repair.Description), repair.Reporter,
                         optionalNumber(repair.Student), storedTime(*reported),
                         Repairs::stateText(Repairs::State::Waiting), Session::user()});
    });
}

// Rewrites what was reported and the cost. The state, the finisher and the finishing time are not
// touched here; they belong to MoveRepair.
Outcome EditRepair(qint64 key, const NewRepair &repair, Money cost)
{
    return inOneTransaction([&] {
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return lists.outcome;
        // A kind the office has since dropped may stay on the requests that have it.
        const Fallible<Recordset> was = entry(repairs, key, QStringLiteral("报修类别"));
        if (!was)
            return was.outcome;
        // Widens a copy of the list by this request's own kind only. If the office dropped kind A
        // and kind B, a request of kind A may keep A but cannot be changed to B.
        RegisterSettings::Lists allowed = *lists;
        allowed.repairKinds.append(was->field(0).toString());
        if (const Outcome ok = checkRepair(repair, allowed); !ok)
            return ok;
        if (const Outcome ok = checkCost(cost); !ok)
            return ok;
        const Fallible<QDateTime> reported =
            Registers::pastMoment(repair.Reported, QStringLiteral("报修时间"));
        if (!reported)
            return reported.outcome;
        // The room and student are looked up again on an edit, so the stored room number is
        // refreshed to the room's present one.
        const Fallible<qint16> roomNo = repairRoom(repair);
        if (!roomNo)
            return roomNo.outcome;
        return updating(
            repairs, key,
            QStringLiteral("房间标识 = ?, 房间编号 = ?, 床号 = ?, 报修类别 = ?, 报修内容 "
                           "= ?, 报修人 = ?, 学号 = ?, 报修时间 = ?, 费用 = ?"),
            {repair.Room, *roomNo, optionalNumber(repair.Bed), repair.Kind,
             optionalText(repair.Description), repair.Reporter, optionalNumber(repair.Student),
             storedTime(*reported), Value::integer(cost.inFen())});
    });
}

// finishedBy, cost and when matter only for a move to Done; for other target states they are
// neither checked nor stored.
Outcome MoveRepair(qint64 key, Repairs::State to, const QString &finishedBy, Money cost,
                   const QDateTime &when)
{
    using Repairs::State;
    return inOneTransaction([&] {
        // Where it stands now: another desk may have moved it meanwhile.
        const Fallible<Recordset> was = entry(repairs, key, QStringLiteral("状态, 报修时间"));
        if (!was)
            return was.outcome;
        const QString now = was->field(0).toString();
        // A stored text that names no known state is treated as Waiting when deciding on the move,
        // while the refusal message shows the text as stored.
        const State from = Repairs::stateNamed(now).value_or(State::Waiting);
        if (!Repairs::canMove(from, to))
            return Outcome::of(Kind::Refused, QStringLiteral("报修单[%1]是%2,不能改为%3!")
                                                  .arg(key)
                                                  .arg(now, Repairs::stateText(to)));
        if (to != State::Done)
            return updating(repairs, key, QStringLiteral("状态 = ?"), {Repairs::stateText(to)});
        if (isBlank(finishedBy))
            return invalid(QStringLiteral("请填写完成人!"));
        if (const Outcome ok = checkCost(cost); !ok)
            return ok;
        const Fallible<QDateTime> finished =
            Registers::pastMoment(when, QStringLiteral("完成时间"));
        if (!finished)
            return finished.outcome;
        // The finishing time is held against the report time read in this same transaction.
        // Finishing at the same moment is accepted.
        if (*finished < Registers::timeOf(was->field(1)))
            return invalid(QStringLiteral("完成时间不能早于报修时间!"));
        return updating(repairs, key,
                        QStringLiteral("状态 = ?, 完成人 = ?, 完成时间 = ?, 费用 = ?"),
                        {Repairs::stateText(to), finishedBy, storedTime(*finished),
                         Value::integer(cost.inFen())});
    });
}

Outcome DelRepair(qint64 key)
{
    return deleting(repairs, key);
}

// The round and all its results are one unit: if the third room's result is refused, the round and
// the two results before it do not remain. An empty list is accepted and gives a round without
// results.
Fallible<qint64> AddInspection(const QDate &date, const QString &inspector,
                               const QList<RoomResult> &given)
{
    return adding([&]() -> Fallible<qint64> {
        if (const Outcome ok = checkRound(date, inspector); !ok)
            return ok;
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return lists.outcome;
        // Repeated rooms have to be caught here. writeResult would take the second one as a
        // correction of the first and silently replace it.
        QSet<RoomId> seen;
        for (const RoomResult &result : given) {
            if (seen.contains(result.Room)) {
                // The number is needed for the message only; if the room cannot be found, the
                // message shows 0 instead of hiding the duplicate.
                const Fallible<qint16> roomNo = Registers::roomStillThere(result.Room);
                return invalid(QStringLiteral("房间[%1]在这次检查中填写了两次!")
                                   .arg(roomNo ? *roomNo : qint16(0)));
            }
            seen.insert(result.Room);
        }
        // The round goes in first because each result stores its number. The office's current way
        // of scoring is written into the row, so a later change of the setting does not alter how
        // this round is read.
        const Fallible<qint64> round =
            inserted(rounds,
                     QStringLiteral(
                         "insert into 卫生检查 (检查日期, 检查人, 评分方式, 登记人) values (?, ?, "
                         "?, ?)"),
                     {date.toString(Qt::ISODate), inspector,
                      RegisterSettings::scoringText(lists->scoring), Session::user()});
        if (!round)
            return round;
        for (const RoomResult &result : given) {
            if (const Outcome written = writeResult(*round, lists->scoring, *lists, result);
                !written)
                return written;
        }
        return round;
    });
}

// Only the date and the inspector can be corrected. The way of scoring stays fixed, since the
// results already stored were checked against it.
Outcome EditInspection(qint64 round, const QDate &date, const QString &inspector)
{
    return inOneTransaction([&] {
        if (const Outcome ok = checkRound(date, inspector); !ok)
            return ok;
        return updating(rounds, round, QStringLiteral("检查日期 = ?, 检查人 = ?"),
                        {date.toString(Qt::ISODate), inspector});
    });
}

// Adds the room's result or replaces the one it has. The scoring comes from the round itself, not
// from the office's present setting, so a graded round still takes grades after the office has
// switched to scores. Reading it first also answers Gone for a missing round before anything is
// written.
Outcome SetInspectionResult(qint64 round, const RoomResult &result)
{
    return inOneTransaction([&] {
        const Fallible<RegisterSettings::Scoring> scoring = roundScoring(round);
        if (!scoring)
            return scoring.outcome;
        const Fallible<RegisterSettings::Lists> lists = RegisterSettings::read();
        if (!lists)
            return lists.outcome;
        return writeResult(round, *scoring, *lists, result);
    });
}

Outcome DelInspectionResult(qint64 round, RoomId room)
{
    return inOneTransaction([&] {
        // Checked before the lookup, so an account without the right is refused whether or not the
        // room has a result.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteEntries); !allowed)
            return allowed;
        Recordset had;
        if (!select(
                QStringLiteral("select 结果编号 from 卫生检查结果 where 检查编号 = ? and 房间标识 "
                               "= ?"),
                {id(round), room}, &had))
            return failure();
        if (had.recordCount() == 0)
            return Outcome::of(Kind::Gone, QStringLiteral("这个房间在这次检查中没有结果!"));
        // The result is found by round and room, but deleted by its own key so that the shared
        // path logs and notes it.
        return deleting(results, had.field(0).toInt());
    });
}

Outcome DelInspection(qint64 round)
{
    return inOneTransaction([&] {
        // The results are deleted before deleting makes its own check of the right, so the right
        // has to be established here first.
        if (const Outcome allowed = Rights::check(Rights::Right::DeleteEntries); !allowed)
            return allowed;
        // Also ahead of the results: for a missing round their delete would match no rows and pass
        // as a success.
        if (const Fallible<Recordset> there = entry(rounds, round, rounds.key); !there)
            return there.outcome;
        // Its results first, each with its entry in the log.
        if (!AuditLog::deleting(Record::InspectionResult, rounds.key, id(round)) ||
            !changed(ExecuteSQL(QStringLiteral("delete from 卫生检查结果 where 检查编号 = ?"),
                                {id(round)}),
                     results))
            return failure();
        return deleting(rounds, round);
    });
}

Fallible<qint64> VisitIn(const NewVisit &visit)
{
    return adding([&]() -> Fallible<qint64> {
        if (const Outcome ok = checkVisitor(visit.Name, visit.IdNumber); !ok)
            return ok;
        // Left invalid on purpose: a visit is registered on arrival, so visitTimes checks only the
        // arrival and the 离开时间 column is not part of the insert.
        QDateTime out;
        const Fallible<QDateTime> in = visitTimes(visit.In, &out);
        if (!in)
            return in.outcome;
        const Fallible<Registers::Living> student = Registers::livingStudent(visit.Student);
        if (!student)
            return student.outcome;
        // Trimmed once, so that the full number and its masked form for display come from the same
        // text.
        const QString number = trimSpaces(visit.IdNumber);
        // The student's name and room are copied into the row, so the entry itself says whom and
        // where the visitor came to see at that time.
        return inserted(
            visits,
            QStringLiteral("insert into 访客登记 (姓名, 证件号码, 显示号码, 电话, 学号, "
                           "学生姓名, 房间标识, 房间编号, 来访时间, 登记人) values (?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {visit.Name, number, Visits::masked(number), optionalText(visit.Phone), visit.Student,
             student->name, student->room, student->roomNo, storedTime(*in), Session::user()});
    });
}

Outcome VisitOut(qint64 visit, const QDateTime &out)
{
    return inOneTransaction([&] {
        const Fallible<Recordset> was = entry(visits, visit, QStringLiteral("来访时间, 离开时间"));
        if (!was)
            return was.outcome;
        // A departure can be registered once. A second call would otherwise overwrite the first
        // time and who registered it; corrections go through EditVisit.
        if (!was->field(1).isNull())
            return Outcome::of(Kind::Refused, QStringLiteral("访客[%1]已于 %2 登记离开!")
                                                  .arg(visit)
                                                  .arg(Registers::timeText(was->field(1))));
        // Without a time given, the visitor leaves now. The value is then checked against the
        // arrival as stored, not one supplied by the caller.
        QDateTime left = out.isValid() ? out : Clock::now();
        if (const Fallible<QDateTime> in = visitTimes(Registers::timeOf(was->field(0)), &left); !in)
            return in.outcome;
        return updating(visits, visit, QStringLiteral("离开时间 = ?, 离开登记人 = ?"),
                        {storedTime(left), Session::user()});
    });
}

// Replaces the whole entry as typed, including the departure: passing an invalid out clears a
// departure already stored. The student and the room are not editable here.
Outcome EditVisit(qint64 visit, const QString &name, const std::optional<QString> &idNumber,
                  const QString &phone, const QDateTime &in, const QDateTime &out)
{
    return inOneTransaction([&] {
        if (const Outcome ok = checkVisitor(name, idNumber); !ok)
            return ok;
        // An edit must state the arrival, so an unset time is refused before visitTimes sees it.
        if (!in.isValid())
            return invalid(QStringLiteral("请填写来访时间!"));
        QDateTime left = out;
        const Fallible<QDateTime> came = visitTimes(in, &left);
        if (!came)
            return came.outcome;
        // Assignments and params grow side by side, and each placeholder added needs its value
        // appended in the same step. With a document number and a departure there are 4 + 2 + 1 =
        // 7 values, and updating adds the key as the eighth.
        QString assignments = QStringLiteral("姓名 = ?, 电话 = ?, 来访时间 = ?, 离开时间 = ?");
        QList<Value> params{name, optionalText(phone), storedTime(*came),
                            left.isValid() ? Value(storedTime(left)) : Value()};
        // Without a number given, the stored one and its display form both stay as they are.
        if (idNumber) {
            assignments += QStringLiteral(", 证件号码 = ?, 显示号码 = ?");
            params << trimSpaces(*idNumber) << Visits::masked(*idNumber);
        }
        // Who registered the leaving: kept, or the one correcting it when it was not left yet.
        if (left.isValid()) {
            assignments += QStringLiteral(", 离开登记人 = coalesce(离开登记人, ?)");
            params << Session::user();
        } else {
            // Cleared together with the departure, so no one is recorded as having registered a
            // leaving that is not there. The visit then counts as open, and VisitOut accepts it
            // again.
            assignments += QStringLiteral(", 离开登记人 = null");
        }
        return updating(visits, visit, assignments, params);
    });
}

Outcome DelVisit(qint64 visit)
{
    return deleting(visits, visit);
}

// The student's name and room are taken from the lookup, not from the caller, and copied into the
// row as they are at registration.
Fallible<qint64> AddLateReturn(const NewLateReturn &lateReturn)
{
    return adding([&]() -> Fallible<qint64> {
        const Fallible<QDateTime> back =
            Registers::pastMoment(lateReturn.Back, QStringLiteral("返回时间"));
        if (!back)
            return back.outcome;
        const Fallible<Registers::Living> student = Registers::livingStudent(lateReturn.Student);
        if (!student)
            return student.outcome;
        return inserted(lateReturns,
                        QStringLiteral("insert into 晚归登记 (学号, 姓名, 房间标识, 房间编号, "
                                       "返回时间, 原因, 登记人) values (?, ?, ?, ?, ?, ?, ?)"),
                        {lateReturn.Student, student->name, student->room, student->roomNo,
                         storedTime(*back), optionalText(lateReturn.Reason), Session::user()});
    });
}

// Only the time and the reason change; the student, name and room keep what was registered. A
// blank reason clears the stored one to Null.
Outcome EditLateReturn(qint64 key, const QDateTime &back, const QString &reason)
{
    return inOneTransaction([&] {
        if (!back.isValid())
            return invalid(QStringLiteral("请填写返回时间!"));
        const Fallible<QDateTime> when = Registers::pastMoment(back, QStringLiteral("返回时间"));
        if (!when)
            return when.outcome;
        return updating(lateReturns, key, QStringLiteral("返回时间 = ?, 原因 = ?"),
                        {storedTime(*when), optionalText(reason)});
    });
}

Outcome DelLateReturn(qint64 key)
{
    return deleting(lateReturns, key);
}

} // namespace DBCtrl
