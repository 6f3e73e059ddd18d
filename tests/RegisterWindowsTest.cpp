// The windows of the building's registers: opened from the main menu and from the student list
// and the room manager; entering, moving and closing entries through their dialogs; what bad
// input says (and that it writes nothing); a visitor's number masked in every list, export and
// printout; an inspection round entered with the keyboard alone; the counts of late returns.

#include "support/FormTest.h"

#include "common/FindDialog.h"
#include "common/ListExport.h"
#include "common/ReportDocument.h"
#include "common/ReportView.h"
#include "data/base/Clock.h"
#include "data/base/Money.h"
#include "data/base/Session.h"
#include "data/dormitory/Buildings.h"
#include "data/dormitory/RecordOperations.h"
#include "data/dormitory/RegisterOperations.h"
#include "data/dormitory/RegisterSettings.h"
#include "forms/Form1.h"
#include "forms/FrmInspection.h"
#include "forms/FrmInspections.h"
#include "forms/FrmLateReturn.h"
#include "forms/FrmLateReturns.h"
#include "forms/FrmMain.h"
#include "forms/FrmOccupancy.h"
#include "forms/FrmOfficeSettings.h"
#include "forms/FrmRepair.h"
#include "forms/FrmRepairs.h"
#include "forms/FrmRoom.h"
#include "forms/FrmVisit.h"
#include "forms/FrmVisits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>
#include <QTreeWidget>

#include <tuple>

namespace {

// Students and rooms come from the test data, but this number is written out here because the
// tests look for it as text. It has 18 characters.
const QString wholeNumber = QStringLiteral("330102199001011234");
// The mask keeps the first four and the last four characters and puts a star for each of the ten
// between, so the length stays 18. The tests compare with this exact text.
const QString maskedNumber = QStringLiteral("3301**********1234");

// The tests' evening: 2026-12-22 at the hour.
QDateTime at(int day, int hour, int minute = 0)
{
    // Month and year are fixed, so a call gives just the day and the time: at(21, 8, 30) is 21
    // December 2026, 08:30. Without minutes it is the full hour.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute));
}

// Finds a context menu entry by its object name, so a reworded caption does not break the tests.
// It looks at the actions attached to the view itself. A name that is not there is recorded as a
// test failure before nullptr is returned.
QAction *menuItem(QAbstractItemView *view, const char *name)
{
    for (QAction *action : view->actions()) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    ADD_FAILURE() << "no " << name << " in the list's context menu";
    return nullptr;
}

// Builds the report into a text document and gives back its plain text. Fonts, tables and layout
// are lost, so the tests can ask whether a text is printed, but not where or how it looks.
QString printed(const ReportDocument &document)
{
    QTextDocument text;
    document.build(&text, 1000);
    return text.toPlainText();
}

// The fixture shared by these tests. Google Test makes a new one for each test, so the clock
// setting and the export folder start afresh every time.
class RegisterWindows : public FormTest
{
protected:
    // Each test runs at 21:00 on 22 December 2026: an hour before that day's closing at 22:00, but
    // well past the closing of the 21st. What counts as today, as the future and as a visitor
    // overstaying all rests on this moment, so moving it changes many expected results.
    RegisterWindows() : evening(at(22, 21)) {}

    // Triggers the given action of the main menu, as a user would, and returns the window of type
    // W that came up. The action is passed as a pointer to member, so one function serves all
    // registers. ASSERT_NE cannot be used here because it returns without a value; a caller gets
    // nullptr after the recorded failure.
    template <class W> W *openFromMenu(QAction *Form1::*item)
    {
        (Forms::show<Form1>()->*item)->trigger();
        settle();
        W *window = Forms::find<W>();
        EXPECT_NE(window, nullptr);
        return window;
    }
    qint64 count(const QString &table) const
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }

    // Holds the clock setting as a member, so it lasts through the whole test body and not just
    // through the constructor.
    const Clock::SetFor evening;
    // Exported files go here. Qt deletes the folder with its contents when the fixture is
    // destroyed, so no test finds the file of another.
    QTemporaryDir out;
};

} // namespace

TEST_F(RegisterWindows, TheMenuOpensEachRegisterAndClosingItGoesBackToTheMenu)
{
    // One row for each register: the menu action, the object name of the window it must open, and
    // the title that window must carry. A new register needs one more row and no new code.
    const struct
    {
        QAction *Form1::*item;
        const char *window;
        QString title;
    } registers[] = {
        {&Form1::repairs, "FrmRepairs", QStringLiteral("Tarnwick - 报修")},
        {&Form1::inspections, "FrmInspections", QStringLiteral("Tarnwick - 卫生检查")},
        {&Form1::visits, "FrmVisits", QStringLiteral("Tarnwick - 访客登记")},
        {&Form1::lateReturns, "FrmLateReturns", QStringLiteral("Tarnwick - 晚归登记")},
    };
    for (const auto &r : registers) {
        // Names the register in a failure message, since all rows run through the same lines.
        SCOPED_TRACE(r.window);
        (Forms::show<Form1>()->*r.item)->trigger();
        settle();
        // Compares the whole list of open windows, so the main menu must have gone out of sight
        // and nothing else may have opened beside the register.
        EXPECT_EQ(openWindows(), QStringList{QString::fromLatin1(r.window)});
        QWidget *window = QApplication::activeModalWidget();
        // The window is looked up by object name among all top-level widgets. Qt lists hidden ones
        // there too, so visibility is checked as well. A match replaces the modal widget taken as
        // the starting value.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == QLatin1String(r.window))
                window = w;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), r.title);
        window->close();
        settle();
        // Closing the register must bring back the menu, which the next row of the table triggers
        // again.
        EXPECT_EQ(openWindows(), QStringList{QStringLiteral("Form1")});
    }
}

