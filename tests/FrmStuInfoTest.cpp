/*
 * Drives the student editor through the windows that open it and checks what it shows, what it
 * refuses and what it writes. The base fixture shows the management window on a seeded database,
 * and its helpers open the modal editor and run a test's steps inside it. What is to be checked
 * after the editor has closed must be copied out during those steps. The results are then read
 * from the recorded message boxes, from the database and from the list behind the editor. Derived
 * fixtures mostly just change the seed, and some tests alter the database while the editor is open
 * to see what the next save says.
 */
#include "data/dormitory/RecordOperations.h"
#include "support/FormTest.h"
#include "support/FullDisk.h"

#include "common/ReportView.h"
#include "data/base/Clock.h"
#include "data/base/Text.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmStuInfo.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// The student number is appended to this. The result comes back as one string with the eight
// columns joined by '|' and NULL spelled out, so the column order here is the order of the
// expected texts.
const QString studentRow = QStringLiteral(
    "select 学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级, 日期 from 学生信息 where 学号 = ");

// What the user sees in the editor.
struct EditorView
{
    // Holds copies of the texts, so it can be checked after the editor is gone.
    QString caption, button, number, name, phone, age, sex, stuClass, type, room;
    // These start as true so that a test expecting a disabled field fails if its steps never ran.
    bool numberEnabled = true, saveEnabled = true;
    FrmStuInfo::Mode mode = FrmStuInfo::Mode::View; // what it was opened for
};

EditorView look(FrmStuInfo *editor)
{
    // Filled by position, so this list must follow the order in which EditorView declares its
    // fields. Ten strings stand in a row, and swapping two of them would still compile.
    return {editor->windowTitle(),
            editor->BtnStuCtrl->text(),
            editor->TxtStuNo->text(),
            editor->TxtStuName->text(),
            editor->TxtPhone->text(),
            editor->TxtAge->text(),
            editor->CbxSex->currentText(),
            editor->TxtStuClass->text(),
            editor->CbxRoomClass->currentText(),
            editor->CbxRoom->currentText(),
            editor->TxtStuNo->isEnabled(),
            editor->BtnStuCtrl->isEnabled(),
            editor->mode()};
}

class StudentEditor : public FormTest
{
protected:
    explicit StudentEditor(const QStringList &seed = standardSeed()) : FormTest(seed)
    {
        // Runs after FormTest's constructor has been given the seed, so the list opens on the
        // seeded students.
        main = Forms::show<FrmMain>();
    }

    // Opens the editor with the add button and runs the steps inside it.
    void add(const std::function<void(FrmStuInfo *)> &steps)
    {
        // The opening click and the steps are handed over separately, because the steps have to
        // run while the modal editor is open.
        inDialog<FrmStuInfo>([&] { QTest::mouseClick(main->BtnStuAdd, Qt::LeftButton); }, steps);
    }
    // Double-clicks a listed student and runs the steps inside the editor.
    void edit(QAbstractItemView *list, int row, const std::function<void(FrmStuInfo *)> &steps)
    {
        // Takes the list as a parameter because the query window's list opens the editor too,
        // there for viewing only.
        inDialog<FrmStuInfo>([&] { doubleClickRow(list, row); }, steps);
    }
    // Without an age the box is left empty, which a save turns into 0. Room, sex and the other
    // fields keep what the editor has preset.
    static void fill(FrmStuInfo *editor, const QString &number, const QString &name,
                     const QString &age = QString())
    {
        editor->TxtStuNo->setText(number);
        editor->TxtStuName->setText(name);
        editor->TxtAge->setText(age);
    }
    // A real click, so it has no effect while the button is disabled. The viewing test relies on
    // that.
    static void save(FrmStuInfo *editor) { QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton); }

    FrmMain *main = nullptr;
};

} // namespace

TEST_F(StudentEditor, AddMovesANewStudentInWithTodaysDate)
{
    EditorView before;
    bool enabledWithNumberOnly = true;
    add([&](FrmStuInfo *editor) {
        before = look(editor);
        // Leading zeros are accepted and dropped: 007 is stored as 7.
        editor->TxtStuNo->setText(QStringLiteral("007"));
        // Read between the number and the name, to show that a number alone does not enable the
        // button.
        enabledWithNumberOnly = editor->BtnStuCtrl->isEnabled();
        // The quotes and the comma must reach the database unchanged.
        editor->TxtStuName->setText(QStringLiteral("O'Brien \"Bob\", 王"));
        // Choosing a type also chooses one of its rooms; the row stored below has 201 without the
        // room list being touched.
        choose(editor->CbxRoomClass, QStringLiteral("六人间"));
        choose(editor->CbxSex, QStringLiteral("女"));
        // A phone of blanks counts as none and is stored as NULL, as is the class, which is never
        // filled in.
        editor->TxtPhone->setText(QStringLiteral("   "));
        save(editor);
    });
    EXPECT_EQ(before.caption, QStringLiteral("Tarnwick - 添加学生信息"));
    EXPECT_EQ(before.button, QStringLiteral("新生入住(&N)"));
    EXPECT_FALSE(before.saveEnabled);
    EXPECT_FALSE(enabledWithNumberOnly);
    EXPECT_EQ(before.type, QStringLiteral("四人间"));
    EXPECT_EQ(before.room, QStringLiteral("101"));
    EXPECT_EQ(before.sex, QStringLiteral("男"));
    EXPECT_EQ(before.mode, FrmStuInfo::Mode::Add);

    EXPECT_EQ(boxes.texts(), QStringList{"学生信息添加成功!"});
    EXPECT_FALSE(Forms::isLoaded<FrmStuInfo>());
    EXPECT_EQ(db.scalar(studentRow + QStringLiteral("7")),
              QStringLiteral("7|O'Brien \"Bob\", 王|女|201|0|NULL|NULL|") +
                  shortDateText(QDate::currentDate()));
    EXPECT_EQ(listed(main->LstStuInfo).size(), 4) << "the list was refreshed";
}

