// The building's registers (repairs, hygiene inspections, visitors, late returns) on both
// engines: what the record operations write and refuse, what the typed reads list, and that a
// visitor's document number never leaves the database whole but through its one read.

#include "data/dormitory/RegisterOperations.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/SpreadsheetReader.h"
#include "support/TestDatabase.h"

#include "data/accounts/AuditLog.h"
#include "data/base/Clock.h"
#include "data/base/Session.h"
#include "data/dormitory/Inspections.h"
#include "data/dormitory/LateReturns.h"
#include "data/dormitory/MonthReport.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegisterSettings.h"
#include "data/dormitory/Repairs.h"
#include "data/dormitory/Visits.h"
#include "data/store/Connection.h"
#include "data/store/DBCtrl.h"
#include "export/TableExport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <tuple>

using namespace DBCtrl;
using Repairs::State;

namespace {

// Adds nothing of its own. The tests are written once with TEST_P, and the engine is the
// parameter.
class BuildingRegisters : public EngineTest
{
};

// The tests' evening: 2026-12-22 21:00 on the desk.
QDateTime at(int day, int hour, int minute = 0)
{
    // Covers December 2026 only; tests that need another month write the date out.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// Makes the session a clerk's for as long as the object lives. The end of the scope makes it the
// administrator's again, also when a failed ASSERT leaves the test early.
struct AsClerk
{
    AsClerk()
    {
        Session::setUser(QStringLiteral("小王"));
        Session::setRole(Session::Role::Clerk);
    }
    ~AsClerk()
    {
        // Sets admin outright and not whoever was there before, since the tests outside such a
        // scope run as admin.
        Session::setUser(QStringLiteral("admin"));
        Session::setRole(Session::Role::Administrator);
    }
};

// The seven digits 9900101 in its middle fall under the mask. The tests search for them to find a
// number that got out whole.
const QString idNumber = QStringLiteral("330102199001011234");

NewVisit visitor(qint16 student, const QDateTime &in = QDateTime())
{
    // An empty time is entered as the clock's present one, so callers give a time only when the
    // order or the closing hour matters.
    return {QStringLiteral("王访客"), idNumber, QStringLiteral("13700000000"), student, in};
}

NewRepair repairOf(qint16 room, const QString &kind = QStringLiteral("水电"),
                   const QDateTime &reported = QDateTime())
{
    // The request names its reporter but gives no student number, so whether a student still lives
    // there plays no part unless a test sets one.
    return {roomNo(room),           std::nullopt, kind,    QStringLiteral("水龙头漏水"),
            QStringLiteral("张三"), std::nullopt, reported};
}

// Every row of the registers and the log, to see that a refused change wrote nothing.
QStringList everything(const TestDatabase &db)
{
    // The log and the office's settings are in the list too, so a refused change that only left a
    // log entry would also show as a difference.
    QStringList all;
    for (const char *table :
         {"报修", "卫生检查", "卫生检查结果", "访客登记", "晚归登记", "操作记录", "办公室设置"})
        all += db.rows(QStringLiteral("select * from %1").arg(QString::fromUtf8(table)));
    return all;
}

QString logged(const TestDatabase &db)
{
    // One line for each entry, its columns joined with a bar, the old value before the new.
    // Without coalesce an entry with no old or no new value would bring a null here.
    return db
        .rows(QStringLiteral("select 用户, 操作, 对象, 记录, coalesce(原值, ''), "
                             "coalesce(新值, '') from 操作记录 order by 编号"))
        .join(QLatin1Char('\n'));
}

} // namespace

// TEST_P only defines the tests; without this line that gives them their engines they would not
// run.
RUN_ON_EACH_ENGINE(BuildingRegisters);

// Three requests are entered out of the order of their report times (the 20th, the 21st, the
// 19th), so a list in the order of entry can't pass for a sorted one.
TEST_P(BuildingRegisters, RepairsListOpenRequestsFirstOldestFirstAndMoveOnlyAlongTheirStates)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    const Fallible<qint64> first = AddRepair(repairOf(101, QStringLiteral("水电"), at(20, 9)));
    const Fallible<qint64> second = AddRepair(repairOf(201, QStringLiteral("门窗"), at(21, 9)));
    const Fallible<qint64> third = AddRepair(repairOf(101, QStringLiteral("网络"), at(19, 9)));
    ASSERT_TRUE(first && second && third) << first.outcome.text.toStdString();
    // What a new request gets without being asked: waiting, at no cost, and signed by the user of
    // the session.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select 房间编号 || '|' || 报修类别 || '|' || 状态 || '|' || "
                                 "费用 || '|' || 登记人 from 报修 where 报修编号 = %1")
                      .arg(*first)),
        QStringLiteral("101|水电|待处理|0|admin"));

    // Finished: 处理中 first, then 已完成 with who and what it cost.
    EXPECT_TRUE(MoveRepair(*third, State::InHand));
    // The cost goes in as the text 25.50 and is kept as 2550 fen, which is checked on the whole
    // request below.
    EXPECT_TRUE(MoveRepair(*third, State::Done, QStringLiteral("李师傅"),
                           *Money::parse(QStringLiteral("25.50")), at(22, 20)));
    const Fallible<Rows<Repairs::Repair>> all = Repairs::list();
    ASSERT_TRUE(all);
    QList<qint64> order;
    for (const Repairs::Repair &r : all->toList())
        order.append(r.id);
    // The third was reported first, on the 19th, but it is finished and so goes behind the open
    // ones, which follow by the 20th and the 21st.
    EXPECT_EQ(order, (QList<qint64>{*first, *second, *third})) << "open first, oldest first";
    const Repairs::Repair done = all->at(2);
    EXPECT_EQ(done.state, State::Done);
    EXPECT_EQ(done.reported, at(19, 9));
    // Row 2 is the finished request, now as the text a list shows: the time in the desk's form and
    // the state in words.
    EXPECT_EQ(Registers::table(Repairs::shownColumns(all->snapshot()), all->snapshot()).rows.at(2),
              (QStringList{QString::number(*third), "101", "网络", "水龙头漏水", "张三",
                           "2026/12/19 09:00", "已完成"}));
    // The whole request, for its dialog.
    const std::optional<Repairs::Repair> whole = *Repairs::withId(*third);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->finishedBy, QStringLiteral("李师傅"));
    EXPECT_EQ(whole->finished, at(22, 20));
    EXPECT_EQ(whole->cost.inFen(), 2550);
    EXPECT_EQ(whole->room, roomNo(101));
    EXPECT_EQ(whole->clerk, QStringLiteral("admin"));

    // A room's requests, and the open ones.
    const Fallible<Rows<Repairs::Repair>> ofRoom = Repairs::ofRoom(roomNo(101));
    ASSERT_TRUE(ofRoom);
    // Both requests of room 101 count, the open one and the finished one, since a room's list does
    // not filter by state.
    EXPECT_EQ(ofRoom->size(), 2);
    Repairs::Filter open;
    open.openOnly = true;
    EXPECT_EQ(Repairs::list(open)->size(), 2);

    // Only the moves along the states; the refusal says where it stands.
    const struct
    {
        qint64 id;
        State to;
        bool allowed;
    } moves[] = {{*first, State::Done, false},      {*third, State::InHand, false},
                 {*third, State::Cancelled, false}, {*first, State::Waiting, false},
                 {*first, State::Cancelled, true},  {*first, State::InHand, false}};
    for (const auto &move : moves) {
        const Outcome moved = MoveRepair(move.id, move.to, QStringLiteral("李师傅"));
        EXPECT_EQ(bool(moved), move.allowed) << Repairs::stateText(move.to).toStdString();
        if (!move.allowed) {
            // A refusal has to name the state that was asked for, so the clerk can tell which move
            // was not possible.
            EXPECT_TRUE(
                moved.is(Outcome::Kind::Refused) &&
                moved.text.contains(QStringLiteral("不能改为") + Repairs::stateText(move.to)))
                << moved.text.toStdString();
        }
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select 状态 from 报修 where 报修编号 = %1").arg(*first)),
              QStringLiteral("已取消"));
    // A number that was never given is Gone, which is told apart from a move that is not allowed.
    EXPECT_TRUE(MoveRepair(999, State::InHand).is(Outcome::Kind::Gone));

    // Each change in the log, with what it was and what it became.
    EXPECT_TRUE(logged(db).contains(
        QStringLiteral("admin|修改|报修|%1|状态: 处理中; 完成人: ; 完成时间: ; 费用: 0.00|状态: "
                       "已完成; 完成人: 李师傅; 完成时间: 2026-12-22T")
            .arg(*third)))
        << logged(db).toStdString();
    EXPECT_TRUE(logged(db).contains(QStringLiteral("费用: 25.50")));
}

