// The log of who changed what: one entry for each record a change touches, written in the
// change's own transaction, on both engines; and what a clerk is refused.

#include "data/accounts/Restore.h"
#include "data/accounts/UserAccounts.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/StudentMoves.h"
#include "data/files/DatabaseLocation.h"
#include "support/AsClerk.h"
#include "support/EngineTest.h"
#include "support/NoticeRecorder.h"
#include "support/TestDatabase.h"

#include "data/accounts/AuditLog.h"
#include "data/base/Session.h"
#include "data/dormitory/MoveInRules.h"
#include "data/files/Backups.h"
#include "data/store/DBCtrl.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>

#include <ctime>
#include <functional>

using namespace DBCtrl;

namespace {

// Runs the program's record operations, logins, rule changes and restores against a freshly seeded
// database, then reads the table 操作记录 back with SQL and compares its rows as text. Operations go
// through the program's own calls, while the TestDatabase object reads and tampers with the same
// data directly. The current user and role are shared session state: entries carry admin's name
// until an AsClerk object is in scope, and 小王's while it is. A NoticeRecorder collects the
// messages that calls raise, so a test can demand silence or one exact text. The TEST_P cases run
// for each engine and expect the same rows from all of them.
class AuditLogs : public EngineTest
{
};

// What the entries say, oldest first, without their time.
const QString entries =
    QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值 from 操作记录 order by 编号");

// The text of a whole student as an entry holds it: each field as name, colon and value, joined by
// semicolons in a fixed order. Deletions are expected to give this as the old value, so it has to
// match the seed exactly.
const QString student1 = QStringLiteral(
    "姓名: 张三; 性别: 男; 房间: 101; 年龄: 19; 班级: 计算机2301班; 电话: 13800138000; 入住时间: "
    "2024/9/1");
// 李四 has no class or phone in the seed; a whole-record entry still names such fields and leaves
// the value blank.
const QString student2 =
    QStringLiteral("姓名: 李四; 性别: 男; 房间: 101; 年龄: 20; 班级: ; 电话: ; 入住时间: 2024/9/1");
// A room's type is written as its name with its number in brackets, and its open flag as True or
// False.
const QString room101 = QStringLiteral("房间类型: 四人间(1); 使用性别: 男; 可否入住: True");
// The seed gives rooms 101 and 102 the same type, sex and flag, so their deletion entries differ
// only in the record column.
const QString room102 = room101;

} // namespace

// A TEST_P is only a pattern until its fixture is instantiated; this line gives the AuditLogs
// cases their engines.
RUN_ON_EACH_ENGINE(AuditLogs);