TEST_F(RegisterWindows, ARepairIsEnteredMovedOnAndFinishedOpenOnesFirstOldestFirst)
{
    // Entries are numbered in the order they are added: this one becomes 1, the next one 2, and
    // the one entered through the dialog 3. The calls and expected lists below use these numbers.
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(102), std::nullopt, QStringLiteral("门窗"), QString(),
                                   QStringLiteral("李四"), std::nullopt, at(20, 9)}));
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(201), std::nullopt, QStringLiteral("网络"), QString(),
                                   QStringLiteral("王芳"), std::nullopt, at(21, 9)}));
    ASSERT_TRUE(DBCtrl::MoveRepair(2, Repairs::State::Cancelled));
    FrmRepairs *window = openFromMenu<FrmRepairs>(&Form1::repairs);
    ASSERT_NE(window, nullptr);
    // The first function opens the dialog, the second works in it while it is open. The same
    // pattern is used for every dialog in these tests.
    inDialog<FrmRepair>([&] { window->BtnAdd->click(); },
                        [&](FrmRepair *dialog) {
                            // The kinds come in the order of the office's settings, which the
                            // settings test below reads as one line of text.
                            EXPECT_EQ(entries(dialog->CbxKind),
                                      (QStringList{"水电", "门窗", "家具", "网络", "其他"}));
                            dialog->TxtRoomNo->setText(QStringLiteral("101"));
                            dialog->TxtBed->setText(QStringLiteral("2"));
                            choose(dialog->CbxKind, QStringLiteral("水电"));
                            dialog->TxtDescription->setText(QStringLiteral("水龙头漏水"));
                            dialog->TxtReporter->setText(QStringLiteral("张三"));
                            dialog->DtpReported->setDateTime(at(21, 8, 30));
                            dialog->BtnOK->click();
                        });
    // No message box may have come up on the way. If one did, its text is printed with the
    // failure, which tells at once what the program objected to.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // Open first, the oldest first; the cancelled one after them.
    EXPECT_EQ(listed(window->LstEntries),
              (QStringList{"1|102|门窗||李四|2026/12/20 09:00|待处理",
                           "3|101|水电|水龙头漏水|张三|2026/12/21 08:30|待处理",
                           "2|201|网络||王芳|2026/12/21 09:00|已取消"}));
    // Rows count from 0, so row 1 is entry 3, the leaking tap in room 101.
    clickRow(window->LstEntries, 1);
    window->BtnStart->click();
    settle();
    // In hand comes first among the open ones, and stays selected.
    EXPECT_EQ(cells(window->LstEntries, 7), (QStringList{"待处理", "处理中", "已取消"}));
    // Starting the work rewrites the entry and refreshes the list. The selection must still be on
    // entry 3, because the finish button below acts on the selected one.
    EXPECT_EQ(window->selectedId(), 3);
    inDialog<FrmRepair>([&] { window->BtnFinish->click(); },
                        [&](FrmRepair *dialog) {
                            // While a request is being finished its room is fixed; just the
                            // finishing details are filled in.
                            EXPECT_FALSE(dialog->TxtRoomNo->isEnabled());
                            dialog->TxtFinishedBy->setText(QStringLiteral("李师傅"));
                            dialog->DtpFinished->setDateTime(at(22, 10));
                            // Typed in yuan, stored in fen: 12.50 becomes 1250, as the query below
                            // shows.
                            dialog->TxtCost->setText(QStringLiteral("12.50"));
                            dialog->BtnOK->click();
                        });
    // Joins three columns into one value, so one comparison covers them all. In SQL a null part
    // makes the whole result null, so the check also fails if the state, the finisher or the cost
    // was not stored.
    EXPECT_EQ(
        db.scalar(QStringLiteral("select 状态 || 完成人 || 费用 from 报修 where 报修编号 = 3")),
        QStringLiteral("已完成李师傅1250"));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // The finished entry 3 now stands behind the open entry 1 and still ahead of the cancelled
    // entry 2.
    EXPECT_EQ(cells(window->LstEntries, 0), (QStringList{"1", "3", "2"}));
    // The state filter: open requests only.
    choose(window->CbxState, QStringLiteral("未完成"));
    // Entries 3 and 2 are finished and cancelled, so entry 1 is left, and the count under the list
    // follows the filter.
    EXPECT_EQ(cells(window->LstEntries, 0), QStringList{"1"});
    EXPECT_EQ(window->LblCount->text(), QStringLiteral("结果记录数:1"));
    // The printout names the filter in force, so a reader of the paper can tell it is not the full
    // register.
    EXPECT_TRUE(printed(window->printout()).contains(QStringLiteral("状态 未完成")));
}