// A clerk makes nine changes and is refused six, then the administrator carries out the five
// deletions among those six.
TEST_P(BuildingRegisters,
       ClerksEnterAndCloseEntriesAndOnlyAnAdministratorDeletesOneOrChangesTheLists)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    NoticeRecorder notices;
    // Declared outside the clerk's block because the administrator's half deletes these same
    // entries.
    qint64 repair = 0, visit = 0, late = 0, round = 0;
    {
        // Lasts to the closing brace of this block; the deletions after it run as the
        // administrator again.
        const AsClerk clerk;
        repair = AddRepair(repairOf(101)).value;
        visit = VisitIn(visitor(1, at(22, 19))).value;
        late = AddLateReturn({2, at(22, 20), QStringLiteral("社团活动")}).value;
        round = AddInspection(QDate(2026, 12, 22), QStringLiteral("赵老师"),
                              {{roomNo(101), 90, QString(), QString()}})
                    .value;
        // A failed entry would leave 0 here, and the checks below would then be about entries that
        // don't exist.
        ASSERT_TRUE(repair && visit && late && round);
        EXPECT_TRUE(MoveRepair(repair, State::InHand));
        EXPECT_TRUE(VisitOut(visit, at(22, 20, 30)));
        EXPECT_TRUE(SetInspectionResult(round, {roomNo(102), 75, QString(), QString()}));
        EXPECT_TRUE(EditLateReturn(late, at(22, 20, 5), QStringLiteral("社团活动结束晚")));

        // Taken after the permitted changes, so whatever differs later must come from one of the
        // refused calls.
        const QStringList before = everything(db);
        // Kept as functions so that the loop can clear the recorder before each call and count
        // that call's notices alone.
        const std::function<Outcome()> refused[] = {
            [&] { return DelRepair(repair); },
            [&] { return DelVisit(visit); },
            [&] { return DelLateReturn(late); },
            [&] { return DelInspectionResult(round, roomNo(102)); },
            [&] { return DelInspection(round); },
            [&] {
                RegisterSettings::Lists lists;
                lists.lateLimit = 5;
                return RegisterSettings::save(lists);
            },
        };
        for (const auto &run : refused) {
            notices.clear();
            const Outcome outcome = run();
            EXPECT_TRUE(outcome.is(Outcome::Kind::Refused)) << outcome.text.toStdString();
            // A refusal for want of a right is told by the operation itself, exactly once, and
            // told tells the caller that this has been done.
            EXPECT_TRUE(outcome.told);
            EXPECT_EQ(notices.texts().size(), 1);
        }
        // The log is part of the comparison, so a refused attempt leaves no entry there either.
        EXPECT_EQ(everything(db), before);
        // Four entries: repair, visit, late return and round. Two results: room 101 with the round
        // and room 102 after it. Three changes: the repair's move, the visitor's departure and the
        // edited late return.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 用户 = '小王'")),
                  QStringLiteral("9"))
            << "four entries, two results, three changes";
    }
    EXPECT_TRUE(DelRepair(repair));
    EXPECT_TRUE(DelVisit(visit));
    EXPECT_TRUE(DelLateReturn(late));
    // Takes one of the round's two results away by itself, so the deletion of the round below
    // still has one to take along.
    EXPECT_TRUE(DelInspectionResult(round, roomNo(102)));
    EXPECT_TRUE(DelInspection(round));
    // 卫生检查结果 is among them: no result may stay behind without its round.
    for (const char *table : {"报修", "卫生检查", "卫生检查结果", "访客登记", "晚归登记"})
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ") + QString::fromUtf8(table)),
                  QStringLiteral("0"));
    // In the new database the round and its first result both have number 1, so round stands for
    // the result of room 101 and round + 1, which is 2, for that of room 102. The log shows 2
    // first, deleted alone, then 1 and after it the round.
    EXPECT_EQ(db.rows(QStringLiteral("select 对象 || ' ' || 记录 from 操作记录 where 操作 = '删除' "
                                     "order by 编号")),
              (QStringList{QStringLiteral("报修 %1").arg(repair),
                           QStringLiteral("访客登记 %1").arg(visit),
                           QStringLiteral("晚归登记 %1").arg(late),
                           QStringLiteral("卫生检查结果 %1").arg(round + 1),
                           QStringLiteral("卫生检查结果 %1").arg(round),
                           QStringLiteral("卫生检查 %1").arg(round)}))
        << "every result goes with its round, each logged";
    EXPECT_TRUE(DelRepair(repair).is(Outcome::Kind::Gone));
}

