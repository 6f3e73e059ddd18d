#include "support/FormTest.h"

#include "data/Backups.h"
#include "forms/Form1.h"
#include "forms/UserAdmin.h"
#include "forms/关于.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>

namespace {

using MainMenu = FormTest;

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
    EXPECT_EQ(bar, (QStringList{"学生宿舍信息", "查询输出", "系统维护", "帮助", "退出"}));
    const struct
    {
        QMenu *menu;
        QStringList items;
    } menus[] = {
        {menu->studentroom, {"学生幸福之家", "退回界面"}},
        // The occupancy report comes after the menu's own two items.
        {menu->chaxun, {"宿舍基本情况的查询", "退出", "入住情况统计"}},
        {menu->datasave,
         {"管理员权限", "退出系统", "", "备份数据库", "恢复备份…", "", "用户管理", "操作记录"}},
        {menu->help, {"关于Tarnwick"}},
    };
    for (const auto &m : menus) {
        QStringList items;
        for (QAction *action : m.menu->actions())
            items.append(action->text());
        EXPECT_EQ(items, m.items);
    }
    EXPECT_EQ(menu->exit->menu(), nullptr) << "a command on the bar itself";
    const QPixmap background = menu->findChild<QLabel *>(QStringLiteral("Picture"))->pixmap();
    EXPECT_EQ(background.size(), QSize(560, 420));
}

TEST_F(MainMenu, EachCommandLeavesTheRightWindowsOpen)
{
    const struct
    {
        const char *command;
        QStringList open;
        bool ended;
    } cases[] = {
        {"student", {"FrmMain"}, false},        {"cleaneroutput", {"FrmMain1"}, false},
        {"return", {"Form1"}, false},           {"return1", {"Form1"}, false},
        {"manage", {"UserAdmin"}, false},       {"guanyu", {"关于"}, false},
        {"comeout", {"Form1"}, true},           {"exit", {"Form1"}, true},
        {"occupancy", {"FrmOccupancy"}, false}, {"users", {"FrmUsers"}, false},
        {"auditLog", {"FrmLog"}, false},
    };
    for (const auto &c : cases) {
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
            EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
        }
    }
}

TEST_F(MainMenu, GoingBackOpensAFreshMenu)
{
    Form1 *first = Forms::show<Form1>();
    first->return_->trigger();
    settle();
    EXPECT_TRUE(Forms::isLoaded<Form1>());
    EXPECT_NE(Forms::find<Form1>(), first);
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
    EXPECT_TRUE(ends.isEmpty());
    about->close();
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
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
    const QList<Backups::Backup> made = Backups::list(db.path());
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("数据库已备份!\r\n备份文件: ") + made.first().path});
    EXPECT_EQ(fileRows(made.first().path, QStringLiteral("select 学号 from 学生信息 order by 1")),
              (QStringList{"1", "2", "3"}));
    EXPECT_EQ(openWindows(), QStringList{"Form1"}) << "the menu stays";

    boxes.clear();
    QFile::remove(made.first().path);
    QDir().rmdir(Backups::folderOf(db.path()));
    ASSERT_TRUE(QFile(Backups::folderOf(db.path())).open(QIODevice::WriteOnly));
    menu->backup->trigger();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(QStringLiteral("备份数据库失败,请检查备份文件夹[")))
        << boxes.boxes[0].text.toStdString();
    EXPECT_FALSE(boxes.boxes[0].details.isEmpty());
}
