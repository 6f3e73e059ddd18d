// The window of stays: from the main menu and on a student or room of the other windows, its
// filters and what bad input says, refreshing on changes, sorting, finding, export and print;
// and the moves of a period in the report window.

#include "data/dormitory/RecordOperations.h"
#include "support/FormTest.h"
#include "support/SpreadsheetReader.h"
#include "support/StayFixture.h"
#include "support/ToolRun.h"

#include "common/FindDialog.h"
#include "common/ReportView.h"
#include "data/base/Session.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmRoom.h"
#include "forms/FrmStays.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

namespace {

// The history's stays as the list shows them, cells joined by '|'.
const QStringList &shown()
{
    // Built on the first call and then shared. The tests pick rows by position, so order and count
    // matter: index 2 is the stay with an unknown start, index 4 the one whose name and class hold
    // characters special to SQL or a spreadsheet. Columns that the window hides, such as building
    // and bed, have no cell here.
    static const QStringList all = {
        "1|张三|男|||101|四人间|2020/9/1|2021/1/31|调换房间|甲|乙",
        "1|张三|男|||102|四人间|2021/1/31|2021/7/15|迁出|乙|乙",
        "2|李四|男|||301|旧类型|不详|2025/10/1|删除房间||甲",
        "3|王芳|女|||301|单人间|2025/11/1|||甲|",
        "4|O'Brien_50%|男|计算机2301班|=1+1|201|六人间|2024/2/1|2024/6/30|批量迁出|甲|乙",
        "5|赵六|男|||301|单人间|2026/2/1|||乙|",
    };
    return all;
}

QAction *menuItem(QAbstractItemView *view, const char *name)
{
    // Matches the object name, not the caption, so a reworded menu text does not break the lookup.
    // ADD_FAILURE records the failure but does not leave the function, so the null below still
    // reaches the caller.
    for (QAction *action : view->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    ADD_FAILURE() << "no " << name << " in the list's context menu";
    return nullptr;
}

// The seed goes on to FormTest, so a derived fixture can run the same helpers on other data.
// open() has to come before query() and previewPages(), as both use the window it stores.
class StayWindow : public FormTest
{
protected:
    explicit StayWindow(const QStringList &seed = historySeed()) : FormTest(seed) {}

    FrmStays *open()
    {
        // Takes the user's way through the main menu's action instead of creating the window
        // directly. If nothing opened, window becomes null, which the first test asserts on.
        Forms::show<Form1>()->stays->trigger();
        settle();
        window = Forms::find<FrmStays>();
        return window;
    }
    void query(const QStringList &typed) // student, name, class, room, from, to
    {
        // The order of this list is the order of the typed texts. value(i) gives an empty string
        // past the end, so a short list also clears the remaining boxes: {"1"} sets the student
        // number and empties the other five. The building list is not touched, and a choice made
        // there stays in force.
        const QList<QLineEdit *> fields = {window->TxtStuNo,    window->TxtStuName,
                                           window->TxtStuClass, window->TxtRoomNo,
                                           window->TxtFrom,     window->TxtTo};
        for (int i = 0; i < fields.size(); ++i)
            fields[i]->setText(typed.value(i));
        QTest::mouseClick(window->BtnQuery, Qt::LeftButton);
    }

    // The pages the print preview shows.
    int previewPages()
    {
        // Stays 0 if the preview widget is not found: the ASSERT below leaves just the lambda, not
        // this method.
        int pages = 0;
        inDialog<QWidget>([&] { QTest::mouseClick(window->BtnPreview, Qt::LeftButton); },
                          [&](QWidget *dialog) {
                              auto *preview = dialog->findChild<QPrintPreviewWidget *>();
                              ASSERT_NE(preview, nullptr);
                              // Has the pages rendered now, so that pageCount() reads the result
                              // of this rendering and not the state before the first one.
                              preview->updatePreview();
                              pages = preview->pageCount();
                          });
        return pages;
    }

    // Set by open(), or by hand in the test that reaches the window from the student list. This
    // fixture does not delete it.
    FrmStays *window = nullptr;
    // The directory goes with the fixture, together with the exported files in it. Each test has
    // its own fixture, so none sees a file written by another.
    QTemporaryDir out;
};

} // namespace

TEST_F(StayWindow, OpensFromTheMainMenuWithEveryStayAndLeadsBackThere)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(openWindows(), QStringList{"FrmStays"}) << "the main menu closed itself";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 住宿记录"));
    QStringList headers;
    // Counts the model's columns, hidden ones included. That is why the sorting test addresses
    // 入住日期 as column 9 although it is the eighth heading here: 楼栋 and 床位 come before it.
    for (int c = 0; c < window->LstStays->model()->columnCount(); ++c) {
        if (!window->LstStays->isColumnHidden(c)) // the registrar's numbers, while none has one
            headers.append(window->LstStays->model()->headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(headers,
              (QStringList{"学号", "姓名", "性别", "班级", "电话", "房间", "房间类型", "入住日期",
                           "迁出日期", "结束方式", "入住登记人", "迁出登记人"}));
    EXPECT_EQ(listed(window->LstStays), shown());
    EXPECT_EQ(window->LblResultSum->text(), QStringLiteral("结果记录数:6"));
    EXPECT_EQ(window->LstStays->selectedRow(), 0);
    EXPECT_TRUE(window->LblMessage->text().isEmpty());

    QTest::mouseClick(window->BtnClose, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(StayWindow, TheFiltersListWhoLivedWhereAndWhen)
{
    open();
    // Both ends of a period count, and an unknown start counts as having been there. Room 301 up
    // to 2026/1/31 finds 李四 and 王芳 but not 赵六, who came a day later. On 2021/1/31 alone 张三 appears
    // twice, leaving 101 and entering 102. Name and class match on a part: 2301 finds 计算机2301班.
    const struct
    {
        QStringList typed; // student, name, class, room, from, to
        QList<int> rows;   // of shown()
    } cases[] = {
        {{"", "", "", "301", "2025/9/1", "2026/1/31"}, {2, 3}},
        {{"1"}, {0, 1}},
        {{"", "张"}, {0, 1}},
        {{"", "", "2301"}, {4}},
        {{"", "", "", "", "2021/1/31", "2021/1/31"}, {0, 1, 2}},
    };
    for (const auto &c : cases) {
        // Names the typed filter in a failure message, as the loop's checks are the same for each
        // case.
        SCOPED_TRACE(c.typed.join(u',').toStdString());
        query(c.typed);
        QStringList expected;
        // Appends in the order of the index list, so the comparison checks the order of the rows
        // as well as which ones are there.
        for (const int row : c.rows)
            expected.append(shown().at(row));
        EXPECT_EQ(listed(window->LstStays), expected);
        EXPECT_EQ(window->LblResultSum->text(),
                  QStringLiteral("结果记录数:%1").arg(expected.size()));
    }
    // 全部记录 clears every field; Enter in a field asks, as the button does.
    QTest::mouseClick(window->BtnAll, Qt::LeftButton);
    // The button lists again by itself; no click on BtnQuery follows it.
    EXPECT_EQ(listed(window->LstStays), shown());
    EXPECT_TRUE(window->TxtFrom->text().isEmpty());
    window->TxtStuNo->setText(QStringLiteral("5"));
    QTest::keyClick(window->TxtStuNo, Qt::Key_Return);
    EXPECT_EQ(listed(window->LstStays), QStringList{shown().at(5)});
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(StayWindow, BadInputIsSaidAboveAnEmptyListWithoutABox)
{
    open();
    // The inputs fail for different reasons: a day February 2025 does not have, an end before the
    // start, a text that is no number, and two well-formed numbers that neither the present
    // records nor the history know. The room case has to stay last, because its filter is still in
    // the boxes when the change below arrives.
    const struct
    {
        QStringList typed;
        QString said;
    } cases[] = {
        {{"", "", "", "", "2025/2/30"}, "[2025/2/30]不是有效的日期!"},
        {{"", "", "", "", "2026/1/1", "2025/1/1"}, "结束日期[2025/1/1]早于开始日期[2026/1/1]!"},
        {{"十"}, "学号[十]不是 -32768 到 32767 之间的整数!"},
        {{"99"}, "学号为[99]的学生不存在,也没有住宿记录!"},
        {{"", "", "", "888"}, "房间编号为[888]的房间不存在,也没有住宿记录!"},
    };
    for (const auto &c : cases) {
        query(c.typed);
        EXPECT_EQ(window->LblMessage->text(), c.said);
        EXPECT_TRUE(listed(window->LstStays).isEmpty());
        EXPECT_EQ(window->LblResultSum->text(), QStringLiteral("结果记录数:0"));
    }
    // Changes elsewhere refresh the list; the same words again, and still no box.
    ASSERT_TRUE(DBCtrl::AddStuInfo(6, QStringLiteral("钱七"), QStringLiteral("男"), roomNo(102), 18,
                                   {}, {}, QStringLiteral("2026/9/1")));
    settle();
    // The refresh runs the last query again, the one for room 888, so its message must still be
    // there after the change to another room.
    EXPECT_EQ(window->LblMessage->text(), cases[4].said);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // Student 1 is known, but both stays ended in 2021. An empty result for a known student is an
    // ordinary answer, so the message of the query before is cleared and no new one appears.
    query({"1", "", "", "", "2030/1/1"});
    EXPECT_TRUE(window->LblMessage->text().isEmpty()) << "a student who was there, not then";
    EXPECT_TRUE(listed(window->LstStays).isEmpty());
}

class StayWindowInBuildings : public StayWindow
{
protected:
    // Only the seed differs: its rooms belong to buildings and its stays have beds.
    StayWindowInBuildings() : StayWindow(bedHistorySeed()) {}
};

TEST_F(StayWindowInBuildings, TheBuildingAndTheBedShowBesideTheRoom)
{
    open();
    QStringList headers;
    for (int c = 0; c < window->LstStays->model()->columnCount(); ++c) {
        if (!window->LstStays->isColumnHidden(c))
            headers.append(window->LstStays->model()->headerData(c, Qt::Horizontal).toString());
    }
    EXPECT_EQ(headers, (QStringList{"学号", "姓名", "性别", "班级", "电话", "楼栋", "房间", "床位",
                                    "房间类型", "入住日期", "迁出日期", "结束方式", "入住登记人",
                                    "迁出登记人"}));
    // The rows are in neither number nor date order: 李四's stay since 2024/9/1 comes after one that
    // began on 2025/3/1. Where a stay has no bed, as 钱七's, the cell is empty but keeps its place
    // between the bars.
    EXPECT_EQ(listed(window->LstStays),
              (QStringList{"9|钱七|男|||未分楼栋|101||四人间|2020/9/1|2021/6/30|迁出|甲|甲",
                           "1|张三|男|||1号楼|102|2|四人间|2024/9/1|2025/3/1|调换房间|甲|乙",
                           "3|王芳|女|||2号楼|101|1|四人间|2024/9/2|||甲|",
                           "4|赵六|男|||未分楼栋|301|1|单人间|2024/9/2|||乙|",
                           "1|张三|男|||1号楼|101|1|四人间|2025/3/1|||乙|",
                           "2|李四|男|||1号楼|101|3|四人间|2024/9/1|||甲|"}));
    // Found by its building as by its room.
    window->findDialog()->textBox()->setText(QStringLiteral("2号楼"));
    window->findDialog()->findNext();
    // Row 2, 王芳's, is the one row of the list that has 2号楼 in it.
    EXPECT_EQ(window->LstStays->selectedRow(), 2);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
}

TEST_F(StayWindowInBuildings, TheBuildingFilterListsTheStaysOfOneBuildingAndPrintsIt)
{
    open();
    // 学苑楼 is offered although no stay in the list mentions it, so the entries do not come from the
    // stays shown. The first entry lifts the filter and the last one stands for rooms without a
    // building.
    EXPECT_EQ(entries(window->CbxBuilding),
              (QStringList{"所有楼栋", "1号楼", "2号楼", "学苑楼", "未分楼栋"}));
    // Shortens a row to number, building and room: "1|张三|男|||1号楼|102|2|..." becomes "1 1号楼|102".
    // Cells 5 and 6 are building and room only while the building column is visible, so the check
    // on 未分楼栋 further down reads the whole rows instead.
    const auto rooms = [this] {
        QStringList shown;
        for (const QString &row : listed(window->LstStays))
            shown.append(row.section(QLatin1Char('|'), 0, 0) + QLatin1Char(' ') +
                         row.section(QLatin1Char('|'), 5, 6));
        return shown;
    };
    // The choice alone filters the list; BtnQuery is not pressed before the check.
    choose(window->CbxBuilding, QStringLiteral("1号楼"));
    EXPECT_EQ(rooms(), (QStringList{"1 1号楼|102", "1 1号楼|101", "2 1号楼|101"}));
    EXPECT_EQ(window->LblResultSum->text(), QStringLiteral("结果记录数:3"));
    // With the other filters.
    query({QStringLiteral("1")});
    EXPECT_EQ(rooms(), (QStringList{"1 1号楼|102", "1 1号楼|101"}));
    QTextDocument printed;
    // Builds the printed text straight into a document, without a print dialog, to read the line
    // that names the filters in force.
    window->printout().build(&printed, 1000);
    EXPECT_TRUE(printed.toPlainText().contains(QStringLiteral("查询条件:学号 1;楼栋 1号楼")))
        << printed.toPlainText().toStdString();
    choose(window->CbxBuilding, QStringLiteral("未分楼栋"));
    // Empties the student number left from the query above but keeps the building chosen in the
    // line before.
    query({});
    // Stays of no building alone: the building column is left out.
    EXPECT_EQ(listed(window->LstStays).size(), 2);
    EXPECT_TRUE(listed(window->LstStays).first().startsWith(QStringLiteral("9|钱七|")));
    EXPECT_TRUE(listed(window->LstStays).last().startsWith(QStringLiteral("4|赵六|")));
    // Besides the text boxes this resets the building, and with all six stays back the building
    // column shows again, which rooms() needs.
    QTest::mouseClick(window->BtnAll, Qt::LeftButton);
    EXPECT_EQ(window->CbxBuilding->currentText(), QStringLiteral("所有楼栋"));
    EXPECT_EQ(rooms().size(), 6);
}

// Room number 101 exists in more than one building, so the number alone would mix the stays of
// different rooms. The room manager has to hand over the building together with it.
TEST_F(StayWindowInBuildings, TheRoomManagerOpensTheStaysOfTheRoomInItsBuilding)
{
    auto *rooms = Forms::show<FrmRoom>();
    settle();
    choose(rooms->CbxBuilding, QStringLiteral("1号楼"));
    clickRow(rooms->LstRoom, 0); // 1号楼 101
    QStringList shown;
    QString building;
    inDialog<FrmStays>([&] { pressKey(rooms, Qt::Key_H, Qt::ControlModifier); },
                       [&](FrmStays *stays) {
                           // Read while the dialog is open and kept in locals, so that the checks
                           // can follow after it has closed.
                           building = stays->CbxBuilding->currentText();
                           shown = listed(stays->LstStays);
                       });
    EXPECT_EQ(building, QStringLiteral("1号楼"));
    // Must come before the loop, which would pass without checking anything if the list were
    // empty.
    ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
    for (const QString &row : shown)
        EXPECT_TRUE(row.contains(QStringLiteral("|1号楼|101|"))) << row.toStdString();
}

TEST_F(StayWindow, ChangesShowAtOnceTheSelectedStayKept)
{
    open();
    clickRow(window->LstStays, 3); // 王芳 in 301
    // The move below is recorded under this user: 值班员 becomes the one who closed the old stay and
    // the one who opened the new.
    Session::setUser(QStringLiteral("值班员"));
    // Name and sex stay the same and the room changes from 301 to 102, so this edit is a move. It
    // ends the open stay and adds another, which turns six rows into seven.
    ASSERT_TRUE(DBCtrl::EditStuInfo(3, QStringLiteral("王芳"), QStringLiteral("女"), roomNo(102),
                                    18, {}, {}));
    Session::setUser(QString());
    settle();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy/M/d"));
    const QStringList rows = listed(window->LstStays);
    ASSERT_EQ(rows.size(), 7);
    // The old stay had no bed, so its row has gained an empty cell after 301 now that the bed
    // column is visible.
    EXPECT_EQ(rows.at(3),
              QStringLiteral("3|王芳|女|||301||单人间|2025/11/1|%1|调换房间|甲|值班员").arg(today));
    // The new stay has the bed the move gave; the column shows once a stay has one.
    EXPECT_EQ(rows.at(6), QStringLiteral("3|王芳|女|||102|1|四人间|%1|||值班员|").arg(today));
    EXPECT_EQ(window->LstStays->selectedRow(), 3);
}

TEST_F(StayWindow, OpensOnTheStudentOrRoomSelectedInTheOtherWindows)
{
    Forms::show<Form1>()->student->trigger();
    settle();
    FrmMain *students = Forms::find<FrmMain>();
    ASSERT_NE(students, nullptr);
    // Looks the row up by student number, so the test does not depend on how the student list is
    // ordered.
    const int row = students->LstStuInfo->rows()->findKey(QStringLiteral("5"));
    ASSERT_GE(row, 0);
    clickRow(students->LstStuInfo, row);
    QAction *item = menuItem(students->LstStuInfo, "showStays");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("查看住宿记录(&H)..."));
    item->trigger();
    settle();
    // Set by hand because this test does not go through open().
    window = Forms::find<FrmStays>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TxtStuNo->text(), QStringLiteral("5"));
    // The window has already run the query for the number it was given; nothing is clicked in it.
    EXPECT_EQ(listed(window->LstStays), QStringList{shown().at(5)});
    // Closing it leaves the student list as it was, without the main menu.
    window->close();
    settle();
    EXPECT_EQ(openWindows(), QStringList{"FrmMain"});

    // The room manager is modal: the stays open over it, modally too.
    inDialog<FrmRoom>(
        [&] { QTest::mouseClick(students->BtnRoomManager, Qt::LeftButton); },
        [&](FrmRoom *rooms) {
            clickRow(rooms->LstRoom, rooms->LstRoom->rows()->findKey("301"));
            QStringList seen;
            bool modal = false;
            // Nested in the steps of the room manager's dialog, as that one has to stay open
            // underneath.
            inDialog<FrmStays>([&] { menuItem(rooms->LstRoom, "showStays")->trigger(); },
                               [&](FrmStays *stays) {
                                   modal = stays->isModal();
                                   seen = listed(stays->LstStays);
                               });
            EXPECT_TRUE(modal);
            // The filter goes by room number. 李四's stay belongs to a room 301 of type 旧类型 that was
            // deleted, the other two to the later 单人间 of that number, and all three are listed.
            EXPECT_EQ(seen, (QStringList{shown().at(2), shown().at(3), shown().at(5)}));
        });
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
}

TEST_F(StayWindow, WithNothingSelectedTheItemSaysSo)
{
    // Done before the window opens, so its list starts empty and has no row to select.
    db.exec(QStringLiteral("delete from 学生信息"));
    Forms::show<Form1>()->cleaneroutput->trigger();
    settle();
    FrmMain1 *query = Forms::find<FrmMain1>();
    ASSERT_NE(query, nullptr);
    menuItem(query->LstStuInfo, "showStays")->trigger();
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{"列表中没有记录!"});
    // The message comes instead of the window, not on top of an empty one.
    EXPECT_FALSE(Forms::isLoaded<FrmStays>());
}

TEST_F(StayWindow, SortsFindsAndExportsWhatItShows)
{
    open();
    // 入住日期 (after the hidden 楼栋 and 床位): the unknown start first, then by the date
    clickHeader(window->LstStays, 9);
    EXPECT_EQ(cells(window->LstStays, 9),
              (QStringList{"不详", "2020/9/1", "2021/1/31", "2024/2/1", "2025/11/1", "2026/2/1"}));
    window->findDialog()->textBox()->setText(QStringLiteral("王芳"));
    window->findDialog()->findNext();
    EXPECT_EQ(window->LstStays->rows()->text(window->LstStays->selectedRow(), 1),
              QStringLiteral("王芳"));

    query({"", "", "", "301"});
    // The name ends in .csv although the window offers .xlsx. The comparison below expects CSV
    // text, so the ending chosen decides the format.
    const QString path = out.filePath(QStringLiteral("住宿.csv"));
    QString offered;
    inDialog<QWidget>([&] { menuItem(window->LstStays, "exportList")->trigger(); },
                      [&](QWidget *dialog) { offered = saveAs(dialog, path); });
    EXPECT_EQ(QFileInfo(offered).fileName(),
              QStringLiteral("住宿记录-%1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));
    // What the tool's history gives for the same filter, in the order shown.
    const ToolRun history = runTool({QStringLiteral("history"), db.path(), QStringLiteral("--room"),
                                     QStringLiteral("301"), QStringLiteral("--csv")});
    ASSERT_EQ(history.exitCode, 0);
    // The text ends with a line break, and skipping empty parts keeps that from giving a blank
    // last line.
    QStringList lines = history.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString header = lines.takeFirst();
    // Has to run while the dates are still in ISO form, which sorts correctly as text; as
    // 2025/10/1 and 2025/9/1 the later date would come first. Field 7 is 入住日期, and 不详 is turned
    // into 0 to sort before any year. Splitting at commas works because no cell of these rows
    // contains one.
    std::sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return a.section(u',', 7, 7).replace(QStringLiteral("不详"), QStringLiteral("0")) <
               b.section(u',', 7, 7).replace(QStringLiteral("不详"), QStringLiteral("0"));
    });
    // The tool's CSV is for programs, with ISO dates; the list's, for a spreadsheet, as shown.
    static const QRegularExpression iso(QStringLiteral("\\b(\\d{4})-(\\d{2})-(\\d{2})\\b"));
    for (QString &line : lines) {
        QRegularExpressionMatch m;
        // Replaces one date per turn. The new form has slashes and no longer matches, so the loop
        // ends. toInt() drops the leading zero: 2025-11-01 becomes 2025/11/1.
        while ((m = iso.match(line)).hasMatch())
            line.replace(m.capturedStart(), m.capturedLength(),
                         QStringLiteral("%1/%2/%3")
                             .arg(m.captured(1))
                             .arg(m.captured(2).toInt())
                             .arg(m.captured(3).toInt()));
    }
    EXPECT_EQ(QString::fromUtf8(fileBytes(path)),
              QString::fromUtf8(
                  QByteArray("\xEF\xBB\xBF") +
                  (QStringList{header} + lines).join(QStringLiteral("\r\n")).toUtf8() + "\r\n"));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(StayWindow, PrintsTheFilterAndTheRowsListed)
{
    open();
    query({"", "", "", "301", "2025/9/1", "2026/1/31"});
    const QString path = out.filePath(QStringLiteral("住宿.pdf"));
    inDialog<QWidget>([&] { QTest::mouseClick(window->BtnPdf, Qt::LeftButton); },
                      [&](QWidget *dialog) { saveAs(dialog, path); });
    QProcess text;
    // Needs the pdftotext program on the machine; "-" sends the text to standard output. If it
    // cannot be started, waitForFinished() returns false and the ASSERT ends the test.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &expected :
         {QStringLiteral("住宿记录"),
          QStringLiteral("查询条件:房间 301;住宿时间 2025/9/1 至 2026/1/31"),
          QStringLiteral("李四"), QStringLiteral("王芳"), QStringLiteral("不详"),
          QStringLiteral("结果记录数:2"), QStringLiteral("第 1 页,共 1 页")})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n"
                                                << printed.toStdString();
    // 赵六 moved into 301 the day after the period ends, so his name would show that the whole
    // history of the room was printed and not the rows listed.
    EXPECT_FALSE(printed.contains(QStringLiteral("赵六")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("842")))
        << "A4 on its side";

    EXPECT_EQ(previewPages(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

namespace {

class MovesInTheReport : public FormTest
{
protected:
    MovesInTheReport() : FormTest(historySeed()) {}
};

} // namespace

TEST_F(MovesInTheReport, ThePeriodsMovesPerMonthAndPerTypeAndWhatABadPeriodSays)
{
    Forms::show<Form1>()->occupancy->trigger();
    settle();
    FrmOccupancy *report = Forms::find<FrmOccupancy>();
    ASSERT_NE(report, nullptr);
    // A year by months, this month last.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(report->TxtMovesTo->text(), today.toString(QStringLiteral("yyyy/M/d")));
    // Twelve months and the row of totals.
    EXPECT_EQ(report->LstMovesByMonth->model()->rowCount(), 12 + 1);
    EXPECT_EQ(report->TabMoves->count(), 2);

    report->TxtMovesFrom->setText(QStringLiteral("2024/1/1"));
    // The two boxes are given different notations on purpose of the check: a date with slashes and
    // one in ISO form are both accepted.
    report->TxtMovesTo->setText(QStringLiteral("2026-12-31"));
    QTest::mouseClick(report->BtnMoves, Qt::LeftButton);
    const QStringList months = listed(report->LstMovesByMonth);
    // 2024 to 2026 is 36 months, plus the totals. January 2024 is row 0, so row 1 is February 2024
    // and row 21, being 12 + 9, is October 2025.
    ASSERT_EQ(months.size(), 36 + 1);
    EXPECT_EQ(months.at(1), QStringLiteral("2024年2月|1|0|0"));
    EXPECT_EQ(months.at(21), QStringLiteral("2025年10月|0|1|0"));
    // Moved in within the period: 2024/2/1, 2025/11/1 and 2026/2/1. Moved out: 2024/6/30 and
    // 2025/10/1. 张三's stays were over in 2021 and do not count.
    EXPECT_EQ(months.last(), QStringLiteral("合计|3|2|0"));
    // A type without moves keeps its row, as 四人间 does, and 李四's move out counts under 旧类型, the
    // type his stay was recorded with.
    EXPECT_EQ(listed(report->LstMovesByType),
              (QStringList{"四人间|0|0|0", "六人间|1|1|0", "单人间|2|0|0", "旧类型|0|1|0",
                           "合计|3|2|0"}));
    EXPECT_FALSE(report->LblMovesMessage->isVisible());

    // The start stays at 2024/1/1 from the query before, which makes this end too early.
    report->TxtMovesTo->setText(QStringLiteral("2023/1/1"));
    QTest::keyClick(report->TxtMovesTo, Qt::Key_Return);
    EXPECT_TRUE(report->LblMovesMessage->isVisible());
    EXPECT_EQ(report->LblMovesMessage->text(),
              QStringLiteral("结束日期[2023/1/1]早于开始日期[2024/1/1]!"));
    // A refused period leaves no row at all, not even the totals, so no old figures stand beside
    // the message.
    EXPECT_EQ(report->LstMovesByMonth->model()->rowCount(), 0);
    report->TxtMovesTo->clear();
    QTest::mouseClick(report->BtnMoves, Qt::LeftButton);
    EXPECT_EQ(report->LblMovesMessage->text(),
              QStringLiteral("请填写统计期间的开始日期和结束日期!"));
    EXPECT_TRUE(boxes.texts().isEmpty());

    // A move elsewhere counts at once.
    report->TxtMovesTo->setText(today.toString(QStringLiteral("yyyy/M/d")));
    // From the first of this month to today, a period that takes in the deletion below.
    report->TxtMovesFrom->setText(QDate(today.year(), today.month(), 1).toString(Qt::ISODate));
    QTest::mouseClick(report->BtnMoves, Qt::LeftButton);
    ASSERT_TRUE(DBCtrl::DelStuInfo(5));
    settle();
    // BtnMoves is not pressed after the deletion: the report counts again by itself, and deleting
    // a student counts as moving out.
    EXPECT_EQ(listed(report->LstMovesByMonth).last(), QStringLiteral("合计|0|1|0"));
}

TEST_F(StayWindow, ALongListIsPrintedOnlyAfterTheUserSaysSo)
{
    // The recursive query counts from 1 to 2500 and adds one finished stay in room 102 for each
    // number. With the six seeded stays that makes the 2506 in the message. It runs before open(),
    // so the window lists them from the start.
    db.exec(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2500) insert "
        "into 住宿记录 (学号, 姓名, 性别, 房间编号, 入住日期, 迁出日期, 结束方式) select i, '往届' "
        "|| i, '男', 102, '2010-09-01', '2011-07-01', '迁出' from n"));
    open();
    // The answer has to be ready before the click, since the question comes up during it.
    boxes.answers = {MsgAnswer::Cancel};
    QTest::mouseClick(window->BtnPreview, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{"要打印的住宿记录有 2506 条,约 84 页,需要较长的时间。\r\n"
                                         "确定要打印吗?(可以先用查询条件缩小范围)"});
    EXPECT_EQ(openWindows(), QStringList{"FrmStays"}) << "no preview";
    boxes.clear();
    // Leaves the three stays of room 301, as the added ones are in 102; the same button now opens
    // the preview without asking.
    query({"", "", "", "301"});
    EXPECT_EQ(previewPages(), 1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "a short list prints at once";
}
