// The windows of the term's batches, driven as a user drives them: several students moved
// out from the list, a change of room, the office's rule for unsuitable rooms, 批量退宿… and
// 批量入住….

#include "support/FormTest.h"
#include "support/SheetFiles.h"
#include "support/SpreadsheetReader.h"

#include "common/BuildingChoice.h"
#include "common/FindDialog.h"
#include "common/IntakePreviewModel.h"
#include "common/ReportView.h"
#include "data/base/Text.h"
#include "data/dormitory/MoveInRules.h"
#include "forms/Form1.h"
#include "forms/FrmChangeRoom.h"
#include "forms/FrmIntake.h"
#include "forms/FrmIntakeRow.h"
#include "forms/FrmMain.h"
#include "forms/FrmMoveOut.h"
#include "forms/FrmOfficeSettings.h"
#include "forms/FrmStuInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>

#include <optional>

namespace {

// Rows come back from db.rows as "学号|房间编号", so the standard seed reads 1|101, 2|101, 3|201. The
// order by keeps whole-list comparisons stable after moves and deletions.
const QString everyone = QStringLiteral("select 学号, 房间编号 from 学生信息 order by 学号");

// Shared ground for the tests of the student list, 调换房间, 批量退宿 and the office's rules. A test
// drives a real window, then checks three things it leaves behind: the message boxes collected in
// boxes, the rows read straight from db, and what the list now shows. A question with no queued
// answer goes on as if confirmed, so a test queues MsgAnswer::Cancel just where it wants a no.
class Batches : public FormTest
{
protected:
    // The seed is handed on so that a derived fixture can start from other data;
    // BatchesInBuildings does so with buildingsSeed.
    explicit Batches(const QStringList &seed = standardSeed()) : FormTest(seed) {}

    // Goes through the main menu's own action, as a user would, and lets events settle before
    // looking the window up, since the lookup needs a window that is already open.
    FrmMain *openStudents()
    {
        Forms::show<Form1>()->student->trigger();
        settle();
        return Forms::find<FrmMain>();
    }
    // Ctrl+click on each of the rows, after a click on the first.
    static void chooseRows(ReportView *list, const QList<int> &rows)
    {
        // The plain click drops whatever was selected before, so the Ctrl+clicks add to a known
        // start. At least one row is needed, because first() requires a list that isn't empty.
        clickRow(list, rows.first());
        for (const int row : rows.mid(1)) {
            // visualRect answers in viewport coordinates, which is why the click goes to the
            // viewport and not to the list itself.
            const QRect cell = list->visualRect(list->model()->index(row, 1));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        }
    }
    // Stores the rule for moving in; the rule for changes of room has its own key,
    // changeSettingKey. This inserts and never updates, so a test that sets a rule twice has to
    // delete or update the earlier row first.
    void setRule(MoveInRules::Rule rule)
    {
        db.exec(QStringLiteral("insert into 办公室设置 values ('%1', '%2')")
                    .arg(MoveInRules::settingKey, MoveInRules::storedText(rule)));
    }
};

} // namespace

TEST_F(Batches, SeveralStudentsChosenInTheListMoveOutTogetherAfterOneQuestion)
{
    FrmMain *window = openStudents();
    // Rows 0 and 2 are students 1 and 3. Leaving out the row between them shows that the move-out
    // takes the chosen rows and not the range they span.
    chooseRows(window->LstStuInfo, {0, 2});
    EXPECT_EQ(window->LstStuInfo->selectedRows(), (QList<int>{0, 2}));

    // The queued answer serves the first question alone. The second click on the button further
    // down finds none queued and goes through.
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
    settle();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("你确定要删除这 2 名学生的信息吗?\r\n学号: 1、3\r\n房间: 101、"
                             "201\r\n信息将被永久删除!"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 删除学生信息"));
    // Still three students: a no must leave the table as it was.
    EXPECT_EQ(db.rows(everyone).size(), 3);

    boxes.clear();
    QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
    settle();
    // Box 0 is the question and box 1 the report. value(1) yields an empty string when the report
    // is missing, so the test fails with a readable message where an index would be out of range.
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("删除成功!共迁出 2 名学生。"));
    EXPECT_EQ(db.rows(everyone), QStringList{QStringLiteral("2|101")});
    EXPECT_EQ(listed(window->LstStuInfo), QStringList{QStringLiteral("2|李四|101|男|||2024/9/1")});

    // One student chosen is the single move-out, with its own question.
    boxes.clear();
    // No row is clicked before this press. The question is expected to name student 2, so the list
    // must have chosen the one row left when it refreshed.
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "你确定要删除学号为[2]的学生信息吗?\r\n信息将被永久删除!")});
}

TEST_F(Batches, AStudentChangesRoomOrSwapsWithAnotherFromTheContextMenuOrItsKey)
{
    FrmMain *window = openStudents();
    EXPECT_EQ(window->changeRoom->text(), QStringLiteral("调换房间(&H)…"));
    // Qt offers an action's shortcut to the widgets the action was added to. Without this
    // membership the Ctrl+R pressed on the list further down would reach nothing.
    EXPECT_TRUE(window->LstStuInfo->actions().contains(window->changeRoom));
    clickRow(window->LstStuInfo, 0); // 张三 of 101
    // The first function opens the dialog and the second works it while it is open. The checks
    // after the call therefore see the state once the dialog has closed.
    inDialog<FrmChangeRoom>(
        [&] { window->changeRoom->trigger(); },
        [&](FrmChangeRoom *dialog) {
            EXPECT_EQ(dialog->LblStudent->text(), QStringLiteral("学号 1  张三  男  现住房间 101"));
            // The other open men's rooms with a free bed, with their beds.
            EXPECT_EQ(listed(dialog->LstRooms),
                      QStringList{QStringLiteral("102|四人间|男|True|4|0|4")});
            EXPECT_FALSE(dialog->LblNoRoom->isVisible());
            dialog->ChkSuitable->setChecked(false);
            // Clearing the box brings in the women's 201 and also 301. Room 101 stays out even
            // now, because the student already lives there.
            EXPECT_EQ(cells(dialog->LstRooms, 0), (QStringList{"102", "201", "301"}));
            dialog->LstRooms->selectRow(0);
            QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        });
    // Comparing the whole list also proves that a move into a suitable room with a free bed asks
    // nothing first: the report is the one box shown.
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("学号为[1]的学生已从房间[101]换到房间[102]。")});
    EXPECT_EQ(db.rows(everyone), (QStringList{"1|102", "2|101", "3|201"}));
    // In SQL, joining with || gives null as soon as one part is null, so a field wiped by the move
    // would spoil the whole string. Phone 13800138000, class 计算机2301班 and date 2024/9/1 run
    // together here.
    EXPECT_EQ(db.scalar(QStringLiteral("select 电话 || 班级 || 日期 from 学生信息 where 学号 = 1")),
              QStringLiteral("13800138000计算机2301班2024/9/1"))
        << "the other fields kept";
    EXPECT_EQ(cells(window->LstStuInfo, 2), (QStringList{"102", "101", "201"})) << "refreshed";

    // Ctrl+R on the list; a swap with another student.
    boxes.clear();
    // Qt matches shortcuts in the active window, and the dialog that just closed had been the
    // active one. Without this line Ctrl+R might find no window to act in.
    QApplication::setActiveWindow(window);
    clickRow(window->LstStuInfo, 1); // 李四 of 101
    inDialog<FrmChangeRoom>(
        [&] { QTest::keyClick(window->LstStuInfo, Qt::Key_R, Qt::ControlModifier); },
        [&](FrmChangeRoom *dialog) {
            dialog->OptSwap->setChecked(true);
            EXPECT_FALSE(dialog->LstRooms->isEnabled());
            // Student 2, who is asking, isn't offered to himself. Student 3 is listed although she
            // is a woman: the swap list isn't narrowed by sex, and an unsuitable pair is dealt
            // with when the swap is asked for.
            EXPECT_EQ(cells(dialog->LstStudents, 0), (QStringList{"1", "3"}));
            dialog->TxtFind->setText(QStringLiteral("张三"));
            EXPECT_EQ(dialog->LstStudents->selectedRow(), 0);
            QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        });
    // The question names a bed where a student has one. 张三 got bed 1 of room 102 by the move
    // above, so 李四 takes over that bed; 李四 has none in 101, so 张三 returns there without one.
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("学号为[2]的李四(房间[101])和学号为[1]的张三(房间[102]"
                                          "的1号床)对调房间:李四住进房间[102]的1号床,张三住进房间"
                                          "[101]。\r\n确定要对调吗?"),
                           QStringLiteral(
                               "学号为[2]和[1]的学生已对调房间:现在分别住在房间[102]和[101]。")}));
    EXPECT_EQ(db.rows(everyone), (QStringList{"1|101", "2|102", "3|201"}));

    // No other women's room: the dialog says what else there is.
    QApplication::setActiveWindow(window);
    clickRow(window->LstStuInfo, 2); // 王芳 of 201
    inDialog<FrmChangeRoom>([&] { window->changeRoom->trigger(); },
                            [&](FrmChangeRoom *dialog) {
                                // 201 is the room she lives in, so no suitable room is left to
                                // offer. The label must then explain the empty list, and must go
                                // again once the looser list has rooms in it.
                                EXPECT_TRUE(listed(dialog->LstRooms).isEmpty());
                                EXPECT_TRUE(dialog->LblNoRoom->isVisible());
                                EXPECT_TRUE(dialog->LblNoRoom->text().startsWith(
                                    QStringLiteral("没有可入住、使用性别相同且有空床位的房间")));
                                dialog->ChkSuitable->setChecked(false);
                                EXPECT_FALSE(dialog->LblNoRoom->isVisible());
                                QTest::mouseClick(dialog->BtnCancel, Qt::LeftButton);
                            });
}

