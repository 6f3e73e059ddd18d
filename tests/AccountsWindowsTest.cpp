// Several clerks at the windows: what each role is offered, the login that reads the role and
// makes a name wait after wrong passwords, user management, and the log of changes.

#include "data/dormitory/RecordOperations.h"
#include "support/FormTest.h"
#include "support/SpreadsheetReader.h"

#include "common/ReportView.h"
#include "common/mdlCommon.h"
#include "data/accounts/AuditLog.h"
#include "data/base/Password.h"
#include "data/base/Session.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/FrmLog.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRoom.h"
#include "forms/FrmUsers.h"
#include "forms/frmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace {

using Role = Session::Role;

// admin, an administrator, and 小王, a clerk; both with the password "pw".
QStringList clerkSeed()
{
    // The update has no condition, so it reaches the users already in the standard data; 小王 is
    // added after it with a hash of the same password.
    QStringList seed = standardSeed();
    seed.append(QStringLiteral("update \"Users\" set \"Password\" = '%1'")
                    .arg(hashPassword(QStringLiteral("pw"))));
    seed.append(QStringLiteral("insert into \"Users\" values ('小王', '%1')")
                    .arg(hashPassword(QStringLiteral("pw"))));
    seed.append(QStringLiteral("insert into 用户角色 values ('小王', '值班员')"));
    return seed;
}

// Starts each test from clerkSeed. Tests either set the session directly with as() or go through
// the login window with attempt().
class Accounts : public FormTest
{
protected:
    Accounts() : FormTest(clerkSeed()) {}

    // Sets the session without a login, so the name needn't exist in the database.
    void as(const QString &name, Role role)
    {
        Session::setUser(name);
        Session::setRole(role);
    }
    // One login attempt in the real login window, opened afresh when none is open.
    void attempt(const QString &name, const QString &password)
    {
        frmLogin *login = Forms::show<frmLogin>();
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        settle();
    }
    QStringList users() const
    {
        // One line per user, such as "admin|管理员". The left join keeps a user who has no role row
        // and shows "-" for the role, so a lost role would be noticed.
        return db.rows(QStringLiteral(
            "select u.\"Name\", coalesce(r.角色, '-') from \"Users\" u left join 用户角色 r on "
            "r.用户名 = u.\"Name\" order by u.\"Name\""));
    }
};

const QString clerkOnly = QStringLiteral("只有管理员才能%1。");

} // namespace

TEST_F(Accounts, AClerkIsOfferedOnlyWhatAClerkMayDoAndToldWhy)
{
    // Both roles go through the same checks, so a command that is locked for everybody, or for
    // nobody, fails in one of the two rounds.
    for (const Role role : {Role::Administrator, Role::Clerk}) {
        as(QStringLiteral("someone"), role);
        const bool admin = role == Role::Administrator;
        Form1 *menu = Forms::show<Form1>();
        const struct
        {
            QAction *action;
            QString why;
        } items[] = {{menu->restore, clerkOnly.arg("恢复备份")},
                     {menu->users, clerkOnly.arg("管理用户")},
                     {menu->auditLog, clerkOnly.arg("查看操作记录")}};
        for (const auto &item : items) {
            EXPECT_EQ(item.action->isEnabled(), admin) << item.action->text().toStdString();
            // A QAction without a tooltip of its own reports its text instead, so only the clerk's
            // tooltip is compared. The buttons below have no such fallback and must be empty for
            // an administrator.
            if (!admin) {
                EXPECT_EQ(item.action->toolTip(), item.why);
            }
        }
        EXPECT_TRUE(menu->backup->isEnabled());
        EXPECT_TRUE(menu->manage->isEnabled()) << "every user changes their own password";
        EXPECT_TRUE(menu->student->isEnabled());

        FrmRoom *rooms = Forms::get<FrmRoom>();
        const struct
        {
            QPushButton *button;
            QString why;
        } buttons[] = {{rooms->BtnRoomDel, clerkOnly.arg("删除房间")},
                       {rooms->BtnClassEdit, clerkOnly.arg("修改房间类型")},
                       {rooms->BtnClassDel, clerkOnly.arg("删除房间类型")}};
        for (const auto &b : buttons) {
            EXPECT_EQ(b.button->isEnabled(), admin) << b.button->objectName().toStdString();
            EXPECT_EQ(b.button->toolTip(), admin ? QString() : b.why);
        }
        for (QPushButton *b : {rooms->BtnRoomAdd, rooms->BtnRoomEdit, rooms->BtnClassAdd})
            EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
        // The windows are built anew for the next role, so nothing set for the administrator
        // carries over.
        Forms::destroyAll();
        settle();
    }
}