// Table of one operation per case with the complete log expected after it. An addition has NULL as
// its old value, a deletion NULL as its new one, and an edit lists on both sides just the fields
// that differ.
TEST_P(AuditLogs, EachOperationLogsWhoWhatItWasAndWhatItBecame)
{
    NoticeRecorder notices;
    const struct
    {
        const char *label;
        // Kept as a function because roomNo has to be asked in the case's own database, which the
        // loop creates only after this table is built.
        std::function<bool()> run;
        QStringList logged;
    } cases[] = {
        {"move-in",
         [] {
             // The phone comes before the class in the arguments, and the null phone is logged as
             // a blank field.
             return bool(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201),
                                    18, QString(), QStringLiteral("一班"),
                                    QStringLiteral("2026/12/22")));
         },
         {"admin|添加|学生|10|NULL|姓名: 赵六; 性别: 女; 房间: 201; 年龄: 18; 班级: 一班; 电话: ; "
          "入住时间: 2026/12/22"}},
        {"edit to another room",
         [] {
             // Null phone and class leave the stored ones alone: 张三 has both, yet the entry names
             // the room and nothing else. Passing a null string is therefore not the way to blank
             // a field.
             return bool(EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(102),
                                     19, QString(), QString()));
         },
         {"admin|修改|学生|1|房间: 101|房间: 102"}},
        {"an edit that changes nothing",
         [] {
             // Same room, same age and null for the rest: the call succeeds, but with no
             // difference to record it writes no entry.
             return bool(EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(101),
                                     19, QString(), QString()));
         },
         {}},
        {"an edit of a student no longer there",
         [] {
             // Number 99 is not in the seed. The edit still counts as a success, touches no row
             // and so logs nothing.
             return bool(EditStuInfo(99, QStringLiteral("无"), QStringLiteral("男"), roomNo(101),
                                     19, QString(), QString()));
         },
         {}},
        {"move-out",
         [] { return bool(DelStuInfo(2)); },
         {"admin|删除|学生|2|" + student2 + "|NULL"}},
        {"new room",
         [] { return bool(AddRoomInfo(103, 2, QStringLiteral("女"), false)); },
         {"admin|添加|房间|103|NULL|房间类型: 六人间(2); 使用性别: 女; 可否入住: False"}},
        {"room closed",
         [] { return bool(EditRoomInfo(roomNo(101), 1, QStringLiteral("男"), false)); },
         {"admin|修改|房间|101|可否入住: True|可否入住: False"}},
        {"new type",
         [] { return bool(AddRoomClass(QStringLiteral("八人间"), 8)); },
         {"admin|添加|房间类型|6|NULL|类型名称: 八人间; 限住人数: 8"}},
        {"type renamed",
         [] { return bool(EditRoomClass(2, QStringLiteral("六人间'"), 6)); },
         {"admin|修改|房间类型|2|类型名称: 六人间|类型名称: 六人间'"}},
        {"several fields of a student",
         [] {
             // Four fields differ, so four appear, in the order of the full record. The name is
             // passed unchanged and stays out, as does the class.
             return bool(EditStuInfo(2, QStringLiteral("李四"), QStringLiteral("女"), roomNo(102),
                                     21, QStringLiteral("110"), QString()));
         },
         {"admin|修改|学生|2|性别: 男; 房间: 101; 年龄: 20; 电话: |性别: 女; 房间: 102; 年龄: 21; "
          "电话: 110"}},
        // One entry for each record that goes, the students first.
        {"a type with its rooms and students",
         [] { return bool(DelRoomClass(1)); },
         {"admin|删除|学生|1|" + student1 + "|NULL", "admin|删除|学生|2|" + student2 + "|NULL",
          "admin|删除|房间|101|" + room101 + "|NULL", "admin|删除|房间|102|" + room102 + "|NULL",
          "admin|删除|房间类型|1|类型名称: 四人间; 限住人数: 4|NULL"}},
    };
    for (const auto &c : cases) {
        // A new database for each case, so the log starts empty and a deletion in one case cannot
        // starve the next.
        TestDatabase fresh(standardSeed());
        // Taken after the seeding and right before the call, to be the lower bound for the times
        // of the entries.
        const QString before = AuditLog::now();
        ASSERT_TRUE(c.run()) << c.label;
        QStringList logged = fresh.rows(entries);
        // The two students of a swap move in an order of the engine's: either comes first.
        if (QLatin1String(c.label) == QLatin1String("a swap"))
            logged.sort();
        EXPECT_EQ(logged, c.logged) << c.label;
        // When: UTC, as ISO 8601, between the call's start and its end.
        for (const QString &when : fresh.rows(QStringLiteral("select 时间 from 操作记录"))) {
            // The times are compared as strings. That works because both sides have the same ISO
            // form, largest unit first, and both are in UTC; a local time or another layout would
            // break the order.
            EXPECT_TRUE(when.endsWith(u'Z')) << when.toStdString();
            EXPECT_GE(when, before);
            EXPECT_LE(when, AuditLog::now());
        }
    }
    // None of the cases may raise a message, including the edits that find nothing to change.
    EXPECT_TRUE(notices.notices.isEmpty());
}

