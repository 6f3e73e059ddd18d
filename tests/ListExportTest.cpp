/*
 * Drives the list windows' export action end to end: a test seeds a database, opens a window,
 * triggers the action, answers the save dialog with a path in a temporary directory and reads the
 * file back. What comes back is compared with the cells the view's model holds, changed by the
 * helpers to what the file type should contain. The helpers build that expectation from the model
 * and not through the export code, so the two sides stay independent. The last test works on a
 * bare view, with neither window nor database.
 */
#include "support/FormTest.h"
#include "support/SpreadsheetReader.h"
#include "support/ToolRun.h"
#include "support/WithoutWriteOverride.h"

#include "common/ListExport.h"
#include "common/ReportView.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmRoom.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

namespace {

// The usual rooms, and in room 102 one student for each hostile text.
QStringList hostileSeed()
{
    QStringList seed = standardSeed();
    // Numbering from 10 keeps these students apart from the usual ones; the twelve texts take 10
    // to 21, which is where the 21 in the sorting test comes from.
    int number = 10;
    for (const QString &name : hostileTexts()) {
        QString quoted = name;
        // A quote is doubled so that it stays inside the SQL literal: a'b is sent as a''b and
        // stored as a'b.
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        // The text is filled in last and serves as both name and class, so two columns are tested
        // by one row. Filled in earlier, a percent sign and digit inside it could be taken for a
        // marker by the next arg().
        seed.append(QStringLiteral("insert into 学生信息 (学号, 姓名, 性别, 房间编号, 年龄, 班级, "
                                   "日期) values (%1, '%2', '男', 102, 20, '%2', '2024/9/5')")
                        .arg(number++)
                        .arg(quoted));
    }
    return seed;
}

// Cells are compared as the hex of their UTF-8 bytes, so a failure shows differences in control or
// invisible characters that look the same when printed. The readable text is added to the message.
void expectSameCells(const QList<QStringList> &read, const QList<QStringList> &expected)
{
    // The size checks must be fatal, as the loops index expected by the bounds of read. They leave
    // this helper but not the calling test.
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype r = 0; r < read.size(); ++r) {
        ASSERT_EQ(read.at(r).size(), expected.at(r).size()) << "row " << r;
        for (qsizetype c = 0; c < read.at(r).size(); ++c)
            EXPECT_EQ(read.at(r).at(c).toUtf8().toHex().toStdString(),
                      expected.at(r).at(c).toUtf8().toHex().toStdString())
                << "row " << r << " column " << c << ": " << read.at(r).at(c).toStdString();
    }
}

// What the list shows: its columns that are not hidden.
QList<QStringList> shownCells(const QAbstractItemView *view)
{
    // The header row comes first, then the model's rows in model order. Columns keep their logical
    // order, so this suits lists whose sections have not been moved, and hidden rows are not left
    // out.
    QList<QStringList> cells;
    QList<int> columns;
    const auto *tree = qobject_cast<const QTreeView *>(view);
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        // A view that is not a tree has no hidden columns to ask about, so its columns all count
        // as shown.
        if (!tree || !tree->isColumnHidden(c))
            columns.append(c);
    }
    QStringList headers;
    for (const int c : std::as_const(columns))
        headers.append(view->model()->headerData(c, Qt::Horizontal).toString());
    cells.append(headers);
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (const int c : std::as_const(columns))
            row.append(model->index(r, c).data().toString());
        cells.append(row);
    }
    return cells;
}

QList<QStringList> asOpenpyxlReadsIt(QList<QStringList> cells)
{
    // The cells are a copy taken by value, so they can be changed in place while the caller's list
    // stays as it was.
    for (QStringList &row : cells) {
        for (QString &cell : row)
            cell = asOpenpyxlReadsIt(cell);
    }
    return cells;
}

// Gives the cells as a .csv should hold them: a text that begins like a formula gets an apostrophe
// in front, so =1+1 is expected as '=1+1.
QList<QStringList> csvGuarded(QList<QStringList> cells, const QList<int> &textColumns)
{
    // Row 0 holds the headers, which carry no guard, so the work starts at row 1.
    for (qsizetype r = 1; r < cells.size(); ++r) {
        for (const int c : textColumns) {
            QString &cell = cells[r][c];
            // The empty check has to come first, because at(0) on an empty string is out of range.
            if (!cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.at(0)))
                cell.prepend(QLatin1Char('\''));
        }
    }
    return cells;
}