// Runs one table of wrong inputs through the real windows. For each one exactly one message must
// appear, with the given wording, and neither the register's data nor the operation log may
// change.
TEST_F(RegisterWindows, BadInputIsToldInTheProgramsWordsAndWritesNothing)
{
    // This visit, for student 1 at 19:00 and without a leaving time, is what the first and the
    // last case work on.
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("王访客"), wholeNumber, QString(), 1, at(22, 19)}));
    // Student 2 is the one who no longer lives here in the visitor and late return cases.
    ASSERT_TRUE(DBCtrl::DelStuInfo(2)); // moved out
    // Kept outside the table because the cases capture it by reference: one of them has to take
    // the count again after its own preparation.
    QString before;                     // the log's entries before the bad input
    const struct
    {
        const char *what;
        // Opens the window, makes the mistake and confirms it. It runs in the loop below, not when
        // the table is built.
        std::function<void()> enter;
        QString said;
        QString table;
        QString unchanged; // a query whose answer stays
    } cases[] = {
        {"an out time before the in time",
         [&] {
             // The one visit is already selected when the list opens, so the edit button works
             // without a click on a row first.
             FrmVisits *window = openFromMenu<FrmVisits>(&Form1::visits);
             inDialog<FrmVisit>([&] { window->BtnEdit->click(); },
                                [&](FrmVisit *dialog) {
                                    dialog->ChkOut->setChecked(true);
                                    // 18:00 lies an hour before the visitor came in at 19:00.
                                    dialog->DtpOut->setDateTime(at(22, 18));
                                    dialog->BtnOK->click();
                                });
         },
         QStringLiteral("离开时间不能早于来访时间!"), QStringLiteral("访客登记"),
         QStringLiteral("select count(*) from 访客登记 where 离开时间 is null")},
        {"a score outside 0-100",
         [&] {
             // The round has to exist before a score can be refused, so it is added directly and
             // its number is handed to the dialog.
             const qint64 round =
                 DBCtrl::AddInspection(QDate(2026, 12, 22), QStringLiteral("赵老师")).value;
             ASSERT_TRUE(round);
             // Adding the round is a proper operation that may write to the log. The count is
             // therefore taken again here, replacing the loop's, so that just the refused score is
             // measured.
             before = db.scalar(QStringLiteral("select count(*) from 操作记录"));
             inDialog<FrmInspection>(
                 [&] { Forms::showModal<FrmInspection>(FrmInspection::Opening{round}); },
                 [&](FrmInspection *dialog) {
                     // The value 101 is one above the highest score. It is also the number of the
                     // first room, so in the expected message the first 101 is the room and the
                     // second the score.
                     dialog->TxtResult->setText(QStringLiteral("101"));
                     QTest::keyClick(dialog->TxtResult, Qt::Key_Return);
                 });
         },
         QStringLiteral("房间[101]的分数[101]应在 0 到 100 之间!"), QStringLiteral("卫生检查结果"),
         QStringLiteral("select count(*) from 卫生检查结果")},
        {"a date in the future for an inspection",
         [&] {
             FrmInspections *window = openFromMenu<FrmInspections>(&Form1::inspections);
             inDialog<FrmInspection>([&] { window->BtnAdd->click(); },
                                     [&](FrmInspection *dialog) {
                                         // One day after the day the clock is set to, the nearest
                                         // date that must be refused.
                                         dialog->DtpDate->setDate(QDate(2026, 12, 23));
                                         dialog->TxtInspector->setText(QStringLiteral("赵老师"));
                                         dialog->BtnStart->click();
                                         // The round was not started, so there is nothing yet to
                                         // enter results for and the box stays locked.
                                         EXPECT_FALSE(dialog->TxtResult->isEnabled());
                                     });
         },
         QStringLiteral("检查日期不能晚于今天(2026/12/22)!"), QStringLiteral("卫生检查"),
         QStringLiteral("select count(*) from 卫生检查")},
        {"a visitor for a student who has moved out",
         [&] {
             FrmVisits *window = openFromMenu<FrmVisits>(&Form1::visits);
             inDialog<FrmVisit>([&] { window->BtnAdd->click(); },
                                [&](FrmVisit *dialog) {
                                    // Name and number are filled in properly, so the student who
                                    // moved out is the one thing left to object to.
                                    dialog->TxtName->setText(QStringLiteral("赵访客"));
                                    dialog->TxtIdNumber->setText(wholeNumber);
                                    dialog->TxtStuNo->setText(QStringLiteral("2"));
                                    dialog->BtnOK->click();
                                });
         },
         QStringLiteral("学号为[2]的学生不在住(已迁出或没有入住),不能登记!"),
         QStringLiteral("访客登记"), QStringLiteral("select count(*) from 访客登记")},
        {"a late return of a student who has moved out",
         [&] {
             FrmLateReturns *window = openFromMenu<FrmLateReturns>(&Form1::lateReturns);
             inDialog<FrmLateReturn>([&] { window->BtnAdd->click(); },
                                     [&](FrmLateReturn *dialog) {
                                         dialog->TxtStuNo->setText(QStringLiteral("2"));
                                         dialog->BtnOK->click();
                                     });
         },
         QStringLiteral("学号为[2]的学生不在住(已迁出或没有入住),不能登记!"),
         QStringLiteral("晚归登记"), QStringLiteral("select count(*) from 晚归登记")},
        {"a repair moved on with none selected",
         [&] {
             FrmRepairs *window = openFromMenu<FrmRepairs>(&Form1::repairs);
             // No repair is entered in this test, so the list is empty; 0 stands for no selection.
             ASSERT_EQ(window->selectedId(), 0);
             window->BtnStart->click();
         },
         QStringLiteral("请在列表中选择记录!"), QStringLiteral("报修"),
         QStringLiteral("select count(*) from 报修")},
        {"a visitor's leaving with none selected",
         [&] {
             FrmVisits *window = openFromMenu<FrmVisits>(&Form1::visits);
             // Student 3 has no visitor here, so the query empties the list and takes the
             // selection away. The visit of student 1 is still in the register and must stay open.
             window->TxtStuNo->setText(QStringLiteral("3"));
             window->BtnQuery->click();
             ASSERT_EQ(window->LstEntries->model()->rowCount(), 0);
             window->BtnOut->click();
         },
         QStringLiteral("请在列表中选择记录!"), QStringLiteral("访客登记"),
         QStringLiteral("select count(*) from 访客登记 where 离开时间 is null")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the case runs and compared after it with the same query, so each case
        // chooses which figure must not move.
        const QString was = db.scalar(c.unchanged);
        // Log count before the case. The score case overwrites it from inside, see there.
        before = db.scalar(QStringLiteral("select count(*) from 操作记录"));
        // Messages of the case before would otherwise be counted with this one's.
        boxes.clear();
        c.enter();
        // The whole list is compared, so a second box or a repeated message fails as well.
        EXPECT_EQ(boxes.texts(), QStringList{c.said});
        EXPECT_EQ(db.scalar(c.unchanged), was);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录")), before);
        // Closes the windows of this case, so the next one does not come upon a filter or
        // selection left over from it.
        Forms::destroyAll();
        settle();
    }
}