// A move is logged as one, on a file by the program and on a server by its own log alike: a
// batch move-out moves its students out, a change of room or a swap changes their rooms; the
// record operations on their own (the student list's move-out, the editor) say what they did
// to the row.
TEST_P(AuditLogs, MovesAreLoggedAsMovesAndTheRecordOperationsAsBefore)
{
    NoticeRecorder notices;
    const QString student3 = QStringLiteral(
        "姓名: 王芳; 性别: 女; 房间: 201; 年龄: 18; 班级: 英语2302班; 电话: 13900139000; 入住时间: "
        "2024/9/2");
    // Reduces the outcome to success or failure, and lets each case name how the students leave,
    // which decides the word in the log.
    const auto moveOut = [](QList<qint16> numbers, StudentMoves::Leaving leaving) {
        return bool(StudentMoves::moveOut(numbers, leaving));
    };
    const struct
    {
        const char *label;
        std::function<bool()> run;
        QStringList logged;
    } cases[] = {
        {"a class moved out as a batch",
         [&] {
             // AsABatch gives 迁出 for each student, with the full old record just as a plain
             // deletion has.
             return moveOut({1, 2}, StudentMoves::Leaving::AsABatch);
         },
         {"admin|迁出|学生|1|" + student1 + "|NULL", "admin|迁出|学生|2|" + student2 + "|NULL"}},
        {"several chosen in the list and moved out",
         [&] {
             // The same function with EachOnTheirOwn gives 删除, the word that DelStuInfo logs.
             return moveOut({2, 3}, StudentMoves::Leaving::EachOnTheirOwn);
         },
         {"admin|删除|学生|2|" + student2 + "|NULL", "admin|删除|学生|3|" + student3 + "|NULL"}},
        {"a change of room",
         [] { return bool(StudentMoves::changeRoom(1, roomNo(102))); },
         {"admin|调换房间|学生|1|房间: 101|房间: 102"}},
        {"a change of room into the room the student has",
         [] { return bool(StudentMoves::changeRoom(1, roomNo(101))); },
         {}},
        {"a swap",
         [] { return bool(StudentMoves::swapRooms(2, 3, MoveInRules::Consent::Given)); },
         {"admin|调换房间|学生|2|房间: 101|房间: 201",
          "admin|调换房间|学生|3|房间: 201|房间: 101"}},
        {"the editor's change of room",
         [] {
             // The same student and the same rooms as in the change of room above, but made
             // through the editor's call: the values match and the word is 修改 instead of 调换房间.
             return bool(EditStuInfo(1, QStringLiteral("张三"), QStringLiteral("男"), roomNo(102),
                                     19, QString(), QString()));
         },
         {"admin|修改|学生|1|房间: 101|房间: 102"}},
    };
    for (const auto &c : cases) {
        TestDatabase fresh(standardSeed());
        // Success is also expected for the move into the student's present room, which logs
        // nothing.
        ASSERT_TRUE(c.run()) << c.label;
        QStringList logged = fresh.rows(entries);
        // The two students of a swap move in an order of the engine's: either comes first.
        if (QLatin1String(c.label) == QLatin1String("a swap"))
            logged.sort();
        EXPECT_EQ(logged, c.logged) << c.label;
        // What comes after a move, outside it, is no move.
        EXPECT_TRUE(AddStuInfo(20, QStringLiteral("新生"), QStringLiteral("男"), roomNo(102), 18,
                               QString(), QString(), QStringLiteral("2026/9/1")));
        // This takes student 20 from room 102 to 101, so it is the telling step: if the wording of
        // the preceding move were still in force, the entry would not read 修改.
        EXPECT_TRUE(EditStuInfo(20, QStringLiteral("新生"), QStringLiteral("男"), roomNo(101), 18,
                                QString(), QString()));
        EXPECT_TRUE(DelStuInfo(20));
        // Filtered by record 20, which no case uses, so the entries of the move itself stay out.
        EXPECT_EQ(fresh.rows(QStringLiteral("select 操作 from 操作记录 where 记录 = '20' order by "
                                            "编号")),
                  (QStringList{"添加", "修改", "删除"}))
            << c.label;
    }
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.texts().join(u'\n').toStdString();
}