// Guards against a swap with the wrong person. Numbers 1, 81 and 181 are picked to contain one
// another, and 王芳 and 王小明 share a surname, so a careless match would land on somebody else.
TEST_F(Batches, ASwapChoosesNobodyUntilTheUserDoesAndFindsTheStudentMeant)
{
    db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) values "
                           "(181, '王小明', '男', 102, 0, '2024/9/1'), (81, '赵六', '男', 102, 0, "
                           "'2024/9/1')"));
    FrmMain *window = openStudents();
    clickRow(window->LstStuInfo, 0); // 张三 of 101
    inDialog<FrmChangeRoom>(
        [&] { window->changeRoom->trigger(); },
        [&](FrmChangeRoom *dialog) {
            // Alt+S is the access key of the swap choice; reaching it by keyboard also shows where
            // the focus goes afterwards.
            pressKey(dialog, Qt::Key_S, Qt::AltModifier);
            QTest::qWait(250); // an access key presses its button for a moment first
            EXPECT_TRUE(dialog->OptSwap->isChecked());
            EXPECT_EQ(dialog->LstStudents->selectedRow(), -1) << "nobody chosen";
            // The button is tied to the choice: as long as nobody is chosen, it can't be pressed.
            EXPECT_FALSE(dialog->BtnOK->isEnabled());
            EXPECT_TRUE(dialog->TxtFind->hasFocus()) << "typed digits find the student";
            // A number has to match whole: 81 finds student 81 although 181 contains it, and 18
            // finds nobody although it fits only 181. Part of a name is enough when it fits one
            // student, so 小明 finds 181, while 王 fits two and finds nobody. Blanks around the text
            // are ignored.
            const struct
            {
                const char *typed;
                QString chosen; // the number chosen, empty for nobody
            } cases[] = {
                {"81", "81"},   {"8", ""},    {"181", "181"}, {"18", ""},
                {"赵六", "81"}, {"王", ""},   {"王芳", "3"},  {"小明", "181"},
                {"999", ""},    {" 3 ", "3"}, {"", ""},
            };
            // The cases share one dialog and run in order, so they also prove that an earlier
            // choice is dropped: 8 comes right after 81 and must leave nobody chosen.
            for (const auto &c : cases) {
                dialog->TxtFind->setText(QString::fromUtf8(c.typed));
                // selectedRow is -1 when nobody is chosen, so the number is read from the rows
                // just for a real row and an empty string stands for nobody.
                const int row = dialog->LstStudents->selectedRow();
                EXPECT_EQ(row < 0 ? QString() : dialog->LstStudents->rows()->text(row, 0), c.chosen)
                    << c.typed;
                EXPECT_EQ(dialog->BtnOK->isEnabled(), !c.chosen.isEmpty()) << c.typed;
            }
            // Alt+O with nobody chosen swaps with nobody.
            pressKey(dialog, Qt::Key_O, Qt::AltModifier);
            // The wait covers the moment an access key holds its button down, so a question that
            // did come up would already be in boxes when the next line looks.
            QTest::qWait(250);
            EXPECT_TRUE(boxes.boxes.isEmpty());
            EXPECT_TRUE(dialog->isVisible());
            // Typed, then asked once, naming both students and both rooms and what is wrong;
            // no changes nothing.
            dialog->TxtFind->clear(); // the test's Alt+O typed an "o" too
            // Key presses and not setText, so that the choice follows from typing itself. Student
            // 3 is 王芳 of the women's room 201, which makes both directions of the swap unsuitable.
            QTest::keyClicks(dialog->TxtFind, QStringLiteral("3"));
            boxes.answers = {MsgAnswer::Cancel};
            pressKey(dialog, Qt::Key_O, Qt::AltModifier);
            QTest::qWait(250);
            // Both objections are gathered into one question: a man would go into 201 and a woman
            // into 101. One box in the list proves that the user isn't asked once for each room.
            EXPECT_EQ(boxes.texts(),
                      QStringList{QStringLiteral(
                          "学号为[1]的张三(房间[101])和学号为[3]的王芳(房间[201])对调房间:张三住"
                          "进房间[201],王芳住进房间[101]。\r\n房间[201]供女生使用\r\n房间[101]"
                          "供男生使用。\r\n确定要对调吗?")});
            // After a no the dialog stays open, so the user can pick someone else.
            EXPECT_TRUE(dialog->isVisible());
            dialog->BtnCancel->click();
        });
    // Nothing moved. 81 sorts before 181 because the student number is ordered as a number and not
    // as text.
    EXPECT_EQ(db.rows(everyone), (QStringList{"1|101", "2|101", "3|201", "81|102", "181|102"}));
}