TEST_F(RegisterWindows, AVisitorsNumberIsMaskedInTheListItsExportAndItsPrintout)
{
    // The phone number is given too; what is checked below is the identity number alone.
    ASSERT_TRUE(DBCtrl::VisitIn(
        {QStringLiteral("王访客"), wholeNumber, QStringLiteral("13700137000"), 1, at(22, 19)}));
    FrmVisits *window = openFromMenu<FrmVisits>(&Form1::visits);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->LstEntries->model()->rowCount(), 1);
    // Column 2 of the visitors' list is the identity number.
    EXPECT_EQ(window->LstEntries->rows()->text(0, 2), maskedNumber);
    const QString path = out.filePath(QStringLiteral("访客.csv"));
    // Exports the list as the user sees it, into the fixture's temporary folder.
    ASSERT_TRUE(ListExport::saveList(window->LstEntries, path, QStringLiteral("访客登记")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(exported.contains(maskedNumber)) << exported.toStdString();
    // The closing hour (22:00) has not passed yet: nobody needs attention.
    EXPECT_EQ(window->LstAttention->model()->rowCount(), 0);
    // Each of the three ways out of the list is searched for the whole number: the export file,
    // the printout and the rows shown. A match in any of them prints the text that gave it away.
    for (const QString &text :
         {exported, printed(window->printout()), listed(window->LstEntries).join(u'\n')})
        EXPECT_FALSE(text.contains(wholeNumber)) << text.toStdString();
    // The absence of the whole number alone would also hold if the column were left out, so the
    // masked one must be present.
    EXPECT_TRUE(printed(window->printout()).contains(maskedNumber));

    // Whole only in the entry's own dialog, for an administrator who asks.
    inDialog<FrmVisit>([&] { window->BtnEdit->click(); },
                       [&](FrmVisit *dialog) {
                           // Even an administrator's dialog starts masked; the number is written
                           // out after the button is pressed.
                           EXPECT_EQ(dialog->TxtIdNumber->text(), maskedNumber);
                           EXPECT_TRUE(dialog->BtnShowId->isEnabled());
                           dialog->BtnShowId->click();
                           EXPECT_EQ(dialog->TxtIdNumber->text(), wholeNumber);
                       });
    // The windows are destroyed before the role changes, so the clerk gets one built under the new
    // role and not one set up for the administrator.
    Forms::destroyAll();
    settle();
    Session::setUser(QStringLiteral("小王"));
    Session::setRole(Session::Role::Clerk);
    window = Forms::show<FrmVisits>();
    settle();
    EXPECT_FALSE(window->BtnDelete->isEnabled());
    // A locked button must carry a tooltip; its wording is left open here.
    EXPECT_FALSE(window->BtnDelete->toolTip().isEmpty());
    inDialog<FrmVisit>([&] { window->BtnEdit->click(); },
                       [&](FrmVisit *dialog) {
                           // A clerk may open the entry, but the button that uncovers the number
                           // is locked and the number stays masked.
                           EXPECT_FALSE(dialog->BtnShowId->isEnabled());
                           EXPECT_EQ(dialog->TxtIdNumber->text(), maskedNumber);
                       });
    // Puts the administrator back, since user and role are not held by this fixture.
    Session::setUser(QStringLiteral("admin"));
    Session::setRole(Session::Role::Administrator);
}

TEST_F(RegisterWindows, F9RegistersTheLeavingAndAVisitorPastClosingNeedsAttention)
{
    // Came in at 15:00 the day before and never registered as leaving, so the closing hour of the
    // 21st has passed for this visitor. The next one came at 20:00 today and has an hour left
    // until closing.
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("早访客"), wholeNumber, QString(), 3, at(21, 15)}));
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("晚访客"), wholeNumber, QString(), 1, at(22, 20)}));
    FrmVisits *window = openFromMenu<FrmVisits>(&Form1::visits);
    ASSERT_NE(window, nullptr);
    // Yesterday's visitor is still inside past yesterday's closing hour.
    EXPECT_EQ(cells(window->LstAttention, 1), QStringList{"早访客"});
    // The frame's title gives the number of people in the attention list.
    EXPECT_TRUE(window->FrameAttention->title().contains(QStringLiteral("1 人")));
    choose(window->CbxState, QStringLiteral("未离开"));
    // The latest arrival comes first: 20:00 on the 22nd, then 15:00 on the 21st. Row 1 below is
    // thus the visitor from yesterday.
    EXPECT_EQ(cells(window->LstEntries, 1), (QStringList{"晚访客", "早访客"}));
    clickRow(window->LstEntries, 1);
    // The key is sent to the window, not to a button, so it tests the shortcut itself.
    pressKey(window, Qt::Key_F9);
    settle();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // The filter shows visitors who have not left, so registering the leaving takes the row out of
    // this list and out of the attention list.
    EXPECT_EQ(cells(window->LstEntries, 1), QStringList{"晚访客"});
    EXPECT_EQ(window->LstAttention->model()->rowCount(), 0);
    // SQLite gives 1 or 0 for a condition, hence the comparison with the text 1.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "select 离开时间 is not null from 访客登记 where 姓名 = '早访客'")),
              QStringLiteral("1"));
}