TEST_F(StudentEditor, TheNumberBoxSuggestsTheLowestNumberNobodyHasLivedHereWith)
{
    // %1 takes the student number. The stay is finished, so the number belongs to the history and
    // to nobody living here.
    const QString stay = QStringLiteral(
        "insert into 住宿记录 (学号, 姓名, 性别, 房间编号, 入住日期, 迁出日期, 结束方式) values "
        "(%1, '旧生', '男', 101, '2020-09-01', '2021-07-01', '迁出')");
    // The cases run in this order on one database. With 1 to 3 living here the suggestion is 4.
    // Deleting 3 does not free that number, because its stay remains in the history, so it is
    // still 4. A past stay under 4 then moves it on to 5.
    const struct
    {
        const char *label;
        std::function<void()> before;
        QString suggested;
    } cases[] = {
        {"the living only", [] {}, "如 4"},
        {"the highest moved out", [] { ASSERT_TRUE(DBCtrl::DelStuInfo(3)); }, "如 4"},
        {"a stay of years ago", [&] { db.exec(stay.arg(4)); }, "如 5"},
    };
    for (const auto &c : cases) {
        c.before();
        QString placeholder, typed;
        bool saveEnabled = true;
        add([&](FrmStuInfo *editor) {
            placeholder = editor->TxtStuNo->placeholderText();
            typed = editor->TxtStuNo->text();
            // With a name typed, the missing number is the one thing that keeps the button
            // disabled, so the grey suggestion is not taken for input.
            editor->TxtStuName->setText(QStringLiteral("某人"));
            saveEnabled = editor->BtnStuCtrl->isEnabled();
            editor->close();
        });
        EXPECT_EQ(placeholder, c.suggested) << c.label;
        // Only a suggestion: the box is empty until the user types a number.
        EXPECT_EQ(typed, QString()) << c.label;
        EXPECT_FALSE(saveEnabled) << c.label;
    }
}

// Run by ctest also under LANG=C and en_US.UTF-8: the shell's locale changes nothing.
TEST_F(StudentEditor, AMoveInWritesTodayAsTheChineseShortDate)
{
    add([&](FrmStuInfo *editor) {
        fill(editor, QStringLiteral("8"), QStringLiteral("孙八"));
        save(editor);
    });
    const QDate today = QDate::currentDate();
    // Put together from plain numbers, so no locale can affect the expected text. Month and day
    // have no leading zero, as in 2024/9/1.
    EXPECT_EQ(db.scalar(QStringLiteral("select 日期 from 学生信息 where 学号 = 8")),
              QStringLiteral("%1/%2/%3").arg(today.year()).arg(today.month()).arg(today.day()));
}

// The day comes from the data library's clock: a move-in on a day of the test's choosing
// writes that day as its date, its stay's and its log entry's.
TEST_F(StudentEditor, AMoveInOnASetDayWritesThatDayEverywhere)
{
    // A named object that lives to the end of the test, so that the save inside the dialog still
    // happens on the set day. 29 February exists only in leap years, so a date made from another
    // year's parts would not match.
    const Clock::SetFor leapDay(QDateTime(QDate(2024, 2, 29), QTime(9, 30)));
    add([&](FrmStuInfo *editor) {
        fill(editor, QStringLiteral("9"), QStringLiteral("闰日"));
        save(editor);
    });
    // The same day is written in different notations: with slashes in the student's row, in ISO
    // form in the stay, and as a full time in the log.
    EXPECT_EQ(db.scalar(QStringLiteral("select 日期 from 学生信息 where 学号 = 9")),
              QStringLiteral("2024/2/29"));
    EXPECT_EQ(db.scalar(QStringLiteral("select 入住日期 from 住宿记录 where 学号 = 9")),
              QStringLiteral("2024-02-29"));
    const QDateTime logged = QDateTime::fromString(
        db.scalar(QStringLiteral("select 时间 from 操作记录 where 对象 = '学生' and 记录 = '9'")),
        Qt::ISODate);
    // Turned into local time before the day is taken, as the day can differ between zones: 9:30 on
    // the 29th, ten hours ahead of UTC, is 23:30 on the 28th in UTC.
    EXPECT_EQ(logged.toLocalTime().date(), QDate(2024, 2, 29));
}

TEST_F(StudentEditor, ATakenNumberIsShownAsTypedAndTheInputStays)
{
    QString ageAfter;
    bool stillOpen = false;
    add([&](FrmStuInfo *editor) {
        // 003 is read as 3, which is taken, while the message repeats the number the way it was
        // typed.
        fill(editor, QStringLiteral("003"), QStringLiteral("重名"));
        save(editor);
        ageAfter = editor->TxtAge->text();
        stillOpen = editor->isVisible();
    });
    EXPECT_EQ(boxes.texts(), QStringList{"学号为[003]的学生已存在!"});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ageAfter, QStringLiteral("0")) << "an empty age becomes 0";
    // Still the three seeded students: the refused save added no row.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));
}

