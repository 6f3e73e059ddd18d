/*
 * Drives the change-password window by typing into its boxes and clicking its buttons, then checks
 * the message boxes, the open windows and the Users table. The fixture seeds two accounts and
 * names admin in the globals before a test opens the window. Tests then act through change() or
 * the mouse and read the result with stored(), straight from the database. Two of them also go
 * through the real login window, so a new password is proved by use and not just by its hash.
 */
#include "support/FormTest.h"

#include "common/mdlCommon.h"
#include "data/base/Password.h"
#include "forms/Form1.h"
#include "forms/UserAdmin.h"
#include "forms/frmLogin.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ChangePassword : public FormTest
{
protected:
    // The row of 'other' is there to show that a change leaves other accounts alone. Only admin
    // starts with a real hash.
    ChangePassword()
        : FormTest({QStringLiteral("insert into Users values ('other', 'x'), ('admin', '%1')")
                        .arg(hashPassword(QStringLiteral("Old pw")))})
    {
        gUserName = QStringLiteral("admin");
        // The global holds the hash as stored, not the typed text "Old pw".
        gPassword = db.scalar(QStringLiteral("select Password from Users where Name = 'admin'"));
    }

    // Must run before change(), which works on the pointer kept here; until then it is null.
    UserAdmin *open() { return window = Forms::show<UserAdmin>(); }
    // Overwrites all three boxes, so one open window can serve several attempts. After a
    // successful change the window is no longer loaded, so tests then look at stored() and the
    // boxes instead of the window.
    void change(const QString &old, const QString &fresh, const QString &again)
    {
        window->OldPassword->setText(old);
        window->NewPassword->setText(fresh);
        window->RePassword->setText(again);
        QTest::mouseClick(window->cmdOK, Qt::LeftButton);
        settle();
    }
    QString stored() const
    {
        return db.scalar(QStringLiteral("select Password from Users where Name = 'admin'"));
    }
    // Logs in through the real login window; true when the main menu opened.
    bool logsIn(const QString &password)
    {
        // A main menu left by an earlier successful login would make the last line return true for
        // whatever password was typed, so every window goes first.
        Forms::destroyAll();
        settle();
        frmLogin *login = Forms::show<frmLogin>();
        login->txtUserName->setText(QStringLiteral("admin"));
        login->txtPassword->setText(password);
        QTest::mouseClick(login->cmdOK, Qt::LeftButton);
        settle();
        return Forms::isLoaded<Form1>();
    }

    UserAdmin *window = nullptr;
};

} // namespace

TEST_F(ChangePassword, IsLaidOutWithMaskedBoxesAndNoDefaultButton)
{
    open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("修改密码"));
    for (QLineEdit *box : {window->OldPassword, window->NewPassword, window->RePassword})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(window->cmdOK->isDefault());
    EXPECT_FALSE(window->cmdOK->autoDefault());
    // Qt reports a focus widget only while one of the application's windows is active.
    QApplication::setActiveWindow(window);
    EXPECT_EQ(QApplication::focusWidget(), window->OldPassword);
    // Enter does nothing here.
    window->OldPassword->setText(QStringLiteral("Old pw"));
    // The old password is right and an empty new one is allowed, so had Enter clicked OK the
    // window would have closed.
    QTest::keyClick(window->OldPassword, Qt::Key_Return);
    settle();
    EXPECT_TRUE(Forms::isLoaded<UserAdmin>());
}

TEST_F(ChangePassword, AChangeStoresTheNewPasswordAsAHashAndTheNextLoginNeedsIt)
{
    const QString before = stored();
    open();
    change(QStringLiteral("Old pw"), QStringLiteral("New pw"), QStringLiteral("New pw"));
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_FALSE(Forms::isLoaded<UserAdmin>());
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(ends.size(), 1) << "no other window was open";
    EXPECT_EQ(ends[0].how, ProgramEnd::LastWindowClosed);
    EXPECT_TRUE(isPasswordHash(stored()));
    EXPECT_TRUE(verifyPassword(stored(), QStringLiteral("New pw")));
    EXPECT_EQ(db.scalar(QStringLiteral("select Password from Users where Name = 'other'")),
              QStringLiteral("x"));

    EXPECT_FALSE(logsIn(QStringLiteral("Old pw")));
    EXPECT_TRUE(logsIn(QStringLiteral("New pw")));
    EXPECT_NE(before, stored());
}

TEST_F(ChangePassword, AMismatchSaysWhatIsWrongAndWritesNothing)
{
    // Each case is wrong in one point: the case of the old password's first letter, the case of
    // the repeat, and a trailing space in the repeat. So the texts are compared exactly, without
    // trimming.
    const struct
    {
        QString old, fresh, again, message;
    } cases[] = {
        {QStringLiteral("old pw"), QStringLiteral("a"), QStringLiteral("a"),
         QStringLiteral("原来密码不对!")},
        {QStringLiteral("Old pw"), QStringLiteral("a"), QStringLiteral("A"),
         QStringLiteral("两次输入的新密码不一致!")},
        {QStringLiteral("Old pw"), QStringLiteral("a"), QStringLiteral("a "),
         QStringLiteral("两次输入的新密码不一致!")},
    };
    const QString before = stored();
    open();
    for (const auto &c : cases) {
        boxes.clear();
        change(c.old, c.fresh, c.again);
        ASSERT_EQ(boxes.boxes.size(), 1);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_EQ(boxes.boxes[0].icon, MsgIcon::None);
        EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Tarnwick"));
        EXPECT_TRUE(Forms::isLoaded<UserAdmin>());
        EXPECT_EQ(window->NewPassword->text(), c.fresh) << "texts kept as typed";
        EXPECT_EQ(stored(), before);
    }
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(ChangePassword, ComparesWithThePasswordStoredAtTheClick)
{
    open();
    // The row changes behind the open window while gPassword still holds the hash of "Old pw". A
    // check against that global would accept the old text; the message shows that the row is read
    // at the click.
    db.exec(QStringLiteral("update Users set Password = 'changed elsewhere' where Name = 'admin'"));
    change(QStringLiteral("Old pw"), QStringLiteral("n"), QStringLiteral("n"));
    EXPECT_EQ(boxes.texts(), QStringList{"原来密码不对!"});
    boxes.clear();
    // The row now holds plain text, which is accepted as the old password and then replaced by a
    // hash, here of an empty password.
    change(QStringLiteral("changed elsewhere"), QString(), QString());
    EXPECT_TRUE(boxes.boxes.isEmpty());
    EXPECT_TRUE(verifyPassword(stored(), QString())) << "an empty new password is allowed";
    EXPECT_TRUE(logsIn(QString()));
}

TEST_F(ChangePassword, CancelGoesBackToTheMainMenu)
{
    const QString before = stored();
    open();
    window->OldPassword->setText(QStringLiteral("Old pw"));
    // The main menu is open once the window has gone, so no end of the program is recorded, unlike
    // after a successful change with no other window open.
    QTest::mouseClick(window->cmdCancel, Qt::LeftButton);
    settle();
    EXPECT_EQ(openWindows(), QStringList{"Form1"});
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(ends.isEmpty());
}
