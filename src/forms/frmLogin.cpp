#include "frmLogin.h"

#include "common/ApplicationSetup.h"
#include "common/BackupBoxes.h"
#include "common/BusyCursor.h"
#include "common/MessageBox.h"
#include "common/PicturePixels.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "common/mdlCommon.h"
#include "data/accounts/AuditLog.h"
#include "data/base/LoginWaits.h"
#include "data/base/Session.h"
#include "data/base/Text.h"
#include "data/files/Backups.h"
#include "data/files/ProgramDirectory.h"
#include "data/store/DBCtrl.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLabel *picture(QWidget *parent, const char *name, const PicturePixels &pixels, int left)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QLatin1String(name));
    box->setPixmap(QPixmap::fromImage(imageOf(pixels)));
    box->setFocusPolicy(Qt::TabFocus);
    box->setGeometry(twips(left), twips(360), 75, 75);
    return box;
}

QLabel *caption(QWidget *parent, const char *name, const QString &text, const QLabel *above)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    const int width = qMax(label->sizeHint().width(), above->width() + 30);
    label->setGeometry(above->geometry().center().x() - width / 2, twips(1800), width,
                       label->sizeHint().height());
    return label;
}

// What the name's wrong passwords in a row (on every desk, in every run) lead to: from two
// before the wait, how many tries are left; from the wait on, how long it is.
QString waitAhead(int failures)
{
    using LoginThrottle::triesBeforeWaiting;
    using LoginThrottle::waitAfter;
    if (failures >= triesBeforeWaiting)
        return QStringLiteral("这个用户名已连续输错 %1 次口令,须等待 %2 秒才能再试。")
            .arg(failures)
            .arg(waitAfter(failures));
    if (failures >= triesBeforeWaiting - 2)
        return QStringLiteral("这个用户名已连续输错 %1 次口令,再输错 %2 次就须等待 %3 秒才能再试。")
            .arg(failures)
            .arg(triesBeforeWaiting - failures)
            .arg(waitAfter(triesBeforeWaiting));
    return QString();
}

} // namespace

frmLogin::frmLogin()
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    setFixedDialogFrame(this);
    setLightBlueBackground(this);
    // The whole window in the face of 宋体, its labels' bold included: the first window
    // opens one CJK font file, not two.
    setFont(songtiFace(font().pointSizeF()));

    // The boxes are a little larger than the layout's 975 twips: the pictures are 75 pixels.
    Picture1 = picture(this, "Picture1", Pictures::building, 790);
    Picture2 = picture(this, "Picture2", Pictures::bed, 2950);
    Picture3 = picture(this, "Picture3", Pictures::key, 5110);
    Label1 = caption(this, "Label1", QStringLiteral("宿舍楼"), Picture1);
    Label2 = caption(this, "Label2", QStringLiteral("床位"), Picture2);
    Label3 = caption(this, "Label3", QStringLiteral("钥匙"), Picture3);
    // The keyboard stops at the pictures: a screen reader says what each shows, as its
    // caption does.
    Picture1->setAccessibleName(Label1->text());
    Picture2->setAccessibleName(Label2->text());
    Picture3->setAccessibleName(Label3->text());

    const QString labelTexts[2] = {QStringLiteral("用户名:"), QStringLiteral("口令:")};
    const int labelLefts[2] = {480, 3240};
    for (int i = 0; i < 2; ++i) {
        lblLabels[i] = new QLabel(labelTexts[i], this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels(%1)").arg(i));
        lblLabels[i]->setFont(songti(14.25, true));
        placeTwips(lblLabels[i], labelLefts[i], 3000);
    }

    // A line edit lays out its empty text in the application's font while it is made, before
    // it takes the window's: made under the window's font, they open no second face.
    const QFont programFont = QApplication::font();
    QApplication::setFont(font());
    txtUserName = new QLineEdit(this);
    txtPassword = new QLineEdit(this);
    QApplication::setFont(programFont);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    placeTwips(txtUserName, 1440, 3000, 1365, 345);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    placeTwips(txtPassword, 4200, 3000, 1365, 345);
    // The boxes keep the layout's width whatever the font's Latin letters measure: what is
    // typed scrolls, and wider boxes would run into the label beside them.
    for (QLineEdit *box : {txtUserName, txtPassword})
        box->resize(twips(1365), box->height());
    lblLabels[0]->setBuddy(txtUserName);
    lblLabels[1]->setBuddy(txtPassword);
    txtUserName->setAccessibleName(QStringLiteral("用户名"));
    txtPassword->setAccessibleName(QStringLiteral("口令"));
    // Keep each label clear of its box however wide the font draws it.
    for (int i = 0; i < 2; ++i) {
        QWidget *box = i == 0 ? static_cast<QWidget *>(txtUserName) : txtPassword;
        QLabel *label = lblLabels[i];
        if (label->geometry().right() >= box->x())
            label->move(box->x() - label->width() - 2, label->y());
        label->move(label->x(), box->y() + (box->height() - label->height()) / 2);
    }

    cmdOK = placedButton(this, "cmdOK", QStringLiteral("确定"), 1200, 4440, 1140, 390);
    cmdOK->setDefault(true);
    cmdCancel = placedButton(this, "cmdCancel", QStringLiteral("取消"), 4200, 4440, 1140, 390);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    setTabOrder(txtUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, Picture1);
    setTabOrder(Picture1, Picture2);
    setTabOrder(Picture2, Picture3);

    sizeWindowTwips(this, 6705, 5880);
    setFixedSize(size());
}

