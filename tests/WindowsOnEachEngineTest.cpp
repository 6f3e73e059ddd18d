// The windows on a server database show what they show on a file: one office's day of work
// is done on each engine, and what the user sees (lists, boxes, the rows kept) is compared.

#include "support/FormTest.h"
#include "support/RightsServer.h"

#include "common/ReportView.h"
#include "common/mdlCommon.h"
#include "data/base/Session.h"
#include "data/files/DatabaseLocation.h"
#include "forms/Form1.h"
#include "forms/FrmMain.h"
#include "forms/FrmRoom.h"
#include "forms/FrmRoomClass.h"
#include "forms/FrmRoomInfo.h"
#include "forms/FrmStuInfo.h"
#include "forms/UserAdmin.h"
#include "forms/frmLogin.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Runs one fixed script of work through the windows and returns what was seen as text lines, so
// that two runs on different databases can be compared line by line. dayOfWork() takes no
// database: its windows reach whichever one the program is using, so a test sets that up first.
// keptRows() then reads the tables directly from the database it is given.
class WindowsOnEachEngine : public FormTest
{
protected:
    // Everything the user saw, in order, and the rows kept at the end.
    QStringList dayOfWork()
    {
        QStringList seen;
        // Gives one line for each observation, such as "rooms: a / b". With nothing to show the
        // line is still written, as "password: " with its trailing space; a test below relies on
        // that.
        auto note = [&](const QString &what, const QStringList &shown) {
            seen.append(what + QStringLiteral(": ") + shown.join(QStringLiteral(" / ")));
        };
        // Clearing after noting puts each message under the step that raised it and keeps it out
        // of the next one.
        auto noteBoxes = [&](const QString &what) {
            note(what, boxes.texts());
            boxes.clear();
        };

        FrmMain *students = Forms::show<FrmMain>();
        note(QStringLiteral("list"), listed(students->LstStuInfo));
        note(QStringLiteral("rooms"), entries(students->CbxList));
        // The list offered rooms until now; after this click it offers room types, so the choice
        // below can be a type's name.
        students->OptClass->click();
        choose(students->CbxList, QStringLiteral("四人间"));
        note(QStringLiteral("of a type"), listed(students->LstStuInfo));
        note(QStringLiteral("count"), {students->LblResultSum->text()});

        // Number 1 is already taken in the seed, so its turn must end in the refusal that the
        // first test looks for in the transcript.
        for (const QString &number : {QStringLiteral("7"), QStringLiteral("1")}) {
            // The first function opens the editor and the second works in it.
            inDialog<FrmStuInfo>([&] { QTest::mouseClick(students->BtnStuAdd, Qt::LeftButton); },
                                 [&](FrmStuInfo *editor) {
                                     editor->TxtStuNo->setText(number);
                                     // The quotes in the name have to reach the table as text on
                                     // both engines, and the spaces around the phone number below
                                     // must be treated alike. keptRows() reads both columns back.
                                     editor->TxtStuName->setText(QStringLiteral("赵六 'x'"));
                                     choose(editor->CbxRoomClass, QStringLiteral("六人间"));
                                     editor->TxtPhone->setText(QStringLiteral(" 139 "));
                                     QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton);
                                 });
            noteBoxes(QStringLiteral("move in ") + number);
        }
        note(QStringLiteral("after moving in"), listed(students->LstStuInfo));
        // Rows are picked by position. If an engine sorted the list differently, another student
        // would open here and the "editor" line would show it.
        inDialog<FrmStuInfo>([&] { doubleClickRow(students->LstStuInfo, 1); },
                             [&](FrmStuInfo *editor) {
                                 note(QStringLiteral("editor"),
                                      {editor->TxtStuNo->text(), editor->TxtStuName->text(),
                                       editor->CbxRoomClass->currentText(),
                                       editor->CbxRoom->currentText(),
                                       editor->CbxSex->currentText()});
                                 editor->TxtStuName->setText(QStringLiteral("李四四"));
                                 QTest::mouseClick(editor->BtnStuCtrl, Qt::LeftButton);
                             });
        noteBoxes(QStringLiteral("edit"));
        // The student to move out is the one selected in the list, so the row is clicked before
        // the button.
        clickRow(students->LstStuInfo, 0);
        QTest::mouseClick(students->BtnStuDel, Qt::LeftButton);
        noteBoxes(QStringLiteral("move out"));
        note(QStringLiteral("after moving out"), listed(students->LstStuInfo));