// Each case breaks one rule and is compared on three points: the kind of the outcome, its whole
// text, and that no table of the registers or the log changed.
TEST_P(BuildingRegisters, BadInputIsToldClearlyAndWritesNothing)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    const qint64 visit = VisitIn(visitor(1, at(22, 19))).value;
    // A round may be entered without results. It holds scores, the office's way at that moment,
    // and one of the cases below relies on this.
    const qint64 round = AddInspection(QDate(2026, 12, 20), QStringLiteral("赵老师"), {}).value;
    const qint64 repair = AddRepair(repairOf(101)).value;
    RegisterSettings::Lists grades;
    grades.scoring = RegisterSettings::Scoring::Grade;
    ASSERT_TRUE(visit && round && repair);
    // Student 3 moves out: nothing more can be entered for her.
    ASSERT_TRUE(DelStuInfo(qint16(3)));
    NoticeRecorder notices;
    const struct
    {
        const char *label;
        std::function<Outcome()> run;
        // Invalid stands for input that breaks a rule, Gone for a student who is no longer living
        // there.
        Outcome::Kind kind;
        QString text;
    } cases[] = {
        {"out before in", [&] { return VisitOut(visit, at(22, 18)); }, Outcome::Kind::Invalid,
         QStringLiteral("离开时间不能早于来访时间!")},
        {"a visit in the future", [&] { return VisitIn(visitor(1, at(22, 23))).outcome; },
         Outcome::Kind::Invalid, QStringLiteral("来访时间不能晚于现在(2026/12/22 21:00)!")},
        {"an edit out before in",
         [&] {
             // One minute is enough: in at 19:00 and out at 18:59. The visitor's number is passed
             // as nullopt, so this edit brings no new one.
             return EditVisit(visit, QStringLiteral("王访客"), std::nullopt, QString(), at(22, 19),
                              at(22, 18, 59));
         },
         Outcome::Kind::Invalid, QStringLiteral("离开时间不能早于来访时间!")},
        {"a score above 100",
         [&] {
             // 101 is the room and also the score, just past the upper end of 0 to 100; the text
             // names both.
             return SetInspectionResult(round, {roomNo(101), 101, QString(), QString()});
         },
         Outcome::Kind::Invalid, QStringLiteral("房间[101]的分数[101]应在 0 到 100 之间!")},
        {"a score below 0",
         [&] {
             // Room 102 comes first with a valid 80 and only room 201 is wrong. Still nothing may
             // be written, neither the round nor the good result.
             return AddInspection(QDate(2026, 12, 21), QStringLiteral("赵老师"),
                                  {{roomNo(102), 80, QString(), QString()},
                                   {roomNo(201), -1, QString(), QString()}})
                 .outcome;
         },
         Outcome::Kind::Invalid, QStringLiteral("房间[201]的分数[-1]应在 0 到 100 之间!")},
        {"a grade in a round of scores",
         [&] {
             // The round was entered for scores, so a grade does not stand in for one and the
             // missing score is what gets told.
             return SetInspectionResult(
                 round, {roomNo(101), std::nullopt, QStringLiteral("优"), QString()});
         },
         Outcome::Kind::Invalid, QStringLiteral("请填写房间[101]的分数!")},
        {"an inspection tomorrow",
         [&] { return AddInspection(QDate(2026, 12, 23), QStringLiteral("赵老师")).outcome; },
         Outcome::Kind::Invalid, QStringLiteral("检查日期不能晚于今天(2026/12/22)!")},
        {"a round moved to tomorrow",
         [&] { return EditInspection(round, QDate(2026, 12, 23), QStringLiteral("赵老师")); },
         Outcome::Kind::Invalid, QStringLiteral("检查日期不能晚于今天(2026/12/22)!")},
        {"a visit to a student who moved out", [&] { return VisitIn(visitor(3)).outcome; },
         Outcome::Kind::Gone, QStringLiteral("学号为[3]的学生不在住(已迁出或没有入住),不能登记!")},
        {"a late return of a student who moved out",
         [&] {
             return AddLateReturn({3, at(22, 20), QString()}).outcome;
         },
         Outcome::Kind::Gone, QStringLiteral("学号为[3]的学生不在住(已迁出或没有入住),不能登记!")},
        {"a repair reported by a student who moved out",
         [&] {
             // The room and the kind are valid, which leaves the student as the only reason to
             // turn it down. This local repair hides the number of the same name outside.
             NewRepair repair = repairOf(201);
             repair.Student = 3;
             return AddRepair(repair).outcome;
         },
         Outcome::Kind::Gone, QStringLiteral("学号为[3]的学生不在住(已迁出或没有入住),不能登记!")},
        {"a kind the office does not keep",
         [&] { return AddRepair(repairOf(101, QStringLiteral("电梯"))).outcome; },
         Outcome::Kind::Invalid, QStringLiteral("报修类别[电梯]不在办公室的报修类别中!")},
        {"a negative cost", [&] { return EditRepair(repair, repairOf(101), Money::fen(-1)); },
         Outcome::Kind::Invalid, QStringLiteral("费用不能是负数!")},
        {"a visitor without a number",
         [&] {
             NewVisit v = visitor(1);
             // Blanks alone count as no number.
             v.IdNumber = QStringLiteral("  ");
             return VisitIn(v).outcome;
         },
         Outcome::Kind::Invalid, QStringLiteral("请填写访客的证件号码!")},
        {"lists without grades",
         [&] {
             RegisterSettings::Lists lists;
             // One grade is too few to tell a pass from a failure; the lists need at least two.
             lists.grades = {QStringLiteral("优")};
             return RegisterSettings::save(lists);
         },
         Outcome::Kind::Invalid, QStringLiteral("卫生等级至少要有 2 项!")},
    };
    for (const auto &c : cases) {
        // Taken anew for each case, so a failure points to the case that wrote something.
        const QStringList before = everything(db);
        const Outcome outcome = c.run();
        EXPECT_EQ(outcome.kind, c.kind) << c.label << ": " << outcome.text.toStdString();
        EXPECT_EQ(outcome.text, c.text) << c.label;
        EXPECT_EQ(everything(db), before) << c.label;
    }
    // Unlike a missing right, these outcomes come back without a notice, so that the window can
    // tell them in its own place.
    EXPECT_TRUE(notices.notices.isEmpty()) << "the window tells of bad input, not the data store";
}

