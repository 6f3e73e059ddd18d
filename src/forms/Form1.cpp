/*
 * Builds the window with the main menu and connects its commands to other windows, backups and the
 * end of the program. The constructor makes the menus and their actions before it connects any
 * handler, as the handlers need the finished actions. Navigation goes through three small
 * templates, which differ in whether this window is unloaded before or after the target is shown,
 * and in whether the target is marked to lead back to the menu. Other commands open a modal window
 * and leave this one loaded. The backup and restore commands ask for the database path anew on
 * every run and stop with a notice when it names a server.
 */
#include "Form1.h"

#include "FrmBuildings.h"
#include "FrmChargeTerm.h"
#include "FrmFeeTerms.h"
#include "FrmFees.h"
#include "FrmInspections.h"
#include "FrmIntake.h"
#include "FrmLateReturns.h"
#include "FrmLog.h"
#include "FrmMain.h"
#include "FrmMain1.h"
#include "FrmMoveOut.h"
#include "FrmOfficeSettings.h"
#include "FrmOwing.h"
#include "FrmRepairs.h"
#include "FrmRestore.h"
#include "FrmStays.h"
#include "FrmUsers.h"
#include "FrmVisits.h"
#include "UserAdmin.h"
#include "common/BackupBoxes.h"
#include "common/BusyCursor.h"
#include "common/MenuCommand.h"
#include "common/MessageBox.h"
#include "common/ReportsModule.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "data/base/PathCheck.h"
#include "data/files/Backups.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "frmLogin.h"
#include "关于.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