// What another program on the same file did while the dialog was open, or the disk it is on:
// each save says only what is true, the engine's reason behind the details, and writes
// nothing.
TEST_F(StudentEditor, AMoveInTellsAGoneRoomAndAFailureApartFromATakenNumber)
{
    // The order matters, since the cases share one database. The trigger made in the first case
    // would also refuse the write in the second, so the second drops it and lets the full disk be
    // the cause. The third removes the room that the first two still need on offer.
    const struct
    {
        const char *label;
        QString behindItsBack;
        bool diskFull;
        QStringList boxes;
        QString details;
        QStringList roomsAfter;
    } cases[] = {
        {"the write refused",
         QStringLiteral("create trigger full before insert on 学生信息 begin select "
                        "raise(fail, 'database or disk is full'); end"),
         false,
         {DBCtrl::statementFailedText},
         QStringLiteral(
             "database or disk is full [insert into 学生信息 (学号, 姓名, 性别, 房间编号, "
             "房间标识, 床位, 年龄, 电话, 班级, 日期) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)]"),
         {"101", "102"}},
        {"the disk full",
         QStringLiteral("drop trigger full"),
         true,
         {"磁盘已满,没有保存这次的修改!\r\n请腾出数据库文件所在磁盘的空间后再试。"},
         QStringLiteral("database or disk is full"),
         {"101", "102"}},
        {"the room deleted",
         QStringLiteral("delete from 房间信息 where 房间编号 = 102"),
         false,
         {"房间[102]已不存在,请重新选择房间!"},
         QString(),
         {"101"}},
    };
    for (const auto &c : cases) {
        boxes.clear();
        QStringList rooms;
        add([&](FrmStuInfo *editor) {
            fill(editor, QStringLiteral("9"), QStringLiteral("周九"));
            // Room 102 is chosen before the statement runs; in the last case it would no longer be
            // on offer afterwards.
            choose(editor->CbxRoom, QStringLiteral("102"));
            db.exec(c.behindItsBack);
            // Optional, so that the disk is full during the save alone. It starts after the
            // statement above, which has to write, and ends before anything else is read.
            std::optional<FullDisk> full;
            if (c.diskFull)
                full.emplace();
            save(editor);
            full.reset();
            // Read after the refused save: the list has dropped 102 where the room was deleted and
            // is unchanged in the other cases.
            rooms = entries(editor->CbxRoom);
            EXPECT_TRUE(editor->isVisible()) << c.label;
        });
        EXPECT_EQ(boxes.texts(), c.boxes) << c.label;
        // value(0) gives an empty box when there was none, so a missing message fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(boxes.boxes.value(0).details, c.details) << c.label;
        EXPECT_EQ(rooms, c.roomsAfter) << c.label;
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息 where 学号 = 9")),
                  QStringLiteral("0"))
            << c.label;
    }
}

TEST_F(StudentEditor, NumbersThatCannotBeStoredAreRefusedBeforeAnythingIsWritten)
{
    // The bad texts cover letters, a sign, a leading blank and values above 32767. The age cases
    // use the valid number 12, so that the number passes and the age is what gets refused.
    const struct
    {
        QString number, age, message;
    } cases[] = {
        {"12a", "", "学号必须是0到32767之间的整数!"},
        {"40000", "", "学号必须是0到32767之间的整数!"},
        {"123456", "", "学号必须是0到32767之间的整数!"},
        {" 12", "", "学号必须是0到32767之间的整数!"},
        {"-1", "", "学号必须是0到32767之间的整数!"},
        {"12", "40000", "年龄必须是0到32767之间的整数!"},
        {"12", "1九", "年龄必须是0到32767之间的整数!"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        bool stillOpen = false;
        QString numberAfter;
        add([&](FrmStuInfo *editor) {
            // fill() uses setText(), which does not pass through the key filter of the digit
            // boxes, so a text such as 12a really reaches the check made on saving.
            fill(editor, c.number, QStringLiteral("某人"), c.age);
            save(editor);
            stillOpen = editor->isVisible();
            numberAfter = editor->TxtStuNo->text();
        });
        EXPECT_EQ(boxes.texts(), QStringList{c.message}) << c.number.toStdString();
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(numberAfter, c.number);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));
    // The boxes are cleared on each turn, so this counts those of the last case: the editor's own
    // message and no second one from the database.
    EXPECT_EQ(boxes.boxes.size(), 1) << "no data-store box";
}

TEST_F(StudentEditor, TheDigitBoxesTakeDigitsAndEditingKeys)
{
    QString number, age;
    add([&](FrmStuInfo *editor) {
        // The letter, the minus sign and the blank are dropped, leaving 123. Backspace makes it
        // 12, and Home with Delete removes the first digit, leaving 2.
        QTest::keyClicks(editor->TxtStuNo, QStringLiteral("12a-3 "));
        QTest::keyClick(editor->TxtStuNo, Qt::Key_Backspace);
        QTest::keyClick(editor->TxtStuNo, Qt::Key_Home);
        QTest::keyClick(editor->TxtStuNo, Qt::Key_Delete);
        number = editor->TxtStuNo->text();
        // x and y are dropped, leaving 19; Backspace gives 1 and the 8 makes it 18.
        QTest::keyClicks(editor->TxtAge, QStringLiteral("x19y"));
        QTest::keyClick(editor->TxtAge, Qt::Key_Backspace);
        QTest::keyClicks(editor->TxtAge, QStringLiteral("8"));
        age = editor->TxtAge->text();
        // Other boxes take anything.
        QTest::keyClicks(editor->TxtPhone, QStringLiteral("+86 139"));
        EXPECT_EQ(editor->TxtPhone->text(), QStringLiteral("+86 139"));
    });
    EXPECT_EQ(number, QStringLiteral("2"));
    EXPECT_EQ(age, QStringLiteral("18"));
}

// Type 3 has no rooms and type 4 has one. The refusal therefore comes from the type chosen and not
// from a dormitory without any room.
class StudentEditorWithoutRooms : public StudentEditor
{
protected:
    StudentEditorWithoutRooms()
        : StudentEditor(
              {QStringLiteral("insert into 房间类型 values (3, '空类型', 2), (4, '八人间', 8)"),
               QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) "
                              "values (401, 4, 1, '男')")})
    {
    }
};