// Checks the mask itself first, then enters one visit, changes its number, and looks for the whole
// number in each place the data goes to.
TEST_P(BuildingRegisters, AVisitorsNumberIsShownMaskedEverywhereAndReadWholeOnlyByAnAdministrator)
{
    const struct
    {
        // Long numbers keep four characters at each end: 18 give ten stars, 15 give seven. The
        // eight of E1234567 keep two at each end, and the three of G12 keep none, as what is left
        // would give them away. Blanks around a number are cut off before it is masked.
        QString whole, shown;
    } masks[] = {
        {QStringLiteral("330102199001011234"), QStringLiteral("3301**********1234")},
        {QStringLiteral(" 33010219900101123X "), QStringLiteral("3301**********123X")},
        {QStringLiteral("330102900101123"), QStringLiteral("3301*******1123")},
        {QStringLiteral("E1234567"), QStringLiteral("E1****67")},
        {QStringLiteral("G12"), QStringLiteral("***")},
    };
    for (const auto &m : masks)
        EXPECT_EQ(Visits::masked(m.whole), m.shown) << m.whole.toStdString();

    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    const Fallible<qint64> visit = VisitIn(visitor(1, at(22, 19)));
    ASSERT_TRUE(visit) << visit.outcome.text.toStdString();
    // Gives the visit a second number, so that the log has to mask an old and a new one. Both
    // numbers have the digits 9900101 in the middle.
    ASSERT_TRUE(EditVisit(*visit, QStringLiteral("王访客"), QStringLiteral("330102199001015678"),
                          QString(), at(22, 19), QDateTime()));
    ASSERT_TRUE(VisitOut(*visit, at(22, 20)));

    // The list, its table (an export, a printout, the tool), and the log.
    const Fallible<Rows<Visits::Visit>> list = Visits::list();
    ASSERT_TRUE(list);
    const Recordset &rows = list->snapshot();
    // Goes through each column the read brings back and not only those shown, so a whole number in
    // a column that no list displays would be found too.
    for (int c = 0; c < rows.fieldCount(); ++c)
        EXPECT_FALSE(rows.value(0, c).toString().contains(QStringLiteral("9900101")))
            << rows.fieldNames().at(c).toStdString();
    EXPECT_EQ(list->at(0).shownId, QStringLiteral("3301**********5678"));
    // The same table goes into the export below, so what is checked here is what gets written.
    const TextTable table = Registers::table(Visits::shownColumns(rows), rows);
    EXPECT_TRUE(table.rows.at(0).contains(QStringLiteral("3301**********5678")));
    EXPECT_FALSE(table.rows.at(0).join(u'|').contains(QStringLiteral("9900101")));
    // Exported as a list's export writes it, .csv and .xlsx, read back by another reader.
    QTemporaryDir dir;
    for (const char *name : {"访客.csv", "访客.xlsx"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(TableExport::write(path, table, QStringLiteral("访客登记")));
        const ReadSheet sheet = readSpreadsheet(path);
        ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
        // Row 0 holds the headers, so row 1 is the visit, and its third column is the number.
        EXPECT_EQ(sheet.cells.at(1).at(2), QStringLiteral("3301**********5678")) << name;
        for (const QStringList &row : sheet.cells)
            EXPECT_FALSE(row.join(u'|').contains(QStringLiteral("9900101"))) << name;
    }
    EXPECT_FALSE(logged(db).contains(QStringLiteral("9900101"))) << logged(db).toStdString();
    // The edit also dropped the telephone, so the old side ends with it. The new side begins right
    // at the number, because the visitor's name did not change and is not repeated.
    EXPECT_TRUE(logged(db).contains(QStringLiteral("证件号码: 3301**********1234; 电话: "
                                                   "13700000000|证件号码: 3301**********5678")))
        << logged(db).toStdString();

    // The whole number, for an administrator only.
    EXPECT_EQ(*Visits::wholeIdNumber(*visit), QStringLiteral("330102199001015678"));
    // From here to the end of the test the session is a clerk's; the read just above had to come
    // before it.
    const AsClerk clerk;
    NoticeRecorder notices;
    const Fallible<QString> refused = Visits::wholeIdNumber(*visit);
    EXPECT_TRUE(refused.outcome.is(Outcome::Kind::Refused));
    // The value stays empty when the read is refused, so a caller that shows it without looking at
    // the outcome gives nothing away.
    EXPECT_TRUE(refused->isEmpty());
    EXPECT_EQ(notices.texts(),
              QStringList{QStringLiteral("只有管理员才能查看访客的完整证件号码。")});
}

// Four visits, one of them ended, are asked about at different hours. What matters is the last
// closing that has passed by the given time and who came before it.
TEST_P(BuildingRegisters, VisitorsInsideAreListedAndThoseLeftPastTheClosingHourNeedAttention)
{
    TestDatabase db(standardSeed());
    // At 23:00 the visit of 22:30 already lies in the past and can be entered.
    const Clock::SetFor late(at(22, 23));
    const qint64 yesterday = VisitIn(visitor(1, at(21, 20))).value;
    const qint64 evening = VisitIn(visitor(2, at(22, 19))).value;
    const qint64 gone = VisitIn(visitor(3, at(22, 18))).value;
    const qint64 night = VisitIn(visitor(3, at(22, 22, 30))).value;
    ASSERT_TRUE(yesterday && evening && gone && night);
    // Ended without a time, after which the visit must drop out of those inside.
    ASSERT_TRUE(VisitOut(gone));
    // A second departure must not overwrite the first; the refusal tells when the visitor left.
    const Outcome twice = VisitOut(gone);
    EXPECT_TRUE(twice.is(Outcome::Kind::Refused) && twice.text.contains(QStringLiteral("已于")))
        << twice.text.toStdString();

    QList<qint64> inside;
    for (const Visits::Visit &v : Visits::inside()->toList())
        inside.append(v.id);
    EXPECT_EQ(inside, (QList<qint64>{night, evening, yesterday})) << "the latest first";

    // Closing at 22:00: at 23:00 those who came before 22:00; at 10:00 the next morning, the
    // same, as that closing is the last that passed.
    const auto pastClosing = [](const QDateTime &now) {
        QList<qint64> ids;
        for (const Visits::Visit &v : Visits::pastClosing(now)->toList())
            ids.append(v.id);
        return ids;
    };
    // The last closing was the 22nd at 22:00. The visits of 19:00 and of the day before came
    // earlier; the one of 22:30 came after it and is not late yet.
    EXPECT_EQ(pastClosing(at(22, 23)), (QList<qint64>{evening, yesterday}));
    EXPECT_EQ(pastClosing(at(23, 10)), (QList<qint64>{evening, yesterday}));
    // At 21:00 that day's closing is still to come, so the one of the 21st at 22:00 counts, and
    // only the visit of 20:00 on the 21st came before it.
    EXPECT_EQ(pastClosing(at(22, 21)), (QList<qint64>{yesterday}));
    RegisterSettings::Lists lists;
    // With closing at 23:30, 23:00 on the 22nd falls before that day's closing. The last one is
    // then the 21st at 23:30, and the visitor of 19:00 drops out.
    lists.closing = QTime(23, 30);
    ASSERT_TRUE(RegisterSettings::save(lists));
    EXPECT_EQ(pastClosing(at(22, 23)), (QList<qint64>{yesterday}));

    // A student's visits.
    EXPECT_EQ(Visits::ofStudent(3)->size(), 2);
}

// One round is filled in room by room and a second one in a single call; the ranking then takes
// both together.
TEST_P(BuildingRegisters, ARoundIsEnteredRoomByRoomAndEachBuildingsRoomsAreRankedForAMonth)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    const Fallible<qint64> first = AddInspection(QDate(2026, 12, 1), QStringLiteral("赵老师"));
    ASSERT_TRUE(first) << first.outcome.text.toStdString();
    // The sheet: every room by number, none with a result yet.
    const Fallible<Rows<Inspections::Result>> sheet = Inspections::sheet(*first);
    ASSERT_TRUE(sheet);
    QStringList rooms;
    // A star would mark a room that already has a result. The expected names have none, and room
    // 301 is there although it never gets one in this round.
    for (const Inspections::Result &r : sheet->toList())
        rooms.append(QString::number(r.roomNo) + (r.given() ? QStringLiteral("*") : QString()));
    EXPECT_EQ(rooms, (QStringList{"101", "102", "201", "301"}));
    // Room 301 is left out, so it has one result in December where the others have two.
    for (const auto &[room, score] : {std::pair{101, 80}, {102, 95}, {201, 55}})
        ASSERT_TRUE(SetInspectionResult(
            *first, {roomNo(room), qint16(score), QString(), QStringLiteral("备注")}));
    // A room entered again replaces its result.
    ASSERT_TRUE(SetInspectionResult(*first, {roomNo(101), 70, QString(), QString()}));
    // The 70 took the place of the 80. A second result beside it would also spoil the count of
    // rooms below, which stays at 3 after four entries.
    EXPECT_EQ(Inspections::sheet(*first)->at(0).score, std::optional<qint16>(70));
    EXPECT_EQ(Inspections::round(*first)->value().rooms, 3);

    const Fallible<qint64> second = AddInspection(QDate(2026, 12, 15), QStringLiteral("钱老师"),
                                                  {{roomNo(101), 90, QString(), QString()},
                                                   {roomNo(102), 75, QString(), QString()},
                                                   {roomNo(201), 58, QString(), QString()},
                                                   {roomNo(301), 85, QString(), QString()}});
    ASSERT_TRUE(second) << second.outcome.text.toStdString();
    // November's round counts for November only.
    ASSERT_TRUE(AddInspection(QDate(2026, 11, 30), QStringLiteral("钱老师"),
                              {{roomNo(201), 100, QString(), QString()}}));

    // The month is found from any day in it; the first is used here.
    const Fallible<QList<Inspections::Ranked>> ranked =
        Inspections::ranking(Registers::monthOf(QDate(2026, 12, 1)));
    ASSERT_TRUE(ranked);
    const TextTable table = Inspections::rankingTable(*ranked, RegisterSettings::Scoring::Score);
    QStringList shown;
    for (const QStringList &row : table.rows)
        shown.append(row.join(u'|'));
    // 102 and 301 both average 85 and share the first place; 201 the lowest.
    EXPECT_EQ(shown, (QStringList{"未分楼栋|1|102|2|85.0|75", "未分楼栋|1|301|1|85.0|85",
                                  "未分楼栋|3|101|2|80.0|70", "未分楼栋|4|201|2|56.5|55"}))
        << shown.join(u'\n').toStdString();
}

