/*
 * Declares the password window: three hidden entries, two buttons and its own data control on
 * Users, which stays a member so that loading and confirming share one connection.
 */
#pragma once

#include "common/Adodc.h"
#include "common/Forms.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// Lets the logged-in user replace the stored password.
class UserAdmin : public Form<QWidget>
{
public:
    UserAdmin();

    void formLoad() override;

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *OldPassword, *NewPassword, *RePassword;
    QPushButton *cmdOK, *cmdCancel;
    Adodc adoUsers;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
};
