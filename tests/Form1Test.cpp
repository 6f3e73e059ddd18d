/*
 * Triggers the commands of the main menu and checks what the user is left with: the open windows,
 * the message boxes and whether the program ended. A command is queued and runs after its trigger
 * has returned, so checks need settle(), or a helper that runs the events, in between. The fixture
 * records into boxes and ends, which carry over within a test, so the loops clear them and destroy
 * the windows between cases. The last two tests run commands as a screen reader does and look both
 * before and after settle().
 */
#include "support/FormTest.h"

#include "common/ReportView.h"
#include "common/ReportsModule.h"
#include "data/files/Backups.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmOwing.h"
#include "forms/FrmRoom.h"
#include "forms/UserAdmin.h"
#include "forms/关于.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {

using MainMenu = FormTest;

// Finds a command by its object name, which is the key the tables below use. A missing one is
// recorded as a failure and returned as null, since ASSERT can't be used in a function that
// returns a value.
QAction *command(Form1 *menu, const QString &name)
{
    QAction *action = menu->findChild<QAction *>(name);
    EXPECT_NE(action, nullptr) << name.toStdString();
    return action;
}

} // namespace

TEST_F(MainMenu, HasTheMenusOfTheOffice)
{
    Form1 *menu = Forms::show<Form1>();
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("宿舍管理"));
    QStringList bar;
    for (QAction *action : menu->menuBar()->actions())
        bar.append(action->text());
    EXPECT_EQ(bar,
              (QStringList{"学生宿舍信息", "查询输出", "系统维护", "帮助", "日常管理", "退出"}));
    const struct
    {
        QMenu *menu;
        QStringList items;
    } menus[] = {
        // The batches come above the menu's own 退回界面.
        {menu->studentroom,
         {"学生幸福之家", "批量入住…", "批量退宿…", "楼栋管理…", "", "收费…", "生成本学期费用…", "",
          "退回界面"}},
        // What was added comes between the menu's own items, before the one that leaves.
        {menu->chaxun, {"宿舍基本情况的查询", "入住情况统计", "住宿记录", "欠费名单", "退出"}},
        {menu->datasave,
         {"管理员权限", "", "备份数据库", "备份到…", "恢复备份…", "", "用户管理", "操作记录",
          "办公室设置…", "学期与收费标准…", "", "注销", "退出系统"}},
        {menu->help, {"关于Tarnwick"}},
        {menu->daily, {"报修", "卫生检查", "访客登记", "晚归登记"}},
    };
    for (const auto &m : menus) {
        QStringList items;
        // Separators are actions too and have no text, so they hold a place in the list. Moving
        // one fails the comparison just as moving a command does.
        for (QAction *action : m.menu->actions())
            items.append(action->text());
        EXPECT_EQ(items, m.items);
    }
    EXPECT_EQ(menu->exit->menu(), nullptr) << "a command on the bar itself";
    const QPixmap background = menu->findChild<QLabel *>(QStringLiteral("Picture"))->pixmap();
    // A pixmap that could not be loaded is 0 by 0, so the size also shows that the picture is
    // there.
    EXPECT_EQ(background.size(), QSize(560, 420));
}

TEST_F(MainMenu, EachCommandLeavesTheRightWindowsOpen)
{
    const struct
    {
        const char *command;
        QStringList open;
        // True for the commands that end the program; for these the open windows are not compared.
        bool ended;
    } cases[] = {
        {"student", {"FrmMain"}, false},        {"cleaneroutput", {"FrmMain1"}, false},
        {"return", {"Form1"}, false},           {"return1", {"Form1"}, false},
        {"manage", {"UserAdmin"}, false},       {"guanyu", {"关于"}, false},
        {"comeout", {"Form1"}, true},           {"exit", {"Form1"}, true},
        {"occupancy", {"FrmOccupancy"}, false}, {"stays", {"FrmStays"}, false},
        {"users", {"FrmUsers"}, false},         {"auditLog", {"FrmLog"}, false},
        {"repairs", {"FrmRepairs"}, false},     {"inspections", {"FrmInspections"}, false},
        {"visits", {"FrmVisits"}, false},       {"lateReturns", {"FrmLateReturns"}, false},
        {"logout", {"frmLogin"}, false},
    };
    for (const auto &c : cases) {
        // Each case starts with no window on screen. ends is cleared after the old windows are
        // gone, so nothing recorded while they go is counted for this command.
        Forms::destroyAll();
        settle();
        ends.clear();
        Form1 *menu = Forms::show<Form1>();
        command(menu, QLatin1String(c.command))->trigger();
        settle();
        if (!c.ended) {
            EXPECT_EQ(openWindows(), c.open) << c.command;
        }
        EXPECT_EQ(!ends.isEmpty(), c.ended) << c.command;
        if (c.ended) {
            // The two commands that leave the program end it at once. Closing the last window is
            // recorded differently, as LastWindowClosed, in the tests further down.
            EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
        }
    }
}

