/*
 * Drives the two student list windows, the management window and the query window, through the
 * main menu and real clicks, and compares what they show with what the database then holds. The
 * fixtures differ in the seed they hand to FormTest: standard rooms, none at all, an awkward type
 * name, a huge student name, or rooms in buildings. A test normally calls open() first, which sets
 * the window pointer the other helpers use. Message boxes and program ends are recorded, so
 * answers are queued before the click that asks for them, and the records are cleared between the
 * steps of a test.
 */
#include "support/FormTest.h"

#include "common/ReportView.h"
#include "common/Twips.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRoom.h"
#include "forms/FrmStuInfo.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The rows of standardSeed() as listed() returns them, columns joined by bars. Student 2 has
// neither class nor phone, hence the three bars in a row. Tests that delete the last student
// compare with the start of this list.
const QStringList allStudents = {"1|张三|101|男|计算机2301班|13800138000|2024/9/1",
                                 "2|李四|101|男|||2024/9/1",
                                 "3|王芳|201|女|英语2302班|13900139000|2024/9/2"};

class Students : public FormTest
{
protected:
    // Derived fixtures pass their own seed here; the database must be filled before a window reads
    // it.
    explicit Students(const QStringList &seed = standardSeed()) : FormTest(seed) {}

    // Goes through the menu entry, as a user would. The result is null if no window came up, which
    // the first test checks.
    FrmMain *open()
    {
        Forms::show<Form1>()->student->trigger();
        settle();
        window = Forms::find<FrmMain>();
        return window;
    }
    // The answer is queued first, because the question is asked and answered while the click is
    // being handled. It acts on the row selected at that moment.
    void moveOut(MsgAnswer answer)
    {
        boxes.answers = {answer};
        QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
        settle();
    }
    QString count() const { return window->LblResultSum->text(); }

    FrmMain *window = nullptr;
};

} // namespace

TEST_F(Students, OpenFromTheMenuWithAllStudentsListed)
{
    open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(openWindows(), QStringList{"FrmMain"});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - Mossvale"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(listed(window->LstStuInfo), allStudents);
    // The first row is selected on opening, so the move-out button has a student to act on without
    // a click.
    EXPECT_EQ(window->LstStuInfo->selectedRow(), 0);
    EXPECT_EQ(count(), QStringLiteral("结果记录数:3"));
    EXPECT_TRUE(window->OptNo->isChecked());
    EXPECT_EQ(entries(window->CbxList), (QStringList{"所有房间", "101", "102", "201", "301"}));
    EXPECT_EQ(window->CbxList->currentText(), QStringLiteral("所有房间"));

    const QHeaderView *header = window->LstStuInfo->header();
    // In twips, of which 1440 make an inch; twips() converts them to the unit of the header's
    // section sizes.
    const int widths[] = {1000, 1440, 1440, 1000, 1440, 1440, 1440};
    QStringList headers;
    for (int c = 0; c < 7; ++c) {
        headers.append(window->LstStuInfo->model()->headerData(c, Qt::Horizontal).toString());
        EXPECT_EQ(header->sectionSize(c), twips(widths[c]));
        const auto align = window->LstStuInfo->model()
                               ->index(0, c)
                               .data(Qt::TextAlignmentRole)
                               .value<Qt::Alignment>();
        // The mask drops the vertical part of the alignment, so that only left or centred is
        // compared. The student number is the one column set to the left.
        EXPECT_EQ(align & Qt::AlignHorizontal_Mask, c == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    EXPECT_EQ(headers, (QStringList{"学号", "姓名", "房间", "性别", "班级", "电话", "入住时间"}));
    const QString captions[] = {"新生入住宿舍(&N)", "学生迁出宿舍(&Q)", "学生宿舍管理(&M)",
                                "退出系统(&X)"};
    const QPushButton *buttons[] = {window->BtnStuAdd, window->BtnStuDel, window->BtnRoomManager,
                                    window->BtnCancel};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buttons[i]->text(), captions[i]);
}

class EmptyStudents : public Students
{
protected:
    EmptyStudents() : Students({}) {}
};

TEST_F(EmptyStudents, AnEmptyDatabaseListsNothing)
{
    open();
    EXPECT_TRUE(listed(window->LstStuInfo).isEmpty());
    // -1 stands for no selection; the row count and the first entry of the room box must cope with
    // no data as well.
    EXPECT_EQ(window->LstStuInfo->selectedRow(), -1);
    EXPECT_EQ(count(), QStringLiteral("结果记录数:0"));
    EXPECT_EQ(entries(window->CbxList), QStringList{"所有房间"});
    EXPECT_EQ(window->CbxList->currentIndex(), 0);

    // Two ways to a record that is not there, each with its own message: the button misses a
    // selection, the double-click misses any row at all.
    QTest::mouseClick(window->BtnStuDel, Qt::LeftButton);
    doubleClickRow(window->LstStuInfo, 0);
    EXPECT_EQ(boxes.texts(), (QStringList{"没有选择记录!", "列表中没有记录!"}));
    EXPECT_FALSE(Forms::isLoaded<FrmStuInfo>());
}

// Adds a room type with an apostrophe in its name, with one room and one student. It is doubled in
// the SQL literal and stored as a single one, so a query that put the chosen name between quotes
// unchanged would fail on it.
class ListedStudents : public Students
{
protected:
    ListedStudents()
        : Students(
              standardSeed() +
              QStringList{QStringLiteral("insert into 房间类型 values (7, 'O''Neil''s', 2)"),
                          QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, "
                                         "使用性别) values (701, 7, 1, '女')"),
                          QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, "
                                         "日期) values (4, '赵敏', '女', 701, 19, '2024/9/3')")})
    {
    }
};

