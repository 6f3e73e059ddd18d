// The office's move-in rule is the record operations': every way of moving a student into a
// room is held to it, on each engine.

#include "support/FormTest.h"
#include "support/NoticeRecorder.h"
#include "support/ToolRun.h"

#include "common/ReportView.h"
#include "data/base/Session.h"
#include "data/dormitory/IntakePlan.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/RecordOperations.h"
#include "forms/FrmChangeRoom.h"
#include "forms/FrmMain.h"
#include "forms/FrmStuInfo.h"
#include "sheets/IntakeSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Room 501 takes one and has one; 201 is the women's.
QStringList fullRoomSeed()
{
    // The second insert fills the single place in 501, so any further student must be refused
    // there.
    return standardSeed() +
           QStringList{
               QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) "
                              "values (501, 5, true, '男')"),
               QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                              "日期) values (50, '先到', '男', 501, 0, '2026/9/1')")};
}

class MoveInRuleEveryCaller : public FormTest
{
protected:
    MoveInRuleEveryCaller() : FormTest(fullRoomSeed()) {}

    // Finds a student or room by the number in the list's first column. The result is -1 when the
    // list does not show it.
    static int rowOf(ReportView *list, const QString &number)
    {
        const QStringList numbers = cells(list, 0);
        return int(numbers.indexOf(number));
    }
};

// Both counts follow from the seed. The window, edit, change and batch cases must give exactly
// this sentence, so it is kept in one place.
const QString full = QStringLiteral("房间[501]已住满(限住 1 人,已住 1 人),不能入住!");

} // namespace

