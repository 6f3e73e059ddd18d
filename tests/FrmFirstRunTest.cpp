// The first-run window of an installed program without a database: a new empty database, the
// demo dormitory, or an existing file brought in; then the login.

#include "support/FormTest.h"
#include "support/ToolRun.h"

#include "common/BusyCursor.h"
#include "data/base/Password.h"
#include "data/files/DatabaseLocation.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/FrmFirstRun.h"
#include "forms/FrmIntake.h"
#include "forms/frmLogin.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// The program run installed, from /usr/bin, with a data directory of the test's own.
class FirstRun : public FormTest
{
protected:
    // The old XDG_DATA_HOME is read in the initialiser list, before the body below replaces it, so
    // that the destructor can put it back for the tests that follow.
    FirstRun() : m_previousHome(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        setProgramDirectory(QStringLiteral("/usr/bin"));
        // /usr/bin is only a pretended program directory here, so the window is told by path which
        // database tool to run.
        FrmFirstRun::setDatabaseTool(QStringLiteral(TARNWICK_DB_TOOL));
        // Where the program is expected to put its database under the data directory set above.
        // The tests use it both ways: no file may be there after a refusal, and a complete one
        // must be there after a success.
        target = m_home.path() + QStringLiteral("/Tarnwick/Tarnwick/db.mdb");
    }
    // The windows go first, while the directory and the environment they were opened with still
    // hold. The temporary directory is a member, so it is removed after this body has run.
    ~FirstRun() override
    {
        Forms::destroyAll();
        setProgramDirectory(QString());
        qputenv("XDG_DATA_HOME", m_previousHome);
    }

    // Shows whatever window the program would start with and expects it to be the first-run
    // window. The check is an EXPECT because an ASSERT returns without a value and cannot stand in
    // a function that returns a pointer.
    FrmFirstRun *open()
    {
        showFirstWindow();
        window = Forms::find<FrmFirstRun>();
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Only types into the three fields; the caller presses OK or Return. It needs open() first,
    // since window is null until then.
    void fill(const QString &user, const QString &password, const QString &again)
    {
        window->TxtUserName->setText(user);
        window->TxtPassword->setText(password);
        window->TxtPassword2->setText(again);
    }
    // Chooses 打开已有的文件 and picks the file in the file dialog that OK opens.
    void openFile(const QString &file)
    {
        // The option comes before the click, because OK acts on the option chosen at that moment.
        // The click is passed as a function because the file dialog opens while it is being
        // handled, and the second function has to work the dialog from inside.
        window->OptOpen->setChecked(true);
        ::inDialog<QFileDialog>([&] { QTest::mouseClick(window->BtnOK, Qt::LeftButton); },
                                [&](QFileDialog *dialog) { choosePath(dialog, file); });
    }

    QString target;
    // Set by open() and owned by Forms, not by the fixture. After Forms::destroyAll(), or once the
    // window has closed itself, it must not be used until open() has set it again.
    FrmFirstRun *window = nullptr;

private:
    // Removes itself, with any database a test has created in it, when the fixture goes.
    QTemporaryDir m_home;
    QByteArray m_previousHome;
};

} // namespace