        FrmRoom *rooms = Forms::show<FrmRoom>();
        note(QStringLiteral("room list"), listed(rooms->LstRoom));
        note(QStringLiteral("types"), entries(rooms->CbxRoomClass));
        inDialog<FrmRoomInfo>([&] { QTest::mouseClick(rooms->BtnRoomAdd, Qt::LeftButton); },
                              [&](FrmRoomInfo *editor) {
                                  // The number the editor proposes is noted before anything is
                                  // changed, then saved as it stands, so both engines must propose
                                  // the same one.
                                  note(QStringLiteral("proposed"), {editor->TxtRoomNo->text()});
                                  choose(editor->CbxRoomClass, QStringLiteral("单人间"));
                                  QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
                              });
        noteBoxes(QStringLiteral("add room"));
        inDialog<FrmRoomInfo>([&] { doubleClickRow(rooms->LstRoom, 2); },
                              [&](FrmRoomInfo *editor) {
                                  editor->ChkCanUse->setChecked(false);
                                  QTest::mouseClick(editor->BtnRoomCtrl, Qt::LeftButton);
                              });
        noteBoxes(QStringLiteral("edit room"));
        // No row is clicked for this step; it follows directly on the edit above. Whatever message
        // comes is noted, and the room list after it shows the outcome.
        QTest::mouseClick(rooms->BtnRoomDel, Qt::LeftButton);
        noteBoxes(QStringLiteral("delete room"));
        note(QStringLiteral("rooms after"), listed(rooms->LstRoom));
        inDialog<FrmRoomClass>([&] { QTest::mouseClick(rooms->BtnClassAdd, Qt::LeftButton); },
                               [&](FrmRoomClass *editor) {
                                   editor->TxtClassName->setText(QStringLiteral("八人间"));
                                   choose(editor->CbxFullValue, QStringLiteral("8"));
                                   QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
                               });
        noteBoxes(QStringLiteral("add type"));
        // Both branches below write under the heading "type editor", so a button enabled on one
        // engine and disabled on the other gives unequal lines.
        choose(rooms->CbxRoomClass, QStringLiteral("六人间"));
        // A clerk is not offered the type editor.
        if (!rooms->BtnClassEdit->isEnabled())
            note(QStringLiteral("type editor"), {rooms->BtnClassEdit->toolTip()});
        else
            inDialog<FrmRoomClass>(
                [&] { QTest::mouseClick(rooms->BtnClassEdit, Qt::LeftButton); },
                [&](FrmRoomClass *editor) {
                    note(QStringLiteral("type editor"),
                         {editor->TxtClassName->text(), editor->CbxFullValue->currentText()});
                    // Saved without a change, so the type keeps a name that is already in the
                    // table: its own.
                    QTest::mouseClick(editor->BtnCtrl, Qt::LeftButton);
                });
        noteBoxes(QStringLiteral("edit type under its own name"));
        choose(rooms->CbxRoomClass, QStringLiteral("四人间"));
        QTest::mouseClick(rooms->BtnClassDel, Qt::LeftButton);
        noteBoxes(QStringLiteral("delete type"));
        note(QStringLiteral("types after"), entries(rooms->CbxRoomClass));
        note(QStringLiteral("rooms at the end"), listed(rooms->LstRoom));
        // Both windows go before the login, so that the "after login" line lists only what the
        // login opened.
        Forms::unload(rooms);
        Forms::unload(students);
        settle();

        frmLogin *login = Forms::show<frmLogin>();
        // The wrong password comes first, and the same window is used for the second attempt, so
        // it has to stay open after the refusal.
        for (const QString &password : {QStringLiteral("wrong"), QStringLiteral("admin")}) {
            login->txtUserName->setText(QStringLiteral("admin"));
            login->txtPassword->setText(password);
            QTest::mouseClick(login->cmdOK, Qt::LeftButton);
            settle();
            noteBoxes(QStringLiteral("login"));
        }
        note(QStringLiteral("after login"), openWindows());
        // The login above was admin's, so it is admin's password that changes here, even when the
        // rest of the day was a clerk's.
        UserAdmin *password = Forms::show<UserAdmin>();
        password->OldPassword->setText(QStringLiteral("admin"));
        // A password outside ASCII, so its encoding is exercised on the way to the hash.
        password->NewPassword->setText(QStringLiteral("新口令"));
        password->RePassword->setText(QStringLiteral("新口令"));
        QTest::mouseClick(password->cmdOK, Qt::LeftButton);
        settle();
        noteBoxes(QStringLiteral("password"));
        note(QStringLiteral("password window"), {Forms::isLoaded<UserAdmin>() ? "open" : "closed"});
        // Leaves no window behind for the next run, which may work on another database.
        Forms::destroyAll();
        settle();
        return seen;
    }

    // What the day kept: the students, the rooms and the types.
    static QStringList keptRows(const TestDatabase &db)
    {
        // Ordered by key, because without an order each engine may return rows as it likes and
        // equal tables would compare unequal. The accounts are left out: a salted hash differs
        // from run to run even for the same password.
        return db.rows(QStringLiteral("select 学号, 姓名, 性别, 房间编号, 年龄, 电话, 班级 from "
                                      "学生信息 order by 学号")) +
               db.rows(QStringLiteral("select * from 房间信息 order by 房间编号")) +
               db.rows(QStringLiteral("select * from 房间类型 order by 类型编号"));
    }
};

} // namespace