TEST_F(Accounts, TheLoginTakesTheRoleTheDatabaseGivesNeverTheDesksSettings)
{
    // Begins with nobody logged in, so the name and role checked below can only come from the
    // login.
    as(QString(), Role::None);
    // A desk's settings file that claims more changes nothing.
    QSettings settings;
    settings.setValue(QStringLiteral("role"), QStringLiteral("管理员"));
    settings.setValue(QStringLiteral("user"), QStringLiteral("admin"));
    settings.sync();
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    ASSERT_TRUE(Forms::isLoaded<Form1>());
    EXPECT_EQ(Session::user(), QStringLiteral("小王"));
    EXPECT_EQ(Session::role(), Role::Clerk);
    EXPECT_FALSE(Forms::find<Form1>()->users->isEnabled());
    // Taken out again so that the later logins, and other tests, don't find them.
    settings.remove(QStringLiteral("role"));
    settings.remove(QStringLiteral("user"));

    // Made an administrator on another desk: the next login has the rights.
    db.exec(QStringLiteral("update 用户角色 set 角色 = '管理员' where 用户名 = '小王'"));
    // Closes the menu, so that attempt opens a new login window. The change in the database counts
    // from the next login.
    Forms::destroyAll();
    settle();
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    EXPECT_EQ(Session::role(), Role::Administrator);
    EXPECT_TRUE(Forms::find<Form1>()->users->isEnabled());

    // A name without a role the program knows has none of an administrator's rights.
    db.exec(QStringLiteral("update 用户角色 set 角色 = 'root' where 用户名 = '小王'"));
    Forms::destroyAll();
    settle();
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    // The login itself still succeeds and the menu opens; it is the rights that are missing.
    EXPECT_EQ(Session::role(), Role::None);
    EXPECT_FALSE(Forms::find<Form1>()->users->isEnabled());
}

TEST_F(Accounts, FiveWrongPasswordsInARowMakeTheNameWaitOnTheNextRunAndEveryDesk)
{
    // The first run ends at its third wrong password, as it always has.
    for (int i = 0; i < 3; ++i)
        attempt(QStringLiteral("小王"), QStringLiteral("wrong"));
    // The end of the program is recorded in ends instead of stopping the test.
    ASSERT_EQ(ends.size(), 1);
    Forms::destroyAll();
    settle();
    boxes.clear();
    // The next run: two more make five in a row.
    attempt(QStringLiteral("小王"), QStringLiteral("wrong"));
    attempt(QStringLiteral("小王"), QStringLiteral("also wrong"));
    // The fifth wrong password still gets the ordinary message; the wait shows only at the next
    // try.
    EXPECT_EQ(boxes.texts(), QStringList(2, QStringLiteral("用户名或密码不对！")));
    boxes.clear();
    // Now even the right password waits; the try is not counted.
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("口令连续输错的次数太多,请在")))
        << boxes.texts().first().toStdString();
    EXPECT_TRUE(boxes.texts().first().endsWith(QStringLiteral("秒后再试!")));
    EXPECT_EQ(boxes.boxes.first().title, QStringLiteral("提示"));
    EXPECT_FALSE(Forms::isLoaded<Form1>());
    // Two counts are kept apart here. The window's own began at 0 with this run and stands at 2;
    // the one in the database went on from the first run, 3 + 2 = 5. The refused sixth try raised
    // neither.
    EXPECT_EQ(Forms::find<frmLogin>()->failedAttempts(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("select 次数 from 登录失败 where 用户名 = '小王'")),
              QStringLiteral("5"));
    // Other names are not held up.
    attempt(QStringLiteral("admin"), QStringLiteral("pw"));
    ASSERT_TRUE(Forms::isLoaded<Form1>());

    // Once the wait is over (as another desk's clock sees it), the right password logs in
    // and the count starts again.
    Forms::destroyAll();
    settle();
    // Moves the last failure far into the past instead of waiting in the test.
    db.exec(QStringLiteral("update 登录失败 set 最后失败 = '2020-01-01T00:00:00Z'"));
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    // The menu admin had opened was closed above, so this one comes from 小王's login. Success
    // removes the row of failures altogether, rather than setting it to 0.
    EXPECT_TRUE(Forms::isLoaded<Form1>());
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 登录失败")), QStringLiteral("0"));
}

