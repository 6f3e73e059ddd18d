#include "FrmUsers.h"

#include "common/LabelledField.h"
#include "common/MessageBox.h"
#include "common/PrintButtons.h"
#include "common/RightControls.h"
#include "common/Twips.h"
#include "common/WindowStyle.h"
#include "common/mdlCommon.h"
#include "data/accounts/UserAccounts.h"
#include "data/base/Session.h"
#include "data/store/DBCtrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using Role = Session::Role;

FrmUsers::FrmUsers()
{
    setObjectName(QStringLiteral("FrmUsers"));
    setWindowTitle(QStringLiteral("Tarnwick - 用户管理"));
    setNoMaximizeFrame(this);

    Frame1 = new QGroupBox(QStringLiteral("用户"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    LstUsers = new QTreeWidget(Frame1);
    LstUsers->setObjectName(QStringLiteral("LstUsers"));
    LstUsers->setAccessibleName(Frame1->title());
    LstUsers->setHeaderLabels({QStringLiteral("用户名"), QStringLiteral("角色")});
    LstUsers->setRootIsDecorated(false);
    LstUsers->setUniformRowHeights(true);
    LstUsers->setSelectionMode(QAbstractItemView::SingleSelection);
    LstUsers->setColumnWidth(0, twips(2000));
    LstUsers->setMinimumSize(twips(3600), twips(3000));
    (new QVBoxLayout(Frame1))->addWidget(LstUsers);

    Frame2 = new QGroupBox(QStringLiteral("用户信息"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto *fields = new QGridLayout(Frame2);
    TxtUserName = new QLineEdit(Frame2);
    CbxRole = new QComboBox(Frame2);
    for (const Role role : {Role::Clerk, Role::Administrator})
        CbxRole->addItem(Session::roleName(role), int(role));
    TxtPassword = new QLineEdit(Frame2);
    TxtPassword->setEchoMode(QLineEdit::Password);
    TxtRePassword = new QLineEdit(Frame2);
    TxtRePassword->setEchoMode(QLineEdit::Password);
    Label1 = addLabelledField(fields, "Label1", QStringLiteral("用户名:"), TxtUserName,
                              "TxtUserName", 0, 0);
    Label2 = addLabelledField(fields, "Label2", QStringLiteral("角色:"), CbxRole, "CbxRole", 1, 0);
    Label3 = addLabelledField(fields, "Label3", QStringLiteral("口令:"), TxtPassword, "TxtPassword",
                              2, 0);
    Label4 = addLabelledField(fields, "Label4", QStringLiteral("重新确认:"), TxtRePassword,
                              "TxtRePassword", 3, 0);
    fields->setRowStretch(4, 1);

    BtnUserAdd = plainButton(this, "BtnUserAdd", QStringLiteral("添加用户(&A)"));
    BtnRoleSet = plainButton(this, "BtnRoleSet", QStringLiteral("修改角色(&R)"));
    BtnPasswordSet = plainButton(this, "BtnPasswordSet", QStringLiteral("重设口令(&P)"));
    BtnUserDel = plainButton(this, "BtnUserDel", QStringLiteral("删除用户(&D)"));
    BtnReturn = plainButton(this, "BtnReturn", QStringLiteral("返回主菜单(&X)"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnUserAdd, BtnRoleSet, BtnPasswordSet, BtnUserDel}) {
        buttons->addWidget(b);
        offerOnlyWith(b, Rights::Right::ManageUsers);
    }
    buttons->addStretch();
    buttons->addWidget(BtnReturn);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addLayout(buttons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    connect(LstUsers, &QTreeWidget::itemSelectionChanged, this, [this] { LstUsers_Click(); });
    connect(TxtUserName, &QLineEdit::textEdited, this, [this] { nameEdited(); });
    connect(CbxRole, &QComboBox::activated, this,
            [this] { m_roleChosenForNewName = !namesSelectedAccount(); });
    connect(BtnUserAdd, &QPushButton::clicked, this, [this] { BtnUserAdd_Click(); });
    connect(BtnRoleSet, &QPushButton::clicked, this, [this] { BtnRoleSet_Click(); });
    connect(BtnPasswordSet, &QPushButton::clicked, this, [this] { BtnPasswordSet_Click(); });
    connect(BtnUserDel, &QPushButton::clicked, this, [this] { BtnUserDel_Click(); });
    connect(BtnReturn, &QPushButton::clicked, this, [this] { Forms::unload(this); });
    setTabChain({LstUsers, TxtUserName, CbxRole, TxtPassword, TxtRePassword, BtnUserAdd, BtnRoleSet,
                 BtnPasswordSet, BtnUserDel, BtnReturn});
}

void FrmUsers::formLoad()
{
    Forms::leadsBackToMenu(this);
    if (!ConnectDataControl(adoUsers, QStringLiteral("Users"))) {
        showConnectFailed(adoUsers);
        return;
    }
    UpdateUserList(Session::user());
}

void FrmUsers::formUnload()
{
    adoUsers.close();
}

void FrmUsers::showEvent(QShowEvent *event)
{
    Form<QWidget>::showEvent(event);
    centreOnScreen(this);
}

void FrmUsers::UpdateUserList(const QString &selected)
{
    LstUsers->clear();
    QStringList listed;
    for (const UserAccounts::Account &account : adoUsers.accounts()) {
        // The login finds the first row of a name: that is the account.
        if (listed.contains(account.name))
            continue;
        listed.append(account.name);
        const QString role = Session::roleName(account.role);
        auto *item = new QTreeWidgetItem(
            LstUsers, {account.name, role.isEmpty() ? QStringLiteral("(无)") : role});
        // The role is kept as a number beside its text, as the text may be "(无)" and could not be
        // turned back into a role.
        item->setData(1, Qt::UserRole, int(account.role));
    }
    // The names in listed stand in the order of the rows, so an index there is a row number. With
    // A, B, C listed, "C" gives row 2; a name not found gives -1, raised to row 0. In an empty
    // list topLevelItem(0) is null and nothing is selected.
    const qsizetype row = qMax<qsizetype>(0, listed.indexOf(selected));
    if (QTreeWidgetItem *item = LstUsers->topLevelItem(int(row)))
        LstUsers->setCurrentItem(item);
}

void FrmUsers::LstUsers_Click()
{
    const QTreeWidgetItem *item = LstUsers->currentItem();
    if (!item)
        return;
    TxtUserName->setText(item->text(0));
    showSelectedRole();
    clearPasswords();
}

void FrmUsers::showSelectedRole()
{
    m_roleChosenForNewName = false;
    if (const QTreeWidgetItem *item = LstUsers->currentItem())
        CbxRole->setCurrentIndex(qMax(0, CbxRole->findData(item->data(1, Qt::UserRole))));
}

bool FrmUsers::namesSelectedAccount() const
{
    const QTreeWidgetItem *item = LstUsers->currentItem();
    return item && item->text(0) == TxtUserName->text();
}

void FrmUsers::nameEdited()
{
    // A name typed for a new user is a clerk until the user chooses otherwise: the role of
    // the account selected in the list is no default for someone else.
    if (namesSelectedAccount())
        showSelectedRole();
    else if (!m_roleChosenForNewName)
        CbxRole->setCurrentIndex(CbxRole->findData(int(Role::Clerk)));
}

// Callers take an empty name as "stop here", since the box has already been shown.
QString FrmUsers::selectedUser()
{
    const QTreeWidgetItem *item = LstUsers->currentItem();
    if (!item) {
        msgBox(QStringLiteral("请在左边列表中选择用户!"));
        return QString();
    }
    return item->text(0);
}

bool FrmUsers::connected()
{
    if (adoUsers.refresh())
        return true;
    showConnectFailed(adoUsers);
    return false;
}

void FrmUsers::clearPasswords()
{
    TxtPassword->clear();
    TxtRePassword->clear();
}

// The passwords are cleared last and whatever happens: when the table cannot be read again, no new
// selection clears them. An empty name for selected puts the selection on the first row.
void FrmUsers::changed(const QString &box, const QString &selected)
{
    // Other windows (the log) see the change; this one lists the users as they are now.
    DBCtrl::noteChange({DBCtrl::Table::Users, {}});
    msgBox(box);
    if (connected())
        UpdateUserList(selected);
    clearPasswords();
}

bool FrmUsers::passwordsTyped(const QString &name)
{
    const Outcome typed =
        UserAccounts::checkNewAccount(name, TxtPassword->text(), TxtRePassword->text());
    if (typed)
        return connected();
    msgBox(typed.text);
    return false;
}

void FrmUsers::BtnUserAdd_Click()
{
    const QString name = TxtUserName->text();
    if (!passwordsTyped(name))
        return;
    const Role role = Role(CbxRole->currentData().toInt());
    const Outcome added =
        UserAccounts::addAccount(*adoUsers.engine(), name, role, TxtPassword->text());
    if (!added) {
        msgBox(added.text, MsgButtons::Ok, MsgIcon::None, QString(), added.details());
        return;
    }
    changed(QStringLiteral("用户[%1]已添加,角色为%2!").arg(name, Session::roleName(role)), name);
}

void FrmUsers::BtnRoleSet_Click()
{
    const QString name = selectedUser();
    if (name.isEmpty() || !connected())
        return;
    const Role role = Role(CbxRole->currentData().toInt());
    const Outcome set = UserAccounts::setRole(*adoUsers.engine(), name, role);
    if (!set) {
        msgBox(set.text, MsgButtons::Ok, MsgIcon::None, QString(), set.details());
        return;
    }
    if (name != Session::user()) {
        changed(QStringLiteral("用户[%1]的角色已改为%2!").arg(name, Session::roleName(role)), name);
        return;
    }
    // One's own role: from now on this session has only its rights.
    Session::setRole(role);
    DBCtrl::noteChange({DBCtrl::Table::Users, {}});
    msgBox(QStringLiteral("您的角色已改为%1!").arg(Session::roleName(role)));
    if (role != Role::Administrator)
        Forms::unload(this);
    else if (connected())
        UpdateUserList(name);
}

void FrmUsers::BtnPasswordSet_Click()
{
    const QString name = selectedUser();
    if (name.isEmpty() || !passwordsTyped(name))
        return;
    const Outcome set = UserAccounts::resetPassword(*adoUsers.engine(), name, TxtPassword->text());
    if (!set) {
        msgBox(set.text, MsgButtons::Ok, MsgIcon::None, QString(), set.details());
        return;
    }
    changed(QStringLiteral("用户[%1]的口令已重设!").arg(name), name);
}

void FrmUsers::BtnUserDel_Click()
{
    const QString name = selectedUser();
    if (name.isEmpty())
        return;
    if (name == Session::user()) {
        msgBox(QStringLiteral("不能删除正在使用的账户[%1]!").arg(name));
        return;
    }
    if (!confirmed(QStringLiteral("你确定要删除用户[%1]吗?").arg(name),
                   QStringLiteral("警告 - 删除用户")) ||
        !connected())
        return;
    const Outcome removed = UserAccounts::removeAccount(*adoUsers.engine(), name);
    if (!removed) {
        msgBox(removed.text, MsgButtons::Ok, MsgIcon::None, QString(), removed.details());
        return;
    }
    changed(QStringLiteral("用户[%1]已删除!").arg(name), QString());
}