void frmLogin::formLoad()
{
    if (!ConnectDataControl(AdoUsers, QStringLiteral("Users")))
        showConnectFailed(AdoUsers);
}

void frmLogin::showEvent(QShowEvent *event)
{
    Form<QDialog>::showEvent(event);
    centreOnScreen(this);
    txtUserName->setFocus();
}

void frmLogin::reject()
{
    cmdCancel_Click();
}

void frmLogin::cmdOK_Click()
{
    if (isBlank(txtUserName->text())) {
        msgBox(QStringLiteral("用户名不能为空！"), MsgButtons::Ok, MsgIcon::Critical,
               QStringLiteral("错误"));
        txtUserName->setFocus();
        return;
    }
    // Read the table afresh: it may have changed since the last attempt. Without a usable
    // file there is nothing to check against, and the attempt does not count.
    if (!AdoUsers.refresh()) {
        showConnectFailed(AdoUsers);
        return;
    }
    using Kind = UserAccounts::LogIn::Kind;
    const UserAccounts::LogIn login = UserAccounts::logIn(*AdoUsers.engine(), AdoUsers.accounts(),
                                                          txtUserName->text(), txtPassword->text());
    if (login.kind == Kind::Failed) {
        msgBox(DBCtrl::statementFailedTextFor(programDatabase(Separator::WhenMissing), login.error),
               MsgButtons::Ok, MsgIcon::None, QString(), login.error.reason());
        return;
    }
    // Not checked, and not counted: the password typed is not looked at.
    if (login.kind == Kind::Wait || login.kind == Kind::ClockBehind) {
        msgBox(login.kind == Kind::Wait
                   ? QStringLiteral("口令连续输错的次数太多,请在%1秒后再试!").arg(login.seconds)
                   : QStringLiteral("口令连续输错的次数太多,而本机的时钟早于上次输错的时间(%1),"
                                    "请先把时钟调对再登录!")
                         .arg(AuditLog::timeText(Value(login.lastFailure))),
               MsgButtons::Ok, MsgIcon::Information, QStringLiteral("提示"));
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    if (login.kind == Kind::Done) {
        gUserName = login.account.name;
        gPassword = login.account.password;
        AdoUsers.close();
        // What the account may do is what the database says of it now.
        Session::setUser(gUserName);
        Session::setRole(login.account.role);
        Session::setLoginProof(login.serverProof);
        Session::setRoleKeptByDatabase(true);
        backUpOnceADay();
        Forms::unload(this);
        Forms::showMainMenu();
        return;
    }

    // Counted for every desk before the box, which may stay open a while.
    const std::optional<UserAccounts::Account> found =
        UserAccounts::first(AdoUsers.accounts(), txtUserName->text());
    gUserName = found ? found->name : QString();
    gPassword = found ? found->password : QString();
    MsgRequest refused{QStringLiteral("用户名或密码不对！"), MsgButtons::Ok, MsgIcon::Information,
                       QStringLiteral("提示")};
    refused.more = waitAhead(login.failures);
    msgBox(std::move(refused));
    ++m_failedAttempts;
    if (m_failedAttempts >= 3) {
        AdoUsers.close();
        endProgram();
        return;
    }
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::logOut()
{
    Forms::unloadAll();
    DBCtrl::CloseConn();
    gUserName.clear();
    gPassword.clear();
    Session::setUser(QString());
    Session::setRole(Session::Role::None);
    Session::setLoginProof(QString());
    Session::setRoleKeptByDatabase(false);
    Forms::show<frmLogin>();
}

void frmLogin::cmdCancel_Click()
{
    endProgram();
}

void frmLogin::backUpOnceADay()
{
    const QString database = programDatabase(Separator::WhenMissing);
    Fallible<Backups::Made> made;
    {
        const BusyCursor busy;
        made = Backups::makeDaily(database);
    }
    // The login goes on: the data is as safe as it was, and the box says why it is no safer.
    if (!made)
        showBackupFailed(database, made.outcome.text);
}