// Runs the same table of callers against each engine. A case attempts one move, returns what the
// caller said, and the loop then checks both the words and the untouched records.
TEST_F(MoveInRuleEveryCaller, ARefusingRuleRefusesEveryWayIntoAnUnsuitableRoom)
{
    // One string per student, with both room columns, in a fixed order so that two readings can be
    // compared. Without coalesce a null 房间标识 would turn the whole string null and hide the rest.
    const QString everyone =
        QStringLiteral("select 学号 || '|' || 房间编号 || '|' || coalesce(cast(房间标识 as text), "
                       "'') from 学生信息 order by 学号");
    int engines = 0;
    QString why;
    // Without a test server one engine is expected. The count is compared after the loop, so an
    // engine that was skipped by mistake cannot pass unnoticed.
    const int expected = testServer(&why).isEmpty() ? 1 : 2;
    for (const TestEngine engine : {TestEngine::Sqlite, TestEngine::Postgres}) {
        if (engine == TestEngine::Postgres && expected == 1)
            continue;
        ++engines;
        // The engine is switched just for the making of this round's database and set back to
        // Sqlite straight after, so databases made later do not inherit it.
        TestDatabase::useEngine(engine);
        TestDatabase here(fullRoomSeed());
        TestDatabase::useEngine(TestEngine::Sqlite);
        const std::string on = engine == TestEngine::Sqlite ? "file" : "server";
        // Set within the loop, after this round's database has been made, and before the reading
        // that later results are compared with.
        ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Refuse)) << on;
        const QStringList before = here.rows(everyone);
        const QString csv = QDir(db.directory()).filePath(QStringLiteral("新生.csv"));
        QFile sheet(csv);
        // Truncating lets the second round write over the first round's sheet. It is closed before
        // use, so its bytes are on disk when the intake and the tool open it.
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sheet.write(QStringLiteral("学号,姓名,性别,房间号\n60,后到,男,501\n").toUtf8());
        sheet.close();

        FrmMain *window = Forms::show<FrmMain>();
        // 调换房间… for the first student listed: the row the steps choose, then OK.
        const auto changingRoom = [&](const std::function<int(FrmChangeRoom *)> &choose) {
            // Earlier messages are cleared so that the text returned belongs to this move alone.
            boxes.clear();
            clickRow(window->LstStuInfo, 0);
            inDialog<FrmChangeRoom>([&] { window->changeRoom->trigger(); },
                                    [&](FrmChangeRoom *dialog) {
                                        // The choice runs first because it may switch the dialog
                                        // from moving to swapping, and that decides which of the
                                        // two lists the row is selected in.
                                        const int row = choose(dialog);
                                        (dialog->OptRoom->isChecked() ? dialog->LstRooms
                                                                      : dialog->LstStudents)
                                            ->selectRow(row);
                                        dialog->BtnOK->click();
                                        // A refused OK leaves the dialog open, so it is closed
                                        // here.
                                        dialog->BtnCancel->click();
                                    });
            return boxes.texts().join(QLatin1Char('\n'));
        };
        const struct
        {
            const char *caller;
            // Whatever the way in, the answer comes back as one string: the boxes shown, the
            // outcome's text or the tool's output.
            std::function<QString()> move; // the box or message it says
        } cases[] = {
            {"window move-in",
             [&] {
                 boxes.clear();
                 inDialog<FrmStuInfo>([&] { window->BtnStuAdd->click(); },
                                      [&](FrmStuInfo *editor) {
                                          editor->TxtStuNo->setText(QStringLiteral("7"));
                                          editor->TxtStuName->setText(QStringLiteral("新生"));
                                          choose(editor->CbxRoomClass, QStringLiteral("单人间"));
                                          choose(editor->CbxRoom, QStringLiteral("501"));
                                          editor->BtnStuCtrl->click();
                                          // An editor still open after the button shows that the
                                          // refusal came before the save was taken as done.
                                          EXPECT_TRUE(editor->isVisible()) << "nothing saved";
                                          editor->BtnCancel->click();
                                      });
                 return boxes.texts().join(QLatin1Char('\n'));
             }},
            {"edit",
             [&] {
                 boxes.clear();
                 // Double-clicking the first row opens an existing student, so this goes through
                 // the change of a record and not through adding one.
                 inDialog<FrmStuInfo>([&] { doubleClickRow(window->LstStuInfo, 0); },
                                      [&](FrmStuInfo *editor) {
                                          choose(editor->CbxRoomClass, QStringLiteral("单人间"));
                                          choose(editor->CbxRoom, QStringLiteral("501"));
                                          editor->BtnStuCtrl->click();
                                          editor->BtnCancel->click();
                                      });
                 return boxes.texts().join(QLatin1Char('\n'));
             }},
            {"change room",
             [&] {
                 return changingRoom([](FrmChangeRoom *dialog) {
                     // The filter for suitable rooms is switched off so that the full room can be
                     // picked and the refusal comes from the operation, not from the list.
                     dialog->ChkSuitable->setChecked(false);
                     return rowOf(dialog->LstRooms, QStringLiteral("501"));
                 });
             }},
            {"swap", // 张三, a man of 101, with 王芳 of 201
             [&] {
                 return changingRoom([](FrmChangeRoom *dialog) {
                     // Each of the two would enter a room kept for the other sex, so two sentences
                     // are expected, one per room.
                     dialog->OptSwap->setChecked(true);
                     return rowOf(dialog->LstStudents, QStringLiteral("3"));
                 });
             }},
            {"batch",
             [&] {
                 // No window takes part here: the record operation is called directly and must
                 // refuse with the same words.
                 DBCtrl::NewStudent student;
                 student.StuNo = 61;
                 student.StuName = QStringLiteral("后到");
                 student.Sex = QStringLiteral("男");
                 student.Room = roomNo(501);
                 student.InDate = QStringLiteral("2026/9/1");
                 return DBCtrl::AddStudents({student}).text;
             }},
            {"intake",
             [&] {
                 // A sheet that cannot be read returns its own error text, which then fails the
                 // comparison with a useful message.
                 const Fallible<Intake::Sheet> read = Intake::readSheet(csv);
                 if (!read)
                     return read.outcome.text;
                 const Fallible<Intake::Dormitory> dormitory = Intake::readDormitory();
                 // The plan is made first, as it would be shown to the user, and handed to write()
                 // together with the rows. The problem must already be in the plan, and the
                 // writing must fail too.
                 const Intake::Plan shown = Intake::makePlan(read->rows, *dormitory, {});
                 const Fallible<Intake::Plan> written = Intake::write(read->rows, {}, shown);
                 EXPECT_FALSE(written) << on;
                 // The sheet has one row, so its problems are in entry 0; value() gives an empty
                 // entry if there is none, where at() would be out of range.
                 return shown.entries.value(0).problems.join(QLatin1Char(';'));
             }},
            {"tool",
             [&] {
                 // The command line tool runs as a process of its own. Both of its streams are
                 // joined, so the check does not depend on which one carries the message.
                 const ToolRun run = runTool({QStringLiteral("intake"), here.path(), csv});
                 EXPECT_EQ(run.exitCode, 1) << on;
                 return run.out + run.err;
             }},
        };
        for (const auto &c : cases) {
            const QString said = c.move();
            // Checked after each case, which is also what allows the cases to share one database:
            // none leaves anything behind for the next.
            EXPECT_EQ(here.rows(everyone), before) << on << ": " << c.caller;
            // Wrapping the name compares its characters; two plain char pointers would be compared
            // by address.
            if (QByteArray(c.caller) == "swap")
                EXPECT_EQ(said,
                          QStringLiteral("房间[201]供女生使用\r\n房间[101]供男生使用,不能入住!"))
                    << on;
            else if (QByteArray(c.caller) == "intake" || QByteArray(c.caller) == "tool")
                EXPECT_TRUE(said.contains(QStringLiteral("房间[501]将超过限住人数")))
                    << on << ": " << c.caller << ": " << said.toStdString();
            else
                EXPECT_EQ(said, full) << on << ": " << c.caller;
        }
        // The windows are closed before the round's database goes out of scope, so none is left
        // open over a database that no longer exists.
        Forms::destroyAll();
        settle();
    }
    EXPECT_EQ(engines, expected);
}