TEST_F(StudentEditorWithoutRooms, ATypeWithoutRoomsCannotTakeAStudent)
{
    EditorView seen;
    add([&](FrmStuInfo *editor) {
        seen = look(editor);
        fill(editor, QStringLiteral("5"), QStringLiteral("某人"));
        // Number and name are filled in, so the missing room is the reason left for refusing. The
        // text 无房间信息 in the room list is a placeholder and must not be taken for a room.
        save(editor);
    });
    EXPECT_EQ(seen.type, QStringLiteral("空类型"));
    EXPECT_EQ(seen.room, QStringLiteral("无房间信息"));
    EXPECT_EQ(boxes.texts(), QStringList{"无可用的房间信息,不能进行操作!"});
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("0"));
}

class StudentEditorWithoutTypes : public StudentEditor
{
protected:
    // The empty seed leaves no room types, and so no rooms and no students.
    StudentEditorWithoutTypes() : StudentEditor({}) {}
};

TEST_F(StudentEditorWithoutTypes, NoRoomTypesShowsPlaceholders)
{
    EditorView seen;
    add([&](FrmStuInfo *editor) {
        seen = look(editor);
        // Both lists hold one placeholder entry instead of being empty, and a save must treat it
        // as no choice.
        EXPECT_EQ(entries(editor->CbxRoomClass), QStringList{"无类型信息"});
        EXPECT_EQ(entries(editor->CbxRoom), QStringList{"无房间信息"});
        fill(editor, QStringLiteral("5"), QStringLiteral("某人"));
        save(editor);
    });
    EXPECT_EQ(boxes.texts(), QStringList{"无可用的房间信息,不能进行操作!"});
}

// Each student covers a case of its own: 2 has neither phone nor class, 3 lives in room 301, which
// is marked as not open for moving in, and 4 has a sex that the editor's list does not offer.
class StudentEdit : public StudentEditor
{
protected:
    // A type without rooms comes before the student types; room 301 is of the last type.
    StudentEdit()
        : StudentEditor(
              {QStringLiteral("insert into 房间类型 values (1, '四人间', 4), (3, '空类型', 2), "
                              "(2, '六人间', 6), (5, '单人间', 1)"),
               QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) "
                              "values (101, 1, 1, '男'), (102, 1, 1, "
                              "'男'), (201, 2, 1, '女'), (202, 2, 1, '女'), (301, 5, 0, "
                              "'男')"),
               QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                              "电话, 班级, 日期) values (1, '张三', '男', 102, 19, "
                              "'13800138000', '计算机2301班', '2024/9/1'), (2, '李四', "
                              "'女', 202, 20, NULL, NULL, '2024/9/1'), (3, '王五', '男', "
                              "301, 21, '1', '2', '2023/9/1'), (4, '赵六', '未知', 101, "
                              "22, NULL, NULL, '2023/9/1')")})
    {
    }
};