// The rule for changes, when stored, decides alone: Accept there wins over a move-in rule of
// Refuse. When it isn't stored, a change asks, unless the move-in rule refuses, in which case the
// change is refused too.
TEST_F(Batches, ChangesOfRoomAndSwapsWarnByDefaultAndFollowTheOfficesRuleForThem)
{
    using MoveInRules::Rule;
    const QString asked = QStringLiteral("房间[201]供女生使用。\r\n仍要入住吗?");
    const QString refused = QStringLiteral("房间[201]供女生使用,不能入住!");
    // A refused swap lists what is wrong with both rooms, the women's 201 first and then the men's
    // 101, and ends in one refusal.
    const QString swapRefused =
        QStringLiteral("房间[201]供女生使用\r\n房间[101]供男生使用,不能入住!");
    const struct
    {
        const char *what;
        // An empty optional means that no row is stored for that rule, which differs from storing
        // one: it is how the cases reach the default behaviour.
        std::optional<Rule> changeRule, moveInRule;
        bool swap;
        // Left empty, the question is taken as confirmed, so the first two cases differ only in
        // the answer and in whether the student moved.
        QList<MsgAnswer> answers;
        QString firstBox; // empty: the move's own box comes first
        bool moved;
    } cases[] = {
        {"by default a change asks", {}, {}, false, {MsgAnswer::Cancel}, asked, false},
        {"and goes on after a yes", {}, {}, false, {}, asked, true},
        {"a refusing move-in rule refuses", {}, Rule::Refuse, false, {}, refused, false},
        {"the rule for changes refuses", Rule::Refuse, {}, false, {}, refused, false},
        {"or accepts unasked", Rule::Accept, Rule::Refuse, false, {}, {}, true},
        {"a swap asks once", {}, {}, true, {}, {}, true},
        {"a swap refused", Rule::Refuse, {}, true, {}, swapRefused, false},
        {"a swap accepted", Rule::Accept, {}, true, {}, {}, true},
    };
    // Each round must start from the same state, since some cases move students. It clears the
    // stored rules, puts students 1 and 3 back by SQL, and closes the windows at the end.
    for (const auto &c : cases) {
        db.exec(QStringLiteral("delete from 办公室设置"));
        if (c.moveInRule)
            setRule(*c.moveInRule);
        if (c.changeRule)
            db.exec(
                QStringLiteral("insert into 办公室设置 values ('%1', '%2')")
                    .arg(MoveInRules::changeSettingKey, MoveInRules::storedText(*c.changeRule)));
        // Puts student 1 back in 101 with number, 房间标识 and bed in agreement. The bed is one above
        // the highest held by the others there: coalesce turns no beds into 0, giving bed 1. After
        // a swap student 3 is still in 101 with bed 1 at this point, so student 1 gets bed 2 and
        // the two don't collide. Leaving out his own row keeps his old bed from raising the
        // number.
        db.exec(QStringLiteral(
            "update 学生信息 set 房间编号 = 101, 房间标识 = (select 房间标识 from "
            "房间信息 where 房间编号 = 101), 床位 = (select coalesce(max(o.床位), 0) "
            "+ 1 from 学生信息 o where o.房间编号 = 101 and o.学号 <> 1) where 学号 "
            "= 1"));
        // The same for student 3 and room 201. Running it second means that student 1 has already
        // left 201 and no longer counts among the beds taken there.
        db.exec(QStringLiteral(
            "update 学生信息 set 房间编号 = 201, 房间标识 = (select 房间标识 from "
            "房间信息 where 房间编号 = 201), 床位 = (select coalesce(max(o.床位), 0) "
            "+ 1 from 学生信息 o where o.房间编号 = 201 and o.学号 <> 3) where 学号 "
            "= 3"));
        boxes.clear();
        boxes.answers = c.answers;
        FrmMain *window = openStudents();
        clickRow(window->LstStuInfo, 0); // 张三 of 101
        inDialog<FrmChangeRoom>([&] { window->changeRoom->trigger(); },
                                [&](FrmChangeRoom *dialog) {
                                    // Both ways aim at room 201: a swap reaches it through 王芳, who
                                    // lives there, and a plain change through the room list.
                                    if (c.swap) {
                                        dialog->OptSwap->click();
                                        dialog->TxtFind->setText(QStringLiteral("3"));
                                    } else {
                                        // Room 201 is for women and so isn't offered to 张三 until
                                        // the list of suitable rooms is widened.
                                        dialog->ChkSuitable->setChecked(false);
                                        // indexOf returns a qsizetype, hence the cast for
                                        // selectRow. A room that isn't listed would come out as
                                        // -1.
                                        dialog->LstRooms->selectRow(
                                            int(cells(dialog->LstRooms, 0).indexOf("201")));
                                    }
                                    dialog->BtnOK->click();
                                    // A change that was declined or refused leaves the dialog
                                    // open, and it has to be closed before the round can go on.
                                    if (dialog->isVisible())
                                        dialog->BtnCancel->click();
                                });
        const QStringList texts = boxes.texts();
        // Three outcomes. A case with a first box must show exactly that text. A swap without one
        // shows two boxes, the usual question ending in 确定要对调吗? and the report. A plain change
        // that is accepted unasked shows the report alone.
        if (!c.firstBox.isEmpty())
            EXPECT_EQ(texts.value(0), c.firstBox) << c.what;
        else if (c.swap)
            EXPECT_TRUE(texts.value(0).endsWith(QStringLiteral("确定要对调吗?")) &&
                        texts.size() == 2)
                << c.what << ": " << texts.join(u'/').toStdString();
        else
            EXPECT_EQ(texts.size(), 1) << c.what << ": " << texts.join(u'/').toStdString();
        if (c.firstBox == asked)
            EXPECT_EQ(boxes.boxes.value(0).title, QStringLiteral("警告 - 调换房间")) << c.what;
        // Read from the table and not from the list, so a change that was merely displayed would
        // not pass.
        EXPECT_EQ(db.scalar(QStringLiteral("select 房间编号 from 学生信息 where 学号 = 1")),
                  c.moved ? "201" : "101")
            << c.what;
        // With the windows gone, the next round opens a fresh student list, which reads the rows
        // put back by SQL.
        Forms::destroyAll();
        settle();
    }
    // The office chooses the rule for changes beside the move-in rule.
    db.exec(QStringLiteral("delete from 办公室设置"));
    inDialog<FrmOfficeSettings>([] { Forms::show<Form1>()->officeSettings->trigger(); },
                                [&](FrmOfficeSettings *dialog) {
                                    EXPECT_EQ(dialog->FrameChangeRule->title(),
                                              QStringLiteral("调换房间或对调房间时,房间不能入住、"
                                                             "使用性别不同或已住满"));
                                    // With the settings table empty the dialog shows the defaults,
                                    // and they differ: a change of room asks, while a move-in is
                                    // accepted.
                                    EXPECT_TRUE(dialog->OptChangeAsk->isChecked());
                                    EXPECT_TRUE(dialog->OptAccept->isChecked());
                                    dialog->OptChangeRefuse->setChecked(true);
                                    dialog->BtnOK->click();
                                });
    // One row: the setting that was changed is stored, and the move-in rule left at its default
    // isn't written.
    EXPECT_EQ(db.rows(QStringLiteral("select 设置项, 值 from 办公室设置 order by 设置项")),
              QStringList{QStringLiteral("调换检查|拒绝")});
    // The log gives the old value in words even though no row was stored for it, using the
    // default's wording. The rows the cases wrote straight into the table left no entry here.
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 记录, 原值, 新值 from 操作记录 where 对象 = "
                                     "'办公室设置'")),
              QStringList{QStringLiteral("修改|调换检查|提醒并询问是否仍要调换|不允许调换")});
}