// Changes the role behind the running session's back with plain SQL and checks that the next
// operation goes by the new role.
TEST_F(MoveInRuleEveryCaller, AnAdministratorDemotedOrRemovedAtAnotherDeskLosesTheRightsAtOnce)
{
    // As after a login: the database keeps the role.
    Session::setRoleKeptByDatabase(true);
    // Counts the room types directly in the database, so the check does not rest on the outcome
    // alone.
    const auto typeCount = [&] {
        return db.scalar(QStringLiteral("select count(*) from 房间类型"));
    };
    db.exec(QStringLiteral("update 用户角色 set 角色 = '值班员' where 用户名 = 'admin'"));
    NoticeRecorder notices;
    EXPECT_EQ(DBCtrl::DelRoomClass(5).kind, Outcome::Kind::Refused);
    // The refused operation has also brought the session's own role up to date.
    EXPECT_EQ(Session::role(), Session::Role::Clerk) << "the role as the database has it";
    EXPECT_EQ(typeCount(), QStringLiteral("3"));

    db.exec(QStringLiteral("update 用户角色 set 角色 = '管理员' where 用户名 = 'admin'"));
    // With the role given back the same session may edit again, so the earlier refusal was not
    // final. The new name is the one that must survive the next attempt.
    EXPECT_TRUE(DBCtrl::EditRoomClass(5, QStringLiteral("单人房"), 1));
    // This time the row is deleted, not changed: a user with no role at all must be refused as
    // well.
    db.exec(QStringLiteral("delete from 用户角色 where 用户名 = 'admin'"));
    EXPECT_EQ(DBCtrl::EditRoomClass(5, QStringLiteral("单间"), 1).kind, Outcome::Kind::Refused);
    EXPECT_EQ(db.scalar(QStringLiteral("select 类型名称 from 房间类型 where 类型编号 = 5")),
              QStringLiteral("单人房"));
    // Two refusals give two notices; the edit that succeeded in between adds none.
    EXPECT_EQ(notices.texts(), (QStringList{QStringLiteral("只有管理员才能删除房间类型。"),
                                            QStringLiteral("只有管理员才能修改房间类型。")}));
    // The setting belongs to the session and not to this fixture, so it is put back for the tests
    // that follow.
    Session::setRoleKeptByDatabase(false);
}