// Every login, wrong password and lock, by the name typed, never with what was typed as the
// password: on a file, and on a server where the program checks the password (its tables'
// owner; a desk's role through the server: ServerRights).
TEST_P(AuditLogs, LoginsWrongPasswordsAndLocksAreLoggedWithoutThePassword)
{
    TestDatabase db(standardSeed());
    EngineError error;
    // The login functions take an engine, so the test opens its own on the database's path instead
    // of going through DBCtrl.
    const std::shared_ptr<Engine> engine = DatabaseLocation::open(db.path(), &error);
    ASSERT_TRUE(engine) << error.message().toStdString();
    QList<UserAccounts::Account> accounts;
    // Read once and handed to every attempt. The count of failures is not part of this list; it
    // lives in the table 登录失败, so a later attempt sees the earlier ones.
    ASSERT_TRUE(UserAccounts::readAll(*engine, &accounts, &error));
    const auto logIn = [&](const QString &name, const QString &typed) {
        return UserAccounts::logIn(*engine, accounts, name, typed);
    };
    // The attempt for nobody between two of admin's shows that counts are kept by name: admin goes
    // on from 1 to 2. The fifth failure writes two entries, the failure and the lock. The last
    // attempt types the right password, so only the wait can be what turns it away, and it reports
    // 0 failures.
    const struct
    {
        QString name, typed;
        UserAccounts::LogIn::Kind kind;
        int failures;
        QStringList logged;
    } tries[] = {
        {"admin",
         "秘密1",
         UserAccounts::LogIn::Kind::Wrong,
         1,
         {"admin|登录失败|用户|admin|NULL|连续输错 1 次"}},
        {"nobody",
         "秘密2",
         UserAccounts::LogIn::Kind::Wrong,
         1,
         {"nobody|登录失败|用户|nobody|NULL|连续输错 1 次"}},
        {"admin",
         "秘密3",
         UserAccounts::LogIn::Kind::Wrong,
         2,
         {"admin|登录失败|用户|admin|NULL|连续输错 2 次"}},
        {"admin",
         "秘密4",
         UserAccounts::LogIn::Kind::Wrong,
         3,
         {"admin|登录失败|用户|admin|NULL|连续输错 3 次"}},
        {"admin",
         "秘密5",
         UserAccounts::LogIn::Kind::Wrong,
         4,
         {"admin|登录失败|用户|admin|NULL|连续输错 4 次"}},
        {"admin",
         "秘密6",
         UserAccounts::LogIn::Kind::Wrong,
         5,
         {"admin|登录失败|用户|admin|NULL|连续输错 5 次",
          "admin|锁定|用户|admin|NULL|须等待 30 秒"}},
        // A try during the wait is not checked, nor counted, nor logged.
        {"admin", "admin", UserAccounts::LogIn::Kind::Wait, 0, {}},
    };
    // How many entries earlier attempts left, so that each attempt is compared with its own. Five
    // attempts add one each, the sixth adds two, which makes 7; the seventh then has to find
    // nothing from index 7 on.
    int seen = 0;
    for (const auto &t : tries) {
        const UserAccounts::LogIn login = logIn(t.name, t.typed);
        EXPECT_EQ(login.kind, t.kind) << t.typed.toStdString();
        EXPECT_EQ(login.failures, t.failures) << t.typed.toStdString();
        const QStringList all = db.rows(entries);
        EXPECT_EQ(all.mid(seen), t.logged) << t.typed.toStdString();
        seen = int(all.size());
    }
    // Removing the stored failures ends the wait at once, so the test need not sit through 30
    // seconds.
    db.exec(QStringLiteral("delete from 登录失败"));
    EXPECT_EQ(logIn(QStringLiteral("admin"), QStringLiteral("admin")).kind,
              UserAccounts::LogIn::Kind::Done);
    // The entry for a successful login gives the role in the new value, and the removal of the
    // failures leaves no entry of its own.
    EXPECT_EQ(db.rows(entries).mid(seen),
              QStringList{QStringLiteral("admin|登录|用户|admin|NULL|角色: 管理员")});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 原值 || 新值 like "
                                       "'%秘密%' or 记录 like '%秘密%'")),
              QStringLiteral("0"));
}

// Makes the log fail while the change itself could succeed, and checks that the change is undone
// with it.
TEST_P(AuditLogs, TheEntryIsWrittenWithTheChangeOrNeither)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    // Opened first, then the log made unwritable behind the program's back.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("select * from 学生信息")));
    // With the table under another name, writing the entry fails after the program has already
    // opened the database.
    db.exec(QStringLiteral("alter table 操作记录 rename to 别处"));
    // The number is free, so nothing but the failing entry stands in the way of this move-in.
    EXPECT_FALSE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 18,
                            QString(), QString(), QStringLiteral("2026/12/22")));
    EXPECT_FALSE(DelRoomClass(1));
    // Had either call been kept, the counts would show it: the move-in would make 4 students, and
    // deleting type 1 would leave 1 student and 2 rooms. The seed's 3 and 4 mean that both were
    // rolled back whole.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 房间信息")), QStringLiteral("4"));
    // One message for each of the two failed calls, not one for each record that DelRoomClass
    // would have removed.
    EXPECT_EQ(notices.texts(), QStringList(2, statementFailedText));
    // Ends the program's connection before the table gets its name back, so the next call begins
    // on a new one.
    CloseConn();
    db.exec(QStringLiteral("alter table 别处 rename to 操作记录"));

    // A refused key logs nothing either.
    EXPECT_FALSE(AddStuInfo(1, QStringLiteral("冒名"), QStringLiteral("女"), roomNo(201), 18,
                            QString(), QString(), QStringLiteral("2026/12/22")));
    // Covers both halves: the calls that could not log, and the move-in under number 1, which 张三
    // already has.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录")), QStringLiteral("0"));
}