// Walks one setting through asking, refusing and accepting. The same kind of move-in is repeated
// each time, so the differences in the boxes come from the rule alone.
TEST_F(Batches, TheOfficesRuleAsksOrRefusesAMoveIntoAnUnsuitableRoom)
{
    // Room 201 is the women's; a man moved in there, by the editor.
    const auto moveIn = [&](const QString &number, const QString &room) {
        // Opens the editor to add a student, fills in number, name and room, and presses its
        // button. Nothing is checked here, so callers can use it for moves that succeed and for
        // moves that don't.
        inDialog<FrmStuInfo>([] { FrmStuInfo::open({FrmStuInfo::Mode::Add}); },
                             [&](FrmStuInfo *dialog) {
                                 dialog->TxtStuNo->setText(number);
                                 dialog->TxtStuName->setText(QStringLiteral("新生"));
                                 choose(dialog->CbxRoomClass, QStringLiteral("六人间"));
                                 choose(dialog->CbxRoom, room);
                                 QTest::mouseClick(dialog->BtnStuCtrl, Qt::LeftButton);
                             });
    };
    setRule(MoveInRules::Rule::Ask);
    boxes.answers = {MsgAnswer::Cancel};
    moveIn(QStringLiteral("40"), QStringLiteral("201"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("房间[201]供女生使用。\r\n仍要入住吗?"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 入住"));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 40")), "0");
    boxes.clear();
    // Number 40 is still free because the refusal above wrote nothing. This time the question is
    // confirmed, so the report follows as the second box.
    moveIn(QStringLiteral("40"), QStringLiteral("201"));
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("学生信息添加成功!"));
    EXPECT_EQ(db.scalar(QStringLiteral("select 房间编号 from 学生信息 where 学号 = 40")), "201");

    // setRule has already stored a row, so it is updated in place. The next move-in must follow
    // the new rule without a restart of the program.
    db.exec(QStringLiteral("update 办公室设置 set 值 = '拒绝'"));
    boxes.clear();
    moveIn(QStringLiteral("41"), QStringLiteral("201"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("房间[201]供女生使用,不能入住!")});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 41")), "0");

    // An edit that keeps the student's room and sex is never asked about the room.
    FrmMain *window = openStudents();
    boxes.clear();
    // With the rule at 拒绝 and room 101 closed, a check of the room on saving would refuse. The
    // phone number can be saved only if the room that was kept isn't checked again.
    db.exec(QStringLiteral("update 房间信息 set 可否入住 = false where 房间编号 = 101"));
    inDialog<FrmStuInfo>([&] { doubleClickRow(window->LstStuInfo, 0); },
                         [&](FrmStuInfo *dialog) {
                             dialog->TxtPhone->setText(QStringLiteral("110"));
                             QTest::mouseClick(dialog->BtnStuCtrl, Qt::LeftButton);
                         });
    EXPECT_TRUE(boxes.boxes.isEmpty()) << boxes.texts().join(u'/').toStdString();
    EXPECT_EQ(db.scalar(QStringLiteral("select 电话 from 学生信息 where 学号 = 1")), "110");

    // The setting is the office's, changed in 办公室设置….
    inDialog<FrmOfficeSettings>([] { Forms::show<Form1>()->officeSettings->trigger(); },
                                [&](FrmOfficeSettings *dialog) {
                                    // The dialog shows what was written straight into the table
                                    // above, so it reads the stored value when it opens.
                                    EXPECT_TRUE(dialog->OptRefuse->isChecked());
                                    dialog->OptAccept->setChecked(true);
                                    QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
                                });
    EXPECT_EQ(db.scalar(QStringLiteral("select 值 from 办公室设置")), QStringLiteral("接受"));
    boxes.clear();
    // Student 41 was refused earlier, so the number is free and the identical move now goes
    // through with no question before the report.
    moveIn(QStringLiteral("41"), QStringLiteral("201"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("学生信息添加成功!")});
}

// Many rooms make a long line of text under the preview. Left unwrapped, the label could push the
// window wider than the screen.
TEST_F(Batches, TheRoomsOfAManyRoomMoveOutWrapWithinTheWindow)
{
    // The recursive query counts n from 1 to 40, giving the men's rooms 1001 to 1040.
    db.exec(QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) select "
                           "1000 + n, 1, true, '男' from (with "
                           "recursive c(n) as (select 1 union all select n + 1 from c where n < "
                           "40) select n from c)"));
    // One student for each new room, numbered 100 + r - 1000: room 1001 gets student 101 and room
    // 1040 gets student 140. The new numbers stay clear of the seed's 1 to 3.
    db.exec(
        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                       "日期, 房间标识) select 100 + r - 1000, '某', '男', r, 0, NULL, NULL, "
                       "'2024/9/1', id from (select 房间编号 as r, 房间标识 as id from 房间信息 "
                       "where 房间编号 > 1000)"));
    Forms::show<Form1>()->moveOut->trigger();
    settle();
    auto *window = Forms::find<FrmMoveOut>();
    ASSERT_NE(window, nullptr);
    // Taken before the long text appears, as the measure for the comparison below.
    const int width = window->width();
    window->OptDate->setChecked(true);
    // A day later than every student's moving in, so all are listed: the 40 new rooms plus 101 and
    // 201 make the 42 that the label counts.
    window->DtBefore->setDate(QDate(2025, 1, 1));
    settle();
    EXPECT_TRUE(window->LblCount->text().endsWith(QStringLiteral("…共 42 个房间")))
        << window->LblCount->text().toStdString();
    EXPECT_EQ(window->width(), width) << "the window kept its width";
    EXPECT_LE(window->frameGeometry().right(), window->screen()->availableGeometry().right());
}