TEST_F(RegisterWindows, ARoundIsEnteredRoomByRoomWithTheKeyboardAloneAndRanked)
{
    FrmInspections *window = openFromMenu<FrmInspections>(&Form1::inspections);
    ASSERT_NE(window, nullptr);
    inDialog<FrmInspection>(
        [&] { window->BtnAdd->click(); },
        [&](FrmInspection *dialog) {
            // A round may be entered later for a past day, here two days back.
            dialog->DtpDate->setDate(QDate(2026, 12, 20));
            dialog->TxtInspector->setText(QStringLiteral("赵老师"));
            // Return in the inspector's box starts the round, the same as pressing the start
            // button with the mouse.
            QTest::keyClick(dialog->TxtInspector, Qt::Key_Return);
            ASSERT_TRUE(dialog->round());
            // By floor: 101, 102, 201, 301.
            EXPECT_EQ(cells(dialog->LstRooms, 1), (QStringList{"101", "102", "201", "301"}));
            // The scores are typed without choosing a room or clearing the box. This works only if
            // each Return stores the score, empties the box and moves to the next room: 90 goes to
            // 101, 55 to 102 and 75 to 201.
            for (const char *score : {"90", "55", "75"}) {
                QTest::keyClicks(dialog->TxtResult, QLatin1String(score));
                QTest::keyClick(dialog->TxtResult, Qt::Key_Return);
            }
            // Room 301 is next but gets no score, so the dialog is left with three of four rooms
            // done. An unfinished round keeps what was entered.
            EXPECT_EQ(dialog->LblRoom->text(), QStringLiteral("房间 301"));
            EXPECT_EQ(dialog->LblDone->text(), QStringLiteral("已录入 3 / 4 个房间"));
        });
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // The inner select puts the rows in room order before group_concat joins them, so the text
    // does not depend on how they are stored.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(房间编号 || ':' || 分数, ',') from "
                                       "(select * from 卫生检查结果 order by 房间编号)")),
              QStringLiteral("101:90,102:55,201:75"));
    // Column 3 is the room. Room 301 has no result and so no row.
    EXPECT_EQ(cells(window->LstEntries, 3), (QStringList{"101", "102", "201"}));
    // The month's ranking, and the rooms below the office's mark (60) for a notice.
    ASSERT_EQ(window->LstRanking->topLevelItemCount(), 3);
    // Column 2 of the ranking is the room. By score the order is 101 with 90, 201 with 75 and 102
    // with 55.
    EXPECT_EQ(window->LstRanking->topLevelItem(0)->text(2), QStringLiteral("101"));
    EXPECT_EQ(window->LstRanking->topLevelItem(2)->text(2), QStringLiteral("102"));
    EXPECT_TRUE(printed(window->rankingPrintout()).contains(QStringLiteral("2026年12月")));
    choose(window->CbxState, QStringLiteral("低于合格"));
    // Of 90, 55 and 75 just 55 is under 60, which leaves room 102.
    EXPECT_EQ(cells(window->LstEntries, 3), QStringList{"102"});
}

TEST_F(RegisterWindows, ALateReturnCountsForTheTermAndTheStudentsOverTheLimitAreListed)
{
    // Three late returns for student 1, on three evenings at 23:00.
    for (const int day : {18, 19, 20})
        ASSERT_TRUE(DBCtrl::AddLateReturn({1, at(day, 23), QString()}));
    FrmLateReturns *window = openFromMenu<FrmLateReturns>(&Form1::lateReturns);
    ASSERT_NE(window, nullptr);
    // The limit has to be exceeded, not reached: three of three allowed leaves the list empty, and
    // the fourth one entered below puts the student on it.
    EXPECT_EQ(window->LstFrequent->model()->rowCount(), 0) << "three is the office's limit";
    inDialog<FrmLateReturn>([&] { window->BtnAdd->click(); },
                            [&](FrmLateReturn *dialog) {
                                dialog->TxtStuNo->setText(QStringLiteral("1"));
                                dialog->DtpBack->setDateTime(at(21, 23, 40));
                                dialog->TxtReason->setText(QStringLiteral("社团活动"));
                                dialog->BtnOK->click();
                            });
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    EXPECT_EQ(cells(window->LstFrequent, 0), QStringList{"1"});
    window->TxtStuNo->setText(QStringLiteral("1"));
    window->BtnQuery->click();
    EXPECT_EQ(window->LstEntries->model()->rowCount(), 4);
    // The three added directly and the one from the dialog make four, all within the same term.
    EXPECT_TRUE(window->LblTermCount->text().contains(QStringLiteral("晚归 4 次")))
        << window->LblTermCount->text().toStdString();
}

TEST_F(RegisterWindows, TheStudentListAndTheRoomManagerOpenTheirEntries)
{
    // Two visits to two students, and below two repairs in two rooms. A window that opened without
    // its filter would show both and fail.
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("王访客"), wholeNumber, QString(), 3, at(22, 19)}));
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("李访客"), wholeNumber, QString(), 1, at(22, 19)}));
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(201), std::nullopt, QStringLiteral("门窗"), QString(),
                                   QStringLiteral("王芳"), std::nullopt, at(20, 9)}));
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(101), std::nullopt, QStringLiteral("门窗"), QString(),
                                   QStringLiteral("张三"), std::nullopt, at(20, 9)}));
    FrmMain *students = Forms::show<FrmMain>();
    settle();
    // The row is found by the student's number, so the order of the list does not matter.
    clickRow(students->LstStuInfo, students->LstStuInfo->rows()->findKey(QStringLiteral("3")));
    menuItem(students->LstStuInfo, "showVisits")->trigger();
    settle();
    // The visitors' window opens from the student list as an ordinary window and is looked up
    // afterwards. The repairs further down open as a dialog, hence inDialog there.
    FrmVisits *visits = Forms::find<FrmVisits>();
    ASSERT_NE(visits, nullptr);
    EXPECT_EQ(cells(visits->LstEntries, 1), QStringList{"王访客"});
    Forms::destroyAll();
    settle();

    FrmRoom *rooms = Forms::show<FrmRoom>();
    settle();
    clickRow(rooms->LstRoom, rooms->LstRoom->rows()->findKey(QStringLiteral("201")));
    QStringList seen;
    // The room column is copied while the window is open and compared once it has closed.
    inDialog<FrmRepairs>([&] { menuItem(rooms->LstRoom, "showRepairs")->trigger(); },
                         [&](FrmRepairs *repairs) { seen = cells(repairs->LstEntries, 2); });
    EXPECT_EQ(seen, QStringList{"201"});
}

