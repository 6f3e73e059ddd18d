#pragma once

#include "common/Adodc.h"
#include "common/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The first window and the only way in: user name and password against the Users table.
// Three failed checks end the program.
class frmLogin : public Form<QDialog>
{
public:
    frmLogin();

    void formLoad() override;

    QLabel *Picture1, *Picture2, *Picture3;
    QLabel *Label1, *Label2, *Label3;
    QLabel *lblLabels[2];
    QLineEdit *txtUserName, *txtPassword;
    QPushButton *cmdOK, *cmdCancel;
    Adodc AdoUsers;

    qint16 failedAttempts() const { return m_failedAttempts; }

    // 注销, for a change of desk: every window closes (each with its unload step), the session
    // ends (its account, role and proof forgotten, the data store's connection, which a server
    // logged in as the account, closed), and a fresh login window asks who comes next.
    static void logOut();

protected:
    void reject() override; // Esc
    void showEvent(QShowEvent *event) override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
    // The first login of a day backs the database file up.
    void backUpOnceADay();

    qint16 m_failedAttempts = 0;
};
