/*
 * Checks the occupancy report on the screen, in the PDF, in the print dialogs and in the
 * spreadsheet export against figures kept in the shared fixture. Tests normally come in through
 * the main menu with open(), then read the tables, the chart and the line about free beds;
 * savePdf() sends the same report to a file, which the poppler tools turn back into text, page
 * sizes and images. Derived fixtures change only the seed, to get many pages or rooms in
 * buildings. The temporary output directory belongs to the fixture, and the database can be
 * changed behind the window to see what a refresh does.
 */
#include "data/dormitory/RecordOperations.h"
#include "support/FormTest.h"
#include "support/OccupancyFixture.h"
#include "support/SpreadsheetReader.h"
#include "support/ToolRun.h"
#include "support/WithoutWriteOverride.h"

#include "common/ReportDocument.h"
#include "common/TextTableModel.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/FrmOccupancy.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

#include <sys/stat.h>

namespace {

// Brings the expected cells into the form listed() returns, one string for each row with bars
// between the columns, so that whole tables compare in one step.
QStringList joined(const QList<QStringList> &rows)
{
    QStringList result;
    for (const QStringList &row : rows)
        result.append(row.join(QLatin1Char('|')));
    return result;
}

// Standard output of one of poppler's tools run on a PDF.
QString poppler(const QString &tool, const QStringList &args)
{
    return outputOf(tool, args);
}

// Copies the bars of one set into a list, so that a failure prints all the values and not only the
// first that differs.
QList<qreal> values(const QBarSet *set)
{
    QList<qreal> result;
    for (int i = 0; i < set->count(); ++i)
        result.append(set->at(i));
    return result;
}

class Occupancy : public FormTest
{
protected:
    explicit Occupancy(const QStringList &seed = occupancySeed()) : FormTest(seed) {}

    FrmOccupancy *open()
    {
        Forms::show<Form1>()->occupancy->trigger();
        settle();
        window = Forms::find<FrmOccupancy>();
        return window;
    }
    // Presses the PDF button, checks the file name the dialog offers, which carries today's date,
    // and saves to the given path instead. The work on the dialog is a function of its own,
    // because the click is still being handled while the dialog is open.
    void savePdf(const QString &path)
    {
        inDialog<QWidget>([&] { QTest::mouseClick(window->BtnPdf, Qt::LeftButton); },
                          [&](QWidget *dialog) {
                              EXPECT_EQ(QFileInfo(saveAs(dialog, path)).fileName(),
                                        QStringLiteral("入住情况统计-%1.pdf")
                                            .arg(QDate::currentDate().toString(Qt::ISODate)));
                          });
    }

    FrmOccupancy *window = nullptr;
    // Takes the files a test saves and is removed with the fixture.
    QTemporaryDir out;
};

} // namespace