TEST_F(StudentEdit, TheDoubleClickPreselectsTypeAndRoom)
{
    // Row 1 shows that NULL becomes an empty box. Row 2 shows that a student's own room is
    // selected even when it is closed to newcomers.
    const struct
    {
        int row;
        QString number, name, phone, age, sex, stuClass, type, room;
    } cases[] = {
        {0, "1", "张三", "13800138000", "19", "男", "计算机2301班", "四人间", "102"},
        {1, "2", "李四", "", "20", "女", "", "六人间", "202"},
        {2, "3", "王五", "1", "21", "男", "2", "单人间", "301"},
    };
    for (const auto &c : cases) {
        EditorView seen;
        edit(main->LstStuInfo, c.row, [&](FrmStuInfo *editor) { seen = look(editor); });
        EXPECT_EQ(seen.caption, QStringLiteral("Tarnwick - 修改学生信息"));
        EXPECT_EQ(seen.button, QStringLiteral("修改信息(&E)"));
        EXPECT_EQ(seen.number, c.number);
        // The number identifies the student, so it is fixed once the student exists.
        EXPECT_FALSE(seen.numberEnabled);
        EXPECT_TRUE(seen.saveEnabled);
        EXPECT_EQ(seen.name, c.name);
        EXPECT_EQ(seen.phone, c.phone);
        EXPECT_EQ(seen.age, c.age);
        EXPECT_EQ(seen.sex, c.sex);
        EXPECT_EQ(seen.stuClass, c.stuClass);
        EXPECT_EQ(seen.type, c.type) << c.number.toStdString();
        EXPECT_EQ(seen.room, c.room) << c.number.toStdString();
        EXPECT_EQ(seen.mode, FrmStuInfo::Mode::Edit);
        // Each turn starts with no editor loaded, so nothing shown in one case can be left over
        // from the case before.
        EXPECT_FALSE(Forms::isLoaded<FrmStuInfo>());
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

// What the student editor shows of a student beside the fields it edits: the registrar's
// number (read only), and long texts from their start.
TEST_F(StudentEdit, TheRegistrarNumberIsShownAndLongTextsFromTheirStart)
{
    const QString longClass = QStringLiteral("计算机科学与技术专业2023级01班(中外合作办学项目)");
    // The registrar's number is kept in a table of its own. Only student 1 gets one, which leaves
    // student 2 for the case without.
    db.exec(QStringLiteral("insert into 学生学籍号 values (1, '202301010001')"));
    db.exec(QStringLiteral("update 学生信息 set 班级 = '%1' where 学号 = 1").arg(longClass));
    auto *query = Forms::show<FrmMain1>();
    // Each way of opening the editor is wrapped as a function that takes the steps, so that one
    // loop can check them all. The query window is opened beforehand because the third case
    // double-clicks in its list.
    const struct
    {
        const char *label;
        std::function<void(const std::function<void(FrmStuInfo *)> &)> open;
        bool shown;
        QString registrar;
    } cases[] = {
        {"edited", [&](const auto &steps) { edit(main->LstStuInfo, 0, steps); }, true,
         "202301010001"},
        {"without one", [&](const auto &steps) { edit(main->LstStuInfo, 1, steps); }, true, "(无)"},
        {"looked at", [&](const auto &steps) { edit(query->LstStuInfo, 0, steps); }, true,
         "202301010001"},
        {"a new student", [&](const auto &steps) { add(steps); }, false, ""},
    };
    for (const auto &c : cases) {
        bool shown = false, fits = false, fromStart = false;
        QString registrar, labelText;
        c.open([&](FrmStuInfo *editor) {
            shown = editor->LblRegistrarNo->isVisible() && editor->Label9->isVisible();
            registrar = editor->LblRegistrarNo->text();
            labelText = editor->Label9->text();
            // The label is given at least the height it asks for, and the frame around the fields
            // ends above the save button, so the added line pushes nothing over it.
            fits =
                editor->LblRegistrarNo->height() >= editor->LblRegistrarNo->sizeHint().height() &&
                editor->Frame1->geometry().bottom() < editor->BtnStuCtrl->geometry().top();
            // The class box shows the class's first characters.
            fromStart =
                editor->TxtStuClass->cursorPosition() == 0 &&
                editor->TxtStuClass->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() < 10;
            editor->close();
        });
        EXPECT_EQ(shown, c.shown) << c.label;
        // A new student has no registrar's number and the line is hidden, so there is nothing more
        // to compare.
        if (!c.shown)
            continue;
        EXPECT_EQ(labelText, QStringLiteral("学籍号:")) << c.label;
        EXPECT_EQ(registrar, c.registrar) << c.label;
        EXPECT_TRUE(fits) << c.label;
        EXPECT_TRUE(fromStart) << c.label;
    }
    // Read only, and saved with the student as it was.
    edit(main->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        // The number is not in a line edit, so it cannot be typed into.
        EXPECT_EQ(qobject_cast<QLineEdit *>(editor->LblRegistrarNo), nullptr);
        EXPECT_EQ(editor->LblRegistrarNo->accessibleName(), QStringLiteral("学籍号"));
        // Saves without a change; the number in the other table must survive the writing of the
        // student's row.
        QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton);
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select 学籍号 from 学生学籍号 where 学号 = 1")),
              QStringLiteral("202301010001"));
}

// Digits typed in full width through a Chinese input method are stored in half width.
TEST_F(StudentEdit, APhoneTypedInFullWidthIsStoredInHalfWidth)
{
    // In the first case number and name are filled in before the steps run, since the steps
    // themselves only type a phone and save.
    const struct
    {
        const char *label;
        std::function<void(const std::function<void(FrmStuInfo *)> &)> open;
        QString number;
    } cases[] = {
        {"a new student",
         [&](const auto &steps) {
             add([&](FrmStuInfo *editor) {
                 fill(editor, QStringLiteral("20"), QStringLiteral("新生"));
                 steps(editor);
             });
         },
         "20"},
        {"an edit", [&](const auto &steps) { edit(main->LstStuInfo, 0, steps); }, "1"},
    };
    for (const auto &c : cases) {
        c.open([&](FrmStuInfo *editor) {
            // Student 1 already has a phone, which the typed text would otherwise be added to.
            editor->TxtPhone->clear();
            // As an input method commits its text.
            QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier,
                            QStringLiteral("１３９－００１３－９０００"));
            // Delivered at once, so the box can be read in the next line. The event stays on the
            // stack, as sendEvent() does not take it over.
            QApplication::sendEvent(editor->TxtPhone, &typed);
            // The box keeps the text as typed; the conversion belongs to the save.
            EXPECT_EQ(editor->TxtPhone->text(), QStringLiteral("１３９－００１３－９０００"));
            save(editor);
        });
        // The full-width hyphens are converted as well as the digits.
        EXPECT_EQ(db.scalar(QStringLiteral("select 电话 from 学生信息 where 学号 = ") + c.number),
                  QStringLiteral("139-0013-9000"))
            << c.label;
    }
}

TEST_F(StudentEdit, SavingKeepsAClearedPhoneAndTheDateAndRefreshesTheList)
{
    // Narrows the list to room 102, where student 1 is row 0.
    choose(main->CbxList, QStringLiteral("102"));
    edit(main->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        editor->TxtPhone->clear();
        editor->TxtStuName->setText(QStringLiteral("张三丰"));
        // Choosing the type also picks room 201, so this save moves the student as well as
        // renaming him.
        choose(editor->CbxRoomClass, QStringLiteral("六人间"));
        save(editor);
    });
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // An emptied phone box does not empty the column: the old number is still stored. The date is
    // that of the first move-in, not the day of this edit.
    EXPECT_EQ(db.scalar(studentRow + QStringLiteral("1")),
              QStringLiteral("1|张三丰|男|201|19|13800138000|计算机2301班|2024/9/1"));
    EXPECT_EQ(listed(main->LstStuInfo).size(), 4) << "all students, whatever the list shows";
    EXPECT_EQ(main->CbxList->currentText(), QStringLiteral("102"));
}

TEST_F(StudentEdit, TheEditedStudentStaysSelected)
{
    edit(main->LstStuInfo, 2, [&](FrmStuInfo *editor) {
        editor->TxtStuName->setText(QStringLiteral("王五一"));
        save(editor);
    });
    const int row = main->LstStuInfo->selectedRow();
    // The row is used as an index below, so the test stops here if nothing is selected.
    ASSERT_GE(row, 0);
    EXPECT_EQ(main->LstStuInfo->rows()->text(row, 0), QStringLiteral("3"));
    EXPECT_EQ(main->LstStuInfo->rows()->text(row, 1), QStringLiteral("王五一"));
}

