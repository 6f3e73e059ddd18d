// 恢复备份… in the main menu: the list of backups, the confirmation, the restore and the
// restored data on screen.

#include "support/FormTest.h"
#include "support/ToolRun.h"

#include "common/ReportView.h"
#include "data/base/Text.h"
#include "data/files/Backups.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmMain1.h"
#include "forms/FrmRestore.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// The order clause fixes the order of the rows, so the result can be compared with a literal list
// such as 1, 2, 3.
const QString students = QStringLiteral("select 学号 from 学生信息 order by 1");

// The fixture for the restore tests. The window is modal, so what happens in it goes into a
// callback, while the checks after inRestoreWindow see the state once the window has closed.
class Restore : public FormTest
{
protected:
    // Opens the window from the menu and runs the steps in it.
    void inRestoreWindow(const std::function<void(FrmRestore *)> &steps)
    {
        // The main menu has to be shown first, because its restore action is what opens the
        // window.
        Form1 *menu = Forms::show<Form1>();
        inDialog<FrmRestore>([&] { menu->restore->trigger(); }, steps);
    }
    // Unwraps the path of a backup that must have succeeded. It uses EXPECT because ASSERT returns
    // without a value and so cannot stand in a function that returns a string.
    QString made(const Fallible<Backups::Made> &backup) const
    {
        EXPECT_TRUE(backup) << backup.outcome.text.toStdString();
        return backup->path;
    }
};

} // namespace

TEST_F(Restore, WithoutBackupsTheWindowSaysSoAndCannotRestore)
{
    inRestoreWindow([&](FrmRestore *window) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Tarnwick - 恢复备份"));
        EXPECT_EQ(window->LstBackup->topLevelItemCount(), 0);
        EXPECT_TRUE(window->LblBackups->text().startsWith(QStringLiteral("还没有备份")));
        EXPECT_FALSE(window->BtnRestore->isEnabled());
    });
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

// Three states are kept apart by their number of students: 3 in the older backup, 2 in the newer
// one and 0 in the database, so a wrong choice shows in the rows.
TEST_F(Restore, TheChosenBackupReplacesTheDatabaseAfterAConfirmationAndTheListsShowIt)
{
    const QString older = made(Backups::make(db.path())); // students 1, 2, 3
    db.exec(QStringLiteral("delete from 学生信息 where 学号 = 3"));
    made(Backups::make(db.path())); // students 1, 2
    db.exec(QStringLiteral("delete from 学生信息"));
    // The query window shows the main menu and stays open; it shows what is restored too.
    Forms::show<FrmMain1>();
    // The list must be empty here, or the rows found in it at the end would prove nothing about
    // the restore.
    ASSERT_EQ(listed(Forms::find<FrmMain1>()->LstStuInfo).size(), 0);

    // The list runs from newest to oldest, so index 1 is the older backup. Its time is read before
    // the restore, which adds another backup and would shift the index to 2.
    const QDateTime when = Backups::list(db.path()).at(1).made;
    const QString moment =
        shortDateText(when.date()) + QLatin1Char(' ') + when.toString(QStringLiteral("HH:mm:ss"));
    inRestoreWindow([&](FrmRestore *window) {
        QStringList rows;
        for (int i = 0; i < window->LstBackup->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = window->LstBackup->topLevelItem(i);
            rows.append(row->text(0) + QLatin1Char('|') + row->text(2));
        }
        const QString today = shortDateText(QDate::currentDate());
        EXPECT_EQ(rows, (QStringList{today + QStringLiteral("|2"), today + QStringLiteral("|3")}))
            << "newest first, with the students of each";
        EXPECT_EQ(window->LstBackup->topLevelItem(1)->text(1),
                  when.toString(QStringLiteral("HH:mm:ss")));

        window->LstBackup->setCurrentItem(window->LstBackup->topLevelItem(1));
        // The answer is queued before the click, since the box is raised and answered while the
        // click is still being handled.
        boxes.answers = {MsgAnswer::Cancel};
        QTest::mouseClick(window->BtnRestore, Qt::LeftButton);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("你确定要用[%1]的备份恢复数据库吗?\r\n现在的数据库会先另存为一个"
                                 "备份,然后被这个备份替换!")
                      .arg(moment));
        EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 恢复备份"));
        // After Cancel the database is still the empty one, and the window stays open for another
        // try.
        EXPECT_EQ(db.rows(students), QStringList());
        EXPECT_TRUE(window->isVisible());

        // The boxes are not cleared after the cancelled try: box 0 is the cancelled question, box
        // 1 the accepted one and box 2 the report.
        boxes.answers = {MsgAnswer::Ok};
        QTest::mouseClick(window->BtnRestore, Qt::LeftButton);
    });
    EXPECT_EQ(db.rows(students), (QStringList{"1", "2", "3"}));
    ASSERT_EQ(boxes.boxes.size(), 3);
    EXPECT_TRUE(boxes.boxes[2].text.startsWith(
        QStringLiteral("数据库已恢复为[%1]的备份。\r\n原来的数据库已另存为[").arg(moment)))
        << boxes.boxes[2].text.toStdString();
    // The database it replaced is kept, the newest backup now; the one restored stays.
    const QList<Backups::Backup> after = Backups::list(db.path());
    // Two backups were made by hand and the restore added one of the database it replaced, which
    // had no students.
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(fileRows(after.first().path, students), QStringList());
    EXPECT_TRUE(QFile::exists(older));

    // Form1 is no longer among the open windows: after a restore the user is in the main window,
    // with the query window still there.
    EXPECT_EQ(openWindows(), (QStringList{"FrmMain", "FrmMain1"}));
    EXPECT_EQ(cells(Forms::find<FrmMain>()->LstStuInfo, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(cells(Forms::find<FrmMain1>()->LstStuInfo, 0), (QStringList{"1", "2", "3"}));
}

TEST_F(Restore, ADamagedBackupIsToldAndTheDatabaseStaysAsItWas)
{
    // The backup is taken while all three students are there, so a restore that went through would
    // bring student 1 back.
    const QString backup = made(Backups::make(db.path()));
    QByteArray bytes;
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        bytes = file.readAll();
    }
    {
        // WriteOnly empties the file first, so writing half of the bytes leaves a truncated copy
        // under the same name. The inner scope closes the file before the window reads it.
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() / 2));
    }
    db.exec(QStringLiteral("delete from 学生信息 where 学号 = 1"));
    inRestoreWindow([&](FrmRestore *window) {
        ASSERT_EQ(window->LstBackup->topLevelItemCount(), 1);
        // A backup that cannot be read is still listed, with a note where the number of students
        // would be, and it can still be chosen.
        EXPECT_EQ(window->LstBackup->topLevelItem(0)->text(2), QStringLiteral("无法读取"));
        boxes.answers = {MsgAnswer::Ok};
        QTest::mouseClick(window->BtnRestore, Qt::LeftButton);
        // The confirmation comes first and the failure second, so the file is refused only after
        // the user has agreed.
        ASSERT_EQ(boxes.boxes.size(), 2);
        EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("恢复备份失败,数据库没有改动!"));
        EXPECT_TRUE(boxes.boxes[1].details.contains(QStringLiteral("不是完好的 Tarnwick 数据库")))
            << boxes.boxes[1].details.toStdString();
        EXPECT_TRUE(window->isVisible()) << "another backup may be chosen";
    });
    EXPECT_EQ(db.rows(students), (QStringList{"2", "3"}));
    EXPECT_EQ(Backups::list(db.path()).size(), 1) << "nothing was replaced, so nothing kept";
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