TEST_F(Occupancy, OpensFromTheMainMenuWithTheFiguresAndTheirChart)
{
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(openWindows(), QStringList{"FrmOccupancy"}) << "the main menu closed itself";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 入住情况统计"));
    // The label's caption has 5 characters and the date 10, so mid(15) is whatever follows the
    // date. That rest is taken from the label itself, which leaves the time of day unchecked.
    EXPECT_EQ(window->LblDate->text(), QStringLiteral("统计时间:") +
                                           QDate::currentDate().toString(Qt::ISODate) +
                                           window->LblDate->text().mid(15));
    EXPECT_EQ(listed(window->LstByType), joined(occupancyByType()));
    EXPECT_EQ(listed(window->LstBySex), joined(occupancyBySex()));
    EXPECT_EQ(listed(window->LstByTypeSex), joined(occupancyByTypeAndSex()));
    EXPECT_EQ(listed(window->LstIssues), joined(occupancyIssues()));
    EXPECT_EQ(window->LblIssueCount->text(), QStringLiteral("需要注意的记录数:5"));
    EXPECT_TRUE(
        window->LblExplanation->text().contains(QStringLiteral("入住率 = 已住人数 ÷ 床位数")));
    // Every table shows all its rows, and every column, without scrolling.
    for (QTreeView *list : {window->LstByType, window->LstBySex, window->LstByTypeSex}) {
        const QAbstractItemModel *model = list->model();
        // If the last row lies wholly inside the viewport, the rows above it do too.
        const QRect last = list->visualRect(model->index(model->rowCount() - 1, 0));
        EXPECT_TRUE(list->viewport()->rect().contains(last)) << list->objectName().toStdString();
        EXPECT_LE(list->header()->length(), list->viewport()->width())
            << list->objectName().toStdString();
    }
    // The last row holds the totals, and so is the one to look at for bold type.
    const QAbstractItemModel *types = window->LstByType->model();
    EXPECT_TRUE(types->index(types->rowCount() - 1, 0).data(Qt::FontRole).value<QFont>().bold())
        << "the total row in bold";
    EXPECT_EQ(types->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignRight,
              Qt::AlignRight)
        << "numbers to the right";

    const QChart *chart = window->ChartBeds->chart();
    ASSERT_EQ(chart->series().size(), 1);
    const auto *bars = qobject_cast<const QBarSeries *>(chart->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 3);
    EXPECT_EQ(bars->barSets().at(0)->label(), QStringLiteral("已住人数"));
    // One value for each category named below, in that order; the total row has no bar. The free
    // beds of the next set add up to 1 + 1 + 1 + 0 = 3.
    EXPECT_EQ(values(bars->barSets().at(0)), (QList<qreal>{9, 1, 0, 0}));
    EXPECT_EQ(bars->barSets().at(1)->label(), QStringLiteral("空床位数"));
    EXPECT_EQ(values(bars->barSets().at(1)), (QList<qreal>{1, 1, 1, 0}));
    EXPECT_EQ(bars->barSets().at(2)->label(), QStringLiteral("停用床位"));
    EXPECT_EQ(values(bars->barSets().at(2)), (QList<qreal>{4, 2, 0, 0}));
    // value(0) returns null when there is no horizontal axis, and the cast passes null on, so the
    // check below reports it without a crash.
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), (QStringList{"四人间", "双人间", "单人间", "八人间"}));
}

// A line chosen in a table, by a click or the keyboard, says which rooms hold its free beds.
TEST_F(Occupancy, ALineChosenInATableSaysWhichRoomsHoldItsFreeBeds)
{
    open();
    EXPECT_EQ(window->LblFreeRooms->text(),
              QStringLiteral("选中上面或下面的表中的一行,这里列出它的空床位在哪些房间。"));
    // The three forms the line takes: free beds with their rooms, none at all, and the totals. Row
    // 4 of the first table is the total, whose 3 beds are those of the single types together. In
    // the third table the name is made of type and sex.
    const struct
    {
        QTreeView *list;
        int row;
        QString said;
    } cases[] = {
        {window->LstByType, 0, "空床位所在的房间(四人间,共 1 张):102(1 张)"},
        {window->LstByType, 3, "空床位所在的房间(八人间):没有空床位。"},
        {window->LstByType, 4, "空床位所在的房间(合计,共 3 张):102(1 张)、201(1 张)、301(1 张)"},
        {window->LstBySex, 1, "空床位所在的房间(女,共 2 张):201(1 张)、301(1 张)"},
        {window->LstByTypeSex, 3, "空床位所在的房间(双人间 · 女,共 1 张):201(1 张)"},
        {window->LstByTypeSex, 1, "空床位所在的房间(四人间 · 女):没有空床位。"},
    };
    for (const auto &c : cases) {
        clickRow(c.list, c.row);
        EXPECT_EQ(window->LblFreeRooms->text(), c.said)
            << c.list->objectName().toStdString() << " " << c.row;
    }
    // The keyboard moves the line too.
    window->LstBySex->setFocus();
    // The last click in this table was on row 1, so the key moves to row 0, the men. No mouse is
    // involved, so the text must follow the current row and not the click.
    QTest::keyClick(window->LstBySex, Qt::Key_Up);
    EXPECT_EQ(window->LblFreeRooms->text(),
              QStringLiteral("空床位所在的房间(男,共 1 张):102(1 张)"));
    EXPECT_EQ(window->LblFreeRooms->accessibleName(), QString()) << "read as its text";
    // Fresh figures, and the line is chosen afresh.
    QTest::mouseClick(window->BtnRefresh, Qt::LeftButton);
    // Fresh figures drop the selection. Only the start of the opening hint is compared, which is
    // enough to tell it from a list of rooms.
    EXPECT_TRUE(window->LblFreeRooms->text().startsWith(QStringLiteral("选中")));
}

