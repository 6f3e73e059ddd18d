/*
 * Drives the program's list windows through simulated clicks and key presses, then checks what the
 * lists show, which row is selected, what they store in the settings and how they paint. The tests
 * share one fixture, which seeds the database with five students and holds the student window that
 * its helpers read. Most tests open a window, act on a header, row or combo box, and compare the
 * student numbers from top to bottom with an expected order. Where stored state matters, the
 * window is closed or destroyed and events are settled before it is opened again.
 */
#include "support/FormTest.h"

#include "common/ReportView.h"
#include "common/Twips.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomInfo.h"
#include "forms/FrmStuInfo.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QTest>

namespace {

// Two more students: a name that sorts first in pinyin, rooms 99 and 1001 (fewer and more
// digits than the others), a move-in date in October.
QStringList listSeed()
{
    // The added rows follow the standard ones, so the room rows stand before the students that
    // refer to them. Neither student gets a phone number, which leaves an empty cell in each row.
    return standardSeed() +
           QStringList{
               QStringLiteral("insert into 房间信息 (房间编号, 房间类型, 可否入住, 使用性别) "
                              "values (99, 1, 1, '男'), (1001, 2, 1, "
                              "'女')"),
               QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 班级, "
                              "日期) values (9, '赵敏', '女', 1001, 19, '计算机301班', "
                              "'2024/10/1'), (10, '陈Ming', '男', 99, 20, 'english2301班', "
                              "'2024/9/10')")};
}

// The values are column indexes in the student list and go straight to header and cell calls, so
// they must follow the list's column order. Indexes 3 and 5 are skipped: gender and phone number
// are not sorted on here.
enum Column { Number = 0, Name = 1, Room = 2, Class = 4, MovedIn = 6 };

class Lists : public FormTest
{
protected:
    Lists() : FormTest(listSeed()) {}

    // Must run before numbers() or selectedNumber(), which use the pointer stored here without
    // checking it. Tests that close the window call it again to get a current pointer.
    FrmMain *openStudents()
    {
        students = Forms::show<FrmMain>();
        return students;
    }
    QStringList numbers() const { return cells(students->LstStuInfo, Number); }
    QString selectedNumber() const
    {
        // Reads the number from the row as displayed, so after a sort it tells which student is
        // selected, not just which position.
        return students->LstStuInfo->rows()->text(students->LstStuInfo->selectedRow(), Number);
    }

    FrmMain *students = nullptr;
};

// Ascending by value, not as text, which would put 10 before 2. It is also the order that an
// unsorted list has to return to.
const QStringList queryOrder = {"1", "2", "3", "9", "10"};

} // namespace

TEST_F(Lists, HeaderClicksSortReverseAndReturnToTheQueryOrder)
{
    openStudents();
    // The cases below rest on this starting order, so the test stops here if it differs.
    ASSERT_EQ(numbers(), queryOrder);
    const struct
    {
        Column column;
        QStringList ascending, descending;
    } cases[] = {
        // 陈 chen, 李 li, 王 wang, 张 zhang, 赵 zhao: not the order of their code points.
        {Name, {"10", "2", "3", "1", "9"}, {"9", "1", "3", "2", "10"}},
        // Numbers as numbers (99 first, 1001 last); equal rooms keep the query's order.
        {Room, {"10", "1", "2", "3", "9"}, {"9", "3", "1", "2", "10"}},
        {Number, queryOrder, {"10", "9", "3", "2", "1"}},
        // Digits inside texts compare as numbers: 2024/9/10 before 2024/10/1.
        {MovedIn, {"1", "2", "3", "10", "9"}, {"9", "10", "3", "1", "2"}},
        // Empty first, Chinese before Latin as the Chinese collation has it, 301 before 2301.
        {Class, {"2", "9", "1", "3", "10"}, {"10", "3", "1", "9", "2"}},
    };
    const QHeaderView *header = students->LstStuInfo->header();
    for (const auto &c : cases) {
        // Three clicks on one header go through ascending, descending and unsorted. Each case
        // therefore ends where it began, and the next column starts its own cycle from the query's
        // order.
        clickHeader(students->LstStuInfo, c.column);
        EXPECT_EQ(numbers(), c.ascending) << c.column;
        EXPECT_EQ(header->sortIndicatorSection(), c.column);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(students->LstStuInfo, c.column);
        // Descending is not simply ascending read backwards: students 1 and 2 share room 101 and
        // stay in the order 1, 2 both ways.
        EXPECT_EQ(numbers(), c.descending) << c.column;
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(students->LstStuInfo, c.column);
        EXPECT_EQ(numbers(), queryOrder) << c.column;
        EXPECT_EQ(header->sortIndicatorSection(), -1) << "no sort shown";
    }
    // Compares a whole row after all the sorting, to show that a student's cells have moved
    // together.
    EXPECT_EQ(listed(students->LstStuInfo).first(),
              QStringLiteral("1|张三|101|男|计算机2301班|13800138000|2024/9/1"));
}