// Names and classes as an old file or another program may have stored them.
class HostileTexts : public StudentEditor
{
protected:
    // The character codes are invisible ones: 65279 is the byte order mark, 8203 a zero-width
    // space and 8207 a right-to-left mark. The class of student 4 lies outside the basic plane and
    // takes two QChars. The dates are no dates either, and have to survive as they are.
    HostileTexts()
        : StudentEditor({QStringLiteral("insert into 房间类型 values (1, '四人间', 4)"),
                         QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                        "使用性别) values (101, 1, 1, '男')"),
                         QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                                        "电话, 班级, 日期) values "
                                        "(1, char(65279) || '王', '男', 101, 19, char(65279), "
                                        "'一班', 'x'), "
                                        "(2, char(65279, 65279) || '李', '男', 101, 19, NULL, "
                                        "char(65279) || '二班', 'x'), "
                                        "(3, '  两端  ', '男', 101, 19, ' 1 ', ' 三班 ', 'x'), "
                                        "(4, '零' || char(8203) || '宽' || char(8207), '男', 101, "
                                        "19, '1', '𠀀', 'x')"),
                         QStringLiteral("insert into Users values ('admin', 'admin')")})
    {
    }
};

TEST_F(HostileTexts, SavingAnUnchangedStudentChangesNoColumn)
{
    // hex() compares the stored bytes, so a lost invisible character or blank shows up in the
    // comparison and in its message.
    const QString everything = QStringLiteral(
        "select 学号, hex(姓名), hex(性别), 房间编号, 年龄, hex(电话), hex(班级), hex(日期) "
        "from 学生信息 order by 学号");
    const QStringList before = db.rows(everything);
    ASSERT_EQ(before.size(), 4);
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        QString shown;
        // Saves without touching a field. Blanks at both ends, as in student 3's name, have to
        // stay, although a newly typed note is trimmed.
        edit(main->LstStuInfo, row, [&](FrmStuInfo *editor) {
            shown = editor->TxtStuName->text();
            save(editor);
        });
        EXPECT_EQ(shown,
                  db.rows(QStringLiteral("select 姓名 from 学生信息 order by 学号")).at(row));
        // Compares the whole table after each save, so a change to another student's row is caught
        // too.
        EXPECT_EQ(db.rows(everything), before);
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(StudentEdit, AStoredSexOutsideTheListMustBeChosen)
{
    QString shown;
    edit(main->LstStuInfo, 3, [&](FrmStuInfo *editor) {
        shown = editor->CbxSex->currentText();
        // The first save is refused and leaves the editor open; the second goes through without a
        // box, which is why one message is expected below.
        save(editor);
        EXPECT_TRUE(editor->isVisible());
        choose(editor->CbxSex, QStringLiteral("女"));
        save(editor);
    });
    // An unknown value leaves the list without a choice. Preselecting an entry instead would
    // change the student's sex with the next save.
    EXPECT_EQ(shown, QString());
    EXPECT_EQ(boxes.texts(), QStringList{"请选择性别!"});
    EXPECT_EQ(db.scalar(QStringLiteral("select 性别 from 学生信息 where 学号 = 4")),
              QStringLiteral("女"));
}

TEST_F(StudentEdit, AStudentDeletedElsewhereOpensNothing)
{
    // Deleted by plain SQL after the window has read its list, so row 0 is still there to be
    // double-clicked.
    db.exec(QStringLiteral("delete from 学生信息 where 学号 = 1"));
    bool opened = false;
    // Waits for a dialog that should not come. If one does open, it is noted and closed, so the
    // test fails instead of hanging.
    QObject *watcher = onNextModal([&](QWidget *modal) {
        opened = true;
        modal->close();
    });
    doubleClickRow(main->LstStuInfo, 0);
    settle();
    // Leaves time for a dialog that would open with a delay.
    QTest::qWait(50);
    // Its function refers to locals of this test and must not be called once they are gone.
    delete watcher;
    EXPECT_FALSE(opened);
    EXPECT_FALSE(Forms::isLoaded<FrmStuInfo>());
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(StudentEdit, TheQueryWindowOpensAStudentForViewingOnly)
{
    auto *query = Forms::show<FrmMain1>();
    EditorView seen;
    // Starts as true and is lowered by the first field that can be edited. Text boxes may be
    // either read-only or disabled, while the lists have to be disabled.
    bool allReadOnly = true;
    edit(query->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        seen = look(editor);
        for (QLineEdit *box : {editor->TxtStuNo, editor->TxtStuName, editor->TxtPhone,
                               editor->TxtAge, editor->TxtStuClass})
            allReadOnly = allReadOnly && (box->isReadOnly() || !box->isEnabled());
        for (QComboBox *list : {editor->CbxRoomClass, editor->CbxRoom, editor->CbxSex})
            allReadOnly = allReadOnly && !list->isEnabled();
        QTest::keyClick(editor->TxtStuName, Qt::Key_Return); // nothing to save
        // The button is disabled, so the click does nothing and the editor stays open.
        save(editor);
        EXPECT_TRUE(editor->isVisible());
    });
    EXPECT_EQ(seen.caption, QStringLiteral("Tarnwick - 学生信息"));
    EXPECT_FALSE(seen.saveEnabled);
    EXPECT_TRUE(allReadOnly);
    EXPECT_EQ(seen.name, QStringLiteral("张三"));
    EXPECT_EQ(seen.type, QStringLiteral("四人间"));
    EXPECT_EQ(seen.room, QStringLiteral("102"));
    EXPECT_EQ(seen.mode, FrmStuInfo::Mode::View);
    EXPECT_TRUE(boxes.boxes.isEmpty());
    // Neither Enter nor the click has written anything.
    EXPECT_EQ(db.scalar(studentRow + QStringLiteral("1")),
              QStringLiteral("1|张三|男|102|19|13800138000|计算机2301班|2024/9/1"));

    // The next editor the management window opens is an ordinary one again.
    EditorView next;
    add([&](FrmStuInfo *editor) { next = look(editor); });
    EXPECT_EQ(next.caption, QStringLiteral("Tarnwick - 添加学生信息"));
    // The viewing mode belongs to the one editor it was opened for and does not carry over to the
    // next.
    EXPECT_EQ(next.mode, FrmStuInfo::Mode::Add);
}

TEST_F(StudentEdit, EscClosesWithoutSaving)
{
    edit(main->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        editor->TxtStuName->setText(QStringLiteral("改了"));
        // Sent to the box being edited, where the user's focus would be; the key has to close the
        // dialog from there.
        QTest::keyClick(editor->TxtStuName, Qt::Key_Escape);
        EXPECT_FALSE(editor->isVisible());
    });
    EXPECT_EQ(db.scalar(QStringLiteral("select 姓名 from 学生信息 where 学号 = 1")),
              QStringLiteral("张三"));
}