// The failure's box keeps its words; under them it says what the wrong passwords in a row,
// counted on every desk and in every run, lead to. Each is in the log, never the password.
TEST_F(Accounts, TheLoginSaysHowManyTriesAreLeftBeforeTheWaitAcrossRuns)
{
    const QString note = QStringLiteral("这个用户名已连续输错 %1 次口令,再输错 %2 次就须等待 30 "
                                        "秒才能再试。");
    const struct
    {
        int run;
        QString name, password, more;
    } tries[] = {
        {1, "小王", "错1", ""},
        {1, "admin", "错2", ""},
        {1, "小王", "错3", ""},
        // The third of the run ends it, after its box.
        {2, "小王", "错4", note.arg(3).arg(2)},
        {2, "小王", "错5", note.arg(4).arg(1)},
        {2, "小王", "错6", "这个用户名已连续输错 5 次口令,须等待 30 秒才能再试。"},
    };
    int run = 1;
    for (const auto &t : tries) {
        if (t.run != run) {
            ASSERT_EQ(ends.size(), 1);
            ends.clear();
            Forms::destroyAll();
            settle();
            run = t.run;
        }
        boxes.clear();
        attempt(t.name, t.password);
        ASSERT_EQ(boxes.boxes.size(), 1) << t.password.toStdString();
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("用户名或密码不对！"));
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes.boxes[0].more, t.more) << t.password.toStdString();
    }
    EXPECT_EQ(db.rows(QStringLiteral("select 用户, 操作, 新值 from 操作记录 where 对象 = '用户' "
                                     "order by 编号")),
              (QStringList{"小王|登录失败|连续输错 1 次", "admin|登录失败|连续输错 1 次",
                           "小王|登录失败|连续输错 2 次", "小王|登录失败|连续输错 3 次",
                           "小王|登录失败|连续输错 4 次", "小王|登录失败|连续输错 5 次",
                           "小王|锁定|须等待 30 秒"}));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from 操作记录 where 新值 like '%错%' and "
                                       "新值 not like '连续输错%'")),
              QStringLiteral("0"));
    // A right password logs in, and says so in the log.
    db.exec(QStringLiteral("delete from 登录失败"));
    Forms::destroyAll();
    settle();
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    ASSERT_TRUE(Forms::isLoaded<Form1>());
    EXPECT_EQ(db.scalar(QStringLiteral("select 用户 || 操作 || 新值 from 操作记录 order by 编号 "
                                       "desc limit 1")),
              QStringLiteral("小王登录角色: 值班员"));
}

TEST_F(Accounts, ADeskClockEarlierThanTheLastWrongPasswordIsToldAndNothingIsChecked)
{
    // Five wrong passwords in a row, the last written by a desk whose clock was ahead.
    db.exec(QStringLiteral("insert into 登录失败 values ('小王', 5, '2999-01-01T00:00:00Z')"));
    attempt(QStringLiteral("小王"), QStringLiteral("pw"));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts().first(),
              QStringLiteral("口令连续输错的次数太多,而本机的时钟早于上次输错的时间(%1),请先把"
                             "时钟调对再登录!")
                  .arg(AuditLog::timeText(Value(QStringLiteral("2999-01-01T00:00:00Z")))));
    EXPECT_EQ(boxes.boxes.first().title, QStringLiteral("提示"));
    EXPECT_FALSE(Forms::isLoaded<Form1>());
    EXPECT_EQ(Forms::find<frmLogin>()->failedAttempts(), 0) << "not counted";
    EXPECT_EQ(db.scalar(QStringLiteral("select 次数 || 最后失败 from 登录失败")),
              QStringLiteral("52999-01-01T00:00:00Z"));
}