// The office goes over from scores to grades between two rounds. Each round has to keep the way it
// was entered in, and the month's lists have to cope with both.
TEST_P(BuildingRegisters, TheRoomsBelowTheMarkAndRoundsOfGradesFollowTheOfficesLists)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 21));
    // One on each side of the mark: 59 is below it, 60 just passes.
    ASSERT_TRUE(AddInspection(QDate(2026, 12, 1), QStringLiteral("赵老师"),
                              {{roomNo(101), 59, QString(), QStringLiteral("地面脏")},
                               {roomNo(102), 60, QString(), QString()}}));
    RegisterSettings::Lists lists;
    lists.scoring = RegisterSettings::Scoring::Grade;
    // The order has a meaning, best first: what comes after passGrade is below the mark, here 不合格
    // alone.
    lists.grades = {QStringLiteral("优秀"), QStringLiteral("合格"), QStringLiteral("不合格")};
    lists.passGrade = QStringLiteral("合格");
    ASSERT_TRUE(RegisterSettings::save(lists));
    EXPECT_EQ(*RegisterSettings::read(), lists);
    // Entered after the save, so this round goes by grades.
    const Fallible<qint64> graded =
        AddInspection(QDate(2026, 12, 8), QStringLiteral("赵老师"),
                      {{roomNo(101), std::nullopt, QStringLiteral("优秀"), QString()},
                       {roomNo(201), std::nullopt, QStringLiteral("不合格"), QString()}});
    ASSERT_TRUE(graded) << graded.outcome.text.toStdString();
    // 优 was a grade in the lists before the change, and the new 优秀 only begins with it. The whole
    // grade has to match one the office keeps now.
    const Outcome wrongGrade =
        SetInspectionResult(*graded, {roomNo(102), std::nullopt, QStringLiteral("优"), QString()});
    EXPECT_EQ(wrongGrade.text, QStringLiteral("房间[102]的等级[优]不在办公室的卫生等级中!"));
    const Outcome score = SetInspectionResult(*graded, {roomNo(102), 90, QString(), QString()});
    EXPECT_EQ(score.text, QStringLiteral("这次检查按等级评分,房间[102]不能填写分数!"));
    // The round of scores keeps its way when the office changes its own.
    EXPECT_TRUE(SetInspectionResult(*graded - 1, {roomNo(201), 88, QString(), QString()}));

    const Fallible<Rows<Inspections::Result>> below =
        Inspections::below(Registers::monthOf(QDate(2026, 12, 1)));
    ASSERT_TRUE(below);
    QStringList found;
    // Shows the score where there is one and otherwise the grade, followed by the remark.
    for (const Inspections::Result &r : below->toList())
        found.append(QStringLiteral("%1 %2%3").arg(r.roomNo).arg(
            r.score ? QString::number(*r.score) : r.grade, r.remark));
    // The later round comes first. Room 102 with 60 and room 101 with 优秀 are missing because they
    // pass.
    EXPECT_EQ(found, (QStringList{"201 不合格", "101 59地面脏"}));
    // The way of scoring is handed over and decides which rounds count. Rooms 101 and 201 each
    // have a score and a grade in December, yet both are shown with one round, the graded one.
    const TextTable grades = Inspections::rankingTable(
        *Inspections::ranking(Registers::monthOf(QDate(2026, 12, 1))), lists.scoring);
    EXPECT_EQ(grades.headers.at(4), QStringLiteral("平均等级"));
    // mid(2) leaves out the building and the place, which are not the point here.
    EXPECT_EQ(grades.rows.at(0).mid(2), (QStringList{"101", "1", "优秀", "优秀"}));
    EXPECT_EQ(grades.rows.at(1).mid(2), (QStringList{"201", "1", "不合格", "不合格"}));

    // The lists changed, each setting with its entry in the log.
    EXPECT_EQ(
        db.rows(QStringLiteral("select 记录 || ': ' || 原值 || ' -> ' || 新值 from 操作记录 "
                               "where 对象 = '办公室设置' order by 编号")),
        (QStringList{"卫生评分方式: 分数 -> 等级", "卫生等级: 优、良、中、差 -> 优秀、合格、不合格",
                     "卫生合格等级: 中 -> 合格"}));
}