TEST_F(Occupancy, TheChartTakesWhatTheTablesLeaveAndCanBeHidden)
{
    open();
    // The test screen (800 x 600) has no room for the chart beside the whole tables.
    EXPECT_FALSE(window->ChkChart->isChecked());
    EXPECT_FALSE(window->ChartBeds->isVisible());
    QTest::mouseClick(window->ChkChart, Qt::LeftButton);
    settle();
    EXPECT_TRUE(window->ChartBeds->isVisible());
    // Once asked for, the chart must have a usable height even on this small screen.
    EXPECT_GE(window->ChartBeds->height(), 200);
    // Unloading the window in the ordinary way comes before everything is destroyed, so the choice
    // has to outlive the window object.
    Forms::unload(window);
    settle();
    // What the user chose holds the next time.
    Forms::destroyAll();
    open();
    EXPECT_TRUE(window->ChkChart->isChecked());
    EXPECT_TRUE(window->ChartBeds->isVisible());
    // The access key must work the other way as well and hide the chart that the remembered choice
    // has just shown.
    pressKey(window, Qt::Key_G, Qt::AltModifier);
    QTest::qWait(250); // an access key presses its button for a moment first
    EXPECT_FALSE(window->ChartBeds->isVisible());
}

TEST_F(Occupancy, EscapeGoesBackToTheMainMenuAndAltPPrints)
{
    open();
    // Set by the function that sees the dialog. It stays false if another kind of dialog comes up,
    // since the cast then gives null.
    bool printDialog = false;
    inDialog<QWidget>(
        [&] {
            pressKey(window, Qt::Key_P, Qt::AltModifier);
            QTest::qWait(250); // an access key presses its button for a moment first
        },
        [&](QWidget *dialog) { printDialog = qobject_cast<QPrintDialog *>(dialog) != nullptr; });
    EXPECT_TRUE(printDialog) << "Alt+P, as the button's caption says";
    // Reset, so that the second shortcut cannot pass on the result of the first.
    printDialog = false;
    inDialog<QWidget>(
        [&] { pressKey(window, Qt::Key_P, Qt::ControlModifier); },
        [&](QWidget *dialog) { printDialog = qobject_cast<QPrintDialog *>(dialog) != nullptr; });
    EXPECT_TRUE(printDialog) << "and Ctrl+P";
    // With the focus in a table, the key reaches the list first and must still close the window.
    window->LstIssues->setFocus();
    pressKey(window, Qt::Key_Escape);
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

TEST_F(Occupancy, AServerDatabaseShowsTheSameFigures)
{
    QString why;
    // Without a server to test against, the test is skipped with the reason and does not fail.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // The connection to the fixture's own file has to be closed first, or the window would go on
    // reading from it.
    DBCtrl::CloseConn();
    // The engine is set only while the second database is built and put back directly after it, so
    // that databases built later are of the usual kind again.
    TestDatabase::useEngine(TestEngine::Postgres);
    TestDatabase server(occupancySeed());
    TestDatabase::useEngine(TestEngine::Sqlite);
    window = Forms::show<FrmOccupancy>();
    EXPECT_EQ(listed(window->LstByType), joined(occupancyByType()));
    EXPECT_EQ(listed(window->LstBySex), joined(occupancyBySex()));
    EXPECT_EQ(listed(window->LstIssues), joined(occupancyIssues()));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    // The windows go while the server database still exists; it is a local object and is taken
    // down when this function ends.
    Forms::destroyAll();
}

TEST_F(Occupancy, AChangeMadeInAnotherWindowShowsAtOnce)
{
    window = Forms::show<FrmOccupancy>();
    const QStringList before = listed(window->LstByType);
    // As the room manager deletes a type while the report is open.
    ASSERT_TRUE(DBCtrl::DelRoomClass(1));
    const QStringList after = listed(window->LstByType);
    EXPECT_NE(after, before);
    Forms::unload<FrmOccupancy>();
    window = Forms::show<FrmOccupancy>();
    // The updated window and a freshly opened one must agree. An update that changed just part of
    // the figures would pass the check above but not this one.
    EXPECT_EQ(listed(window->LstByType), after) << "what a report opened now shows";
}

// Both the window's own close and the return button lead back to the menu, and neither counts as
// the end of the program, although no other window was open.
TEST_F(Occupancy, LeavingItBringsBackTheMainMenu)
{
    open();
    window->close();
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
    EXPECT_TRUE(ends.isEmpty());

    open();
    QTest::mouseClick(window->BtnReturn, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(Occupancy, RefreshShowsChangesAndAFailedQueryKeepsWhatWasShown)
{
    open();
    // Takes one of the five people out of room 101 and removes the student without a room, which
    // settles two of the five records needing attention.
    db.exec(QStringLiteral("delete from 学生信息 where 学号 in (1, 10)"));
    QTest::mouseClick(window->BtnRefresh, Qt::LeftButton);
    // Of 12 beds 8 are now taken, and 8 / 12 gives 66.7; before it was 9 / 12, the 75.0 that the
    // PDF test looks for. The one free bed stays as it was, because the student left a room that
    // held more people than beds.
    EXPECT_EQ(listed(window->LstByType).first(), QStringLiteral("四人间|4|3|2|12|4|8|1|66.7"));
    EXPECT_EQ(window->LblIssueCount->text(), QStringLiteral("需要注意的记录数:3"))
        << "101 holds four now, and the student without a room has gone";
    const QStringList shown = listed(window->LstByType);

    // A missing table makes the next query fail. The user must get one message, and the old
    // figures must stay instead of giving way to empty tables.
    db.exec(QStringLiteral("drop table 学生信息"));
    QTest::mouseClick(window->BtnRefresh, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{"查询数据库失败,请检查SQL语句是否正确!"});
    EXPECT_EQ(listed(window->LstByType), shown);
}

TEST_F(Occupancy, SavesAnA4PdfWithTitleDatePageNumbersFiguresAndTheChart)
{
    open();
    const QString path = out.filePath(QStringLiteral("统计.pdf"));
    savePdf(path);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    // A4 is about 595 by 842 points. The pattern allows for a fraction and for 841, since the size
    // is rounded on its way through the PDF.
    EXPECT_TRUE(info.contains(QRegularExpression(
        QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
        << info.toStdString();
    const QString text = poppler(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Samples from each part of the report, and the first and last page numbers. The name that
    // begins with an equals sign is printed as it is, unlike in the spreadsheet export.
    for (const QString &expected :
         {QStringLiteral("入住情况统计"), QDate::currentDate().toString(Qt::ISODate),
          QStringLiteral("第 1 页,共 3 页"), QStringLiteral("第 3 页,共 3 页"),
          QStringLiteral("按房间类型"), QStringLiteral("75.0"), QStringLiteral("58.8"),
          QStringLiteral("按性别"), QStringLiteral("40.0"), QStringLiteral("按房间类型和性别"),
          QStringLiteral("停用床位"), QStringLiteral("迁入迁出"), QStringLiteral("调换房间人数"),
          QStringLiteral("超员的房间"), QStringLiteral("=癸"), QStringLiteral("房间类型 9 不存在")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    const QStringList images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                   .split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(images.size(), 3) << "two heading lines and the chart, whole on one page";
    // The list has two heading lines and one for each image, so three lines mean a single image. A
    // chart cut by a page break would give more lines, or one of another height than 840 pixels.
    EXPECT_EQ(images.filter(QRegularExpression(QStringLiteral("^\\s*\\d+ .* 1800 +840 "))).size(),
              1)
        << images.join('\n').toStdString();
}

TEST_F(Occupancy, APdfIntoAReadOnlyFolderIsRefusedAndTheEarlierFileKept)
{
    open();
    const QString path = out.filePath(QStringLiteral("统计.pdf"));
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    // Saving over a file by way of a new one needs write permission on the folder, which this
    // takes away. The mode is restored after the block, as the fixture could not remove the
    // folder's contents without it.
    ASSERT_EQ(::chmod(QFile::encodeName(out.path()).constData(), 0555), 0);
    {
        // Permission bits do not hold back a process running as root. The override is given up for
        // this block only, so that the refusal also occurs there.
        WithoutWriteOverride asAUser;
        savePdf(path);
    }
    ::chmod(QFile::encodeName(out.path()).constData(), 0755);
    EXPECT_EQ(
        boxes.texts(),
        QStringList{
            QStringLiteral("无法保存文件 %1:没有写入这个位置的权限。\r\n原有的同名文件没有改动。")
                .arg(path)});
    // The old content must be whole: a save that first emptied the file and then failed would show
    // here.
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
}

TEST_F(Occupancy, PreviewAndPrintOpenTheirDialogs)
{
    open();
    int pages = 0;
    inDialog<QWidget>([&] { QTest::mouseClick(window->BtnPreview, Qt::LeftButton); },
                      [&](QWidget *dialog) {
                          auto *preview = dialog->findChild<QPrintPreviewWidget *>();
                          // In a function of its own this ASSERT ends only that function. The page
                          // count then stays 0, and the check after the dialog fails too.
                          ASSERT_NE(preview, nullptr);
                          // Builds the pages now, as they would otherwise not be ready to be
                          // counted.
                          preview->updatePreview();
                          pages = preview->pageCount();
                      });
    EXPECT_EQ(pages, 3) << "the figures, the chart, the moves and what needs attention";
    bool printDialog = false;
    inDialog<QWidget>(
        [&] { QTest::mouseClick(window->BtnPrint, Qt::LeftButton); },
        [&](QWidget *dialog) { printDialog = qobject_cast<QPrintDialog *>(dialog) != nullptr; });
    EXPECT_TRUE(printDialog);
    EXPECT_TRUE(boxes.texts().isEmpty()) << "closing the print dialog prints nothing";
}

TEST_F(Occupancy, EachTableExportsAsShown)
{
    open();
    QAction *action = nullptr;
    // The export action is found by its object name among those of this one table, so the test
    // does not depend on its caption or its place in the menu.
    for (QAction *a : window->LstIssues->actions())
        action = a->objectName() == QLatin1String("exportList") ? a : action;
    ASSERT_NE(action, nullptr);
    const QString path = out.filePath(QStringLiteral("注意.csv"));
    QString offered;
    inDialog<QWidget>([&] { action->trigger(); },
                      [&](QWidget *dialog) { offered = saveAs(dialog, path); });
    EXPECT_TRUE(QFileInfo(offered).fileName().startsWith(QStringLiteral("入住情况-需要注意-")));
    QList<QStringList> expected = occupancyIssues();
    // A cell that begins with an equals sign would be taken for a formula by a spreadsheet
    // program, so the export puts an apostrophe before it. This is done before the header is added
    // below, which moves the rows on by one.
    expected[3][3] = QStringLiteral("'=癸");
    expected.prepend({"问题", "房间编号", "学号", "姓名", "说明"});
    EXPECT_EQ(readSpreadsheet(path).cells, expected);
}

namespace {

// Enough students whose room does not exist to fill several pages.
QStringList longSeed()
{
    QStringList seed = occupancySeed();
    // Counts from 100 to 400, both included, which makes 301 students. Their rooms are 5100 to
    // 5400, which do not exist, so each adds a line to the records needing attention.
    seed.append(QStringLiteral(
        "with recursive n(i) as (select 100 union all select i + 1 from n where i < 400) "
        "insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 日期) select i, '学生' || i, "
        "'男', 5000 + i, 18, '2024/9/1' from n"));
    return seed;
}

class LongOccupancy : public Occupancy
{
protected:
    LongOccupancy() : Occupancy(longSeed()) {}
};

} // namespace

TEST_F(LongOccupancy, EveryPageHasTheTitleTheDateAndItsNumber)
{
    open();
    const QString path = out.filePath(QStringLiteral("统计.pdf"));
    savePdf(path);
    const QString info = poppler(QStringLiteral("pdfinfo"), {path});
    // If the count is not found, the capture is empty and becomes 0, which the next check refuses.
    const int pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    ASSERT_GE(pages, 3) << info.toStdString();
    // One past the last page means not found yet, so the header check in the loop stays off until
    // the heading has turned up.
    int issuesFrom = pages + 1; // the page where what needs attention begins
    for (int page = 1; page <= pages; ++page) {
        // The same number as first and last page gives the text of that page alone.
        const QString text =
            poppler(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                     QString::number(page), path, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("入住情况统计"))) << page;
        EXPECT_TRUE(text.contains(QDate::currentDate().toString(Qt::ISODate))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("第 %1 页,共 %2 页").arg(page).arg(pages)))
            << page;
        // Tested before the heading is looked for, so the page with the heading is exempt and the
        // check starts on the one after it. With the heading on page 3 of 9, pages 4 to 9 must
        // repeat the column title.
        if (page > issuesFrom)
            EXPECT_TRUE(text.contains(QStringLiteral("说明"))) << "the table's header repeats";
        if (text.contains(QStringLiteral("需要注意")))
            issuesFrom = qMin(issuesFrom, page);
    }
    // What needs attention (300 students in rooms that are not there) is printed, and runs on
    // to a page after its heading, where its header must repeat.
    EXPECT_LE(issuesFrom, pages) << "no page says what needs attention";
    EXPECT_LT(issuesFrom, pages) << "what needs attention fits its first page: nothing repeats";
}

namespace {

class OccupancyInBuildings : public Occupancy
{
protected:
    OccupancyInBuildings() : Occupancy(buildingsSeed()) {}
};

} // namespace

TEST_F(OccupancyInBuildings, EachBuildingHasItsTotalsAndFreeBedsByTypeAndSexAndTheyPrint)
{
    open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->FrameBuildings->isVisible());
    EXPECT_EQ(window->TabBuildings->tabText(0), QStringLiteral("各楼栋合计"));
    EXPECT_EQ(window->TabBuildings->tabText(1), QStringLiteral("按楼栋、房间类型和性别"));
    const QStringList byBuilding = listed(window->LstByBuilding);
    // Three buildings, the rooms of no building, and the total. The building without any student
    // has its row as well.
    EXPECT_EQ(byBuilding.size(), 5);
    // Of 14 beds none is out of use, 2 are taken and 12 are free; 2 / 14 gives 14.3. value()
    // returns an empty string for a missing row, so a short table fails the comparison and does
    // not crash.
    EXPECT_EQ(byBuilding.value(0), QStringLiteral("1号楼|3|3|14|0|2|12|14.3"));
    // Sections 0 to 6 leave out the last column, the rate.
    EXPECT_EQ(byBuilding.value(2).section(QLatin1Char('|'), 0, 6),
              QStringLiteral("学苑楼|1|1|4|0|0|4"));
    EXPECT_EQ(byBuilding.value(3).section(QLatin1Char('|'), 0, 0), QStringLiteral("未分楼栋"));
    EXPECT_EQ(byBuilding.value(4).section(QLatin1Char('|'), 0, 0), QStringLiteral("合计"));
    EXPECT_TRUE(listed(window->LstByBuildingTypeSex).join(u'\n').contains(QStringLiteral("2号楼")));

    const QString path = out.filePath(QStringLiteral("入住.pdf"));
    savePdf(path);
    const QString printed = poppler(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // Names a heading of each table and the building that has no students, so that the print is
    // known to take in both tables and the empty building.
    for (const QString &heading :
         {QStringLiteral("各楼栋合计"), QStringLiteral("按楼栋、房间类型和性别"),
          QStringLiteral("学苑楼")})
        EXPECT_TRUE(printed.contains(heading)) << heading.toStdString();
}

TEST_F(Occupancy, AnOfficeWithoutBuildingsSeesNoBuildingTables)
{
    open();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->FrameBuildings->isVisible());
    QTextDocument printed;
    // Builds the printed report in memory, so its text can be searched without saving a PDF. The
    // tables must be missing from the print as well as from the window.
    window->printout().build(&printed, 1000);
    EXPECT_FALSE(printed.toPlainText().contains(QStringLiteral("各楼栋合计")));
}