TEST_F(StudentEdit, TheViewOnlyWindowSaysSoAndStaysLegible)
{
    auto *query = Forms::show<FrmMain1>();
    QString note;
    bool noteShown = false;
    QList<QColor> texts;
    QColor enabledText;
    edit(query->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        auto *label = editor->findChild<QLabel *>(QStringLiteral("viewOnlyNote"));
        ASSERT_NE(label, nullptr);
        note = label->text();
        noteShown = label->isVisible();
        // At least as wide as the text asks for, so that the whole note can be read.
        EXPECT_GE(label->width(), label->sizeHint().width()) << "clipped";
        // The colour of ordinary, enabled text is the measure for the disabled fields below.
        enabledText = editor->TxtStuName->palette().color(QPalette::Active, QPalette::Text);
        for (QWidget *field :
             {static_cast<QWidget *>(editor->TxtStuNo),
              static_cast<QWidget *>(editor->CbxRoomClass), static_cast<QWidget *>(editor->CbxRoom),
              static_cast<QWidget *>(editor->CbxSex)}) {
            EXPECT_FALSE(field->isEnabled());
            // Both colour roles are collected, since which of them a disabled list is drawn with
            // depends on the widget and the style.
            texts.append(field->palette().color(QPalette::Disabled, QPalette::Text));
            texts.append(field->palette().color(QPalette::Disabled, QPalette::ButtonText));
        }
    });
    EXPECT_EQ(note, QStringLiteral("仅供查看,不能修改"));
    EXPECT_TRUE(noteShown);
    // Compares just the brightness, which is what greying out would change.
    for (const QColor &colour : texts)
        EXPECT_EQ(colour.value(), enabledText.value()) << "not greyed out";

    // The editor of the management window has no such note.
    bool shownThere = true;
    // The label exists in this editor too and is merely hidden, so the lookup finds it and its
    // visibility is what gets checked.
    edit(main->LstStuInfo, 0, [&](FrmStuInfo *editor) {
        shownThere = editor->findChild<QLabel *>(QStringLiteral("viewOnlyNote"))->isVisible();
    });
    EXPECT_FALSE(shownThere);
}

TEST_F(StudentEditor, TheNotesAreShownEditedAndKeptWithTheStudent)
{
    // Tells a missing row from an empty note: without a row the result is (none), while a note
    // that was cleared gives an empty text.
    const QString notes =
        QStringLiteral("select coalesce((select 备注 from 学生备注 where 学号 = 40), '(none)')");
    add([&](FrmStuInfo *editor) {
        EXPECT_EQ(editor->Label10->text(), QStringLiteral("备注:"));
        EXPECT_EQ(editor->Label10->buddy(), editor->TxtNotes);
        EXPECT_TRUE(editor->TxtNotes->text().isEmpty());
        fill(editor, QStringLiteral("40"), QStringLiteral("新生"));
        choose(editor->CbxSex, QStringLiteral("男"));
        choose(editor->CbxRoomClass, QStringLiteral("四人间"));
        choose(editor->CbxRoom, QStringLiteral("102"));
        editor->TxtNotes->setText(QStringLiteral("身份证号: 110101200501011234"));
        save(editor);
    });
    EXPECT_EQ(db.scalar(notes), QStringLiteral("身份证号: 110101200501011234"));
    // The new student's place in the list is looked up by number. The cast is there because
    // indexOf() may return a wider type than int.
    const int row = int(cells(main->LstStuInfo, 0).indexOf(QStringLiteral("40")));
    ASSERT_GE(row, 0);
    // The cases build on each other: each starts from the note the one before has stored, and the
    // log entries at the end follow the same chain. Clearing the note does empty it, unlike the
    // phone.
    const struct
    {
        const char *what;
        QString typed;
        QString stored;
    } cases[] = {
        {"changed", QStringLiteral("走读;免住宿费"), QStringLiteral("走读;免住宿费")},
        {"trimmed", QStringLiteral("  走读  "), QStringLiteral("走读")},
        {"cleared", QString(), QString()},
    };
    for (const auto &c : cases) {
        boxes.clear();
        edit(main->LstStuInfo, row, [&](FrmStuInfo *editor) {
            EXPECT_FALSE(editor->TxtNotes->isReadOnly());
            editor->TxtNotes->setText(c.typed);
            save(editor);
        });
        EXPECT_EQ(db.scalar(notes), c.stored) << c.what;
        // Opened again to see that the editor loads what was stored, the trimmed text for
        // instance, and left by Cancel so that this adds no log entry.
        edit(main->LstStuInfo, row, [&](FrmStuInfo *editor) {
            EXPECT_EQ(editor->TxtNotes->text(), c.stored) << c.what;
            editor->BtnCancel->click();
        });
    }
    // Picks the log lines about notes out of those for student 40, oldest first: one for adding,
    // with no old value, and one for each of the three changes.
    EXPECT_EQ(db.rows(QStringLiteral("select 操作, 原值, 新值 from 操作记录 where 记录 = '40' and "
                                     "(原值 like '备注%' or 新值 like '备注%') order by 编号")),
              (QStringList{"添加|NULL|备注: 身份证号: 110101200501011234",
                           "修改|备注: 身份证号: 110101200501011234|备注: 走读;免住宿费",
                           "修改|备注: 走读;免住宿费|备注: 走读", "修改|备注: 走读|备注: "}));
}

