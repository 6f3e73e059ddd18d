/*
 * Drives the login window as a user would, filling its boxes and pressing its buttons and keys,
 * and checks what comes of it. Each test seeds a database, opens the window, makes attempts, then
 * compares the message boxes recorded in boxes, the program ends recorded in ends and the windows
 * left open. An end is only recorded, so a test runs on after it. Fixtures derived from Login
 * spoil or alter the database in their constructors, before the window first connects to it. A
 * successful login unloads the window, so open() must run again before login is used further.
 */
#include "support/FormTest.h"
#include "support/LockHolder.h"

#include "common/mdlCommon.h"
#include "data/base/Password.h"
#include "data/files/Backups.h"
#include "data/schema/Schema.h"
#include "data/store/DBCtrl.h"
#include "forms/Form1.h"
#include "forms/frmLogin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QTimer>

#include <limits>

namespace {

// One row for each form a stored password can take here: clear text, empty, and a hash. The hash
// is put straight between SQL quotes, so it must not contain a quote itself.
QStringList loginSeed()
{
    return {QStringLiteral("insert into Users values ('admin', 'admin'), ('blank', ''), "
                           "('hashed', '%1')")
                .arg(hashPassword(QStringLiteral("Geheim 1")))};
}

class Login : public FormTest
{
protected:
    // A fixture that is about to replace the database file passes an empty seed, as the rows would
    // be lost with it.
    explicit Login(const QStringList &seed = loginSeed()) : FormTest(seed) {}