TEST_F(Restore, ABackupFileFromElsewhereIsCheckedAndRestoredAfterAConfirmation)
{
    // This folder is not where backups are listed from, so the copy in it does not count in the
    // last check of this test.
    const QString stick = db.directory() + QStringLiteral("/U盘");
    ASSERT_TRUE(QDir().mkpath(stick));
    const Fallible<Backups::Made> taken = Backups::makeInto(db.path(), stick);
    ASSERT_TRUE(bool(taken)) << taken.outcome.text.toStdString();
    const QString foreign = stick + QStringLiteral("/别的文件.mdb");
    ASSERT_TRUE(writeFileBytes(foreign, "not a database"));
    db.exec(QStringLiteral("delete from 学生信息"));

    // Clicks the button for a file and picks the path in the file dialog. It returns once both the
    // file dialog and the boxes that follow are done.
    auto chooseBackup = [&](FrmRestore *window, const QString &file) {
        inDialog<QFileDialog>([&] { QTest::mouseClick(window->BtnFromFile, Qt::LeftButton); },
                              [&](QFileDialog *dialog) {
                                  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
                                  choosePath(dialog, file);
                              });
    };
    inRestoreWindow([&](FrmRestore *window) {
        // A file that is no backup of ours is refused, and nothing changes.
        boxes.answers = {MsgAnswer::Ok};
        chooseBackup(window, foreign);
        ASSERT_EQ(boxes.boxes.size(), 2) << boxes.texts().join(' ').toStdString();
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("警告 - 恢复备份"));
        EXPECT_EQ(boxes.boxes[0].text,
                  QStringLiteral("你确定要用[%1]的备份恢复数据库吗?\r\n现在的数据库会先另存为一个"
                                 "备份,然后被这个备份替换!")
                      .arg(foreign));
        EXPECT_EQ(boxes.boxes[1].text, QStringLiteral("恢复备份失败,数据库没有改动!"));
        EXPECT_EQ(db.rows(students), QStringList());
        // Clearing makes the indexes start at 0 again, so box 1 below is the report of the second
        // try.
        boxes.clear();

        boxes.answers = {MsgAnswer::Ok};
        chooseBackup(window, taken->path);
        // Only the first line is compared, because the text after the line break varies. value(1)
        // gives an empty string if there is no second box, so the check fails without reading past
        // the end.
        EXPECT_EQ(boxes.texts().value(1).section(QStringLiteral("\r\n"), 0, 0),
                  QStringLiteral("数据库已恢复为[%1]的备份。").arg(taken->path));
    });
    EXPECT_EQ(db.rows(students), (QStringList{"1", "2", "3"}));
    // The refused file left no backup behind, so the one found here comes from the restore that
    // succeeded.
    EXPECT_EQ(Backups::list(db.path()).size(), 1) << "the replaced database is kept";
}