TEST_F(Lists, TheSelectionFollowsItsRowAndActionsTakeTheSelectedStudent)
{
    openStudents();
    clickRow(students->LstStuInfo, 3); // 赵敏, number 9
    clickHeader(students->LstStuInfo, Name);
    // By name the order is 10, 2, 3, 1, 9, so student 9 moves from row 3 to row 4. Descending puts
    // it in row 0, and the third click brings it back to row 3.
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 4);
    EXPECT_EQ(selectedNumber(), QStringLiteral("9"));
    clickHeader(students->LstStuInfo, Name);
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 0);
    clickHeader(students->LstStuInfo, Name);
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 3);

    // Sorted, the move-out names and deletes the student of the selected row.
    clickHeader(students->LstStuInfo, Name);
    // Row 3 holds student 1 in this order but student 9 in the query's order, so an action that
    // ignored the sort would take the wrong student.
    clickRow(students->LstStuInfo, 3); // 张三
    // The answer has to be queued before the click, because the confirmation appears while the
    // click is being handled.
    boxes.answers = {MsgAnswer::Ok};
    QTest::mouseClick(students->BtnStuDel, Qt::LeftButton);
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("[1]")));
    EXPECT_EQ(db.rows(QStringLiteral("select 学号 from 学生信息 order by 学号")),
              (QStringList{"2", "3", "9", "10"}));
}

TEST_F(Lists, ARefillKeepsTheChosenSort)
{
    openStudents();
    clickHeader(students->LstStuInfo, Name);
    // Students 1 and 2 live in room 101. The query's order would give 1, 2, so getting 2, 1 shows
    // that the sort outlived the refill.
    choose(students->CbxList, QStringLiteral("101"));
    EXPECT_EQ(numbers(), (QStringList{"2", "1"})) << "李 before 张";
    choose(students->CbxList, QStringLiteral("所有房间"));
    EXPECT_EQ(numbers(), (QStringList{"10", "2", "3", "1", "9"}));
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 0) << "the first row after a refill";

    // A save in the editor refills the list: still sorted.
    inDialog<FrmStuInfo>([&] { doubleClickRow(students->LstStuInfo, 4); },
                         [](FrmStuInfo *editor) {
                             // Row 4 is student 9, last by name until now. The new name moves it
                             // to the top once the list has been refilled.
                             editor->TxtStuName->setText(QStringLiteral("艾米"));
                             QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton);
                         });
    EXPECT_EQ(numbers(), (QStringList{"9", "10", "2", "3", "1"})) << "艾 ai comes first";
    EXPECT_EQ(students->LstStuInfo->header()->sortIndicatorSection(), int(Name));
}

TEST_F(Lists, EnterOnARowDoesWhatADoubleClickDoes)
{
    const struct
    {
        const char *window;
        // Opens the window and returns its list, so that one loop can serve three window types.
        std::function<ReportView *()> open;
        QString caption, opened;
    } cases[] = {
        {"FrmMain", [] { return Forms::show<FrmMain>()->LstStuInfo; }, "Tarnwick - 修改学生信息",
         "3"},
        {"FrmMain1", [] { return Forms::show<FrmMain1>()->LstStuInfo; }, "Tarnwick - 学生信息",
         "3"},
        {"FrmRoom", [] { return Forms::show<FrmRoom>()->LstRoom; }, "学生宿舍管理 - 修改房间信息",
         "201"},
    };
    for (const auto &c : cases) {
        ReportView *list = c.open();
        clickHeader(list, 0);
        clickHeader(list, 0); // descending: 10 9 3 2 1, rooms 1001 301 201 ...
        clickRow(list, 2);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Declared afresh for each key, so a dialog opened by Return can't make the check for
            // Enter pass.
            QString caption, opened;
            inDialog<QWidget>([&] { QTest::keyClick(list, key); },
                              [&](QWidget *dialog) {
                                  caption = dialog->windowTitle();
                                  // The room and student dialogs name their number field
                                  // differently. If the field isn't found, the text stays empty
                                  // and the comparison below fails instead of a null pointer being
                                  // used.
                                  const auto *number = dialog->findChild<QLineEdit *>(
                                      dialog->objectName() == QLatin1String("FrmRoomInfo")
                                          ? QStringLiteral("TxtRoomNo")
                                          : QStringLiteral("TxtStuNo"));
                                  opened = number ? number->text() : QString();
                              });
            EXPECT_EQ(caption, c.caption) << c.window;
            EXPECT_EQ(opened, c.opened) << c.window;
        }
        Forms::destroyAll();
        settle();
    }
    EXPECT_TRUE(boxes.boxes.isEmpty());
}