    frmLogin *open()
    {
        // The window connects while it loads, so whatever a test does to the database beforehand
        // already shows in the boxes of this call.
        login = Forms::show<frmLogin>();
        return login;
    }
    // Types into both boxes and presses OK.
    void attempt(const QString &name, const QString &password)
    {
        login->txtUserName->setText(name);
        login->txtPassword->setText(password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        // Without this a window closed by the attempt could still be waiting for its deferred
        // deletion, and openWindows() or isLoaded() would be asked too early.
        settle();
    }

    frmLogin *login = nullptr;
};

// An unknown name and a wrong password share this one text, so the answer does not tell which half
// was wrong.
const QString refused = QStringLiteral("用户名或密码不对！");

} // namespace

TEST_F(Login, IsLaidOutAsTheOfficeKnowsIt)
{
    open();
    EXPECT_EQ(login->windowTitle(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(login->palette().color(QPalette::Window), QColor(192, 192, 255));
    EXPECT_EQ(login->lblLabels[0]->text(), QStringLiteral("用户名:"));
    EXPECT_EQ(login->lblLabels[1]->text(), QStringLiteral("口令:"));
    for (QLabel *label : login->lblLabels) {
        EXPECT_EQ(label->font().family(), QStringLiteral("宋体"));
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 14.25);
        EXPECT_TRUE(label->font().bold());
        EXPECT_LE(label->geometry().right(), login->width()) << "clipped";
    }
    EXPECT_EQ(login->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(login->cmdOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(login->cmdCancel->text(), QStringLiteral("取消"));
    EXPECT_TRUE(login->cmdOK->isDefault());
    EXPECT_FALSE(login->Picture1->pixmap().isNull());
    EXPECT_FALSE(login->Label1->text().isEmpty());

    // The user name box has the focus; Tab walks the boxes, the buttons, then the pictures.
    login->activateWindow();
    // QApplication::focusWidget() is null while no window is active, and the window system may be
    // slow to grant activateWindow(), so Qt is told directly.
    QApplication::setActiveWindow(login);
    EXPECT_EQ(QApplication::focusWidget(), login->txtUserName);
    const QWidget *chain[] = {login->txtPassword, login->cmdOK,    login->cmdCancel,
                              login->Picture1,    login->Picture2, login->Picture3};
    // Each Tab goes to the widget the one before it reached, so a single control out of order
    // makes the later steps fail as well.
    for (const QWidget *expected : chain) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

// The first window draws from a face of a few kilobytes made of the serif's glyphs: every
// caption it shows must be in that face, and anything else typed there comes from the serif.
TEST_F(Login, ItsCaptionsComeFromItsOwnSmallFaceAndOtherCharactersFromTheSerif)
{
    open();
    const QList<QWidget *> shown = {login->Label1,       login->Label2,       login->Label3,
                                    login->lblLabels[0], login->lblLabels[1], login->cmdOK,
                                    login->cmdCancel,    login->txtUserName};
    for (QWidget *widget : shown) {
        // widget->font() only tells which family was asked for, 宋体; the raw font is the face that
        // was really picked for it.
        const QRawFont face = QRawFont::fromFont(widget->font());
        EXPECT_EQ(face.familyName().compare(QStringLiteral("Tarnwick 宋体"), Qt::CaseInsensitive),
                  0)
            << widget->objectName().toStdString() << ": " << face.familyName().toStdString();
        // Read as a property because labels, buttons and line edits have no common base class with
        // a text() of their own.
        QString text = widget->property("text").toString();
        // The user name box starts empty, so a sample of letters and digits stands for what is
        // usually typed there.
        if (text.isEmpty())
            text = QStringLiteral("admin 0123");
        for (const QChar c : text)
            EXPECT_TRUE(face.supportsCharacter(c))
                << widget->objectName().toStdString() << ": " << QString(c).toStdString();
    }
    // QFontMetrics takes the fallback faces into account, while the raw font above answers for its
    // one face alone.
    EXPECT_TRUE(QFontMetrics(login->txtUserName->font()).inFontUcs4(U'监'))
        << "a Chinese user name is drawn from the serif";
}

TEST_F(Login, ABlankUserNameIsRefusedWithoutCounting)
{
    open();
    // Five rounds of two names make ten refusals, far past the three failures that end the
    // program, so a blank name that counted would show in ends too.
    for (int i = 0; i < 5; ++i) {
        for (const QString &name : {QString(), QStringLiteral("   ")}) {
            // Emptied for each attempt, so that the size of 1 below means one box for this
            // attempt.
            boxes.clear();
            attempt(name, QStringLiteral("admin"));
            ASSERT_EQ(boxes.boxes.size(), 1);
            EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("用户名不能为空！"));
            EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("错误"));
            EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Critical);
            EXPECT_EQ(boxes.boxes[0].buttons, MsgButtons::Ok);
        }
    }
    EXPECT_EQ(login->failedAttempts(), 0);
    EXPECT_TRUE(ends.isEmpty());
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

TEST_F(Login, EveryWrongPairCountsAndLeavesThePasswordSelected)
{
    // Each pair misses a stored one narrowly, by a space, by letter case or by an unknown name.
    // The last shows that a single space is not the same as the empty password of 'blank'.
    const struct
    {
        QString name, password;
    } wrong[] = {
        {QStringLiteral("admin "), QStringLiteral("admin")}, // trailing space is searched
        {QStringLiteral("Admin"), QStringLiteral("admin")},  // letter case matters
        {QStringLiteral("admin"), QStringLiteral("ADMIN")},
        {QStringLiteral("hashed"), QStringLiteral("geheim 1")},
        {QStringLiteral("nobody"), QString()},
        {QStringLiteral("blank"), QStringLiteral(" ")},
    };
    for (const auto &w : wrong) {
        // The failures are counted by the window, so each pair gets a new one: the count is 1
        // every time, and six wrong pairs never reach the third failure.
        Forms::destroyAll();
        open();
        boxes.clear();
        attempt(w.name, w.password);
        ASSERT_EQ(boxes.boxes.size(), 1) << w.name.toStdString();
        EXPECT_EQ(boxes.boxes[0].text, refused);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("提示"));
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(login->failedAttempts(), 1);
        EXPECT_EQ(login->txtUserName->text(), w.name);
        // Asked of the window and not of the application, so the answer does not depend on the
        // window being active.
        EXPECT_EQ(login->focusWidget(), login->txtPassword);
        EXPECT_EQ(login->txtPassword->selectedText(), w.password);
        EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
    }
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(Login, TheThirdFailureShowsTheBoxThenEndsTheProgram)
{
    open();
    // The names differ between the three attempts: the window counts failures together, not for
    // each name.
    attempt(QStringLiteral("admin"), QStringLiteral("x"));
    attempt(QStringLiteral("nobody"), QStringLiteral("x"));
    EXPECT_TRUE(ends.isEmpty());
    attempt(QStringLiteral("admin"), QStringLiteral("y"));
    EXPECT_EQ(boxes.texts(), QStringList(3, refused));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
    // boxesBefore is the number of boxes recorded at the moment the end was asked for. A value of
    // 2 would mean the program ended before the third refusal was shown.
    EXPECT_EQ(ends[0].boxesBefore, 3) << "the box comes first";
}

// A box of the login opens centred over it, also while the window system has not made the
// login window the active one (it may not, for a program's first window); what it adds under
// its words shows under them.
TEST_F(Login, ItsBoxesOpenCentredOverItEvenBeforeItIsActive)
{
    // Starts admin off with two failures already stored. The two attempts below add one each, 2 +
    // 1 + 1 = 4, which is the number the real box must name.
    db.exec(QStringLiteral("insert into 登录失败 values ('admin', 2, '2020-01-01T00:00:00Z')"));
    open();
    settle();
    login->move(30, 20);
    settle();
    // Takes the active window away, so the box cannot find its parent by asking for it.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    // As the recorder sees it, and as a real box shows it.
    attempt(QStringLiteral("admin"), QStringLiteral("x"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].over, login);
    QApplication::setActiveWindow(nullptr);
    // An empty handler lets real message boxes appear. The recorder it replaces is kept, and must
    // be put back before boxes is of use again.
    const MsgBoxHandler recorder = setMsgBoxHandler({});
    QRect shown;
    QString text, more;
    QTimer closer;
    // A real box holds attempt() in its own event loop until it is closed, so the timer has to
    // close it from inside that loop. Place and texts are copied before accept(), as the box may
    // not outlive it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            shown = box->frameGeometry();
            text = box->text();
            more = box->informativeText();
            box->accept();
        }
    });
    closer.start(20);
    attempt(QStringLiteral("admin"), QStringLiteral("y"));
    closer.stop();
    setMsgBoxHandler(recorder);
    // A default QRect is invalid, so this fails when the timer never met a message box.
    ASSERT_TRUE(shown.isValid());
    // The distance is the sum of both offsets: 2 pixels across and 2 down make 4 and still pass,
    // which leaves room for rounding when a size is odd.
    EXPECT_LE((shown.center() - login->frameGeometry().center()).manhattanLength(), 4)
        << shown.center().x() << "," << shown.center().y() << " over "
        << login->frameGeometry().center().x() << "," << login->frameGeometry().center().y();
    EXPECT_EQ(text, refused);
    EXPECT_EQ(more,
              QStringLiteral("这个用户名已连续输错 4 次口令,再输错 1 次就须等待 30 秒才能再试。"));
}