TEST_F(ListedStudents, ByRoomAndByType)
{
    open();
    // Each case chooses one entry and gives the student numbers expected, in list order. Room 102
    // and the single rooms exist but hold nobody, so an empty list is a proper result and not an
    // error.
    const struct
    {
        bool byType;
        QString entry;
        QStringList numbers;
    } cases[] = {
        {false, "101", {"1", "2"}},
        {false, "102", {}},
        {false, "701", {"4"}},
        {false, "所有房间", {"1", "2", "3", "4"}},
        {true, "四人间", {"1", "2"}},
        {true, "六人间", {"3"}},
        {true, "O'Neil's", {"4"}},
        {true, "单人间", {}},
        {true, "所有房间", {"1", "2", "3", "4"}},
    };
    for (const auto &c : cases) {
        QRadioButton *option = c.byType ? window->OptClass : window->OptNo;
        // The room option is set on opening, so this runs once, at the fifth case, where the cases
        // change from rooms to types.
        if (!option->isChecked()) {
            QTest::mouseClick(option, Qt::LeftButton);
            EXPECT_EQ(window->CbxList->currentText(), QStringLiteral("所有房间"));
            EXPECT_EQ(listed(window->LstStuInfo).size(), 4) << "switching lists all students";
        }
        choose(window->CbxList, c.entry);
        QStringList numbers;
        for (const QString &row : listed(window->LstStuInfo))
            numbers.append(row.section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(numbers, c.numbers) << c.entry.toStdString();
        EXPECT_EQ(count(), QStringLiteral("结果记录数:%1").arg(c.numbers.size()));
        // A refill selects the first row, or nothing when the list comes out empty.
        EXPECT_EQ(window->LstStuInfo->selectedRow(), c.numbers.isEmpty() ? -1 : 0);
    }
    // The box holds the types after the last case. The type with the apostrophe is shown as
    // stored, with a single one.
    EXPECT_EQ(entries(window->CbxList),
              (QStringList{"所有房间", "四人间", "六人间", "单人间", "O'Neil's"}));
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Students, MoveOutAsksThenDeletesAndListsEveryone)
{
    open();
    // Narrowed to room 201, whose one student is number 3, so that the test can tell a list of
    // everyone from a list that kept the filter.
    choose(window->CbxList, QStringLiteral("201"));
    ASSERT_EQ(listed(window->LstStuInfo).size(), 1);

    moveOut(MsgAnswer::Cancel);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("你确定要删除学号为[3]的学生信息吗?\r\n信息将被永久删除!"));
    EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 删除学生信息"));
    // Asked of the database and not of the list: cancelling must leave all three records.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 学生信息")), QStringLiteral("3"));

    boxes.clear();
    moveOut(MsgAnswer::Ok);
    // The first box is the question, checked above; from the second on there must be just the
    // success message.
    EXPECT_EQ(boxes.texts().mid(1), QStringList{"删除成功!"});
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), (QStringList{"1", "2"}));
    // The list shows everyone again although the box still says 201, so the entry in the box does
    // not describe the list after a move-out.
    EXPECT_EQ(listed(window->LstStuInfo), allStudents.mid(0, 2)) << "all students listed";
    EXPECT_EQ(window->CbxList->currentText(), QStringLiteral("201")) << "the entry stays";
    EXPECT_EQ(count(), QStringLiteral("结果记录数:2"));
}