namespace {

// The object name is given apart from the caption, so code that looks the menu up by name doesn't
// depend on the Chinese text. The bar owns the menu.
QMenu *menu(QMenuBar *bar, const char *name, const QString &text)
{
    QMenu *m = bar->addMenu(text);
    m->setObjectName(QLatin1String(name));
    return m;
}

// Appends at the end of the menu, so the order of the calls is the order on screen. An item that
// belongs further up has to be inserted before an existing one instead.
QAction *item(QMenu *m, const char *name, const QString &text)
{
    QAction *a = m->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

// The windows opened from here come back here through the window registry.
[[maybe_unused]] const bool knownAsTheMainMenu =
    (Forms::setMainMenu([] { Forms::show<Form1>(); }), true);

} // namespace

Form1::Form1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("宿舍管理"));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setPixmap(QPixmap(QStringLiteral(":/background.png")));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The window takes ownership of the label, which fills the area under the menu bar; the
    // picture keeps its size and stays in the top left corner.
    setCentralWidget(picture);

    QMenuBar *bar = menuBar();
    studentroom = menu(bar, "studentroom", QStringLiteral("学生宿舍信息"));
    student = item(studentroom, "student", QStringLiteral("学生幸福之家"));
    // The object name is "return" without the underscore, which the member needs only because the
    // word is reserved in C++.
    return_ = item(studentroom, "return", QStringLiteral("退回界面"));
    // The batches come above the menu's own 退回界面.
    intake = new QAction(QStringLiteral("批量入住…"), studentroom);
    intake->setObjectName(QStringLiteral("intake"));
    moveOut = new QAction(QStringLiteral("批量退宿…"), studentroom);
    moveOut->setObjectName(QStringLiteral("moveOut"));
    buildings = new QAction(QStringLiteral("楼栋管理…"), studentroom);
    buildings->setObjectName(QStringLiteral("buildings"));
    // Inserts the three in list order before return_. They were made with new because addAction on
    // the menu would have put them below it.
    studentroom->insertActions(return_, {intake, moveOut, buildings});
    // The fees come after the batches, above 退回界面 as well.
    fees = new QAction(QStringLiteral("收费…"), studentroom);
    fees->setObjectName(QStringLiteral("fees"));
    chargeTerm = new QAction(QStringLiteral("生成本学期费用…"), studentroom);
    chargeTerm->setObjectName(QStringLiteral("chargeTerm"));
    // Each insertion lands directly above return_, so these three calls build downwards:
    // separator, the two fee items, separator. Swapping them changes the menu.
    studentroom->insertSeparator(return_);
    studentroom->insertActions(return_, {fees, chargeTerm});
    studentroom->insertSeparator(return_);
    // Each menu's own items in their order; what was added goes before the item that leaves.
    chaxun = menu(bar, "chaxun", QStringLiteral("查询输出"));
    cleaneroutput = item(chaxun, "cleaneroutput", QStringLiteral("宿舍基本情况的查询"));
    occupancy = item(chaxun, "occupancy", QStringLiteral("入住情况统计"));
    stays = item(chaxun, "stays", QStringLiteral("住宿记录"));
    owing = item(chaxun, "owing", QStringLiteral("欠费名单"));
    return1 = item(chaxun, "return1", QStringLiteral("退出"));
    datasave = menu(bar, "datasave", QStringLiteral("系统维护"));
    manage = item(datasave, "manage", QStringLiteral("管理员权限"));
    datasave->addSeparator();
    backup = item(datasave, "backup", QStringLiteral("备份数据库"));
    backupTo = item(datasave, "backupTo", QStringLiteral("备份到…"));
    restore = item(datasave, "restore", QStringLiteral("恢复备份…"));
    datasave->addSeparator();
    users = item(datasave, "users", QStringLiteral("用户管理"));
    auditLog = item(datasave, "auditLog", QStringLiteral("操作记录"));
    officeSettings = item(datasave, "officeSettings", QStringLiteral("办公室设置…"));
    feeTerms = item(datasave, "feeTerms", QStringLiteral("学期与收费标准…"));
    // Ties five maintenance items to the right each one needs. The actions must exist by now, and
    // a new item that needs a right belongs in this list too.
    offerOnlyWith(restore, Rights::Right::Restore);
    offerOnlyWith(users, Rights::Right::ManageUsers);
    offerOnlyWith(auditLog, Rights::Right::ReadLog);
    offerOnlyWith(officeSettings, Rights::Right::ChangeSettings);
    offerOnlyWith(feeTerms, Rights::Right::SetFees);
    // Qt menus show no tool tips unless told to; without this the explanation set on logout below
    // would not appear.
    datasave->setToolTipsVisible(true);
    datasave->addSeparator();
    logout = item(datasave, "logout", QStringLiteral("注销"));
    logout->setToolTip(QStringLiteral("关闭所有窗口,回到登录窗口,换一个用户登录"));
    comeout = item(datasave, "comeout", QStringLiteral("退出系统"));
    help = menu(bar, "help", QStringLiteral("帮助"));
    guanyu = item(help, "guanyu", QStringLiteral("关于Tarnwick"));
    // The registers come last before the bar's own 退出.
    daily = menu(bar, "daily", QStringLiteral("日常管理"));
    repairs = item(daily, "repairs", QStringLiteral("报修"));
    inspections = item(daily, "inspections", QStringLiteral("卫生检查"));
    visits = item(daily, "visits", QStringLiteral("访客登记"));
    lateReturns = item(daily, "lateReturns", QStringLiteral("晚归登记"));
    // An action placed directly on the bar, not a menu: one click triggers it.
    exit = bar->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("exit"));

    // Every command runs once its item's trigger has returned: several open a dialog or a
    // box.
    onMenuCommand(student, this, [this] { closeThenShow<FrmMain>(); });
    onMenuCommand(cleaneroutput, this, [this] { closeThenShow<FrmMain1>(); });
    // The report lives in a module of its own: the menu stays when it cannot be loaded.
    onMenuCommand(occupancy, this, [this] {
        // The table is fetched before the menu is unloaded, so a null result leaves this window
        // open. After the unload only the local pointer is used, nothing of this object.
        if (const ReportsModule::Table *reports = ReportsModule::table()) {
            Forms::unload(this);
            reports->showOccupancy();
        }
    });
    onMenuCommand(stays, this, [this] { showLeadingBack<FrmStays>(); });
    // The target is this same class: the present menu is unloaded and a Form1 is shown again, with
    // its start-up steps run for a newly loaded one.
    onMenuCommand(return_, this, [this] { closeThenShow<Form1>(); });
    onMenuCommand(return1, this, [this] { closeThenShow<Form1>(); });
    onMenuCommand(manage, this, [this] { showThenClose<UserAdmin>(); });
    onMenuCommand(guanyu, this, [this] { showThenClose<关于>(); });
    onMenuCommand(logout, this, [] { frmLogin::logOut(); });
    onMenuCommand(comeout, this, [] { endProgram(); });
    onMenuCommand(exit, this, [] { endProgram(); });
    onMenuCommand(backup, this, [this] { backUpNow(); });
    onMenuCommand(backupTo, this, [this] { backUpInto(); });
    onMenuCommand(restore, this, [this] { restoreBackup(); });
    onMenuCommand(intake, this, [this] { closeThenShow<FrmIntake>(); });
    onMenuCommand(moveOut, this, [this] { closeThenShow<FrmMoveOut>(); });
    onMenuCommand(buildings, this, [this] { closeThenShow<FrmBuildings>(); });
    // Modal windows are opened without unloading the menu, so it is still there when they close.
    // These handlers use nothing of this object and capture nothing.
    onMenuCommand(officeSettings, this, [] { Forms::showModal<FrmOfficeSettings>(); });
    onMenuCommand(users, this, [this] { closeThenShow<FrmUsers>(); });
    onMenuCommand(fees, this, [] { Forms::showModal<FrmFees>(); });
    onMenuCommand(chargeTerm, this, [] { Forms::showModal<FrmChargeTerm>(); });
    onMenuCommand(feeTerms, this, [] { Forms::showModal<FrmFeeTerms>(); });
    onMenuCommand(owing, this, [this] { showLeadingBack<FrmOwing>(); });
    onMenuCommand(auditLog, this, [this] { closeThenShow<FrmLog>(); });
    onMenuCommand(repairs, this, [this] { showLeadingBack<FrmRepairs>(); });
    onMenuCommand(inspections, this, [this] { showLeadingBack<FrmInspections>(); });
    onMenuCommand(visits, this, [this] { showLeadingBack<FrmVisits>(); });
    onMenuCommand(lateReturns, this, [this] { showLeadingBack<FrmLateReturns>(); });

    // A twip is 1/1440 inch, so at 96 dots per inch this is 563 by 428 pixels.
    resize(clientSizeTwips(8445, 6420));
}