TEST_F(Batches, AClassOrEveryoneMovedInBeforeADayMovesOutAfterAPreview)
{
    // Student 8's date is written in another form that can still be read, and student 9's can't be
    // read as a date. Both are in room 102, but only student 8 has a class.
    db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, "
                           "日期, 房间标识) values (8, '赵', '男', 102, 0, NULL, '计算机2301班', "
                           "'30 Aug 2023', (select 房间标识 from 房间信息 where 房间编号 = 102)), "
                           "(9, '钱', '男', 102, 0, NULL, NULL, '不知道', (select 房间标识 from "
                           "房间信息 where 房间编号 = 102))"));
    Forms::show<Form1>()->moveOut->trigger();
    settle();
    auto *window = Forms::find<FrmMoveOut>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(openWindows(), QStringList{"FrmMoveOut"});
    // Students without a class, here 2 and 9, belong to no entry. 计算机2301班 counts students 1 and
    // 8, and 英语2302班 counts student 3.
    EXPECT_EQ(entries(window->CbxClass), (QStringList{"英语2302班(1 人)", "计算机2301班(2 人)"}));
    choose(window->CbxClass, QStringLiteral("计算机2301班(2 人)"));
    EXPECT_EQ(cells(window->LstPreview, 0), (QStringList{"1", "8"}));
    EXPECT_EQ(window->LblCount->text(), QStringLiteral("将退宿 2 名学生,房间: 101、102"));

    window->OptDate->setChecked(true);
    // The limit itself is left out. Students 1 and 2 of 2024/9/1 and student 8 of August 2023 fall
    // before it, while student 3 came later.
    window->DtBefore->setDate(QDate(2024, 9, 2));
    EXPECT_EQ(cells(window->LstPreview, 0), (QStringList{"1", "2", "8"}));
    // Student 9 must not vanish silently: with a date that can't be read nobody can tell whether
    // the student belongs, so the label mentions the case and the preview leaves the student out.
    EXPECT_TRUE(
        window->LblCount->text().contains(QStringLiteral("另有 1 名学生的入住时间不是日期")));

    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnMoveOut, Qt::LeftButton);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(
        boxes.boxes[0].text,
        QStringLiteral("你确定要让这 3 名学生退宿吗?\r\n房间: 101、102\r\n信息将被永久删除!"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 批量退宿"));
    EXPECT_EQ(db.rows(everyone).size(), 5);
    boxes.clear();
    QTest::mouseClick(window->BtnMoveOut, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("3 名学生已退宿。"));
    // Student 9 is still there, so an unreadable date never counted as an early one.
    EXPECT_EQ(db.rows(everyone), (QStringList{"3|201", "9|102"}));
    EXPECT_TRUE(cells(window->LstPreview, 0).isEmpty()) << "the preview refreshed";
    // The empty preview switches the button off, so a second press can't ask about nobody.
    EXPECT_FALSE(window->BtnMoveOut->isEnabled());

    QTest::mouseClick(window->BtnReturn, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

// A class is never chosen for the user: not when the window opens, nor after one moved out.
TEST_F(Batches, BatchMoveOutOpensWithNoClassChosenAndChoosesNoneAfterAMoveOut)
{
    // Gives 英语2302班 a second student, so that moving it out leaves 计算机2301班 behind as the one
    // class that could be chosen by mistake.
    db.exec(QStringLiteral("update 学生信息 set 班级 = '英语2302班' where 学号 = 2"));
    Forms::show<Form1>()->moveOut->trigger();
    settle();
    auto *window = Forms::find<FrmMoveOut>();
    ASSERT_NE(window, nullptr);
    // Takes the window's whole state as one list of strings: index, text, label, number of preview
    // rows, button. The same state can then be compared at three points of the test.
    const auto look = [&] {
        return QStringList{QString::number(window->CbxClass->currentIndex()),
                           window->CbxClass->currentText(), window->LblCount->text(),
                           QString::number(cells(window->LstPreview, 0).size()),
                           window->BtnMoveOut->isEnabled() ? "退宿可按" : "退宿不可按"};
    };
    const QStringList nothingChosen{"-1", "", FrmMoveOut::chooseClassText, "0", "退宿不可按"};
    EXPECT_EQ(look(), nothingChosen);
    EXPECT_EQ(window->CbxClass->placeholderText(), FrmMoveOut::chooseClassText);
    // Enter and the button do nothing then.
    QTest::keyClick(window, Qt::Key_Return);
    QTest::mouseClick(window->BtnMoveOut, Qt::LeftButton);
    EXPECT_TRUE(boxes.boxes.isEmpty());

    choose(window->CbxClass, QStringLiteral("英语2302班(2 人)"));
    EXPECT_EQ(look(), (QStringList{"0", "英语2302班(2 人)", "将退宿 2 名学生,房间: 101、201", "2",
                                   "退宿可按"}));
    QTest::mouseClick(window->BtnMoveOut, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts().value(1), QStringLiteral("2 名学生已退宿。"));
    // The class that is left is listed, not chosen.
    EXPECT_EQ(entries(window->CbxClass), QStringList{QStringLiteral("计算机2301班(1 人)")});
    EXPECT_EQ(look(), nothingChosen);
    // Looking at everyone who moved in before a day and back again keeps nothing chosen.
    window->OptDate->setChecked(true);
    // Going to the date and back must not bring the first class in as a choice, which would fill
    // the preview and enable the button unasked.
    window->OptClass->setChecked(true);
    EXPECT_EQ(look(), nothingChosen);
}

// The log says a move as a move, whichever window made it; the student list's own move-out
// deletes the student's row as it always did.
TEST_F(Batches, TheLogSaysAMoveAsAMoveWhicheverWindowMadeIt)
{
    // These cases build on one another and must stay in this order. The first puts student 1 in
    // 102, the second puts student 2 there, the third moves out student 1's class, and so row 1 of
    // the list is 王芳 in the fourth.
    const struct
    {
        const char *label;
        // Captures by reference are fine here: the functions are run within this same test, while
        // the fixture and the table are alive.
        std::function<void()> move;
        QStringList logged; // 操作|记录 of the entries it wrote
    } cases[] = {
        {"调换房间 into another room",
         [&] {
             FrmMain *window = openStudents();
             clickRow(window->LstStuInfo, 0); // 张三 of 101
             inDialog<FrmChangeRoom>([&] { window->changeRoom->trigger(); },
                                     [&](FrmChangeRoom *dialog) {
                                         // Row 0 is room 102, the one suitable room offered to 张三.
                                         dialog->LstRooms->selectRow(0);
                                         QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
                                     });
         },
         {"调换房间|1"}},
        {"the editor into another room",
         [&] {
             FrmMain *window = openStudents();
             inDialog<FrmStuInfo>([&] { doubleClickRow(window->LstStuInfo, 1); }, // 李四 of 101
                                  [&](FrmStuInfo *editor) {
                                      choose(editor->CbxRoom, QStringLiteral("102"));
                                      QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton);
                                  });
         },
         {"修改|2"}},
        {"批量退宿 of a class",
         [&] {
             Forms::show<Form1>()->moveOut->trigger();
             settle();
             auto *window = Forms::find<FrmMoveOut>();
             choose(window->CbxClass, QStringLiteral("计算机2301班(1 人)"));
             QTest::mouseClick(window->BtnMoveOut, Qt::LeftButton);
         },
         {"迁出|1"}},
        {"学生迁出宿舍 of one student",
         [&] {
             FrmMain *window = openStudents();
             clickRow(window->LstStuInfo, 1); // 王芳, after 李四
             QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
         },
         {"删除|3"}},
    };
    for (const auto &c : cases) {
        // Marks the end of the log before the move, so that just the entries written after it are
        // compared. An empty log gives null for max, which coalesce turns into 0, below the first
        // number.
        const QString last =
            db.scalar(QStringLiteral("select coalesce(max(编号), 0) from 操作记录"));
        c.move();
        settle();
        // Comparing the complete list catches a missing entry as well as a second one, such as an
        // edit logged next to the move.
        EXPECT_EQ(db.rows(QStringLiteral("select 操作 || '|' || 记录 from 操作记录 where 编号 > %1 "
                                         "order by 编号")
                              .arg(last)),
                  c.logged)
            << c.label;
        Forms::destroyAll();
        settle();
    }
}

// Adds the intake of a student sheet to the batch tests. A test writes or makes a file, opens the
// window on it, changes columns or rows, and follows the preview until the button brings the
// students in. The preview, the summary label and the button have to agree at each step.
class IntakeWindow : public Batches
{
protected:
    explicit IntakeWindow(const QStringList &seed = standardSeed()) : Batches(seed) {}

    FrmIntake *openIntake(const QString &file)
    {
        // From the menu; with a sheet, as after a first run brought it: the main menu opens the
        // intake on it.
        FrmIntake::takeInAfterLogin(file);
        // The file has to be handed over before this line, because the main menu looks for it when
        // it appears. With no file, the window is opened by the menu's action instead.
        Form1 *menu = Forms::show<Form1>();
        if (file.isEmpty())
            menu->intake->trigger();
        settle();
        FrmIntake *window = Forms::find<FrmIntake>();
        // EXPECT and not ASSERT, since googletest's ASSERT macros return without a value and can't
        // be used in a function that returns one. The pointer may therefore be null, and some
        // tests check it again.
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Writes the text as UTF-8 beside the test's database and returns the path. The name is fixed,
    // so a second call in one test would overwrite the first sheet.
    QString csv(const QString &text)
    {
        const QString path = QDir(db.directory()).filePath(QStringLiteral("新生.csv"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The QFile is closed when the function returns, so the contents are on disk by the time
        // the window opens the path.
        file.write(text.toUtf8());
        return path;
    }
};

TEST_F(IntakeWindow, BeforeASheetIsChosenItAsksForOneAndNothingElse)
{
    FrmIntake *window = openIntake(QString());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->LblSummary->text(),
              QStringLiteral("请选择学生名单(.xlsx、.xls 或 .csv),或先保存模板,照模板填写。"));
    EXPECT_FALSE(window->BtnIntake->isEnabled());
}

// One sheet followed from file to student list: headers found, problems shown, a row mended by
// hand, rooms allocated, cancel, intake, and search by the registrar's number.
TEST_F(IntakeWindow, ASheetIsPreviewedPutRightAndBroughtInWhole)
{
    // A title stands above the headers, which puts them in row 2 and the students in rows 3 to 5.
    // The second student has no name, and the other two have no room.
    FrmIntake *window = openIntake(
        csv(QStringLiteral("名单\n学籍号,姓名,性别,班级,房间号\n202601010001,甲,男,一班,\n"
                           "202601010002,,女,二班,201\n202601010003,丙,女,二班,\n")));
    EXPECT_EQ(openWindows(), QStringList{"FrmIntake"});
    EXPECT_EQ(window->LblHeader->text(), QStringLiteral("表头在第 2 行"));
    EXPECT_EQ(window->CbxColumns[int(Intake::Field::RegistrarNo)]->currentText(),
              QStringLiteral("A 学籍号"));
    EXPECT_EQ(window->CbxColumns[int(Intake::Field::Room)]->currentText(),
              QStringLiteral("E 房间号"));
    // Students without a number get the next free ones: the seed ends at 3, so they become 4, 5
    // and 6, marked 新. The second column is the row in the sheet, so that the user can find it
    // there.
    EXPECT_EQ(listed(window->LstPreview),
              (QStringList{"是|3|4(新)|202601010001|甲|男|0||一班||没有房间编号",
                           "是|4|5(新)|202601010002||女|0||二班|201|姓名为空",
                           "是|5|6(新)|202601010003|丙|女|0||二班||没有房间编号"}));
    EXPECT_FALSE(window->BtnIntake->isEnabled());

    // Rooms found for those without one.
    window->ChkAllocate->setChecked(true);
    // The mark 分配 tells a room the program found from one the sheet gave: 201 in the middle came
    // from the sheet and stays unmarked. The man goes to 101 and the woman to 201.
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Room),
              (QStringList{"101(分配)", "201", "201(分配)"}));
    // The row without a name put right by hand.
    inDialog<FrmIntakeRow>(
        [&] { doubleClickRow(window->LstPreview, 1); },
        [&](FrmIntakeRow *dialog) {
            EXPECT_EQ(dialog->LblProblems->text(), QStringLiteral("问题: 姓名为空"));
            dialog->TxtFields[int(Intake::Field::Name)]->setText(QStringLiteral("乙"));
            QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        });
    // Mending the name in the small dialog checks the rows again at once, which is what enables
    // the button below.
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Problems), (QStringList{"", "", ""}));
    EXPECT_EQ(window->LblSummary->text(),
              QStringLiteral("共 3 行:可以入住 3 名,有问题 0 行,不导入 0 行。"));
    ASSERT_TRUE(window->BtnIntake->isEnabled());

    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnIntake, Qt::LeftButton);
    // Three students but two rooms, because 乙 and 丙 share 201. The question counts different rooms
    // and not rows.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("将有 3 名学生入住 2 个房间,确定吗?")});
    EXPECT_EQ(db.rows(everyone).size(), 3) << "nothing written on cancel";
    boxes.clear();
    QTest::mouseClick(window->BtnIntake, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts().value(1),
              QStringLiteral("已入住 3 名学生。\r\n房间: 101(1 名)、201(2 名)"));
    // The join keeps only students with a registrar's number, so the three seeded ones drop out.
    // The sheet has no date column, so today's date is stored.
    EXPECT_EQ(
        db.rows(QStringLiteral("select s.学号, 姓名, 房间编号, 日期, 学籍号 from 学生信息 s "
                               "join 学生学籍号 r on r.学号 = s.学号 order by s.学号")),
        (QStringList{
            QStringLiteral("4|甲|101|%1|202601010001").arg(shortDateText(QDate::currentDate())),
            QStringLiteral("5|乙|201|%1|202601010002").arg(shortDateText(QDate::currentDate())),
            QStringLiteral("6|丙|201|%1|202601010003").arg(shortDateText(QDate::currentDate()))}));
    EXPECT_TRUE(listed(window->LstPreview).isEmpty()) << "ready for the next sheet";
    EXPECT_FALSE(window->BtnIntake->isEnabled());

    // The student list shows the registrar's numbers, and finds by them.
    FrmMain *students = openStudents();
    EXPECT_FALSE(students->LstStuInfo->isColumnHidden(7));
    EXPECT_EQ(listed(students->LstStuInfo).last(),
              QStringLiteral("6|丙|201|女|二班||%1|202601010003|2号床")
                  .arg(shortDateText(QDate::currentDate())))
        << "with the bed the intake gave";
    students->findDialog()->present();
    // The text is the tail of 202601010002, which belongs to student 5, in row 4 after students 1
    // to 4. Part of a registrar's number is enough to find someone.
    students->findDialog()->textBox()->setText(QStringLiteral("010002"));
    students->findDialog()->findNext();
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 4);
}