// Counts by term: the edges of the terms first, then two students just on and just over the limit.
TEST_P(BuildingRegisters, AStudentsLateReturnsAreCountedForTheTermAndThoseOverTheLimitListed)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 23));
    // One term runs from 1 August to 31 January, across the turn of the year, the other from 1
    // February to 31 July. The four checks stand on these edges.
    EXPECT_EQ(LateReturns::termOf(QDate(2026, 12, 22)).from, QDate(2026, 8, 1));
    EXPECT_EQ(LateReturns::termOf(QDate(2027, 1, 31)).to, QDate(2027, 1, 31));
    EXPECT_EQ(LateReturns::termOf(QDate(2027, 2, 1)).from, QDate(2027, 2, 1));
    EXPECT_EQ(LateReturns::termOf(QDate(2026, 7, 31)).to, QDate(2026, 7, 31));
    // Student 1: four this term, one in the spring; student 2: three.
    for (const QDateTime &back : {at(1, 23), at(5, 23), at(10, 23, 30), at(22, 22, 50)})
        ASSERT_TRUE(AddLateReturn({1, back, QStringLiteral("自习")}));
    // Lies in the spring term, so it is part of the student's whole list of 5 but not of the 4
    // this term.
    ASSERT_TRUE(AddLateReturn({1, QDateTime(QDate(2026, 5, 1), QTime(23, 0)), QString()}));
    for (const QDateTime &back : {at(2, 23), at(3, 23), at(4, 23)})
        ASSERT_TRUE(AddLateReturn({2, back, QString()}));
    const Registers::Period term = LateReturns::termOf(Clock::today());
    EXPECT_EQ(*LateReturns::countIn(1, term), 4);
    EXPECT_EQ(*LateReturns::countIn(2, term), 3);
    EXPECT_EQ(LateReturns::ofStudent(1)->size(), 5);
    // The latest comes first. The name and the room were not given when it was entered; they come
    // from the student.
    const LateReturns::LateReturn latest = LateReturns::ofStudent(1)->at(0);
    EXPECT_EQ(latest.back, at(22, 22, 50));
    EXPECT_EQ(latest.name, QStringLiteral("张三"));
    EXPECT_EQ(latest.roomNo, 101);

    // Over the office's limit of 3: student 1 only; over 2: both, the most first.
    const Fallible<Rows<LateReturns::Frequent>> over = LateReturns::overLimit(term);
    ASSERT_TRUE(over);
    // The limit itself is still allowed: student 2 with exactly 3 is not listed, student 1 with 4
    // is.
    ASSERT_EQ(over->size(), 1);
    EXPECT_EQ(over->at(0).student, 1);
    EXPECT_EQ(over->at(0).count, 4);
    EXPECT_EQ(over->at(0).last, at(22, 22, 50));
    // A limit given by the caller takes the place of the office's, and now the 3 of student 2 are
    // too many.
    const Fallible<Rows<LateReturns::Frequent>> overTwo = LateReturns::overLimit(term, 2);
    ASSERT_EQ(overTwo->size(), 2);
    EXPECT_EQ(overTwo->at(1).student, 2);
    // The room has no building, which the list puts in words instead of leaving the cell empty.
    // The time is that of the latest return.
    EXPECT_EQ(Registers::table(LateReturns::frequentColumns(), overTwo->snapshot()).rows.at(1),
              (QStringList{"2", "李四", "未分楼栋", "101", "3", "2026/12/4 23:00"}));
}

