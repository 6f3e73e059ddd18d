/*
 * Drives the search dialog of the student and room lists through keys and clicks, then reads back
 * the selected row and the message boxes. The fixture fills the database before a test shows its
 * window, and openFind presses Ctrl+F and picks the dialog up as a child of that window. While the
 * text stays the same, a search goes on from the selected row; a new text begins at one end of the
 * list. Recorded boxes pile up in boxes, so a test clears them before a step that must see just
 * its own.
 */
#include "support/FormTest.h"

#include "common/FindDialog.h"
#include "common/ReportView.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRoom.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace {

// Students whose numbers, names, rooms, classes and phones share pieces of text, and dates
// holding digits that are not searched.
QStringList findSeed()
{
    // The expected rows below depend on these overlaps. 2301 occurs in the classes of students 1
    // and 10, but not in those of students 3 and 9, which hold 2302 and 301. A 9 stands in the
    // phone of student 3 and is the number of student 9; it also stands in ages and dates, which
    // must not match. Changing one value can move the result of several steps.
    return {
        QStringLiteral("insert into 房间类型 values (1, '四人间', 4)"),
        QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) values (101, "
                       "1, 1, '男'), (102, 1, 1, '男'), "
                       "(201, 1, 1, '女'), (205, 1, 1, '女'), (301, 1, 1, '男')"),
        QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期) "
                       "values (1, '张三', '男', 101, 19, '13800138000', '计算机2301班', "
                       "'2024/9/1'), (2, '李四', '男', 101, 20, NULL, NULL, '2024/9/1'), "
                       "(3, '王芳', '女', 201, 18, '13900139000', '英语2302班', '2024/9/2'), "
                       "(9, '赵敏', '女', 205, 19, NULL, '计算机301班', '2024/10/1'), "
                       "(10, '陈Ming', '男', 301, 20, NULL, 'English2301班', '2024/9/10')"),
        QStringLiteral("insert into Users values ('admin', 'admin')")};
}

class Finding : public FormTest
{
protected:
    Finding() : FormTest(findSeed()) {}

    // A key pressed where the keyboard focus is, in the active window.
    static void press(QWidget *window, int key, Qt::KeyboardModifiers modifiers = {})
    {
        pressKey(window, key, modifiers);
    }
    // Ctrl+F in the window, then the text typed into the dialog.
    FindDialog *openFind(QWidget *window, const QString &text)
    {
        press(window, Qt::Key_F, Qt::ControlModifier);
        FindDialog *dialog = window->findChild<FindDialog *>();
        // An ASSERT needs a function that returns void, so this one records the failure and
        // returns null. The calling test then stops at its own ASSERT_NE before it uses the
        // pointer.
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            dialog->textBox()->setText(text);
        return dialog;
    }
    static QString selected(ReportView *list, int column = 0)
    {
        // Without a selection selectedRow() is negative and the result is an empty text. Column 0
        // holds the student or room number, so a check names the record found and not its position
        // in the list.
        return list->selectedRow() < 0 ? QString()
                                       : list->rows()->text(list->selectedRow(), column);
    }
};

} // namespace