// An entry of a room names the room by its identity, whether the program writes it (a file)
// or the server's own log does; the other entries name none.
TEST_P(AuditLogs, AnEntryOfARoomNamesItsRoomByItsIdentity)
{
    TestDatabase db(standardSeed());
    NoticeRecorder notices;
    ASSERT_TRUE(AddRoomInfo(103, 2, QStringLiteral("女"), true));
    // Looked up once and kept, since after the deletion the number 103 no longer leads to a room,
    // while the identity is still needed for the comparison.
    const RoomId room = roomNo(103);
    ASSERT_TRUE(room);
    // The flag goes from true to false so that there is a change to log.
    ASSERT_TRUE(EditRoomInfo(room, 2, QStringLiteral("女"), false));
    ASSERT_TRUE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 18,
                           QString(), QString(), QStringLiteral("2026/12/22")));
    ASSERT_TRUE(DelRoomInfo(room));
    const QString identity = QString::number(room.value());
    // The record column holds the number people know, 103, and 房间标识 the identity. The dash stands
    // for NULL, expected for the student's entry.
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 对象, 记录, coalesce(cast(房间标识 as text), "
                                     "'-') from 操作记录 order by 编号")),
              (QStringList{"添加|房间|103|" + identity, "修改|房间|103|" + identity,
                           "添加|学生|10|-", "删除|房间|103|" + identity}));
    EXPECT_TRUE(notices.notices.isEmpty()) << notices.texts().join(u'\n').toStdString();
}

// Four move-ins share one outer transaction, and each still has to leave its own entry, in the
// order made.
TEST_P(AuditLogs, ABatchInOneTransactionLogsEveryStudentItMovesIn)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(inOneTransaction([] {
        for (qint16 no = 20; no < 24; ++no) {
            // The first move-in that fails ends the loop with failure(), so the assertion around
            // the transaction stops the test rather than comparing a partial batch.
            if (!AddStuInfo(no, QStringLiteral("新生"), QStringLiteral("女"), roomNo(201), 18,
                            QString(), QString(), QStringLiteral("2026/9/1")))
                return failure();
        }
        return Outcome::done();
    }));
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 记录 from 操作记录 order by 编号")),
              (QStringList{"添加|20", "添加|21", "添加|22", "添加|23"}));
}