// An .xls read in the window's own program (in a child process, its rich texts too).
TEST_F(IntakeWindow, AnXlsComesInAsItsCellsSay)
{
    FrmIntake *window = openIntake(makeSheets(db.directory(), {QStringLiteral("rich.xls")}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Name), QStringList{"王小明"});
}

TEST_F(IntakeWindow, HiddenRowsAreMarkedAndCanBeLeftOut)
{
    FrmIntake *window =
        openIntake(makeSheets(db.directory(), {QStringLiteral("hidden-rows.xlsx")}));
    // Lets the program find rooms, so a missing room isn't a problem in these rows and the test is
    // about hidden ones alone.
    window->ChkAllocate->setChecked(true);
    QStringList rows = listed(window->LstPreview);
    ASSERT_EQ(rows.size(), 3);
    // A hidden row is marked and counted but still included. Leaving it out is up to the user, by
    // the button.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("是|3(隐藏)|"))) << rows[1].toStdString();
    EXPECT_TRUE(window->LblSummary->text().contains(QStringLiteral("其中 1 行在表中是隐藏的")));
    ASSERT_TRUE(window->BtnLeaveOutHidden->isEnabled());
    QTest::mouseClick(window->BtnLeaveOutHidden, Qt::LeftButton);
    rows = listed(window->LstPreview);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("是|2|")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("否|3(隐藏)|"))) << rows[1].toStdString();
    // With no hidden row still included there is nothing left for the button to do.
    EXPECT_FALSE(window->BtnLeaveOutHidden->isEnabled());
}

// The columns chosen for a sheet that came in are chosen again for the next one with the same
// headers; a sheet without students names the others.
TEST_F(IntakeWindow, TheChosenColumnsAreTakenAgainForTheSameHeaders)
{
    const QString file = makeSheets(db.directory(), {QStringLiteral("two-sheets.xlsx")});
    FrmIntake *window = openIntake(file);
    // The first sheet holds no students, so the summary points to the other sheet by name and the
    // user needn't guess why the preview is empty.
    EXPECT_TRUE(window->LblSummary->text().contains(
        QStringLiteral("文件中还有工作表: 新生。请在\"工作表\"中选择。")))
        << window->LblSummary->text().toStdString();
    boxes.clear();
    choose(window->CbxSheet, QStringLiteral("新生"));
    settle();
    // 编号 alone isn't recognised as one of the fields, so the user has to say what the column is.
    // That choice is what must be remembered later.
    EXPECT_TRUE(window->LblSummary->text().contains(QStringLiteral("请在\"各列对应\"中选择")));
    choose(window->CbxColumns[int(Intake::Field::StudentNo)], QStringLiteral("A 编号"));
    // The note under the table and the row of a missing room left out, the hidden one too.
    QTest::mouseClick(window->BtnLeaveOut, Qt::LeftButton);
    QTest::mouseClick(window->BtnLeaveOutHidden, Qt::LeftButton);
    ASSERT_TRUE(window->BtnIntake->isEnabled()) << window->LblSummary->text().toStdString();
    QTest::mouseClick(window->BtnIntake, Qt::LeftButton);
    settle();
    EXPECT_TRUE(boxes.texts().value(1).startsWith(QStringLiteral("已入住 2 名学生。")))
        << boxes.texts().join(u' ').toStdString();

    // Opens the same sheet again, now by its index. The headers are the same, so the column has to
    // be chosen without a word from the user.
    window->openSheet(file, 1);
    EXPECT_EQ(window->CbxColumns[int(Intake::Field::StudentNo)]->currentText(),
              QStringLiteral("A 编号"));
    // Student 60 came in the first time and is now reported as taken. The message can appear only
    // if column A was really read as the student number.
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Problems).value(0),
              QStringLiteral("学号[60]已有学生住宿(甲)"));
}

