// 撤销 in the log of changes, driven through the real window offscreen: the question names the
// change, the box after says what was undone, the list shows the undo's entries; a refusal
// and a no change nothing; a clerk is offered it disabled, saying why.

#include "support/FormTest.h"

#include "common/Forms.h"
#include "common/ReportView.h"
#include "data/base/RightNames.h"
#include "data/base/Session.h"
#include "data/dormitory/MoveInRules.h"
#include "data/dormitory/RecordOperations.h"
#include "forms/FrmLog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These tests choose a row of FrmLog's list, press BtnUndo, and check the message boxes, the list
// and the student's row in the database. The answers to the boxes are queued before the click, and
// settle() comes before the results are read. The log is listed newest first, so an undo that
// succeeds pushes the older rows down by its own entries.
class UndoWindow : public FormTest
{
protected:
    // A student who is not there gives an empty text, which is how the tests recognise a move-out.
    QString studentRow(int number) const
    {
        return db.scalar(
            QStringLiteral("select 姓名 || '|' || 房间编号 from 学生信息 where 学号 = %1")
                .arg(number));
    }
};

} // namespace

// The cases share one window and one database and must run in this order, as each starts from the
// log the one before it left.
TEST_F(UndoWindow, UndoesTheChosenChangeAfterAskingAndListsItsUndo)
{
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    FrmLog *window = Forms::show<FrmLog>();
    settle();
    ASSERT_TRUE(window->BtnUndo->isEnabled());
    EXPECT_EQ(window->BtnUndo->text(), QStringLiteral("撤销(&U)"));
    ASSERT_TRUE(listed(window->LstLog).first().contains(QStringLiteral("|admin|删除|学生|1|")));

    const struct
    {
        const char *label;
        // Counted from the top, newest first. After the first undo row 0 is the undo and row 1 the
        // move-out, so row 1 is the change already undone.
        int row;
        // Ok to the question, then Ok to the box that reports the result. A Cancel ends it after
        // one box, and a refusal shows a single box with no answer queued.
        QList<MsgAnswer> answers;
        QStringList boxStarts; // each box's text, from its start
        const char *names;     // what the question names
        const char *firstListed;
        const char *student1;
    } cases[] = {
        {"the move-out undone",
         0,
         {MsgAnswer::Ok, MsgAnswer::Ok},
         {"撤销 ", "已撤销 "},
         " admin 的删除",
         "|admin|撤销删除|学生|1||姓名: 张三;",
         "张三|101"},
        {"undone again: refused",
         1,
         {},
         {"这条记录不能撤销: 这次修改已经在 "},
         "",
         "|admin|撤销删除|",
         "张三|101"},
        {"the undo redone, but the user says no",
         0,
         {MsgAnswer::Cancel},
         {"重做 "},
         " admin 撤销了的删除",
         "|admin|撤销删除|",
         "张三|101"},
        {"the undo redone",
         0,
         {MsgAnswer::Ok, MsgAnswer::Ok},
         {"重做 ", "已重做 "},
         " admin 撤销了的删除",
         "|admin|重做删除|学生|1|姓名: 张三;",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied so that the texts below are from this case alone.
        boxes.boxes.clear();
        boxes.answers = c.answers;
        clickRow(window->LstLog, c.row);
        QTest::mouseClick(window->BtnUndo, Qt::LeftButton);
        settle();
        const QStringList texts = boxes.texts();
        // Must stop the case here, since the loop and first() below index both lists.
        ASSERT_EQ(texts.size(), c.boxStarts.size()) << texts.join(QLatin1Char('\n')).toStdString();
        for (qsizetype b = 0; b < texts.size(); ++b)
            EXPECT_TRUE(texts.at(b).startsWith(c.boxStarts.at(b))) << texts.at(b).toStdString();
        // Only a question ends in 吗?, so the refused case skips this check and leaves its names
        // empty.
        if (texts.first().contains(QStringLiteral("吗?")))
            EXPECT_TRUE(texts.first().contains(QString::fromUtf8(c.names)) &&
                        texts.first().endsWith(QStringLiteral("(学号 1 的学生)吗?")))
                << texts.first().toStdString();
        EXPECT_TRUE(listed(window->LstLog).first().contains(QString::fromUtf8(c.firstListed)))
            << listed(window->LstLog).first().toStdString();
        // The label has to follow the list, which grows with each undo.
        EXPECT_EQ(window->LblLogCount->text(),
                  QStringLiteral("记录数:") + QString::number(listed(window->LstLog).size()));
        EXPECT_EQ(studentRow(1), QString::fromUtf8(c.student1));
    }
}

// Here two boxes ask in turn, first about the undo itself and then about room 101, which now
// belongs to the other sex.
TEST_F(UndoWindow, AsksWhereTheOfficesRuleAsksAboutTheRoomAStudentGoesBackInto)
{
    ASSERT_TRUE(MoveInRules::setRule(MoveInRules::Rule::Ask));
    ASSERT_TRUE(DBCtrl::DelStuInfo(1));
    ASSERT_TRUE(DBCtrl::EditRoomInfo(roomNo(101), 1, QStringLiteral("女"), true));
    FrmLog *window = Forms::show<FrmLog>();
    settle();
    // Newest first: the room's edit, then the move-out.
    ASSERT_TRUE(listed(window->LstLog).at(1).contains(QStringLiteral("|删除|学生|1|")));
    // Cancel comes first because it changes nothing, so the move-out is still at row 1 for the
    // second round.
    for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
        boxes.boxes.clear();
        // In order: the question, the room's warning, the report. After a Cancel the third answer
        // stays unused.
        boxes.answers = {MsgAnswer::Ok, answer, MsgAnswer::Ok};
        clickRow(window->LstLog, 1);
        QTest::mouseClick(window->BtnUndo, Qt::LeftButton);
        settle();
        ASSERT_EQ(boxes.boxes.size(), answer == MsgAnswer::Cancel ? 2 : 3)
            << boxes.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(boxes.boxes[1].title, QStringLiteral("警告 - 撤销"));
        EXPECT_TRUE(boxes.boxes[1].text.contains(QStringLiteral("101")))
            << boxes.boxes[1].text.toStdString();
        EXPECT_EQ(studentRow(1),
                  answer == MsgAnswer::Cancel ? QString() : QStringLiteral("张三|101"));
    }
}

TEST_F(UndoWindow, AClerkIsOfferedItDisabledSayingWhy)
{
    db.exec(QStringLiteral("insert into \"Users\" values ('小王', 'x')"));
    db.exec(QStringLiteral("insert into 用户角色 values ('小王', '值班员')"));
    // Set before the window is shown, so that it opens with a clerk's rights.
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Session::Role::Clerk);
    FrmLog *window = Forms::show<FrmLog>();
    settle();
    EXPECT_FALSE(window->BtnUndo->isEnabled());
    EXPECT_EQ(window->BtnUndo->toolTip(), Rights::whyNot(Rights::Right::Undo));
    // The line above ties the tip to the right's own text, and this one fixes the words a clerk
    // reads.
    EXPECT_EQ(window->BtnUndo->toolTip(), QStringLiteral("只有管理员才能撤销操作。"));
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
}