TEST_F(Login, ARightPairOpensTheMainMenu)
{
    // One name for each stored form in the seed: clear text, empty and hashed.
    const struct
    {
        QString name, password;
    } right[] = {
        {QStringLiteral("admin"), QStringLiteral("admin")},
        {QStringLiteral("blank"), QString()},
        {QStringLiteral("hashed"), QStringLiteral("Geheim 1")},
    };
    for (const auto &r : right) {
        // The main menu of the round before must be gone, or openWindows() would list it beside
        // the new login.
        Forms::destroyAll();
        settle();
        open();
        attempt(r.name, r.password);
        EXPECT_TRUE(boxes.boxes.isEmpty()) << r.name.toStdString();
        EXPECT_EQ(openWindows(), QStringList{"Form1"});
        EXPECT_FALSE(Forms::isLoaded<frmLogin>());
        EXPECT_EQ(gUserName, r.name);
        // Holds for all three rows, also for those seeded as clear text or empty, because the
        // login stores a hash in their place.
        EXPECT_TRUE(isPasswordHash(gPassword)) << "gPassword holds the stored string";
        EXPECT_TRUE(verifyPassword(gPassword, r.password));
        EXPECT_TRUE(ends.isEmpty());
    }
}

TEST_F(Login, AClearTextPasswordIsReplacedByItsHashAfterTheLogin)
{
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_EQ(openWindows(), QStringList{"Form1"});
    // Read from the table after the login, so it shows what was written and not only what the
    // program keeps in gPassword.
    const QString stored =
        db.scalar(QStringLiteral("select Password from Users where Name = 'admin'"));
    EXPECT_TRUE(isPasswordHash(stored));
    EXPECT_TRUE(verifyPassword(stored, QStringLiteral("admin")));
    EXPECT_EQ(stored, gPassword);
    // The count and the row 'blank' show that the update was limited to the name that logged in;
    // an update without a condition would have changed 'blank' as well.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Users")), QStringLiteral("3"));
    EXPECT_EQ(db.scalar(QStringLiteral("select Password from Users where Name = 'blank'")),
              QString())
        << "other rows untouched";
}

