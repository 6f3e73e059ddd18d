#include "UserAdmin.h"

#include "common/ApplicationSetup.h"
#include "common/MessageBox.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "common/mdlCommon.h"
#include "data/base/Password.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

UserAdmin::UserAdmin()
{
    setObjectName(QStringLiteral("UserAdmin"));
    setWindowTitle(QStringLiteral("修改密码"));

    // Addresses of the members, so one loop can create each label with its box and store both.
    QLabel **labels[3] = {&Label1, &Label2, &Label3};
    QLineEdit **boxes[3] = {&OldPassword, &NewPassword, &RePassword};
    const char *labelNames[3] = {"Label1", "Label2", "Label3"};
    const char *boxNames[3] = {"OldPassword", "NewPassword", "RePassword"};
    const QString texts[3] = {QStringLiteral("原来密码："), QStringLiteral("新密码："),
                              QStringLiteral("重新确认：")};
    for (int i = 0; i < 3; ++i) {
        QLabel *label = new QLabel(texts[i], this);
        label->setObjectName(QLatin1String(labelNames[i]));
        label->setFont(songti(12));
        // Rows are 840 twips apart: the labels stand at 600, 1440 and 2280, the boxes 120 higher
        // at 480, 1320 and 2160.
        placeTwips(label, 480, 600 + 840 * i);
        QLineEdit *box = new QLineEdit(this);
        box->setObjectName(QLatin1String(boxNames[i]));
        box->setEchoMode(QLineEdit::Password);
        placeTwips(box, 1920, 480 + 840 * i, 1575, 495);
        label->setBuddy(box);
        // Without the last character, the colon, which belongs to the label on screen only.
        box->setAccessibleName(texts[i].chopped(1));
        *labels[i] = label;
        *boxes[i] = box;
    }
    cmdOK = placedButton(this, "cmdOK", QStringLiteral("确认"), 480, 3120, 1215, 495);
    cmdCancel = placedButton(this, "cmdCancel", QStringLiteral("取消"), 2160, 3120, 1215, 495);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setTabOrder(OldPassword, NewPassword);
    setTabOrder(NewPassword, RePassword);
    setTabOrder(RePassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    sizeWindowTwips(this, 4470, 3915);
}

// A failure here is not final: cmdOK_Click() reads the table again before it checks anything.
void UserAdmin::formLoad()
{
    if (!ConnectDataControl(adoUsers, QStringLiteral("Users")))
        showConnectFailed(adoUsers);
}

void UserAdmin::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
    OldPassword->setFocus();
}

void UserAdmin::cmdOK_Click()
{
    if (!adoUsers.refresh()) {
        showConnectFailed(adoUsers);
        return;
    }
    std::optional<UserAccounts::Account> found =
        UserAccounts::first(adoUsers.accounts(), gUserName);
    if (!found) {
        gUserName.clear();
        gPassword.clear();
        return;
    }
    gUserName = found->name;
    gPassword = found->password;

    EngineError error;
    if (!UserAccounts::passwordMatches(*adoUsers.engine(), *found, OldPassword->text(), &error)) {
        if (error)
            msgBox(DBCtrl::statementFailedTextFor(programDatabase(Separator::WhenMissing), error),
                   MsgButtons::Ok, MsgIcon::None, QString(), error.reason());
        else
            msgBox(QStringLiteral("原来密码不对!"));
        return;
    }
    if (NewPassword->text() != RePassword->text()) {
        msgBox(QStringLiteral("两次输入的新密码不一致!"));
        return;
    }
    // Another program may have changed the row since it was read: then nothing was written,
    // and saying so beats closing as if the password had changed.
    if (!UserAccounts::setPassword(*adoUsers.engine(), &*found, NewPassword->text(), &error)) {
        msgBox(QStringLiteral("密码没有修改成功,请重试!"), MsgButtons::Ok, MsgIcon::None, QString(),
               error.reason());
        return;
    }
    adoUsers.close();
    Forms::unload(this);
}

void UserAdmin::cmdCancel_Click()
{
    Forms::unload(this);
    Forms::showMainMenu();
}