TEST_F(Lists, EachListRemembersItsWidthsAndSort)
{
    openStudents();
    QHeaderView *header = students->LstStuInfo->header();
    header->resizeSection(Name, 150); // as a drag of the column's edge does
    header->resizeSection(Class, 40);
    // The widths have to survive closing the window. At this point no sort has been chosen, so the
    // reopened list must still be in the query's order.
    students->close();
    settle();
    openStudents();
    EXPECT_EQ(students->LstStuInfo->header()->sectionSize(Name), 150);
    EXPECT_EQ(numbers(), queryOrder);
    clickHeader(students->LstStuInfo, Room);
    clickHeader(students->LstStuInfo, Room);
    students->close();
    settle();

    // Default widths in twips, indexed by column; twips() converts them to the unit the header
    // uses.
    const int defaults[] = {1000, 1440, 1440, 1000, 1440, 1440, 1440};
    openStudents();
    header = students->LstStuInfo->header();
    // The second session changed only the sort, so this also shows that closing again keeps widths
    // restored from the first.
    EXPECT_EQ(header->sectionSize(Name), 150);
    EXPECT_EQ(header->sectionSize(Class), 40);
    EXPECT_EQ(header->sectionSize(Number), twips(defaults[Number]));
    EXPECT_EQ(header->sortIndicatorSection(), int(Room));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(numbers(), (QStringList{"9", "3", "1", "2", "10"}));
    EXPECT_EQ(students->LstStuInfo->selectedRow(), 0);

    // The query window's list and the room list keep their own.
    auto *query = Forms::show<FrmMain1>();
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(query->LstStuInfo->header()->sectionSize(c), twips(defaults[c]));
    EXPECT_EQ(query->LstStuInfo->header()->sortIndicatorSection(), -1);
    EXPECT_EQ(cells(query->LstStuInfo, Number), queryOrder);
    auto *rooms = Forms::show<FrmRoom>();
    EXPECT_EQ(rooms->LstRoom->header()->sectionSize(0), twips(900));
    EXPECT_EQ(rooms->LstRoom->header()->sortIndicatorSection(), -1);
}

TEST_F(Lists, SettingsThatMakeNoSenseAreLeftAside)
{
    // The widths hold a word, too few entries, a zero or a huge value; the sort column is text,
    // out of range, negative or an invalid variant.
    const struct
    {
        QStringList widths;
        QVariant sortColumn;
    } cases[] = {
        {{"abc", "1", "2", "3", "4", "5", "6"}, QStringLiteral("x")},
        {{"100", "100"}, 11}, // one past the last column (床位)
        {{"100", "100", "100", "100", "100", "100", "0"}, -5},
        {{"100", "100", "100", "100", "100", "100", "999999"}, QVariant()},
    };
    for (const auto &c : cases) {
        {
            // The inner block ends the life of this object, which writes its pending changes,
            // before the window opens and reads them.
            QSettings settings;
            settings.setValue(QStringLiteral("lists/FrmMain/LstStuInfo/widths"), c.widths);
            settings.setValue(QStringLiteral("lists/FrmMain/LstStuInfo/sortColumn"), c.sortColumn);
        }
        openStudents();
        // In the last two cases the entry for this column is a plain 100 and the odd one comes
        // last, yet the default is expected: the stored widths are dropped as a whole.
        EXPECT_EQ(students->LstStuInfo->header()->sectionSize(Name), twips(1440));
        EXPECT_EQ(students->LstStuInfo->header()->sortIndicatorSection(), -1);
        EXPECT_EQ(numbers(), queryOrder);
        Forms::destroyAll();
        settle();
    }
}

TEST_F(Lists, TestsKeepTheirSettingsAwayFromTheUsersOwn)
{
    const QString file = QSettings().fileName();
    const QString home = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // With an empty value the prefix below would be just a slash, which any absolute path starts
    // with, so the test stops here.
    ASSERT_FALSE(home.isEmpty());
    EXPECT_TRUE(file.startsWith(home + QLatin1Char('/'))) << file.toStdString();
    EXPECT_FALSE(file.startsWith(QDir::homePath() + QStringLiteral("/.config/")));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Tarnwick/Tarnwick.conf"))) << file.toStdString();
}

// A list paints its cells as the style paints them, whatever their texts: short ones, one too
// wide for its column (cut with an ellipsis), an empty one, the selected row, and with the
// list's window active and not.
TEST_F(Lists, CellsArePaintedAsTheStylePaintsThem)
{
    db.exec(
        QStringLiteral("update 学生信息 set 班级 = '计算机科学与技术专业二〇二四级第三班的同学们' "
                       "where 学号 = 2"));
    openStudents();
    ReportView *list = students->LstStuInfo;
    list->setColumnWidth(Class, 60);
    // Grabs the list as drawn by the given delegate, or by its own when passed null. The list's
    // own delegate is put back each time, since setItemDelegate takes no ownership and the other
    // one is a local object of the test.
    const auto painted = [list](QAbstractItemDelegate *delegate) {
        QAbstractItemDelegate *own = list->itemDelegate();
        if (delegate)
            list->setItemDelegate(delegate);
        QImage image = list->viewport()->grab().toImage();
        list->setItemDelegate(own);
        return image;
    };
    QStyledItemDelegate styles;
    for (const bool focused : {true, false}) {
        if (focused)
            list->setFocus();
        else
            list->clearFocus();
        // Lets the focus change take effect before either picture is taken, so both show the same
        // state.
        QCoreApplication::processEvents();
        const QImage own = painted(nullptr);
        // Two null images compare equal, so without this check a failed grab could pass the
        // comparison below.
        EXPECT_FALSE(own.isNull());
        EXPECT_EQ(own, painted(&styles)) << "focused: " << focused;
    }
}