// Tries the administrator's operations as a clerk, then a clerk's own duties, on the same
// database. The order matters for the final count, which would also expose an entry left by a
// refused attempt.
TEST_P(AuditLogs, AClerkIsRefusedWhatOnlyAnAdministratorMayDoAndNothingChanges)
{
    TestDatabase db(standardSeed());
    // One string to compare before and after. Counts alone would miss a changed type, so the name
    // of type 2, the one a case tries to rename, is part of it; for the seed it begins with 3,4
    // and ends with 六人间.
    const QString everything = QStringLiteral(
        "select (select count(*) from 学生信息) || ',' || (select count(*) from 房间信息) || ',' "
        "|| (select count(*) from 房间类型) || ',' || (select 类型名称 from 房间类型 where "
        "类型编号 = 2)");
    const QString before = db.scalar(everything);
    // Holds the clerk's role until the test ends, so it comes after the state to compare with has
    // been read.
    const AsClerk clerk;
    NoticeRecorder notices;
    const struct
    {
        const char *label;
        std::function<Outcome()> run;
        QString why;
    } refused[] = {
        {"delete a room", [] { return DelRoomInfo(roomNo(101)); }, "只有管理员才能删除房间。"},
        {"delete a type's rooms", [] { return DelRoomsOfType(1); }, "只有管理员才能删除房间。"},
        {"delete a type", [] { return DelRoomClass(1); }, "只有管理员才能删除房间类型。"},
        {"edit a type", [] { return EditRoomClass(2, QStringLiteral("大房间"), 8); },
         "只有管理员才能修改房间类型。"},
    };
    for (const auto &c : refused) {
        // Leaves each case with its own message only; otherwise the list would grow from case to
        // case.
        notices.clear();
        const Outcome result = c.run();
        EXPECT_EQ(result.kind, Outcome::Kind::Refused) << c.label;
        EXPECT_EQ(notices.texts(), QStringList{c.why}) << c.label;
        // value(0) gives a default entry when the list is empty, so a missing message fails the
        // check instead of reading past the end.
        EXPECT_EQ(notices.notices.value(0).outcome.kind, Outcome::Kind::Refused) << c.label;
    }
    notices.clear();
    EXPECT_FALSE(MoveInRules::setRule(MoveInRules::Rule::Refuse));
    EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("只有管理员才能修改办公室设置。")});
    // A rule that was refused must not leave a row behind; the seed has none.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 办公室设置")), QStringLiteral("0"));
    EXPECT_EQ(db.scalar(everything), before);
    notices.clear();
    // Reading the log is refused as well as changing records, with a message of its own.
    EXPECT_FALSE(AuditLog::list({}));
    EXPECT_EQ(notices.texts(), QStringList{QStringLiteral("只有管理员才能查看操作记录。")});

    // What a clerk does on duty, each logged under the clerk's name.
    EXPECT_TRUE(AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 18,
                           QString(), QString(), QStringLiteral("2026/12/22")));
    // The age goes from 18 to 19, because an edit without a difference would add no entry and
    // upset the count below.
    EXPECT_TRUE(EditStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201), 19,
                            QString(), QString()));
    EXPECT_TRUE(DelStuInfo(10));
    EXPECT_TRUE(AddRoomInfo(103, 2, QStringLiteral("女"), true));
    EXPECT_TRUE(EditRoomInfo(roomNo(103), 2, QStringLiteral("女"), false));
    EXPECT_TRUE(AddRoomClass(QStringLiteral("八人间"), 8));
    EXPECT_EQ(db.rows(QStringLiteral("select distinct 用户 from 操作记录")),
              QStringList{QStringLiteral("小王")});
    // Three entries for the student, two for the room and one for the type make 6.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录")), QStringLiteral("6"));
}

// Three calls give two entries, since the second sets what is already set. The first entry has an
// old value although the seed holds no setting: without one, the rule in force is 照常入住,不提醒.
TEST_P(AuditLogs, TheOfficesRuleChangedIsLoggedWithWhatItWasAndAChangeToTheSameIsNot)
{
    TestDatabase db(standardSeed());
    ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Ask));
    ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Ask));
    ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Refuse));
    EXPECT_EQ(db.rows(QStringLiteral("select 用户, 操作, 对象, 记录, 原值, 新值 from 操作记录 "
                                     "order by 编号")),
              (QStringList{"admin|修改|办公室设置|入住检查|照常入住,不提醒|提醒并询问是否仍要入住",
                           "admin|修改|办公室设置|入住检查|提醒并询问是否仍要入住|不允许入住"}));
    // Reads the rule back, to show that the setting itself changed and not just the log.
    EXPECT_EQ(MoveInRules::rule(), MoveInRules::Rule::Refuse);
}

// A plain TEST, so it runs once and not for each engine. The number of students tells which state
// is in place: 3 in the backup, 0 after the deletion that follows it.
TEST(AuditLog, AClerkCannotRestoreABackup)
{
    TestDatabase db(standardSeed());
    const Fallible<Backups::Made> made = Backups::make(db.path());
    ASSERT_TRUE(bool(made)) << made.outcome.text.toStdString();
    db.exec(QStringLiteral("delete from 学生信息"));
    {
        // The inner block limits the clerk's role; at its end the administrator is back for the
        // second restore.
        const AsClerk clerk;
        const Fallible<Backups::Restored> restored = Restore::fromBackup(made->path, db.path());
        EXPECT_EQ(restored.outcome.text, QStringLiteral("只有管理员才能恢复备份。"));
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("0"));
    }
    // An administrator's restore says so in the restored database's log.
    ASSERT_TRUE(Restore::fromBackup(made->path, db.path()));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));
    // The log is restored with the rest, as it stood when the backup was made, which was empty.
    // The single entry is written after that and names the backup by its file name, without the
    // folder.
    EXPECT_EQ(db.rows(entries), QStringList{QStringLiteral("admin|恢复备份|数据库|%1|NULL|NULL")
                                                .arg(QFileInfo(made->path).fileName())});
}