// The role of the account selected in the list is no default for a new user: a name typed
// for one is a clerk's until the user chooses its role.
TEST_F(Accounts, ANewUsersRoleIsAClerksUntilTheUserChoosesAnother)
{
    Forms::show<Form1>()->users->trigger();
    settle();
    FrmUsers *window = Forms::find<FrmUsers>();
    ASSERT_NE(window, nullptr);
    const struct
    {
        int selected; // the row selected first
        QString typed;
        QString chosen; // the role the user chose after typing; none when empty
        QString shown;  // what the role box shows before 添加用户
    } cases[] = {
        {0, "lisi", "", "值班员"},          // admin's row, an administrator's
        {1, "wangwu", "", "值班员"},        // 小王's row, a clerk's
        {0, "zhaoliu", "管理员", "管理员"}, // chosen, and kept as the name is typed on
        {0, "admin", "", "管理员"},         // typed back to the selected account's own name
    };
    for (const auto &c : cases) {
        clickRow(window->LstUsers, c.selected);
        window->TxtUserName->clear();
        QTest::keyClicks(window->TxtUserName, c.typed.left(2));
        if (!c.chosen.isEmpty())
            choose(window->CbxRole, c.chosen);
        QTest::keyClicks(window->TxtUserName, c.typed.mid(2));
        EXPECT_EQ(window->CbxRole->currentText(), c.shown) << c.typed.toStdString();
        if (c.typed == QLatin1String("admin"))
            continue;
        window->TxtPassword->setText(QStringLiteral("pw1"));
        window->TxtRePassword->setText(QStringLiteral("pw1"));
        boxes.clear();
        QTest::mouseClick(window->BtnUserAdd, Qt::LeftButton);
        settle();
        EXPECT_EQ(boxes.texts(),
                  QStringList{QStringLiteral("用户[%1]已添加,角色为%2!").arg(c.typed, c.shown)});
        EXPECT_EQ(
            db.scalar(QStringLiteral("select 角色 from 用户角色 where 用户名 = '%1'").arg(c.typed)),
            c.shown);
    }
}

// 注销 for a change of desk: whatever is open closes, the session ends without the program
// ending, and the next user logs in with their own rights.
TEST_F(Accounts, LoggingOutClosesEveryWindowEndsTheSessionAndAsksWhoComesNext)
{
    const struct
    {
        const char *label;
        std::function<Form1 *()> open; // the main menu, with what else is open beside it
        QStringList before;
    } cases[] = {
        {"the main menu alone", [] { return Forms::show<Form1>(); }, {"Form1"}},
        {"the query window kept open beside it",
         [] {
             Forms::show<Form1>()->cleaneroutput->trigger();
             settle();
             QTest::mouseClick(Forms::find<FrmMain1>()->BtnCancel, Qt::LeftButton);
             settle();
             return Forms::find<Form1>();
         },
         {"Form1", "FrmMain1"}},
    };
    for (const auto &c : cases) {
        Forms::destroyAll();
        settle();
        attempt(QStringLiteral("admin"), QStringLiteral("pw"));
        ASSERT_EQ(Session::user(), QStringLiteral("admin")) << c.label;
        Form1 *menu = c.open();
        ASSERT_NE(menu, nullptr) << c.label;
        EXPECT_EQ(openWindows(), c.before) << c.label;
        ASSERT_TRUE(DBCtrl::ExecuteSQL(QStringLiteral("select 1")));
        boxes.clear();
        menu->logout->trigger();
        settle();
        EXPECT_EQ(openWindows(), QStringList{"frmLogin"}) << c.label;
        EXPECT_TRUE(ends.isEmpty()) << c.label;
        EXPECT_TRUE(boxes.boxes.isEmpty()) << c.label;
        EXPECT_EQ(Session::user(), QString()) << c.label;
        EXPECT_EQ(Session::role(), Role::None) << c.label;
        EXPECT_EQ(gUserName, QString()) << c.label;
        EXPECT_EQ(Forms::find<frmLogin>()->failedAttempts(), 0) << c.label;
        EXPECT_EQ(Forms::find<frmLogin>()->txtUserName->text(), QString()) << c.label;

        // The next user, with a clerk's rights, and the log names them.
        attempt(QStringLiteral("小王"), QStringLiteral("pw"));
        EXPECT_EQ(openWindows(), QStringList{"Form1"}) << c.label;
        EXPECT_EQ(Session::role(), Role::Clerk) << c.label;
        EXPECT_FALSE(Forms::find<Form1>()->users->isEnabled()) << c.label;
        ASSERT_TRUE(DBCtrl::AddStuInfo(20, QStringLiteral("新生"), QStringLiteral("女"),
                                       roomNo(201), 18, QString(), QString(),
                                       QStringLiteral("2026/9/1")));
        EXPECT_EQ(db.scalar(QStringLiteral("select 用户 from 操作记录 where 记录 = '20' order by "
                                           "编号 desc limit 1")),
                  QStringLiteral("小王"))
            << c.label;
        ASSERT_TRUE(DBCtrl::DelStuInfo(20));
    }
}