TEST_F(Students, MoveOutWithoutAClickTakesTheFirstRow)
{
    open();
    // Row 2 is student 3. The refill below moves the selection back to row 0, so the move-out must
    // name student 1; a window that remembered the clicked number would delete the wrong one.
    clickRow(window->LstStuInfo, 2);
    choose(window->CbxList, QStringLiteral("所有房间")); // a refill selects the first row again
    moveOut(MsgAnswer::Ok);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("[1]")));
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), (QStringList{"2", "3"}));

    // A student deleted elsewhere since the list was filled.
    db.exec(QStringLiteral("delete from 学生信息 where 学号 = 3"));
    // The list still shows students 2 and 3, as the record was deleted behind the window's back.
    // Row 1 is therefore number 3, which no longer exists.
    clickRow(window->LstStuInfo, 1);
    boxes.clear();
    moveOut(MsgAnswer::Ok);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("[3]")));
    // A delete that finds no record is reported like any other, and the refill afterwards drops
    // the stale row, leaving student 2.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除成功!"));
    EXPECT_EQ(listed(window->LstStuInfo).size(), 1);
}

TEST_F(Students, ClosingEndsTheProgramAndExitEndsAtOnce)
{
    open();
    ASSERT_EQ(DBCtrl::Rs.state(), Recordset::Open);
    window->close();
    settle();
    // The data store keeps its connection until the program ends; no window lets go of it.
    EXPECT_EQ(DBCtrl::Rs.state(), Recordset::Open);
    // The ends are recorded and do not stop the test process, so both ways of leaving can be tried
    // in one test.
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);

    // Cleared so that the next entry is again number 0; open() also replaces the pointer to the
    // window closed above.
    ends.clear();
    open();
    QTest::mouseClick(window->BtnCancel, Qt::LeftButton);
    // Checked without settle(), since this end must happen within the click and not wait for later
    // events.
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
    EXPECT_EQ(DBCtrl::Rs.state(), Recordset::Open) << "no unload handling ran";
}

TEST_F(Students, TheRoomManagerOpensModallyAndTheListFollowsWhatItChanges)
{
    open();
    QString seen;
    // Must be registered before the click: the click does not return while the room manager is
    // open, so the work inside it has to be done from this function.
    onNextModal([&](QWidget *modal) {
        seen = modal->objectName();
        auto *rooms = static_cast<FrmRoom *>(modal);
        boxes.answers = {MsgAnswer::Ok};
        clickRow(rooms->LstRoom, 0); // room 101 and its two students
        QTest::mouseClick(rooms->BtnRoomDel, Qt::LeftButton);
        // Closing the modal window is what lets the click below return.
        modal->close();
    });
    QTest::mouseClick(window->BtnRoomManager, Qt::LeftButton);
    settle();
    EXPECT_EQ(seen, QStringLiteral("FrmRoom"));
    EXPECT_FALSE(Forms::isLoaded<FrmRoom>());
    // The room's deletion takes students 1 and 2 with it, so only number 3 from room 201 is left.
    // The list and the room box must then agree with the database without a further click.
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息")), QStringList{"3"});
    const QStringList left = listed(window->LstStuInfo);
    ASSERT_EQ(left.size(), 1) << "the deleted room's students go";
    EXPECT_TRUE(left.first().startsWith(QStringLiteral("3|"))) << left.first().toStdString();
    EXPECT_EQ(entries(window->CbxList), (QStringList{"所有房间", "102", "201", "301"}));
}