TEST_F(Finding, TheDialogSaysWhatItDoesInChinese)
{
    auto *window = Forms::show<FrmMain>();
    FindDialog *dialog = openFind(window, QString());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal()) << "the list stays usable";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("查找"));
    EXPECT_EQ(dialog->label()->text(), QStringLiteral("查找内容:"));
    EXPECT_EQ(dialog->label()->buddy(), dialog->textBox());
    EXPECT_EQ(dialog->textBox()->accessibleName(), QStringLiteral("查找内容"));
    EXPECT_EQ(dialog->nextButton()->text(), QStringLiteral("查找下一个(&F)"));
    EXPECT_EQ(dialog->previousButton()->text(), QStringLiteral("查找上一个(&B)"));
    EXPECT_EQ(dialog->closeButton()->text(), QStringLiteral("关闭"));
    EXPECT_TRUE(dialog->nextButton()->isDefault());
    EXPECT_FALSE(dialog->nextButton()->isEnabled()) << "nothing to find yet";
    EXPECT_FALSE(dialog->previousButton()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog->textBox());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    // A control narrower than its size hint would cut off its caption. The hint follows the font
    // in use, so no fixed width is compared.
    for (QWidget *control :
         {static_cast<QWidget *>(dialog->label()), static_cast<QWidget *>(dialog->nextButton()),
          static_cast<QWidget *>(dialog->previousButton()),
          static_cast<QWidget *>(dialog->closeButton())})
        EXPECT_GE(control->width(), control->sizeHint().width()) << "clipped";

    dialog->textBox()->setText(QStringLiteral("xyz"));
    EXPECT_TRUE(dialog->nextButton()->isEnabled());
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    // Asserted and not just expected, because the next lines read the first box.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("找不到[xyz]!"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Tarnwick"));
    EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::Ok);

    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The old pointer is still used here: closing hides the dialog without deleting it, and Ctrl+F
    // shows the same object again with its text kept and selected.
    press(window, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->textBox()->selectedText(), QStringLiteral("xyz")) << "ready to retype";
    QTest::keyClick(dialog->textBox(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Finding, NumbersNamesRoomsClassesAndPhonesAreFoundNextAndPrevious)
{
    auto *window = Forms::show<FrmMain>();
    ReportView *list = window->LstStuInfo;
    // Taken before the first search, to show at the end that finding moves the selection and
    // neither filters nor reorders the rows.
    const QStringList before = listed(list);
    FindDialog *dialog = openFind(window, QString());
    ASSERT_NE(dialog, nullptr);
    // Each step: the text, the key or button, the student selected after it ("" for none).
    const struct
    {
        QString text;
        const char *how;
        QString selected;
    } steps[] = {
        {"2301", "enter", "1"},       // the first match from the top: 张三's class
        {"2301", "F3", "10"},         // English2301班
        {"2301", "F3", "1"},          // around the end
        {"2301", "shift+F3", "10"},   // and back
        {"2301", "previous", "1"},    //
        {"english", "next", "10"},    // letter case ignored
        {"MING", "next", "10"},       // in a name
        {"李", "next", "2"},          //
        {"9", "next", "3"},           // in 王芳's phone, 13900139000
        {"9", "next", "9"},           // a number; not in a date
        {"9", "next", "3"},           // around the end
        {"205", "next", "9"},         // a room
        {"10", "next", "1"},          // a new text from the top: room 101
        {"10", "next", "2"},          // 李四 lives in 101 too
        {"10", "next", "10"},         // not in 2301 nor 301
        {"四人间", "next", "10"},     // rooms and their types are not searched: nothing moves
        {"计算机3", "previous", "9"}, // a new text searched backwards starts at the bottom
    };
    // Each step starts from the row the step before left selected, so they can't be reordered or
    // dropped one by one. For example, 9 goes from student 3 to 9, then passes student 10, whose
    // date holds a 9, and student 1, aged 19, and comes back to 3.
    for (const auto &s : steps) {
        boxes.clear();
        // Setting the same text again must not begin a new search: 2301 is set five times in a
        // row, and its second step moves on to 10 instead of starting over at 1.
        dialog->textBox()->setText(s.text);
        const QString how = QLatin1String(s.how);
        // The chain ends in Shift+F3 for whatever the branches don't match, so a new value of how
        // needs a branch of its own.
        if (how == QLatin1String("enter"))
            QTest::keyClick(dialog->textBox(), Qt::Key_Return);
        else if (how == QLatin1String("next"))
            QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        else if (how == QLatin1String("previous"))
            QTest::mouseClick(dialog->previousButton(), Qt::LeftButton);
        else if (how == QLatin1String("F3"))
            press(dialog, Qt::Key_F3);
        else
            press(dialog, Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(selected(list), s.selected) << s.text.toStdString() << " " << s.how;
        // 四人间 is the one text here without a match. It gives a single box, and the selection stays
        // on student 10 from the step before.
        EXPECT_EQ(boxes.texts(), s.text == QStringLiteral("四人间") ? QStringList{"找不到[四人间]!"}
                                                                    : QStringList())
            << s.text.toStdString();
    }
    EXPECT_EQ(listed(list), before) << "the rows stay as they were";
    EXPECT_EQ(window->CbxList->currentText(), QStringLiteral("所有房间"));
    EXPECT_TRUE(dialog->isVisible());

    // F3 and Shift+F3 in the list window too, with the dialog closed.
    dialog->textBox()->setText(QStringLiteral("2301"));
    // This text differs from that of the last step, so the click searches from the top and selects
    // 1. The dialog keeps the text when closed, which gives F3 something to repeat.
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    dialog->close();
    window->LstStuInfo->setFocus();
    press(window, Qt::Key_F3);
    EXPECT_EQ(selected(list), QStringLiteral("10"));
    press(window, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(list), QStringLiteral("1"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Finding, FindingFollowsTheShownOrderAndARefillStartsAtTheTop)
{
    auto *window = Forms::show<FrmMain1>();
    ReportView *list = window->LstStuInfo;
    // In this order the matches for 2301 are at row 0, student 10, and row 3, student 1, the
    // reverse of their order by number. A search that followed the numbers would fail the next
    // checks.
    clickHeader(list, 1); // by name: 陈Ming 李四 王芳 张三 赵敏
    FindDialog *dialog = openFind(window, QStringLiteral("2301"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(selected(list), QStringLiteral("10"));
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(selected(list), QStringLiteral("1"));
    EXPECT_EQ(list->selectedRow(), 3);

    // The user moves on by clicking; the next match is searched from there.
    clickRow(list, 0);
    // Going back from row 0 the search leaves the top and enters at the bottom, passes 赵敏 in row
    // 4, whose class holds 301, and stops at 张三 in row 3.
    QTest::mouseClick(dialog->previousButton(), Qt::LeftButton);
    EXPECT_EQ(selected(list), QStringLiteral("1")) << "around the top, from the bottom";

    // Choosing a room refills the list. 张三 and 李四 live in 101, and of the two only 张三 has 2301 in
    // his class.
    choose(window->CbxList, QStringLiteral("101"));
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(selected(list), QStringLiteral("1"));
    // Nobody lives in 102, so the same search now has no rows to look at. It must still tell that
    // the text was not found and leave nothing selected.
    choose(window->CbxList, QStringLiteral("102"));
    boxes.clear();
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"找不到[2301]!"}) << "an empty list";
    EXPECT_EQ(list->selectedRow(), -1);
}

TEST_F(Finding, RoomsAreFoundByNumber)
{
    auto *rooms = Forms::show<FrmRoom>();
    FindDialog *dialog = openFind(rooms, QStringLiteral("20"));
    ASSERT_NE(dialog, nullptr);
    // 20 is part of 201 and 205 but not of 101, 102 or 301, so the third click wraps around to the
    // first match.
    const QString expected[] = {"201", "205", "201"};
    for (const QString &room : expected) {
        QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
        EXPECT_EQ(selected(rooms->LstRoom), room);
    }
    press(dialog, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(selected(rooms->LstRoom), QStringLiteral("205"));
    // The dialog moves off the row it found.
    const QRect row = rooms->LstRoom->visualRect(rooms->LstRoom->currentIndex());
    // visualRect() is in the viewport's coordinates and frameGeometry() in the screen's, so the
    // row is mapped before the two are compared.
    const QRect found(rooms->LstRoom->viewport()->mapToGlobal(row.topLeft()), row.size());
    EXPECT_FALSE(dialog->frameGeometry().intersects(found));
    // Making way for the row must not push the dialog past the usable part of the screen.
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    dialog->textBox()->setText(QStringLiteral("四人间"));
    QTest::mouseClick(dialog->nextButton(), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"找不到[四人间]!"}) << "the type is not searched";
    EXPECT_EQ(selected(rooms->LstRoom), QStringLiteral("205"));
    EXPECT_EQ(listed(rooms->LstRoom).size(), 5);
}

TEST_F(Finding, F3WithoutATextOpensTheDialog)
{
    auto *window = Forms::show<FrmMain>();
    // Nothing has been searched yet, so F3 has no text to repeat. It opens the dialog instead,
    // shows no box and leaves the first row selected.
    press(window, Qt::Key_F3);
    auto *dialog = window->findChild<FindDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(window->LstStuInfo->selectedRow(), 0);
    EXPECT_TRUE(boxes.boxes.isEmpty());
}