// Puts the switch to the intake window off until the event loop runs again, so this window isn't
// unloaded in the middle of its own loading.
void Form1::formLoad()
{
    // A spreadsheet brought to the first-run window: its students come in after the login.
    if (!FrmIntake::sheetAfterLogin().isEmpty())
        QTimer::singleShot(0, this, [this] {
            // The window may have been unloaded before the timer fires; then the sheet is not
            // taken and stays pending. Otherwise it is taken before closeThenShow starts, thus
            // before the unload.
            if (Forms::isLoaded(this))
                closeThenShow<FrmIntake>(FrmIntake::takeSheetAfterLogin());
        });
}

// Unloads first, then shows. After the unload the body uses only its arguments and static calls;
// keep it that way, and pass no argument that refers to a part of this window.
template <class Target, class... Opening> void Form1::closeThenShow(Opening &&...opening)
{
    Forms::unload(this);
    Forms::show<Target>(std::forward<Opening>(opening)...);
}

// The target is looked up again after it was shown, since it may not be loaded any more; in that
// case there is nothing to mark. Here too, nothing of this object is touched after the unload.
template <class Target> void Form1::showLeadingBack()
{
    closeThenShow<Target>();
    if (Target *opened = Forms::find<Target>())
        Forms::leadsBackToMenu(opened);
}

// The reverse order of closeThenShow: the target is shown while the menu is still loaded. The
// unload has to stay the last statement.
template <class Target> void Form1::showThenClose()
{
    Forms::show<Target>();
    Forms::unload(this);
}

// Makes a backup without asking for a place; the path in the closing message comes from the
// result.
void Form1::backUpNow()
{
    const QString database = programDatabase(Separator::WhenMissing);
    if (DatabaseLocation::isServer(database)) {
        showServerKeepsItsBackups(database);
        return;
    }
    // Declared outside the inner block so that the result outlives the busy cursor, which ends
    // with the block, before any message box opens.
    Fallible<Backups::Made> made;
    {
        const BusyCursor busy;
        made = Backups::make(database);
    }
    // The path may be read only after this test; on failure the outcome's text says why.
    if (!made) {
        showBackupFailed(database, made.outcome.text);
        return;
    }
    msgBox(QStringLiteral("数据库已备份!\r\n备份文件: %1").arg(made->path));
}

// As backUpNow, but into a folder the user picks. The server check comes first, so nobody chooses
// a folder for a backup that can't be made here.
void Form1::backUpInto()
{
    const QString database = programDatabase(Separator::WhenMissing);
    if (DatabaseLocation::isServer(database)) {
        showServerKeepsItsBackups(database);
        return;
    }
    // A folder of the user's: a memory stick, a network share.
    QFileDialog dialog(this, QStringLiteral("备份到"));
    dialog.setObjectName(QStringLiteral("backupFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("备份到这里"));
    // Cancelling ends the command without a message. The test for an empty list also guards the
    // first() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().first();
    // The folder is checked before any copying starts, together with what gets added to the path;
    // a refusal is shown in the check's own words.
    if (const Outcome usable = usablePath(folder, addedBesideDatabase); !usable) {
        msgBox(usable.text);
        return;
    }
    Fallible<Backups::Made> made;
    {
        const BusyCursor busy;
        made = Backups::makeInto(database, folder);
    }
    if (!made) {
        showBackupFailedIn(folder, made.outcome.text);
        return;
    }
    msgBox(QStringLiteral("数据库已备份!\r\n备份文件: %1").arg(made->path));
}

// Leaves the choice of backup to the modal window and goes on only when that reports Accepted; any
// other result changes nothing here, and the menu stays.
void Form1::restoreBackup()
{
    const QString database = programDatabase(Separator::WhenMissing);
    if (DatabaseLocation::isServer(database)) {
        showServerKeepsItsBackups(database);
        return;
    }
    if (Forms::showModal<FrmRestore>() != QDialog::Accepted)
        return;
    // Every table is another now: every window open reads it afresh, and the student list
    // shows it.
    using DBCtrl::Table;
    // The change must be noted before the student list opens. The flags name the tables concerned;
    // a table added to the database later has to be added here as well, or windows showing it may
    // keep old rows.
    DBCtrl::noteChange({Table::Students | Table::Rooms | Table::Types | Table::Users |
                            Table::Settings | Table::Stays,
                        {}});
    closeThenShow<FrmMain>();
}