namespace {

// Rooms in buildings (buildingsSeed): 张三 (学号 1) in bed 1 and 李四 (2) in bed 3 of 1号楼 101,
// 王芳 (3) in bed 1 of 2号楼 101.
class StudentEditorInBuildings : public StudentEditor
{
protected:
    StudentEditorInBuildings() : StudentEditor(buildingsSeed()) {}

    int rowOf(const QString &number) const
    {
        const QStringList rows = listed(main->LstStuInfo);
        for (int row = 0; row < rows.size(); ++row) {
            // The bar is part of the match, so that 1 does not find a student 10. Returns -1 when
            // nobody has the number.
            if (rows.at(row).startsWith(number + QLatin1Char('|')))
                return row;
        }
        return -1;
    }
    // Room and bed of each student, with 0 where there is none. The room is given by its 房间标识,
    // since the number 101 occurs in more than one building.
    const QString beds = QStringLiteral("select 学号, coalesce(房间标识, 0), coalesce(床位, 0) "
                                        "from 学生信息 order by 学号");
};

} // namespace

TEST_F(StudentEditorInBuildings, TheEditorShowsTheBedAndOffersOnlyFreeOnes)
{
    QStringList buildings, rooms, offered;
    QString building, bed;
    edit(main->LstStuInfo, rowOf(QStringLiteral("1")), [&](FrmStuInfo *editor) {
        buildings = entries(editor->CbxBuilding);
        building = editor->CbxBuilding->currentText();
        rooms = entries(editor->CbxRoom);
        offered = entries(editor->CbxBed);
        bed = editor->CbxBed->currentText();
        choose(editor->CbxBed, QStringLiteral("4号床"));
        save(editor);
    });
    EXPECT_EQ(buildings, (QStringList{"所有楼栋", "1号楼", "2号楼", "学苑楼", "未分楼栋"}));
    EXPECT_EQ(building, QStringLiteral("1号楼"));
    EXPECT_EQ(rooms, (QStringList{"1号楼 101", "1号楼 102"}));
    // The student's own bed stays on offer although it is taken, by himself; bed 3 is left out
    // because someone else has it.
    EXPECT_EQ(offered, (QStringList{"1号床", "2号床", "4号床"})) << "李四 is in bed 3";
    EXPECT_EQ(bed, QStringLiteral("1号床"));
    // Only the first row has changed: the same room, now bed 4.
    EXPECT_EQ(db.rows(beds), (QStringList{"1|1|4", "2|1|3", "3|4|1", "4|5|1"}));
}

TEST_F(StudentEditorInBuildings, AMoveInChoosesABuildingItsRoomAndABed)
{
    QStringList rooms, offered;
    add([&](FrmStuInfo *editor) {
        fill(editor, QStringLiteral("20"), QStringLiteral("新生"), QStringLiteral("18"));
        choose(editor->CbxSex, QStringLiteral("女"));
        // The building narrows the rooms to the one it has for this type, and the beds follow. Bed
        // 1 is missing from them because 王芳 is in it.
        choose(editor->CbxBuilding, QStringLiteral("2号楼"));
        rooms = entries(editor->CbxRoom);
        offered = entries(editor->CbxBed);
        choose(editor->CbxBed, QStringLiteral("3号床"));
        save(editor);
    });
    EXPECT_EQ(rooms, QStringList{"2号楼 101"});
    EXPECT_EQ(offered, (QStringList{"2号床", "3号床", "4号床"}));
    EXPECT_EQ(boxes.texts(), QStringList{"学生信息添加成功!"});
    // 房间标识 4 is 101 in 2号楼, not the room of the same number in 1号楼. The new student comes last as
    // the rows are ordered by number.
    EXPECT_EQ(db.rows(beds).last(), QStringLiteral("20|4|3"));
}

TEST_F(StudentEditorInBuildings, ABedTakenOrPastTheCapacityMeanwhileIsToldAndNothingWritten)
{
    const QStringList before = db.rows(beds);
    QStringList offeredAfter;
    add([&](FrmStuInfo *editor) {
        fill(editor, QStringLiteral("20"), QStringLiteral("新生"), QStringLiteral("18"));
        choose(editor->CbxSex, QStringLiteral("女"));
        choose(editor->CbxBuilding, QStringLiteral("2号楼"));
        // Chosen while it is still free. The insert that follows takes it away behind the open
        // editor, so the save has to check the bed again in the database.
        choose(editor->CbxBed, QStringLiteral("2号床"));
        // Another desk puts a student in that bed.
        db.exec(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 房间标识, 床位, "
                               "年龄, 日期) values (30, '别人', '女', 101, 4, 2, 18, 'd')"));
        save(editor);
        // The refused save has read the beds again: 1 is 王芳's and 2 is now taken, which leaves 3
        // and 4.
        offeredAfter = entries(editor->CbxBed);
        EXPECT_TRUE(editor->isVisible());
        // The room's type now takes two: bed 4 is past it.
        choose(editor->CbxBed, QStringLiteral("4号床"));
        // Changed after bed 4 was chosen, so the editor still holds a choice that the room no
        // longer allows.
        db.exec(QStringLiteral("update 房间类型 set 限住人数 = 2 where 类型编号 = 1"));
        save(editor);
        EXPECT_TRUE(editor->isVisible());
    });
    // Both texts are read by index below, so their number has to be certain first.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts().at(0).contains(QStringLiteral("别人"))) << "names who is there";
    EXPECT_EQ(boxes.texts().at(1), QStringLiteral("床位[4]不在房间[2号楼 101]的 1 到 2 号床之间!"));
    EXPECT_EQ(offeredAfter, (QStringList{"3号床", "4号床"}));
    // The one added row is the other desk's student. Student 20 appears nowhere, so neither
    // refused save left anything behind.
    EXPECT_EQ(db.rows(beds), before + QStringList{"30|4|2"});
}