// The report and the exports are a module: without it the menu says so and stays, and a
// list's export item says the same.
TEST_F(MainMenu, WithoutTheReportsModuleTheMenuSaysSoAndStays)
{
    // Has to come before the command that needs the module, so that it looks for a name that
    // doesn't exist.
    ReportsModule::setModuleName(QStringLiteral("tarnwick-no-such-module"));
    // Resets the module name when the test is left, also when a failed ASSERT returns early. The
    // name belongs to ReportsModule and not to the fixture, so without this it would carry over
    // into later tests of the same process.
    const struct Restore
    {
        ~Restore() { ReportsModule::setModuleName(QString()); }
    } restore;
    Form1 *menu = Forms::show<Form1>();
    command(menu, QStringLiteral("occupancy"))->trigger();
    settle();
    EXPECT_EQ(openWindows(), QStringList{QStringLiteral("Form1")});
    ASSERT_EQ(boxes.boxes.size(), 1);
    // Compares the beginning, up to the file name made of the module name and .so, and leaves open
    // what follows. The suffix ties the check to platforms that use it for modules.
    EXPECT_TRUE(boxes.boxes.first().text.startsWith(
        QStringLiteral("无法使用入住情况统计、打印和导出功能:\r\n找不到 Tarnwick 的模块 "
                       "tarnwick-no-such-module.so")))
        << boxes.boxes.first().text.toStdString();
    EXPECT_TRUE(ends.isEmpty());

    // Drops the box from the menu's command, so that the count below is for the export alone.
    boxes.clear();
    // The student list opens without the module. Its export command is what needs it, and its
    // failure must leave the list open.
    menu->student->trigger();
    settle();
    auto *list = Forms::find<FrmMain>();
    ASSERT_NE(list, nullptr);
    QAction *save = list->LstStuInfo->findChild<QAction *>(QStringLiteral("exportList"));
    ASSERT_NE(save, nullptr);
    save->trigger();
    settle();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().value(0).contains(QStringLiteral("tarnwick-no-such-module.so")));
    EXPECT_TRUE(Forms::isLoaded<FrmMain>());
}