TEST_F(FirstRun, OnlyAnInstalledProgramWithoutAnyDatabaseShowsIt)
{
    open();
    EXPECT_EQ(openWindows(), QStringList{"FrmFirstRun"});
    EXPECT_TRUE(boxes.boxes.isEmpty()) << "no connection box before it";
    EXPECT_TRUE(window->LblLocation->text().contains(target));
    Forms::destroyAll();

    // The same start, with only the program directory changed: it is now the directory of the
    // test's own database instead of /usr/bin, and the login comes up in place of the first-run
    // window.
    setProgramDirectory(db.directory()); // run from a directory of its own
    showFirstWindow();
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

// Goes through the refusals first and then a success in the same window, which also shows that a
// refused entry does not stop a later correct one.
TEST_F(FirstRun, ANewDatabaseTakesTheSameUserAndPasswordRulesAsInit)
{
    open();
    // Each row breaks one rule, so the expected message is unambiguous. Two blanks count as no
    // user name; the empty password is repeated as empty, so that it cannot be taken for a
    // mismatch; "pw" and "pW" differ in case alone, so the comparison must heed case.
    const struct
    {
        QString user, password, again, says;
    } refused[] = {
        {QStringLiteral("  "), QStringLiteral("pw"), QStringLiteral("pw"),
         QStringLiteral("用户名不能为空!")},
        {QStringLiteral("warden"), QString(), QString(), QStringLiteral("口令不能为空!")},
        {QStringLiteral("warden"), QStringLiteral("pw"), QStringLiteral("pW"),
         QStringLiteral("两次输入的口令不一致!")},
    };
    for (const auto &c : refused) {
        // The boxes add up over the test. Without this the second round would find two texts where
        // one is expected.
        boxes.clear();
        fill(c.user, c.password, c.again);
        QTest::mouseClick(window->BtnOK, Qt::LeftButton);
        EXPECT_EQ(boxes.texts(), QStringList{c.says});
        // A refusal must come before anything is written: a half-made file at this place would
        // count as a database at the next start.
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(openWindows(), QStringList{"FrmFirstRun"});
    }

    boxes.clear();
    fill(QStringLiteral("warden"), QStringLiteral("Geheim 1"), QStringLiteral("Geheim 1"));
    QTest::keyClick(window->TxtPassword2, Qt::Key_Return); // the default button
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "数据库已建立。请用用户名[warden]和刚才输入的口令登录。")});
    // Read straight from the file, not through the program's connection. Each row comes as one
    // string with its columns joined by a bar.
    const QStringList users = fileRows(target, QStringLiteral("select Name, Password from Users"));
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users.first().section(QLatin1Char('|'), 0, 0), QStringLiteral("warden"));
    // Section 1 without an end takes everything after the first bar, so a bar inside the stored
    // text would not cut it short. The stored text is put to verifyPassword() with the typed
    // password, not compared with it as a string.
    EXPECT_TRUE(
        verifyPassword(users.first().section(QLatin1Char('|'), 1), QStringLiteral("Geheim 1")));
    // The student table must exist and be empty: a missing table would make the query fail and not
    // give 0.
    EXPECT_EQ(fileRows(target, QStringLiteral("select count(*) from 学生信息")), QStringList{"0"});
    EXPECT_EQ(runTool({QStringLiteral("check"), target}).exitCode, 0);

    // The login shows, and takes the new user.
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
    // Logging in with the same name and password proves that the stored form is one the login
    // accepts, not merely one that verifyPassword() accepts above.
    frmLogin *login = Forms::find<frmLogin>();
    login->txtUserName->setText(QStringLiteral("warden"));
    login->txtPassword->setText(QStringLiteral("Geheim 1"));
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

TEST_F(FirstRun, TheDemoDormitoryTakesTheUserTyped)
{
    open();
    window->OptDemo->setChecked(true);
    fill(QStringLiteral("宿管"), QStringLiteral("pw"), QStringLiteral("pw"));
    QTest::mouseClick(window->BtnOK, Qt::LeftButton);
    settle();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral(
                                 "演示宿舍已建立。请用用户名[宿管]和刚才输入的口令登录。")});
    EXPECT_EQ(fileRows(target, QStringLiteral("select count(*) from 房间类型")), QStringList{"5"});
    EXPECT_EQ(fileRows(target, QStringLiteral("select count(*) from 房间信息")), QStringList{"30"});
    // The list has exactly one entry, so the demo data brings no user besides the one typed.
    EXPECT_EQ(fileRows(target, QStringLiteral("select Name from Users")), QStringList{"宿管"});
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