// First leaves rows out and takes one back in, then changes the columns. The preview must be
// worked out anew after each change, and the button must follow it.
TEST_F(IntakeWindow, RowsWithProblemsAreLeftOutAndTheMappingCanBeChanged)
{
    // One row of each kind: number 1 belongs to 张三 already, 60 is in order, and 61 asks for a room
    // that doesn't exist.
    FrmIntake *window = openIntake(csv(QStringLiteral("学号,姓名,性别,电话,房间编号\n"
                                                      "1,重名,男,1,101\n60,甲,男,2,102\n"
                                                      "61,乙,男,3,999\n")));
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Problems),
              (QStringList{"学号[1]已有学生住宿(张三)", "", "房间[999]不存在"}));
    EXPECT_FALSE(window->BtnIntake->isEnabled());
    QTest::mouseClick(window->BtnLeaveOut, Qt::LeftButton);
    // Leaving out takes the two rows with problems and keeps the good one, which is enough to
    // enable the button.
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Included),
              (QStringList{"否", "是", "否"}));
    EXPECT_TRUE(window->BtnIntake->isEnabled());
    // A row taken back in by its check box.
    window->LstPreview->model()->setData(window->LstPreview->model()->index(2, 0), Qt::Checked,
                                         Qt::CheckStateRole);
    // The row for room 999 is back in and its problem counts again, so one bad row included blocks
    // the whole intake.
    EXPECT_FALSE(window->BtnIntake->isEnabled());

    // One column for two fields is refused; the phones read as the rooms are rooms.
    choose(window->CbxColumns[int(Intake::Field::Room)], QStringLiteral("D 电话"));
    // While column D stands for both room and phone, no row can be read reliably, so the preview
    // stays empty until one of the two is released.
    EXPECT_TRUE(listed(window->LstPreview).isEmpty());
    EXPECT_TRUE(window->LblSummary->text().contains(QStringLiteral("D 列对应了不止一项")));
    choose(window->CbxColumns[int(Intake::Field::Phone)], QStringLiteral("(无)"));
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Room), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Problems).value(1),
              QStringLiteral("房间[2]不存在"));
    // Unlike the phone, the sex can't be done without: dropping its column empties the preview and
    // the summary names what is missing.
    choose(window->CbxColumns[int(Intake::Field::Sex)], QStringLiteral("(无)"));
    EXPECT_TRUE(listed(window->LstPreview).isEmpty());
    EXPECT_TRUE(window->LblSummary->text().contains(QStringLiteral("表中没有找到这些列: 性别")))
        << window->LblSummary->text().toStdString();
    EXPECT_FALSE(window->BtnIntake->isEnabled());
}

TEST_F(IntakeWindow, WhatIsNoSheetIsToldAndTheTemplateCanBeSaved)
{
    // The name ends in .xlsx but the contents begin like a PNG picture, so the window has to judge
    // by the contents and not by the ending.
    const QString picture = QDir(db.directory()).filePath(QStringLiteral("照片.xlsx"));
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n\x01\x02");
    // Closed by hand, because the object lives until the end of the test while the window reads
    // the file on the next line.
    file.close();
    FrmIntake *window = openIntake(picture);
    EXPECT_EQ(
        boxes.texts(),
        QStringList{
            QStringLiteral("文件[%1]不是电子表格(.xlsx、.xls 或 .csv),无法读取!").arg(picture)});
    EXPECT_TRUE(listed(window->LstPreview).isEmpty());
    EXPECT_FALSE(window->BtnIntake->isEnabled());

    const QString saved = QDir(db.directory()).filePath(QStringLiteral("模板.xlsx"));
    boxes.clear();
    inDialog<QFileDialog>([&] { QTest::mouseClick(window->BtnTemplate, Qt::LeftButton); },
                          [&](QFileDialog *dialog) { saveAs(dialog, saved); });
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("模板已保存为[%1]。").arg(saved)});
    // The saved file is read by the tests' own reader first, so a mistake shared by the program's
    // writing and reading would still show up.
    const ReadSheet sheet = readSpreadsheet(saved);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    EXPECT_EQ(sheet.cells.value(0),
              (QStringList{"学号", "学籍号", "姓名", "性别", "年龄", "电话", "班级", "房间编号"}));

    // The template, filled in, reads back with every column found.
    window->openSheet(saved);
    EXPECT_EQ(window->LblHeader->text(), QStringLiteral("表头在第 1 行"));
    // Entry 0 of each box is (无), so an index above 0 means that a column was found. Date of
    // birth, identity number and moving-in date aren't in the template and must stay at 0.
    // as_const keeps the loop from detaching the Qt container.
    for (const QComboBox *box : std::as_const(window->CbxColumns)) {
        const bool inTemplate = box->objectName() != QLatin1String("CbxBirthDate") &&
                                box->objectName() != QLatin1String("CbxIdNumber") &&
                                box->objectName() != QLatin1String("CbxInDate");
        EXPECT_EQ(box->currentIndex() > 0, inTemplate) << box->objectName().toStdString();
    }
}

TEST_F(IntakeWindow, TheColumnsChosenForTheNotesAreKeptWithEachStudent)
{
    // Student 40 has an identity number and a remark, student 41 just a place of origin, so the
    // columns ticked decide which of them gets a note.
    FrmIntake *window = openIntake(csv(QStringLiteral("学号,姓名,性别,房间编号,身份证号,备注,籍贯\n"
                                                      "40,甲,男,102,110101200501011239,走读,\n"
                                                      "41,乙,男,102,,,四川\n")));
    EXPECT_EQ(window->BtnNotes->text(), QStringLiteral("(不存)"));
    EXPECT_TRUE(window->BtnNotes->isEnabled());
    QStringList offered;
    for (const QAction *column : window->BtnNotes->menu()->actions())
        offered.append(column->text());
    EXPECT_EQ(offered, (QStringList{"A 学号", "B 姓名", "C 性别", "D 房间编号", "E 身份证号",
                                    "F 备注", "G 籍贯"}));
    // Ticks add up from case to case. They are made in the order E, G, F, yet the button shows E,
    // F, G: the order is that of the sheet. The last case takes G away again.
    const struct
    {
        const char *column;
        bool checked;
        QString shown;
    } cases[] = {
        {"E 身份证号", true, QStringLiteral("E 身份证号")},
        {"G 籍贯", true, QStringLiteral("E 身份证号、G 籍贯")},
        {"F 备注", true, QStringLiteral("E 身份证号、F 备注、G 籍贯")},
        {"G 籍贯", false, QStringLiteral("E 身份证号、F 备注")},
    };
    for (const auto &c : cases) {
        for (QAction *column : window->BtnNotes->menu()->actions()) {
            if (column->text() == QString::fromUtf8(c.column))
                column->setChecked(c.checked);
        }
        EXPECT_EQ(window->BtnNotes->text(), c.shown) << c.column;
    }
    ASSERT_TRUE(window->BtnIntake->isEnabled()) << window->LblSummary->text().toStdString();
    QTest::mouseClick(window->BtnIntake, Qt::LeftButton);
    settle();
    // Each value is stored under its header, and the pairs are joined by a semicolon. Student 41
    // has nothing in columns E and F, and G was unticked, so no row is written for 41.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 备注 from 学生备注 order by 学号")),
              QStringList{QStringLiteral("40|身份证号: 110101200501011239; 备注: 走读")});
}