TEST_F(MainMenu, GoingBackOpensAFreshMenu)
{
    Form1 *first = Forms::show<Form1>();
    first->return_->trigger();
    settle();
    EXPECT_TRUE(Forms::isLoaded<Form1>());
    // Both menus go by the same window name, so only the address tells a fresh one from the old.
    // first is compared but not read through after settle(), when its object may be gone.
    EXPECT_NE(Forms::find<Form1>(), first);
    // Replacing one menu by another must not count as closing the last window.
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(MainMenu, ClosingTheAboutWindowEndsTheProgram)
{
    Forms::show<Form1>()->guanyu->trigger();
    settle();
    关于 *about = Forms::find<关于>();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), QStringLiteral("关于..."));
    EXPECT_EQ(about->Label1->text(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(about->Label1->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_DOUBLE_EQ(about->Label1->font().pointSizeF(), 21.75);
    for (QLabel *label : {about->Label2, about->Label3, about->Label4, about->Label7}) {
        EXPECT_FALSE(label->text().isEmpty());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        EXPECT_GE(label->width(), label->sizeHint().width()) << "clipped";
        EXPECT_GE(label->height(), label->sizeHint().height()) << "clipped";
    }
    EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Opening About takes the menu off the screen, which must not end the program by itself. About
    // is then the last window, so closing it does.
    EXPECT_TRUE(ends.isEmpty());
    about->close();
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
}

TEST_F(MainMenu, TheAboutWindowClosedByTheWindowSystemAtOnceOrLaterEndsTheProgram)
{
    // The window system's close request, and a window system taking the window away
    // without one, at once after the About window appears and later.
    const struct
    {
        const char *how;
        // Acts on the QWindow beneath the widget, where requests of the window system arrive, and
        // not through QWidget::close(). Hiding it sends no close request at all.
        std::function<void(QWindow *)> close;
    } ways[] = {
        {"close request", [](QWindow *window) { window->close(); }},
        {"hidden", [](QWindow *window) { window->hide(); }},
    };
    for (const auto &way : ways) {
        // Two ways and four delays give eight runs. With 0 the window is closed before the event
        // loop has run again; the other delays let it run for that long first.
        for (const int afterMs : {0, 1, 30, 300}) {
            ends.clear();
            Form1 *menu = Forms::show<Form1>();
            menu->guanyu->trigger();
            // The menu's command runs once its trigger has returned: now, and nothing else.
            QCoreApplication::sendPostedEvents(menu, QEvent::MetaCall);
            if (afterMs > 0)
                QTest::qWait(afterMs);
            关于 *about = Forms::find<关于>();
            ASSERT_NE(about, nullptr);
            // The handle is null until the widget has a native window, and the close below goes
            // through it.
            ASSERT_NE(about->windowHandle(), nullptr);
            way.close(about->windowHandle());
            settle();
            EXPECT_FALSE(Forms::anyVisible()) << way.how << " after " << afterMs << " ms";
            // Exactly one end is wanted: none would leave the program running without a window,
            // and two would mean that closing and hiding were both counted.
            ASSERT_EQ(ends.size(), 1) << way.how << " after " << afterMs << " ms";
            EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
            Forms::destroyAll();
            settle();
        }
    }
}

TEST_F(MainMenu, ClosingTheMenuWindowEndsTheProgram)
{
    Forms::show<Form1>()->close();
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
}

TEST_F(MainMenu, BackingUpSaysWhereTheBackupWentOrWhyThereIsNone)
{
    Form1 *menu = Forms::show<Form1>();
    menu->backup->trigger();
    settle();
    const QList<Backups::Backup> made = Backups::list(db.path());
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("数据库已备份!\r\n备份文件: ") + made.first().path});
    // Queries the backup file itself and not the open database, to show that the students are
    // really in it.
    EXPECT_EQ(fileRows(made.first().path, QStringLiteral("select 学号 from 学生信息 order by 1")),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(openWindows(), QStringList{"Form1"}) << "the menu stays";

    boxes.clear();
    // rmdir() removes a folder only when it is empty, so the backup goes first. A plain file then
    // takes the folder's name, which leaves the next backup no folder to write into.
    QFile::remove(made.first().path);
    QDir().rmdir(Backups::folderOf(db.path()));
    ASSERT_TRUE(QFile(Backups::folderOf(db.path())).open(QIODevice::WriteOnly));
    menu->backup->trigger();
    settle();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("备份数据库失败,请检查备份文件夹[")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes[0].details.isEmpty());
}

TEST_F(MainMenu, BackingUpIntoAChosenFolderPutsTheBackupThere)
{
    Form1 *menu = Forms::show<Form1>();
    const QString stick = db.directory() + QStringLiteral("/U盘");
    ASSERT_TRUE(QDir().mkpath(stick));
    // The first function opens the dialog and the second answers it, as the dialog waits for a
    // choice once it is open.
    inDialog<QFileDialog>([&] { menu->backupTo->trigger(); },
                          [&](QFileDialog *dialog) {
                              EXPECT_EQ(dialog->windowTitle(), QStringLiteral("备份到"));
                              EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
                              choosePath(dialog, stick);
                          });
    const QStringList there = QDir(stick).entryList(QDir::Files);
    ASSERT_EQ(there.size(), 1);
    EXPECT_TRUE(there.first().startsWith(QStringLiteral("db-")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据库已备份!\r\n备份文件: ") + stick +
                                         QLatin1Char('/') + there.first()});
    EXPECT_EQ(fileRows(stick + QLatin1Char('/') + there.first(),
                       QStringLiteral("select 学号 from 学生信息 order by 1")),
              (QStringList{"1", "2", "3"}));
    // list() looks in the folder that belongs to the database, so a backup put elsewhere does not
    // appear in it.
    EXPECT_TRUE(Backups::list(db.path()).isEmpty()) << "nothing in the usual folder";
}