// Gives each test its own database with the hostile students, and the steps shared by the exports.
class ListExports : public FormTest
{
protected:
    ListExports() : FormTest(hostileSeed()) {}

    QAction *exportAction(QAbstractItemView *view)
    {
        // The action is found by its object name, so the test does not depend on the menu's
        // wording or order. A null result has already been recorded as a failure, and exportTo
        // then gives up with an empty name.
        for (QAction *action : view->actions()) {
            if (action->objectName() == QLatin1String("exportList"))
                return action;
        }
        ADD_FAILURE() << "no export in the list's context menu";
        return nullptr;
    }
    // Exports through the list's context menu and the save dialog; returns the name offered.
    QString exportTo(QAbstractItemView *view, const QString &path)
    {
        QString offered;
        QAction *action = exportAction(view);
        if (!action)
            return offered;
        // Under this policy Qt builds the context menu from the widget's own actions. Triggering
        // the action directly therefore stands for choosing it in the menu.
        EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        // The first function opens the dialog and the second one answers it; the name offered is
        // carried out through the captured variable.
        inDialog<QWidget>([&] { action->trigger(); },
                          [&](QWidget *dialog) { offered = saveAs(dialog, path); });
        return offered;
    }
    FrmMain *openStudents()
    {
        // The window is opened by way of the main form's action, as a user would, and settle()
        // comes before the search for it. Callers that need to stop when no window is found check
        // the pointer.
        Forms::show<Form1>()->student->trigger();
        settle();
        return Forms::find<FrmMain>();
    }

    // GoogleTest makes a new fixture for each test, so file names cannot clash between tests, and
    // the directory goes away with the fixture.
    QTemporaryDir out;
};

} // namespace

// Checks the filter, the offered name, the cells, the cell types and the layout of an .xlsx made
// from the student list.
TEST_F(ListExports, TheStudentListAsShownWithItsFilterGoesToXlsx)
{
    FrmMain *window = openStudents();
    ASSERT_NE(window, nullptr);
    window->OptClass->click();
    choose(window->CbxList, QStringLiteral("四人间"));
    settle();
    // Rooms 101 and 102 are both of the chosen type: two usual students live in 101, and the
    // hostile ones are in 102.
    ASSERT_EQ(listed(window->LstStuInfo).size(), 2 + hostileTexts().size());

    const QString path = out.filePath(QStringLiteral("名单.xlsx"));
    const QString offered = exportTo(window->LstStuInfo, path);
    EXPECT_EQ(QFileInfo(offered).fileName(),
              QStringLiteral("学生名单-%1.xlsx").arg(QDate::currentDate().toString(Qt::ISODate)));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(' ').toStdString();
    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    expectSameCells(sheet.cells, asOpenpyxlReadsIt(shownCells(window->LstStuInfo)));
    EXPECT_EQ(sheet.cells.first(),
              (QStringList{"学号", "姓名", "房间", "性别", "班级", "电话", "入住时间"}));
    // Types are openpyxl's codes, and row 0 is skipped because it holds headings. The names must
    // be strings even when they begin with an equals sign, or a spreadsheet program would evaluate
    // them as formulas.
    for (qsizetype r = 1; r < sheet.types.size(); ++r) {
        EXPECT_EQ(sheet.types.at(r).at(0), QStringLiteral("n")) << "学号 as a number";
        EXPECT_EQ(sheet.types.at(r).at(1), QStringLiteral("s")) << "every name as a string";
        EXPECT_EQ(sheet.types.at(r).at(6), QStringLiteral("d")) << "入住时间 as a date";
    }
    // One entry for each of the seven headings.
    EXPECT_EQ(sheet.headerBold, QList<bool>(7, true));
    // Freezing at A2 keeps what lies above row 2, that is the heading row, in sight while
    // scrolling.
    EXPECT_EQ(sheet.freezePanes, QStringLiteral("A2"));
}

TEST_F(ListExports, TheQueryWindowsListGoesToCsvWithTheGuards)
{
    Forms::show<Form1>()->cleaneroutput->trigger();
    settle();
    FrmMain1 *window = Forms::find<FrmMain1>();
    ASSERT_NE(window, nullptr);
    // Room 102 is the one with the hostile students, so the guards have something to act on.
    choose(window->CbxList, QStringLiteral("102"));
    settle();
    const QString path = out.filePath(QStringLiteral("名单.csv"));
    exportTo(window->LstStuInfo, path);
    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    // The columns listed hold text. Columns 0 and 2, the student and room numbers, are left out
    // and so expected without a guard.
    expectSameCells(sheet.cells, csvGuarded(shownCells(window->LstStuInfo), {1, 3, 4, 5, 6}));
    // These three bytes are the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding of a .csv; without it Chinese text may be read in a local code page.
    EXPECT_TRUE(fileBytes(path).startsWith("\xEF\xBB\xBF"));
}