namespace {

// Rooms in buildings (buildingsSeed): men's rooms 1号楼 101 (张三, 李四), 102, 201, 学苑楼 101 and
// 301 of none (赵六, full); women's 2号楼 101 (王芳).
class BatchesInBuildings : public IntakeWindow
{
protected:
    BatchesInBuildings() : IntakeWindow(buildingsSeed()) {}

    // The entry has to match exactly and once, or a misspelt building would tick nothing and the
    // test would seem to show no limit at all. Ticks add to those already made in the list.
    static void tick(QListWidget *list, const QString &entry)
    {
        const QList<QListWidgetItem *> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        found.first()->setCheckState(Qt::Checked);
    }
};

} // namespace

// Three rooms bear the number 101 in this seed, so both the texts and the stored row must tell
// them apart by building.
TEST_F(BatchesInBuildings, AChangeOfRoomOrASwapIsLimitedToTheBuildingsTicked)
{
    FrmMain *window = openStudents();
    clickRow(window->LstStuInfo, 0); // 张三 of 1号楼 101
    inDialog<FrmChangeRoom>(
        [&] { window->changeRoom->trigger(); },
        [&](FrmChangeRoom *dialog) {
            EXPECT_EQ(dialog->LblStudent->text(),
                      QStringLiteral("学号 1  张三  男  现住房间 1号楼 101"));
            EXPECT_TRUE(dialog->LstBuildings->isVisible());
            EXPECT_EQ(listed(dialog->LstBuildings),
                      (QStringList{"1号楼", "2号楼", "学苑楼", "未分楼栋"}));
            // With no building ticked there is no limit. Missing are 1号楼 101, where he lives, the
            // full 301, and the women's room in 2号楼; the other 101, in 学苑楼, is offered.
            EXPECT_EQ(listed(dialog->LstRooms), (QStringList{"102|四人间|男|True|4|0|4|1号楼",
                                                             "201|六人间|男|True|6|0|6|1号楼",
                                                             "101|四人间|男|True|4|0|4|学苑楼"}));
            tick(dialog->LstBuildings, QStringLiteral("学苑楼"));
            EXPECT_EQ(cells(dialog->LstRooms, 7), QStringList{"学苑楼"});
            dialog->OptSwap->setChecked(true);
            EXPECT_TRUE(listed(dialog->LstStudents).isEmpty()) << "nobody lives in 学苑楼";
            tick(dialog->LstBuildings, QStringLiteral("2号楼"));
            // Two buildings are ticked by now and count together: 学苑楼 has no students, so the one
            // offered is 王芳 of 2号楼.
            EXPECT_EQ(cells(dialog->LstStudents, 0), QStringList{"3"});
            dialog->OptRoom->setChecked(true);
            clickRow(dialog->LstRooms, 0);
            // 2号楼 is still ticked, but its room is for women and so doesn't join the list of
            // suitable rooms.
            EXPECT_EQ(cells(dialog->LstRooms, 7), QStringList{"学苑楼"});
            QTest::mouseClick(dialog->BtnOK, Qt::LeftButton);
        });
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "学号为[1]的学生已从房间[1号楼 101]换到房间[学苑楼 101]。")});
    // Checks 房间标识 and not the room number, because 101 would be right for the old room as well as
    // for the new one.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select 房间标识 || '|' || 床位 from 学生信息 where 学号 = 1")),
        QStringLiteral("6|1"));
}

TEST_F(BatchesInBuildings, TheSwapsQuestionNamesTheBedsTheStudentsHave)
{
    // 张三 (1号楼 101, bed 1) asks to swap with 赵六 (301, bed 1); either without a bed.
    const struct
    {
        const char *what;
        const char *bedless; // whose bed is none first, or nobody's
        QString question;
    } cases[] = {
        {"both have beds", "",
         QStringLiteral("学号为[1]的张三(房间[1号楼 101]的1号床)和学号为[4]的赵六(房间[301]的1号"
                        "床)对调房间:张三住进房间[301]的1号床,赵六住进房间[1号楼 101]的1号床。")},
        {"the other has none", "4",
         QStringLiteral("学号为[1]的张三(房间[1号楼 101]的1号床)和学号为[4]的赵六(房间[301])对调"
                        "房间:张三住进房间[301],赵六住进房间[1号楼 101]的1号床。")},
        {"the student has none", "1",
         QStringLiteral("学号为[1]的张三(房间[1号楼 101])和学号为[4]的赵六(房间[301]的1号床)对调"
                        "房间:张三住进房间[301]的1号床,赵六住进房间[1号楼 101]。")},
    };
    // Student, room and bed in one string each, with 0 for no bed. Reading the same query before
    // and after shows any part of a swap that was carried out.
    const QString beds = QStringLiteral("select 学号, 房间标识, coalesce(床位, 0) from 学生信息 "
                                        "where 学号 in (1, 4) order by 学号");
    for (const auto &c : cases) {
        // Gives both their beds back first; otherwise the bed taken away in one case would still
        // be missing in the next.
        db.exec(QStringLiteral("update 学生信息 set 床位 = 1 where 学号 in (1, 4)"));
        // An empty string starts with its terminating zero, so the first case takes nobody's bed
        // away.
        if (*c.bedless)
            db.exec(QStringLiteral("update 学生信息 set 床位 = null where 学号 = %1")
                        .arg(QString::fromUtf8(c.bedless)));
        const QStringList before = db.rows(beds);
        boxes.clear();
        boxes.answers = {MsgAnswer::Cancel};
        FrmMain *window = openStudents();
        clickRow(window->LstStuInfo, 0); // 张三
        inDialog<FrmChangeRoom>([&] { window->changeRoom->trigger(); },
                                [&](FrmChangeRoom *dialog) {
                                    dialog->OptSwap->click();
                                    dialog->TxtFind->setText(QStringLiteral("4"));
                                    dialog->BtnOK->click();
                                    if (dialog->isVisible())
                                        dialog->BtnCancel->click();
                                });
        // The question carries no objection although 301 is full: 赵六 leaves it in the same step,
        // so the swap needs no free bed.
        EXPECT_EQ(boxes.texts(), QStringList{c.question + QStringLiteral("\r\n确定要对调吗?")})
            << c.what;
        EXPECT_EQ(db.rows(beds), before) << c.what << ": no swap after no";
        Forms::destroyAll();
        settle();
    }
}

// Follows the ticked building from the preview to the stored rows, since a limit that held only in
// the preview would put students elsewhere.
TEST_F(BatchesInBuildings, TheIntakeAllocatesOnlyInTheBuildingsTicked)
{
    FrmIntake *window = openIntake(
        csv(QStringLiteral("学号,姓名,性别,班级,房间\n30,甲,男,一班,\n31,乙,男,一班,\n")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(listed(window->LstBuildings), (QStringList{"1号楼", "2号楼", "学苑楼", "未分楼栋"}));
    window->ChkAllocate->setChecked(true);
    tick(window->LstBuildings, QStringLiteral("学苑楼"));
    EXPECT_EQ(cells(window->LstPreview, IntakePreviewModel::Room),
              (QStringList{"学苑楼 101(分配)", "学苑楼 101(分配)"}));
    ASSERT_TRUE(window->BtnIntake->isEnabled());
    QTest::mouseClick(window->BtnIntake, Qt::LeftButton);
    settle();
    // 房间标识 6 is the 101 of 学苑楼. The room was empty, so the two students get beds 1 and 2 in the
    // order of the sheet.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号, 房间标识, 床位 from 学生信息 where 学号 >= 30 "
                                     "order by 学号")),
              (QStringList{"30|6|1", "31|6|2"}));
}