TEST_F(RegisterWindows, TheOfficeSettingsKeepTheRegistersListsAndRefuseOnesThatCannotBeUsed)
{
    // Opens the settings from the main menu, runs the steps and destroys the windows, so the next
    // opening starts from what was saved and not from what was typed before.
    const auto settings = [&](const std::function<void(FrmOfficeSettings *)> &steps) {
        inDialog<FrmOfficeSettings>([] { Forms::show<Form1>()->officeSettings->trigger(); }, steps);
        Forms::destroyAll();
        settle();
    };
    settings([](FrmOfficeSettings *dialog) {
        EXPECT_EQ(dialog->TxtRepairKinds->text(), QStringLiteral("水电、门窗、家具、网络、其他"));
        EXPECT_EQ(dialog->TxtGrades->text(), QStringLiteral("优、良、中、差"));
        // A grade that is not among the grades: said, nothing saved.
        dialog->TxtPassGrade->setText(QStringLiteral("及格"));
        // A valid change made together with the wrong grade. If part of the form were saved, the
        // limit read back below would be 2 and not 3.
        dialog->TxtLateLimit->setValue(2);
        dialog->BtnOK->click();
        // The dialog stays open after the refusal, so the entry can be corrected.
        EXPECT_TRUE(dialog->isVisible());
    });
    EXPECT_EQ(boxes.texts(), QStringList{"合格等级[及格]不在卫生等级中!"});
    EXPECT_EQ(RegisterSettings::read()->lateLimit, 3);
    boxes.clear();
    settings([](FrmOfficeSettings *dialog) {
        // Two separators are mixed on purpose, the Chinese one and a comma with a space after it.
        // Both must divide the kinds, and the space must not become part of the last one.
        dialog->TxtRepairKinds->setText(QStringLiteral("水电、门窗, 空调"));
        choose(dialog->CbxScoring, QStringLiteral("等级"));
        dialog->TxtLateLimit->setValue(2);
        dialog->BtnOK->click();
    });
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    const RegisterSettings::Lists saved = *RegisterSettings::read();
    EXPECT_EQ(saved.repairKinds, (QStringList{"水电", "门窗", "空调"}));
    EXPECT_EQ(saved.scoring, RegisterSettings::Scoring::Grade);
    EXPECT_EQ(saved.lateLimit, 2);
    // The new kind is offered for a repair; the limit is the late returns' window's.
    FrmRepairs *repairs = openFromMenu<FrmRepairs>(&Form1::repairs);
    // The saved kinds reach the repair dialog without a restart, in the order they were typed.
    inDialog<FrmRepair>(
        [&] { repairs->BtnAdd->click(); },
        [&](FrmRepair *dialog) {
            EXPECT_EQ(entries(dialog->CbxKind), (QStringList{"水电", "门窗", "空调"}));
        });
    FrmLateReturns *late = openFromMenu<FrmLateReturns>(&Form1::lateReturns);
    EXPECT_TRUE(late->FrameFrequent->title().contains(QStringLiteral("超过 2 次")))
        << late->FrameFrequent->title().toStdString();
}