TEST_F(Students, BothListWindowsCanBeOpenEachWithItsOwnList)
{
    Forms::show<Form1>()->cleaneroutput->trigger();
    settle();
    FrmMain1 *query = Forms::find<FrmMain1>();
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->windowTitle(), QStringLiteral("Tarnwick "));
    // Pressed twice on purpose: the second press finds the main menu already open and must not add
    // another.
    QTest::mouseClick(query->BtnCancel, Qt::LeftButton);
    QTest::mouseClick(query->BtnCancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), (QStringList{"Form1", "FrmMain1"})) << "one main menu";

    Forms::find<Form1>()->student->trigger();
    settle();
    window = Forms::find<FrmMain>();
    EXPECT_EQ(openWindows(), (QStringList{"FrmMain", "FrmMain1"}));
    // Moves out the first row of the management window. Nothing is done to the query window, so
    // its shorter list comes from the change alone.
    moveOut(MsgAnswer::Ok);
    EXPECT_EQ(listed(window->LstStuInfo).size(), 2);
    EXPECT_EQ(listed(query->LstStuInfo).size(), 2) << "the query window follows the move-out";

    // Choosing the query again brings the same window forward, lists untouched.
    choose(query->CbxList, QStringLiteral("201"));
    Forms::show<Form1>()->cleaneroutput->trigger();
    settle();
    EXPECT_EQ(Forms::find<FrmMain1>(), query);
    EXPECT_EQ(query->CbxList->currentText(), QStringLiteral("201"));
    EXPECT_EQ(openWindows(), (QStringList{"FrmMain", "FrmMain1"}));

    // Closing a list window ends the program only when no other window is left, so nothing may be
    // recorded here.
    window->close();
    settle();
    EXPECT_TRUE(ends.isEmpty()) << "the query window is still open";
    choose(query->CbxList, QStringLiteral("所有房间"));
    EXPECT_EQ(listed(query->LstStuInfo).size(), 2) << "its next statement reopened the connection";
}

TEST_F(Students, TabFollowsTheWindowFromTheTopLeft)
{
    open();
    // Without an active window there is no focus widget to ask for.
    QApplication::setActiveWindow(window);
    EXPECT_EQ(QApplication::focusWidget(), window->BtnStuAdd) << "the top left control first";
    // The two options are one stop, the chosen one; the arrow keys move between them.
    const QList<QWidget *> management = {
        window->BtnStuAdd, window->BtnStuDel, window->BtnRoomManager, window->BtnCancel,
        window->OptNo,     window->CbxList,   window->CbxBuilding,    window->LstStuInfo};
    EXPECT_EQ(tabbing(management.first(), int(management.size())), management);

    auto *query = Forms::show<FrmMain1>();
    QTest::mouseClick(query->OptClass, Qt::LeftButton);
    // The type option was clicked, so it now is the stop for the pair. It appears again at the
    // end: after five stops the sixth must be the first one, which shows that Tab comes round.
    const QList<QWidget *> lookUp = {query->OptClass,  query->CbxList,    query->CbxBuilding,
                                     query->BtnCancel, query->LstStuInfo, query->OptClass};
    EXPECT_EQ(tabbing(lookUp.first(), int(lookUp.size())), lookUp);
}

namespace {

// A name of four million characters, written into the file by another program.
QStringList longNameSeed()
{
    QStringList seed = standardSeed();
    // With a precision, SQLite's %c repeats the character that many times. The one character added
    // at the end makes 4000001 and marks the true end of the text, which a cut would lose.
    seed.append(QStringLiteral("update 学生信息 set 姓名 = printf('%.*c', 4000000, '长') || '尾' "
                               "where 学号 = 2"));
    return seed;
}

class LongName : public Students
{
protected:
    LongName() : Students(longNameSeed()) {}
};

} // namespace