TEST_F(ListExports, ASortedListGoesOutInItsShownOrder)
{
    FrmMain *window = openStudents();
    window->LstStuInfo->header()->setSortIndicator(0, Qt::DescendingOrder);
    settle();
    // Taken before the export, so the file is held to the order on screen at the time of asking.
    const QList<QStringList> shown = shownCells(window->LstStuInfo);
    // This also proves that the sort is numeric: compared as text, 3 would come before 21 in
    // descending order.
    ASSERT_EQ(shown.at(1).at(0), QStringLiteral("21")) << "sorted by 学号, highest first";
    const QString path = out.filePath(QStringLiteral("排序.csv"));
    exportTo(window->LstStuInfo, path);
    expectSameCells(readSpreadsheet(path).cells, csvGuarded(shown, {1, 3, 4, 5, 6}));
}

TEST_F(ListExports, TheRoomListOfOneTypeGoesOutAsShown)
{
    FrmRoom *window = Forms::show<FrmRoom>();
    choose(window->CbxRoomClass, QStringLiteral("四人间"));
    settle();
    const QString path = out.filePath(QStringLiteral("房间.xlsx"));
    const QString offered = exportTo(window->LstRoom, path);
    EXPECT_TRUE(QFileInfo(offered).fileName().startsWith(QStringLiteral("房间名单-")));
    const ReadSheet sheet = readSpreadsheet(path);
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    // The expected rows are written out here and not taken from shownCells, so a mistake in
    // reading the view cannot hide on both sides.
    EXPECT_EQ(sheet.cells,
              (QList<QStringList>{{"房间编号", "房间类型", "使用性别", "是否可用", "限住人数"},
                                  {"101", "四人间", "男", "True", "4"},
                                  {"102", "四人间", "男", "True", "4"}}));
    EXPECT_EQ(sheet.title, QStringLiteral("房间名单"));
}

// A .csv is for programs: the save dialog says, under its file types, what a spreadsheet
// program makes of one; a dialog that offers no .csv says nothing of it.
TEST_F(ListExports, TheSaveDialogSaysUnderTheFileTypesWhatOnlyAnXlsxKeeps)
{
    FrmMain *window = openStudents();
    // Each case opens a save dialog in its own way and says whether the note about .csv belongs in
    // it.
    const struct
    {
        const char *label;
        std::function<void()> open;
        bool noted;
    } cases[] = {
        {"a list's export", [&] { exportAction(window->LstStuInfo)->trigger(); }, true},
        {"the report saved as PDF",
         [&] { QTest::mouseClick(Forms::show<FrmOccupancy>()->BtnPdf, Qt::LeftButton); }, false},
    };
    for (const auto &c : cases) {
        QString note;
        bool below = false, whole = false;
        bool found = false;
        inDialog<QWidget>(c.open, [&](QWidget *dialog) {
            auto *label = dialog->findChild<QLabel *>(QStringLiteral("kindNote"));
            found = label && label->isVisible();
            // The dialog must be closed on this path too, or it would stay open and the case would
            // not end.
            if (!found) {
                dialog->close();
                return;
            }
            note = label->text();
            const auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            // Both positions are mapped to the dialog, as the widgets may have different parents.
            // The bottom of the type box must lie at or above the top of the note.
            below = types && types->mapTo(dialog, types->rect().bottomLeft()).y() <=
                                 label->mapTo(dialog, QPoint(0, 0)).y();
            // The note is whole when its rectangle lies inside the dialog and its height is enough
            // for the wrapped text at its present width; a label can be inside the dialog and
            // still cut off its last line.
            whole =
                dialog->rect().contains(QRect(label->mapTo(dialog, QPoint(0, 0)), label->size())) &&
                label->height() >= label->heightForWidth(label->width());
            dialog->close();
        });
        EXPECT_EQ(found, c.noted) << c.label;
        if (!c.noted)
            continue;
        for (const QString &said :
             {QStringLiteral(".csv 是给其他程序读取的"), QStringLiteral("开头的 0 会丢掉"),
              QStringLiteral("学籍号、电话"), QStringLiteral("请保存为 .xlsx")})
            EXPECT_TRUE(note.contains(said)) << said.toStdString() << " in " << note.toStdString();
        EXPECT_TRUE(below) << "under the file types";
        EXPECT_TRUE(whole) << "the whole note in sight";
    }
}