// Fills each register with entries inside the month, outside it and across its edge, then compares
// the report's tables row by row.
TEST_P(BuildingRegisters, TheMonthReportSumsEachRegisterOfTheMonth)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 23));
    // Repairs: two opened in December, one of them finished after 30 hours for ¥120; one opened
    // in November and finished in December after 48 hours; one of November only.
    const qint64 water = AddRepair(repairOf(101, QStringLiteral("水电"), at(20, 8))).value;
    ASSERT_TRUE(AddRepair(repairOf(102, QStringLiteral("水电"), at(21, 8))));
    const qint64 door = AddRepair(repairOf(201, QStringLiteral("门窗"),
                                           QDateTime(QDate(2026, 11, 30), QTime(12, 0))))
                            .value;
    ASSERT_TRUE(AddRepair(
        repairOf(201, QStringLiteral("网络"), QDateTime(QDate(2026, 11, 2), QTime(12, 0)))));
    // Both have to be in hand before they can be finished.
    for (const qint64 id : {water, door})
        ASSERT_TRUE(MoveRepair(id, State::InHand));
    // From the 20th at 8:00 to the 21st at 14:00 makes the 30 hours.
    ASSERT_TRUE(
        MoveRepair(water, State::Done, QStringLiteral("李师傅"), Money::fen(12000), at(21, 14)));
    // From 30 November at 12:00 to 2 December at 12:00 makes the 48 hours. The empty Money is a
    // cost of nothing.
    ASSERT_TRUE(MoveRepair(door, State::Done, QStringLiteral("李师傅"), Money(), at(2, 12)));
    // Inspections: one round of scores in December.
    ASSERT_TRUE(AddInspection(
        QDate(2026, 12, 5), QStringLiteral("赵老师"),
        {{roomNo(101), 90, QString(), QString()}, {roomNo(102), 50, QString(), QString()}}));
    // Visitors: one left in time, one left after 22:00, one still inside since 21:00.
    const qint64 early = VisitIn(visitor(1, at(22, 18))).value;
    const qint64 late = VisitIn(visitor(2, at(22, 20))).value;
    // Still inside at 23:00 after the closing at 22:00, so this visit comes back among the entries
    // that need attention.
    ASSERT_TRUE(VisitIn(visitor(1, at(22, 21))));
    ASSERT_TRUE(VisitOut(early, at(22, 19)));
    ASSERT_TRUE(VisitOut(late, at(22, 22, 30)));
    // Late returns: student 2 four times this term.
    for (const int day : {1, 8, 15})
        ASSERT_TRUE(AddLateReturn({2, at(day, 23), QString()}));
    // Outside the month but in the same term. It makes the fourth, the one that goes over the
    // limit of 3.
    ASSERT_TRUE(AddLateReturn({2, QDateTime(QDate(2026, 11, 1), QTime(23, 0)), QString()}));

    MonthReport report;
    // Any day of the month will do; the read through an engine below uses the first and must get
    // the same figures. The second time is the moment from which late visitors are judged.
    ASSERT_TRUE(report.compute(QDate(2026, 12, 22), at(22, 23)));
    EXPECT_EQ(report.title(), QStringLiteral("2026年12月月报"));
    const auto rowsOf = [](const TextTable &table) {
        QStringList rows;
        for (const QStringList &row : table.rows)
            rows.append(row.join(u'|'));
        return rows;
    };
    // A request counts as opened in the month of its report and as finished in the month of its
    // finish, so the door has 0 opened and 1 finished. The average of the total is taken over the
    // two finished ones: 30 and 48 hours give 39.0. The network request of 2 November appears
    // nowhere.
    EXPECT_EQ(rowsOf(report.repairTable()),
              (QStringList{"未分楼栋|水电|2|1|30.0|¥120.00", "未分楼栋|门窗|0|1|48.0|¥0.00",
                           "合计||2|2|39.0|¥120.00"}));
    // One round with two rooms: 90 and 50 average 70.0 with 50 the lowest. The four zeros are for
    // the grades, which a round of scores does not use, and the last 1 is the room below the mark.
    EXPECT_EQ(rowsOf(report.inspectionTable()),
              (QStringList{"未分楼栋|1|2|70.0|50|0|0|0|0|1", "合计|1|2|70.0|50|0|0|0|0|1"}));
    EXPECT_EQ(rowsOf(report.visitTable()), (QStringList{"未分楼栋|3|2|2|1", "合计|3|2|2|1"}));
    // Three returns fall in December, yet the student counts as over the limit, because that is
    // judged on the term's four.
    EXPECT_EQ(rowsOf(report.lateTable()), (QStringList{"未分楼栋|3|1|1", "合计|3|1|1"}));
    const QStringList attention = rowsOf(report.attentionTable());
    ASSERT_EQ(attention.size(), 2);
    // The report names the visitor with the masked number, so a printed report does not give it
    // away either.
    EXPECT_TRUE(attention.at(0).startsWith(QStringLiteral("访客逾时未离开|未分楼栋|101|1|张三|访客 "
                                                          "王访客(3301**********1234)2026/12/22 "
                                                          "21:00 来访")))
        << attention.at(0).toStdString();
    // The term is counted up to the end of the reported month, which is why it reads 2026/12/31
    // and not 31 January.
    EXPECT_TRUE(attention.at(1).startsWith(QStringLiteral("晚归超过上限|未分楼栋|101|2|李四|"
                                                          "2026/8/1-2026/12/31 本学期晚归 4 次"
                                                          "(上限 3 次)")))
        << attention.at(1).toStdString();
    // The same figures read through an engine, as the tool reads them.
    EngineError error;
    // Opens the same database a second time, apart from the program's own connection.
    const std::shared_ptr<Engine> desk = openDatabase(db.path(), &error);
    ASSERT_NE(desk, nullptr);
    MonthReport direct;
    // This form takes the engine to read from and hands its error back to the caller.
    ASSERT_TRUE(direct.compute(QDate(2026, 12, 1), at(22, 23), *desk, &error))
        << error.message().toStdString();
    EXPECT_EQ(rowsOf(direct.repairTable()), rowsOf(report.repairTable()));
    // One section for each of the four registers and one for what needs attention.
    EXPECT_EQ(direct.sections().size(), 5);
}