namespace {

// The item of a menu that stands for the action, as a screen reader finds it.
QAccessibleInterface *itemOf(QWidget *menu, QAction *action)
{
    // Qt gives a menu or a menu bar an accessible child for each action, whose object() is that
    // QAction, so comparing pointers is enough. Without an interface for the menu, or without the
    // action in it, the result is null.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; list && i < list->childCount(); ++i) {
        if (list->child(i)->object() == action)
            return list->child(i);
    }
    return nullptr;
}

// What the user sees after a command: the windows on screen, the modal windows that opened,
// the boxes and whether the program ended.
struct Seen
{
    QStringList modals;
    QStringList windows;
    QStringList boxes;
    int ends = 0;
    // windows is left out, because the menu is already on screen before its command runs.
    bool any() const { return !modals.isEmpty() || !boxes.isEmpty() || ends > 0; }
};

} // namespace

// A screen reader runs a menu command by its item's action, as a click would: the action
// returns at once, whether the command opens a window, a dialog or a box, or ends the program.
TEST_F(MainMenu, EveryMenuItemsActionReturnsBeforeItsCommandRuns)
{
    Form1 *menu = Forms::show<Form1>();
    QStringList items;
    for (QMenu *m : {menu->studentroom, menu->chaxun, menu->datasave, menu->help, menu->daily}) {
        for (QAction *action : m->actions()) {
            if (!action->isSeparator())
                items.append(action->objectName());
        }
    }
    // exit sits on the bar itself and in none of the five menus, so the loop above does not meet
    // it.
    items.append(menu->exit->objectName());
    // This menu served to collect the names. The loop below shows a fresh one for each command,
    // since many commands take the menu away.
    Forms::destroyAll();
    settle();
    // What each command shows once it has run.
    const QMap<QString, QString> shown = {
        {"student", "FrmMain"},
        {"intake", "FrmIntake"},
        {"moveOut", "FrmMoveOut"},
        {"buildings", "FrmBuildings"},
        {"return", "Form1"},
        {"cleaneroutput", "FrmMain1"},
        {"occupancy", "FrmOccupancy"},
        {"stays", "FrmStays"},
        {"return1", "Form1"},
        {"manage", "UserAdmin"},
        {"backup", "box"},
        {"backupTo", "backupFolderDialog"},
        {"restore", "FrmRestore"},
        {"users", "FrmUsers"},
        {"auditLog", "FrmLog"},
        {"officeSettings", "FrmOfficeSettings"},
        {"logout", "frmLogin"},
        {"fees", "FrmFees"},
        {"chargeTerm", "FrmChargeTerm"},
        {"owing", "FrmOwing"},
        {"feeTerms", "FrmFeeTerms"},
        {"comeout", "end"},
        {"guanyu", "关于"},
        {"repairs", "FrmRepairs"},
        {"inspections", "FrmInspections"},
        {"visits", "FrmVisits"},
        {"lateReturns", "FrmLateReturns"},
        {"exit", "end"},
    };
    // Together with the lookup in the loop this catches a difference either way: a command without
    // an entry, and an entry whose command is gone. The menus hold 7, 5, 10, 1 and 4 commands,
    // which with exit makes 28 on both sides.
    EXPECT_EQ(QStringList(shown.keys()).size(), items.size());
    for (const QString &name : std::as_const(items)) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(shown.contains(name)) << "a menu item the test does not know";
        menu = Forms::show<Form1>();
        settle();
        boxes.clear();
        ends.clear();
        QAction *action = command(menu, name);
        ASSERT_NE(action, nullptr);
        // The item has to be looked up in the widget that shows it: the menu that owns the action,
        // or the bar if the form owns it. exit is looked up in the bar whatever its parent is.
        QWidget *holder = action->parentWidget() == menu ? menu->menuBar() : action->parentWidget();
        if (name == QLatin1String("exit"))
            holder = menu->menuBar();
        QAccessibleInterface *item = itemOf(holder, action);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->actionInterface(), nullptr);
        Seen seen;
        // Closes a modal window once its name is noted; left open, its own event loop would hold
        // up settle(). The QPointer becomes null if the watcher is deleted earlier, and the delete
        // at the end of the loop then does nothing.
        const QPointer<QObject> watcher = onNextModal([&](QWidget *modal) {
            seen.modals.append(modal->objectName());
            modal->close();
        });
        item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Read before settle(): a command that ran inside doAction() would already have left a
        // box, a modal window or an end here.
        seen.boxes = boxes.texts();
        seen.ends = int(ends.size());
        EXPECT_FALSE(seen.any()) << "the action waited for its command";
        settle();
        seen.windows = openWindows();
        seen.boxes = boxes.texts();
        seen.ends = int(ends.size());
        const QString wanted = shown.value(name);
        // box and end mark the commands without a window of their own to look for. Other entries
        // are window names, accepted among the modal windows as well as the ordinary ones.
        if (wanted == QLatin1String("box"))
            EXPECT_EQ(seen.boxes.size(), 1);
        else if (wanted == QLatin1String("end"))
            EXPECT_EQ(seen.ends, 1);
        else
            EXPECT_TRUE(seen.modals.contains(wanted) || seen.windows.contains(wanted))
                << seen.windows.join(' ').toStdString() << " / "
                << seen.modals.join(' ').toStdString();
        // A watcher that met no modal window is still waiting and would take the one of the next
        // command.
        delete watcher.data();
        Forms::destroyAll();
        settle();
    }
}