TEST_F(FirstRun, ATarnwickDatabaseIsCopiedAndTheOriginalLeftAsItWas)
{
    open();
    EXPECT_TRUE(window->FrameUser->isEnabled());
    window->OptOpen->setChecked(true);
    EXPECT_FALSE(window->FrameUser->isEnabled()) << "a file brings its own users";
    // Taken before the file is chosen, so that a change made by merely opening it would show up in
    // the comparison at the end.
    const QByteArray original = fileBytes(db.path());
    openFile(db.path());
    // A successful copy closes the window by itself, so window must not be used from here on.
    EXPECT_FALSE(Forms::isLoaded<FrmFirstRun>());
    EXPECT_EQ(
        boxes.texts(),
        QStringList{
            QStringLiteral("已把[%1]复制为本程序的数据库,原来的文件没有改动。").arg(db.path())});
    // The order is fixed by the student number, because two files need not return their rows in
    // the same order without it.
    const QString students = QStringLiteral("select * from 学生信息 order by 学号");
    EXPECT_EQ(fileRows(target, students), db.rows(students));
    EXPECT_EQ(fileBytes(db.path()), original);
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

TEST_F(FirstRun, AFileThatIsNeitherOursNorAccessIsRefusedWithABox)
{
    QTemporaryDir files;
    // Two files that fail at different stages. This one is a database in the program's own format
    // that lacks one table, and is refused as not usable; the text file further down is taken for
    // something to import, and the import fails. The two messages differ accordingly.
    const QString foreign = files.filePath(QStringLiteral("foreign.mdb"));
    ASSERT_TRUE(QFile::copy(db.path(), foreign));
    ASSERT_TRUE(execOnFile(foreign, QStringLiteral("drop table 房间类型")));
    const QString text = files.filePath(QStringLiteral("notes.mdb"));
    ASSERT_TRUE(writeFileBytes(text, "neither SQLite nor Access\n"));
    open();
    openFile(foreign);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("文件[%1]不能作为数据库打开!").arg(foreign));
    // The details must name the missing table, which the message itself does not.
    EXPECT_TRUE(boxes.boxes[0].details.contains(QStringLiteral("房间类型")))
        << boxes.boxes[0].details.toStdString();

    // The window stays open after a refusal, so the second file is tried in the same one.
    boxes.clear();
    openFile(text);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("导入[%1]失败,没有建立数据库!").arg(text));
    EXPECT_TRUE(boxes.boxes[0].details.contains(QStringLiteral("不是 Access")))
        << boxes.boxes[0].details.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(openWindows(), QStringList{"FrmFirstRun"});
}