TEST_F(Login, EachAttemptReadsTheUsersTableAfresh)
{
    open();
    attempt(QStringLiteral("newcomer"), QStringLiteral("pw"));
    EXPECT_EQ(login->failedAttempts(), 1);
    // Added while the login window stays open. Had the window kept the users it read at load or at
    // the first attempt, the second attempt would fail like the first.
    db.exec(QStringLiteral("insert into Users values ('newcomer', '%1')")
                .arg(hashPassword(QStringLiteral("pw"))));
    attempt(QStringLiteral("newcomer"), QStringLiteral("pw"));
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

TEST_F(Login, EnterLogsInAndEscEndsAtOnce)
{
    open();
    login->txtUserName->setText(QStringLiteral("admin"));
    login->txtPassword->setText(QStringLiteral("admin"));
    // Return in a line edit presses the window's default button, which is OK.
    QTest::keyClick(login->txtPassword, Qt::Key_Return);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});

    Forms::destroyAll();
    open();
    QTest::keyClick(login->txtUserName, Qt::Key_Escape);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends[0].how, ProgramEnd::AtOnce);
    // The end asked for by Esc was only recorded, so the same window is still there to try the
    // Cancel button, and the count goes from 1 to 2.
    QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(ends.size(), 2);
}

// Puts a file of fifteen bytes of text where the database was, so there is something at the path
// but nothing that can be opened. The base constructor has made the real database by then, hence
// the removal first; the file is closed when the constructor ends, before a test opens the window.
class LoginWithoutDatabase : public Login
{
protected:
    LoginWithoutDatabase() : Login({})
    {
        QFile::remove(db.path());
        QFile file(db.path());
        file.open(QIODevice::WriteOnly);
        file.write("Standard Jet DB");
    }
};

