#pragma once

#include "common/Adodc.h"
#include "common/Forms.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// User management, for administrators: adding a user with a role and a password, changing a
// role, setting a new password and removing a user; never leaving no administrator. Like the
// other windows of Users, it reads and writes them through its own data control. Closing it
// goes back to the main menu.
class FrmUsers : public Form<QWidget>
{
public:
    FrmUsers();

    void formLoad() override;
    void formUnload() override;

    // Lists the users afresh, the named one selected (else the first).
    void UpdateUserList(const QString &selected = QString());

    QGroupBox *Frame1, *Frame2;
    QTreeWidget *LstUsers;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit *TxtUserName, *TxtPassword, *TxtRePassword;
    QComboBox *CbxRole;
    QPushButton *BtnUserAdd, *BtnRoleSet, *BtnPasswordSet, *BtnUserDel, *BtnReturn;
    Adodc adoUsers;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LstUsers_Click();
    void BtnUserAdd_Click();
    void BtnRoleSet_Click();
    void BtnPasswordSet_Click();
    void BtnUserDel_Click();
    // The selected user's name; says so and gives none when no user is selected.
    QString selectedUser();
    // The data control read afresh, for a change; says so when the database cannot be read.
    bool connected();
    // Whether the name and the password typed twice keep the rules of a new account (says why
    // not), and the data control is read afresh for the change.
    bool passwordsTyped(const QString &name);
    // After a change: the box, the list read again, and every window that shows the log told.
    void changed(const QString &box, const QString &selected);
    void clearPasswords();
    // The role box follows the name: the selected account's role for its name, a clerk's for a
    // new name until the user chooses a role for it.
    void showSelectedRole();
    bool namesSelectedAccount() const;
    void nameEdited();

    bool m_roleChosenForNewName = false;
};