TEST_F(RegisterWindows, TheReportsMonthPageGivesTheRegistersFiguresPrintedAndExported)
{
    // The number of the new entry is kept, because the two moves below need it.
    const qint64 repair =
        DBCtrl::AddRepair({roomNo(101), std::nullopt, QStringLiteral("水电"), QString(),
                           QStringLiteral("张三"), std::nullopt, at(20, 9)})
            .value;
    ASSERT_TRUE(DBCtrl::MoveRepair(repair, Repairs::State::InHand));
    // Reported at 09:00 and finished at 15:00 the same day, which gives the six hours expected in
    // the report. The cost is 3000 fen, that is 30 yuan.
    ASSERT_TRUE(DBCtrl::MoveRepair(repair, Repairs::State::Done, QStringLiteral("李师傅"),
                                   Money::fen(3000), at(20, 15)));
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(201), std::nullopt, QStringLiteral("网络"), QString(),
                                   QStringLiteral("王芳"), std::nullopt, at(21, 9)}));
    // One room above the pass mark of 60 and one below it.
    ASSERT_TRUE(DBCtrl::AddInspection(
        QDate(2026, 12, 20), QStringLiteral("赵老师"),
        {{roomNo(101), 90, QString(), QString()}, {roomNo(201), 50, QString(), QString()}}));
    // Came in on the 21st at 19:00 and has not left, so the 22:00 closing of that day has passed
    // and the visit belongs under the points needing attention.
    ASSERT_TRUE(DBCtrl::VisitIn({QStringLiteral("王访客"), wholeNumber, QString(), 1, at(21, 19)}));
    ASSERT_TRUE(DBCtrl::AddLateReturn({3, at(21, 23), QString()}));
    FrmOccupancy *report = Forms::show<FrmOccupancy>();
    settle();
    EXPECT_EQ(report->TabPages->tabText(1), QStringLiteral("月报"));
    report->TabPages->setCurrentIndex(1);
    settle();
    EXPECT_EQ(report->LblMonthTitle->text(), QStringLiteral("2026年12月月报"));
    // The titles fix the order of the sections. MonthLists is read in the same order below: 0
    // repairs, 1 inspections, 2 visitors, 3 late returns, 4 points needing attention.
    QStringList titles;
    for (QGroupBox *frame : report->MonthFrames)
        titles.append(frame->title());
    EXPECT_EQ(titles, (QStringList{"报修", "卫生检查", "访客", "晚归", "需要注意"}));
    // Repairs per kind: the finished one took six hours.
    const QStringList repairs = listed(report->MonthLists[0]);
    // Picks the row of the kind and looks for one request, one finished and six hours. If there is
    // no such row, value(0) gives an empty string and the check fails without a crash.
    EXPECT_TRUE(repairs.filter(QStringLiteral("水电")).value(0).contains(QStringLiteral("|1|1|6")))
        << repairs.join(u'\n').toStdString();
    // One request and none finished for the network repair.
    EXPECT_TRUE(repairs.filter(QStringLiteral("网络")).value(0).contains(QStringLiteral("|1|0|")))
        << repairs.join(u'\n').toStdString();
    EXPECT_FALSE(listed(report->MonthLists[1]).isEmpty());
    EXPECT_FALSE(listed(report->MonthLists[2]).isEmpty());
    EXPECT_FALSE(listed(report->MonthLists[3]).isEmpty());
    // The visitor still inside past the closing hour needs attention, the number masked.
    const QString attention = listed(report->MonthLists[4]).join(u'\n');
    EXPECT_TRUE(attention.contains(QStringLiteral("王访客"))) << attention.toStdString();
    // The list names the visitor, but must not show the whole identity number.
    EXPECT_FALSE(attention.contains(wholeNumber));

    // Printed: the month's page, every section; exported: a section as shown.
    const QString text = printed(report->printout());
    for (const QString &part :
         {QStringLiteral("2026年12月月报"), QStringLiteral("报修"), QStringLiteral("卫生检查"),
          QStringLiteral("晚归"), QStringLiteral("需要注意")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString();
    // The attention section is part of the printout, so the masking is checked on paper too.
    EXPECT_FALSE(text.contains(wholeNumber));
    EXPECT_FALSE(text.contains(QStringLiteral("按房间类型"))) << "the page shown, not the other";
    const QString path = out.filePath(QStringLiteral("月报.csv"));
    ASSERT_TRUE(ListExport::saveList(report->MonthLists[0], path, QStringLiteral("报修")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("水电")));

    // A new entry shows at once.
    const QStringList late = listed(report->MonthLists[3]);
    // Written straight to the data and not through a window. The open page has to notice the
    // change by itself, without being reopened or switched.
    ASSERT_TRUE(DBCtrl::AddLateReturn({1, at(22, 20), QString()}));
    settle();
    EXPECT_NE(listed(report->MonthLists[3]), late);
}

TEST_F(RegisterWindows, AListSortsByItsHeadersFindsItsEntriesAndKeepsTheSelectedOneOnAChange)
{
    // The entries get the numbers 1, 2 and 3 in this order, while their dates run 20, 21 and 19.
    // Sorting by date therefore gives 101, 102, 201, which differs from the order of entry.
    for (const auto &[room, kind, day] :
         {std::tuple{102, "门窗", 20}, std::tuple{201, "网络", 21}, std::tuple{101, "水电", 19}})
        ASSERT_TRUE(
            DBCtrl::AddRepair({roomNo(qint16(room)), std::nullopt, QString::fromUtf8(kind),
                               QString(), QStringLiteral("张三"), std::nullopt, at(day, 9)}));
    FrmRepairs *window = openFromMenu<FrmRepairs>(&Form1::repairs);
    ASSERT_NE(window, nullptr);
    // Column 2 is the room. Column 1 is the building, which the joined rows of listed() leave out
    // as long as no building is registered, so the two ways of reading count differently.
    EXPECT_EQ(cells(window->LstEntries, 2), (QStringList{"101", "102", "201"})) << "oldest first";
    // The collation goes by pronunciation: men, shui, wang. Sorting by character code would put 门窗
    // last, so the expected order tells the two apart.
    clickHeader(window->LstEntries, 3); // 报修类别, by the Chinese collation
    EXPECT_EQ(cells(window->LstEntries, 3), (QStringList{"门窗", "水电", "网络"}));
    window->findDialog()->textBox()->setText(QStringLiteral("网络"));
    window->findDialog()->findNext();
    // Finding an entry also selects it: 网络 is the kind of entry 2.
    EXPECT_EQ(window->selectedId(), 2);
    // Another desk's change refreshes the list; the entry selected stays selected.
    ASSERT_TRUE(DBCtrl::MoveRepair(1, Repairs::State::InHand));
    settle();
    // Entry 1 was changed, not the selected one. The next check, which finds entry 1 in its new
    // state, proves that the list was really refreshed.
    EXPECT_EQ(window->selectedId(), 2);
    EXPECT_TRUE(listed(window->LstEntries)
                    .contains(QStringLiteral("1|102|门窗||张三|2026/12/20 09:00|处理中")));
    // A room that is not there is said above the list, which is then empty.
    window->TxtRoomNo->setText(QStringLiteral("999"));
    window->BtnQuery->click();
    // The message stands in a label of the window; a mistyped filter does not open a box.
    EXPECT_EQ(window->LblMessage->text(), QStringLiteral("房间[999]不存在!"));
    EXPECT_EQ(window->LstEntries->model()->rowCount(), 0);
}

TEST_F(RegisterWindows, RoomsInBuildingsAreNamedAndFilteredByTheirBuilding)
{
    ASSERT_TRUE(DBCtrl::AddBuilding(QStringLiteral("3号楼"), QString(), QString()));
    // The building is looked up by name to get its id, which the new room needs.
    const BuildingId third = (*Buildings::named(QStringLiteral("3号楼")))->id;
    // Room 101 again, in the building.
    ASSERT_TRUE(DBCtrl::AddRoomInfo(101, 1, QStringLiteral("男"), true, {third, 1}));
    FrmRepairs *window = openFromMenu<FrmRepairs>(&Form1::repairs);
    ASSERT_NE(window, nullptr);
    inDialog<FrmRepair>([&] { window->BtnAdd->click(); },
                        [&](FrmRepair *dialog) {
                            // The building's name, a space and the number name the room, since 101
                            // now exists twice. The kind is left as the dialog offers it, which is
                            // why the list shows 水电, the first one.
                            dialog->TxtRoomNo->setText(QStringLiteral("3号楼 101"));
                            dialog->TxtReporter->setText(QStringLiteral("张三"));
                            dialog->DtpReported->setDateTime(at(21, 8));
                            dialog->BtnOK->click();
                        });
    ASSERT_TRUE(DBCtrl::AddRepair({roomNo(102), std::nullopt, QStringLiteral("门窗"), QString(),
                                   QStringLiteral("李四"), std::nullopt, at(21, 9)}));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u' ').toStdString();
    // With a building registered, its name appears as a column before the room. Room 102 belongs
    // to none and is shown under 未分楼栋.
    EXPECT_EQ(listed(window->LstEntries),
              (QStringList{"1|3号楼|101|水电||张三|2026/12/21 08:00|待处理",
                           "2|未分楼栋|102|门窗||李四|2026/12/21 09:00|待处理"}));
    // The choice for all buildings comes first and the one for rooms without a building last; the
    // buildings stand between them.
    EXPECT_EQ(entries(window->CbxBuilding), (QStringList{"所有楼栋", "3号楼", "未分楼栋"}));
    choose(window->CbxBuilding, QStringLiteral("未分楼栋"));
    EXPECT_EQ(cells(window->LstEntries, 0), QStringList{"2"});
    // A building registered meanwhile is offered at once, before it has entries.
    ASSERT_TRUE(DBCtrl::AddBuilding(QStringLiteral("5号楼"), QString(), QString()));
    settle();
    // The open window takes up the new building, placed before the entry for rooms without one.
    EXPECT_EQ(entries(window->CbxBuilding),
              (QStringList{"所有楼栋", "3号楼", "5号楼", "未分楼栋"}));
    choose(window->CbxBuilding, QStringLiteral("3号楼"));
    EXPECT_EQ(cells(window->LstEntries, 0), QStringList{"1"});
    // Typed with its building, a number another room has too names the one.
    choose(window->CbxBuilding, QStringLiteral("所有楼栋"));
    // The building filter was set back to all, so the typed text alone has to single out entry 1.
    window->TxtRoomNo->setText(QStringLiteral("3号楼 101"));
    window->BtnQuery->click();
    EXPECT_EQ(cells(window->LstEntries, 0), QStringList{"1"});
    EXPECT_TRUE(printed(window->printout()).contains(QStringLiteral("楼栋")));
}