TEST_F(LoginWithoutDatabase, SaysSoAtLoadAndOnEveryOkWithoutCounting)
{
    open();
    EXPECT_EQ(boxes.texts(), QStringList{DBCtrl::connectFailedText});
    for (int i = 0; i < 4; ++i)
        attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    // One box from the load and one for each of the four presses of OK, 1 + 4 = 5.
    EXPECT_EQ(boxes.texts(), QStringList(5, DBCtrl::connectFailedText));
    // Four attempts would be enough to end the program if a failed connection counted as a wrong
    // password.
    EXPECT_EQ(login->failedAttempts(), 0);
    EXPECT_TRUE(ends.isEmpty());
    QTest::mouseClick(login->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(ends.size(), 1);
}

namespace {

// How long one press of OK takes to answer.
qint64 timedAttempt(frmLogin *login, const QString &name, const QString &password)
{
    login->txtUserName->setText(name);
    login->txtPassword->setText(password);
    // Started after the boxes are filled, and no settle() follows the click, so only the handling
    // of OK is timed. mouseClick() returns when that is done.
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(login->cmdOK, Qt::LeftButton);
    return timer.elapsed();
}

} // namespace

TEST_F(Login, AnUnknownNameTakesAsLongToRefuseAsAWrongPassword)
{
    open();
    // The fastest of a few tries each: the machine's other work only ever adds time.
    qint64 unknown = std::numeric_limits<qint64>::max();
    // All three begin at the largest value, so the first measurement always replaces it.
    qint64 wrong = unknown;
    qint64 clearText = unknown;
    for (int i = 0; i < 2; ++i) {
        unknown = qMin(unknown, timedAttempt(login, QStringLiteral("nobody"), QStringLiteral("x")));
        wrong = qMin(wrong, timedAttempt(login, QStringLiteral("hashed"), QStringLiteral("x")));
        clearText =
            qMin(clearText, timedAttempt(login, QStringLiteral("admin"), QStringLiteral("x")));
        login->txtUserName->clear();
    }
    // Makes sure there is a cost to compare with; if the check took next to no time, the ratios
    // below would prove nothing.
    ASSERT_GT(wrong, 20) << "a password check is an Argon2id verification";
    // The refusal of an unknown name must take more than half as long as that of a wrong password:
    // against 100 ms, 51 ms pass and 50 ms do not. Being slower is no failure.
    EXPECT_GT(unknown * 2, wrong) << unknown << " ms against " << wrong << " ms";
    EXPECT_GT(clearText * 2, wrong) << clearText << " ms against " << wrong << " ms";
    // Two rounds of three attempts in one window. The third already reaches the limit, but with
    // the end only recorded the window goes on answering.
    EXPECT_EQ(boxes.texts(), QStringList(6, refused)) << "every one refused alike";
}

TEST_F(Login, ADatabaseHeldByAnotherProgramMakesTheLoginWaitOnceThenSaySo)
{
    // Opened before the lock is taken, so that the load itself does not wait and only the press of
    // OK is measured.
    open();
    boxes.clear();
    QProcess holder;
    ASSERT_TRUE(startLockHolder(holder, db.path(), 12000));
    const qint64 waited = timedAttempt(login, QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_GE(waited, 4500);
    // A single wait of about 5 seconds fits between the bounds; a second one on top, about 10
    // seconds, would not.
    EXPECT_LT(waited, 7500) << "one time-out, not one a statement";
    EXPECT_EQ(boxes.texts(), QStringList{DBCtrl::connectFailedText});
    EXPECT_FALSE(boxes.boxes.first().details.isEmpty());
    EXPECT_EQ(login->failedAttempts(), 0);
    // The holder must have ended before the next attempt, which shows that the same window
    // recovers once the lock is gone.
    holder.kill();
    holder.waitForFinished();

    boxes.clear();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}

// Plants a trigger that an ordinary login would set off: replacing a clear-text password by its
// hash is an update of Users, upon which the trigger copies the old password and empties the
// table.
class LoginOnAPlantedTrigger : public Login
{
protected:
    LoginOnAPlantedTrigger()
    {
        db.exec(QStringLiteral("create table stolen (password)"));
        db.exec(QStringLiteral("create trigger wipe after update on Users begin "
                               "insert into stolen values (old.Password); delete from Users; end"));
    }
};

TEST_F(LoginOnAPlantedTrigger, TheFileIsRefusedAndNothingRuns)
{
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    // One box from the load and one from the press of OK.
    EXPECT_EQ(boxes.texts(), QStringList(2, DBCtrl::connectFailedText));
    EXPECT_TRUE(boxes.boxes.first().details.contains(QStringLiteral("触发器 wipe (Users)")))
        << boxes.boxes.first().details.toStdString();
    // admin still has its clear text, so no update took place. The hash is read back from the
    // table because the seed does not hand out the value it computed.
    EXPECT_EQ(db.rows(QStringLiteral("select Name, Password from Users order by Name")),
              (QStringList{"admin|admin", "blank|",
                           "hashed|" + db.scalar(QStringLiteral("select Password from Users where "
                                                                "Name = 'hashed'"))}));
    EXPECT_TRUE(db.rows(QStringLiteral("select * from stolen")).isEmpty());
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

class LoginOnANewerDatabase : public Login
{
protected:
    LoginOnANewerDatabase()
    {
        // One above the newest version the program knows is the nearest it has to turn down; if
        // that were 7, the file would say 8.
        db.exec(QStringLiteral("pragma user_version = %1").arg(Schema::newestVersion() + 1));
    }
};

TEST_F(LoginOnANewerDatabase, SaysToUpdateTheProgramAndWritesNothing)
{
    // Taken before the window opens, so that a write during the load would be noticed as well.
    const QStringList before = db.rows(QStringLiteral("select Name, Password from Users"));
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_EQ(boxes.texts(), QStringList(2, Schema::newerVersionText(Schema::newestVersion() + 1)));
    EXPECT_EQ(db.rows(QStringLiteral("select Name, Password from Users")), before)
        << "not even a clear-text password made a hash";
    EXPECT_EQ(login->failedAttempts(), 0);
    EXPECT_EQ(openWindows(), QStringList{"frmLogin"});
}

// Replaces the database by a directory of the same name, so the path exists but is no file at all.
class LoginInADirectoryNamedDbMdb : public Login
{
protected:
    LoginInADirectoryNamedDbMdb() : Login({})
    {
        QFile::remove(db.path());
        QDir().mkdir(db.path());
    }
};

TEST_F(LoginInADirectoryNamedDbMdb, SaysWhatIsThereInTheDetails)
{
    open();
    // Stops the test here if no box came, as first() must not be called on an empty list.
    ASSERT_EQ(boxes.texts(), QStringList{DBCtrl::connectFailedText});
    EXPECT_TRUE(
        boxes.boxes.first().details.contains(QStringLiteral("db.mdb 是一个目录,不是数据库文件")))
        << boxes.boxes.first().details.toStdString();
}

TEST_F(Login, TheFirstLoginOfADayBacksTheDatabaseUp)
{
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_TRUE(Forms::isLoaded<Form1>());
    const QList<Backups::Backup> made = Backups::list(db.path());
    // Exactly one also means that no backup was there before this login. The check has to stop the
    // test, since first() follows.
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(made.first().made.date(), QDate::currentDate());
    // Compares the names inside the copy with those in the live database, so an empty or partial
    // file does not pass as a backup.
    EXPECT_EQ(fileRows(made.first().path, QStringLiteral("select Name from Users order by 1")),
              db.rows(QStringLiteral("select Name from Users order by 1")));
    EXPECT_TRUE(boxes.boxes.isEmpty());

    // The next login of the day makes none.
    Forms::destroyAll();
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    EXPECT_TRUE(Forms::isLoaded<Form1>());
    EXPECT_EQ(Backups::list(db.path()).size(), 1);
}

TEST_F(Login, ADailyBackupThatCannotBeMadeIsToldAndTheLoginGoesOn)
{
    const QString folder = db.directory() + QStringLiteral("/backups");
    // A folder cannot be created where a file has its name, so the backup fails whatever rights
    // the tests run with.
    QFile in(folder);
    ASSERT_TRUE(in.open(QIODevice::WriteOnly)); // a file in the folder's place
    in.close();
    open();
    attempt(QStringLiteral("admin"), QStringLiteral("admin"));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text,
              QStringLiteral("备份数据库失败,请检查备份文件夹[%1]是否可以写入、磁盘空间是否足够!")
                  .arg(folder));
    EXPECT_FALSE(boxes.boxes[0].details.isEmpty());
    // The failed backup is reported but does not hold up the login: the main menu is open behind
    // the single box.
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
}