TEST_F(ListExports, CtrlEOpensTheSaveDialog)
{
    FrmMain *window = openStudents();
    // Qt delivers a shortcut according to the active window and the focus, so both are set before
    // the key is pressed.
    QApplication::setActiveWindow(window);
    window->LstStuInfo->setFocus();
    const QString path = out.filePath(QStringLiteral("快捷键.csv"));
    inDialog<QWidget>([&] { QTest::keyClick(window->LstStuInfo, Qt::Key_E, Qt::ControlModifier); },
                      [&](QWidget *dialog) { saveAs(dialog, path); });
    // The one extra row is the header.
    EXPECT_EQ(readSpreadsheet(path).cells.size(), listed(window->LstStuInfo).size() + 1);
}

TEST_F(ListExports, ReplacingAFileAsksFirstAndAFailureKeepsTheEarlierOne)
{
    FrmMain *window = openStudents();
    const QString path = out.filePath(QStringLiteral("名单.csv"));
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    exportTo(window->LstStuInfo, path); // says yes to replacing it
    EXPECT_EQ(readSpreadsheet(path).cells.size(), listed(window->LstStuInfo).size() + 1);

    // The first export has replaced the content, so the earlier file is put back before the
    // failing attempt.
    ASSERT_TRUE(writeFileBytes(path, "earlier"));
    // Write permission is taken from the directory, not from the file: nothing can be created or
    // renamed there, though the file itself could still be overwritten. The permission is given
    // back afterwards so that the temporary directory can be emptied.
    ASSERT_EQ(::chmod(QFile::encodeName(out.path()).constData(), 0555), 0);
    {
        // Root is not held back by permission bits, so this object covers the export, and its
        // block ends before the permissions are restored.
        WithoutWriteOverride asAUser;
        exportTo(window->LstStuInfo, path);
    }
    ::chmod(QFile::encodeName(out.path()).constData(), 0755);
    // A single box also shows that the first, successful export raised none.
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes.at(0).text,
              QStringLiteral("无法保存文件 %1:没有写入这个位置的权限。\r\n原有的同名文件没有改动。")
                  .arg(path));
    EXPECT_EQ(fileBytes(path), QByteArray("earlier"));
    // Hidden files are listed as well, so a temporary file left behind by the failed save would be
    // noticed.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"名单.csv"});
}

// Whatever a list does to its rows (sorting, hiding), the export takes them as shown.
TEST(ListExport, ReadsTheRowsThroughTheViewsOwnModel)
{
    // Sorting, a moved column, a hidden column and a hidden row are combined on purpose, since
    // each of them makes the view differ from the source model.
    QStandardItemModel rows(0, 3);
    rows.setHorizontalHeaderLabels({"学号", "姓名", "房间"});
    for (const QStringList &row :
         QList<QStringList>{{"1", "张三", "101"}, {"3", "王芳", "201"}, {"2", "李四", "101"}}) {
        QList<QStandardItem *> items;
        for (const QString &cell : row)
            items.append(new QStandardItem(cell));
        rows.appendRow(items);
    }
    // Neither the proxy nor the view owns its model. Declared in this order, they are destroyed
    // view first and source rows last.
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&rows);
    sorted.sort(0, Qt::DescendingOrder);
    QTreeView view;
    view.setModel(&sorted);
    // The third column is moved to the front, so the visual order becomes 房间, 学号, 姓名; hiding
    // logical column 1 then takes 姓名 away.
    view.header()->moveSection(2, 0);
    view.setColumnHidden(1, true);
    // Row 1 is counted in the sorted model. The order there is 3, 2, 1, so student 2 is hidden,
    // and 3 and 1 remain in that order.
    view.setRowHidden(1, QModelIndex(), true);
    const TextTable table = ListExport::shownRows(&view);
    EXPECT_EQ(table.headers, (QStringList{"房间", "学号"}));
    EXPECT_EQ(table.rows, (QList<QStringList>{{"201", "3"}, {"101", "1"}}));
}