// The same for the commands of the lists' context menus (printing, exporting, changing
// rooms): each opens a dialog or a box once its item's action has returned.
TEST_F(MainMenu, EveryContextMenuItemsActionReturnsBeforeItsCommandRuns)
{
    const struct
    {
        const char *window;
        // Opens the window and returns its list as the common base class, so one loop serves all
        // three. It is called inside the loop, after the windows of the case before are gone.
        std::function<QAbstractItemView *()> open;
    } lists[] = {
        {"FrmMain",
         [] {
             Forms::show<Form1>()->student->trigger();
             settle();
             return static_cast<QAbstractItemView *>(Forms::find<FrmMain>()->LstStuInfo);
         }},
        {"FrmRoom",
         [] {
             FrmRoom *rooms = Forms::show<FrmRoom>();
             settle();
             return static_cast<QAbstractItemView *>(rooms->LstRoom);
         }},
        {"FrmOwing",
         [] {
             FrmOwing *owing = Forms::show<FrmOwing>();
             settle();
             return static_cast<QAbstractItemView *>(owing->LstOwing);
         }},
    };
    for (const auto &l : lists) {
        SCOPED_TRACE(l.window);
        QAbstractItemView *view = l.open();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        // The menu the list pops up holds its actions.
        QMenu popup;
        // Under ActionsContextMenu Qt builds the pop-up from the widget's actions(), so this menu
        // has the same items without being shown.
        popup.addActions(view->actions());
        ASSERT_FALSE(view->actions().isEmpty());
        for (QAction *action : view->actions()) {
            SCOPED_TRACE(action->objectName().toStdString());
            boxes.clear();
            QAccessibleInterface *item = itemOf(&popup, action);
            ASSERT_NE(item, nullptr);
            QStringList modals;
            const QPointer<QObject> watcher = onNextModal([&](QWidget *modal) {
                modals.append(modal->objectName());
                modal->close();
            });
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(modals.isEmpty() && boxes.texts().isEmpty())
                << "the action waited for its command";
            // Taken after the action has returned but before its command runs, so a window the
            // command opens shows up as a difference.
            const QStringList before = openWindows();
            settle();
            EXPECT_TRUE(!modals.isEmpty() || !boxes.texts().isEmpty() || openWindows() != before)
                << "the command showed nothing";
            delete watcher.data();
            // Closing one dialog can bring up another, so this goes on until no modal window is
            // left to block the next action.
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            settle();
        }
        Forms::destroyAll();
        settle();
    }
}