// How fast the list comes up with such a name is measured beside the list without it, in the
// benchmark (BM_OpenStudentListWithAHugeName).
TEST_F(LongName, AListShowsTheStartOfAHugeTextAtOnceAndTheEditorAllOfIt)
{
    open();
    // Draws the list at once, so that painting the huge cell is part of the test.
    window->LstStuInfo->viewport()->repaint();
    // Row 1 is student 2, whose name the seed replaced; column 1 is the name.
    const QModelIndex name = window->LstStuInfo->model()->index(1, 1);
    const QString shown = name.data(Qt::DisplayRole).toString();
    // 500 characters of the name and one ellipsis, U+2026.
    EXPECT_EQ(shown.size(), 501);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    // The tooltip is cut later than the cell, after 4000 characters, and says how long the whole
    // text is.
    const QString tip = name.data(Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QString(4000, QChar(0x957F)))); // 长
    EXPECT_TRUE(tip.endsWith(QStringLiteral("(共 4000001 个字符,只显示前 4000 个)")))
        << tip.right(40).toStdString();
    EXPECT_EQ(name.data(Qt::EditRole).toString().size(), 4000001) << "an export gets all of it";

    // The editor holds all of it; a double-click that opened no editor fails too.
    QString edited;
    inDialog<FrmStuInfo>([&] { doubleClickRow(window->LstStuInfo, 1); },
                         [&](FrmStuInfo *editor) { edited = editor->TxtStuName->text(); });
    EXPECT_EQ(edited.size(), 4000001);
    // The marker at the end must have reached the editor: saving a shortened name would overwrite
    // the full one.
    EXPECT_TRUE(edited.endsWith(QStringLiteral("尾")));
}

namespace {

// Rooms in buildings (buildingsSeed): 张三 and 李四 in 1号楼 101, 王芳 in 2号楼 101, 赵六 in 301
// of no building.
class StudentsInBuildings : public Students
{
protected:
    StudentsInBuildings() : Students(buildingsSeed()) {}
};

} // namespace

TEST_F(StudentsInBuildings, BothListsShowEachStudentsBuildingAndBedAndFilterByBuilding)
{
    open();
    auto *query = Forms::show<FrmMain1>();
    settle();
    // Both windows are taken by their common base, so that one set of checks holds for the two.
    for (StudentListWindow *list :
         {static_cast<StudentListWindow *>(window), static_cast<StudentListWindow *>(query)}) {
        // Names the window in a failure message, as the lines below are the same for both.
        SCOPED_TRACE(list->objectName().toStdString());
        QStringList rows;
        // Keeps the first three columns and the last two of each row; -2 counts from the end, so
        // the columns between may vary.
        for (const QString &row : listed(list->LstStuInfo))
            rows.append(row.section(QLatin1Char('|'), 0, 2) + QLatin1Char('|') +
                        row.section(QLatin1Char('|'), -2));
        EXPECT_EQ(rows, (QStringList{"1|张三|101|1号楼|1号床", "2|李四|101|1号楼|3号床",
                                     "3|王芳|101|2号楼|1号床", "4|赵六|301|未分楼栋|1号床"}));
        EXPECT_EQ(entries(list->CbxBuilding),
                  (QStringList{"所有楼栋", "1号楼", "2号楼", "学苑楼", "未分楼栋"}));
        // Rooms outside a building come first, by number alone. The others carry their building,
        // because 101 occurs in three of them and the number would not tell them apart.
        EXPECT_EQ(entries(list->CbxList), (QStringList{"所有房间", "301", "1号楼 101", "1号楼 102",
                                                       "1号楼 201", "2号楼 101", "学苑楼 101"}));
        choose(list->CbxBuilding, QStringLiteral("1号楼"));
        // Choosing a building narrows the room box as well as the list, so a room of another
        // building cannot be chosen.
        EXPECT_EQ(entries(list->CbxList),
                  (QStringList{"所有房间", "1号楼 101", "1号楼 102", "1号楼 201"}));
        EXPECT_EQ(listed(list->LstStuInfo).size(), 2);
        EXPECT_EQ(list->LblResultSum->text(), QStringLiteral("结果记录数:2"));
        choose(list->CbxBuilding, QStringLiteral("未分楼栋"));
        EXPECT_EQ(listed(list->LstStuInfo).size(), 1);
        EXPECT_TRUE(listed(list->LstStuInfo).first().startsWith(QStringLiteral("4|赵六|")));
        // The types' query within the building.
        QTest::mouseClick(list->OptClass, Qt::LeftButton);
        // The type is chosen after the building: four-bed rooms occur in more than one building,
        // and 王芳 is the one student who meets both conditions.
        choose(list->CbxBuilding, QStringLiteral("2号楼"));
        choose(list->CbxList, QStringLiteral("四人间"));
        EXPECT_EQ(listed(list->LstStuInfo).size(), 1);
        EXPECT_TRUE(listed(list->LstStuInfo).first().startsWith(QStringLiteral("3|王芳|")));
    }
}