TEST_F(WindowsOnEachEngine, AServerDatabaseLooksAndBehavesAsAFile)
{
    QString why;
    // An empty answer means there is no server to test on; the reason goes into the skip message.
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    QStringList onFile, onServer, rowsOnFile, rowsOnServer;
    {
        // Lives in its own block, so it is gone before the server's database is made. Its rows are
        // read inside the block for the same reason.
        TestDatabase file(standardSeed());
        onFile = dayOfWork();
        rowsOnFile = keptRows(file);
    }
    // A static setting that applies to the databases created after it and outlasts this block,
    // which is why it is put back to SQLite below.
    TestDatabase::useEngine(TestEngine::Postgres);
    {
        TestDatabase server(standardSeed());
        onServer = dayOfWork();
        rowsOnServer = keptRows(server);
        // PostgreSQL folds unquoted names to lower case, so the mixed-case names need their
        // quotes. The prefix shows that the password changed during the day was stored as a hash
        // on the server too.
        EXPECT_TRUE(server.scalar(QStringLiteral("select \"Password\" from \"Users\""))
                        .startsWith(QStringLiteral("$argon2id$")));
    }
    TestDatabase::useEngine(TestEngine::Sqlite);
    // Joined into one text, because GoogleTest prints a line-by-line difference for strings of
    // several lines, which points to the first step that went another way.
    EXPECT_EQ(onServer.join(QLatin1Char('\n')).toStdString(),
              onFile.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(rowsOnServer, rowsOnFile);
    // The day did something: it is no comparison of two empty transcripts.
    EXPECT_TRUE(onFile.contains(QStringLiteral("move in 1: 学号为[1]的学生已存在!")))
        << onFile.join(QLatin1Char('\n')).toStdString();
    // contains() compares whole entries, so this matches only if the password change showed no
    // message. With one, the entry would be longer than "password: ".
    EXPECT_TRUE(onFile.contains(QStringLiteral("password: ")));
}

// Where the server keeps the rights, a desk connects as its role and the program logs in to
// the server: an administrator's day and a clerk's look as they look on a file.
TEST_F(WindowsOnEachEngine, ThroughADesksRoleEachRolesDayIsAsOnAFile)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    // The role has to fit the account: on the file it is set directly, without a login that could
    // look it up.
    const struct
    {
        QString account, password;
        Session::Role role;
    } roles[] = {{QStringLiteral("admin"), QStringLiteral("admin"), Session::Role::Administrator},
                 {RightsServer::clerk, RightsServer::clerkPassword, Session::Role::Clerk}};
    for (const auto &r : roles) {
        QStringList onFile, onServer, rowsOnFile, rowsOnServer;
        {
            // The file gets the same extra accounts as the server, so that both days start from
            // equal data.
            TestDatabase file(standardSeed() + RightsServer::accountsSeed());
            Session::setUser(r.account);
            Session::setRole(r.role);
            onFile = dayOfWork();
            rowsOnFile = keptRows(file);
        }
        {
            RightsServer server;
            // Checked before the login, which needs a server that is set up.
            ASSERT_TRUE(server.ready());
            // Stands in the place of the two Session calls of the file's run; here the account is
            // proved with its password.
            server.logInProgram(r.account, r.password);
            onServer = dayOfWork();
            rowsOnServer = keptRows(server.db());
            EXPECT_EQ(openWindows(), QStringList()) << "the day ends with every window closed";
            // Its log names the account whose day it was, then admin's login and password.
            EXPECT_EQ(server.db().scalar(QStringLiteral("select string_agg(distinct 用户, ',') "
                                                        "from 操作记录 where 对象 <> '用户'")),
                      r.account);
            DatabaseLocation::setFromCommandLine(QString());
        }
        // The account is added to the message because both roles pass through the same check.
        EXPECT_EQ(onServer.join(QLatin1Char('\n')).toStdString(),
                  onFile.join(QLatin1Char('\n')).toStdString())
            << r.account.toStdString();
        EXPECT_EQ(rowsOnServer, rowsOnFile) << r.account.toStdString();
    }
}

// Both commands must answer with one message and do nothing else: no other window stays open and
// no backup folder appears.
TEST_F(WindowsOnEachEngine, OnAServerTheBackupCommandsPointToPgDumpAndOpenNothing)
{
    QString why;
    if (testServer(&why).isEmpty())
        GTEST_SKIP() << why.toStdString();
    TestDatabase::useEngine(TestEngine::Postgres);
    {
        TestDatabase server(standardSeed());
        Form1 *menu = Forms::show<Form1>();
        for (QAction *command : {menu->backup, menu->restore}) {
            // The count below is meant for this command alone, so the message of the one before is
            // dropped.
            boxes.clear();
            // Runs the command directly, without opening the menu it belongs to.
            command->trigger();
            settle();
            ASSERT_EQ(boxes.boxes.size(), 1) << command->text().toStdString();
            EXPECT_EQ(boxes.boxes[0].text,
                      QStringLiteral("服务器上的数据库不由本程序备份和恢复,请用 PostgreSQL 的 "
                                     "pg_dump 和 pg_restore。"));
            EXPECT_TRUE(boxes.boxes[0].details.contains(QStringLiteral("pg_dump --format=custom")));
            EXPECT_EQ(openWindows(), QStringList{"Form1"});
        }
        // Looked up while the database object still exists, as it supplies the directory.
        EXPECT_FALSE(QFileInfo::exists(server.directory() + QStringLiteral("/backups")));
    }
    TestDatabase::useEngine(TestEngine::Sqlite);
}