TEST_F(RegisterWindows, AnOfficeThatGradesTypesTheGradeOrItsPlaceAndTheSheetShowsGrades)
{
    // The current settings are read and one field is changed, so saving leaves the kinds, grades
    // and limits as they were.
    RegisterSettings::Lists lists = *RegisterSettings::read();
    lists.scoring = RegisterSettings::Scoring::Grade;
    ASSERT_TRUE(RegisterSettings::save(lists));
    // Opened without a round's number, the dialog begins a new one; the date is left as offered.
    inDialog<FrmInspection>(
        [] { Forms::showModal<FrmInspection>(); },
        [&](FrmInspection *dialog) {
            EXPECT_EQ(dialog->LblResult->text(), QStringLiteral("等级:"));
            dialog->TxtInspector->setText(QStringLiteral("赵老师"));
            QTest::keyClick(dialog->TxtInspector, Qt::Key_Return);
            // Three ways of answering for three rooms: 1 is the place of the first grade and
            // becomes 优, 差 is given by name, and 甲 is not a grade here and is refused.
            for (const QString &typed :
                 {QStringLiteral("1"), QStringLiteral("差"), QStringLiteral("甲")}) {
                dialog->TxtResult->setText(typed);
                QTest::keyClick(dialog->TxtResult, Qt::Key_Return);
            }
            // The grade the office does not have: said, the room stays.
            EXPECT_EQ(dialog->LblRoom->text(), QStringLiteral("房间 201"));
            // Column 3 of the room list shows the result. The first two rows are rooms 101 and
            // 102, and the typed 1 appears as its grade and not as a number.
            EXPECT_EQ(cells(dialog->LstRooms, 3).mid(0, 2), (QStringList{"优", "差"}));
        });
    EXPECT_EQ(boxes.texts(), QStringList{"房间[201]的等级[甲]不在办公室的卫生等级中!"});
    // The grade is what gets stored, even where its place was typed. Room 201 is missing, so the
    // refused entry wrote no result.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(房间编号 || ':' || 等级, ',') from "
                                       "(select * from 卫生检查结果 order by 房间编号)")),
              QStringLiteral("101:优,102:差"));
}