// Compares each typed list with the statement for the same register run as it stands, and then
// with an order worked out by hand, since the two could agree and both be wrong.
TEST_P(BuildingRegisters, EachListComesInTheOrderOfItsStatementAlsoWhenEntriesCameOutOfOrder)
{
    TestDatabase db(standardSeed());
    const Clock::SetFor evening(at(22, 23));
    // Entered out of the order of their times: a request reported earlier entered later, a
    // visit and a late return entered afterwards, a round of an earlier day entered later and a
    // room forgotten at first.
    for (const auto &[room, day, state] : {std::tuple{101, 20, State::InHand},
                                           {102, 18, State::Waiting},
                                           {201, 21, State::Cancelled},
                                           {101, 19, State::Waiting},
                                           {102, 17, State::InHand}}) {
        // The new database numbers these 1 to 5 in the order of the table above, and the expected
        // lists below use those numbers.
        const qint64 id = AddRepair(repairOf(room, QStringLiteral("水电"), at(day, 9))).value;
        ASSERT_TRUE(id);
        // Those to be left waiting need no move; a new request already stands there.
        if (state == State::Cancelled) {
            ASSERT_TRUE(MoveRepair(id, State::Cancelled));
        } else if (state == State::InHand) {
            ASSERT_TRUE(MoveRepair(id, State::InHand));
        }
    }
    // Two visits have the same hour, 18:00, to see how a tie is settled.
    for (const int hour : {20, 18, 21, 18})
        ASSERT_TRUE(VisitIn(visitor(1, at(22, hour))));
    for (const int day : {20, 21, 19})
        ASSERT_TRUE(AddLateReturn({2, at(day, 23), QString()}));
    // Room 201 is given before room 101, and this later round before the earlier one, so neither
    // order can come from the entry.
    const qint64 later = AddInspection(QDate(2026, 12, 15), QStringLiteral("赵老师"),
                                       {{roomNo(201), 80, QString(), QString()},
                                        {roomNo(101), 70, QString(), QString()}})
                             .value;
    const qint64 earlier = AddInspection(QDate(2026, 12, 8), QStringLiteral("赵老师"),
                                         {{roomNo(102), 60, QString(), QString()}})
                               .value;
    ASSERT_TRUE(later && earlier);
    // The forgotten room: entered after room 102, but its number puts it first in the round.
    ASSERT_TRUE(SetInspectionResult(earlier, {roomNo(101), 90, QString(), QString()}));

    // Each list's rows as the statement of the tool orders them, by the fields that name them.
    const auto inOrder = [](const Registers::Query &query, const QStringList &fields) {
        // ExecuteSQL leaves its rows in the shared Rs, so the keys are copied out before another
        // statement can replace them. The check is an EXPECT because an ASSERT can't be used in a
        // function that returns a value.
        EXPECT_TRUE(ExecuteSQL(query.sql, query.params));
        QStringList keys;
        for (int row = 0; row < Rs.recordCount(); ++row) {
            QStringList key;
            for (const QString &field : fields)
                key.append(cellOf(Rs, row, field).toString());
            keys.append(key.join(u'/'));
        }
        return keys;
    };
    // Makes the same keys from the rows of a typed read, so the two lists can be compared
    // directly.
    const auto listed = [](const Recordset &rows, const QStringList &fields) {
        QStringList keys;
        for (int row = 0; row < rows.recordCount(); ++row) {
            QStringList key;
            for (const QString &field : fields)
                key.append(cellOf(rows, row, field).toString());
            keys.append(key.join(u'/'));
        }
        return keys;
    };
    const QStringList repairKey{Repairs::idField};
    const QStringList repairs = listed(Repairs::list()->snapshot(), repairKey);
    EXPECT_EQ(repairs, inOrder(Repairs::select({}), repairKey));
    // By report day these are the 17th, 18th, 19th and 20th. Waiting and in hand are mixed, as
    // both are open; the cancelled request 3 closes the list.
    EXPECT_EQ(repairs, (QStringList{"5", "2", "4", "1", "3"})) << "open first, oldest first";
    const QStringList visitKey{Visits::idField};
    const QStringList visits = listed(Visits::list()->snapshot(), visitKey);
    EXPECT_EQ(visits, inOrder(Visits::select({}), visitKey));
    // 21:00, 20:00 and then the two of 18:00, where the one entered later, number 4, comes before
    // number 2.
    EXPECT_EQ(visits, (QStringList{"3", "1", "4", "2"})) << "the latest first";
    const QStringList lateKey{LateReturns::idField};
    EXPECT_EQ(listed(LateReturns::list()->snapshot(), lateKey),
              inOrder(LateReturns::select({}), lateKey));
    // The 21st, the 20th and the 19th, the latest first here too.
    EXPECT_EQ(listed(LateReturns::list()->snapshot(), lateKey), (QStringList{"2", "1", "3"}));
    // A round has several rooms, so a row is named by both together.
    const QStringList resultKey{Inspections::roundField, Inspections::roomNoField};
    const QStringList results = listed(Inspections::results()->snapshot(), resultKey);
    EXPECT_EQ(results, inOrder(Inspections::select({}), resultKey));
    // The later round comes first although its number is the lower one, and inside each round the
    // rooms go up by number.
    EXPECT_EQ(results,
              (QStringList{QStringLiteral("%1/101").arg(later), QStringLiteral("%1/201").arg(later),
                           QStringLiteral("%1/101").arg(earlier),
                           QStringLiteral("%1/102").arg(earlier)}));
}