TEST_F(FirstRun, AnOldAccessFileIsImportedWithAProgressBarAndItsReport)
{
    open();
    // The progress dialog that follows the file dialog: what it shows, and the busy cursor.
    QList<int> values;
    int maximum = -1;
    bool busy = false;
    // The import runs inside openFile(), which does not return until it is over. A timer that
    // fires in the meantime is how the test gets to see the progress dialog.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(top);
            // A progress dialog can exist before it is shown, so one that is still hidden is left
            // for a later tick.
            if (!progress || !progress->isVisible())
                continue;
            // Stopped at the first visible dialog, so that the bar is connected once; a second
            // connection would record each value twice.
            watch.stop();
            busy = BusyCursor::active();
            // The dialog is the context object, so the connection ends with it.
            QObject::connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged,
                             progress, [&, progress](int value) {
                                 values.append(value);
                                 // Read again at each change, so that the last reading counts even
                                 // if the maximum is set after the bar has started.
                                 maximum = progress->maximum();
                             });
        }
    });
    watch.start();
    openFile(QStringLiteral(TEST_DATA_DIR "/old-format-sample.mdb"));
    EXPECT_TRUE(busy);
    EXPECT_EQ(maximum, 6);
    EXPECT_FALSE(values.isEmpty());
    // value() returns 0 for an index outside the list. With no values recorded the index is -1,
    // and the check fails without a crash.
    EXPECT_EQ(values.value(values.size() - 1), 6) << "the bar filled";
    ASSERT_EQ(boxes.boxes.size(), 1);
    const QString report = boxes.boxes[0].text;
    EXPECT_TRUE(report.startsWith(QStringLiteral("导入完成。\r\n已将 "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\r\n  学生信息: 3 行"))) << report.toStdString();
    EXPECT_FALSE(report.contains(QStringLiteral("progress")));
    EXPECT_EQ(fileRows(target, QStringLiteral("select count(*) from 学生信息")), QStringList{"3"});
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
    EXPECT_FALSE(BusyCursor::active());
}

TEST_F(FirstRun, TheNewDatabaseKeepsTheOfficesRuleForUnsuitableRooms)
{
    open();
    EXPECT_TRUE(window->OptAccept->isChecked()) << "as the program always did";
    window->OptOpen->setChecked(true);
    EXPECT_FALSE(window->FrameRule->isEnabled()) << "a file brings its own settings";
    window->OptDemo->setChecked(true);
    EXPECT_TRUE(window->FrameRule->isEnabled());
    // Chosen after the demo option, since the rule's frame is disabled while an existing file is
    // selected.
    window->OptAsk->setChecked(true);
    fill(QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("pw"));
    QTest::mouseClick(window->BtnOK, Qt::LeftButton);
    settle();
    // The table must hold this one setting and nothing else.
    EXPECT_EQ(fileRows(target, QStringLiteral("select 设置项, 值 from 办公室设置")),
              QStringList{QStringLiteral("入住检查|询问")});
}

TEST_F(FirstRun, ASpreadsheetIsTheStartOfANewDatabaseWhoseStudentsComeInAfterTheLogin)
{
    QTemporaryDir files;
    const QString sheet = files.filePath(QStringLiteral("新生.csv"));
    ASSERT_TRUE(writeFileBytes(sheet, QStringLiteral("学号,姓名,性别\n1,甲,男\n").toUtf8()));
    open();
    // Queued before the file is chosen, because the question is asked while openFile() is still
    // running.
    boxes.answers = {MsgAnswer::Cancel};
    openFile(sheet);
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("[%1]是电子表格,不是数据库。\r\n是否新建一个空的数据库,登录后再从这个"
                             "表批量入住学生?\r\n(请在下面输入第一个用户的用户名和口令,再按"
                             "\"确定\"。)")
                  .arg(sheet));
    EXPECT_TRUE(window->OptOpen->isChecked()) << "nothing changed on cancel";
    EXPECT_TRUE(FrmIntake::sheetAfterLogin().isEmpty());

    boxes.clear();
    // The same file again, this time with no answer queued; the checks below show the question
    // taken as confirmed.
    openFile(sheet);
    EXPECT_TRUE(window->OptNew->isChecked());
    // Confirming only switches the window to a new database. The file is made when OK is pressed
    // with a user typed in.
    EXPECT_FALSE(QFile::exists(target));
    fill(QStringLiteral("admin"), QStringLiteral("pw"), QStringLiteral("pw"));
    boxes.clear();
    QTest::mouseClick(window->BtnOK, Qt::LeftButton);
    settle();
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_TRUE(boxes.boxes[0].text.contains(
        QStringLiteral("登录后将打开\"批量入住\",读取[%1]").arg(sheet)))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});

    // The main menu that the login opens goes on to the intake of that sheet.
    Forms::destroyAll();
    // From here the program is treated as not installed and is given the new database by its path,
    // so that the main menu can be opened on it without passing the login.
    setProgramDirectory(QFileInfo(target).absolutePath() + QStringLiteral("/x")); // not installed
    DatabaseLocation::setFromCommandLine(target);
    Forms::show<Form1>();
    settle();
    EXPECT_EQ(openWindows(), QStringList{"FrmIntake"});
    auto *intake = Forms::find<FrmIntake>();
    ASSERT_NE(intake, nullptr);
    EXPECT_EQ(intake->TxtFile->text(), sheet);
    EXPECT_TRUE(intake->LblSummary->text().contains(QStringLiteral("还没有房间")))
        << intake->LblSummary->text().toStdString();
    EXPECT_TRUE(FrmIntake::sheetAfterLogin().isEmpty()) << "only once";
    // The connection and the database path are shared by the whole test program. The windows go
    // first, then the connection to the file in the temporary directory, and last the path is
    // cleared, so that the next test starts from its own database.
    Forms::destroyAll();
    DBCtrl::CloseConn();
    DatabaseLocation::setFromCommandLine(QString());
}