TEST_F(Accounts, TheUsersWindowAddsChangesAndRemovesUsersByTheRules)
{
    // Opened from the menu, so that the menu is there to return to at the end.
    Forms::show<Form1>()->users->trigger();
    settle();
    FrmUsers *window = Forms::find<FrmUsers>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 用户管理"));
    EXPECT_EQ(listed(window->LstUsers), (QStringList{"admin|管理员", "小王|值班员"}));
    EXPECT_EQ(window->TxtUserName->text(), QStringLiteral("admin")) << "the user logged in";
    const auto fill = [&](const QString &name, const QString &role, const QString &password,
                          const QString &again) {
        window->TxtUserName->setText(name);
        window->CbxRole->setCurrentText(role);
        window->TxtPassword->setText(password);
        window->TxtRePassword->setText(again);
    };
    // Clears the recorded boxes first, so the texts returned belong to this click alone.
    const auto press = [&](QPushButton *button) {
        boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
        return boxes.texts();
    };

    // The first-run window's rules for a new user, and a name that is taken.
    const struct
    {
        QString name, password, again, box;
    } refused[] = {
        {"  ", "a", "a", "用户名不能为空!"},
        {"小李", "", "", "口令不能为空!"},
        {"小李", "a", "b", "两次输入的口令不一致!"},
        {"小王", "a", "a", "已有用户[小王],请换一个用户名!"},
    };
    for (const auto &c : refused) {
        fill(c.name, QStringLiteral("值班员"), c.password, c.again);
        EXPECT_EQ(press(window->BtnUserAdd), QStringList{c.box}) << c.box.toStdString();
    }
    // None of the four refusals may have left a user behind.
    const QStringList before = users();
    EXPECT_EQ(before, (QStringList{"admin|管理员", "小王|值班员"}));

    fill(QStringLiteral("小李"), QStringLiteral("管理员"), QStringLiteral("新口令"),
         QStringLiteral("新口令"));
    EXPECT_EQ(press(window->BtnUserAdd), QStringList{"用户[小李]已添加,角色为管理员!"});
    // The new user is listed last, which makes 小李 row 2 for the clicks further down.
    EXPECT_EQ(listed(window->LstUsers),
              (QStringList{"admin|管理员", "小王|值班员", "小李|管理员"}));
    // The stored value is a hash, so it is checked with verifyPassword and not compared as text.
    EXPECT_TRUE(verifyPassword(db.scalar(QStringLiteral("select \"Password\" from \"Users\" "
                                                        "where \"Name\" = '小李'")),
                               QStringLiteral("新口令")));
    EXPECT_TRUE(window->TxtPassword->text().isEmpty());

    // 小王 becomes an administrator, then gets a new password.
    clickRow(window->LstUsers, 1);
    EXPECT_EQ(window->TxtUserName->text(), QStringLiteral("小王"));
    EXPECT_EQ(window->CbxRole->currentText(), QStringLiteral("值班员"));
    window->CbxRole->setCurrentText(QStringLiteral("管理员"));
    EXPECT_EQ(press(window->BtnRoleSet), QStringList{"用户[小王]的角色已改为管理员!"});
    clickRow(window->LstUsers, 1);
    window->TxtPassword->setText(QStringLiteral("x1"));
    window->TxtRePassword->setText(QStringLiteral("x2"));
    EXPECT_EQ(press(window->BtnPasswordSet), QStringList{"两次输入的口令不一致!"});
    // Only the repeated password is corrected, which shows that the refused try left the first
    // field as it was.
    window->TxtRePassword->setText(QStringLiteral("x1"));
    EXPECT_EQ(press(window->BtnPasswordSet), QStringList{"用户[小王]的口令已重设!"});

    // One's own account stays; another goes after the question, only on OK.
    clickRow(window->LstUsers, 0);
    EXPECT_EQ(press(window->BtnUserDel), QStringList{"不能删除正在使用的账户[admin]!"});
    clickRow(window->LstUsers, 2);
    // One answer for one box: the next question, with no answer prepared, is taken as confirmed,
    // as the deletion below shows.
    boxes.answers = {MsgAnswer::Cancel};
    EXPECT_EQ(press(window->BtnUserDel), QStringList{"你确定要删除用户[小李]吗?"});
    EXPECT_EQ(boxes.boxes.first().title, QStringLiteral("警告 - 删除用户"));
    // Cancelling leaves all three users.
    EXPECT_EQ(users().size(), 3);
    clickRow(window->LstUsers, 2);
    EXPECT_EQ(press(window->BtnUserDel),
              (QStringList{"你确定要删除用户[小李]吗?", "用户[小李]已删除!"}));
    EXPECT_EQ(users(), (QStringList{"admin|管理员", "小王|管理员"}));

    // Every change is in the log, under the name of whoever made it.
    EXPECT_EQ(db.rows(QStringLiteral("select 用户, 操作, 记录 from 操作记录 order by 编号")),
              (QStringList{"admin|添加|小李", "admin|修改|小王", "admin|修改口令|小王",
                           "admin|删除|小李"}));
    window->BtnReturn->click();
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

TEST_F(Accounts, TheLastAdministratorStaysOneAndWhoGivesUpTheRoleLosesItAtOnce)
{
    Forms::show<FrmUsers>();
    settle();
    FrmUsers *window = Forms::find<FrmUsers>();
    // Row 0 is admin, the only administrator in the seed, as 小王 is a clerk.
    clickRow(window->LstUsers, 0);
    window->CbxRole->setCurrentText(QStringLiteral("值班员"));
    QTest::mouseClick(window->BtnRoleSet, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{"用户[admin]是最后一个管理员,不能删除,也不能改为值班员!"});
    EXPECT_EQ(Session::role(), Role::Administrator);

    // With another administrator, one's own role may go: this window closes, the menu shows
    // a clerk's commands.
    db.exec(QStringLiteral("update 用户角色 set 角色 = '管理员' where 用户名 = '小王'"));
    boxes.clear();
    // The role isn't chosen again: the refusal left 值班员 in the box, and the same click now goes
    // through.
    QTest::mouseClick(window->BtnRoleSet, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{"您的角色已改为值班员!"});
    EXPECT_EQ(Session::role(), Role::Clerk);
    // This test never opened the menu itself, so it was shown when the users window closed. The
    // window pointer must not be used after this.
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
    EXPECT_FALSE(Forms::find<Form1>()->users->isEnabled());
}

TEST_F(Accounts, TheLogWindowListsFiltersFollowsAndExportsTheChanges)
{
    as(QStringLiteral("小王"), Role::Clerk);
    ASSERT_TRUE(DBCtrl::AddStuInfo(10, QStringLiteral("赵六"), QStringLiteral("女"), roomNo(201),
                                   18, QString(), QString(), QStringLiteral("2026/12/22")));
    ASSERT_TRUE(DBCtrl::DelStuInfo(3));
    as(QStringLiteral("admin"), Role::Administrator);
    ASSERT_TRUE(DBCtrl::EditRoomInfo(roomNo(301), 5, QStringLiteral("男"), true));
    db.exec(QStringLiteral("update 操作记录 set 时间 = '2026-12-21T16:30:05Z' where 编号 = 1"));

    qputenv("TZ", "Asia/Shanghai");
    tzset();
    Forms::show<Form1>()->auditLog->trigger();
    settle();
    FrmLog *window = Forms::find<FrmLog>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 操作记录"));
    EXPECT_EQ(entries(window->CbxUser), (QStringList{"所有用户", "admin", "小王"}));
    const QStringList all = listed(window->LstLog);
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(
        all.at(0).endsWith(QStringLiteral("|admin|修改|房间|301|可否入住: False|可否入住: True")))
        << all.at(0).toStdString();
    EXPECT_TRUE(all.at(1).contains(QStringLiteral("|小王|删除|学生|3|姓名: 王芳;")));
    EXPECT_TRUE(all.at(2).startsWith(QStringLiteral("2026/12/22 00:30:05|小王|添加|学生|10||")))
        << all.at(2).toStdString();
    EXPECT_EQ(window->LblLogCount->text(), QStringLiteral("记录数:3"));

    choose(window->CbxUser, QStringLiteral("小王"));
    QTest::mouseClick(window->BtnQuery, Qt::LeftButton);
    EXPECT_EQ(listed(window->LstLog).size(), 2);
    choose(window->CbxRecord, QStringLiteral("学生"));
    window->TxtRecordKey->setText(QStringLiteral("10"));
    QTest::mouseClick(window->BtnQuery, Qt::LeftButton);
    EXPECT_EQ(listed(window->LstLog), all.mid(2));
    window->ChkTo->setChecked(true);
    window->DtpTo->setDate(QDate(2026, 12, 21));
    QTest::mouseClick(window->BtnQuery, Qt::LeftButton);
    EXPECT_TRUE(listed(window->LstLog).isEmpty());
    EXPECT_EQ(window->LblLogCount->text(), QStringLiteral("记录数:0"));
    window->DtpTo->setDate(QDate(2026, 12, 22));
    QTest::mouseClick(window->BtnQuery, Qt::LeftButton);
    EXPECT_EQ(listed(window->LstLog), all.mid(2));

    // A change made elsewhere shows at once, within the filter chosen.
    choose(window->CbxUser, QStringLiteral("所有用户"));
    choose(window->CbxRecord, QStringLiteral("所有记录"));
    window->TxtRecordKey->clear();
    window->ChkTo->setChecked(false);
    ASSERT_TRUE(DBCtrl::AddRoomClass(QStringLiteral("八人间"), 8));
    EXPECT_EQ(listed(window->LstLog).size(), 4);
    EXPECT_TRUE(listed(window->LstLog).first().contains(QStringLiteral("|添加|房间类型|6|")));

    // Saved as shown, times as the desk shows them.
    QAction *exportList = nullptr;
    for (QAction *a : window->LstLog->actions())
        exportList = a->objectName() == QLatin1String("exportList") ? a : exportList;
    ASSERT_NE(exportList, nullptr);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("log.csv"));
    inDialog<QWidget>([&] { exportList->trigger(); },
                      [&](QWidget *dialog) { saveAs(dialog, path); });
    const QList<QStringList> cells = readSpreadsheet(path).cells;
    ASSERT_EQ(cells.size(), 5);
    EXPECT_EQ(cells.first(), (QStringList{"时间", "用户", "操作", "对象", "记录", "原值", "新值"}));
    EXPECT_EQ(cells.last().mid(0, 5),
              (QStringList{"2026/12/22 00:30:05", "小王", "添加", "学生", "10"}));

    // Printed as listed: the title, the filter in words, and the entries.
    const QString pdf = out.filePath(QStringLiteral("log.pdf"));
    inDialog<QWidget>(
        [&] { QTest::mouseClick(window->BtnPdf, Qt::LeftButton); },
        [&](QWidget *dialog) {
            EXPECT_TRUE(
                QFileInfo(saveAs(dialog, pdf)).fileName().startsWith(QStringLiteral("操作记录-")));
        });
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString &shown : {QStringLiteral("操作记录"), QStringLiteral("所有用户"),
                                 QStringLiteral("00:30:05"), QStringLiteral("八人间")})
        EXPECT_TRUE(printed.contains(shown)) << shown.toStdString() << "\n"
                                             << printed.toStdString();
    qunsetenv("TZ");
    tzset();
}