// Checks the filters on four entries placed at the edges of a day, where a mix-up of UTC and local
// days would show.
TEST_P(AuditLogs, TheListIsNewestFirstAndFilteredByUserDaysAndRecord)
{
    TestDatabase db(standardSeed());
    // In Beijing time these are the last second of the 21st, the first and last seconds of the
    // 22nd, and the first of the 23rd. The room has the same record number, 1, as the student.
    db.exec(QStringLiteral("insert into 操作记录 (时间, 用户, 操作, 对象, 记录, 原值, 新值) values "
                           "('2026-12-21T15:59:59Z', 'admin', '添加', '学生', '1', NULL, 'a'), "
                           "('2026-12-21T16:00:00Z', '小王', '修改', '学生', '1', 'a', 'b'), "
                           "('2026-12-22T15:59:59Z', '小王', '删除', '房间', '1', 'x', NULL), "
                           "('2026-12-22T16:00:00Z', 'admin', '删除', '学生', '1', 'b', NULL)"));
    // The desk's days: Beijing time, eight hours ahead of UTC.
    qputenv("TZ", "Asia/Shanghai");
    // The C library keeps the zone it has read, so a changed TZ takes effect reliably only after
    // this call.
    tzset();
    // No two entries share a time, so the times alone tell which entries came back and in what
    // order.
    const auto listed = [](const AuditLog::Filter &filter) {
        const Fallible<Recordset> rows = AuditLog::list(filter);
        EXPECT_TRUE(rows);
        return rows->columnTexts(QStringLiteral("时间"));
    };
    // An empty filter sets no limit at all.
    EXPECT_EQ(listed({}), (QStringList{"2026-12-22T16:00:00Z", "2026-12-22T15:59:59Z",
                                       "2026-12-21T16:00:00Z", "2026-12-21T15:59:59Z"}));
    EXPECT_EQ(listed({QStringLiteral("小王"), {}, {}, {}, {}}),
              (QStringList{"2026-12-22T15:59:59Z", "2026-12-21T16:00:00Z"}));
    // 22 December in Beijing runs from 16:00 on the 21st to 15:59:59 on the 22nd, UTC.
    const QDate day(2026, 12, 22);
    EXPECT_EQ(listed({{}, day, day, {}, {}}),
              (QStringList{"2026-12-22T15:59:59Z", "2026-12-21T16:00:00Z"}));
    // With no last day the list is open at the end: both entries of the 22nd and the one of the
    // 23rd.
    EXPECT_EQ(listed({{}, day, {}, {}, {}}).size(), 3);
    // The last day counts in full, so the entry at 23:59:59 on the 21st is still found.
    EXPECT_EQ(listed({{}, {}, day.addDays(-1), {}, {}}),
              QStringList{QStringLiteral("2026-12-21T15:59:59Z")});
    // The key is matched together with the kind of record; room 1 is left out.
    EXPECT_EQ(listed({{}, {}, {}, AuditLog::Record::Student, QStringLiteral("1")}).size(), 3);
    EXPECT_EQ(listed({{}, {}, {}, AuditLog::Record::Room, {}}),
              QStringList{QStringLiteral("2026-12-22T15:59:59Z")});
    EXPECT_TRUE(listed({{}, {}, {}, AuditLog::Record::Student, QStringLiteral("2")}).isEmpty());

    const Fallible<QStringList> names = AuditLog::users();
    ASSERT_TRUE(names);
    // Each name comes once, though both users have two entries.
    EXPECT_EQ(*names, (QStringList{"admin", "小王"}));

    // Shown as the desk's own time, in the Chinese short form.
    EXPECT_EQ(AuditLog::timeText(Value(QStringLiteral("2026-12-21T16:00:00Z"))),
              QStringLiteral("2026/12/22 00:00:00"));
    // 01:02:03 plus eight hours is 09:02:03. Month and day lose their leading zero, the hour keeps
    // it.
    EXPECT_EQ(AuditLog::timeText(Value(QStringLiteral("2027-01-05T01:02:03Z"))),
              QStringLiteral("2027/1/5 09:02:03"));
    // Text that is no time is shown as it stands, not blanked.
    EXPECT_EQ(AuditLog::timeText(Value(QStringLiteral("昨天"))), QStringLiteral("昨天"));
    // The zone belongs to the whole process, so it is put back for the tests that run after this
    // one.
    qunsetenv("TZ");
    tzset();
}
